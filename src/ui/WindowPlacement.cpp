// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlacement.h"

#include <QWidget>
#include <algorithm>

namespace quorvel::ui {

QPoint CentredOn(const QRect& outer, const QSize& size) {
    return {std::max(0, outer.x() + (outer.width() - size.width()) / 2),
            std::max(0, outer.y() + (outer.height() - size.height()) / 2)};
}

QPoint DialogPosition(const QRect& screen, const QSize& size) {
    return {screen.x() + (screen.width() - size.width()) / 2,
            screen.y() + std::max(0, (screen.height() - size.height()) / 3)};
}

QSize WholeSize(const QWidget& window, const QWidget& framed) {
    const QSize ownFrame = window.frameGeometry().size() - window.size();
    if (window.isVisible() && !ownFrame.isEmpty()) return window.frameGeometry().size();
    return window.size() + (framed.frameGeometry().size() - framed.size());
}

}  // namespace quorvel::ui
