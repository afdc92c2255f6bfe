#pragma once
// Keeps the department copies of the chart (Mkamoku, Mkamoku2, Mhojokamoku) in step with the
// master rows when the chart editor closes on a data folder. Only the chart's own fields are
// written; the amounts, notes and budgets of a copy belong to its department and stay as they are.
#include <QList>
#include <QString>
#include <QVariantList>

namespace pel {
class Progress;
}
namespace pel::db {
class Database;
}

namespace pel::chart {

// 部門別の名称: 0 する (a department's own sub-account name below "900" survives), 1 しない.
enum class DepartmentNames { Keep = 0, Overwrite = 1 };

// The department values the copies are kept for: every BUMON code in order, then 999 (the
// elimination lines) and 1000 (the total with them).
QList<int> copyDepartments(db::Database& aaa);

// The whole push in one transaction of `aaa`:
//  - sub-accounts of accounts without FlgD 1 leave hojokamoku first, so that their copies go in
//    this same push;
//  - for every department value: accounts into Mkamoku (key B_ID, code), fund lines into
//    Mkamoku2 (key B_ID, SNo; the activity-section tie FlgM with the flags), sub-accounts into
//    Mhojokamoku (key B_ID, kamoku_CD, hojo_CD),
//    updating the copy's chart fields or appending a row;
//  - copies whose master row is gone are deleted in every department.
// `progress` (may be null) gets N + 1 steps, N the number of BUMON rows. Raises db::DbError with
// nothing changed on any failure.
void PushChartToDepartments(db::Database& aaa, DepartmentNames names, Progress* progress = nullptr);

// The copies of department `b` (a department just added, which has none yet): every master row
// its copies lack is appended, as the push appends them; nothing else is written. Runs inside the
// caller's transaction. Without a chart there is nothing to copy.
void CopyChartToDepartment(db::Database& aaa, int b);

// Whether department `b` has no copy of a chart that has accounts (a department made before its
// copy was taken at once): its budget, openings and vouchers have no accounts to show.
bool departmentLacksCopy(db::Database& aaa, int b);

// The message shown when the push failed (the layer's text follows on the next line).
QString pushFailedMessage();

// The chart an editor shows, as stored (kamoku, kamoku2, hojokamoku and kamoku3, whichever exist),
// row by row: taken when the editor opens and compared when it closes, so that a closing with
// nothing changed writes nothing.
QList<QVariantList> chartAsStored(db::Database& aaa);

// Whether every department value holds a copy of every master row and no copy or sub-account
// outlives its master: what a push would add or delete. Copies whose chart fields differ from
// their master do not count (a push started by a change of the chart renews them).
bool departmentCopiesComplete(db::Database& aaa);

}  // namespace pel::chart
