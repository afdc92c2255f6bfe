#pragma once
#include "engine/ui/TPeriodDialog.h"

namespace pel::engine {

// 部門集計 of the departmental breakdown.
class Tkikan3C : public TPeriodDialog {
    Q_OBJECT
public:
    explicit Tkikan3C(QWidget* parent = nullptr);
    RadioGroup* RadioGroup3 = nullptr;  // 集計金額の選択
    RadioGroup* RadioGroup5 = nullptr;  // FlgH=999の科目の出力

protected:
    void activate() override;
    PeriodChoices choices() const override;
    void afterRun() override;
    void saveOptions() override;
};

// The one instance, made at its first use and kept while the program runs, so its controls
// keep their state between showings (released by releasePeriodDialogs, PeriodScreens.h).
Tkikan3C& kikan3C();

}  // namespace pel::engine
