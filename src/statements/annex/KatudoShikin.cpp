/*
 * Fills the work copy of the funds statement by activity section and reads it back.
 * openKatudoShikin replaces www's kamoku3 with aaa's lines and gives each line the total of the
 * work kamoku2 lines tied to it. It commits that fill before calling SumSections, which works only
 * from the stored amounts. katudoClosing, katudoLines and the print SQL then read the result from
 * the same work table.
 */
#include "statements/annex/KatudoShikin.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QList>
#include <QVariant>

namespace pel::statements {

using pel::db::Currency;
using pel::db::Database;
using pel::db::Transaction;

namespace {

// Nine columns, matching the insert's nine placeholders. The same list drives the select, so
// values bind by position.
const QString kColumns = QStringLiteral("ID, \"科目名\", FlgA, FlgB, FlgC, \"残高合計\", FlgK, FlgL, FlgM");

}  // namespace

void openKatudoShikin(Database& aaa, Database& www)
{
    QList<QVariantList> lines = aaa.rows(QStringLiteral("SELECT %1 FROM kamoku3 ORDER BY ID").arg(kColumns));
    {
        // The delete, copy and fill commit together. SumSections opens its own transaction only
        // after this one ends.
        Transaction tx(www);
        www.exec(QStringLiteral("DELETE FROM kamoku3"));
        auto ins = www.prepare(QStringLiteral("INSERT INTO kamoku3 (%1) VALUES (?,?,?,?,?,?,?,?,?)").arg(kColumns));
        for (const QVariantList& r : lines) {
            ins.clearBindings();
            for (int i = 0; i < r.size(); ++i) ins.bind(i + 1, r.at(i));
            ins.exec();
        }
        // Line 170 nets receipts against payments; a fund line on neither side (FlgC empty) is left out.
        auto plain = www.prepare(
            QStringLiteral("SELECT COALESCE(SUM(\"残高合計\"), 0) FROM kamoku2 WHERE FlgM = ?"));
        auto net = www.prepare(QStringLiteral(
            "SELECT COALESCE(SUM(CASE FlgC WHEN 1 THEN \"残高合計\" WHEN 0 THEN -\"残高合計\" ELSE 0 END), 0) "
            "FROM kamoku2 WHERE FlgM = ?"));
        auto upd = www.prepare(QStringLiteral("UPDATE kamoku3 SET \"残高合計\" = ? WHERE ID = ?"));
        // The IDs are read into a list up front, so no query over kamoku3 is open while its
        // amounts are updated.
        const QList<QVariantList> ids = www.rows(QStringLiteral("SELECT ID FROM kamoku3 WHERE ID IS NOT NULL ORDER BY ID"));
        for (const QVariantList& r : ids) {
            const qint64 id = r.value(0).toLongLong();
            auto& sum = id == kKatudoNetLine ? net : plain;
            // Reset before binding and again after reading, so the shared statement is ready for
            // the next ID.
            sum.reset();
            sum.bindInt(1, id);
            Currency amount;
            // COALESCE yields a row even when no kamoku2 line names this ID, so the amount is then
            // 0.
            if (sum.next()) amount = sum.toCurrency(0);
            sum.reset();
            upd.bindCurrency(1, amount);
            upd.bindInt(2, id);
            upd.exec();
        }
        tx.commit();
    }
    SumSections(www);
}

void SumSections(Database& www)
{
    struct Line {
        qint64 id;
        int level;
        bool receipt;
        Currency amount;
    };
    QList<Line> lines;
    {
        auto q = www.query(QStringLiteral(
            "SELECT ID, COALESCE(FlgA, 0), COALESCE(FlgC, 0), \"残高合計\" FROM kamoku3 WHERE ID IS NOT NULL ORDER BY ID"));
        while (q.next()) lines.append({q.toInt(0), int(q.toInt(1)), q.toInt(2) == 1, q.toCurrency(3)});
    }
    // Running amount per total level.
    Currency l3, l4, l6, l7, l8, l11;
    Transaction tx(www);
    auto upd = www.prepare(QStringLiteral("UPDATE kamoku3 SET \"残高合計\" = ? WHERE ID = ?"));
    auto post = [&](qint64 id, Currency& acc) {
        upd.bindCurrency(1, acc);
        upd.bindInt(2, id);
        upd.exec();
    };
    for (const Line& l : lines) {
        switch (l.level) {
        case 0: {
            l3 += l.amount;
            l4 += l.amount;
            // Detail lines of 100 (receipt) and 40 (payment) leave l3 and l4 at 140, and l6, l7,
            // l8 and l11 at 60.
            const Currency signedAmount = l.receipt ? l.amount : -l.amount;
            l6 += signedAmount;
            l7 += signedAmount;
            l8 += signedAmount;
            l11 += signedAmount;
            break;
        }
        case 3: post(l.id, l3); l3 = {}; break;
        case 4: post(l.id, l4); l4 = {}; break;
        case 6: post(l.id, l6); l6 = {}; break;
        case 7: post(l.id, l7); l7 = {}; l6 = {}; break;
        // No reset here. A later level-8 line posts everything summed from the first line on, and
        // katudoClosing reads the last one.
        case 8: post(l.id, l8); break;
        case 11: post(l.id, l11); l11 = {}; break;
        case 9: l3 = {}; l4 = {}; break;
        // Any other level, 10 for one, neither adds nor resets.
        default: break;
        }
    }
    tx.commit();
}

KatudoClosing katudoClosing(Database& www)
{
    KatudoClosing c;
    const QList<QVariantList> closing = www.rows(QStringLiteral(
        "SELECT \"残高合計\" FROM kamoku3 WHERE FlgA = 8 AND ID IS NOT NULL ORDER BY ID DESC LIMIT 1"));
    const QList<QVariantList> funds =
        www.rows(QStringLiteral("SELECT \"残高合計\" FROM kamoku2 WHERE code = '#0020' ORDER BY SNo LIMIT 1"));
    // With either line missing, checked stays false and agrees() reports agreement.
    if (closing.isEmpty() || funds.isEmpty()) return c;
    c.checked = true;
    c.statement = Currency::fromDouble(closing.first().value(0).toDouble());
    c.funds = Currency::fromDouble(funds.first().value(0).toDouble());
    return c;
}

std::vector<KatudoLine> katudoLines(Database& www)
{
    std::vector<KatudoLine> out;
    auto q = www.query(QStringLiteral(
        "SELECT ID, COALESCE(\"残高合計\", 0), COALESCE(FlgA, 0) FROM kamoku3 WHERE ID IS NOT NULL ORDER BY ID"));
    while (q.next()) out.push_back({int(q.toInt(0)), q.toCurrency(1), int(q.toInt(2))});
    return out;
}

bool katudoLevelAllowed(int flgA)
{
    return flgA == 0;
}

QString katudoShikinPrintSql()
{
    // A level-3 total of 0 is left out. A detail line with a NULL amount is left out too, since
    // NULL <> 0 is not true.
    return QStringLiteral("SELECT * FROM kamoku3 WHERE (FlgA >= 4) OR (\"残高合計\" <> 0) ORDER BY ID");
}

}  // namespace pel::statements
