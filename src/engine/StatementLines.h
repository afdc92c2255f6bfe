#pragma once
// Statement lines from the posted work chart: the totals of the balance sheet, the activity
// statement and the fund statement, the special rows, and every row's balance, closing balance,
// differences and percentages; then the completion that turns empty amounts into 0 and blanks the
// headings, so that the books read complete tables.
#include <QString>
#include <QStringList>

namespace pel::db {
class Database;
}

namespace pel::engine {

// The message of statements whose totals do not agree, two lines; the statements screen and the
// departmental breakdown say the same.
inline const QString kUnbalancedStatementMessage =
    QStringLiteral("この決算書は正しくありません。\n試算表などで調べてください。");

struct StatementOptions {
    // Rolled-up names keep their labels (the general ledger shows the full names; the new-year run
    // writes the chart back into the department copies).
    bool keepLabels = false;
};

// Totals, balances, differences and percentages of work kamoku and kamoku2, in one transaction
// on www. Returns one line "%d  %d  %s" for every figure of a carry-giving (131) row that does not
// read as money (rows walked from the end, the column's position, the value); the sweep goes on
// without that figure.
QStringList computeStatementLines(pel::db::Database& www, const StatementOptions& options);

// Empty amounts become 0 and heading rows (level empty or 9) are emptied: kamoku in one
// transaction, kamoku2 in a second. Percentages of kamoku that nothing computed stay empty.
void completeStatementLines(pel::db::Database& www);

// The balance sheet's rows of a chart-shaped table of the work folder (the work chart, the print
// table WTBL, the departmental breakdown utiwake and its print copy) as a subquery: 繰越収支差額
// (FlgG 110) stands as its heading, its balance carried on to the line 翌年度繰越収支差額 below it,
// as the form of the balance sheet lays them out. The carried line takes the code followed by a
// blank (so that it sorts straight after it and reads as the same account) and no FlgG, so
// nothing counts it as a second carry-forward line. A chart whose carry-forward account is itself
// named 翌年度繰越収支差額 gets no second line.
QString balanceSheetRows(pel::db::Database& www, const QString& table);

// The activity statement's rows of a chart-shaped table as the screens show them (a subquery):
// below the balance, the lines taken off it (基本金組入額合計 and its accounts: a debit-side line
// coded above 80000 that is no carry line, nor the reserve, nor one the chart leaves out) show
// their money columns negated, as the prints show them with △.
QString activityScreenRows(pel::db::Database& www, const QString& table);

}  // namespace pel::engine
