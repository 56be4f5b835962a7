// SPDX-License-Identifier: GPL-3.0-or-later
#include "NoteWindow.h"

#include <QPlainTextEdit>

#include "Controls.h"
#include "WindowPlacement.h"

namespace quorvel::ui {

namespace {

const QStringList kInstructions = {
    QString(),
    QStringLiteral("说明："),
    QStringLiteral(
        "1，将需要转换的中文名字拷贝到文本文件（.txt），每个一行，例如从excel文件中拷贝一列，作为源文件；"),
    QStringLiteral("2，姓名之间不能有空格，但是姓名前后可以有；"),
    QStringLiteral(
        "3，目标文件可以指定，如不指定，会自动生成一个 \" 源文件名_en.txt \" 的目标文件，在同目录下；"),
    QStringLiteral("4，若目标文件已经存在，原内容会被覆盖；"),
    QStringLiteral("5，选择英文名字格式，确定；"),
    QStringLiteral("6，目标文件生成，每个一行，顺序同中文；"),
    QStringLiteral("7，内置3500常用汉字，之外的字，会给出三个英文的问号\"???\"；"),
    QStringLiteral("8，如遇多音字，给出常用的一个；"),
};

}  // namespace

TfrmNote::TfrmNote(const QWidget& mainWindow)
    : QWidget(nullptr,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mainWindow_(mainWindow),
      Memo1(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmNote"));
    setWindowTitle(QStringLiteral("使用说明"));
    setFont(SansSerif(11));
    setFixedSize(575, 217);
    // Only the main window's closing ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(windowTitle());
    Memo1->setGeometry(rect());
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setPlainText(kInstructions.join(u'\n'));
    setFocusProxy(Memo1);
}

void TfrmNote::ShowInFront() {
    if (!placed_) {
        move(CentredOn(mainWindow_.frameGeometry(), WholeSize(*this, mainWindow_)));
        placed_ = true;
    }
    // A minimised window would stay an icon on show() alone.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    Memo1->setFocus();
}

}  // namespace quorvel::ui
