#include "MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "ApplicationTitle.h"
#include "WindowPlacement.h"

namespace quorvel::ui {

namespace {

enum class BoxKind { Message, Error };

void ShowBox(BoxKind kind, const QString& text) {
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    QDialog box(owner,
                Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    box.setObjectName(kind == BoxKind::Error ? QStringLiteral("errorBox") : QStringLiteral("messageBox"));
    box.setWindowTitle(ApplicationTitle());
    box.setWindowModality(Qt::ApplicationModal);

    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect screenArea = screen->availableGeometry();

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    if (kind == BoxKind::Error) {
        auto* icon = new QLabel(&box);
        icon->setObjectName(QStringLiteral("icon"));
        const int extent = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        icon->setPixmap(
            box.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &box).pixmap(extent));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon);
    }
    auto* label = new QLabel(text, &box);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(QApplication::font("QMessageBox"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    label->setWordWrap(true);
    label->setFixedWidth(std::min(widest + 1, screenArea.width() / 2));
    row->addWidget(label);

    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);

    auto* column = new QVBoxLayout(&box);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setContentsMargins(18, 14, 18, 12);
    column->setSpacing(14);
    column->addLayout(row);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    // Room for the caption beside the title bar's buttons.
    column->addSpacerItem(
        new QSpacerItem(box.fontMetrics().horizontalAdvance(box.windowTitle()) + 100, 0, QSizePolicy::Fixed));

    column->activate();
    box.move(CentredOn(screenArea, owner ? WholeSize(box, *owner) : box.size()));
    ok->setFocus();
    box.exec();
}

}  // namespace

void ShowMessageBox(const QString& text) { ShowBox(BoxKind::Message, text); }

void ShowErrorBox(const QString& message) { ShowBox(BoxKind::Error, ErrorBoxText(message)); }

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > u'.') return message + u'.';
    return message;
}

void MessageBoxNotifier::ShowMessage(const std::string& text) {
    ShowMessageBox(QString::fromStdString(text));
}

}  // namespace quorvel::ui
