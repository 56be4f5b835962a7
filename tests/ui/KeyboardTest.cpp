// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the program with real key presses sent to the X server, under Xvfb
// with a window manager, as a user at the keyboard would.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "MainWindow.h"
#include "NoteWindow.h"
#include "RadioGroup.h"
#include "UiTestSupport.h"
#include "batch/ConvertFile.h"

using namespace quorvel;
using namespace quorvel::ui;
using namespace quorvel::ui::test;

namespace {

void PressKeys(const QStringList& keys) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), QStringList{"key", "--delay", "30"} + keys), 0);
}

void TypeText(const QString& text) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"type", "--delay", "2", text}), 0);
}

/// Asks the window manager to do `command` (xdotool's windowminimize,
/// windowmove ...) to `window`.
void ManageWindow(const QString& command, const QWidget& window, const QStringList& arguments = {}) {
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               QStringList{command, QString::number(window.winId())} + arguments),
             0);
}

/// The window manager's topmost window, 0 when it cannot be asked.
WId TopmostWindow() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-root", "-notype", "_NET_CLIENT_LIST_STACKING"});
    if (!xprop.waitForFinished()) return 0;
    const QString stacking = QString::fromLatin1(xprop.readAllStandardOutput()).trimmed();
    return stacking.section(u' ', -1).toULongLong(nullptr, 16);
}

/// The modal window that is up and active, if it is called `name`.
bool ModalUp(const char* name) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == QLatin1StringView(name) && modal->isActiveWindow();
}

/// Steps that each wait for the program to be ready and then press keys. The
/// steps run from a timer, also inside the event loops of modal windows. Past
/// its deadline the script closes what is open, so that a stuck program
/// fails the test instead of hanging it.
class KeyScript : public QObject {
public:
    struct Step {
        QString waitsFor;
        std::function<bool()> ready;
        std::function<void()> keys;
        /// Pressed again now and then while the step waits, if set.
        std::function<void()> nudge = {};
    };

    explicit KeyScript(std::vector<Step> steps) : steps_(std::move(steps)) {
        deadline_.start();
        sinceStep_.start();
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, &KeyScript::Poll);
        timer_.start();
    }

    bool Finished() const { return next_ == steps_.size() || timedOut_; }
    /// What the script was waiting for when it gave up, empty after a run to
    /// the end.
    QString Stuck() const { return timedOut_ ? steps_[next_].waitsFor : QString(); }

