#include "platform/db/Dataset.h"

#include "platform/db/FilterSql.h"
#include "platform/text/Format.h"

#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

namespace pel::db {

namespace {

Field::Formatter& formatter() {
    static Field::Formatter f;
    return f;
}

constexpr int PageRows = 256;
constexpr int LongPageRows = 2048;

// One stored value of a page, decoded only when asked for.
struct Cell {
    int type = SQLITE_NULL;
    qint64 i = 0;
    double d = 0;
    int off = 0, len = 0;
};

// SQLite's order of stored values: NULL, numbers, text (binary), blobs.
int rank(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::QString: return 2;
    case QMetaType::QByteArray: return 3;
    default: return 1;
    }
}

int compareStored(const QVariant& a, const QVariant& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 0: return 0;
    case 1: {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
        // Binary order of the UTF-8 text, as SQLite's BINARY collation compares.
        const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
        const int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace

struct Dataset::Impl {
    bool queryMode = false;
    QList<FieldDef> defs;  // stored fields
    QString table;         // stored name
    QString tableKey;      // lower case, for versions and locks
    bool locked = false;
    QStringList order;     // fields of the current order
    QList<int> orderIdx;
    QString keySql;        // reads the order fields of one row
    SqlCondition cond;     // filter
    QString cols;          // quoted column list
    std::vector<qint64> ids;
    int pos = -1;
    quint64 seen = 0;
    quint64 seenAny = 0;

    // page of decoded rows [pageStart, pageStart + pageCount)
    int pageStart = -1, pageCount = 0;
    std::vector<Cell> cells;
    std::string arena;

    // query mode: the whole result
    std::vector<Cell> qcells;
    std::string qarena;

    // edit buffer (storage form) and calculated values
    QVector<QVariant> buf;
    std::vector<bool> changed;
    QVector<QVariant> calc;
    qint64 editId = -1;
    bool inCalc = false;

    int ncols() const { return int(defs.size()); }

    void clearPage() {
        pageStart = -1;
        pageCount = 0;
        cells.clear();
        arena.clear();
    }
    const Cell* cellAt(int p, int col) const {
        if (p < 0 || p >= int(ids.size())) return nullptr;
        if (queryMode) return &qcells[size_t(p) * size_t(ncols()) + size_t(col)];
        if (p < pageStart || p >= pageStart + pageCount) return nullptr;
        return &cells[size_t(p - pageStart) * size_t(ncols()) + size_t(col)];
    }
    const std::string& arenaOf() const { return queryMode ? qarena : arena; }
};

namespace {

// Reads through sqlite3_column_value: one API call per cell instead of three.
void readCell(sqlite3_stmt* st, int i, Cell& c, std::string& arena) {
    sqlite3_value* v = sqlite3_column_value(st, i);
    c.type = sqlite3_value_type(v);
    switch (c.type) {
    case SQLITE_INTEGER: c.i = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: c.d = sqlite3_value_double(v); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const char* p = c.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                              : static_cast<const char*>(sqlite3_value_blob(v));
        c.len = sqlite3_value_bytes(v);
        c.off = int(arena.size());
        if (c.len) arena.append(p, size_t(c.len));
        break;
    }
    default: break;
    }
}

QVariant cellVariant(const Cell& c, const std::string& arena) {
    switch (c.type) {
    case SQLITE_INTEGER: return QVariant::fromValue<qlonglong>(c.i);
    case SQLITE_FLOAT: return c.d;
    case SQLITE_TEXT: return QString::fromUtf8(arena.data() + c.off, c.len);
    case SQLITE_BLOB: return QByteArray(arena.data() + c.off, c.len);
    default: return QVariant();
    }
}

}  // namespace

// ---- Field ----------------------------------------------------------------------------------------

QVariant Field::value() const {
    if (calculated_) return ds_->currentValue(index_);
    return Database::fromStorage(def_, ds_->currentValue(index_));
}

bool Field::isNull() const {
    QVariant v = ds_->currentValue(index_);
    return !v.isValid() || v.isNull();
}

namespace {
// "YYYY-MM-DD" as stored -> y, m, d without going through QDate's parser.
bool splitIso(const char* p, int len, int* y, int* m, int* dd) {
    if (len != 10 || p[4] != '-' || p[7] != '-') return false;
    auto dig = [&](int i) { return p[i] >= '0' && p[i] <= '9' ? p[i] - '0' : -1000; };
    *y = dig(0) * 1000 + dig(1) * 100 + dig(2) * 10 + dig(3);
    *m = dig(5) * 10 + dig(6);
    *dd = dig(8) * 10 + dig(9);
    return *y >= 0 && *m >= 0 && *dd >= 0;
}
}  // namespace

const void* Field::browseCell() const {
    if (calculated_ || ds_->state_ != Dataset::State::Browse) return nullptr;
    return ds_->d->cellAt(ds_->d->pos, index_);
}

QString Field::asString() const {
    // Fast paths for walks over large tables: straight from the page.
    if (const auto* c = static_cast<const Cell*>(browseCell())) {
        const std::string& arena = ds_->d->arenaOf();
        if (c->type == SQLITE_NULL) return QString(QLatin1String(""));
        if (c->type == SQLITE_TEXT && def_.isText()) return QString::fromUtf8(arena.data() + c->off, c->len);
        if (c->type == SQLITE_INTEGER && (def_.type == FieldType::Integer || def_.type == FieldType::SmallInt ||
                                          def_.type == FieldType::AutoInc))
            return QString::number(c->i);
        int y, m, dd;
        if (c->type == SQLITE_TEXT && def_.type == FieldType::Date &&
            splitIso(arena.data() + c->off, c->len, &y, &m, &dd)) {
            QString out = QString::fromLatin1(arena.data() + c->off, 10);
            out[4] = out[7] = QLatin1Char('/');
            return out;
        }
    }
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return QString(QLatin1String(""));
    switch (def_.type) {
    case FieldType::Date: return dateText(v.toDate());
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Money: return Currency::fromDouble(v.toDouble()).toString();
    case FieldType::Float: return pel::text::FloatToStr(v.toDouble());
    case FieldType::Blob: return QString::fromUtf8(v.toByteArray());
    default: break;
    }
    if (v.typeId() == QMetaType::QDate) return dateText(v.toDate());
    if (v.typeId() == QMetaType::Double) return pel::text::FloatToStr(v.toDouble());
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toString();
    return v.toString();
}

qint64 Field::asLargeInt() const {
    if (const auto* c = static_cast<const Cell*>(browseCell())) {
        if (c->type == SQLITE_INTEGER) return c->i;
        if (c->type == SQLITE_NULL) return 0;
    }
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return 0;
    if (v.typeId() == QMetaType::Double) return std::llround(v.toDouble());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' は整数値として無効です（%2）。").arg(v.toString(), def_.name),
                          DbError::Kind::Conversion);
        return n;
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().roundYen();
    return v.toLongLong();
}

int Field::asInteger() const { return int(asLargeInt()); }

double Field::asFloat() const {
    if (const auto* c = static_cast<const Cell*>(browseCell())) {
        if (c->type == SQLITE_FLOAT) return c->d;
        if (c->type == SQLITE_INTEGER) return double(c->i);
        if (c->type == SQLITE_NULL) return 0.0;
    }
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return 0.0;
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        QString s = v.toString().trimmed();
        s.remove(QLatin1Char(','));
        double x = s.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' は数値として無効です（%2）。").arg(v.toString(), def_.name),
                          DbError::Kind::Conversion);
        return x;
    }
    return v.toDouble();
}

