#pragma once
// The tables of one database file: which there are, their layout as read back from the file,
// creating, changing, copying and rebuilding them, and the format marker each carries in "_meta".
// Every Database offers these operations on its own file (db.createTable(def), db.rowCount(t));
// they run through the connection's statements and transactions like any other SQL of the layer.
#include "platform/db/TableDef.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pel::db {

class Database;

class Schema {
public:
    QStringList tableNames() const;  // user tables, "_meta" and SQLite's own left out
    bool tableExists(const QString& table) const;
    // The name as it is stored ("TEKIYOU" for "tekiyou"); empty when missing.
    QString storedTableName(const QString& table) const;
    // CREATE TABLE IF NOT EXISTS from the definition (and its indexes, "<table>_<index>"); the
    // format marker of a table created here is CurrentFormat.
    void createTable(const TableDef& def);
    void createIndex(const QString& table, const IndexDef& index);  // IF NOT EXISTS
    static QString createIndexSql(const QString& table, const IndexDef& index);
    void dropIndex(const QString& table, const QString& index);     // IF EXISTS
    void dropTable(const QString& table);                           // IF EXISTS
    void emptyTable(const QString& table);
    // The same in pieces, between told after each: the table's own indexes dropped one by one,
    // then its rows, then the indexes made again over the empty table; one transaction. For a
    // table of millions of rows, so that emptying it is no wait without progress.
    void emptyTable(const QString& table, const std::function<void()>& between);
    // Renames a table; its indexes follow ("<to>_<index>") and so does its format marker.
    void renameTable(const QString& from, const QString& to);
    // Copies structure and rows of `from` into a new table `to` (in `target`, default this
    // database); `to` must not exist.
    void copyTable(const QString& from, const QString& to, Database* target = nullptr);
    // Creates `table` here with the layout (fields, key, indexes) of `sourceTable` in `source`,
    // unless it exists.
    void createTableLike(const QString& table, const Database& source, const QString& sourceTable);
    // Adds every field of def that the table lacks (ALTER TABLE ADD); returns the names added.
    QStringList addMissingColumns(const TableDef& def);
    void addColumn(const QString& table, const FieldDef& field);

    // Layout read back from the file.
    QList<FieldDef> fields(const QString& table) const;
    std::optional<FieldDef> field(const QString& table, const QString& field) const;
    bool hasField(const QString& table, const QString& field) const { return this->field(table, field).has_value(); }
    // Byte width as the engine reported it (FieldDef::byteWidth), -1 when the field is missing.
    int fieldWidth(const QString& table, const QString& field) const;
    TableDef tableDef(const QString& table) const;  // fields, key, indexes (logical names)
    qint64 rowCount(const QString& table) const;

    // Rebuild by copy, used when a table's layout is older than its creation script: drop a
    // table "XXXX" if any, rename `table` to "XXXX", run `create` (which must create `table` with
    // the current layout), copy every row from "XXXX" by field name (copyRowsByName). "XXXX" stays
    // until the next rebuild. Runs in one transaction: on any failure (other than a field that
    // does not convert) everything is rolled back, so `table` keeps its old layout and rows, and
    // the DbError propagates.
    static constexpr const char* RebuildScratchTable = "XXXX";
    using FieldErrorHandler = std::function<void(const QString& field, const QString& message)>;
    void rebuildByCopy(const QString& table, const std::function<void()>& create,
                       const FieldErrorHandler& onFieldError = {});
    // For every row of `from`, appends a row to `to` and copies each field `to` also has (by name,
    // converted to the target's type as text would be); a field that fails is reported through
    // onFieldError (once per field name and row) and left empty. Returns the rows copied.
    int copyRowsByName(const QString& from, const QString& to, const FieldErrorHandler& onFieldError = {});

    // Format marker of a table ("4.00" ours, "3.00" the older layout), kept in "_meta". A table
    // without a marker reads as CurrentFormat; empty for a missing table.
    QString formatVersion(const QString& table) const;
    void setFormatVersion(const QString& table, const QString& version);

protected:
    // Only a Database is a Schema: the operations reach the connection through it.
    Schema() = default;
    ~Schema() = default;
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

private:
    Database& db();
    const Database& db() const;
};

}  // namespace pel::db
