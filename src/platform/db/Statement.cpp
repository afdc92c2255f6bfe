/*
 * Implements Params, a set of positional or named parameter values, and Statement, a move-only
 * wrapper around one prepared sqlite3_stmt tied to the connection that prepared it. A statement is
 * bound, then started by next or exec, which call the Database's beforeWrites before the first
 * step and bumpWritten and endAlone after the last. At the end it is reset for reuse, or closed
 * when it is a cursor. Step errors go through failStep, which resets or closes first and then
 * passes the code to the Database. Row accessors read the current row directly and return empty
 * values when no statement is held.
 */
#include "platform/db/Database.h"

#include "platform/db/DbDetail.h"

#include "platform/text/Format.h"

#include <cmath>

namespace pel::db {

using namespace detail;

// ---- Params -------------------------------------------------------------------------------------

Params::Params(std::initializer_list<QVariant> positional) : positional_(positional) {
    // A single list or map argument is unpacked, e.g. Params{QVariantList{1, 2}} holds two
    // positional values rather than one list, and Params{map} becomes named parameters.
    if (positional_.size() == 1) {
        const QVariant only = positional_.first();
        if (only.typeId() == QMetaType::QVariantList) {
            positional_ = only.toList();
        } else if (only.typeId() == QMetaType::QVariantMap) {
            positional_.clear();
            const QVariantMap m = only.toMap();
            for (auto it = m.begin(); it != m.end(); ++it) set(it.key(), it.value());
        }
    }
}

Params::Params(const QVariantMap& named) {
    for (auto it = named.begin(); it != named.end(); ++it) set(it.key(), it.value());
}

Params Params::named(std::initializer_list<std::pair<QString, QVariant>> values) {
    Params p;
    for (const auto& [k, v] : values) p.set(k, v);
    return p;
}

// Names are normalised to a ':' prefix, so "id", "@id" and "$id" all become ":id". A name already
// present, compared case-insensitively, has its value replaced rather than added twice.
Params& Params::set(const QString& name, const QVariant& v) {
    QString n = name;
    if (!n.startsWith(QLatin1Char(':')) && !n.startsWith(QLatin1Char('@')) && !n.startsWith(QLatin1Char('$')))
        n.prepend(QLatin1Char(':'));
    else
        n[0] = QLatin1Char(':');
    for (auto& p : named_) {
        if (p.first.compare(n, Qt::CaseInsensitive) == 0) { p.second = v; return *this; }
    }
    named_.append({n, v});
    return *this;
}

// ---- Statement ----------------------------------------------------------------------------------

Statement::Statement(Database* db, sqlite3_stmt* stmt, bool cached, QString sql, bool cursor)
    : db_(db), conn_(db->handle()), stmt_(stmt), info_(db->infoOf(stmt)), cached_(cached), cursor_(cursor),
      sql_(std::move(sql)) {}

// Preparation is left to Database::prepareOne, and the result is taken over by move assignment.
Statement::Statement(Database& db, const QString& sql) {
    *this = db.prepareOne(sql, false);
}

// The source is left with no statement and not started, so its destructor releases nothing.
Statement::Statement(Statement&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), conn_(std::exchange(o.conn_, nullptr)),
      stmt_(std::exchange(o.stmt_, nullptr)), info_(std::move(o.info_)), cached_(o.cached_), cursor_(o.cursor_),
      started_(std::exchange(o.started_, false)), sql_(std::move(o.sql_)) {}

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        // Any statement this object already holds is released before it takes over the other's.
        close();
        db_ = std::exchange(o.db_, nullptr);
        conn_ = std::exchange(o.conn_, nullptr);
        stmt_ = std::exchange(o.stmt_, nullptr);
        info_ = std::move(o.info_);
        cached_ = o.cached_;
        cursor_ = o.cursor_;
        started_ = std::exchange(o.started_, false);
        sql_ = std::move(o.sql_);
    }
    return *this;
}

Statement::~Statement() { close(); }

void Statement::close() {
    if (stmt_) {
        // A statement of a connection closed (or reopened) since it was prepared is finalised here;
        // the old connection goes once its last statement has.
        if (db_ && db_->handle() == conn_) db_->release(stmt_, cached_);
        else sqlite3_finalize(stmt_);
    }
    // Clearing the pointer lets close run again harmlessly and makes every accessor return empty
    // values afterwards.
    stmt_ = nullptr;
    info_.reset();
    started_ = false;
}