Currency Field::asCurrency() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return Currency();
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return Currency::fromYen(v.toLongLong());
    case QMetaType::QString: {
        bool ok = false;
        Currency c = Currency::fromString(v.toString(), &ok);
        if (!ok)
            throw DbError(QStringLiteral("'%1' は数値として無効です（%2）。").arg(v.toString(), def_.name),
                          DbError::Kind::Conversion);
        return c;
    }
    default: return Currency::fromDouble(v.toDouble());
    }
}

QDate Field::asDate() const {
    if (const auto* c = static_cast<const Cell*>(browseCell())) {
        int y, m, dd;
        if (c->type == SQLITE_NULL) return QDate();
        if (c->type == SQLITE_TEXT && splitIso(ds_->d->arenaOf().data() + c->off, c->len, &y, &m, &dd))
            return QDate(y, m, dd);
    }
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) {
        QVariant iso;
        try {
            iso = Database::toStorage(FieldDef(def_.name, FieldType::Date), v);
        } catch (const DbError&) {
            return QDate();
        }
        return QDate::fromString(iso.toString(), Qt::ISODate);
    }
    return QDate();
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (!v.isValid() || v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == "true" || s == "t" || s == "1";
    }
    if (v.typeId() == QMetaType::Double) return v.toDouble() != 0.0;
    return v.toLongLong() != 0 || v.toBool();
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return asString().toUtf8();
}

void Field::setValue(const QVariant& v) {
    ds_->setBufferValue(index_, v);
}

int Field::displayWidth() const {
    if (width_ > 0) return width_;
    switch (def_.type) {
    case FieldType::VarChar:
    case FieldType::Char: return def_.size > 0 ? def_.size : 20;
    case FieldType::Date: return 10;
    case FieldType::Boolean: return 5;
    case FieldType::SmallInt: return 6;
    case FieldType::Integer:
    case FieldType::AutoInc: return 10;
    default: return 15;
    }
}

QString Field::displayText() const {
    if (format_.isEmpty() || isNull()) return asString();
    if (formatter()) return formatter()(value(), format_);
    // The engine's display formats: FormatFloat patterns for numbers, FormatDateTime for dates.
    switch (def_.type) {
    case FieldType::Money: return pel::text::FormatFloatScaled(format_, asCurrency().raw(), 4);
    case FieldType::Float: return pel::text::FormatFloat(format_, asFloat());
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: return pel::text::FormatFloat(format_, asLargeInt());
    case FieldType::Date: return pel::text::FormatDateTime(format_, asDate());
    default: break;
    }
    const QVariant v = value();
    if (v.typeId() == QMetaType::Double) return pel::text::FormatFloat(format_, v.toDouble());
    if (v.typeId() == QMetaType::LongLong) return pel::text::FormatFloat(format_, v.toLongLong());
    return asString();
}

void Field::setFormatter(Formatter f) { formatter() = std::move(f); }

// ---- Dataset: setup -------------------------------------------------------------------------------

Dataset::Dataset(Database& db, QObject* parent) : QObject(parent), d(std::make_unique<Impl>()), db_(&db) {}
Dataset::Dataset(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}

Dataset::~Dataset() {
    if (!db_ || !isActive()) return;
    if (d->locked) db_->releaseShared(d->tableKey);
    db_->datasets_.remove(this);
}

void Dataset::setDatabase(Database* db) {
    if (isActive()) throw DbError(QStringLiteral("開いているデータセットのデータベースは変更できません。"), DbError::Kind::State);
    db_ = db;
}

void Dataset::setTableName(const QString& table) {
    if (isActive()) throw DbError(QStringLiteral("開いているデータセットのテーブルは変更できません。"), DbError::Kind::State);
    table_ = table;
    sql_.clear();
}

void Dataset::setSql(const QString& sql, const Params& params) {
    if (isActive()) throw DbError(QStringLiteral("開いているデータセットの SQL は変更できません。"), DbError::Kind::State);
    sql_ = sql;
    params_ = params;
    table_.clear();
}

bool Dataset::isReadOnly() const { return readOnlyDs_ || d->queryMode || (db_ && db_->isReadOnly()); }

QStringList Dataset::indexFields() const { return d->order; }

void Dataset::setIndexName(const QString& index) {
    indexName_ = index;
    indexFieldNames_.clear();
    if (isActive() && !d->queryMode) {
        const qint64 keep = bookmark();
        requireBrowse("setIndexName");
        // Order changes, rows stay: stay on the current row.
        Impl& x = *d;
        x.order.clear();
        x.orderIdx.clear();
        buildFields();
        rebuild(keep);
        emitChange();
    }
}

