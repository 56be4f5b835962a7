// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QKeyEvent;

namespace quorvel::ui {

/// Enter or Return without Shift, Ctrl or Alt (the keypad's Enter counts).
bool IsPlainEnter(const QKeyEvent& event);

/// Swallows Enter and Return pressed with Shift, Ctrl or Alt on the push
/// buttons it is installed on, which would otherwise click them.
class ModifiedEnterFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quorvel::ui
