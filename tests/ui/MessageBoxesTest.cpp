#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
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
            QCOMPARE(box.findChild<QLabel*>(QStringLiteral("text"))->font(),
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

    void longMessageWrapsAtHalfTheScreen() {
        const QString text = QString(QStringLiteral("无法读取源文件")).repeated(60);
        ModalAnswerer answerer;
        answerer.Then([&](QWidget& box) {
            auto* label = box.findChild<QLabel*>(QStringLiteral("text"));
            QCOMPARE(label->width(), box.screen()->availableGeometry().width() / 2);
            QVERIFY(label->height() > 3 * label->fontMetrics().height());
            QVERIFY(box.width() < box.screen()->availableGeometry().width());
            PressOk()(box);
        });
        ShowMessageBox(text);
        QCOMPARE(answerer.SeenNames(), QStringList{"messageBox"});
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
        QTest::qWait(30);
        QCOMPARE(calls, 1);
        QVERIFY(answerer.Seen().empty());
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "MessageBoxesTest.moc"