void Dataset::setIndexFieldNames(const QString& fields) {
    indexFieldNames_ = fields;
    indexName_.clear();
    if (isActive() && !d->queryMode) {
        const qint64 keep = bookmark();
        requireBrowse("setIndexFieldNames");
        buildFields();
        rebuild(keep);
        emitChange();
    }
}

void Dataset::setFilter(const QString& filter) {
    filter_ = filter;
    if (isActive() && filtered_) {
        requireBrowse("setFilter");
        buildFields();
        rebuild(-1);
        first();
        emitChange();
    }
}

void Dataset::setFiltered(bool on) {
    if (filtered_ == on) return;
    filtered_ = on;
    if (isActive()) {
        requireBrowse("setFiltered");
        buildFields();
        rebuild(-1);
        first();
        emitChange();
    }
}

void Dataset::addCalculatedField(const FieldDef& def) {
    if (isActive()) throw DbError(QStringLiteral("計算フィールドは開く前に追加してください。"), DbError::Kind::State);
    calcDefs_ << def;
}

void Dataset::requireActive() const {
    if (!isActive()) throw DbError(QStringLiteral("データセットが開かれていません。"), DbError::Kind::State);
}

void Dataset::requireBrowse(const char* what) const {
    requireActive();
    if (state_ != State::Browse)
        throw DbError(QStringLiteral("編集中は実行できません（%1）。").arg(QLatin1String(what)), DbError::Kind::State);
}

// Resolves the order, the filter and the Field objects from the current settings. Field objects
// are kept by name across reopening so that display settings stay.
void Dataset::buildFields() {
    Impl& x = *d;
    std::vector<std::unique_ptr<Field>> old;
    old.swap(fields_);
    auto take = [&](const FieldDef& def, int index, bool calc) {
        for (auto& f : old) {
            if (f && f->name().compare(def.name, Qt::CaseInsensitive) == 0 && f->calculated_ == calc) {
                f->def_ = def;
                f->index_ = index;
                fields_.push_back(std::move(f));
                return;
            }
        }
        fields_.push_back(std::unique_ptr<Field>(new Field(this, def, index, calc)));
    };
    for (int i = 0; i < x.defs.size(); ++i) take(x.defs[i], i, false);
    for (int i = 0; i < calcDefs_.size(); ++i) take(calcDefs_[i], int(x.defs.size()) + i, true);
    x.calc = QVector<QVariant>(calcDefs_.size());

    x.order.clear();
    x.orderIdx.clear();
    x.keySql.clear();
    if (!x.queryMode) {
        QStringList order;
        if (!indexFieldNames_.isEmpty()) {
            for (const QString& f : indexFieldNames_.split(QLatin1Char(';'), Qt::SkipEmptyParts)) order << f.trimmed();
        } else if (!indexName_.isEmpty()) {
            const TableDef def = db_->tableDef(x.table);
            bool found = false;
            for (const IndexDef& ix : def.indexes) {
                if (ix.name.compare(indexName_, Qt::CaseInsensitive) == 0) {
                    order = ix.fields;
                    found = true;
                    break;
                }
            }
            if (!found && (indexName_.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0)) {
                order = def.key;
                found = true;
            }
            if (!found)
                throw DbError(QStringLiteral("インデックス %1 がテーブル %2 にありません。").arg(indexName_, x.table),
                              DbError::Kind::NoSuchField);
        } else {
            order = db_->tableDef(x.table).key;
        }
        for (const QString& f : order) {
            int idx = -1;
            for (int i = 0; i < x.defs.size(); ++i)
                if (x.defs[i].name.compare(f, Qt::CaseInsensitive) == 0) { idx = i; break; }
            if (idx < 0)
                throw DbError(QStringLiteral("フィールド %1 がテーブル %2 にありません。").arg(f, x.table),
                              DbError::Kind::NoSuchField);
            x.order << x.defs[idx].name;
            x.orderIdx << idx;
        }
    }
    x.cond = SqlCondition();
    if (filtered_ && !filter_.trimmed().isEmpty()) x.cond = translateFilter(filter_, x.defs);
}

// ---- open and close -------------------------------------------------------------------------------

