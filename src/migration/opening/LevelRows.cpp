/*
 * Reads and writes one amount column of a department's Mkamoku rows for the opening screens,
 * copies member sums from the work folder into a department, and supplies the screens' message
 * texts. loadLevelRows keeps each amount twice, as amount for the caller to edit and as stored,
 * and storeLevelRows then writes by rowid only the rows whose amount differs from stored.
 * takeMemberSumsByCode runs inside the caller's transaction.
 */
#include "migration/opening/LevelRows.h"

#include "masters/chart/ChartFlags.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace pel::migration {

std::vector<LevelRow> loadLevelRows(db::Database& aaa, int bumon, const QString& where, const QString& order,
                                    const QString& column) {
    // The column name is spliced into the SQL, so it is quoted as an identifier; where and order
    // are inserted as given.
    const QString c = db::Database::quoteIdent(column);
    db::Query q = aaa.query(QStringLiteral("SELECT rowid, code, FlgA, FlgC, FlgD, FlgE, FlgG, %1 FROM Mkamoku"
                                           " WHERE B_ID = ? AND %2 ORDER BY %3")
                                .arg(c, where, order),
                            {bumon});
    std::vector<LevelRow> rows;
    while (q.next()) {
        LevelRow r;
        r.rowid = q.toInt(0);
        r.code = q.toString(1);
        r.flgA = chart::flagText(q.value(2));
        r.flgC = chart::flagText(q.value(3));
        r.flgD = chart::flagText(q.value(4));
        r.flgE = chart::flagText(q.value(5));
        r.flgG = chart::flagText(q.value(6));
        // A NULL cell leaves amount empty rather than 0.
        if (!q.isNull(7)) r.amount = q.toCurrency(7);
        r.stored = r.amount;
        rows.push_back(std::move(r));
    }
    return rows;
}

void storeLevelRows(db::Database& aaa, const std::vector<LevelRow>& rows, const QString& column, bool tidyEmpty) {
    db::Statement upd = aaa.prepare(
        QStringLiteral("UPDATE Mkamoku SET %1 = ? WHERE rowid = ?").arg(db::Database::quoteIdent(column)));
    for (const LevelRow& r : rows) {
        // Optionals are compared, so empty against 0 counts as a change here: stored empty with
        // amount 0 passes and is written as 0 only when tidyEmpty is true.
        if (r.amount == r.stored) continue;
        // An empty amount counts as 0: unless asked to tidy, a row is not written for that alone,
        // so that a screen opened and closed on a year whose amounts were never typed leaves it as
        // it was.
        if (!tidyEmpty && valueOf(r) == r.stored.value_or(db::Currency())) continue;
        // An empty amount is written as NULL, not 0.
        if (r.amount) upd.bindCurrency(1, *r.amount);
        else upd.bindNull(1);
        upd.bindInt(2, r.rowid);
        upd.exec();
    }
}

bool sameAmount(const QVariant& stored, const QVariant& sum) {
    if (stored.isNull() != sum.isNull()) return false;
    // Both sides go through double into Currency, so 100 and 100.0 match, while NULL against 0
    // does not.
    return stored.isNull() || db::Currency::fromDouble(stored.toDouble()) == db::Currency::fromDouble(sum.toDouble());
}

bool takeMemberSumsByCode(db::Database& aaa, db::Database& www, int bumon, int flgB, const QString& column) {
    const QString c = db::Database::quoteIdent(column);
    QHash<QString, QVariant> sums;
    for (const QVariantList& r : www.rows(QStringLiteral("SELECT code, %1 FROM Mkamoku WHERE B_ID = 0 AND FlgB = ?").arg(c), {flgB}))
        sums.insert(r.value(0).toString(), r.value(1));
    QSet<QString> mine;
    std::optional<db::Statement> upd;
    for (const QVariantList& r :
         aaa.rows(QStringLiteral("SELECT code, %1 FROM Mkamoku WHERE B_ID = ? AND FlgB = ?").arg(c), {bumon, flgB})) {
        const QString code = r.value(0).toString();
        mine.insert(code);
        // A sum the row holds already is not written again.
        if (!sums.contains(code) || sameAmount(r.value(1), sums.value(code))) continue;
        // Prepared only once the first row needs writing.
        if (!upd) upd.emplace(aaa, QStringLiteral("UPDATE Mkamoku SET %1 = ? WHERE B_ID = ? AND code = ?").arg(c));
        upd->bindAll({sums.value(code), bumon, code});
        upd->exec();
    }
    // Codes found on only one side make this false, although matching rows were already updated.
    return mine == QSet<QString>(sums.keyBegin(), sums.keyEnd());
}

QString recalcFailedMessage() { return QStringLiteral("再計算ができませんでした。変更は取り消されました。"); }
QString accountsDifferMessage() { return QStringLiteral("WM科目とAM科目が一致していません。"); }
QString subAccountsDifferMessage() { return QStringLiteral("WM補助科目とAM補助科目が一致していません。"); }
QString totalDepartmentMessage() { return QStringLiteral("計の部門なので、データ入力は出来ません。"); }

}  // namespace pel::migration
