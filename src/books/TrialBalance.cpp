/*
 * Checks and queries behind the trial balance screens. CheckTotals reads the two total rows of
 * kamoku (FlgG 110 and 111) and the fund sums of kamoku2, and Totals::messages turns any
 * disagreement into messages. onShownChart wraps a query so that rows with FlgG 130 show no
 * carried balance or difference. zeroFilter, keepsRow and tabSql give each tab its filter and
 * query. buildCheckList rebuilds WK05 in one transaction, setting each posting account's debit and
 * credit beside those of its matching fund line.
 */
#include "books/TrialBalance.h"

#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QSet>

namespace pel::books {

using pel::db::Database;

namespace {

// A NULL amount becomes the default Currency(), which is the value keepsRow compares against.
Currency money(const QVariant& v)
{
    return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble());
}

}  // namespace

QStringList Totals::messages() const
{
    QStringList m;
    if (bsPlDiffer()) m << kMsgBsPlDiffer;
    if (fundsDiffer()) m << kMsgFundsDiffer;
    return m;
}

void fundSums(Database& www, Currency& left, Currency& right)
{
    // Both sums are reset first, so a side with no rows stays at the default. Groups whose FlgC is
    // NULL, or whose FlgC is neither 0 nor 1, are ignored.
    left = right = Currency();
    const auto rows = www.rows(QStringLiteral(
        "SELECT FlgC, SUM(\"残高合計\") FROM kamoku2 WHERE FlgB = 2 AND FlgA = 0 GROUP BY FlgC"));
    for (const auto& r : rows) {
        if (r.value(0).isNull()) continue;
        if (r.value(0).toInt() == 0) left = money(r.value(1));
        else if (r.value(0).toInt() == 1) right = money(r.value(1));
    }
}

Totals CheckTotals(Database& www)
{
    Totals t;
    const auto rows = www.rows(QStringLiteral(
        "SELECT FlgG, \"残高合計\" FROM kamoku WHERE FlgG IN (110, 111) ORDER BY code"));
    // The IN filter means any row that is not 110 is 111. If several rows share a FlgG, the last
    // one in code order wins.
    for (const auto& r : rows) {
        if (r.value(0).toInt() == 110) t.bs = money(r.value(1));
        else t.pl = money(r.value(1));
    }
    fundSums(www, t.fundLeft, t.fundRight);
    return t;
}

QString onShownChart(Database& www, const QString& sql)
{
    const QString carried = QStringLiteral("前残高"), difference = QStringLiteral("差異");
    QStringList columns;
    // Every column of kamoku is listed in declaration order. 前残高 and 差異 keep their names but read
    // as NULL on FlgG 130 rows, so the wrapped query sees the same columns under the same names.
    for (const auto& r : www.rows(QStringLiteral("SELECT name FROM pragma_table_info('kamoku') ORDER BY cid"))) {
        const QString name = r.value(0).toString();
        const QString q = Database::quoteIdent(name);
        if (name == carried || name == difference)
            columns << QStringLiteral("CASE WHEN FlgG = 130 THEN NULL ELSE %1 END AS %1").arg(q);
        else
            columns << q;
    }
    // No work chart: the SQL as it is fails as before, on the missing table.
    if (columns.isEmpty()) return sql;
    // The table itself named by its schema, which the common table expression does not shadow.
    return QStringLiteral("WITH kamoku AS (SELECT ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM main.kamoku) ") + sql;
}

QString zeroFilter(int tab)
{
    // Tab 0 keeps rows where 残高合計 or 前残高 is nonzero. Every other tab tests 予算 instead of 前残高.
    return tab == 0 ? QStringLiteral("[残高合計]<>0 or [前残高]<>0") : QStringLiteral("[残高合計]<>0 or [予算]<>0");
}

bool keepsRow(int, Currency zandakaGoukei, Currency second)
{
    // The tab is ignored. A row is dropped only when both amounts equal the default, for example 0
    // and 0.
    return zandakaGoukei != Currency() || second != Currency();
}