void Dataset::open() {
    if (isActive()) return;
    if (!db_) throw DbError(QStringLiteral("データベースが指定されていません。"), DbError::Kind::State);
    Impl& x = *d;
    x = Impl();
    if (!sql_.isEmpty()) {
        x.queryMode = true;
        // Query mode reads the whole result once; the filter, when on, wraps the query.
        Query probe = db_->query(sql_, params_);
        const int n = probe.columnCount();
        QList<FieldDef> defs;
        for (int i = 0; i < n; ++i) {
            bool known = false;
            FieldDef f = fieldFromDeclared(probe.columnName(i), probe.declaredType(i), &known);
            if (!known) f = FieldDef(probe.columnName(i), FieldType::VarChar, 0);
            defs << f;
        }
        std::vector<char> inferred;
        for (int i = 0; i < n; ++i) inferred.push_back(probe.declaredType(i).isEmpty() ? 1 : 0);
        x.defs = defs;
        buildFields();
        QString sql = sql_;
        Params params = params_;
        if (!x.cond.sql.isEmpty()) {
            if (!params_.named().isEmpty()) {
                // The query names its parameters: name the filter's values too.
                x.cond = translateFilter(filter_, x.defs, QStringLiteral("pel_filter_"));
                for (int i = 0; i < x.cond.params.size(); ++i)
                    params.set(QStringLiteral("pel_filter_%1").arg(i), x.cond.params[i]);
            } else {
                for (const QVariant& v : x.cond.params) params.add(v);
            }
            sql = "SELECT * FROM (" + sql_ + ") WHERE " + x.cond.sql;
        }
        probe.close();
        Query q = db_->query(sql, params);
        sqlite3_stmt* st = q.stmt_;
        int rowsRead = 0;
        while (q.next()) {
            for (int i = 0; i < n; ++i) {
                Cell c;
                readCell(st, i, c, x.qarena);
                if (inferred[size_t(i)] && c.type != SQLITE_NULL) {
                    // An expression column takes the kind of its first value.
                    inferred[size_t(i)] = 0;
                    x.defs[i].type = c.type == SQLITE_INTEGER ? FieldType::Integer
                                     : c.type == SQLITE_FLOAT ? FieldType::Float
                                     : c.type == SQLITE_BLOB  ? FieldType::Blob
                                                              : FieldType::VarChar;
                }
                x.qcells.push_back(c);
            }
            ++rowsRead;
        }
        for (auto& f : fields_)
            if (!f->calculated_) f->def_ = x.defs[f->index_];
        x.ids.resize(size_t(rowsRead));
        for (int i = 0; i < rowsRead; ++i) x.ids[size_t(i)] = i;
    } else {
        if (table_.isEmpty()) throw DbError(QStringLiteral("テーブル名が指定されていません。"), DbError::Kind::State);
        const TableDef def = db_->tableDef(table_);
        x.table = def.name;
        x.tableKey = def.name.toLower();
        x.defs = def.fields;
        QStringList cols;
        for (const FieldDef& f : x.defs) cols << Database::quoteIdent(f.name);
        x.cols = cols.join(QLatin1Char(','));
        buildFields();
        if (!db_->acquireShared(x.tableKey))
            throw DbError(QStringLiteral("テーブル %1 は他のユーザーが排他的に使用しています。").arg(x.table),
                          DbError::Kind::Locked);
        x.locked = true;
        try {
            rebuild(-1);
        } catch (...) {
            db_->releaseShared(x.tableKey);
            x.locked = false;
            throw;
        }
    }
    x.pos = x.ids.empty() ? -1 : 0;
    bof_ = true;
    eof_ = x.ids.empty();
    state_ = State::Browse;
    db_->datasets_.insert(this);
    modified_ = false;
    loadCurrent();
    emit stateChanged();
    emit afterOpen();
    emitChange();
    emitScroll();
}

void Dataset::close() {
    if (!isActive()) return;
    Impl& x = *d;
    if (x.locked) db_->releaseShared(x.tableKey);
    db_->datasets_.remove(this);
    const bool wasQuery = x.queryMode;
    x = Impl();
    x.queryMode = wasQuery;
    state_ = State::Inactive;
    eof_ = bof_ = true;
    modified_ = false;
    emit stateChanged();
    emit afterClose();
}

void Dataset::refresh() {
    requireActive();
    if (state_ != State::Browse) post();
    if (d->queryMode) {
        const int keep = d->pos;
        close();
        open();
        if (keep >= 0 && keep < int(d->ids.size())) {
            d->pos = keep;
            loadCurrent();
        }
        return;
    }
    rebuild(bookmark());
    emitChange();
}

// Reads the ordered ids of the visible rows again and puts the cursor on keepRowId when it is
// still visible (otherwise on the row at the same position).
void Dataset::rebuild(qint64 keepRowId) {
    Impl& x = *d;
    if (x.queryMode) return;
    const int oldPos = x.pos;
    QStringList ord;
    for (const QString& f : x.order) ord << Database::quoteIdent(f);
    ord << QStringLiteral("rowid");
    QString sql = "SELECT rowid FROM " + Database::quoteIdent(x.table);
    if (!x.cond.sql.isEmpty()) sql += " WHERE " + x.cond.sql;
    sql += " ORDER BY " + ord.join(QLatin1Char(','));
    x.ids.clear();
    x.clearPage();
    {
        Query q = db_->query(sql, Params(x.cond.params));
        sqlite3_stmt* st = q.stmt_;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) x.ids.push_back(sqlite3_column_int64(st, 0));
        if (rc != SQLITE_DONE) {
            q.close();
            db_->fail(rc, sql);
        }
    }
    x.seen = db_->versions_.value(x.tableKey) + db_->rollbacks_;
    x.seenAny = db_->anyChange_;
    if (hasRange_ && !x.orderIdx.isEmpty()) {
        // Trim to the range by binary search on the key fields.
        auto keyOf = [&](qint64 id) { return rowKey(id); };
        const QVariantList lo = toKey(rangeStart_), hi = toKey(rangeEnd_);
        auto cmpPrefix = [&](const QVariantList& row, const QVariantList& k) {
            for (int i = 0; i < k.size() && i < row.size(); ++i) {
                int c = compareStored(row[i], k[i]);
                if (c) return c;
            }
            return 0;
        };
        auto first = std::partition_point(x.ids.begin(), x.ids.end(),
                                          [&](qint64 id) { return cmpPrefix(keyOf(id), lo) < 0; });
        auto last = std::partition_point(first, x.ids.end(),
                                         [&](qint64 id) { return cmpPrefix(keyOf(id), hi) <= 0; });
        x.ids = std::vector<qint64>(first, last);
    }
    x.pos = -1;
    if (!x.ids.empty()) {
        if (keepRowId >= 0) {
            auto it = std::find(x.ids.begin(), x.ids.end(), keepRowId);
            if (it != x.ids.end()) x.pos = int(it - x.ids.begin());
        }
        if (x.pos < 0) x.pos = std::clamp(oldPos, 0, int(x.ids.size()) - 1);
    }
    eof_ = x.ids.empty() ? true : eof_ && x.pos == int(x.ids.size()) - 1;
    bof_ = x.ids.empty() ? true : bof_ && x.pos == 0;
    if (state_ == State::Browse) loadCurrent();
}

