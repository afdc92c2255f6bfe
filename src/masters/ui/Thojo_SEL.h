#pragma once
// The sub-account pickers ("補助科目選択") over the work folder's hojokamoku, the current
// department's copy, in (kamoku_CD, hojo_CD) order.
//
// Thojo_SEL lists the sub-accounts of one account: the caller sets a key range on kamoku_CD and
// reads hojo_CD and 補助科目名 afterwards. Enter or a double-click closes it.
//
// Thojo_SEL2 lists the sub-accounts of every account with the account's name beside them. Keys
// in its grid follow the typed-code rule (PickerKeys.h) with the program's sub-account buffer:
// digits and Enter jump to the nearest account code; Enter with nothing typed and a double-click
// close it. The caller positions Table1 with findNearest on an account code and reads Table1's
// kamoku_CD, hojo_CD, 補助科目名 and Table3's 科目名 and FlgC: Table3 is the work kamoku kept on
// the account of Table1's current row.
#include "masters/ui/TPickerBase.h"

namespace pel::masters {

class Thojo_SEL : public TPickerBase {
    Q_OBJECT
public:
    // On the data module's work folder.
    explicit Thojo_SEL(QWidget* parent = nullptr);
    explicit Thojo_SEL(db::Database& www, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
};

class Thojo_SEL2 : public TPickerBase {
    Q_OBJECT
public:
    explicit Thojo_SEL2(QWidget* parent = nullptr);
    explicit Thojo_SEL2(db::Database& www, QWidget* parent = nullptr);

    // The work kamoku on the account of Table1's current row (empty fields when it has none).
    db::Dataset Table3;

protected:
    bool gridKey(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void followAccount();
    db::Database& www_;
};

}  // namespace pel::masters
