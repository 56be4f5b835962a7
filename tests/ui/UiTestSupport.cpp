#include "UiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace quorvel::ui::test {

ModalAnswerer::ModalAnswerer() {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
    timer_.start();
}

ModalAnswerer& ModalAnswerer::Then(Answer answer) {
    answers_.push_back(std::move(answer));
    return *this;
}

QStringList ModalAnswerer::SeenNames() const {
    QStringList names;
    for (const SeenModal& modal : seen_) names << modal.name;
    return names;
}

void ModalAnswerer::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (current_ && (!current_->isVisible() || current_ != modal)) current_ = nullptr;
    if (!modal || modal == current_ || !modal->isVisible()) return;
    current_ = modal;

    SeenModal seen{modal->objectName(), modal->windowTitle(), {}};
    if (auto* text = modal->findChild<QLabel*>(QStringLiteral("text"))) seen.text = text->text();
    seen_.push_back(seen);

    if (answers_.empty()) {
        seen_.back().name += QStringLiteral(" (unexpected)");
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        return;
    }
    const Answer answer = std::move(answers_.front());
    answers_.pop_front();
    answer(*modal);
}

ModalAnswerer::Answer PressOk() {
    return [](QWidget& modal) {
        auto* ok = modal.findChild<QPushButton*>(QStringLiteral("ok"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        ok->click();
    };
}

ModalAnswerer::Answer Cancel() {
    return [](QWidget& modal) { qobject_cast<QDialog*>(&modal)->reject(); };
}

ModalAnswerer::Answer TypeFileName(const QString& path) {
    return [path](QWidget& modal) {
        auto* name = modal.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->selectAll();
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

QString FileNameText(QWidget& fileDialog) {
    auto* name = fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return name ? name->text() : QStringLiteral("(no name box)");
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "(cannot read " + path.toUtf8() + ")";
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

}  // namespace quorvel::ui::test
