#pragma once
#include "engine/ui/TPeriodDialog.h"

namespace pel::engine {

// 集計期間 of the statements.
class Tkikan : public TPeriodDialog {
    Q_OBJECT
public:
    explicit Tkikan(QWidget* parent = nullptr);
    RadioGroup* RadioGroup3 = nullptr;  // 内部取引仕訳 (hidden)

protected:
    void activate() override;
    PeriodChoices choices() const override;
    void saveOptions() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool warning_ = false;
};

// The one instance, made at its first use and kept while the program runs, so its controls
// keep their state between showings (released by releasePeriodDialogs, PeriodScreens.h).
Tkikan& kikan();

}  // namespace pel::engine
