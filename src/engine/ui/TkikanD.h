#pragma once
#include "engine/ui/TPeriodDialog.h"

namespace pel::engine {

// 集計期間 of the monthly summary.
class TkikanD : public TPeriodDialog {
    Q_OBJECT
public:
    explicit TkikanD(QWidget* parent = nullptr);

protected:
    void activate() override;
    bool checkPeriod(const QDate& from, const QDate& to) override;

private:
    void dayChanged();
    QDate K_;
};

// The one instance, made at its first use and kept while the program runs, so its controls
// keep their state between showings (released by releasePeriodDialogs, PeriodScreens.h).
TkikanD& kikanD();

}  // namespace pel::engine