// Values of the order fields of one row, in storage form.
QVariantList Dataset::rowKey(qint64 id) {
    Impl& x = *d;
    QVariantList out;
    if (x.orderIdx.isEmpty()) return out;
    if (x.keySql.isEmpty()) {
        QStringList cols;
        for (const QString& f : x.order) cols << Database::quoteIdent(f);
        x.keySql = "SELECT " + cols.join(QLatin1Char(',')) + " FROM " + Database::quoteIdent(x.table) + " WHERE rowid=?";
    }
    Query q = db_->query(x.keySql, Params{id});
    if (q.next())
        for (int i = 0; i < x.order.size(); ++i) out << q.value(i);
    return out;
}

// Search values converted like stored values of the order fields, so that they compare alike.
QVariantList Dataset::toKey(const QVariantList& values) const {
    const Impl& x = *d;
    QVariantList out;
    for (int i = 0; i < values.size() && i < x.orderIdx.size(); ++i)
        out << Database::toStorage(x.defs[x.orderIdx[i]], values[i]);
    return out;
}

void Dataset::syncIfStale() {
    Impl& x = *d;
    if (x.queryMode || state_ == State::Inactive || db_->anyChange_ == x.seenAny) return;
    const quint64 now = db_->versions_.value(x.tableKey) + db_->rollbacks_;
    if (now != x.seen) rebuild(bookmark());
    x.seenAny = db_->anyChange_;
}

// Makes sure the page holds the current row and refreshes the calculated fields.
void Dataset::loadCurrent() {
    Impl& x = *d;
    if (x.pos < 0 || x.ids.empty()) {
        x.calc.fill(QVariant());
        return;
    }
    if (!x.queryMode && (x.pos < x.pageStart || x.pos >= x.pageStart + x.pageCount)) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Load a page around the cursor, looking ahead in the direction of travel.
            // Rows whose ids run on without gaps (a table written in key order) are read by one
            // range scan in long pages; others by id lists in shorter ones.
            const bool backwards = x.pageStart >= 0 && x.pos < x.pageStart;
            auto window = [&](int rows, int* from, int* to) {
                *from = backwards ? std::max(0, x.pos - rows + 1) : x.pos;
                *to = std::min(int(x.ids.size()), *from + rows);
            };
            int start = 0, end = 0;
            window(LongPageRows, &start, &end);
            bool contiguous = true;
            for (int i = start + 1; i < end && contiguous; ++i) contiguous = x.ids[size_t(i)] == x.ids[size_t(start)] + (i - start);
            if (!contiguous) window(PageRows, &start, &end);
            const int n = end - start;
            const int cols = x.ncols();
            x.clearPage();
            x.cells.assign(size_t(n) * size_t(cols), Cell());
            std::vector<bool> seenRow(size_t(n), false);
            QString sql = "SELECT rowid," + x.cols + " FROM " + Database::quoteIdent(x.table);
            Params params;
            if (contiguous) {
                sql += QStringLiteral(" WHERE rowid BETWEEN ? AND ? ORDER BY rowid");
                params.add(x.ids[size_t(start)]).add(x.ids[size_t(end - 1)]);
            } else {
                QStringList marks;
                for (int i = 0; i < PageRows; ++i) marks << QStringLiteral("?");
                sql += " WHERE rowid IN (" + marks.join(QLatin1Char(',')) + ")";
                for (int i = 0; i < PageRows; ++i) params.add(x.ids[size_t(start + std::min(i, n - 1))]);
            }
            QHash<qint64, int> slot;
            if (!contiguous)
                for (int i = 0; i < n; ++i) slot.insert(x.ids[size_t(start + i)], i);
            {
                Query q = db_->query(sql, params);
                sqlite3_stmt* st = q.stmt_;
                while (q.next()) {
                    const qint64 id = sqlite3_column_int64(st, 0);
                    const int r = contiguous ? int(id - x.ids[size_t(start)]) : slot.value(id, -1);
                    if (r < 0 || r >= n) continue;
                    seenRow[size_t(r)] = true;
                    Cell* row = &x.cells[size_t(r) * size_t(cols)];
                    for (int c = 0; c < cols; ++c) readCell(st, c + 1, row[c], x.arena);
                }
            }
            x.pageStart = start;
            x.pageCount = n;
            if (std::all_of(seenRow.begin(), seenRow.end(), [](bool b) { return b; })) break;
            // Rows went away underneath us (another program deleted them): read the list again.
            x.clearPage();
            rebuild(bookmark());
            if (x.pos < 0) return;
            if (x.pageCount > 0 && x.pos >= x.pageStart && x.pos < x.pageStart + x.pageCount) break;
        }
    }
    if (onCalcFields && !x.calc.isEmpty()) {
        x.calc.fill(QVariant());
        x.inCalc = true;
        try {
            onCalcFields(*this);
        } catch (...) {
            x.inCalc = false;
            throw;
        }
        x.inCalc = false;
    }
}

QVariant Dataset::currentValue(int index) const {
    const Impl& x = *d;
    if (state_ == State::Inactive) throw DbError(QStringLiteral("データセットが開かれていません。"), DbError::Kind::State);
    if (index >= x.ncols()) return x.calc.value(index - x.ncols());
    if (state_ == State::Edit || state_ == State::Insert) return x.buf.value(index);
    if (x.pos < 0) return QVariant();
    const Cell* c = x.cellAt(x.pos, index);
    if (!c) {
        const_cast<Dataset*>(this)->loadCurrent();
        c = x.cellAt(x.pos, index);
        if (!c) return QVariant();
    }
    return cellVariant(*c, x.arenaOf());
}

void Dataset::setBufferValue(int index, const QVariant& v) {
    Impl& x = *d;
    requireActive();
    if (index >= x.ncols()) {
        if (!x.inCalc && state_ == State::Browse)
            throw DbError(QStringLiteral("計算フィールドは onCalcFields の中で設定してください。"), DbError::Kind::State);
        x.calc[index - x.ncols()] = v;
        return;
    }
    if (state_ != State::Edit && state_ != State::Insert)
        throw DbError(QStringLiteral("データセットが編集モードではありません。"), DbError::Kind::State);
    x.buf[index] = Database::toStorage(x.defs[index], v);
    x.changed[size_t(index)] = true;
    modified_ = true;
    if (onCalcFields && !x.calc.isEmpty()) {
        x.inCalc = true;
        try {
            onCalcFields(*this);
        } catch (...) {
            x.inCalc = false;
            throw;
        }
        x.inCalc = false;
    }
    emitChange();
}

