#pragma once
// The account picker ("科目選択"): the accounts of the data folder's kamoku in code order,
// read-only. Only the accounts of SelectableAccount close it; the others are drawn blue, and
// accounts with sub-accounts red.
//
// Keys in the grid follow the typed-code rule (PickerKeys.h) with the program's account buffer:
// digits and Enter jump to the first account whose code is at or after the digits. The name
// filter above the grid ("科目名での絞り込み") shows only the names holding the typed text after
// Enter; 解除 shows every account again and empties the typed digits.
//
// The caller positions Table1 with findNearest on a code and reads code, 科目名 (some callers
// FlgC, FlgD) afterwards.
#include "masters/ui/TPickerBase.h"

class QLineEdit;
class QPushButton;

namespace pel::masters {

class Tkamoku_SEL : public TPickerBase {
    Q_OBJECT
public:
    // On the data module's data folder.
    explicit Tkamoku_SEL(QWidget* parent = nullptr);
    explicit Tkamoku_SEL(db::Database& aaa, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;      // 科目名での絞り込み
    QPushButton* Button1 = nullptr;  // 解除

    bool rowAccepted() override;
    // Enter in the name field: the name filter on, and the grid gets the focus.
    void Edit1Enter();
    // 解除: every account again, the name field and the typed digits emptied.
    void Button1Click();

protected:
    bool gridKey(QKeyEvent* e) override;
    chart::RowInk rowInk(const controls::GridRow& r) override;
    void showEvent(QShowEvent* e) override;
};

}  // namespace pel::masters