QString tabSql(int tab)
{
    // Any tab other than 0 and 2, including 1, gets the FlgB=2 accounts of kamoku in code order.
    switch (tab) {
    case 0: return QStringLiteral("Select * from kamoku where FlgB=1 Order By FlgC,Code");
    case 2: return QStringLiteral("Select * from kamoku2 where FlgB=2 Order By SNo");
    default: return QStringLiteral("Select * from kamoku where FlgB=2 Order By Code");
    }
}

QString CheckListResult::message() const
{
    if (uncheckedCodes.isEmpty()) return {};
    return kMsgUncheckedCodes + uncheckedCodes.join(QStringLiteral("、"));
}

CheckListResult buildCheckList(Database& www)
{
    CheckListResult result;
    // The drop, the recreate and all inserts happen inside one transaction, which is committed
    // only after the last row.
    pel::db::Transaction tx(www);
    www.dropTable(QStringLiteral("WK05"));
    www.createTable(pel::schema::table(pel::schema::Folder::Work, QStringLiteral("WK05")));

    // Fund lines by side and code.
    QHash<QString, std::pair<Currency, Currency>> fund;
    // Keys combine FlgC and code. Only the first row of each key in SNo order is kept, and later
    // duplicates are ignored.
    for (const auto& r : www.rows(QStringLiteral("SELECT FlgC, code, \"借方\", \"貸方\" FROM kamoku2 ORDER BY SNo"))) {
        const QString key = r.value(0).toString() + QLatin1Char('|') + r.value(1).toString();
        if (!fund.contains(key)) fund.insert(key, {money(r.value(2)), money(r.value(3))});
    }

    QSet<qint64> taken;
    const auto accounts = www.rows(QStringLiteral(
        "SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgH, \"借方\", \"貸方\" FROM kamoku WHERE FlgB = 2 ORDER BY rowid"));
    for (const auto& r : accounts) {
        const QString code = r.value(0).toString();
        bool ok = false;
        // The trimmed code must parse as an integer. A code that does not parse, or that repeats
        // an earlier number (for example "123" after "0123"), is listed as unchecked and gets no
        // WK05 row.
        const qint64 id = code.trimmed().toLongLong(&ok);
        if (!ok || taken.contains(id)) {
            result.uncheckedCodes << code;
            continue;
        }
        taken.insert(id);
        // Only rows whose FlgA is non-null and 0 carry amounts. Other rows get NULL in kin1, kin2,
        // kin4 and kin5, but kin3 and kin6 are still written from the default amounts.
        const bool posting = !r.value(2).isNull() && r.value(2).toInt() == 0;
        Currency k1, k2, k4, k5;
        if (posting) {
            k1 = money(r.value(6));
            k4 = money(r.value(7));
            // Without a matching fund line, k2 and k5 stay at the default, so kin3 equals k1. For
            // example, a debit of 1000 against a fund debit of 800 gives kin3 = 200.
            const auto it = fund.constFind(r.value(4).toString() + QLatin1Char('|') + code);
            if (it != fund.constEnd()) {
                k2 = it->first;
                k5 = it->second;
            }
        }
        www.exec(QStringLiteral("INSERT INTO WK05 (kamoku_ID, kamokumei, FlgA, FlgB, FlgC, FlgH, kin1, kin2, kin3, "
                                "kin4, kin5, kin6) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {id, r.value(1), r.value(2), r.value(3), r.value(4), r.value(5),
                  posting ? QVariant(k1.toDouble()) : QVariant(), posting ? QVariant(k2.toDouble()) : QVariant(),
                  (k1 - k2).toDouble(), posting ? QVariant(k4.toDouble()) : QVariant(),
                  posting ? QVariant(k5.toDouble()) : QVariant(), (k4 - k5).toDouble()});
    }
    tx.commit();
    return result;
}

}  // namespace pel::books
