/*
 * Renumbers the selected rows 1, 2, 3 … in the order of their current field value. It reads their
 * rowids first, then writes each row twice by rowid.
 */
#include "journal/Renumber.h"

namespace pel::journal {

void renumberRows(db::Database& db, const QString& table, const QString& field, const QString& where,
                  const db::Params& params)
{
    const QString t = db::Database::quoteIdent(table);
    const QString f = db::Database::quoteIdent(field);
    const QString cond = where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
    QList<qint64> rowids;
    {
        // All rowids are collected, and the query's scope ends, before any update runs.
        db::Query q = db.query(QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3").arg(t, cond, f), params);
        while (q.next()) rowids << q.toInt(0);
    }
    const QString set = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(t, f);
    // For example, rows numbered 0, 1, 2 become -1, -2, -3 in this pass and then 1, 2, 3 in the
    // next.
    for (int i = 0; i < rowids.size(); ++i) db.exec(set, {-(i + 1), rowids[i]});
    for (int i = 0; i < rowids.size(); ++i) db.exec(set, {i + 1, rowids[i]});
}

}  // namespace pel::journal
