#include "platform/db/Schema.h"

#include "platform/db/Database.h"

#include "platform/db/Collation.h"
#include "platform/db/DbDetail.h"

#include "platform/text/Format.h"

#include <algorithm>

namespace pel::db {

using namespace detail;

namespace {

// Identifiers built at run time, quoted as the connection quotes them.
QString quoteIdent(const QString& identifier) { return Database::quoteIdent(identifier); }

// Text of a stored value the way a field's AsString shows it.
QString storedAsText(const FieldDef& f, const QVariant& stored) {
    // Decodes the stored value through the field's definition first; a null or invalid result
    // yields an empty string, so copyRowsByName writes empty text for it.
    QVariant v = Database::fromStorage(f, stored);
    if (!v.isValid() || v.isNull()) return QString();
    // Each type is formatted as the field shows it as a string; e.g. a Boolean true becomes
    // "True", so copying it into a text field stores that word rather than 1.
    switch (f.type) {
    case FieldType::Date: return dateText(v.toDate());
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Money: return moneyText(v.toDouble());
    case FieldType::Float: return pel::text::FloatToStr(v.toDouble());
    default: return v.toString();
    }
}


}  // namespace

// ---- tables -------------------------------------------------------------------------------------

QStringList Schema::tableNames() const {
    // The query helpers are non-const, so this const lookup casts the constness away; only a read
    // runs on it.
    auto* self = const_cast<Database*>(&db());
    QStringList out;
    // SQLite's internal tables (the sqlite_ prefix, with the underscore escaped so LIKE does not
    // treat it as a wildcard) and the _meta marker table are left out; names come back sorted.
    Query q = self->query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name <> '_meta' ORDER BY name"));
    while (q.next()) out << q.toString(0);
    return out;
}

QString Schema::storedTableName(const QString& table) const {
    auto* self = const_cast<Database*>(&db());
    // Matches case-insensitively and returns the spelling the table was created with, so "tekiyou"
    // finds "TEKIYOU"; a missing table gives a null variant whose string is empty.
    return self->scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                        Params{table})
        .toString();
}

// Existence follows the case-insensitive lookup, so "a" and "A" count as the same table.
bool Schema::tableExists(const QString& table) const { return !storedTableName(table).isEmpty(); }

// The marker table's name column is case-insensitive, so a marker matches its table whatever case
// callers use; setFormatVersion calls this before each write.
void Database::ensureMeta() {
    MetaWrite own(*this);
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS _meta (name TEXT PRIMARY KEY COLLATE NOCASE, format TEXT)"));
}

