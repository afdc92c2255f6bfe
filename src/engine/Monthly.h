#pragma once
// The work tables of the monthly summary: Mtukibetu (accounts) and Mtukibetu2 (fund-statement
// lines), one money column per month of the period. The monthly summary screen finds the month
// columns by position (from position 18 on) and counts them from the period dates the same way
// as monthColumns below, so the field order is fixed.
#include <QDate>
#include <QList>
#include <QString>

namespace pel::db {
class Database;
}

namespace pel::engine {

// Position of the first month column in both tables.
inline constexpr int kFirstMonthColumn = 18;

// The months (1-12) that get a column, in order, for the period Sdate … Edate of the fiscal year
// starting at Kdate. Days are ignored; a year after the fiscal year's adds twelve to the month.
// An end month before the start month gives none. A period of more than twelve months gives
// more than twelve (a month repeats), which the tables cannot hold: see monthCount.
QList<int> monthColumns(const QDate& Sdate, const QDate& Edate, const QDate& Kdate);
// The number of months from the start month to the end month, both included, counted within
// the fiscal year (zero or less when the end month precedes the start month).
int monthCount(const QDate& Sdate, const QDate& Edate, const QDate& Kdate);
// The column name of a month: the full-width space, the month without leading zero and "月".
QString monthColumnName(int month);

// Drops and re-creates Mtukibetu and Mtukibetu2 in the work folder with the month columns of the
// period and copies the rows of the work kamoku (code order) and kamoku2 into them, amounts
// empty. One transaction: on a failure both tables stay as they were.
void createMonthlyTables(pel::db::Database& www, const QDate& Sdate, const QDate& Edate,
                         const QDate& Kdate);

}  // namespace pel::engine
