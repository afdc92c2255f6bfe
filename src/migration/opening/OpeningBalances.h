#pragma once
// 繰越金設定: the opening balances (期首繰越) of one department's balance-sheet rows, their level
// totals, the debit and credit totals, the member sums of a total department and the print filter.
#include "migration/opening/LevelRows.h"

#include <QStringList>

namespace pel::migration {

struct OpeningSums {
    db::Currency debit;   // 借方合計: posting rows of the debit side
    db::Currency credit;  // 貸方合計
};

// The level totals over rows in the screen's order (B_ID, FlgC, FlgB, code): level 1 from the
// small accounts (FlgE 1) that follow it, levels 2 and 3 from the posting rows below them up to
// the next total of their level or above, levels 4 and 5 from the posting rows above them (a
// debit-side level 4 restarts level 5): each total holds the posting rows it stands over on the
// balance sheet.
void levelOpeningTotals(std::vector<LevelRow>& rows);
// The debit and credit totals of the posting rows; then an empty amount becomes 0 and a row of
// level 9 or without a level is emptied.
OpeningSums sumOpeningRows(std::vector<LevelRow>& rows);

// For a total department, after the member sums were written into the work folder's B_ID 0 rows
// (TCalc5.WKDataCopy and Goukei): each balance-sheet row of `bumon` takes the sum of the row with
// the same account code, each sub-account row the sum of the same account and sub-account code.
// Returns the messages for code sets that differ (the other rows are still filled).
QStringList takeMemberOpeningBalances(db::Database& aaa, db::Database& www, int bumon);

// RecalcOpeningTotals: level totals and SumOpeningBalances for department `bumon` in one
// transaction of aaa (rolled back with DbError on failure).
// tidyEmpty false (the screen's opening and closing): an amount that would change only between
// empty and 0 is left as it is, so that opening and closing the screen writes nothing by itself.
OpeningSums RecalcOpeningTotals(db::Database& aaa, int bumon, bool tidyEmpty = true);
// SumOpeningBalances alone (Enter in the grid): totals and tidying, one transaction.
OpeningSums SumOpeningBalances(db::Database& aaa, int bumon);
// The sum of an account's sub-accounts (after the sub-account dialog), written into its row.
db::Currency takeSubAccountSum(db::Database& aaa, int bumon, const QString& code);

// The print's row condition from its options: zeroRows 0 印刷する / 1 印刷しない, range 0 すべて,
// 1 小科目を除く, 2 準大科目以上, 3 大科目以上, majorZero 0 印刷する / 1 印刷しない.
QString openingPrintFilter(int zeroRows, int range, int majorZero);
// The two lists of the print: debit side and credit side of department `bumon`.
QString openingPrintSql(int side, const QString& filter);

}  // namespace pel::migration
