// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

namespace quorvel::ui {

/// The platform's style, except that the arrow of the menu bar's overflow
/// button is read only when it is first drawn. Reading it when the menu bar
/// is made would load Qt's image-format plugins before the first paint, for a
/// button that shows only in a window too narrow for its menu.
class DeferredIconStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace quorvel::ui
