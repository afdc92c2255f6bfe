#pragma once
// The trial balance over the work tables the aggregation engine filled: the two totals checks,
// the lines whose carried amounts the screen blanks, the zero filters of the tabs, and the check
// list that compares the activity accounts with their fund-statement lines.
#include "platform/db/Currency.h"

#include <QString>
#include <QStringList>

namespace pel::db {
class Database;
}

namespace pel::books {

using pel::db::Currency;

inline const QString kMsgBsPlDiffer =
    QStringLiteral("B/SとP/Lの画面下部の金額が一致していませんので、調べてください。");
inline const QString kMsgFundsDiffer =
    QStringLiteral("資金収支計算書の画面下部の金額が一致していませんので、調べてください。");
inline const QString kMsgUncheckedCodes = QStringLiteral("点検できない科目コードがあります：");

// What CheckTotals found.
struct Totals {
    Currency bs;         // 残高合計 of the FlgG 110 row (last in code order), 0 without one
    Currency pl;         // the same of the FlgG 111 row
    Currency fundLeft;   // fund lines of the activity part, payment side (FlgC 0)
    Currency fundRight;  // receipt side (FlgC 1)
    bool bsPlDiffer() const { return bs != pl; }
    bool fundsDiffer() const { return fundLeft != fundRight; }
    // The messages to show, in order.
    QStringList messages() const;
};

// Reads both checks from the work kamoku and kamoku2. Each fund side is summed by its own FlgC;
// a side without rows counts 0 (so receipts alone differ from the empty payment side).
Totals CheckTotals(pel::db::Database& www);
// The two fund sums alone (the bottom panel of the fund tab).
void fundSums(pel::db::Database& www, Currency& left, Currency& right);

// The screen and its prints show 前残高 and 差異 of the FlgG 130 rows empty. They are left
// empty as the rows are read, not written back: the work tables stay as the period run left
// them, so that the next screen asking for the same run reads them as they are (and the run is
// not redone for it). `sql` with "kamoku" standing for the work chart so shown.
QString onShownChart(pel::db::Database& www, const QString& sql);

// The in-memory zero filter of a tab (0-based; "しない" chosen): the tab's condition over a row's
// amounts. Tab 0 keeps rows with 残高合計 or 前残高, the others 残高合計 or 予算.
QString zeroFilter(int tab);
bool keepsRow(int tab, Currency zandakaGoukei, Currency second);

// The tabs' queries as run.
QString tabSql(int tab);

// The check list WK05, rebuilt: every activity account (FlgB 2) with its debit and credit
// (posting accounts only), the debit and credit of its fund line (kamoku2 by FlgC and the same
// code) and the differences. Accounts whose code is no whole number, or whose number another
// code already holds, are left out and returned.
struct CheckListResult {
    QStringList uncheckedCodes;
    QString message() const;  // empty when none
};
CheckListResult buildCheckList(pel::db::Database& www);
// The grid's filter of "差が０円は表示しない".
inline const QString kCheckListFilter = QStringLiteral("kin3<>0 or kin6<>0");

}  // namespace pel::books
