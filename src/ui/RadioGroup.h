// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace quorvel::ui {

/// A captioned group of radio buttons laid out column by column, of which
/// exactly one is always chosen. The columns share the group's width less 10
/// pixels, the first one 8 pixels from the left edge; the rows share the
/// height below the caption evenly.
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);

    /// The index of the chosen item.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }

protected:
    bool event(QEvent* event) override;

private:
    void ArrangeItems();

    QButtonGroup* group_;
    std::vector<QRadioButton*> items_;
    int columns_;
};

}  // namespace quorvel::ui