// ---- events ---------------------------------------------------------------------------------------

void Dataset::emitScroll() {
    if (disabled_ > 0) {
        heldScroll_ = true;
        return;
    }
    emit afterScroll();
}

void Dataset::emitChange() {
    if (disabled_ > 0) {
        heldChange_ = true;
        return;
    }
    emit dataChanged();
}

void Dataset::setState(State s) {
    if (state_ == s) return;
    state_ = s;
    emit stateChanged();
}

void Dataset::disableControls() { ++disabled_; }

void Dataset::enableControls() {
    if (disabled_ == 0) return;
    if (--disabled_ > 0) return;
    const bool any = heldScroll_ || heldChange_;
    heldScroll_ = heldChange_ = false;
    if (any) emit dataChanged();
}

// ---- navigation -----------------------------------------------------------------------------------

void Dataset::first() {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    x.pos = x.ids.empty() ? -1 : 0;
    bof_ = true;
    eof_ = x.ids.empty();
    loadCurrent();
    emitScroll();
}

void Dataset::last() {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    x.pos = int(x.ids.size()) - 1;
    eof_ = true;
    bof_ = x.ids.empty();
    if (x.pos >= 0 && (x.pos < x.pageStart || x.pos >= x.pageStart + x.pageCount)) {
        // Walking backwards from the end: load the page that ends here.
        x.pageStart = x.pos + 1;
        x.pageCount = 0;
    }
    loadCurrent();
    emitScroll();
}

void Dataset::next() {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    if (x.pos + 1 < int(x.ids.size())) {
        ++x.pos;
        bof_ = eof_ = false;
        loadCurrent();
        emitScroll();
    } else {
        eof_ = true;
    }
}

void Dataset::prior() {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    if (x.pos > 0) {
        --x.pos;
        bof_ = eof_ = false;
        loadCurrent();
        emitScroll();
    } else {
        bof_ = true;
    }
}

int Dataset::moveBy(int distance) {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    if (x.ids.empty()) {
        eof_ = bof_ = true;
        return 0;
    }
    const int target = std::clamp(x.pos + distance, 0, int(x.ids.size()) - 1);
    const int moved = target - x.pos;
    if (distance > 0 && moved < distance) eof_ = true;
    else if (distance < 0 && moved > distance) bof_ = true;
    if (moved != 0) {
        x.pos = target;
        if (distance > 0) bof_ = false;
        if (distance < 0) eof_ = false;
        loadCurrent();
        emitScroll();
    }
    return moved;
}

bool Dataset::isEmpty() const {
    requireActive();
    const_cast<Dataset*>(this)->syncIfStale();
    return d->ids.empty() && state_ != State::Insert;
}

int Dataset::recordCount() const {
    requireActive();
    const_cast<Dataset*>(this)->syncIfStale();
    return int(d->ids.size());
}

int Dataset::recNo() const {
    if (!isActive()) return 0;
    return d->pos + 1;
}

void Dataset::setRecNo(int recNo) {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    if (x.ids.empty()) return;
    x.pos = std::clamp(recNo - 1, 0, int(x.ids.size()) - 1);
    bof_ = eof_ = false;
    loadCurrent();
    emitScroll();
}

void Dataset::moveTo(int pos) {
    Impl& x = *d;
    x.pos = pos;
    bof_ = eof_ = false;
    loadCurrent();
    emitScroll();
}

// ---- keys -----------------------------------------------------------------------------------------

int Dataset::lowerBound(const QVariantList& key) {
    Impl& x = *d;
    auto it = std::partition_point(x.ids.begin(), x.ids.end(), [&](qint64 id) {
        const QVariantList row = rowKey(id);
        for (int i = 0; i < key.size() && i < row.size(); ++i) {
            const int c = compareStored(row[i], key[i]);
            if (c) return c < 0;
        }
        return false;
    });
    return int(it - x.ids.begin());
}

bool Dataset::findKey(const QVariantList& values) {
    requireBrowse("findKey");
    syncIfStale();
    Impl& x = *d;
    if (x.queryMode || x.orderIdx.isEmpty())
        throw DbError(QStringLiteral("キーのないデータセットでは検索できません。"), DbError::Kind::State);
    const QVariantList key = toKey(values);
    const int p = lowerBound(key);
    if (p >= int(x.ids.size())) return false;
    const QVariantList row = rowKey(x.ids[size_t(p)]);
    for (int i = 0; i < key.size(); ++i)
        if (compareStored(row.value(i), key[i]) != 0) return false;
    moveTo(p);
    return true;
}

void Dataset::findNearest(const QVariantList& values) {
    requireBrowse("findNearest");
    syncIfStale();
    Impl& x = *d;
    if (x.queryMode || x.orderIdx.isEmpty())
        throw DbError(QStringLiteral("キーのないデータセットでは検索できません。"), DbError::Kind::State);
    if (x.ids.empty()) return;
    const int p = lowerBound(toKey(values));
    if (p >= int(x.ids.size())) {
        moveTo(int(x.ids.size()) - 1);
        eof_ = true;
        return;
    }
    moveTo(p);
}

void Dataset::setRange(const QVariantList& start, const QVariantList& end) {
    requireBrowse("setRange");
    if (d->queryMode || d->orderIdx.isEmpty())
        throw DbError(QStringLiteral("キーのないデータセットには範囲を設定できません。"), DbError::Kind::State);
    hasRange_ = true;
    rangeStart_ = start;
    rangeEnd_ = end;
    rebuild(-1);
    first();
    emitChange();
}

void Dataset::cancelRange() {
    requireBrowse("cancelRange");
    if (!hasRange_) return;
    hasRange_ = false;
    rangeStart_.clear();
    rangeEnd_.clear();
    rebuild(bookmark());
    emitChange();
}

