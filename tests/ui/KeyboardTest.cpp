// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the program with real key presses and mouse moves sent to the X
// server, under Xvfb with a window manager, as a user would.

#include <dlfcn.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "MainWindow.h"
#include "NameModeSetting.h"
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

/// The pointer of the X server, moved and pressed through XTEST as a real
/// mouse would be (xdotool's mouse commands fail on Xvfb). The libraries are
/// loaded at run time: the test needs no X development files to build.
class XPointer {
public:
    XPointer() {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return;
        auto openDisplay = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        flush_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XFlush"));
        closeDisplay_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
        motion_ = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeMotionEvent"));
        button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(
            dlsym(xtst_, "XTestFakeButtonEvent"));
        if (openDisplay && flush_ && closeDisplay_ && motion_ && button_) display_ = openDisplay(nullptr);
    }
    ~XPointer() {
        if (display_) closeDisplay_(display_);
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }

    bool Usable() const { return display_ != nullptr; }
    void MoveTo(const QPoint& point) {
        motion_(display_, -1, point.x(), point.y(), 0);
        flush_(display_);
    }
    void Button(bool down) {
        button_(display_, 1, down, 0);
        flush_(display_);
    }

private:
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    int (*flush_)(void*) = nullptr;
    int (*closeDisplay_)(void*) = nullptr;
    int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
};

/// A window that starts a drag of one file when it is pressed, offering to
/// copy, move or link it and asking for a move, as a file manager does; it
/// records what the drop told it.
class DragSource : public QLabel {
public:
    explicit DragSource(const std::string& path) : QLabel(QStringLiteral("名单")), path_(path) {
        setAlignment(Qt::AlignCenter);
        resize(200, 150);
    }

    bool Ended() const { return ended_; }
    Qt::DropAction Result() const { return result_; }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/uri-list"),
                      "file://" + QByteArray::fromStdString(path_).toPercentEncoding("/") + "\r\n");
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        result_ = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        ended_ = true;
    }

