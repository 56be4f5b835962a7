// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace quorvel::ui {

/// The instructions window "使用说明". Made once, hidden at start; closing
/// only hides it, and it comes back where it was.
class TfrmNote : public QWidget {
    Q_OBJECT

public:
    /// `mainWindow` is the window it is centred on the first time it shows;
    /// it is not the owner, so that the main window can come in front of it.
    explicit TfrmNote(const QWidget& mainWindow);

    /// Shows the window, without making it modal, restores it when it is
    /// minimised, and brings it to the front.
    void ShowInFront();

private:
    const QWidget& mainWindow_;
    QPlainTextEdit* Memo1;
    bool placed_ = false;
};

}  // namespace quorvel::ui
