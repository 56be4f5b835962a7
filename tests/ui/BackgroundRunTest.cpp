// SPDX-License-Identifier: GPL-3.0-or-later
// A conversion runs while the windows take no input and, once it lasts, show
// the busy cursor; a close asked for meanwhile waits for the run's end.

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "BackgroundRun.h"
#include "MainWindow.h"
#include "NoteWindow.h"
#include "UiTestSupport.h"
#include "batch/ConvertFile.h"
#include "support/ConversionErrors.h"

using namespace quorvel;
using namespace quorvel::ui;
using namespace quorvel::ui::test;
using namespace std::chrono_literals;

class BackgroundRunTest : public QObject {
    Q_OBJECT

private slots:
    // Work that waits until the test lets it go: the busy cursor shows after
    // the moment, clicks and keys meanwhile do nothing, and afterwards the
    // cursor and the input are back.
    void busyWithoutInput() {
        QPushButton button(QStringLiteral("确定"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
        button.show();
        QVERIFY(QTest::qWaitForWindowActive(&button));

        std::promise<void> release;
        bool busySeen = false;
        qint64 busyAfter = 0;
        QElapsedTimer since;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::WaitCursor) {
                busySeen = true;
                busyAfter = since.elapsed();
                QTest::mouseClick(&button, Qt::LeftButton);
                QTest::keyClick(&button, Qt::Key_Space);
                watch.stop();
                release.set_value();
            } else if (since.hasExpired(10000)) {
                watch.stop();
                release.set_value();
            }
        });
        watch.start(5);
        since.start();
        RunInBackground([gate = release.get_future().share()] { gate.wait(); }, 100ms);

        QVERIFY(busySeen);
        // Not before the moment (with the slack of Qt's coarse timers).
        QVERIFY2(busyAfter >= 90, qPrintable(QString::number(busyAfter)));
        QCOMPARE(clicks, 0);
        QVERIFY(!QApplication::overrideCursor());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // What the work throws comes out of the run, as it was thrown, and
    // leaves the windows as they were.
    void failureComesOut() {
        QPushButton button(QStringLiteral("确定"));
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&clicks] { ++clicks; });
        button.show();
        QVERIFY(QTest::qWaitForWindowActive(&button));
        bool caught = false;
        try {
            RunInBackground(
                [] {
                    std::this_thread::sleep_for(50ms);
                    throw SourceError("无法读取源文件");
                },
                10ms);
        } catch (const SourceError& failure) {
            caught = QString::fromUtf8(failure.what()) == QStringLiteral("无法读取源文件");
        }
        QVERIFY(caught);
        QVERIFY(!QApplication::overrideCursor());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // A close asked for by the window manager while a conversion runs closes
    // the main window after the run has written the whole target and its
    // message has been read; the run is not cut short.
    void closeDuringARunWaitsForItsEnd() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        constexpr int kLines = 200000;
        QByteArray names;
        for (int line = 0; line < kLines; ++line) names += "\xB7\xBD\xD7\xD3\xD6\xDB\r\n";
        WriteFile(dir.filePath("names.txt"), names);

        TfrmMain frmMain;
        TfrmNote frmNote(frmMain);
        frmMain.SetNoteWindow(&frmNote);
        frmMain.show();
        QVERIFY(QTest::qWaitForWindowActive(&frmMain));
        frmMain.OpenSource(dir.filePath("names.txt"));

        // Posted before the run starts, so it arrives while the run goes on.
        QMetaObject::invokeMethod(
            &frmMain, [&frmMain] { frmMain.windowHandle()->close(); }, Qt::QueuedConnection);
        ModalAnswerer done;
        done.Then([&](QWidget& box) {
            QVERIFY(frmMain.isVisible());
            PressOk()(box);
        });
        QTest::keyClick(frmMain.windowHandle(), Qt::Key_Return);

        QCOMPARE(done.SeenNames(), QStringList{"messageBox"});
        QCOMPARE(done.Seen()[0].text, QStringLiteral("转换完成！"));
        QCOMPARE(ReadFile(dir.filePath("names_en.txt")).count("zizhou fang\r\n"), kLines);
        QVERIFY(!frmMain.isVisible());
    }
};

QTEST_MAIN(BackgroundRunTest)
#include "BackgroundRunTest.moc"
