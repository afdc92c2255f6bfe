#pragma once
// The rules by which the chart rows relate to one another: which posting rows a total row sums
// (by position, since the key order of the rows is the statement order), which sign a row's
// balance takes, and which fund-statement lines an account feeds.
#include "masters/chart/ChartFlags.h"
#include "platform/db/Statement.h"

#include <QList>
#include <QString>

#include <optional>

namespace pel::db {
class Database;
}  // namespace pel::db

namespace pel::chart {

// One row of `kamoku`, `kamoku2` or `kamoku3` with the columns the rules read. The flags keep
// NULL apart where it means something (FlgA: no level; FlgF: outside the tax); the accessors
// read NULL as 0 like every flag test.
struct ChartRow {
    QString code;        // kamoku, kamoku2
    int key = 0;         // kamoku2.SNo, kamoku3.ID
    QString name;        // 科目名
    std::optional<int> flgA;
    int flgB = 0, flgC = 0, flgD = 0, flgE = 0;
    std::optional<int> flgF;
    int flgG = 0, flgH = 0, flgK = 0, flgL = 0, flgM = 0;

    int level() const { return flgA.value_or(0); }
    bool hasLevel() const { return flgA.has_value(); }
    bool isPosting() const { return level() == LevelPosting; }
    // A small account (小科目): a posting row counted into the middle total above it.
    bool isSmall() const { return isPosting() && flgE == 1; }
};

// The rows in key order (`code`, `SNo`, `ID`). Raise pel::db::DbError.
QList<ChartRow> loadKamoku(db::Database& db);
QList<ChartRow> loadKamoku2(db::Database& db);
QList<ChartRow> loadKamoku3(db::Database& db);
// One row from a query over the chart tables (missing columns stay empty).
ChartRow chartRowFrom(const db::Query& q);

// Whether the statement and budget lists show the row: they take rows with a level ("FlgA is not
// null") and leave the grand totals (level 5) out.
bool listedInStatements(const ChartRow& row);

// ---- totals ---------------------------------------------------------------------------------

// The rows a total row covers, as positions [first, last] into the rows it was found in; empty
// (first > last) when the row is no total or covers nothing.
struct MemberRange {
    int first = 0;
    int last = -1;
    bool isEmpty() const { return first > last; }
    bool contains(int i) const { return i >= first && i <= last; }
};

// The range of the total row at `index`:
//  - levels 1-3 stand before their members: level 1 runs to the next level-1 row, level 2 to
//    the next row of level 2-8, level 3 to the next row of level 3-8;
//  - levels 4-8 and 51 stand after them: level 4 from the previous row of level 4-8, level 5
//    from the previous level-5 row or the debit-side block total of the balance sheet, level 51
//    from the previous row of level 51 or 6-8, level 6 from the previous row of level 6-8,
//    level 7 from the previous level-8 row (an earlier level-7 row does not end it), level 8
//    from the start of its statement (the run of rows of its FlgB);
//  - headings (9, 10) never end a range.
MemberRange memberRange(const QList<ChartRow>& rows, int index);

// The positions of the rows the total at `index` sums: the small accounts for a middle total,
// the posting rows for every other level.
QList<int> members(const QList<ChartRow>& rows, int index);

// ---- balance sign -----------------------------------------------------------------------------

// Whether a row's balance is credit minus debit: its side is SideCredit, or it is a difference
// total (level 6-8) of StatementKind 1 or 2, a level-6 row of FlgH 100, or a row of FlgG 130.
// Otherwise it is debit minus credit.
bool balanceIsCreditMinusDebit(const ChartRow& row);

// ---- fund-line links --------------------------------------------------------------------------

// The fund lines (`kamoku2` positions) an account feeds. An account with FlgH above 20 is linked
// to every fund line of the same FlgH (receipt lines for receipts, payment lines for payments),
// whatever the codes; any other account to the payment line and the receipt line of its own code.
struct FundLink {
    QList<int> payment;  // positions in the kamoku2 rows, FlgC 0
    QList<int> receipt;  // FlgC 1
    bool isEmpty() const { return payment.isEmpty() && receipt.isEmpty(); }
};
FundLink fundLink(const ChartRow& account, const QList<ChartRow>& lines);

}  // namespace pel::chart