void Schema::createTable(const TableDef& def) {
    db().requireOpen();
    if (def.fields.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 にフィールドがありません。").arg(def.name), DbError::Kind::General);
    // Checked before creating so that only a newly made table gets CurrentFormat written; an
    // existing table keeps whatever marker it already has.
    const bool existed = tableExists(def.name);
    // An AUTOINC field that is the whole key becomes SQLite's own autoincrement row id.
    const bool autoKey = def.key.size() == 1 && def.field(def.key[0]) &&
                         def.field(def.key[0])->type == FieldType::AutoInc;
    // A key field served by the rowid is declared inline, e.g. key {ID} with ID of type AutoInc
    // gives "ID INTEGER PRIMARY KEY AUTOINCREMENT"; every other field uses its own declared type.
    QStringList cols;
    for (const FieldDef& f : def.fields) {
        if (autoKey && f.name.compare(def.key[0], Qt::CaseInsensitive) == 0)
            cols << quoteIdent(f.name) + " INTEGER PRIMARY KEY AUTOINCREMENT";
        else
            cols << quoteIdent(f.name) + " " + f.declaredType();
    }
    // Any other key becomes a table constraint, e.g. key {CODE, DATE} gives PRIMARY KEY
    // (CODE,DATE); a key name that is not a field of the definition throws NoSuchField before
    // anything is written.
    if (!def.key.isEmpty() && !autoKey) {
        QStringList k;
        for (const QString& f : def.key) {
            if (!def.hasField(f))
                throw DbError(QStringLiteral("キーのフィールド %1 がテーブル %2 にありません。").arg(f, def.name),
                              DbError::Kind::NoSuchField);
            k << quoteIdent(f);
        }
        cols << "PRIMARY KEY (" + k.join(",") + ")";
    }
    // Table, triggers, indexes and the marker are written in one transaction. Because of IF NOT
    // EXISTS, an existing table keeps its layout and only missing triggers and indexes are added.
    Transaction tr(db());
    db().exec("CREATE TABLE IF NOT EXISTS " + quoteIdent(def.name) + " (" + cols.join(", ") + ")");
    // AUTOINC fields outside the key are numbered by a trigger when written empty.
    for (const FieldDef& f : def.fields) {
        // Skips fields that are not AutoInc and the one already numbered as the rowid.
        if (f.type != FieldType::AutoInc || (autoKey && f.name.compare(def.key[0], Qt::CaseInsensitive) == 0)) continue;
        const QString trig = quoteIdent(def.name + "_autoinc_" + f.name);
        const QString t = quoteIdent(def.name), c = quoteIdent(f.name);
        // The trigger fills a NULL written to the field with the column's maximum plus one, or 1
        // for an empty table; e.g. with 1, 2 and 5 present, the next empty insert gets 6. An
        // explicit value is kept as written.
        db().exec("CREATE TRIGGER IF NOT EXISTS " + trig + " AFTER INSERT ON " + t + " WHEN NEW." + c +
             " IS NULL BEGIN UPDATE " + t + " SET " + c + " = (SELECT COALESCE(MAX(" + c + "),0)+1 FROM " + t +
             ") WHERE rowid = NEW.rowid; END");
    }
    for (const IndexDef& ix : def.indexes) createIndex(def.name, ix);
    if (!existed) setFormatVersion(def.name, Database::CurrentFormat);
    tr.commit();
    // The change notice is given only after the transaction has committed.
    db().bumpTable(def.name);
}

// Builds the statement without running it. The index name is prefixed with the table name, and
// tableDef strips that prefix again; e.g. table T with unique index BYDATE on D gives CREATE
// UNIQUE INDEX IF NOT EXISTS T_BYDATE ON T (D).
QString Schema::createIndexSql(const QString& table, const IndexDef& index) {
    QStringList f;
    for (const QString& x : index.fields) f << quoteIdent(x);
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdent(table + "_" + index.name),
             quoteIdent(table), f.join(","));
}

void Schema::createIndex(const QString& table, const IndexDef& index) { db().exec(createIndexSql(table, index)); }

// Takes the logical index name and adds the same table prefix createIndexSql uses.
void Schema::dropIndex(const QString& table, const QString& index) {
    db().exec("DROP INDEX IF EXISTS " + quoteIdent(table + "_" + index));
}

void Schema::dropTable(const QString& table) {
    db().requireOpen();
    Transaction tr(db());
    db().exec("DROP TABLE IF EXISTS " + quoteIdent(table));
    // The marker row is deleted only when _meta exists, so dropping a table in a file without
    // _meta does not create the table.
    if (tableExists(QStringLiteral("_meta"))) {
        Database::MetaWrite own(db());
        db().exec(QStringLiteral("DELETE FROM _meta WHERE name=?"), Params{table});
    }
    tr.commit();
    db().bumpTable(table);
}

// Checking first turns a missing table into NoSuchTable; the rows go in a single DELETE.
void Schema::emptyTable(const QString& table) {
    if (!tableExists(table))
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table), DbError::Kind::NoSuchTable);
    db().exec("DELETE FROM " + quoteIdent(table));
    db().bumpTable(table);
}

void Schema::emptyTable(const QString& table, const std::function<void()>& between) {
    // The stored spelling is used because the tbl_name comparison in the index query is exact.
    const QString stored = storedTableName(table);
    if (stored.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table), DbError::Kind::NoSuchTable);
    // The indexes made by a statement (a key's own index has none and goes with the rows).
    const QList<QVariantList> indexes = db().rows(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL"),
        Params{stored});
    Transaction tr(db());
    // Each drop and the final DELETE call between once, so a table with three indexes calls it
    // four times. Between runs inside the transaction, so an exception it throws prevents the
    // commit.
    for (const QVariantList& ix : indexes) {
        db().exec("DROP INDEX " + quoteIdent(ix[0].toString()));
        between();
    }
    db().exec("DELETE FROM " + quoteIdent(stored));
    between();
    // The saved CREATE INDEX texts are replayed unchanged, so the indexes return with their
    // original names and uniqueness, built over the now empty table.
    for (const QVariantList& ix : indexes) db().exec(ix[1].toString());
    tr.commit();
    db().bumpTable(table);
}

