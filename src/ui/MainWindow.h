// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPointer>

#include "names/NameMode.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace quorvel::ui {

class FileDialog;
class RadioGroup;
class TfrmNote;

/// The main window: the format list, the "确定" button that converts, the
/// menu and the two file dialogs that set the program's source and target
/// paths. Enter pressed anywhere in it presses "确定". A file dropped on it
/// is taken as the source. Its context menu switches the standard name mode,
/// which the format list's caption then shows.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    /// Starts in the name mode the user chose last.
    explicit TfrmMain(QWidget* parent = nullptr);

    /// The instructions window that "说明" and the About window show.
    void SetNoteWindow(TfrmNote* note);

    /// Takes `path` (made absolute) as the source, as if it had been
    /// confirmed in the source file dialog.
    void OpenSource(const QString& path);

    /// Switches the name mode that "确定" converts in, and keeps the choice
    /// for later runs.
    void SetNameMode(NameMode mode);
    NameMode CurrentNameMode() const { return nameMode_; }

    void N2Click();
    void OpenDialog1CanClose(const QString& path);
    void N3Click();
    void SaveDialog1CanClose(const QString& path);
    void N5Click();
    void N7Click();
    void N10Click();
    void btnOkClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenu();
    void ShowContextMenu(const QPoint& position);
    void ShowNameMode();

    QWidget* client_;
    QLabel* Label2;
    QLabel* Label1;
    RadioGroup* rgType;
    QPushButton* btnOk;
    FileDialog* OpenDialog1;
    FileDialog* SaveDialog1;
    QAction* standardMode_;
    QMenu* contextMenu_ = nullptr;
    QPointer<TfrmNote> note_;
    NameMode nameMode_ = NameMode::Table;
    bool placed_ = false;
};

}  // namespace quorvel::ui
