/*
 * Builds the start and end date spin edits in two grid rows, reads them back as QDates and checks
 * them. Only the day edits report an invalid date as they change. Year or month changes are caught
 * by check. setPeriod raises loading_ so filling the edits shows no prompt.
 */
#include "statements/ui/TaxPeriodEdits.h"
#include "core/startup/Today.h"

#include "controls/FocusNav.h"
#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"
#include "statements/tax/ConsumptionTax.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace pel::statements {

TaxPeriodEdits::TaxPeriodEdits(QWidget* owner, QGridLayout* layout) : QObject(owner), owner_(owner)
{
    // i % 3 picks year, month or day and i / 3 the row. For example, i = 4 gives SpinEdit5 with
    // range 1–12 in row 1, column 1 + 2·1 = 3, with the label "月" in column 4.
    QSpinBox** edits[] = {&SpinEdit1, &SpinEdit2, &SpinEdit3, &SpinEdit4, &SpinEdit5, &SpinEdit6};
    const QString units[] = {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")};
    const int lo[] = {1990, 1, 1};
    const int hi[] = {2999, 12, 31};
    for (int i = 0; i < 6; ++i) {
        *edits[i] = controls::dateSpin(owner, lo[i % 3], hi[i % 3], QStringLiteral("SpinEdit%1").arg(i + 1));
        layout->addWidget(*edits[i], i / 3, 1 + 2 * (i % 3));
        layout->addWidget(new QLabel(units[i % 3], owner), i / 3, 2 + 2 * (i % 3));
    }
    layout->addWidget(new QLabel(QStringLiteral("開始日"), owner), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("終了日"), owner), 1, 0);
    connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] { dayChanged(true); });
    connect(SpinEdit6, &QSpinBox::valueChanged, this, [this] { dayChanged(false); });
}

void TaxPeriodEdits::setPeriod(const QDate& start, const QDate& end)
{
    // Suppresses dayChanged while the six values are set one by one.
    loading_ = true;
    // An invalid start becomes today; an invalid end becomes the start, giving a one-day period.
    const QDate s = start.isValid() ? start : core::today();
    const QDate e = end.isValid() ? end : s;
    SpinEdit1->setValue(s.year());
    SpinEdit2->setValue(s.month());
    SpinEdit3->setValue(s.day());
    SpinEdit4->setValue(e.year());
    SpinEdit5->setValue(e.month());
    SpinEdit6->setValue(e.day());
    loading_ = false;
}

// QDate built from a day the month lacks, such as 2023-02-30, is invalid, which check and
// dayChanged rely on.
QDate TaxPeriodEdits::start() const { return QDate(SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value()); }
QDate TaxPeriodEdits::end() const { return QDate(SpinEdit4->value(), SpinEdit5->value(), SpinEdit6->value()); }

bool TaxPeriodEdits::check()
{
    // The start is checked first; its error focuses the start year whichever part is wrong, while
    // an end error focuses the end day.
    if (!start().isValid()) {
        pel::ui::Prompt::show(kBadDateMessage, owner_);
        SpinEdit1->setFocus();
        return false;
    }
    if (!end().isValid()) {
        pel::ui::Prompt::show(kBadDateMessage, owner_);
        SpinEdit6->setFocus();
        return false;
    }
    return true;
}

void TaxPeriodEdits::dayChanged(bool startSide)
{
    if (loading_) return;
    if (!(startSide ? start() : end()).isValid()) pel::ui::Prompt::show(kBadDateMessage, owner_);
}

void readTaxPeriod(QDate& start, QDate& end)
{
    // Forwards to the overload that takes the data module, using DM().
    pel::statements::readTaxPeriod(pel::core::DM(), start, end);
}

}  // namespace pel::statements
