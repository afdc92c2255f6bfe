/*
 * Extends the period dialog for the department breakdown with two more groups: the amounts to
 * total and whether accounts with FlgH=999 are output. These feed PeriodChoices.amounts and
 * flg999. Its options are stored under kBreakdownOptionsId, separate from the ledger dialogs'
 * options. saveOptions also writes the six date fields, which activate does not read back.
 */
#include "engine/ui/Tkikan3C.h"

#include "core/dm/DM.h"
#include "engine/ui/PeriodDialogDetail.h"
#include "engine/ui/RadioGroup.h"
#include "platform/db/Dataset.h"

#include <QProgressBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pel::engine {

using detail::programFolder;

// The year's lower bound is 1 here, where the ledger dialogs pass 1990.
Tkikan3C::Tkikan3C(QWidget* parent) : TPeriodDialog(PeriodForm::Kikan3C, 1, parent)
{
    setObjectName(QStringLiteral("kikan3C"));
    setWindowTitle(QStringLiteral("部門集計"));
    RadioGroup3 = new RadioGroup(QStringLiteral("集計金額の選択"),
                                 {QStringLiteral("残高合計（通常）"), QStringLiteral("指定期間残高")}, 1, this);
    RadioGroup3->setItemIndex(0);
    RadioGroup5 = new RadioGroup(QStringLiteral("FlgH=999の科目の出力"),
                                 {QStringLiteral("する"), QStringLiteral("しない")}, 2, this);
    RadioGroup5->setItemIndex(0);
    body_->addWidget(RadioGroup3);
    body_->addWidget(RadioGroup5);
}

void Tkikan3C::activate()
{
    // The FlgH=999 group is shown again on every activation.
    RadioGroup5->show();
    const RegistRow row = readRegist(programFolder(), kBreakdownOptionsId);
    RadioGroup1->setItemIndex(storedIndex(row.P(1), RadioGroup1->count()));
    RadioGroup2->setItemIndex(storedIndex(row.P(2), RadioGroup2->count()));
    RadioGroup3->setItemIndex(storedIndex(row.P(3), RadioGroup3->count()));
    RadioGroup5->setItemIndex(storedIndex(row.P(5), RadioGroup5->count()));
    showFiscalStart();
    // The stored dates are not shown again: the dialog opens on the work head's period.
    showWorkPeriod();
    ProgressBar1->setValue(0);
}

PeriodChoices Tkikan3C::choices() const
{
    PeriodChoices c = TPeriodDialog::choices();
    c.amounts = std::max(RadioGroup3->itemIndex(), 0);
    c.flg999 = std::max(RadioGroup5->itemIndex(), 0);
    return c;
}

// Runs only after a run that succeeded, because a failed run returns from execute before afterRun.
void Tkikan3C::afterRun() { pel::core::DM().Wden1TB().close(); }

void Tkikan3C::saveOptions()
{
    const PeriodChoices c = choices();
    // Keys 11–16 hold the 自 year, month and day, then the 至 year, month and day, in that order.
    writeRegist(programFolder(), kBreakdownOptionsId,
                {{1, c.seiri}, {2, c.mikessai}, {3, c.amounts}, {5, c.flg999},
                 {11, SpinEdit1->value()}, {12, SpinEdit2->value()}, {13, SpinEdit3->value()},
                 {14, SpinEdit4->value()}, {15, SpinEdit5->value()}, {16, SpinEdit6->value()}});
}

}  // namespace pel::engine
