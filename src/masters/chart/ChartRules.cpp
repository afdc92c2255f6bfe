/*
 * Turns chart query rows into ChartRow values and relates rows to one another by position alone.
 * The loaders read a whole table in key order. memberRange scans forward or backward from a total
 * row within the run of rows sharing its FlgB, and members filters that range. The sign and
 * fund-link rules look only at the flags of the rows passed in.
 */
#include "masters/chart/ChartRules.h"

#include "platform/db/Database.h"

namespace pel::chart {

namespace {

// An absent column gives a null QVariant, so a query that selects only some columns leaves the
// other flags as they would be for NULL.
QVariant column(const db::Query& q, const char* name) {
    const int i = q.columnIndex(QString::fromLatin1(name));
    return i < 0 ? QVariant() : q.value(i);
}

QList<ChartRow> load(db::Database& db, const QString& sql) {
    QList<ChartRow> rows;
    db::Query q = db.query(sql);
    while (q.next()) rows.append(chartRowFrom(q));
    return rows;
}

// The run of rows of the same statement kind around `index`: a total never reaches into
// another statement.
int statementStart(const QList<ChartRow>& rows, int index) {
    // Walks back while the previous row has the same FlgB; with FlgB values [1,1,2,2,2], index 3
    // gives 2.
    int i = index;
    while (i > 0 && rows[i - 1].flgB == rows[index].flgB) --i;
    return i;
}

// With the same FlgB values [1,1,2,2,2], index 3 gives 4.
int statementEnd(const QList<ChartRow>& rows, int index) {
    int i = index;
    while (i + 1 < rows.size() && rows[i + 1].flgB == rows[index].flgB) ++i;
    return i;
}

}  // namespace

ChartRow chartRowFrom(const db::Query& q) {
    ChartRow r;
    const int codeIndex = q.columnIndex(QStringLiteral("code"));
    if (codeIndex >= 0) r.code = q.toString(codeIndex);
    // kamoku3 is keyed by ID, kamoku2 by SNo; kamoku's own SNo is no key and is left alone.
    const int id = q.columnIndex(QStringLiteral("ID"));
    const int sno = q.columnIndex(QStringLiteral("SNo"));
    // ID wins when a query has both ID and SNo; with neither, key stays 0.
    if (id >= 0) r.key = static_cast<int>(q.toInt(id));
    else if (sno >= 0) r.key = static_cast<int>(q.toInt(sno));
    const int nameIndex = q.columnIndex(QStringLiteral("科目名"));
    if (nameIndex >= 0) r.name = q.toString(nameIndex);
    r.flgA = flagOrNull(column(q, "FlgA"));
    r.flgB = flagValue(column(q, "FlgB"));
    r.flgC = flagValue(column(q, "FlgC"));
    r.flgD = flagValue(column(q, "FlgD"));
    r.flgE = flagValue(column(q, "FlgE"));
    r.flgF = flagOrNull(column(q, "FlgF"));
    r.flgG = flagValue(column(q, "FlgG"));
    r.flgH = flagValue(column(q, "FlgH"));
    r.flgK = flagValue(column(q, "FlgK"));
    r.flgL = flagValue(column(q, "FlgL"));
    r.flgM = flagValue(column(q, "FlgM"));
    return r;
}

QList<ChartRow> loadKamoku(db::Database& db) {
    return load(db, QStringLiteral("SELECT * FROM kamoku ORDER BY code"));
}

QList<ChartRow> loadKamoku2(db::Database& db) {
    return load(db, QStringLiteral("SELECT * FROM kamoku2 ORDER BY SNo"));
}

QList<ChartRow> loadKamoku3(db::Database& db) {
    return load(db, QStringLiteral("SELECT * FROM kamoku3 ORDER BY ID"));
}

bool listedInStatements(const ChartRow& row) {
    return row.hasLevel() && row.level() != LevelGrandTotal;
}

MemberRange memberRange(const QList<ChartRow>& rows, int index) {
    if (index < 0 || index >= rows.size()) return {};
    const int level = rows[index].level();
    if (totalBeforeMembers(level)) {
        const int end = statementEnd(rows, index);
        int i = index + 1;
        // Scans forward for the first row that closes the total. If none does, i ends at end + 1
        // and the range runs to the statement's last row: index 4 with end 9 gives {5, 9}.
        for (; i <= end; ++i) {
            const int l = rows[i].level();
            if (level == LevelMiddleTotal ? l == LevelMiddleTotal
                                          : (l >= level && l <= LevelTotal8))
                break;
        }
        return {index + 1, i - 1};
    }
    // A level that is neither kind of total covers nothing; the default MemberRange is empty.
    if (!totalAfterMembers(level)) return {};
    const int start = statementStart(rows, index);
    int i = index - 1;
    // Scans backward. If no row stops it, i ends at start - 1 and the range begins at the
    // statement's first row, which always happens for LevelTotal8.
    for (; i >= start; --i) {
        const ChartRow& r = rows[i];
        const int l = r.level();
        bool ends = false;
        switch (level) {
            case LevelBlockTotal: ends = l >= LevelBlockTotal && l <= LevelTotal8; break;
            case LevelGrandTotal:
                ends = l == LevelGrandTotal ||
                       (l == LevelBlockTotal && r.flgB == StatementBalanceSheet &&
                        r.flgC == SideDebit);
                break;
            case LevelRunningTotal:
                ends = l == LevelRunningTotal || (l >= LevelTotal6 && l <= LevelTotal8);
                break;
            case LevelTotal6: ends = l >= LevelTotal6 && l <= LevelTotal8; break;
            case LevelTotal7: ends = l == LevelTotal8; break;
            case LevelTotal8: ends = false; break;
            default: break;
        }
        if (ends) break;
    }
    return {i + 1, index - 1};
}

QList<int> members(const QList<ChartRow>& rows, int index) {
    QList<int> out;
    const MemberRange range = memberRange(rows, index);
    // rows.value gives a default row for an out-of-range index, and memberRange then returns an
    // empty range, so nothing is collected.
    const bool middle = rows.value(index).level() == LevelMiddleTotal;
    for (int i = range.first; i <= range.last; ++i) {
        const ChartRow& r = rows[i];
        if (middle ? r.isSmall() : r.isPosting()) out.append(i);
    }
    return out;
}

bool balanceIsCreditMinusDebit(const ChartRow& row) {
    const int level = row.level();
    // The tests run in order and the first match wins; the row's own side decides only when none
    // of them applies.
    if (isDifferenceLevel(level) &&
        (row.flgB == StatementBalanceSheet || row.flgB == StatementIncomeExpenditure))
        return true;
    if (level == LevelTotal6 && row.flgH == fundlink::CreditMinusDebit6) return true;
    if (row.flgG == role::TakesFrom131) return true;
    return row.flgC == SideCredit;
}

FundLink fundLink(const ChartRow& account, const QList<ChartRow>& lines) {
    FundLink link;
    // Above the threshold, the number in FlgH is the link and line codes are ignored; otherwise
    // the codes must be equal. Lines whose FlgC is neither a receipt nor a payment are skipped.
    const bool byNumber = account.flgH > fundlink::LinkThreshold;
    for (int i = 0; i < lines.size(); ++i) {
        const ChartRow& line = lines[i];
        const bool linked = byNumber ? line.flgH == account.flgH : line.code == account.code;
        if (!linked) continue;
        if (line.flgC == ReceiptLine) link.receipt.append(i);
        else if (line.flgC == PaymentLine) link.payment.append(i);
    }
    return link;
}

}  // namespace pel::chart