// Throws a State error when there is no statement or when the Database's handle has changed since
// preparing; otherwise the Database is told about the statement's writes before its first step.
void Statement::start() {
    if (!stmt_) throw DbError(QStringLiteral("SQL文が準備されていません。"), DbError::Kind::State);
    if (db_->handle() != conn_) throw DbError(QStringLiteral("データベースが開かれていません。"), DbError::Kind::State);
    db_->beforeWrites(*info_, stmt_);
    started_ = true;
}

// Database, statement pointer and SQL are copied first because close clears the members; a cursor
// is closed, anything else is reset for reuse, and failAlone then receives the code.
void Statement::failStep(int rc) {
    Database* db = db_;
    const sqlite3_stmt* st = stmt_;
    const QString sql = sql_;
    if (cursor_) close();
    else reset();
    db->failAlone(st, rc, sql);
}

// Returns true for each row. At the end of the rows it records the writes, resets the statement or
// closes it if it is a cursor, calls endAlone and returns false. A closed statement returns false
// without stepping.
bool Statement::next() {
    if (!stmt_) return false;
    if (!started_) start();
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        info_->nameCursor = 0;
        return true;
    }
    if (rc != SQLITE_DONE) failStep(rc);
    db_->bumpWritten(*info_);
    Database* db = db_;
    const sqlite3_stmt* st = stmt_;
    if (cursor_) close();
    else reset();
    db->endAlone(st);
    return false;
}

// Steps to completion, discarding any rows, and reads sqlite3_changes before resetting; e.g. an
// UPDATE that touches 3 rows returns 3.
int Statement::exec() {
    if (!started_) start();
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) failStep(rc);
    const int changes = sqlite3_changes(conn_);
    db_->bumpWritten(*info_);
    reset();
    db_->endAlone(stmt_);
    return changes;
}

// Bindings are kept; only the execution state rewinds, so the next step runs again with the same
// values.
void Statement::reset() {
    if (stmt_) sqlite3_reset(stmt_);
    started_ = false;
}

// ---- parameters ---------------------------------------------------------------------------------

namespace {

[[noreturn]] void noStatement() {
    throw DbError(QStringLiteral("SQL文が準備されていません。"), DbError::Kind::State);
}

}  // namespace

Statement& Statement::bind(int position, const QVariant& v) {
    if (!stmt_) noStatement();
    // A started statement is reset first because SQLite rejects binding while a statement is
    // running; every bind method does the same.
    if (started_) reset();
    bindValue(stmt_, position, v);
    return *this;
}

Statement& Statement::bind(const QString& name, const QVariant& v) {
    if (!stmt_) noStatement();
    const int i = info_->parameterIndex(stmt_, name);
    // Parameter positions are 1-based, so any index of 0 or below means the name was not found.
    if (i <= 0)
        throw DbError(QStringLiteral("パラメータ %1 が見つかりません。").arg(name), DbError::Kind::NoSuchField);
    return bind(i, v);
}

Statement& Statement::bindNull(int position) {
    if (!stmt_) noStatement();
    if (started_) reset();
    sqlite3_bind_null(stmt_, position);
    return *this;
}

Statement& Statement::bindInt(int position, qint64 v) {
    if (!stmt_) noStatement();
    if (started_) reset();
    sqlite3_bind_int64(stmt_, position, v);
    return *this;
}

Statement& Statement::bindDouble(int position, double v) {
    if (!stmt_) noStatement();
    if (started_) reset();
    sqlite3_bind_double(stmt_, position, v);
    return *this;
}

