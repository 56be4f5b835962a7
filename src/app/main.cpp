#include <QApplication>

#include "ApplicationSetup.h"
#include "MainWindow.h"
#include "NoteWindow.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quorvel::ui::PrepareApplication(application);
    quorvel::ui::TfrmMain frmMain;
    quorvel::ui::TfrmNote frmNote(frmMain);
    frmMain.SetNoteWindow(&frmNote);
    frmMain.show();
    return application.exec();
}
