// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QTextEdit;
class QPushButton;

namespace quorvel::ui {

class TfrmNote;

/// The About window "关于", made afresh for each showing and run modally to
/// the main window.
/// Enter presses whichever button has the focus; Escape does nothing.
class TfrmAbout : public QDialog {
    Q_OBJECT

public:
    /// Owned by `mainWindow` and centred on it; "说 明" shows `note`.
    TfrmAbout(QWidget& mainWindow, TfrmNote& note);

    void Button2Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TfrmNote& note_;
    QLabel* Label1;
    QLabel* Label2;
    QTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;
};

}  // namespace quorvel::ui
