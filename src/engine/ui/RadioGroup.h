#pragma once
// A captioned group of radio buttons with an item index (-1: none selected), as the period
// dialogs keep their choices.
#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QRadioButton;

namespace pel::engine {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent);

    int itemIndex() const;
    // -1 (or any index outside the items) leaves none selected.
    void setItemIndex(int index);
    int count() const { return int(buttons_.size()); }
    QRadioButton* button(int i) const { return buttons_.at(size_t(i)); }

signals:
    // The user chose an item (not emitted by setItemIndex).
    void clicked(int index);

private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

}  // namespace pel::engine