bool Dataset::locate(const QString& fields, const QVariantList& values, const LocateOptions& options) {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    const QStringList names = fields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (names.size() != values.size())
        throw DbError(QStringLiteral("検索するフィールドと値の数が合いません。"), DbError::Kind::State);
    QList<int> idx;
    for (const QString& n : names) {
        Field* f = findField(n.trimmed());
        if (!f || f->isCalculated())
            throw DbError(QStringLiteral("フィールド %1 がありません。").arg(n), DbError::Kind::NoSuchField);
        idx << f->index();
    }
    QVariantList want;
    for (int i = 0; i < idx.size(); ++i) want << Database::toStorage(x.defs[idx[i]], values[i]);
    auto matches = [&](const QVariant& have, const QVariant& w, const FieldDef& def) {
        if (!w.isValid() || w.isNull()) return !have.isValid() || have.isNull();
        if (def.isText() || w.typeId() == QMetaType::QString) {
            QString a = have.toString(), b = w.toString();
            if (have.typeId() == QMetaType::Double) a = pel::text::FloatToStr(have.toDouble());
            const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (!have.isValid() || have.isNull()) return false;
            return options.partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
        }
        return compareStored(have, w) == 0;
    };
    int found = -1;
    if (x.queryMode) {
        for (int r = 0; r < int(x.ids.size()) && found < 0; ++r) {
            bool ok = true;
            for (int i = 0; i < idx.size() && ok; ++i)
                ok = matches(cellVariant(*x.cellAt(r, idx[i]), x.qarena), want[i], x.defs[idx[i]]);
            if (ok) found = r;
        }
    } else {
        // Candidates from SQL, then the first of them in the current order.
        QStringList conds;
        Params params;
        for (int i = 0; i < idx.size(); ++i) {
            const QString col = Database::quoteIdent(x.defs[idx[i]].name);
            const QVariant& w = want[i];
            if (!w.isValid() || w.isNull()) {
                conds << col + " IS NULL";
            } else if (x.defs[idx[i]].isText() && (options.caseInsensitive || options.partialKey)) {
                const QString l = options.caseInsensitive ? "lower(" + col + ")" : col;
                const QString r = options.caseInsensitive ? QStringLiteral("lower(?)") : QStringLiteral("?");
                if (options.partialKey)
                    conds << "substr(" + l + ",1,length(" + r + "))=" + r, params.add(w).add(w);
                else
                    conds << l + "=" + r, params.add(w);
            } else {
                conds << col + "=?";
                params.add(w);
            }
        }
        if (!x.cond.sql.isEmpty()) {
            conds << "(" + x.cond.sql + ")";
            for (const QVariant& v : x.cond.params) params.add(v);
        }
        QSet<qint64> cand;
        {
            Query q = db_->query("SELECT rowid FROM " + Database::quoteIdent(x.table) + " WHERE " +
                                     conds.join(QStringLiteral(" AND ")),
                                 params);
            while (q.next()) cand.insert(q.toInt(0));
        }
        if (!cand.isEmpty())
            for (int r = 0; r < int(x.ids.size()); ++r)
                if (cand.contains(x.ids[size_t(r)])) { found = r; break; }
    }
    if (found < 0) return false;
    moveTo(found);
    return true;
}

// ---- bookmarks ------------------------------------------------------------------------------------

Dataset::Bookmark Dataset::bookmark() const {
    const Impl& x = *d;
    if (!isActive() || x.pos < 0 || x.pos >= int(x.ids.size())) return -1;
    return x.ids[size_t(x.pos)];
}

bool Dataset::gotoBookmark(Bookmark b) {
    requireActive();
    if (state_ != State::Browse) post();
    syncIfStale();
    Impl& x = *d;
    auto it = std::find(x.ids.begin(), x.ids.end(), b);
    if (it == x.ids.end()) return false;
    moveTo(int(it - x.ids.begin()));
    return true;
}

bool Dataset::bookmarkValid(Bookmark b) const {
    if (!isActive()) return false;
    const_cast<Dataset*>(this)->syncIfStale();
    return std::find(d->ids.begin(), d->ids.end(), b) != d->ids.end();
}

// ---- editing --------------------------------------------------------------------------------------

void Dataset::requireWritable() const {
    if (isReadOnly())
        throw DbError(QStringLiteral("読み取り専用のデータセットは変更できません。"), DbError::Kind::ReadOnly);
}

void Dataset::edit() {
    requireActive();
    if (state_ == State::Edit || state_ == State::Insert) return;
    requireWritable();
    syncIfStale();
    Impl& x = *d;
    if (x.ids.empty()) {
        append();
        return;
    }
    loadCurrent();
    x.buf.resize(x.ncols());
    for (int i = 0; i < x.ncols(); ++i) x.buf[i] = cellVariant(*x.cellAt(x.pos, i), x.arenaOf());
    x.changed.assign(size_t(x.ncols()), false);
    x.editId = x.ids[size_t(x.pos)];
    modified_ = false;
    setState(State::Edit);
}

void Dataset::startInsert() {
    requireActive();
    if (state_ != State::Browse) post();
    requireWritable();
    if (beforeInsert && !beforeInsert(*this)) return;
    Impl& x = *d;
    x.buf = QVector<QVariant>(x.ncols());
    x.changed.assign(size_t(x.ncols()), false);
    x.editId = -1;
    x.calc.fill(QVariant());
    modified_ = false;
    setState(State::Insert);
    emitChange();
}

void Dataset::append() { startInsert(); }
void Dataset::insert() { startInsert(); }

void Dataset::cancel() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    setState(State::Browse);
    modified_ = false;
    loadCurrent();
    emitChange();
}

