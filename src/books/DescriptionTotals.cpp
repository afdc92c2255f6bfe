#include "books/DescriptionTotals.h"

#include "core/dm/JournalLine.h"
#include "core/schema/Catalogue.h"
#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QHash>
#include <vector>

namespace pel::books {

using pel::db::Currency;
using pel::db::Database;

const pel::db::TableDef& descriptionDetailTable()
{
    static const pel::db::TableDef def = [] {
        namespace d = pel::db;
        d::TableDef t;
        t.name = QStringLiteral("WTBL");
        t.fields << d::Int(QStringLiteral("SNo")) << d::Int(QStringLiteral("ID")) << d::Int(QStringLiteral("SubID"))
                 << d::VarChar(QStringLiteral("tekimeiID"), 40) << d::DateF(QStringLiteral("hizuke"))
                 << d::VarChar(QStringLiteral("tekimei"), 40) << d::VarChar(QStringLiteral("aitekamoku"), 40)
                 << d::Money(QStringLiteral("kurikoshi")) << d::Money(QStringLiteral("Lkin"))
                 << d::Money(QStringLiteral("Rkin"));
        t.key = {QStringLiteral("SNo")};
        t.indexes << d::IndexDef{QStringLiteral("tekimeiID"), {QStringLiteral("tekimeiID")}, false};
        return t;
    }();
    return def;
}

QString descriptionKey(const QString& tekiyou1)
{
    const qsizetype slash = tekiyou1.indexOf(QChar(0xFF0F));  // "／"
    return slash < 0 ? tekiyou1 : tekiyou1.left(slash);
}

namespace {

struct Row {
    QString key;
    Currency kurikoshi, Lkin, Rkin, zandaka;
    int kensu = 0;
};

}  // namespace

void buildDescriptionTotals(Database& www, const DescriptionWalk& w)
{
    // Compared as the journal's ISO date texts.
    auto iso = [](const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); };
    const QString K = iso(w.period.K), S = iso(w.period.S), E = iso(w.period.E);
    const int flgC = chart::ChartReader::workCopy(www).side(w.code);
    QHash<QString, QString> names;
    for (const auto& r : www.rows(QStringLiteral("SELECT code, \"科目名\" FROM kamoku")))
        names.insert(r.value(0).toString(), r.value(1).toString());

    pel::db::Transaction tx(www);
    www.dropTable(QStringLiteral("Wktbl4"));
    www.createTable(pel::schema::table(pel::schema::Folder::Work, QStringLiteral("Wktbl4")));
    www.dropTable(QStringLiteral("WTBL"));
    www.createTable(descriptionDetailTable());

    // A total department's work journal holds an apportioned line as its combined row (FlgT 0)
    // and as the members' shares of the same SNo and Sub_No: only the combined row counts.
    pel::core::JournalCondition lines(QStringLiteral("(Lcode = ? OR Rcode = ?)"), {w.code, w.code});
    if (w.totalDepartment)
        lines.where += QStringLiteral(" AND NOT (COALESCE(denpyou1.FlgT, 0) <> 0 AND EXISTS (SELECT 1 FROM denpyou1 c "
                                      "WHERE c.SNo = denpyou1.SNo AND c.Sub_No = denpyou1.Sub_No "
                                      "AND COALESCE(c.FlgT, 0) = 0))");

    pel::db::Statement ins = www.prepare(QStringLiteral(
        "INSERT INTO WTBL (SNo, ID, SubID, tekimeiID, hizuke, tekimei, aitekamoku, kurikoshi, Lkin, Rkin) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    std::vector<Row> rows;
    QHash<QString, size_t> byKey;
    int sno = 0;
    pel::core::forEachJournalLine(www, QStringLiteral("denpyou1"), lines, [&](const pel::core::JournalLine& l) {
        const QString date = l.hizuke.toString(Qt::ISODate);
        const bool adjusting = l.FlgU == 1, unsettled = l.FlgV == 1;
        // The trial balance's choices: adjusting or unsettled vouchers left out everywhere;
        // "adjusting only" counts the adjusting lines of the period and carries the others in with
        // the amount brought forward, so that each description ends on the balance the account's
        // row shows.
        if ((w.mikessaiFlg == 1 && unsettled) || (w.seiriMode == 1 && adjusting)) return;
        const bool period = S <= date && date <= E && (w.seiriMode != 2 || adjusting);
        const bool carry = !period && !K.isEmpty() && K <= date && date <= E;
        // Only the sides that are shown are counted: a line after the period (or left out of
        // it) would otherwise raise 件数 without any amount.
        if (!carry && !period) return;
        const QString& tekiyou1 = l.tekiyou1;
        const QString key = descriptionKey(tekiyou1);
        for (int side = 0; side < 2; ++side) {
            const bool debit = side == 0;
            if ((debit ? l.Lcode : l.Rcode) != w.code) continue;
            auto it = byKey.find(key);
            if (it == byKey.end()) {
                it = byKey.insert(key, rows.size());
                rows.push_back({key, {}, {}, {}, {}, 0});
            }
            Row& r = rows[*it];
            const Currency amount = debit ? l.Lkingaku : l.Rkingaku;
            QVariant kuri, lkin, rkin;
            if (carry) {
                const Currency signedAmt = (debit == (flgC == 0)) ? amount : -amount;
                r.kurikoshi += signedAmt;
                kuri = signedAmt.toDouble();
            } else {
                (debit ? r.Lkin : r.Rkin) += amount;
                (debit ? lkin : rkin) = amount.toDouble();
            }
            ins.bindAll({sno++, l.SNo, l.Sub_No, key, date, tekiyou1, names.value(debit ? l.Rcode : l.Lcode), kuri,
                         lkin, rkin});
            ins.exec();
            r.zandaka = flgC == 0 ? r.kurikoshi + r.Lkin - r.Rkin : r.kurikoshi - r.Lkin + r.Rkin;
            ++r.kensu;
        }
    });
    pel::db::Statement put = www.prepare(QStringLiteral(
        "INSERT INTO Wktbl4 (tekiyoumei, kurikoshi, Lkin, Rkin, zandaka, kensu) VALUES (?, ?, ?, ?, ?, ?)"));
    for (const Row& r : rows) {
        put.bindAll({r.key, r.kurikoshi.toDouble(), r.Lkin.toDouble(), r.Rkin.toDouble(), r.zandaka.toDouble(), r.kensu});
        put.exec();
    }
    tx.commit();
}

}  // namespace pel::books
