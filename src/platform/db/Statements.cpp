/*
 * Binds parameters, runs SQL on the connection and reads rows back. Params stores every named
 * value under a leading ':' so that bindParams can match it case-insensitively against the names
 * the SQL declares. Database::prepare either takes a statement from a cache keyed by the whole
 * UTF-8 SQL text or compiles one statement at a time, recording which tables it writes and the
 * current generation. release then resets the statement and either returns it to that cache or
 * finalizes it. exec runs each statement of a script in turn, query allows only one and wraps it
 * in a Query cursor that releases itself at the end of its rows, and fail turns SQLite result
 * codes into DbError kinds.
 */
#include "platform/db/Database.h"

#include "platform/db/DbDetail.h"

#include "platform/text/Format.h"

#include <cmath>

namespace pel::db {

using namespace detail;

// ---- Params -------------------------------------------------------------------------------------

Params::Params(std::initializer_list<QVariant> positional) : positional_(positional) {
    // A lone list or map argument is unpacked. Params{QVariantList{1, 2}} gives two positional
    // values, and Params{QVariantMap{{"a", 1}}} gives no positional value and one named value
    // ":a".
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

// Every stored name starts with ':' whatever prefix it was given. "name", "@name" and "$name" all
// become ":name", so names that differ only in their prefix count as one.
Params& Params::set(const QString& name, const QVariant& v) {
    QString n = name;
    if (!n.startsWith(QLatin1Char(':')) && !n.startsWith(QLatin1Char('@')) && !n.startsWith(QLatin1Char('$')))
        n.prepend(QLatin1Char(':'));
    else
        n[0] = QLatin1Char(':');
    // Setting a name already present (compared case-insensitively) replaces its value in place, so
    // named_ never holds duplicates and keeps first-insertion order.
    for (auto& p : named_) {
        if (p.first.compare(n, Qt::CaseInsensitive) == 0) { p.second = v; return *this; }
    }
    named_.append({n, v});
    return *this;
}

// ---- Query --------------------------------------------------------------------------------------

Query::Query(Database* db, sqlite3_stmt* stmt, bool cached, QString sql)
    : db_(db), stmt_(stmt), cached_(cached), sql_(std::move(sql)) {}

// The moved-from cursor keeps no statement, so its destructor releases nothing.
Query::Query(Query&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), stmt_(std::exchange(o.stmt_, nullptr)), cached_(o.cached_),
      sql_(std::move(o.sql_)) {}

Query& Query::operator=(Query&& o) noexcept {
    if (this != &o) {
        // The statement held before is handed back first, so it is not lost when another takes its
        // place.
        close();
        db_ = std::exchange(o.db_, nullptr);
        stmt_ = std::exchange(o.stmt_, nullptr);
        cached_ = o.cached_;
        sql_ = std::move(o.sql_);
    }
    return *this;
}

Query::~Query() { close(); }

void Query::close() {
    if (stmt_ && db_) db_->release(stmt_, cached_);
    stmt_ = nullptr;
}

bool Query::next() {
    if (!stmt_) return false;
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // At the end of the rows, the versions of the tables this statement writes are bumped before
    // it goes back to the database; the cursor is then closed, so later next() calls return false.
    if (rc == SQLITE_DONE) {
        db_->bumpWritten(stmt_);
        close();
        return false;
    }
    // db_ is kept in a local so the statement can be released before fail throws; fail throws on
    // every path.
    Database* db = db_;
    close();
    db->fail(rc, sql_);
}

int Query::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

QString Query::columnName(int i) const {
    return stmt_ ? QString::fromUtf8(sqlite3_column_name(stmt_, i)) : QString();
}

// Linear, case-insensitive scan that converts each column name on every call.
int Query::columnIndex(const QString& name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int Query::mustIndex(const QString& name) const {
    int i = columnIndex(name);
    if (i < 0) throw DbError(QStringLiteral("フィールド %1 が見つかりません。").arg(name), DbError::Kind::NoSuchField);
    return i;
}

QString Query::declaredType(int i) const {
    const char* t = stmt_ ? sqlite3_column_decltype(stmt_, i) : nullptr;
    return t ? QString::fromUtf8(t) : QString();
}

QVariant Query::value(int i) const { return stmt_ ? columnValue(stmt_, i) : QVariant(); }
QVariant Query::value(const QString& name) const { return value(mustIndex(name)); }
bool Query::isNull(int i) const { return !stmt_ || sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

qint64 Query::toInt(int i) const {
    if (!stmt_) return 0;
    // A REAL is rounded to the nearest integer, half away from zero (2.5 gives 3, -2.5 gives -3),
    // instead of going through SQLite's integer conversion.
    if (sqlite3_column_type(stmt_, i) == SQLITE_FLOAT) return std::llround(sqlite3_column_double(stmt_, i));
    return sqlite3_column_int64(stmt_, i);
}
double Query::toDouble(int i) const { return stmt_ ? sqlite3_column_double(stmt_, i) : 0.0; }
QString Query::toString(int i) const {
    if (!stmt_) return QString();
    // REAL values are formatted by FloatToStr rather than by SQLite's text conversion.
    if (sqlite3_column_type(stmt_, i) == SQLITE_FLOAT)
        return pel::text::FloatToStr(sqlite3_column_double(stmt_, i));
    return sqliteText(stmt_, i);
}
QDate Query::toDate(int i) const {
    if (isNull(i)) return QDate();
    QString s = sqliteText(stmt_, i);
    // Only the first ten characters are read as ISO, so a date followed by a time still parses;
    // slash-separated text fails that and is retried.
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy/MM/dd"));
    return d;
}
Currency Query::toCurrency(int i) const {
    if (isNull(i)) return Currency();
    // Integers go through fromYen; REAL and text values go through SQLite's double conversion.
    if (sqlite3_column_type(stmt_, i) == SQLITE_INTEGER) return Currency::fromYen(sqlite3_column_int64(stmt_, i));
    return Currency::fromDouble(sqlite3_column_double(stmt_, i));
}

// ---- statements ---------------------------------------------------------------------------------

sqlite3_stmt* Database::prepare(const QByteArray& utf8, int offset, int* next, bool* cached) {
    requireOpen();
    *cached = false;
    // Cache keys are whole SQL texts, so lookup only happens at offset 0. A hit is removed from
    // the cache so no two users share one statement, and *next jumps to the end.
    if (offset == 0) {
        auto it = cache_.find(utf8);
        if (it != cache_.end()) {
            sqlite3_stmt* st = it.value();
            cache_.erase(it);
            *cached = true;
            *next = int(utf8.size());
            return st;
        }
    }
    const char* start = utf8.constData() + offset;
    if (isBlankTail(start)) {
        *next = int(utf8.size());
        return nullptr;
    }
    // collecting_ points at the local set only while SQLite compiles, so whatever fills it sees
    // this statement alone. refused_ and droppingTable_ are cleared so state from an earlier
    // prepare does not carry over.
    QSet<QString> written;
    collecting_ = &written;
    refused_.clear();
    droppingTable_ = false;
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db_, start, int(utf8.size()) - offset, SQLITE_PREPARE_PERSISTENT, &st, &tail);
    collecting_ = nullptr;
    if (rc != SQLITE_OK) {
        // A failed compile may still have produced a statement, so it is finalized before fail
        // throws.
        sqlite3_finalize(st);
        fail(rc, QString::fromUtf8(start));
    }
    *next = tail ? int(tail - utf8.constData()) : int(utf8.size());
    // SQLITE_OK with no statement means the text held nothing to run.
    if (!st) return nullptr;  // only a comment
    StmtInfo info;
    info.written = std::move(written);
    // The generation is recorded so that release can finalize statements prepared before it
    // changed.
    info.generation = generation_;
    // Only a statement that is the entire text gets a cache key; the pieces of a multi-statement
    // script are finalized on release.
    if (offset == 0 && isBlankTail(tail ? tail : "")) {
        info.key = utf8;
        *cached = true;
    }
    info_.insert(st, std::move(info));
    return st;
}

void Database::release(sqlite3_stmt* stmt, bool cached) {
    if (!stmt) return;
    if (!db_) {
        sqlite3_finalize(stmt);
        return;
    }
    // Reset and cleared bindings mean a later user of a cached statement starts before the first
    // row with every parameter NULL.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto it = info_.find(stmt);
    // The statement is kept only when it is marked cacheable, keyed, from the current generation,
    // has fewer than two copies of its SQL already cached, and the cache is under 400 statements.
    // So at most two copies of one text are cached; otherwise its info is dropped and it is
    // finalized.
    const bool keep = cached && it != info_.end() && it->generation == generation_ && !it->key.isEmpty() &&
                      cache_.count(it->key) < 2 && cache_.size() < 400;
    if (keep) {
        cache_.insert(it->key, stmt);
    } else {
        if (it != info_.end()) info_.erase(it);
        sqlite3_finalize(stmt);
    }
}

void Database::bindParams(sqlite3_stmt* st, const Params& params, int* positionalUsed) {
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char* nm = sqlite3_bind_parameter_name(st, i);
        if (!nm || nm[0] == '?') {
            // "?NNN" takes positional value NNN (1-based) without moving the counter, while an
            // anonymous "?" takes the next value from *positionalUsed. That counter persists
            // across the statements of one exec, so a script's markers consume the list in order,
            // and values past its end bind NULL.
            int pos = (nm && nm[1]) ? atoi(nm + 1) - 1 : (*positionalUsed)++;
            if (pos >= 0 && pos < params.positional().size()) bindValue(st, i, params.positional()[pos]);
            else sqlite3_bind_null(st, i);
            continue;
        }
        QString name = QString::fromUtf8(nm);
        // The SQL's own prefix (':', '@' or '$') is replaced by ':' to match the form Params
        // stores.
        name[0] = QLatin1Char(':');
        bool found = false;
        for (const auto& [k, v] : params.named()) {
            if (k.compare(name, Qt::CaseInsensitive) == 0) {
                bindValue(st, i, v);
                found = true;
                break;
            }
        }
        // A parameter with no matching name binds NULL; named values the SQL lacks are ignored.
        if (!found) sqlite3_bind_null(st, i);
    }
}

void Database::tableChanged(const QString& table) { bumpTable(table); }

void Database::bumpTable(const QString& table) {
    // Table names are lowercased, so versions are shared case-insensitively; anyChange_ counts
    // changes to any table.
    ++versions_[lower(table)];
    ++anyChange_;
}

void Database::bumpWritten(sqlite3_stmt* stmt) {
    auto it = info_.constFind(stmt);
    if (it == info_.constEnd()) return;
    for (const QString& t : it->written) ++versions_[t];
    if (!it->written.isEmpty()) ++anyChange_;
}

quint64 Database::tableVersion(const QString& table) const {
    // rollbacks_ is added to every table's version, so a change in it moves all of them at once.
    return versions_.value(lower(table)) + rollbacks_;
}

void Database::fail(int rc, const QString& context) const {
    const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    const int primary = rc & 0xff;
    // Extended primary-key and unique codes map to DuplicateKey. After that the low byte picks
    // AUTH, READONLY and BUSY/LOCKED, then the error text picks missing table or field. Anything
    // else is General, with at most 200 characters of the SQL appended.
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
        throw DbError(QStringLiteral("キーが重複しています。(%1)").arg(msg), DbError::Kind::DuplicateKey, rc);
    if (primary == SQLITE_AUTH) {
        if (readOnly_)
            throw DbError(QStringLiteral("読み取り専用のため書き込みできません。(%1)").arg(refused_), DbError::Kind::ReadOnly, rc);
        QString text = guardMessage_.isEmpty() ? QStringLiteral("このデータには書き込みできません。(%1)") : guardMessage_;
        // A guard message may carry %1, which receives the refused names.
        if (text.contains(QLatin1String("%1"))) text = text.arg(refused_);
        throw DbError(text, DbError::Kind::ReadOnly, rc);
    }
    if (primary == SQLITE_READONLY)
        throw DbError(QStringLiteral("読み取り専用のため書き込みできません。(%1)").arg(msg), DbError::Kind::ReadOnly, rc);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbError(QStringLiteral("他のユーザーが使用中です。しばらくしてからやり直してください。(%1)").arg(msg),
                      DbError::Kind::Locked, rc);
    if (msg.startsWith(QLatin1String("no such table")))
        throw DbError(QStringLiteral("テーブルがありません。(%1)").arg(msg), DbError::Kind::NoSuchTable, rc);
    if (msg.startsWith(QLatin1String("no such column")) || msg.contains(QLatin1String("has no column")))
        throw DbError(QStringLiteral("フィールドがありません。(%1)").arg(msg), DbError::Kind::NoSuchField, rc);
    QString ctx = context.simplified();
    if (ctx.size() > 200) ctx = ctx.left(200) + "...";
    throw DbError(QStringLiteral("データベースエラー: %1%2").arg(msg, ctx.isEmpty() ? QString() : " [" + ctx + "]"),
                  DbError::Kind::General, rc);
}

int Database::exec(const QString& sql, const Params& params) {
    requireOpen();
    const QByteArray utf8 = sql.toUtf8();
    int offset = 0, positional = 0, changes = 0;
    // Each statement's rows are stepped through and discarded; changes is read after each
    // statement, so the result is the last statement's count, not a sum.
    while (offset < utf8.size()) {
        int next = 0;
        bool cached = false;
        sqlite3_stmt* st = prepare(utf8, offset, &next, &cached);
        offset = next;
        if (!st) break;
        bindParams(st, params, &positional);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            // The statement goes back to the database before fail throws, so an error does not
            // strand it.
            release(st, cached);
            fail(rc, sql);
        }
        changes = sqlite3_changes(db_);
        bumpWritten(st);
        release(st, cached);
    }
    return changes;
}

Query Database::query(const QString& sql, const Params& params) {
    requireOpen();
    const QByteArray utf8 = sql.toUtf8();
    int next = 0, positional = 0;
    bool cached = false;
    sqlite3_stmt* st = prepare(utf8, 0, &next, &cached);
    if (!st) throw DbError(QStringLiteral("SQL文がありません。"), DbError::Kind::General);
    // Anything but blank text after the first statement is refused, so a cursor always covers
    // exactly one statement.
    if (!isBlankTail(utf8.constData() + next)) {
        release(st, cached);
        throw DbError(QStringLiteral("問い合わせには一つの SELECT 文だけを指定してください。"), DbError::Kind::General);
    }
    bindParams(st, params, &positional);
    return Query(this, st, cached, sql);
}

QVariant Database::scalar(const QString& sql, const Params& params) {
    Query q = query(sql, params);
    // Returns the first column of the first row, or a null QVariant when there are no rows; q's
    // destructor releases a statement that was not stepped to its end.
    if (!q.next()) return QVariant();
    return q.value(0);
}

QList<QVariantList> Database::rows(const QString& sql, const Params& params) {
    Query q = query(sql, params);
    QList<QVariantList> out;
    const int n = q.columnCount();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) row.append(q.value(i));
        out.append(row);
    }
    return out;
}

qint64 Database::lastInsertRowId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

QString Database::quoteIdent(const QString& identifier) {
    QString s = identifier;
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

}  // namespace pel::db