Statement& Statement::bindText(int position, const QString& v) {
    if (!stmt_) noStatement();
    if (started_) reset();
    const QByteArray b = v.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since the QByteArray is destroyed on return.
    sqlite3_bind_text(stmt_, position, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindUtf8(int position, std::string_view bytes) {
    if (!stmt_) noStatement();
    if (started_) reset();
    sqlite3_bind_text(stmt_, position, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindBlob(int position, std::string_view bytes) {
    if (!stmt_) noStatement();
    if (started_) reset();
    sqlite3_bind_blob(stmt_, position, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindCurrency(int position, Currency v) { return bindDouble(position, v.toDouble()); }

Statement& Statement::bindColumn(int position, const Statement& source, int column) {
    if (!stmt_ || !source.stmt_) noStatement();
    if (started_) reset();
    // Copies the value of the source statement's column in its current row, so the source must be
    // positioned on a row.
    sqlite3_bind_value(stmt_, position, sqlite3_column_value(source.stmt_, column));
    return *this;
}

Statement& Statement::bindAll(const Params& params) {
    if (!stmt_) noStatement();
    if (started_) reset();
    int positional = 0;
    db_->bindParams(stmt_, params, &positional);
    return *this;
}

void Statement::clearBindings() {
    if (!stmt_) return;
    if (started_) reset();
    sqlite3_clear_bindings(stmt_);
}

int Statement::parameterCount() const { return stmt_ ? sqlite3_bind_parameter_count(stmt_) : 0; }

// ---- the current row ----------------------------------------------------------------------------

int Statement::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

QString Statement::columnName(int i) const {
    return stmt_ ? QString::fromUtf8(sqlite3_column_name(stmt_, i)) : QString();
}

int Statement::columnIndex(QAnyStringView name) const {
    return stmt_ ? info_->columnIndex(stmt_, name) : -1;
}

int Statement::mustIndex(QAnyStringView name) const {
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("フィールド %1 が見つかりません。").arg(name.toString()), DbError::Kind::NoSuchField);
    return i;
}

QString Statement::declaredType(int i) const {
    const char* t = stmt_ ? sqlite3_column_decltype(stmt_, i) : nullptr;
    return t ? QString::fromUtf8(t) : QString();
}

Statement::Stored Statement::stored(int i) const {
    switch (stmt_ ? sqlite3_column_type(stmt_, i) : SQLITE_NULL) {
    case SQLITE_INTEGER: return Stored::Integer;
    case SQLITE_FLOAT: return Stored::Real;
    case SQLITE_TEXT: return Stored::Text;
    case SQLITE_BLOB: return Stored::Blob;
    default: return Stored::Null;
    }
}

QVariant Statement::value(int i) const { return stmt_ ? columnValue(stmt_, i) : QVariant(); }
bool Statement::isNull(int i) const { return !stmt_ || sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

qint64 Statement::toInt(int i) const {
    if (!stmt_) return 0;
    // A REAL column is rounded to the nearest integer rather than truncated, e.g. 2.5 gives 3 and
    // 2.4 gives 2.
    if (sqlite3_column_type(stmt_, i) == SQLITE_FLOAT) return std::llround(sqlite3_column_double(stmt_, i));
    return sqlite3_column_int64(stmt_, i);
}

double Statement::toDouble(int i) const { return stmt_ ? sqlite3_column_double(stmt_, i) : 0.0; }

QString Statement::toString(int i) const {
    if (!stmt_) return QString();
    // REAL values are formatted with FloatToStr, so they read like the program's other float text
    // rather than SQLite's own formatting.
    if (sqlite3_column_type(stmt_, i) == SQLITE_FLOAT)
        return pel::text::FloatToStr(sqlite3_column_double(stmt_, i));
    return sqliteText(stmt_, i);
}

std::string_view Statement::utf8(int i) const {
    if (!stmt_) return {};
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    // The view points into SQLite's buffer and is valid only until the next step, reset or close.
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(stmt_, i))) : std::string_view();
}

QDate Statement::toDate(int i) const {
    if (isNull(i)) return QDate();
    // The stored form 'YYYY-MM-DD' (perhaps with a time after it) read straight from its bytes;
    // anything else as before.
    if (sqlite3_column_type(stmt_, i) == SQLITE_TEXT) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        const int n = sqlite3_column_bytes(stmt_, i);
        auto digits = [p](int from, int count) {
            int v = 0;
            for (int k = from; k < from + count; ++k) {
                if (p[k] < '0' || p[k] > '9') return -1;
                v = v * 10 + (p[k] - '0');
            }
            return v;
        };
        // Exactly ten bytes in the form YYYY-MM-DD are parsed without building a QString. A longer
        // text fails the length check and takes the fallback below, which reads its first ten
        // characters as ISO and then tries yyyy/MM/dd.
        if (n == 10 && p[4] == '-' && p[7] == '-') {
            const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
            if (y >= 0 && m >= 0 && d >= 0) return QDate(y, m, d);
        }
    }
    QString s = sqliteText(stmt_, i);
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy/MM/dd"));
    return d;
}

Currency Statement::toCurrency(int i) const {
    if (isNull(i)) return Currency();
    // An integer is taken as whole yen exactly; any other storage goes through a double.
    if (sqlite3_column_type(stmt_, i) == SQLITE_INTEGER) return Currency::fromYen(sqlite3_column_int64(stmt_, i));
    return Currency::fromDouble(sqlite3_column_double(stmt_, i));
}

}  // namespace pel::db
