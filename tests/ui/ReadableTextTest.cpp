// SPDX-License-Identifier: GPL-3.0-or-later
// Paths and the core's messages, whose paths may be GBK bytes, as shown.

#include <QTest>

#include "ReadableText.h"

using namespace quorvel::ui;

class ReadableTextTest : public QObject {
    Q_OBJECT

private slots:
    void fileName_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ASCII") << QByteArray("/home/li/names.txt") << "/home/li/names.txt";
        QTest::newRow("UTF-8") << QByteArray("/home/li/名单.txt") << "/home/li/名单.txt";
        QTest::newRow("GBK file name") << QByteArray("/home/li/\xC3\xFB\xB5\xA5.txt") << "/home/li/名单.txt";
        QTest::newRow("GBK folder and name")
            << QByteArray("/\xCE\xC4\xBC\xFE/\xC3\xFB\xB5\xA5.txt") << "/文件/名单.txt";
        QTest::newRow("UTF-8 workbook") << QByteArray("一班.xlsx") << "一班.xlsx";
        // GBK bytes that happen to be UTF-8 read as a source's would.
        QTest::newRow("GBK that is UTF-8") << QByteArray("\xD0\xBB\xD6\xBE\xC7\xBF.txt") << "谢志强.txt";
        QTest::newRow("GBK that is UTF-8, in a folder")
            << QByteArray("/home/li/\xD0\xBB\xD6\xBE\xC7\xBF.txt") << "/home/li/谢志强.txt";
        QTest::newRow("a stray byte") << QByteArray("a\xFF.txt") << "a\uFFFD.txt";
    }

    void fileName() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(ReadableFileName(bytes.toStdString()), shown);
    }

    void message_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no path") << QByteArray("没有写入任何内容") << "没有写入任何内容";
        QTest::newRow("UTF-8 path") << QByteArray("无法读取源文件“/a/名单.txt”：Permission denied")
                                    << "无法读取源文件“/a/名单.txt”：Permission denied";
        QTest::newRow("GBK path")
            << QByteArray("无法创建目标文件“/a/\xC3\xFB\xB5\xA5_en.txt”：No such file or directory")
            << "无法创建目标文件“/a/名单_en.txt”：No such file or directory";
        QTest::newRow("GBK path that is UTF-8")
            << QByteArray("无法读取源文件“/a/\xD0\xBB\xD6\xBE\xC7\xBF.txt”")
            << "无法读取源文件“/a/谢志强.txt”";
        QTest::newRow("two paths") << QByteArray("“\xC3\xFB.txt”和“\xB5\xA5.txt”") << "“名.txt”和“单.txt”";
        QTest::newRow("a quote left open") << QByteArray("源文件“\xC3\xFB") << "源文件“\uFFFD\uFFFD";
    }

    void message() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(ReadableMessage(bytes.toStdString()), shown);
    }
};

QTEST_APPLESS_MAIN(ReadableTextTest)
#include "ReadableTextTest.moc"
