/*
 * Builds the text dumps and older table layouts that the schema tests compare. dump reads
 * sqlite_master for every object not named sqlite_…, then reads each table's rows through cell.
 * cell tags each value with its type, so equal text of different types still differs, and the rows
 * of each table are sorted. createOld starts from the catalogue's TableDef, drops the named fields
 * along with any key part or index that uses them, swaps in re-declared fields and creates the
 * table. layout and strayIndexes only read, for assertions.
 */
#include "SchemaFixture.h"

#include <algorithm>

namespace schematest {

using pel::db::Database;

namespace {

QString cell(const QVariant& v) {
    // An invalid value and a stored NULL print as the same marker, so both read alike in the dump.
    if (!v.isValid() || v.isNull()) return QStringLiteral("∅");
    // Blobs print as hex so that byte-level differences show: bytes 0x01 0xFF give "b:01ff".
    if (v.typeId() == QMetaType::QByteArray) return QStringLiteral("b:") + v.toByteArray().toHex();
    // Other values carry their Qt type name, so the integer 1 ("int:1") and the text "1"
    // ("QString:1") never compare equal.
    return QString::fromLatin1(v.typeName()) + u':' + v.toString();
}

}  // namespace

QStringList dump(Database& d) {
    QStringList out;
    QStringList tables;
    {
        // COALESCE gives objects without sql text an empty string for arg(). Ordering by type,
        // then name, makes the lines independent of the order in which objects were created.
        auto q = d.query(QStringLiteral(
            "SELECT type, name, tbl_name, COALESCE(sql, '') FROM sqlite_master"
            " WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
        while (q.next()) {
            out << QStringLiteral("%1 %2 on %3: %4")
                       .arg(q.toString(0), q.toString(1), q.toString(2), q.toString(3));
            // Table names are collected while the schema query runs; that query's scope ends
            // before the row queries below start.
            if (q.toString(0) == QLatin1String("table")) tables << q.toString(1);
        }
    }
    for (const QString& t : tables) {
        QStringList rows;
        // quoteIdent keeps table names that hold non-ASCII characters or keywords valid in the
        // SQL.
        auto q = d.query(QStringLiteral("SELECT * FROM ") + Database::quoteIdent(t));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.columnCount(); ++i) cells << cell(q.value(i));
            rows << cells.join(u'|');
        }
        // Sorting each table's rows makes the result independent of physical row order.
        std::sort(rows.begin(), rows.end());
        for (const QString& r : rows) out << t + u'>' + r;
    }
    return out;
}

void createOld(Database& d, pel::schema::Folder folder, const QString& table,
               const QStringList& without, const QList<pel::db::FieldDef>& retyped) {
    pel::db::TableDef def = pel::schema::table(folder, table);
    // A removed field also leaves the key, and every index that names it is dropped, so
    // createTable only gets columns that exist.
    def.fields.removeIf([&](const pel::db::FieldDef& f) { return without.contains(f.name); });
    def.key.removeIf([&](const QString& f) { return without.contains(f); });
    def.indexes.removeIf([&](const pel::db::IndexDef& ix) {
        return std::any_of(ix.fields.begin(), ix.fields.end(),
                           [&](const QString& f) { return without.contains(f); });
    });
    for (const pel::db::FieldDef& r : retyped) {
        // A re-declared field replaces the catalogue's field of the same name in place, keeping
        // the column order. A name that is not in the table is ignored.
        const int i = def.fieldIndex(r.name);
        if (i >= 0) def.fields[i] = r;
    }
    d.createTable(def);
}

QStringList layout(const QList<pel::db::FieldDef>& fields) {
    QStringList out;
    for (const auto& f : fields) out << f.name + u' ' + f.declaredType();
    return out;
}

QStringList strayIndexes(Database& d) {
    QStringList out;
    auto q = d.query(QStringLiteral(
        "SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"));
    while (q.next()) {
        const QString name = q.toString(0), table = q.toString(1);
        if (!name.startsWith(table + u'_', Qt::CaseInsensitive)) out << name + " on " + table;
    }
    return out;
}

}  // namespace schematest
