// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the desktop program's start-up: a bare Qt window of the
// same size, showing the main window's Chinese text in one label.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quorvel V1.0.2"));
    auto* text = new QLabel(QStringLiteral("文件 帮助\n例如：方子舟\n姓名格式\n确定"), &window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(text);
    window.resize(359, 320);
    window.show();
    return application.exec();
}
