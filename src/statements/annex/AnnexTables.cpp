/*
 * Chooses where an annex table is rebuilt and writes a rebuilt copy back. annexTarget returns the
 * data folder's database when it is writable, creating the table if needed; when the folder is
 * locked, it recreates the table in the work database and fills it with the stored rows.
 * storeAnnexCopy then compares the work copy with the stored table on the key and deletes and
 * inserts only the rows that differ, inside one transaction.
 */
#include "statements/annex/AnnexTables.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/db/TableDef.h"

#include <QHash>
#include <QStringList>

namespace pel::statements {

using pel::db::Database;

Database& annexTarget(Database& aaa, Database& www, bool locked, const pel::db::TableDef& def)
{
    if (!locked) {
        // An existing table is kept as it is, rows included.
        if (!aaa.tableExists(def.name)) aaa.createTable(def);
        return aaa;
    }
    // Dropping first keeps rows from an earlier rebuild in the work database out of the fresh
    // copy.
    www.dropTable(def.name);
    www.createTable(def);
    // With no stored table, the copy starts empty.
    if (!aaa.tableExists(def.name)) return www;
    QStringList names, marks;
    for (const auto& f : def.fields) {
        names << Database::quoteIdent(f.name);
        marks << QStringLiteral("?");
    }
    const QString columns = names.join(QLatin1Char(','));
    const QString table = Database::quoteIdent(def.name);
    // The INSERT and the SELECT below list the same columns in the same order, so each row binds
    // positionally.
    auto ins = www.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks.join(QLatin1Char(','))));
    // All copied rows are inserted in one transaction.
    pel::db::Transaction tx(www);
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT %1 FROM %2").arg(columns, table))) {
        ins.clearBindings();
        for (int i = 0; i < r.size(); ++i) ins.bind(i + 1, r.at(i));
        ins.exec();
    }
    tx.commit();
    return www;
}

void storeAnnexCopy(Database& aaa, Database& www, const pel::db::TableDef& def)
{
    QStringList names, marks;
    for (const auto& f : def.fields) {
        names << Database::quoteIdent(f.name);
        marks << QStringLiteral("?");
    }
    // A table without a key is compared on whole rows.
    const QStringList key = def.key.isEmpty() ? [&] {
        QStringList all;
        for (const auto& f : def.fields) all << f.name;
        return all;
    }() : def.key;
    QList<int> keyAt;
    // Indexes into def.fields, which are also the column positions of each selected row.
    for (const QString& k : key) keyAt << def.fieldIndex(k);
    const auto keyOf = [&](const QVariantList& r) {
        QStringList k;
        for (int i : keyAt) k << r.value(i).toString();
        // Joining on the 0x1F character keeps composite keys apart. For example, ("1","23") gives
        // "1\x1F23" and ("12","3") gives "12\x1F3".
        return k.join(QChar(0x1F));
    };
    const QString table = Database::quoteIdent(def.name);
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), table);
    QHash<QString, QVariantList> shown, stored;
    // Rows with the same key replace one another in the hash, so one row per key is compared.
    for (const QVariantList& r : www.rows(select)) shown.insert(keyOf(r), r);
    const bool had = aaa.tableExists(def.name);
    if (had)
        for (const QVariantList& r : aaa.rows(select)) stored.insert(keyOf(r), r);
    // The comparison covers the keys and every column of every row.
    if (had && stored == shown) return;

    QStringList where;
    // IS rather than = lets a NULL key column match a bound NULL.
    for (const QString& k : key) where << Database::quoteIdent(k) + QStringLiteral(" IS ?");
    pel::db::Transaction tx(aaa);
    // A missing table is created inside the same transaction as the writes.
    if (!had) aaa.createTable(def);
    auto del = aaa.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where.join(QStringLiteral(" AND "))));
    auto ins = aaa.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    // Stored rows that changed or are gone are deleted. Deletes run before inserts, so a changed
    // row's key is free when its new version goes in.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (shown.value(it.key()) == it.value()) continue;
        del.clearBindings();
        for (int i = 0; i < keyAt.size(); ++i) del.bind(i + 1, it.value().at(keyAt.at(i)));
        del.exec();
    }
    // New or changed rows are inserted. For example, stored {A:100} against shown {A:120, B:5}
    // deletes A, then inserts A with 120 and B.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        if (stored.value(it.key()) == it.value()) continue;
        ins.clearBindings();
        for (int i = 0; i < it.value().size(); ++i) ins.bind(i + 1, it.value().at(i));
        ins.exec();
    }
    tx.commit();
}

}  // namespace pel::statements