void Schema::renameTable(const QString& from, const QString& to) {
    db().requireOpen();
    const QString stored = storedTableName(from);
    if (stored.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(from), DbError::Kind::NoSuchTable);
    // An identical name is a no-op. A name that differs only in case skips the exists check, which
    // would otherwise find the table itself.
    if (stored == to) return;
    if (stored.compare(to, Qt::CaseInsensitive) != 0 && tableExists(to))
        throw DbError(QStringLiteral("テーブル %1 は既にあります。").arg(to), DbError::Kind::General);
    // Layout and marker are read before anything changes, because the old names are gone after the
    // rename.
    const TableDef def = tableDef(stored);
    const QString format = formatVersion(stored);
    Transaction tr(db());
    // Indexes are dropped under their old prefixed names, so none keeps the old table name after
    // the rename.
    for (const IndexDef& ix : def.indexes) db().exec("DROP INDEX IF EXISTS " + quoteIdent(stored + "_" + ix.name));
    // SQLite refuses a rename that only changes case; go through a scratch name.
    if (stored.compare(to, Qt::CaseInsensitive) == 0) {
        // E.g. renaming tekiyou to TEKIYOU goes tekiyou, then tekiyou_pel_rename, then TEKIYOU.
        const QString tmp = stored + "_pel_rename";
        db().exec("ALTER TABLE " + quoteIdent(stored) + " RENAME TO " + quoteIdent(tmp));
        db().exec("ALTER TABLE " + quoteIdent(tmp) + " RENAME TO " + quoteIdent(to));
    } else {
        db().exec("ALTER TABLE " + quoteIdent(stored) + " RENAME TO " + quoteIdent(to));
    }
    for (const IndexDef& ix : def.indexes) createIndex(to, ix);
    // The old marker row is removed and the saved marker is written under the new name. A table
    // that had no row gets one holding CurrentFormat, the value formatVersion reported for it.
    if (tableExists(QStringLiteral("_meta"))) {
        Database::MetaWrite own(db());
        db().exec(QStringLiteral("DELETE FROM _meta WHERE name=?"), Params{stored});
    }
    setFormatVersion(to, format);
    tr.commit();
    // Both names are bumped, since readers of either table see a change.
    db().bumpTable(stored);
    db().bumpTable(to);
}

void Schema::copyTable(const QString& from, const QString& to, Database* target) {
    // A null target keeps the copy within this database.
    Database& dst = target ? *target : db();
    if (dst.tableExists(to))
        throw DbError(QStringLiteral("テーブル %1 は既にあります。").arg(to), DbError::Kind::General);
    TableDef def = tableDef(from);
    const QString format = formatVersion(from);
    // The source definition is reused under the new name, so fields, key and indexes match the
    // source.
    def.name = to;
    // The transaction is opened on the destination, where every write happens.
    Transaction tr(dst);
    dst.createTable(def);
    // createTable has just written CurrentFormat for the new table; the source's marker overwrites
    // it.
    dst.setFormatVersion(to, format);
    QStringList cols, marks;
    for (const FieldDef& f : def.fields) {
        cols << quoteIdent(f.name);
        marks << QStringLiteral("?");
    }
    // Within one database, a single INSERT ... SELECT copies all rows. Across databases, each row
    // is read here and inserted with bound values. ORDER BY rowid keeps insertion order in both
    // branches.
    if (&dst == &db()) {
        db().exec("INSERT INTO " + quoteIdent(to) + " (" + cols.join(",") + ") SELECT " + cols.join(",") + " FROM " +
             quoteIdent(from) + " ORDER BY rowid");
    } else {
        const QString ins = "INSERT INTO " + quoteIdent(to) + " (" + cols.join(",") + ") VALUES (" + marks.join(",") + ")";
        Query q = db().query("SELECT " + cols.join(",") + " FROM " + quoteIdent(from) + " ORDER BY rowid");
        const int n = int(def.fields.size());
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i) row << q.value(i);
            dst.exec(ins, Params(row));
        }
    }
    tr.commit();
    dst.bumpTable(to);
}

void Schema::createTableLike(const QString& table, const Database& source, const QString& sourceTable) {
    // Does nothing when the table exists here, even if its layout differs from the source's.
    if (tableExists(table)) return;
    TableDef def = source.tableDef(sourceTable);
    def.name = table;
    createTable(def);
}

void Schema::addColumn(const QString& table, const FieldDef& field) {
    // ADD COLUMN appends the field after the existing columns.
    db().exec("ALTER TABLE " + quoteIdent(table) + " ADD COLUMN " + quoteIdent(field.name) + " " + field.declaredType());
    db().bumpTable(table);
}

