#pragma once
// The year-end carry-forward of the new-year run: one department's computed work chart turned into
// next year's opening state, and the closed year's vouchers removed from the new year's journal
// with the remaining ones renumbered.
#include <QDate>
#include <QString>

namespace pel::db {
class Database;
}

namespace pel::engine {

// Closing balances become opening balances, next year's budget the budget, this year's budget
// and actuals the prior-year columns (work kamoku, kamoku2 and hojokamoku; one transaction).
void carryWorkChart(pel::db::Database& www);

// Deletes the journal lines of the data folder dated up to Edate and renumbers the rest: one
// series (perDepartment false) numbers the vouchers 1, 2, 3 … in date order; per department
// voucher n of department d becomes d × 10000 + n, of department 0 990000 + n. A voucher whose
// lines carry two dates becomes two vouchers. One transaction: on EngineError (a department code
// of 99 or more or below 0, or more than 9,999 vouchers in one department) nothing has changed.
void renumberJournal(pel::db::Database& aaa, const QDate& Edate, bool perDepartment);

QString badDepartmentMessage(const QString& vouchers);
QString tooManyVouchersMessage(int department);

}  // namespace pel::engine
