// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyHandling.h"

#include <QKeyEvent>

namespace quorvel::ui {

namespace {

bool IsEnter(const QKeyEvent& event) { return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter; }

}  // namespace

bool IsPlainEnter(const QKeyEvent& event) {
    return IsEnter(event) &&
           !(event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

bool ModifiedEnterFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (IsEnter(key) && !IsPlainEnter(key)) return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvel::ui