// Fields are compared by name, case-insensitively; an existing column of a different type is left
// as it is. All additions share one transaction.
QStringList Schema::addMissingColumns(const TableDef& def) {
    const QList<FieldDef> have = fields(def.name);
    QStringList added;
    Transaction tr(db());
    for (const FieldDef& f : def.fields) {
        bool found = false;
        for (const FieldDef& h : have)
            if (h.name.compare(f.name, Qt::CaseInsensitive) == 0) { found = true; break; }
        if (!found) {
            addColumn(def.name, f);
            added << f.name;
        }
    }
    tr.commit();
    return added;
}

// Each call reads the whole layout from the file through tableDef, so field, hasField and
// fieldWidth each cost a full tableDef.
QList<FieldDef> Schema::fields(const QString& table) const {
    return tableDef(table).fields;
}

std::optional<FieldDef> Schema::field(const QString& table, const QString& name) const {
    for (const FieldDef& f : fields(table))
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return f;
    return std::nullopt;
}

int Schema::fieldWidth(const QString& table, const QString& name) const {
    auto f = field(table, name);
    return f ? f->byteWidth() : -1;
}

TableDef Schema::tableDef(const QString& table) const {
    auto* self = const_cast<Database*>(&db());
    TableDef def;
    // A missing table throws NoSuchTable; from here on every lookup uses the stored spelling.
    def.name = storedTableName(table);
    if (def.name.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table), DbError::Kind::NoSuchTable);
    const QString createSql =
        self->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name=?"), Params{def.name})
            .toString();
    const bool autoincrement = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    QList<std::pair<int, QString>> pk;
    {
        Query q = self->query(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid"),
                              Params{def.name});
        while (q.next()) {
            FieldDef f = fieldFromDeclared(q.toString(0), q.toString(1));
            // pk is the column's 1-based position in the primary key and 0 for other columns;
            // sorting by it restores key order, e.g. B=2 and A=1 give key {A, B}.
            const int pkPos = int(q.toInt(2));
            if (pkPos > 0) pk.append({pkPos, f.name});
            def.fields << f;
        }
    }
    std::sort(pk.begin(), pk.end());
    for (const auto& p : pk) def.key << p.second;
    // Only a single INTEGER key in an AUTOINCREMENT table reads back as AutoInc, matching what
    // createTable writes. AutoInc fields outside the key read back as fieldFromDeclared makes
    // them.
    if (autoincrement && def.key.size() == 1) {
        int i = def.fieldIndex(def.key[0]);
        if (i >= 0 && def.fields[i].type == FieldType::Integer) def.fields[i].type = FieldType::AutoInc;
    }
    QList<std::pair<QString, bool>> ixs;
    {
        // origin='c' keeps indexes made by CREATE INDEX and leaves out the automatic ones that
        // back keys and UNIQUE constraints.
        Query q = self->query(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin='c' ORDER BY name"),
                              Params{def.name});
        while (q.next()) ixs.append({q.toString(0), q.toInt(1) != 0});
    }
    for (const auto& [name, unique] : ixs) {
        IndexDef ix;
        ix.unique = unique;
        ix.name = name;
        const QString prefix = def.name + "_";
        // The prefix from createIndexSql is stripped to give the logical name, e.g. T_BYDATE on
        // table T gives BYDATE; an index without the prefix keeps its full name.
        if (name.startsWith(prefix, Qt::CaseInsensitive)) ix.name = name.mid(prefix.size());
        Query q = self->query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), Params{name});
        while (q.next()) ix.fields << q.toString(0);
        def.indexes << ix;
    }
    return def;
}

qint64 Schema::rowCount(const QString& table) const {
    auto* self = const_cast<Database*>(&db());
    // The table is not looked up first; every call runs a full count.
    return self->scalar("SELECT count(*) FROM " + quoteIdent(table)).toLongLong();
}

// ---- rebuild by copy ----------------------------------------------------------------------------

