/*
 * Keeps the period dates in the work folder's head table and in the data module. readWorkHead
 * reads the first head row's three dates through dateOf, and setWorkPeriod writes new dates
 * through writeHead before replacing the module's period.
 */
#include "core/dm/Period.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"

namespace pel::core {

namespace {

QDate dateOf(const QVariant& v)
{
    // A value already typed as a date is taken as it is; otherwise its first ten characters are
    // read as ISO, so "2024-04-01 00:00:00" gives 1 April 2024 and anything unparsable gives an
    // invalid date.
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

void writeHead(pel::db::Database& www, const QStringList& fields, const QVariantList& values)
{
    QStringList sets, marks;
    for (const QString& f : fields) {
        sets << pel::db::Database::quoteIdent(f) + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    // Only the row with the lowest rowid is written; a null result means the table has no row, so
    // one is inserted instead.
    const QVariant id = www.scalar(QStringLiteral("SELECT rowid FROM head ORDER BY rowid LIMIT 1"));
    if (id.isNull()) {
        QStringList quoted;
        for (const QString& f : fields) quoted << pel::db::Database::quoteIdent(f);
        www.exec(QStringLiteral("INSERT INTO head (%1) VALUES (%2)").arg(quoted.join(QStringLiteral(", ")),
                                                                        marks.join(QStringLiteral(", "))),
                 pel::db::Params(values));
    } else {
        // The rowid goes after the values to fill the WHERE's last "?", so two fields make three
        // parameters.
        QVariantList v = values;
        v << id;
        www.exec(QStringLiteral("UPDATE head SET %1 WHERE rowid = ?").arg(sets.join(QStringLiteral(", "))),
                 pel::db::Params(v));
    }
}

QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(); }

}  // namespace

Period readWorkHead(pel::db::Database& www)
{
    Period p;
    if (!www.tableExists(QStringLiteral("head"))) return p;
    const auto rows = www.rows(
        QStringLiteral("SELECT \"会計期首\", \"自期日\", \"至期日\" FROM head ORDER BY rowid LIMIT 1"));
    if (rows.isEmpty()) return p;
    p.K = dateOf(rows.first().value(0));
    p.S = dateOf(rows.first().value(1));
    p.E = dateOf(rows.first().value(2));
    return p;
}

void setWorkPeriod(TDM& dm, const QDate& S, const QDate& E)
{
    writeHead(dm.WWW(), {QStringLiteral("自期日"), QStringLiteral("至期日")}, {dateValue(S), dateValue(E)});
    // This is a fresh Period, and only K carries over from the old one, so ran and the run's other
    // fields take their defaults.
    Period p;
    p.K = dm.period().K;
    p.S = S;
    p.E = E;
    dm.setPeriod(p);
}

void setWorkPeriod(TDM& dm, const QDate& K, const QDate& S, const QDate& E)
{
    writeHead(dm.WWW(), {QStringLiteral("会計期首"), QStringLiteral("自期日"), QStringLiteral("至期日")},
              {dateValue(K), dateValue(S), dateValue(E)});
    Period p;
    p.K = K;
    p.S = S;
    p.E = E;
    dm.setPeriod(p);
}

}  // namespace pel::core
