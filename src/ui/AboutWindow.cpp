// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "Controls.h"
#include "HandlerGuard.h"
#include "KeyHandling.h"
#include "NoteWindow.h"
#include "WindowPlacement.h"

namespace quorvel::ui {

namespace {

QPushButton* MakeButton(const QString& text, const QRect& geometry, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setGeometry(geometry);
    button->setAutoDefault(true);
    return button;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget& mainWindow, TfrmNote& note)
    : QDialog(&mainWindow,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      note_(note),
      Label1(MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Quorvel"), {16, 32, 257, 25},
                       SansSerif(19, true))),
      Label2(MakeLabel(this, QStringLiteral("Label2"), QStringLiteral("V " QUORVEL_VERSION),
                       {104, 72, 57, 17}, SansSerif(16, true))),
      Memo1(new QTextEdit(this)),
      Button1(MakeButton(QStringLiteral("确 定"), {72, 144, 57, 25}, this)),
      Button2(MakeButton(QStringLiteral("说 明"), {152, 144, 57, 25}, this)) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    // Modal to the main window only: the instructions that "说 明" shows
    // stay usable, and can come in front of this window.
    setWindowModality(Qt::WindowModal);
    setFont(SansSerif(11));
    setFixedSize(282, 186);
    setSizeGripEnabled(false);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(56, 96, 169, 33);
    Memo1->setFont(SansSerif(13));
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setBackgroundRole(QPalette::Window);
    Memo1->viewport()->setBackgroundRole(QPalette::Window);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setTabChangesFocus(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->document()->setDocumentMargin(0);
    Memo1->setPlainText(QStringLiteral("把中文姓名批量转成拼音，\n可选十种英文姓名格式。"));
    // Two lines in 33 pixels: the font's own line spacing for Chinese would
    // cut off the second.
    QTextBlockFormat lines;
    lines.setLineHeight(16, QTextBlockFormat::FixedHeight);
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lines);

    auto* modifiedEnter = new ModifiedEnterFilter(this);
    Button1->installEventFilter(modifiedEnter);
    Button2->installEventFilter(modifiedEnter);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, Guarded(this, &TfrmAbout::Button2Click));
    setTabOrder(Button1, Memo1);
    setTabOrder(Memo1, Button2);
    Button1->setDefault(true);
    Button1->setFocus();
    move(CentredOn(mainWindow.frameGeometry(), WholeSize(*this, mainWindow)));
}

void TfrmAbout::Button2Click() { note_.ShowInFront(); }

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    // Enter reaches the window only from the text box, where it presses no
    // button; Escape does nothing here.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace quorvel::ui
