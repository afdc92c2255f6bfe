#include "engine/ui/TkikanD.h"

#include "core/dm/DM.h"
#include "engine/Monthly.h"
#include "engine/ui/PeriodDialogDetail.h"
#include "platform/ui/Prompt.h"

#include <QProgressBar>
#include <QSpinBox>

namespace pel::engine {

using detail::dataFiscalStart;
using pel::ui::Prompt;

TkikanD::TkikanD(QWidget* parent) : TPeriodDialog(PeriodForm::KikanD, 1990, parent)
{
    setObjectName(QStringLiteral("kikanD"));
    connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] { dayChanged(); });
    connect(SpinEdit6, &QSpinBox::valueChanged, this, [this] { dayChanged(); });
}

void TkikanD::activate()
{
    ProgressBar1->setValue(0);
    K_ = showFiscalStart();
    // The monthly summary always starts at the fiscal year's first day.
    setFrom(K_);
    setTo(pel::core::DM().period().E);
}

void TkikanD::dayChanged()
{
    if (loading_) return;
    if (!from().isValid() || !to().isValid()) Prompt::show(kBadDateMessage, this);
}

bool TkikanD::checkPeriod(const QDate& f, const QDate& t)
{
    // More than twelve months would repeat a month column of the monthly tables.
    if (monthCount(f, t, dataFiscalStart()) > 12) {
        Prompt::show(kMonthlyTooLongMessage, this);
        return false;
    }
    return true;
}

}  // namespace pel::engine