private:
    void Poll() {
        if (Finished()) return;
        if (deadline_.hasExpired(30000)) {
            timedOut_ = true;
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
            return;
        }
        const Step& step = steps_[next_];
        if (!step.ready()) {
            if (step.nudge && sinceStep_.hasExpired(700)) {
                step.nudge();
                sinceStep_.start();
            }
            return;
        }
        ++next_;
        step.keys();
        sinceStep_.start();
    }

    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool timedOut_ = false;
    QElapsedTimer deadline_;
    QElapsedTimer sinceStep_;
    QTimer timer_;
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsSet("QUORVEL_NO_XVFB")) QSKIP("xvfb-run is not installed");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    // The road of a conversion by keys alone; after each file dialog closes
    // the main window must take the next key at once.
    void convertByKeysAlone() {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        SourceFile.clear();
        TargetFile.clear();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        WriteFile(dir.filePath("names.txt"), "\xB7\xBD\xD7\xD3\xD6\xDB\r\n");

        TfrmMain frmMain;
        TfrmNote frmNote(frmMain);
        frmMain.SetNoteWindow(&frmNote);
        frmMain.show();
        frmMain.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frmMain, 20000));
        auto* rgType = frmMain.findChild<RadioGroup*>(QStringLiteral("rgType"));
        auto* fileMenu = frmMain.findChild<QAction*>(QStringLiteral("N1"))->menu();
        QStringList messages;
        auto messageShown = [] { return ModalUp("messageBox"); };
        auto noteMessage = [&messages] {
            messages << BoxText(*QApplication::activeModalWidget());
            PressKeys({"Return"});
        };
        auto idle = [&frmMain] { return !QApplication::activeModalWidget() && frmMain.isActiveWindow(); };
        const QString source = dir.filePath("names.txt");
        const QString target = dir.filePath("chosen.txt");

        KeyScript script({
            {"the main window", idle, [] { PressKeys({"alt+y"}); }},
            {"the 文件 menu", [&] { return fileMenu->isVisible(); }, [] { PressKeys({"x"}); }},
            {"the open dialog", [] { return ModalUp("OpenDialog1"); },
             [&] {
                 TypeText(source);
                 PressKeys({"Return"});
             }},
            {"the main window after the open dialog", idle,
             [] {
                 PressKeys({"Right", "Down"});
             }},
            {"format 6 chosen by arrow keys", [&] { return rgType->ItemIndex() == 6; },
             [] { PressKeys({"Return"}); }},
            {"转换完成！", messageShown, noteMessage},
            {"the main window after the message", idle, [] { PressKeys({"alt+y"}); }},
            {"the 文件 menu again", [&] { return fileMenu->isVisible(); }, [] { PressKeys({"y"}); }},
            {"the save dialog", [] { return ModalUp("SaveDialog1"); },
             [&] {
                 TypeText(target);
                 PressKeys({"Return"});
             }},
            {"the main window after the save dialog", idle, [] { PressKeys({"Return"}); }},
            {"转换完成！ again", messageShown, noteMessage},
            {"the main window at the end", idle, [] {}},
        });
        QTRY_VERIFY_WITH_TIMEOUT(script.Finished(), 40000);
        QVERIFY2(script.Stuck().isEmpty(), qPrintable("stuck waiting for " + script.Stuck()));

        QCOMPARE(QString::fromStdString(SourceFile), source);
        QCOMPARE(QString::fromStdString(TargetFile), target);
        QCOMPARE(messages, (QStringList{"转换完成！", "转换完成！"}));
        QCOMPARE(ReadFile(dir.filePath("names_en.txt")), QByteArray("Fang Zizhou\r\n"));
        QCOMPARE(ReadFile(target), QByteArray("Fang Zizhou\r\n"));
    }

    // The instructions come to the front, also from the About window, which
    // stays open while they are read, moved and closed; a minimised
    // instructions window is restored.
    void helpWindowsComeToTheFront() {
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        TfrmMain frmMain;
        TfrmNote frmNote(frmMain);
        frmMain.SetNoteWindow(&frmNote);
        frmMain.show();
        frmMain.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frmMain, 20000));

        auto idle = [&frmMain] { return !QApplication::activeModalWidget() && frmMain.isActiveWindow(); };
        auto noteInFront = [&frmNote] {
            return frmNote.isVisible() && !frmNote.isMinimized() && frmNote.isActiveWindow() &&
                   TopmostWindow() == frmNote.winId();
        };
        auto aboutUp = [] { return ModalUp("frmAbout"); };
        auto focusOn = [](const char* name) {
            return [name] {
                return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == name;
            };
        };
        QPoint shownAt;
        QPoint movedTo;
        KeyScript script({
            {"the main window", idle,
             [] {
                 PressKeys({"alt+z", "z"});
             }},
            {"the About window", aboutUp,
             [] {
                 PressKeys({"Tab", "Tab"});
             }},
            {"说 明 focused", focusOn("Button2"), [] { PressKeys({"Return"}); }},
            {"the instructions in front of the About window", noteInFront,
             [&] {
                 shownAt = frmNote.pos();
                 ManageWindow("windowmove", frmNote, {"40", "50"});
             }},
            {"the instructions moved", [&] { return frmNote.pos() != shownAt; },
             [&] {
                 movedTo = frmNote.pos();
                 PressKeys({"alt+F4"});
             }},
            {"the About window after the instructions closed",
             [&] { return !frmNote.isVisible() && aboutUp(); }, [] { PressKeys({"Tab"}); }},
            {"确 定 focused", focusOn("Button1"), [] { PressKeys({"Return"}); }},
            {"the main window after About", idle,
             [] {
                 PressKeys({"alt+z", "y"});
             }},
            {"the instructions where they were left",
             [&] { return noteInFront() && frmNote.pos() == movedTo; },
             [&] { ManageWindow("windowminimize", frmNote); }},
            {"the instructions minimised", [&] { return frmNote.isMinimized() && frmMain.isActiveWindow(); },
             [] {
                 PressKeys({"alt+z", "y"});
             }},
            {"the instructions restored by 说明", noteInFront,
             [&] { ManageWindow("windowminimize", frmNote); }},
            {"the instructions minimised again",
             [&] { return frmNote.isMinimized() && frmMain.isActiveWindow(); },
             [] {
                 PressKeys({"alt+z", "z"});
             }},
            {"the About window again", aboutUp,
             [] {
                 PressKeys({"Tab", "Tab"});
             }},
            {"说 明 focused again", focusOn("Button2"), [] { PressKeys({"Return"}); }},
            {"the instructions restored by 说 明", noteInFront, [] { PressKeys({"alt+F4"}); }},
            {"the About window at the end", [&] { return !frmNote.isVisible() && aboutUp(); },
             [] {
                 PressKeys({"Tab", "Return"});
             }},
            {"the main window at the end", idle, [] {}},
        });
        QTRY_VERIFY_WITH_TIMEOUT(script.Finished(), 40000);
        QVERIFY2(script.Stuck().isEmpty(), qPrintable("stuck waiting for " + script.Stuck()));
    }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
