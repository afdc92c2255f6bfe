#pragma once
// The fund-line picker ("科目選択"): the lines of the data folder's kamoku2 in line-number order,
// read-only. Only posting lines other than the fund-balance lines "#0020" and "#1020" close it;
// the others are drawn blue, lines with sub-accounts red.
//
// Keys in the grid follow the typed-code rule (PickerKeys.h) with the program's fund-line buffer:
// digits and Enter jump to the nearest line number. The field "連番ジャンプ" shows the current
// line number when the picker opens and has the focus; Enter there jumps to the nearest line
// number typed and moves to the grid.
//
// The caller positions Table1 with findNearest on a line number and reads SNo, FlgC and 科目名.
#include "masters/ui/TPickerBase.h"

class QLineEdit;

namespace pel::masters {

class Tkamoku2_SEL : public TPickerBase {
    Q_OBJECT
public:
    explicit Tkamoku2_SEL(QWidget* parent = nullptr);
    explicit Tkamoku2_SEL(db::Database& aaa, QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;  // 連番ジャンプ

    bool rowAccepted() override;
    void Edit1Enter();

protected:
    bool gridKey(QKeyEvent* e) override;
    chart::RowInk rowInk(const controls::GridRow& r) override;
    void showEvent(QShowEvent* e) override;

private:
    void jumpTo(const QString& digits);
};

}  // namespace pel::masters
