/*
 * Keeps a whole table in memory, found by key, and writes back only what changed. The constructor
 * fixes the key fields, and load() reads the rows and indexes each by a key text built by
 * keyOfRow. find and findOrAdd build the same text from caller values with keyOf, and the two must
 * agree or lookups miss. The setters record each changed field as a bit in its row. save() then
 * inserts the added rows and updates the others in one transaction, reusing one prepared UPDATE
 * for each distinct set of changed fields.
 */
#include "platform/db/TableImage.h"

#include "platform/db/FilterSql.h"

#include <QByteArray>

#include <climits>
#include <cmath>
#include <map>

namespace pel::db {

namespace {

// Joins the parts of a key of several fields into one text.
constexpr QChar KeySeparator(0x1F);
// Stands for a null or invalid key value in the key text.
const QString NullKey = QStringLiteral("\x01");

// One key value as text: the same text for the same stored value.
QString keyText(const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) return NullKey;
    // Seventeen significant digits keep distinct doubles distinct, so 0.1 becomes
    // "0.10000000000000001" rather than a rounded "0.1".
    if (stored.typeId() == QMetaType::Double) return QString::number(stored.toDouble(), 'g', 17);
    return stored.toString();
}

// The decimal digits of n, without a temporary string.
void appendNumber(QString& out, qint64 n) {
    char buf[24];
    int i = sizeof buf;
    const bool negative = n < 0;
    // Negating in unsigned arithmetic also handles the most negative qint64, whose magnitude has
    // no positive qint64. The 24-byte buffer holds its 19 digits and the sign.
    quint64 u = negative ? 0 - quint64(n) : quint64(n);
    // A do-while writes "0" for zero rather than nothing.
    do {
        buf[--i] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative) buf[--i] = '-';
    out += QLatin1StringView(buf + i, qsizetype(sizeof buf) - i);
}

// Text that its field holds unchanged (no CP932 cut needed).
bool fitsAsIs(const QString& s, int size) {
    // Even at two bytes a character the text fits: for size 10, "ABCDE" gives 5*2=10. A size of 0
    // or less is taken as no limit.
    if (size <= 0 || s.size() * 2 <= size) return true;
    if (s.size() > size) return false;
    // Longer than size/2 but no longer than size, it fits only when every character is below 0x80,
    // one byte each. For size 6, "ABCD" passes but "aあいう" fails and goes through toStorage.
    for (QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

}  // namespace

TableImage::TableImage(Database& db, const QString& table, const QStringList& keyFields)
    : db_(db), def_(db.tableDef(table)) {
    // Field names are indexed in lower case, so fieldIndex ignores case.
    for (int i = 0; i < def_.fields.size(); ++i) byName_.insert(def_.fields[i].name.toLower(), i);
    // fieldIndex throws for an unknown key field, so a bad name fails here and not at the first
    // lookup.
    for (const QString& k : keyFields.isEmpty() ? def_.key : keyFields) keyIdx_ << fieldIndex(k);
    if (keyIdx_.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 にキーがありません。").arg(def_.name), DbError::Kind::NoSuchField);
}

int TableImage::fieldIndex(const QString& name) const {
    const int i = byName_.value(name.toLower(), -1);
    if (i < 0)
        throw DbError(QStringLiteral("フィールド %1 がテーブル %2 にありません。").arg(name, def_.name),
                      DbError::Kind::NoSuchField);
    return i;
}

// Returns scratch_, which the next keyOf call overwrites: copy it before calling again.
const QString& TableImage::keyOf(const QVariant* values, qsizetype count) const {
    // Every key field needs exactly one value, or the text could not match keys built by keyOfRow.
    if (count != keyIdx_.size())
        throw DbError(QStringLiteral("キーの値の数が合いません（%1）。").arg(def_.name), DbError::Kind::State);
    // Built in place: a lookup of a key that exists allocates nothing.
    QString& k = scratch_;
    k.resize(0);
    for (int i = 0; i < keyIdx_.size(); ++i) {
        if (i) k += KeySeparator;
        const FieldDef& f = def_.fields[keyIdx_[i]];
        const QVariant& v = values[i];
        // The usual keys, codes that fit their field and whole numbers, need no conversion.
        if (v.typeId() == QMetaType::QString && f.isText() && fitsAsIs(v.toString(), f.size)) {
            k += v.toString();
        } else if ((v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) &&
                   (f.type == FieldType::Integer || f.type == FieldType::AutoInc)) {
            // Writes the same digits QVariant::toString gives for a qlonglong, without converting.
            appendNumber(k, v.toLongLong());
        } else {
            k += keyText(Database::toStorage(f, v));
        }
    }
    return k;
}

QString TableImage::keyOfRow(const Row& r) const {
    QString k;
    for (int i = 0; i < keyIdx_.size(); ++i) {
        if (i) k += KeySeparator;
        k += keyText(r.cells[size_t(keyIdx_[i])]);
    }
    return k;
}

// Reading the table again drops any unsaved changes.
void TableImage::load(const QString& filter) {
    rows_.clear();
    byKey_.clear();
    QStringList cols;
    for (const FieldDef& f : def_.fields) cols << Database::quoteIdent(f.name);
    // rowid is read as column 0, so field i is result column i+1.
    QString sql = "SELECT rowid," + cols.join(QLatin1Char(',')) + " FROM " + Database::quoteIdent(def_.name);
    Params params;
    if (!filter.trimmed().isEmpty()) {
        const SqlCondition cond = translateFilter(filter, def_.fields);
        sql += " WHERE " + cond.sql;
        params = Params(cond.params);
    }
    // Counts the matching rows first so rows_ and byKey_ are sized once.
    const qint64 expected = db_.scalar("SELECT count(*) FROM (" + sql + ")", params).toLongLong();
    rows_.reserve(size_t(expected));
    byKey_.reserve(qsizetype(expected));
    Query q = db_.query(sql, params);
    const int n = int(def_.fields.size());
    // One 64-bit word per 64 fields: 70 fields need (70+63)/64 = 2 words.
    const size_t words = size_t(n + 63) / 64;
    while (q.next()) {
        Row r;
        r.rowid = q.toInt(0);
        r.cells.reserve(size_t(n));
        for (int i = 0; i < n; ++i) r.cells.push_back(q.value(i + 1));
        r.changed.assign(words, 0);
        const QString key = keyOfRow(r);
        // Rows read before the duplicate stay held when this throws.
        if (byKey_.contains(key))
            throw DbError(QStringLiteral("キーが重複しています。(%1)").arg(def_.name), DbError::Kind::DuplicateKey);
        // byKey_ holds positions in rows_, so rows are only appended, never removed or reordered.
        byKey_.insert(key, int(rows_.size()));
        rows_.push_back(std::move(r));
    }
}

int TableImage::find(const QVariantList& key) const { return byKey_.value(keyOf(key.constData(), key.size()), -1); }

int TableImage::find(std::initializer_list<QVariant> key) const {
    return byKey_.value(keyOf(key.begin(), qsizetype(key.size())), -1);
}

int TableImage::findOrAdd(const QVariantList& key) { return findOrAdd(key.constData(), key.size()); }

int TableImage::findOrAdd(std::initializer_list<QVariant> key) { return findOrAdd(key.begin(), qsizetype(key.size())); }

int TableImage::findOrAdd(const QVariant* key, qsizetype count) {
    // k refers to scratch_. It is copied into byKey_ below, before any other keyOf call.
    const QString& k = keyOf(key, count);
    auto it = byKey_.constFind(k);
    if (it != byKey_.constEnd()) return it.value();
    Row r;
    r.cells.resize(def_.fields.size());
    // Every key field gets its bit, so the INSERT's row starts with its key columns set. rowid
    // stays -1, which marks it for INSERT in save().
    r.changed.assign(size_t(def_.fields.size() + 63) / 64, 0);
    for (int i = 0; i < keyIdx_.size(); ++i) {
        r.cells[size_t(keyIdx_[i])] = Database::toStorage(def_.fields[keyIdx_[i]], key[i]);
        touch(r, keyIdx_[i]);
    }
    r.dirty = true;
    const int row = int(rows_.size());
    rows_.push_back(std::move(r));
    byKey_.insert(k, row);
    return row;
}

void TableImage::check(int row, int field) const {
    // Guards every accessor and setter, raising DbError(State) rather than indexing out of range.
    if (row < 0 || row >= int(rows_.size()) || field < 0 || field >= def_.fields.size())
        throw DbError(QStringLiteral("行 %1 のフィールド %2 は範囲外です（%3）。").arg(row).arg(field).arg(def_.name),
                      DbError::Kind::State);
}

QVariant TableImage::value(int row, int field) const {
    check(row, field);
    return rows_[size_t(row)].cells[size_t(field)];
}

bool TableImage::isNull(int row, int field) const {
    const QVariant v = value(row, field);
    return !v.isValid() || v.isNull();
}

qint64 TableImage::integer(int row, int field) const {
    check(row, field);
    const QVariant& v = rows_[size_t(row)].cells[size_t(field)];
    // Half-way values round away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (v.typeId() == QMetaType::Double) return std::llround(v.toDouble());
    return v.toLongLong();
}

Currency TableImage::money(int row, int field) const {
    check(row, field);
    const QVariant& v = rows_[size_t(row)].cells[size_t(field)];
    if (v.typeId() == QMetaType::LongLong) return Currency::fromYen(v.toLongLong());
    // A null cell reads as 0.0 here, so NULL counts as zero.
    return Currency::fromDouble(v.toDouble());
}

QString TableImage::text(int row, int field) const {
    const QVariant v = value(row, field);
    if (!v.isValid() || v.isNull()) return QString(QLatin1String(""));
    return Database::fromStorage(def_.fields[field], v).toString();
}

void TableImage::touch(Row& r, int field) {
    // Field 70 sets bit 70%64 = 6 of word 70/64 = 1.
    r.changed[size_t(field) / 64] |= quint64(1) << (field % 64);
    r.dirty = true;
}

void TableImage::setValue(int row, int field, const QVariant& v) {
    check(row, field);
    // A key field cannot change, because byKey_ would keep indexing the row under its old key.
    if (keyIdx_.contains(field))
        throw DbError(QStringLiteral("キーのフィールド %1 は変更できません。").arg(def_.fields[field].name),
                      DbError::Kind::State);
    Row& r = rows_[size_t(row)];
    r.cells[size_t(field)] = Database::toStorage(def_.fields[field], v);
    touch(r, field);
}

void TableImage::setInteger(int row, int field, qint64 v) {
    check(row, field);
    const FieldType type = def_.fields[field].type;
    // Only a non-key Integer field with a value in int range skips toStorage. For example,
    // 3,000,000,000 goes through setValue.
    if (type != FieldType::Integer || keyIdx_.contains(field) || v < INT_MIN || v > INT_MAX) {
        setValue(row, field, QVariant::fromValue<qlonglong>(v));
        return;
    }
    Row& r = rows_[size_t(row)];
    r.cells[size_t(field)] = QVariant::fromValue<qlonglong>(v);
    touch(r, field);
}

void TableImage::setMoney(int row, int field, Currency v) { setValue(row, field, QVariant::fromValue(v)); }

void TableImage::addMoney(int row, int field, Currency amount) {
    check(row, field);
    // Other field types convert through setMoney, which goes through setValue and toStorage.
    if (def_.fields[field].type != FieldType::Money && def_.fields[field].type != FieldType::Float) {
        setMoney(row, field, money(row, field) + amount);
        return;
    }
    Row& r = rows_[size_t(row)];
    QVariant& cell = r.cells[size_t(field)];
    const Currency now =
        cell.typeId() == QMetaType::LongLong ? Currency::fromYen(cell.toLongLong()) : Currency::fromDouble(cell.toDouble());
    cell = (now + amount).toDouble();
    touch(r, field);
}

int TableImage::changedRows() const {
    int n = 0;
    for (const Row& r : rows_) n += r.dirty ? 1 : 0;
    return n;
}

int TableImage::save() {
    const QString table = Database::quoteIdent(def_.name);
    const int n = int(def_.fields.size());
    // One UPDATE per set of changed fields; rows changed alike share it.
    std::map<QByteArray, Statement> updates;
    Statement insert;
    int written = 0;
    Transaction tr(db_);
    for (Row& r : rows_) {
        if (!r.dirty) continue;
        // A row added by findOrAdd and not yet written gets an INSERT of every field.
        if (r.rowid < 0) {
            if (!insert.isOpen()) {
                QStringList cols, marks;
                for (const FieldDef& f : def_.fields) {
                    cols << Database::quoteIdent(f.name);
                    marks << QStringLiteral("?");
                }
                insert = Statement(db_, "INSERT INTO " + table + " (" + cols.join(QLatin1Char(',')) + ") VALUES (" +
                                            marks.join(QLatin1Char(',')) + ")");
            }
            for (int i = 0; i < n; ++i) insert.bind(i + 1, r.cells[size_t(i)]);
            insert.exec();
            // The row keeps its new rowid, so a later change to it is written as an UPDATE.
            r.rowid = db_.lastInsertRowId();
        } else {
            const QByteArray mask(reinterpret_cast<const char*>(r.changed.data()),
                                  qsizetype(r.changed.size() * sizeof(quint64)));
            auto it = updates.find(mask);
            if (it == updates.end()) {
                QStringList sets;
                for (int i = 0; i < n; ++i)
                    if (r.changed[size_t(i) / 64] >> (i % 64) & 1) sets << Database::quoteIdent(def_.fields[i].name) + "=?";
                it = updates
                         .emplace(mask, Statement(db_, "UPDATE " + table + " SET " + sets.join(QLatin1Char(',')) +
                                                           " WHERE rowid=?"))
                         .first;
            }
            Statement& up = it->second;
            int p = 1;
            for (int i = 0; i < n; ++i)
                if (r.changed[size_t(i) / 64] >> (i % 64) & 1) up.bind(p++, r.cells[size_t(i)]);
            up.bindInt(p, r.rowid);
            up.exec();
        }
        ++written;
    }
    // Flags are cleared only after commit, so if exec or commit throws, every row is still marked
    // changed.
    tr.commit();
    for (Row& r : rows_) {
        r.dirty = false;
        std::fill(r.changed.begin(), r.changed.end(), 0);
    }
    return written;
}

}  // namespace pel::db
