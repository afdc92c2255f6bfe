#pragma once
// A keyed in-memory image of a table, for passes that would otherwise loop over a work table
// row by row (find a key, add to its amounts, post; repeat): the rows are read once, found by
// key and changed in memory, and save() writes back only the rows that changed, and in them
// only the fields that changed, in one transaction.
//
//   TableImage img(work, "WTBL10", {"code"});
//   img.load();
//   for (...) {
//       const int r = img.findOrAdd({code});
//       img.addMoney(r, img.fieldIndex("Lkingaku"), amount);
//   }
//   img.save();
//
// Values are held as the table stores them (Database::toStorage), so what save() writes reads
// back the same. The image does not see writes others make to the table after load().
#include "platform/db/Database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <vector>

namespace pel::db {

class TableImage {
public:
    // keyFields: the fields a row is found by (the table's key when empty); DbError when the
    // table or a field is missing.
    TableImage(Database& db, const QString& table, const QStringList& keyFields = {});

    // Reads the rows (those passing a filter in the dataset filter syntax, when given), dropping
    // what was held. Two rows with one key: DbError(DuplicateKey).
    void load(const QString& filter = {});
    int rowCount() const { return int(rows_.size()); }
    const QList<FieldDef>& fields() const { return def_.fields; }
    int fieldIndex(const QString& name) const;  // DbError(NoSuchField) when missing

    // Row number of a key (values in key field order), -1 when none.
    int find(const QVariantList& key) const;
    int find(std::initializer_list<QVariant> key) const;
    // The same for a table keyed by one text or one integer field (no conversion on the way).
    int findKey(const QString& key) const { return byKey_.value(key, -1); }
    int findKey(qint64 key) const { return byKey_.value(QString::number(key), -1); }
    // ... or a new row holding the key (other fields empty), written by the next save().
    int findOrAdd(const QVariantList& key);
    int findOrAdd(std::initializer_list<QVariant> key);

    QVariant value(int row, int field) const;  // as stored: qlonglong, double, QString or null
    bool isNull(int row, int field) const;
    qint64 integer(int row, int field) const;   // NULL -> 0
    Currency money(int row, int field) const;   // NULL -> 0
    QString text(int row, int field) const;     // NULL -> ""

    // Converted for the field as the layer stores it (DbError(Conversion) when it does not);
    // a key field cannot be changed.
    void setValue(int row, int field, const QVariant& v);
    void setInteger(int row, int field, qint64 v);
    void setMoney(int row, int field, Currency v);
    // money(row, field) + amount, NULL counting as 0.
    void addMoney(int row, int field, Currency amount);

    // Rows changed or added since load() or the last save().
    int changedRows() const;
    // Writes them in one transaction (nested in the caller's, when one is open); returns how
    // many rows were written.
    int save();

private:
    struct Row {
        qint64 rowid = -1;  // -1: added, not yet written
        std::vector<QVariant> cells;
        std::vector<quint64> changed;  // a bit per field
        bool dirty = false;
    };
    const QString& keyOf(const QVariant* values, qsizetype count) const;
    int findOrAdd(const QVariant* key, qsizetype count);
    QString keyOfRow(const Row& r) const;
    void touch(Row& r, int field);
    void check(int row, int field) const;

    Database& db_;
    TableDef def_;
    QList<int> keyIdx_;
    std::vector<Row> rows_;
    QHash<QString, int> byKey_;
    QHash<QString, int> byName_;
    mutable QString scratch_;
};

}  // namespace pel::db
