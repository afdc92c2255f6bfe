#pragma once
// The basic-fund schedule: for the four kinds of basic fund and their total, the balance brought
// forward, what was incorporated and withdrawn in the period and the closing balance, split into
// the amount required (要組入高), incorporated (組入高) and not yet incorporated (未組入高), with the
// items of the first basic fund listed journal line by journal line.
#include <QString>

namespace pel::db {
class Database;
struct TableDef;
}  // namespace pel::db

namespace pel::statements {

// kihonkin of the work folder. ID numbers the rows as the print's blocks read them (1000-2999 the
// first basic fund, 3000s and 4000s the second and third, 5000s the fourth, 10000 on the total);
// the key is RowNo, the build order, so that an item with many lines never collides with the next.
const pel::db::TableDef& kihonkinTable();

// Rebuilds kihonkin in www from the work chart, the work sub-accounts and the work journal (lines
// posted to a department, FlgT > 0). An account or sub-account missing from the chart counts as 0.
// The first basic fund lists the incorporations: the items of 87080's item sub-accounts, then the
// lines booked without an item (2601 on), their total at 2800; then, when there are any, the
// withdrawals (disposals taken out of 31010, 2810 on, signed negative, their total at 2890); and
// ends on the balance sheet's 31010 (less its sub-account 200, the not yet incorporated part); a
// closing balance it cannot reach is followed by the difference (2950 "　貸借対照表との差額").
// The total block's incorporations and withdrawals are the sums of the four blocks'.
void BuildBasicFund(pel::db::Database& www);

// The blocks the print holds: the first to fourth basic fund as ticked, the total always.
struct BasicFundBlocks {
    bool first = true, second = true, third = true, fourth = true;
};
QString kihonkinPrintSql(const BasicFundBlocks& blocks);

}  // namespace pel::statements
