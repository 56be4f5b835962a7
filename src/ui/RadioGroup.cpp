// SPDX-License-Identifier: GPL-3.0-or-later
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>

namespace quorvel::ui {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), columns_(columns) {
    group_->setExclusive(true);
    for (const QString& text : items) {
        auto* item = new QRadioButton(text, this);
        item->setObjectName(QStringLiteral("item%1").arg(items_.size()));
        item->setAccessibleName(text);
        group_->addButton(item, static_cast<int>(items_.size()));
        items_.push_back(item);
    }
    ArrangeItems();
}

int RadioGroup::ItemIndex() const { return group_->checkedId(); }

void RadioGroup::SetItemIndex(int index) { items_.at(index)->setChecked(true); }

QRadioButton* RadioGroup::Item(int index) const { return items_.at(index); }

bool RadioGroup::event(QEvent* event) {
    const bool handled = QGroupBox::event(event);
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            ArrangeItems();
            break;
        default:
            break;
    }
    return handled;
}

void RadioGroup::ArrangeItems() {
    if (items_.empty()) return;
    const int count = static_cast<int>(items_.size());
    const int rows = (count + columns_ - 1) / columns_;
    const int columnWidth = (width() - 10) / columns_;
    const int captionHeight = fontMetrics().height();
    const int freeHeight = height() - captionHeight - 5;
    const int rowHeight = freeHeight / rows;
    const int top = captionHeight + 1 + (freeHeight % rows) / 2;
    for (int index = 0; index < count; ++index)
        items_[index]->setGeometry(index / rows * columnWidth + 8, index % rows * rowHeight + top,
                                   columnWidth, rowHeight);
}

}  // namespace quorvel::ui
