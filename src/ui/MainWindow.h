#pragma once

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QPushButton;

namespace quorvel::ui {

class FileDialog;
class RadioGroup;
class TfrmNote;

/// The main window: the format list, the "确定" button that converts, the
/// menu and the two file dialogs that set the program's source and target
/// paths. Enter pressed anywhere in it presses "确定".
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);

    /// The instructions window that "说明" and the About window show.
    void SetNoteWindow(TfrmNote* note);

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

private:
    void CreateMenu();

    QLabel* Label2;
    QLabel* Label1;
    RadioGroup* rgType;
    QPushButton* btnOk;
    FileDialog* OpenDialog1;
    FileDialog* SaveDialog1;
    QPointer<TfrmNote> note_;
    bool placed_ = false;
};

}  // namespace quorvel::ui
