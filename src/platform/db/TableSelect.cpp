/*
 * Builds the SELECT for one table from a filter in the dataset filter syntax, a list of fields and
 * a sort order. Field names are checked against the table definition, and an unknown name raises
 * DbError(NoSuchField). queryTable runs the built statement.
 */
#include "platform/db/Database.h"

#include "platform/db/Collation.h"
#include "platform/db/DbDetail.h"
#include "platform/db/FilterSql.h"

#include <QRegularExpression>

namespace pel::db {

using namespace detail;

// ---- one table, filtered and ordered -----------------------------------------------------------

QString Database::orderTerm(const FieldDef& field, bool descending) {
    QString t = quoteIdent(field.name);
    // Text fields sort with the Cp932Collation collation rather than SQLite's default.
    if (field.isText()) t += QLatin1String(" COLLATE ") + QLatin1String(Cp932Collation);
    if (descending) t += QLatin1String(" DESC");
    return t;
}

Database::Select Database::selectFrom(const QString& table, const QString& filter, const QString& order,
                                      const QStringList& fields) const {
    const TableDef def = tableDef(table);
    auto fieldOf = [&](const QString& name) -> const FieldDef& {
        const int i = def.fieldIndex(name.trimmed());
        if (i < 0)
            throw DbError(QStringLiteral("フィールド %1 がテーブル %2 にありません。").arg(name.trimmed(), def.name),
                          DbError::Kind::NoSuchField);
        return def.fields[i];
    };
    QStringList cols;
    // An empty field list selects every column with *.
    for (const QString& f : fields) cols << quoteIdent(fieldOf(f).name);
    Select out;
    out.sql = "SELECT " + (cols.isEmpty() ? QStringLiteral("*") : cols.join(QLatin1Char(','))) + " FROM " +
              quoteIdent(def.name);
    if (!filter.trimmed().isEmpty()) {
        const SqlCondition cond = translateFilter(filter, def.fields);
        out.sql += " WHERE " + cond.sql;
        out.params = Params(cond.params);
    }
    QStringList terms;
    // "SNo;Sub_No DESC" gives two terms, the second descending. Empty items from doubled
    // separators are skipped.
    for (const QString& item : order.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        QStringList words = item.simplified().split(QLatin1Char(' '));
        bool descending = false;
        // ASC or DESC is taken only when other words precede it, so a field named DESC alone stays
        // a field name.
        if (words.size() > 1 && (words.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ||
                                 words.last().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)) {
            descending = words.takeLast().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
        }
        QString name = words.join(QLatin1Char(' '));
        // Strips one pair of enclosing brackets or double quotes before looking up the name.
        if (name.size() > 1 && ((name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) ||
                                (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))))
            name = name.mid(1, name.size() - 2);
        terms << orderTerm(fieldOf(name), descending);
    }
    if (!terms.isEmpty()) out.sql += " ORDER BY " + terms.join(QLatin1Char(','));
    return out;
}

Query Database::queryTable(const QString& table, const QString& filter, const QString& order, const QStringList& fields) {
    const Select s = selectFrom(table, filter, order, fields);
    return query(s.sql, s.params);
}

}  // namespace pel::db