private:
    std::string path_;
    Qt::DropAction result_ = Qt::IgnoreAction;
    bool ended_ = false;
};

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

    // F10 opens the menu bar and Shift+F10 the context menu, in the language
    // setting the test runs in (LANG); arrow keys move and Enter chooses.
    // The access keys are there only in an East Asian setting.
    void menusByF10() {
        QLocale::setDefault(QLocale::system());
        const bool accessKeys = QLocale().language() == QLocale::Chinese;
        qInfo("language setting %s", qPrintable(QLocale().name()));
        SaveNameMode(NameMode::Table);
        TfrmMain frmMain;
        TfrmNote frmNote(frmMain);
        frmMain.SetNoteWindow(&frmNote);
        frmMain.show();
        frmMain.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frmMain, 20000));
        auto* fileEntry = frmMain.findChild<QAction*>(QStringLiteral("N1"));
        auto* helpEntry = frmMain.findChild<QAction*>(QStringLiteral("N6"));
        QCOMPARE(fileEntry->text(), accessKeys ? QStringLiteral("文件(&Y)") : QStringLiteral("文件"));

        auto idle = [&frmMain] {
            return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
                   frmMain.isActiveWindow();
        };
        // A menu that is up, with the entry `name` chosen.
        auto menuUp = [&frmMain](QMenu* menu, const char* name) {
            return [&frmMain, menu, name] {
                return QApplication::activePopupWidget() == menu && menu->activeAction() &&
                       menu->activeAction() == frmMain.findChild<QAction*>(QLatin1StringView(name));
            };
        };
        auto contextMenuUp = [] {
            QWidget* popup = QApplication::activePopupWidget();
            return popup && popup->objectName() == u"contextMenu";
        };
        KeyScript script({
            {"the main window", idle, [] { PressKeys({"F10"}); }},
            {"the 文件 menu at 打开", menuUp(fileEntry->menu(), "N2"), [] { PressKeys({"Right"}); }},
            {"the 帮助 menu at 说明", menuUp(helpEntry->menu(), "N7"), [] { PressKeys({"Down"}); }},
            {"关于 chosen", menuUp(helpEntry->menu(), "N10"), [] { PressKeys({"Return"}); }},
            {"the About window", [] { return ModalUp("frmAbout"); }, [] { PressKeys({"Return"}); }},
            {"the main window after About", idle, [] { PressKeys({"F10"}); }},
            {"the 文件 menu again", menuUp(fileEntry->menu(), "N2"), [] { PressKeys({"Return"}); }},
            {"the open dialog", [] { return ModalUp("OpenDialog1"); }, [] { PressKeys({"Escape"}); }},
            {"the main window after the open dialog", idle, [] { PressKeys({"shift+F10"}); }},
            {"the context menu", contextMenuUp,
             [] {
                 PressKeys({"Down", "Return"});
             }},
            {"the standard mode on",
             [&] { return idle() && frmMain.CurrentNameMode() == NameMode::Standard; },
             [] { PressKeys({"shift+F10"}); }},
            {"the context menu again", contextMenuUp,
             [] {
                 PressKeys({"Down", "Return"});
             }},
            {"the standard mode off", [&] { return idle() && frmMain.CurrentNameMode() == NameMode::Table; },
             [] {}},
        });
        QTRY_VERIFY_WITH_TIMEOUT(script.Finished(), 40000);
        QVERIFY2(script.Stuck().isEmpty(), qPrintable("stuck waiting for " + script.Stuck()));
    }

    // A file dragged from another window that offers copy, move and link and
    // asks for a move is taken as the source, by the bytes of its GBK name,
    // and the drag is told it was copied: no file manager removes the list.
    void dropFromADragSourceOfferingMove() {
        SourceFile.clear();
        TargetFile.clear();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string source = QFile::encodeName(dir.path()).toStdString() + "/\xC3\xFB\xB5\xA5.txt";
        WriteFileAt(source, "\xB7\xBD\xD7\xD3\xD6\xDB\r\n");

        TfrmMain frmMain;
        TfrmNote frmNote(frmMain);
        frmMain.SetNoteWindow(&frmNote);
        frmMain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frmMain, 20000));
        DragSource files(source);
        files.show();
        QVERIFY(QTest::qWaitForWindowExposed(&files, 20000));
        ManageWindow("windowmove", files, {"20", "20"});
        QTRY_VERIFY_WITH_TIMEOUT(
            files.pos() != QPoint() && !files.geometry().intersects(frmMain.frameGeometry()), 10000);

        // The window manager places and frames both windows in its own time.
        QTest::qWait(1000);
        QVERIFY(!files.frameGeometry().intersects(frmMain.frameGeometry()));
        const QPoint from = files.mapToGlobal(files.rect().center());
        const QPoint to = frmMain.mapToGlobal(frmMain.rect().center());
        const QPoint halfway = (from + to) / 2;
        // Each step runs from a timer, also inside the drag's own event loop.
        XPointer pointer;
        QVERIFY2(pointer.Usable(), "libX11.so.6 and libXtst.so.6 are needed (Debian package libxtst6)");
        const std::vector<std::function<void()>> steps{
            [&] { pointer.MoveTo(from); },
            [&] { pointer.Button(true); },
            [&] { pointer.MoveTo(from + QPoint(20, 20)); },
            [&] { pointer.MoveTo(halfway); },
            [&] { pointer.MoveTo(to); },
            [&] { pointer.MoveTo(to + QPoint(5, 5)); },
            [&] { pointer.Button(false); },
        };
        for (std::size_t step = 0; step < steps.size(); ++step)
            QTimer::singleShot(static_cast<int>(300 * (step + 1)), &files, steps[step]);
        QTRY_VERIFY_WITH_TIMEOUT(files.Ended(), 20000);
        QCOMPARE(files.Result(), Qt::CopyAction);
        QCOMPARE(QByteArray::fromStdString(SourceFile), QByteArray::fromStdString(source));
        QCOMPARE(QByteArray::fromStdString(TargetFile),
                 QByteArray::fromStdString(QFile::encodeName(dir.path()).toStdString() +
                                           "/\xC3\xFB\xB5\xA5_en.txt"));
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