void Dataset::post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    if (beforePost && !beforePost(*this)) return;
    Impl& x = *d;
    syncIfStale();
    const quint64 before = x.seen;
    const bool wasCurrent = db_->versions_.value(x.tableKey) + db_->rollbacks_ == before;
    qint64 id = x.editId;
    const QString t = Database::quoteIdent(x.table);
    if (state_ == State::Edit) {
        QStringList sets;
        QVariantList vals;
        for (int i = 0; i < x.ncols(); ++i) {
            if (!x.changed[size_t(i)]) continue;
            sets << Database::quoteIdent(x.defs[i].name) + "=?";
            vals << x.buf[i];
        }
        if (!sets.isEmpty()) {
            vals << id;
            const int n = db_->exec("UPDATE " + t + " SET " + sets.join(QLatin1Char(',')) + " WHERE rowid=?", Params(vals));
            if (n == 0)
                throw DbError(QStringLiteral("レコードは他のユーザーによって削除されています。"), DbError::Kind::State);
        }
    } else {
        QStringList cols, marks;
        QVariantList vals;
        for (int i = 0; i < x.ncols(); ++i) {
            if (!x.changed[size_t(i)]) continue;
            cols << Database::quoteIdent(x.defs[i].name);
            marks << QStringLiteral("?");
            vals << x.buf[i];
        }
        if (cols.isEmpty())
            db_->exec("INSERT INTO " + t + " DEFAULT VALUES");
        else
            db_->exec("INSERT INTO " + t + " (" + cols.join(QLatin1Char(',')) + ") VALUES (" +
                          marks.join(QLatin1Char(',')) + ")",
                      Params(vals));
        id = db_->lastInsertRowId();
    }
    // Put the posted row where its key now belongs and the cursor on it.
    const int oldPos = x.pos;
    if (!wasCurrent) {
        setState(State::Browse);
        rebuild(id);
    } else {
        if (state_ == State::Edit) {
            auto it = std::find(x.ids.begin(), x.ids.end(), id);
            if (it != x.ids.end()) x.ids.erase(it);
        }
        bool visible = true;
        if (!x.cond.sql.isEmpty()) {
            Params p(x.cond.params);
            p.add(id);
            visible = db_->scalar("SELECT 1 FROM " + t + " WHERE (" + x.cond.sql + ") AND rowid=?", p).isValid();
        }
        const QVariantList key = rowKey(id);
        if (visible && hasRange_) {
            const QVariantList lo = toKey(rangeStart_), hi = toKey(rangeEnd_);
            for (int i = 0; i < lo.size() && i < key.size() && visible; ++i) {
                const int c = compareStored(key[i], lo[i]);
                if (c < 0) visible = false;
                if (c) break;
            }
            for (int i = 0; i < hi.size() && i < key.size() && visible; ++i) {
                const int c = compareStored(key[i], hi[i]);
                if (c > 0) visible = false;
                if (c) break;
            }
        }
        if (visible) {
            int p;
            if (x.orderIdx.isEmpty()) {
                p = int(std::lower_bound(x.ids.begin(), x.ids.end(), id) - x.ids.begin());
            } else {
                auto it = std::partition_point(x.ids.begin(), x.ids.end(), [&](qint64 other) {
                    const QVariantList row = rowKey(other);
                    for (int i = 0; i < key.size() && i < row.size(); ++i) {
                        const int c = compareStored(row[i], key[i]);
                        if (c) return c < 0;
                    }
                    return other < id;
                });
                p = int(it - x.ids.begin());
            }
            x.ids.insert(x.ids.begin() + p, id);
            x.pos = p;
        } else {
            x.pos = x.ids.empty() ? -1 : std::clamp(oldPos, 0, int(x.ids.size()) - 1);
        }
        x.clearPage();
        x.seen = db_->versions_.value(x.tableKey) + db_->rollbacks_;
        setState(State::Browse);
    }
    eof_ = x.ids.empty();
    bof_ = x.ids.empty();
    modified_ = false;
    x.editId = -1;
    loadCurrent();
    emit afterPost();
    emitChange();
}

void Dataset::deleteRecord() {
    requireActive();
    requireWritable();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit) cancel();
    syncIfStale();
    Impl& x = *d;
    if (x.ids.empty()) throw DbError(QStringLiteral("削除するレコードがありません。"), DbError::Kind::State);
    if (beforeDelete && !beforeDelete(*this)) return;
    const qint64 id = x.ids[size_t(x.pos)];
    const bool wasCurrent = db_->versions_.value(x.tableKey) + db_->rollbacks_ == x.seen;
    db_->exec("DELETE FROM " + Database::quoteIdent(x.table) + " WHERE rowid=?", Params{id});
    if (wasCurrent) {
        x.ids.erase(x.ids.begin() + x.pos);
        x.pos = x.ids.empty() ? -1 : std::min(x.pos, int(x.ids.size()) - 1);
        x.clearPage();
        x.seen = db_->versions_.value(x.tableKey) + db_->rollbacks_;
    } else {
        rebuild(-1);
    }
    eof_ = x.ids.empty();
    bof_ = x.ids.empty();
    loadCurrent();
    emit afterDelete();
    emitChange();
    emitScroll();
}

void Dataset::appendRecord(const QVariantList& values) {
    append();
    if (state_ != State::Insert) return;
    for (int i = 0; i < values.size() && i < d->ncols(); ++i) fields_[size_t(i)]->setValue(values[i]);
    post();
}

// ---- fields ---------------------------------------------------------------------------------------

Field* Dataset::findField(const QString& name) {
    for (auto& f : fields_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field& Dataset::field(const QString& name) {
    Field* f = findField(name);
    if (!f) {
        throw DbError(QStringLiteral("フィールド %1 が見つかりません（%2）。")
                          .arg(name, table_.isEmpty() ? QStringLiteral("SQL") : table_),
                      DbError::Kind::NoSuchField);
    }
    return *f;
}

Field& Dataset::field(int i) {
    if (i < 0 || i >= int(fields_.size()))
        throw DbError(QStringLiteral("フィールド番号 %1 は範囲外です。").arg(i), DbError::Kind::NoSuchField);
    return *fields_[size_t(i)];
}

QStringList Dataset::fieldNames() const {
    QStringList out;
    for (const auto& f : fields_) out << f->name();
    return out;
}

}  // namespace pel::db
