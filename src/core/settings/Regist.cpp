#include "core/settings/Regist.h"

#include "platform/db/Database.h"

#include <QStringList>

namespace pel::core {

using pel::db::Database;
using pel::db::Params;

RegistRow readRegist(Database& hm, int id)
{
    RegistRow row;
    // By name, so that a row of an older layout without some slots reads them as nulls.
    pel::db::Query q = hm.query(QStringLiteral("SELECT * FROM Regist WHERE ID = ? LIMIT 1"), {id});
    if (!q.next()) return row;
    row.exists = true;
    auto fill = [&q](QVariantList& into, QLatin1Char letter) {
        for (int n = 0; n < into.size(); ++n) {
            const int i = q.columnIndex(QString(letter) + QString::number(n + 1));
            if (i >= 0) into[n] = q.value(i);
        }
    };
    fill(row.p, QLatin1Char('P'));
    fill(row.s, QLatin1Char('S'));
    fill(row.f, QLatin1Char('F'));
    fill(row.d, QLatin1Char('D'));
    return row;
}

void writeRegist(Database& hm, int id, const std::vector<std::pair<int, int>>& P,
                 const std::vector<std::pair<int, QString>>& S)
{
    // Slot names are built from numbers only, never from outside text.
    QStringList assign;
    QVariantList values;
    for (const auto& [n, v] : P) {
        assign << QStringLiteral("P%1 = ?").arg(n);
        values << v;
    }
    for (const auto& [n, v] : S) {
        assign << QStringLiteral("S%1 = ?").arg(n);
        values << v;
    }
    // Slots that hold the values already are not written again (a dialog's 実行 keeps its
    // choices each time it runs).
    QStringList names;
    for (const auto& [n, v] : P) names << QStringLiteral("P%1").arg(n);
    for (const auto& [n, v] : S) names << QStringLiteral("S%1").arg(n);
    if (!names.isEmpty()) {
        const QList<QVariantList> now = hm.rows(
            QStringLiteral("SELECT %1 FROM Regist WHERE ID = ?").arg(names.join(QStringLiteral(", "))), {id});
        if (!now.isEmpty()) {
            bool same = true;
            for (int i = 0; same && i < values.size(); ++i) {
                const QVariant& held = now.first().value(i);
                same = !held.isNull() && (i < int(P.size()) ? held.toLongLong() == values[i].toLongLong()
                                                             : held.toString() == values[i].toString());
            }
            if (same) return;
        }
    }
    pel::db::Transaction tx(hm);
    if (hm.scalar(QStringLiteral("SELECT COUNT(*) FROM Regist WHERE ID = ?"), {id}).toInt() == 0)
        hm.exec(QStringLiteral("INSERT INTO Regist (ID) VALUES (?)"), {id});
    if (!assign.isEmpty()) {
        values << id;
        hm.exec(QStringLiteral("UPDATE Regist SET %1 WHERE ID = ?").arg(assign.join(QStringLiteral(", "))), Params(values));
    }
    tx.commit();
}

}  // namespace pel::core
