/*
 * Shows a list of items as radio buttons laid out in columns. A button group gives each button its
 * item index as its id, so the checked id is the item index. A user click is passed on as
 * clicked(index).
 */
#include "engine/ui/RadioGroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace pel::engine {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    // Rows per column, rounded up: 5 items in 2 columns give 3 rows, so items 0–2 fill column 0
    // and items 3–4 fill column 1. The max keeps the divisor at least 1.
    const int perColumn = (int(items.size()) + columns - 1) / std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        group_->addButton(b, i);
        grid->addWidget(b, i % std::max(perColumn, 1), i / std::max(perColumn, 1));
        buttons_.push_back(b);
    }
    connect(group_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
}

int RadioGroup::itemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < count()) {
        buttons_[size_t(index)]->setChecked(true);
        return;
    }
    // Unchecking needs the group's exclusivity lifted for a moment.
    group_->setExclusive(false);
    for (QRadioButton* b : buttons_) b->setChecked(false);
    group_->setExclusive(true);
}

}  // namespace pel::engine
