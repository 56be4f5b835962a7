// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <memory>

#include "AboutWindow.h"
#include "MainWindow.h"
#include "NoteWindow.h"
#include "UiTestSupport.h"
#include "WindowPlacement.h"

using namespace quorvel::ui;
using namespace quorvel::ui::test;

class HelpWindowsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfrmMain> frmMain_;
    std::unique_ptr<TfrmNote> frmNote_;

    void Trigger(const char* item) { frmMain_->findChild<QAction*>(QLatin1StringView(item))->trigger(); }
    // The window sits where the centring rule puts it. Frame sizes become
    // known only once a window is on screen, so on a slow run the estimate
    // the window was placed with can be a frame's width off.
    void ExpectCentredOnMainWindow(const QWidget& window) const {
        const QPoint expected = CentredOn(frmMain_->frameGeometry(), window.frameGeometry().size());
        QVERIFY2((window.pos() - expected).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("at %1,%2, centred is %3,%4")
                                .arg(window.pos().x())
                                .arg(window.pos().y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
    int NoteWindowCount() const {
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            count += qobject_cast<TfrmNote*>(window) != nullptr;
        return count;
    }

private slots:
    void init() {
        frmMain_ = std::make_unique<TfrmMain>();
        frmNote_ = std::make_unique<TfrmNote>(*frmMain_);
        frmMain_->SetNoteWindow(frmNote_.get());
        frmMain_->move(200, 150);
        frmMain_->show();
        QVERIFY(QTest::qWaitForWindowActive(frmMain_.get()));
    }

    void cleanup() {
        frmNote_.reset();
        frmMain_.reset();
    }

    void noteWindowText() {
        auto* memo = frmNote_->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        QVERIFY(memo);
        const QStringList expected{
            "",
            "说明：",
            "1，将需要转换的中文名字拷贝到文本文件（."
            "txt），每个一行，例如从excel文件中拷贝一列，作为源文件；",
            "2，姓名之间不能有空格，但是姓名前后可以有；",
            "3，目标文件可以指定，如不指定，会自动生成一个 \" 源文件名_en.txt \" 的目标文件，在同目录下；",
            "4，若目标文件已经存在，原内容会被覆盖；",
            "5，选择英文名字格式，确定；",
            "6，目标文件生成，每个一行，顺序同中文；",
            "7，内置3500常用汉字，之外的字，会给出三个英文的问号\"???\"；",
            "8，如遇多音字，给出常用的一个；",
        };
        QCOMPARE(memo->toPlainText().split(u'\n'), expected);
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(memo->geometry(), QRect(0, 0, 575, 217));
        QCOMPARE(memo->font().pixelSize(), 11);
        QCOMPARE(frmNote_->windowTitle(), QStringLiteral("使用说明"));
        QCOMPARE(frmNote_->size(), QSize(575, 217));
        QCOMPARE(frmNote_->minimumSize(), frmNote_->maximumSize());
        const Qt::WindowFlags flags = frmNote_->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    }

    void noteWindowIsOneWindowShownAgainWhereItWas() {
        QVERIFY(!frmNote_->isVisible());
        QCOMPARE(NoteWindowCount(), 1);
        Trigger("N7");
        QVERIFY(frmNote_->isVisible());
        QVERIFY(!frmNote_->isModal());
        QVERIFY(!frmNote_->parentWidget());  // the main window can come in front of it
        ExpectCentredOnMainWindow(*frmNote_);
        QTRY_COMPARE(QApplication::focusWidget(),
                     frmNote_->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")));

        // Still usable: the main window answers while it is open.
        QVERIFY(!QApplication::activeModalWidget());
        frmMain_->activateWindow();
        QTRY_VERIFY(frmMain_->isActiveWindow());

        Trigger("N7");
        QCOMPARE(NoteWindowCount(), 1);
        QTRY_VERIFY(frmNote_->isActiveWindow());

        frmNote_->move(40, 30);
        QVERIFY(frmNote_->close());
        QVERIFY(!frmNote_->isVisible());
        QCOMPARE(NoteWindowCount(), 1);
        Trigger("N7");
        QVERIFY(frmNote_->isVisible());
        QCOMPARE(frmNote_->pos(), QPoint(40, 30));
        QCOMPARE(NoteWindowCount(), 1);

        // Minimised, it is restored.
        frmNote_->showMinimized();
        QTRY_VERIFY(frmNote_->isMinimized());
        Trigger("N7");
        QVERIFY(!frmNote_->isMinimized());
        QTRY_VERIFY(frmNote_->isActiveWindow());
        QCOMPARE(frmNote_->pos(), QPoint(40, 30));
    }

    void aboutWindowIsModalAndFreshEachTime() {
        QPointer<QWidget> first;
        ModalAnswerer answerer;
        answerer.Then([&](QWidget& modal) {
            auto* about = qobject_cast<TfrmAbout*>(&modal);
            QVERIFY(about);
            first = about;
            QCOMPARE(about->windowTitle(), QStringLiteral("关于"));
            QCOMPARE(about->windowModality(), Qt::WindowModal);
            QCOMPARE(about->parentWidget(), frmMain_.get());
            ExpectCentredOnMainWindow(*about);
            // Tab moves the focus away; a fresh window starts on "确 定" again.
            QTRY_VERIFY(about->isActiveWindow());
            QTest::keyClick(about->windowHandle(), Qt::Key_Tab);
            QTest::keyClick(about->windowHandle(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), about->findChild<QPushButton*>(QStringLiteral("Button2")));
            // The main window does not respond: Enter there converts nothing.
            QTest::keyClick(frmMain_->windowHandle(), Qt::Key_Return);
            QCOMPARE(QApplication::activeModalWidget(), about);
            about->close();
        });
        answerer.Then([&](QWidget& modal) {
            QVERIFY(first.isNull());
            QVERIFY(qobject_cast<TfrmAbout*>(&modal));
            QTRY_COMPARE(QApplication::focusWidget(),
                         modal.findChild<QPushButton*>(QStringLiteral("Button1")));
            QTest::keyClick(modal.windowHandle(), Qt::Key_Return);
        });
        Trigger("N10");
        QVERIFY(first.isNull());
        Trigger("N10");
        QCOMPARE(answerer.SeenNames(), (QStringList{"frmAbout", "frmAbout"}));
        QVERIFY(frmMain_->findChildren<TfrmAbout*>().isEmpty());
    }

    void aboutWindowLayout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Label1") << "Label1" << QRect(16, 32, 257, 25) << "Quorvel" << 19 << true;
        QTest::newRow("Label2") << "Label2" << QRect(104, 72, 57, 17) << "V 1.0.2" << 16 << true;
        QTest::newRow("Memo1") << "Memo1" << QRect(56, 96, 169, 33) << QString() << 13 << false;
        QTest::newRow("Button1") << "Button1" << QRect(72, 144, 57, 25) << "确 定" << 11 << false;
        QTest::newRow("Button2") << "Button2" << QRect(152, 144, 57, 25) << "说 明" << 11 << false;
    }

    void aboutWindowLayout() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, fontPixels);
        QFETCH(bool, bold);
        TfrmAbout about(*frmMain_, *frmNote_);
        QCOMPARE(about.size(), QSize(282, 186));
        QCOMPARE(about.minimumSize(), about.maximumSize());
        auto* control = about.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->pos(), geometry.topLeft());
        if (qobject_cast<QLabel*>(control))
            QCOMPARE(control->size(), geometry.size().expandedTo(control->sizeHint()));
        else
            QCOMPARE(control->size(), geometry.size());
        if (!text.isEmpty()) QCOMPARE(control->property("text").toString(), text);
        QCOMPARE(control->font().pixelSize(), fontPixels);
        QCOMPARE(control->font().bold(), bold);
        if (auto* memo = qobject_cast<QTextEdit*>(control)) {
            QVERIFY(memo->isReadOnly());
            QCOMPARE(memo->frameShape(), QFrame::NoFrame);
            QCOMPARE(memo->toPlainText().split(u'\n').size(), 2);
            // Both lines show whole in the box.
            QVERIFY(memo->document()->size().height() <= memo->viewport()->height());
        }
    }

    void aboutWindowKeys_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("showsNote");
        QTest::newRow("Enter on 确 定") << "Button1" << int(Qt::Key_Return) << 0 << true << false;
        QTest::newRow("keypad Enter on 确 定")
            << "Button1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << false;
        QTest::newRow("Enter on 说 明") << "Button2" << int(Qt::Key_Return) << 0 << false << true;
        QTest::newRow("Enter in the text box") << "Memo1" << int(Qt::Key_Return) << 0 << false << false;
        QTest::newRow("Escape") << "Button1" << int(Qt::Key_Escape) << 0 << false << false;
        QTest::newRow("Shift+Enter on 确 定")
            << "Button1" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << false;
    }

    void aboutWindowKeys() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        QFETCH(bool, showsNote);
        TfrmAbout about(*frmMain_, *frmNote_);
        about.show();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QTRY_COMPARE(QApplication::focusWidget(), about.findChild<QPushButton*>(QStringLiteral("Button1")));
        // Tab order: "确 定", the text box, "说 明".
        QStringList order;
        for (int step = 0; step < 3; ++step) {
            order << QApplication::focusWidget()->objectName();
            QTest::keyClick(about.windowHandle(), Qt::Key_Tab);
        }
        QCOMPARE(order, (QStringList{"Button1", "Memo1", "Button2"}));

        about.findChild<QWidget*>(focus)->setFocus();
        QTest::keyClick(about.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(about.isVisible(), !closes);
        if (closes) QCOMPARE(about.result(), int(QDialog::Accepted));
        QCOMPARE(frmNote_->isVisible(), showsNote);
    }

    // "说 明" shows the instructions, which can be used and closed while the
    // About window stays open; the main window still does not respond.
    void aboutButtonShowsNoteAndStaysOpen_data() {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("not shown before") << false;
        QTest::newRow("minimised before") << true;
    }

    void aboutButtonShowsNoteAndStaysOpen() {
        QFETCH(bool, minimised);
        auto* memo = frmNote_->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        if (minimised) {
            Trigger("N7");
            frmNote_->showMinimized();
            QTRY_VERIFY(frmNote_->isMinimized());
        }
        ModalAnswerer answerer;
        answerer.Then([&](QWidget& modal) {
            auto* button2 = modal.findChild<QPushButton*>(QStringLiteral("Button2"));
            button2->click();
            QVERIFY(frmNote_->isVisible());
            QVERIFY(!frmNote_->isMinimized());
            QVERIFY(modal.isVisible());
            QTRY_VERIFY(frmNote_->isActiveWindow());
            memo->moveCursor(QTextCursor::Start);
            QTest::keyClick(frmNote_->windowHandle(), Qt::Key_End, Qt::ControlModifier);
            QVERIFY(memo->textCursor().atEnd());
            QTest::keyClick(frmMain_->windowHandle(), Qt::Key_Return);
            QCOMPARE(QApplication::activeModalWidget(), &modal);

            button2->click();
            QCOMPARE(NoteWindowCount(), 1);
            QVERIFY(frmNote_->close());
            QVERIFY(modal.isVisible());
            button2->click();
            QVERIFY(frmNote_->isVisible());
            modal.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        });
        Trigger("N10");
        QCOMPARE(answerer.SeenNames(), QStringList{"frmAbout"});
        QVERIFY(frmNote_->isVisible());
    }
};

QTEST_MAIN(HelpWindowsTest)
#include "HelpWindowsTest.moc"
