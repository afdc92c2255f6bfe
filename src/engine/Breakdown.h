#pragma once
// The departmental breakdown of a total department: the work tables utiwake (rows of the chart)
// and utiwake2 (lines of the fund receipts and payments statement), each holding the chart three
// times (kubun 1 actuals, 2 budget, 3 next year's budget) with one amount column per member
// department, 部門0, naitori and kei (see BumonColumns.h).
//
// A run, in this order: createBreakdownTables (rows, openings, budgets), postBreakdown (the work
// journal, elimination lines included), rollUpBreakdown (total rows), breakdownSubtotals (the
// columns of the total departments, 部門0, chk, kei), breakdownZero. Each step reads the tables
// once into memory, computes there and writes every changed row once, in one transaction on the
// work folder.
#include "engine/BumonColumns.h"
#include "engine/Posting.h"

#include <QDate>
#include <QHash>

namespace pel::db {
class Database;
}

namespace pel::engine {

class EngineProgress;

// 集計金額の選択 of the breakdown dialog.
enum class BreakdownAmounts : int {
    Balances = 0,      // 残高合計（通常）: openings plus the year up to the period's end
    PeriodOnly = 1,    // 指定期間残高: the period's movement only
};

struct BreakdownOptions {
    int RG3 = 0;               // BreakdownAmounts
    bool naitoriF = true;      // eliminate internal transactions
    int NaitoriMode = 0;
    int BumonF4 = 0;           // level of the current total department
    int SeiriMode = 0;         // 1: adjusting vouchers left out
    int MikessaiFlg = 0;       // 1: unsettled vouchers left out
    bool Flg999Out = true;     // false: rows with FlgH 999 or 990 removed before the roll-ups
    EngineProgress* progress = nullptr;
};

// What the creation remembers for the posting: the codes of the rows with FlgG 921 … 926 and of
// the credit-side balance-sheet rows with FlgG 901 … 920 (only with the openings, RG3 0).
struct RememberedRows {
    QHash<int, QString> byFlgG;
};

// The message that stops the posting at a sub-account code outside its range.
QString invalidSubAccountMessage();
// The finding for a voucher whose fund side has no line in the breakdown.
QString breakdownInvalidVoucherMessage(int SNo, int Sub_No);

// Drops and creates utiwake and utiwake2 for the map's columns and fills them from the data
// folder (aaa): chart rows three times, section numbers, openings (RG3 0), budgets, the opening
// fund line and the elimination of the balance-sheet inter-section rows.
RememberedRows createBreakdownTables(pel::db::Database& aaa, pel::db::Database& www,
                                     const BumonColumnMap& map, const BreakdownOptions& o);

// Posts work denpyou1 (elimination lines in naitori) into the kubun 1 rows: account rows from
// accountsFrom (Sdate, or Kdate with the openings) to Edate, fund lines from Kdate to Edate, the
// closing fund line "#0020" from the opening fund line and the cash accounts' movement. A
// sub-account code out of range rolls everything back and raises EngineError.
PostingResult postBreakdown(pel::db::Database& www, const BumonColumnMap& map, const RememberedRows& remembered,
                            const QDate& Kdate, const QDate& accountsFrom, const QDate& Edate,
                            const BreakdownOptions& o);

// Total rows of both tables.
void rollUpBreakdown(pel::db::Database& www, const BumonColumnMap& map, bool Flg999Out);

// The columns of the total departments, 部門0, chk and kei of every row.
void breakdownSubtotals(pel::db::Database& www, const BumonColumnMap& map);

// True when the fund lines of the actuals (utiwake2, kubun 1, posting lines) add up to the same
// sum on the receipt and the payment side in every amount column; the closing fund line holds the
// cash, so a voucher that reached no fund line makes them differ. True without the table.
bool breakdownFundsBalanced(pel::db::Database& www);

// Empty amounts become 0; heading rows (FlgA empty or 9) are emptied.
void breakdownZero(pel::db::Database& www, const BumonColumnMap& map);

}  // namespace pel::engine
