#pragma once
// The department picker ("部門選択"): the data folder's BUMON in code order, with 部門名 ("自動按分"
// for code 0, the department's name otherwise) and 入力区分 (F1). Enter or a double-click closes
// it on an input department (F1 1) or on 自動按分; on a total department both say
// "入力部門ではないために選択できません。" and the picker stays open. Total departments are drawn
// blue. Other keys do nothing.
//
// The caller may switch the filter "code>0" on (setFiltered(true) after the constructor set it),
// so that 自動按分 is not offered, and reads code and Bumonmei afterwards.
#include "masters/ui/TPickerBase.h"

namespace pel::masters {

class TBumon_SEL : public TPickerBase {
    Q_OBJECT
public:
    explicit TBumon_SEL(QWidget* parent = nullptr);
    explicit TBumon_SEL(db::Database& aaa, QWidget* parent = nullptr);

    static inline const QString kNotInputMessage = QStringLiteral("入力部門ではないために選択できません。");

    bool rowAccepted() override;

protected:
    bool gridKey(QKeyEvent* e) override;
    void refused() override;
    chart::RowInk rowInk(const controls::GridRow& r) override;
    void showEvent(QShowEvent* e) override;
};

}  // namespace pel::masters
