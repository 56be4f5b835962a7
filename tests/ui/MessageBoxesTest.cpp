// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QtMath>
#include <stdexcept>

#include "ApplicationTitle.h"
#include "HandlerGuard.h"
#include "MessageBoxes.h"
#include "UiTestSupport.h"

using namespace quorvel::ui;
using namespace quorvel::ui::test;

class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void messageBox_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0;
    }

    void messageBox() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ModalAnswerer answerer;
        answerer.Then([&](QWidget& box) {
            QCOMPARE(box.windowModality(), Qt::ApplicationModal);
            QVERIFY(!box.findChild<QLabel*>(QStringLiteral("icon")));
            QCOMPARE(box.findChild<QTextEdit*>(QStringLiteral("text"))->font(),
                     QApplication::font("QMessageBox"));
            const QRect screen = box.screen()->availableGeometry();
            // Within a frame's width: with no window open there is no frame to
            // go by before the box is shown.
            QVERIFY(qAbs(box.frameGeometry().center().x() - screen.center().x()) <= 4);
            QVERIFY(qAbs(box.frameGeometry().center().y() - screen.center().y()) <= 4);
            auto* ok = box.findChild<QPushButton*>(QStringLiteral("ok"));
            QCOMPARE(ok->text(), QStringLiteral("OK"));
            QVERIFY(ok->isDefault());
            QTRY_VERIFY(box.isActiveWindow());
            QTest::keyClick(box.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        });
        ShowMessageBox(QStringLiteral("转换完成！"));
        QCOMPARE(answerer.SeenNames(), QStringList{"messageBox"});
        QCOMPARE(answerer.Seen()[0].title, ApplicationTitle());
        QCOMPARE(answerer.Seen()[0].text, QStringLiteral("转换完成！"));
    }

    // Wrapped at half the screen's width: at spaces, and anywhere in a word
    // too long for a line, such as a path; nothing is cut off.
    void longTextWrapsAtHalfTheScreen_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::newRow("Chinese text") << QString(QStringLiteral("无法读取源文件")).repeated(60) << false;
        QTest::newRow("words") << QString(QStringLiteral("cannot read the source ")).repeated(30) << false;
        QTest::newRow("path without a break")
            << QStringLiteral("无法创建目标文件“/home/%1/names_en.txt”：Permission denied.")
                   .arg(QString(QStringLiteral("abcdefghij")).repeated(30))
            << true;
    }

    void longTextWrapsAtHalfTheScreen() {
        QFETCH(QString, text);
        QFETCH(bool, error);
        ModalAnswerer answerer;
        answerer.Then([&](QWidget& box) {
            auto* view = box.findChild<QTextEdit*>(QStringLiteral("text"));
            const int halfScreen = box.screen()->availableGeometry().width() / 2;
            QCOMPARE(view->width(), halfScreen);
            QVERIFY(box.frameGeometry().width() < box.screen()->availableGeometry().width());
            QVERIFY(view->isReadOnly());
            const QTextLayout* lines = view->document()->firstBlock().layout();
            QVERIFY(lines->lineCount() >= 3);
            for (int index = 0; index < lines->lineCount(); ++index)
                QVERIFY2(lines->lineAt(index).naturalTextWidth() <= halfScreen,
                         qPrintable(QString::number(index)));
            // Every line shows whole in the box.
            QCOMPARE(view->height(), qCeil(view->document()->size().height()));
            QVERIFY(view->verticalScrollBar()->maximum() == 0);
            PressOk()(box);
        });
        if (error)
            ShowErrorBox(text);
        else
            ShowMessageBox(text);
        QCOMPARE(answerer.SeenNames(), QStringList{error ? "errorBox" : "messageBox"});
        QCOMPARE(answerer.Seen()[0].text, error ? ErrorBoxText(text) : text);
    }

    void errorBoxShowsFailuresLeavingHandlers_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("text");
        QTest::newRow("conversion failure") << 0 << "无法创建目标文件“/x/y”：No such file or directory.";
        QTest::newRow("message ending in a stop") << 1 << "内存不足.";
        QTest::newRow("not a std::exception") << 2 << "发生了未知的错误.";
    }

    void errorBoxShowsFailuresLeavingHandlers() {
        QFETCH(int, failure);
        QFETCH(QString, text);
        ModalAnswerer answerer;
        answerer.Then([](QWidget& box) {
            QVERIFY(box.findChild<QLabel*>(QStringLiteral("icon")));
            PressOk()(box);
        });
        RunHandler([failure] {
            if (failure == 0) throw std::runtime_error("无法创建目标文件“/x/y”：No such file or directory");
            if (failure == 1) throw std::runtime_error("内存不足.");
            throw 42;
        });
        QCOMPARE(answerer.SeenNames(), QStringList{"errorBox"});
        QCOMPARE(answerer.Seen()[0].title, ApplicationTitle());
        QCOMPARE(answerer.Seen()[0].text, text);
    }

    void handlerThatSucceedsShowsNothing() {
        ModalAnswerer answerer;
        int calls = 0;
        RunHandler([&] { ++calls; });
        QCOMPARE(calls, 1);
        QVERIFY(answerer.Seen().empty());
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "MessageBoxesTest.moc"