void Schema::rebuildByCopy(const QString& table, const std::function<void()>& create,
                             const FieldErrorHandler& onFieldError) {
    // Order matters: the previous scratch table is dropped so the rename has a free target, and
    // create runs only once the original name is free.
    db().requireOpen();
    const QString stored = storedTableName(table);
    if (stored.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table), DbError::Kind::NoSuchTable);
    // dropTable, renameTable and copyRowsByName open their own Transaction objects inside this
    // one.
    Transaction tr(db());
    dropTable(RebuildScratchTable);
    renameTable(stored, RebuildScratchTable);
    if (create) create();
    // A create that leaves no table under the stored name fails the whole rebuild.
    if (!tableExists(stored))
        throw DbError(QStringLiteral("テーブル %1 を作成できませんでした。").arg(stored), DbError::Kind::General);
    copyRowsByName(RebuildScratchTable, stored, onFieldError);
    tr.commit();
}

// Pairs each destination field with the source field of the same name. Destination fields that the
// source lacks are left out of the INSERT, and source fields that the destination lacks are not
// read.
int Schema::copyRowsByName(const QString& from, const QString& to, const FieldErrorHandler& onFieldError) {
    const TableDef src = tableDef(from);
    const TableDef dst = tableDef(to);
    struct Pair {
        int srcIndex;
        FieldDef srcField, dstField;
    };
    QList<Pair> pairs;
    QStringList srcCols, dstCols, marks;
    for (const FieldDef& d : dst.fields) {
        int si = src.fieldIndex(d.name);
        if (si < 0) continue;
        // srcIndex is the position in the SELECT list, not in the source table, since only paired
        // columns are selected.
        pairs.append({int(srcCols.size()), src.fields[si], d});
        srcCols << quoteIdent(src.fields[si].name);
        dstCols << quoteIdent(d.name);
        marks << QStringLiteral("?");
    }
    // With no common field, nothing is read or written and 0 is returned.
    if (pairs.isEmpty()) return 0;
    const QString ins = "INSERT INTO " + quoteIdent(dst.name) + " (" + dstCols.join(",") + ") VALUES (" +
                        marks.join(",") + ")";
    Transaction tr(db());
    Query q = db().query("SELECT " + srcCols.join(",") + " FROM " + quoteIdent(src.name) + " ORDER BY rowid");
    int copied = 0;
    while (q.next()) {
        QVariantList row;
        row.reserve(pairs.size());
        for (const Pair& p : pairs) {
            const QVariant stored = q.value(p.srcIndex);
            try {
                // A value is decoded and re-encoded directly when both types are equal, both are
                // text, or the target is a blob. Any other pair goes through storedAsText, e.g. an
                // Integer 12 into a Money field is converted from the text "12".
                const bool sameKind = p.srcField.type == p.dstField.type ||
                                      (p.srcField.isText() && p.dstField.isText());
                if (sameKind || p.dstField.type == FieldType::Blob)
                    row << Database::toStorage(p.dstField, Database::fromStorage(p.srcField, stored));
                else
                    row << Database::toStorage(p.dstField, storedAsText(p.srcField, stored));
            } catch (const DbError& e) {
                // A value that fails to convert becomes NULL and the handler receives the field
                // name and the message; the row is still inserted and counted.
                row << QVariant();
                if (onFieldError) onFieldError(p.dstField.name, e.message());
            }
        }
        db().exec(ins, Params(row));
        ++copied;
    }
    tr.commit();
    db().bumpTable(dst.name);
    return copied;
}

// ---- format marker ------------------------------------------------------------------------------

QString Schema::formatVersion(const QString& table) const {
    // A missing table gives an empty string; a file without _meta, or a table without a row, reads
    // as CurrentFormat.
    if (!tableExists(table)) return QString();
    if (!tableExists(QStringLiteral("_meta"))) return QString::fromLatin1(Database::CurrentFormat);
    auto* self = const_cast<Database*>(&db());
    QVariant v = self->scalar(QStringLiteral("SELECT format FROM _meta WHERE name=?"), Params{table});
    return v.isNull() ? QString::fromLatin1(Database::CurrentFormat) : v.toString();
}

void Schema::setFormatVersion(const QString& table, const QString& version) {
    Database::MetaWrite own(db());
    db().ensureMeta();
    // The name conflict on the primary key turns the insert into an update, so each table keeps
    // one row.
    db().exec(QStringLiteral("INSERT INTO _meta (name, format) VALUES (?, ?) "
                        "ON CONFLICT(name) DO UPDATE SET format=excluded.format"),
         Params{table, version});
}

// Schema is a base of Database, so the downcast reaches the connection.
Database& Schema::db() { return static_cast<Database&>(*this); }

const Database& Schema::db() const { return static_cast<const Database&>(*this); }

}  // namespace pel::db
