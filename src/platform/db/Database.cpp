#include "platform/db/Database.h"

#include "platform/db/Dataset.h"

#include "platform/text/Cp932.h"
#include "platform/text/Format.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace pel::db {

namespace {

QString lower(const QString& s) { return s.toLower(); }

QString sqliteText(sqlite3_stmt* st, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, i)) : QString();
}

QVariant columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER: return QVariant::fromValue<qlonglong>(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    case SQLITE_TEXT: return sqliteText(st, i);
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(st, i);
        return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(st, i));
    }
    default: return QVariant();
    }
}

void bindValue(sqlite3_stmt* st, int idx, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, idx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: sqlite3_bind_int64(st, idx, v.toLongLong()); return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: sqlite3_bind_int64(st, idx, qint64(v.toULongLong())); return;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(st, idx, v.toDouble()); return;
    case QMetaType::QDate: {
        QByteArray b = v.toDate().toString(Qt::ISODate).toUtf8();
        sqlite3_bind_text(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        QByteArray b = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: break;
    }
    if (v.canConvert<Currency>() && v.metaType() == QMetaType::fromType<Currency>()) {
        sqlite3_bind_double(st, idx, v.value<Currency>().toDouble());
        return;
    }
    QByteArray b = v.toString().toUtf8();
    sqlite3_bind_text(st, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

bool isBlankTail(const char* p) {
    // Blanks, semicolons and comments only.
    while (*p) {
        if (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == ';') { ++p; continue; }
        if (p[0] == '-' && p[1] == '-') { while (*p && *p != '\n') ++p; continue; }
        if (p[0] == '/' && p[1] == '*') {
            p += 2;
            while (*p && !(p[0] == '*' && p[1] == '/')) ++p;
            if (*p) p += 2;
            continue;
        }
        return false;
    }
    return true;
}

// FNV-1a of the lower-case table name: the byte of the lock file that stands for the table. The
// same in every process (Qt's qHash is seeded per process).
off_t lockOffset(const QString& table) {
    QByteArray b = table.toLower().toUtf8();
    quint64 h = 1469598103934665603ULL;
    for (char c : b) { h ^= quint8(c); h *= 1099511628211ULL; }
    return off_t(h & ((quint64(1) << 40) - 1)) + 1;
}

bool ofdLock(int fd, short type, off_t offset) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    fl.l_pid = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

// Text of a stored value the way a field's AsString shows it.
QString storedAsText(const FieldDef& f, const QVariant& stored) {
    QVariant v = Database::fromStorage(f, stored);
    if (!v.isValid() || v.isNull()) return QString();
    switch (f.type) {
    case FieldType::Date: return dateText(v.toDate());
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Money: return Currency::fromDouble(v.toDouble()).toString();
    case FieldType::Float: return pel::text::FloatToStr(v.toDouble());
    default: return v.toString();
    }
}

}  // namespace

// ---- Params -------------------------------------------------------------------------------------

Params::Params(std::initializer_list<QVariant> positional) : positional_(positional) {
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

// ---- Query --------------------------------------------------------------------------------------

Query::Query(Database* db, sqlite3_stmt* stmt, bool cached, QString sql)
    : db_(db), stmt_(stmt), cached_(cached), sql_(std::move(sql)) {}

Query::Query(Query&& o) noexcept
    : db_(std::exchange(o.db_, nullptr)), stmt_(std::exchange(o.stmt_, nullptr)), cached_(o.cached_),
      sql_(std::move(o.sql_)) {}

Query& Query::operator=(Query&& o) noexcept {
    if (this != &o) {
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
    if (rc == SQLITE_DONE) {
        db_->bumpWritten(stmt_);
        close();
        return false;
    }
    Database* db = db_;
    close();
    db->fail(rc, sql_);
}

int Query::columnCount() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

QString Query::columnName(int i) const {
    return stmt_ ? QString::fromUtf8(sqlite3_column_name(stmt_, i)) : QString();
}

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
    if (sqlite3_column_type(stmt_, i) == SQLITE_FLOAT) return std::llround(sqlite3_column_double(stmt_, i));
    return sqlite3_column_int64(stmt_, i);
}
double Query::toDouble(int i) const { return stmt_ ? sqlite3_column_double(stmt_, i) : 0.0; }
QString Query::toString(int i) const {
    if (!stmt_) return QString();
    if (sqlite3_column_type(stmt_, i) == SQLITE_FLOAT)
        return pel::text::FloatToStr(sqlite3_column_double(stmt_, i));
    return sqliteText(stmt_, i);
}
QDate Query::toDate(int i) const {
    if (isNull(i)) return QDate();
    QString s = sqliteText(stmt_, i);
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy/MM/dd"));
    return d;
}
Currency Query::toCurrency(int i) const {
    if (isNull(i)) return Currency();
    if (sqlite3_column_type(stmt_, i) == SQLITE_INTEGER) return Currency::fromYen(sqlite3_column_int64(stmt_, i));
    return Currency::fromDouble(sqlite3_column_double(stmt_, i));
}

// ---- Database: open and close -------------------------------------------------------------------

Database::Database() = default;

Database::~Database() {
    try {
        close();
    } catch (...) {
    }
}

QString Database::filePath() const { return folder_.isEmpty() ? QString() : folder_ + "/" + FileName; }

void Database::requireOpen() const {
    if (!db_) throw DbError(QStringLiteral("データベースが開かれていません。"), DbError::Kind::State);
}

void Database::open(const QString& folder, const OpenOptions& options) {
    close();
    QString dir = QDir::cleanPath(folder);
    if (!options.readOnly && options.create) QDir().mkpath(dir);
    const QString path = dir + "/" + FileName;
    if (options.readOnly && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("データベースがありません: %1").arg(path), DbError::Kind::NoSuchTable);
    int flags = options.readOnly ? SQLITE_OPEN_READONLY
                                 : (SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0));
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
        sqlite3_close_v2(h);
        throw DbError(QStringLiteral("データベースを開けません: %1 (%2)").arg(path, msg), DbError::Kind::General, rc);
    }
    db_ = h;
    folder_ = dir;
    readOnly_ = openedReadOnly_ = options.readOnly;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db_, options.busyTimeoutMs);
    sqlite3_set_authorizer(db_, &Database::authorizer, this);
    try {
        // Never WAL: data folders may lie on a network share.
        if (!options.readOnly) exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        exec(options.fullSync ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=NORMAL"));
        exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
        // Touch the schema so that a file that is not a database fails here, not later.
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    } catch (...) {
        close();
        throw;
    }
    const QByteArray lockPath = QString(dir + "/" + LockFileName).toLocal8Bit();
    lockFd_ = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (lockFd_ < 0) lockFd_ = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
}

void Database::close() {
    // A handler of a closing dataset may close or delete another: hold them by guarded pointers.
    QList<QPointer<Dataset>> open;
    for (Dataset* ds : std::as_const(datasets_)) open << QPointer<Dataset>(ds);
    for (const QPointer<Dataset>& ds : open)
        if (ds) ds->close();
    datasets_.clear();
    if (lockFd_ >= 0) {
        ::close(lockFd_);  // gives up every lock of this description
        lockFd_ = -1;
    }
    sharedCount_.clear();
    exclusive_.clear();
    if (!db_) return;
    for (sqlite3_stmt* st : std::as_const(cache_)) sqlite3_finalize(st);
    cache_.clear();
    info_.clear();
    // Statements still held by open Query objects are finalised by close_v2 once they go.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    folder_.clear();
    savepointDepth_ = 0;
    ++generation_;
}

void Database::setReadOnly(bool readOnly) {
    requireOpen();
    if (!readOnly && openedReadOnly_)
        throw DbError(QStringLiteral("読み取り専用で開いたデータベースは書き込み可能にできません。"), DbError::Kind::ReadOnly);
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    flushStatements();
}

void Database::setWriteGuard(WriteGuard guard, const QString& message) {
    guard_ = std::move(guard);
    guardMessage_ = message;
    flushStatements();
}

void Database::refreshWriteGuard() { flushStatements(); }

void Database::flushStatements() {
    ++generation_;
    for (sqlite3_stmt* st : std::as_const(cache_)) {
        info_.remove(st);
        sqlite3_finalize(st);
    }
    cache_.clear();
}

// ---- authorizer ---------------------------------------------------------------------------------

int Database::authorizer(void* p, int action, const char* a, const char* b, const char* dbName, const char*) {
    auto* self = static_cast<Database*>(p);
    const char* table = nullptr;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_VIEW: table = a; break;
    case SQLITE_ALTER_TABLE: table = b; dbName = a; break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER: table = b; break;
    case SQLITE_PRAGMA:
        // A pragma that sets something may write the file (user_version, journal_mode ...).
        if (self->readOnly_ && b) {
            const QByteArray name = QByteArray(a).toLower();
            if (name != "busy_timeout" && name != "cache_size" && name != "temp_store" && name != "synchronous" &&
                name != "trusted_schema" && name != "table_info" && name != "index_list" && name != "index_info")
                return SQLITE_DENY;
        }
        return SQLITE_OK;
    default: return SQLITE_OK;
    }
    if (!table) return SQLITE_OK;
    const QByteArray db = dbName ? QByteArray(dbName) : QByteArray("main");
    if (db == "temp") return SQLITE_OK;
    const QString t = QString::fromUtf8(table);
    // SQLite's own tables: real writes to them come only with a statement that is itself checked
    // (DDL, an insert into an AUTOINC table); declaring a pragma table reports one as well.
    if (t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) return SQLITE_OK;
    const bool internal = t.compare(QLatin1String("_meta"), Qt::CaseInsensitive) == 0;
    if (self->readOnly_) {
        self->refused_ = t;
        return SQLITE_DENY;
    }
    if (db != "main") return SQLITE_OK;
    if (internal) return SQLITE_OK;
    if (self->guard_ && !self->guard_(t)) {
        self->refused_ = t;
        return SQLITE_DENY;
    }
    if (self->collecting_) self->collecting_->insert(lower(t));
    return SQLITE_OK;
}

// ---- statements ---------------------------------------------------------------------------------

sqlite3_stmt* Database::prepare(const QByteArray& utf8, int offset, int* next, bool* cached) {
    requireOpen();
    *cached = false;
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
    QSet<QString> written;
    collecting_ = &written;
    refused_.clear();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v3(db_, start, int(utf8.size()) - offset, SQLITE_PREPARE_PERSISTENT, &st, &tail);
    collecting_ = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(rc, QString::fromUtf8(start));
    }
    *next = tail ? int(tail - utf8.constData()) : int(utf8.size());
    if (!st) return nullptr;  // only a comment
    StmtInfo info;
    info.written = std::move(written);
    info.generation = generation_;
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
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto it = info_.find(stmt);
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
            int pos = (nm && nm[1]) ? atoi(nm + 1) - 1 : (*positionalUsed)++;
            if (pos >= 0 && pos < params.positional().size()) bindValue(st, i, params.positional()[pos]);
            else sqlite3_bind_null(st, i);
            continue;
        }
        QString name = QString::fromUtf8(nm);
        name[0] = QLatin1Char(':');
        bool found = false;
        for (const auto& [k, v] : params.named()) {
            if (k.compare(name, Qt::CaseInsensitive) == 0) {
                bindValue(st, i, v);
                found = true;
                break;
            }
        }
        if (!found) sqlite3_bind_null(st, i);
    }
}

void Database::tableChanged(const QString& table) { bumpTable(table); }

void Database::bumpTable(const QString& table) {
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
    return versions_.value(lower(table)) + rollbacks_;
}

void Database::fail(int rc, const QString& context) const {
    const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
    const int primary = rc & 0xff;
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
        throw DbError(QStringLiteral("キーが重複しています。(%1)").arg(msg), DbError::Kind::DuplicateKey, rc);
    if (primary == SQLITE_AUTH) {
        if (readOnly_)
            throw DbError(QStringLiteral("読み取り専用のため書き込みできません。(%1)").arg(refused_), DbError::Kind::ReadOnly, rc);
        QString text = guardMessage_.isEmpty() ? QStringLiteral("このデータには書き込みできません。(%1)") : guardMessage_;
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
    if (!isBlankTail(utf8.constData() + next)) {
        release(st, cached);
        throw DbError(QStringLiteral("問い合わせには一つの SELECT 文だけを指定してください。"), DbError::Kind::General);
    }
    bindParams(st, params, &positional);
    return Query(this, st, cached, sql);
}

QVariant Database::scalar(const QString& sql, const Params& params) {
    Query q = query(sql, params);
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
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

void Database::attach(const QString& folder, const QString& alias, bool readOnly) {
    QString path = QDir::cleanPath(folder) + "/" + FileName;
    if (readOnly) {
        QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + "?mode=ro";
        // URIs must be enabled per connection; fall back to a plain attach when they are not.
        exec("ATTACH DATABASE ? AS " + quoteIdent(alias), Params{uri});
    } else {
        exec("ATTACH DATABASE ? AS " + quoteIdent(alias), Params{path});
    }
}

void Database::detach(const QString& alias) { exec("DETACH DATABASE " + quoteIdent(alias)); }

bool Database::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

// ---- transactions -------------------------------------------------------------------------------

Transaction::Transaction(Database& db, Mode mode) : db_(db) {
    db_.requireOpen();
    if (db_.inTransaction()) {
        savepoint_ = QStringLiteral("pel_sp_%1").arg(++db_.savepointDepth_);
        db_.exec("SAVEPOINT " + savepoint_);
    } else {
        const bool immediate = mode == Mode::Immediate && !db_.readOnly_;
        db_.exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    }
    active_ = true;
}

Transaction::~Transaction() {
    if (!active_) return;
    try {
        rollback();
    } catch (...) {
    }
}

void Transaction::commit() {
    if (!active_) throw DbError(QStringLiteral("トランザクションは終了しています。"), DbError::Kind::State);
    if (savepoint_.isEmpty()) {
        db_.exec(QStringLiteral("COMMIT"));
    } else {
        db_.exec("RELEASE " + savepoint_);
        --db_.savepointDepth_;
    }
    active_ = false;
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    ++db_.rollbacks_;
    ++db_.anyChange_;
    if (savepoint_.isEmpty()) {
        db_.savepointDepth_ = 0;
        if (db_.inTransaction()) db_.exec(QStringLiteral("ROLLBACK"));
    } else {
        --db_.savepointDepth_;
        if (db_.inTransaction()) db_.exec("ROLLBACK TO " + savepoint_ + "; RELEASE " + savepoint_);
    }
}

// ---- tables -------------------------------------------------------------------------------------

QStringList Database::tableNames() const {
    auto* self = const_cast<Database*>(this);
    QStringList out;
    Query q = self->query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "AND name <> '_meta' ORDER BY name"));
    while (q.next()) out << q.toString(0);
    return out;
}

QString Database::storedTableName(const QString& table) const {
    auto* self = const_cast<Database*>(this);
    return self->scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                        Params{table})
        .toString();
}

bool Database::tableExists(const QString& table) const { return !storedTableName(table).isEmpty(); }

void Database::ensureMeta() {
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS _meta (name TEXT PRIMARY KEY COLLATE NOCASE, format TEXT)"));
}

void Database::createTable(const TableDef& def) {
    requireOpen();
    if (def.fields.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 にフィールドがありません。").arg(def.name), DbError::Kind::General);
    const bool existed = tableExists(def.name);
    // An AUTOINC field that is the whole key becomes SQLite's own autoincrement row id.
    const bool autoKey = def.key.size() == 1 && def.field(def.key[0]) &&
                         def.field(def.key[0])->type == FieldType::AutoInc;
    QStringList cols;
    for (const FieldDef& f : def.fields) {
        if (autoKey && f.name.compare(def.key[0], Qt::CaseInsensitive) == 0)
            cols << quoteIdent(f.name) + " INTEGER PRIMARY KEY AUTOINCREMENT";
        else
            cols << quoteIdent(f.name) + " " + f.declaredType();
    }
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
    Transaction tr(*this);
    exec("CREATE TABLE IF NOT EXISTS " + quoteIdent(def.name) + " (" + cols.join(", ") + ")");
    // AUTOINC fields outside the key are numbered by a trigger when written empty.
    for (const FieldDef& f : def.fields) {
        if (f.type != FieldType::AutoInc || (autoKey && f.name.compare(def.key[0], Qt::CaseInsensitive) == 0)) continue;
        const QString trig = quoteIdent(def.name + "_autoinc_" + f.name);
        const QString t = quoteIdent(def.name), c = quoteIdent(f.name);
        exec("CREATE TRIGGER IF NOT EXISTS " + trig + " AFTER INSERT ON " + t + " WHEN NEW." + c +
             " IS NULL BEGIN UPDATE " + t + " SET " + c + " = (SELECT COALESCE(MAX(" + c + "),0)+1 FROM " + t +
             ") WHERE rowid = NEW.rowid; END");
    }
    for (const IndexDef& ix : def.indexes) createIndex(def.name, ix);
    if (!existed) setFormatVersion(def.name, CurrentFormat);
    tr.commit();
    bumpTable(def.name);
}

void Database::createIndex(const QString& table, const IndexDef& index) {
    QStringList f;
    for (const QString& x : index.fields) f << quoteIdent(x);
    exec(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
             .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdent(table + "_" + index.name),
                  quoteIdent(table), f.join(",")));
}

void Database::dropIndex(const QString& table, const QString& index) {
    exec("DROP INDEX IF EXISTS " + quoteIdent(table + "_" + index));
}

void Database::dropTable(const QString& table) {
    requireOpen();
    Transaction tr(*this);
    exec("DROP TABLE IF EXISTS " + quoteIdent(table));
    if (tableExists(QStringLiteral("_meta"))) exec(QStringLiteral("DELETE FROM _meta WHERE name=?"), Params{table});
    tr.commit();
    bumpTable(table);
}

void Database::emptyTable(const QString& table) {
    if (!tableExists(table))
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table), DbError::Kind::NoSuchTable);
    exec("DELETE FROM " + quoteIdent(table));
    bumpTable(table);
}

void Database::renameTable(const QString& from, const QString& to) {
    requireOpen();
    const QString stored = storedTableName(from);
    if (stored.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(from), DbError::Kind::NoSuchTable);
    if (stored == to) return;
    if (stored.compare(to, Qt::CaseInsensitive) != 0 && tableExists(to))
        throw DbError(QStringLiteral("テーブル %1 は既にあります。").arg(to), DbError::Kind::General);
    const TableDef def = tableDef(stored);
    const QString format = formatVersion(stored);
    Transaction tr(*this);
    for (const IndexDef& ix : def.indexes) exec("DROP INDEX IF EXISTS " + quoteIdent(stored + "_" + ix.name));
    // SQLite refuses a rename that only changes case; go through a scratch name.
    if (stored.compare(to, Qt::CaseInsensitive) == 0) {
        const QString tmp = stored + "_pel_rename";
        exec("ALTER TABLE " + quoteIdent(stored) + " RENAME TO " + quoteIdent(tmp));
        exec("ALTER TABLE " + quoteIdent(tmp) + " RENAME TO " + quoteIdent(to));
    } else {
        exec("ALTER TABLE " + quoteIdent(stored) + " RENAME TO " + quoteIdent(to));
    }
    for (const IndexDef& ix : def.indexes) createIndex(to, ix);
    if (tableExists(QStringLiteral("_meta"))) exec(QStringLiteral("DELETE FROM _meta WHERE name=?"), Params{stored});
    setFormatVersion(to, format);
    tr.commit();
    bumpTable(stored);
    bumpTable(to);
}

void Database::copyTable(const QString& from, const QString& to, Database* target) {
    Database& dst = target ? *target : *this;
    if (dst.tableExists(to))
        throw DbError(QStringLiteral("テーブル %1 は既にあります。").arg(to), DbError::Kind::General);
    TableDef def = tableDef(from);
    const QString format = formatVersion(from);
    def.name = to;
    Transaction tr(dst);
    dst.createTable(def);
    dst.setFormatVersion(to, format);
    QStringList cols, marks;
    for (const FieldDef& f : def.fields) {
        cols << quoteIdent(f.name);
        marks << QStringLiteral("?");
    }
    if (&dst == this) {
        exec("INSERT INTO " + quoteIdent(to) + " (" + cols.join(",") + ") SELECT " + cols.join(",") + " FROM " +
             quoteIdent(from) + " ORDER BY rowid");
    } else {
        const QString ins = "INSERT INTO " + quoteIdent(to) + " (" + cols.join(",") + ") VALUES (" + marks.join(",") + ")";
        Query q = query("SELECT " + cols.join(",") + " FROM " + quoteIdent(from) + " ORDER BY rowid");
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

void Database::createTableLike(const QString& table, const Database& source, const QString& sourceTable) {
    if (tableExists(table)) return;
    TableDef def = source.tableDef(sourceTable);
    def.name = table;
    createTable(def);
}

void Database::addColumn(const QString& table, const FieldDef& field) {
    exec("ALTER TABLE " + quoteIdent(table) + " ADD COLUMN " + quoteIdent(field.name) + " " + field.declaredType());
    bumpTable(table);
}

QStringList Database::addMissingColumns(const TableDef& def) {
    const QList<FieldDef> have = fields(def.name);
    QStringList added;
    Transaction tr(*this);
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

QList<FieldDef> Database::fields(const QString& table) const {
    return tableDef(table).fields;
}

std::optional<FieldDef> Database::field(const QString& table, const QString& name) const {
    for (const FieldDef& f : fields(table))
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return f;
    return std::nullopt;
}

int Database::fieldWidth(const QString& table, const QString& name) const {
    auto f = field(table, name);
    return f ? f->byteWidth() : -1;
}

TableDef Database::tableDef(const QString& table) const {
    auto* self = const_cast<Database*>(this);
    TableDef def;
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
            const int pkPos = int(q.toInt(2));
            if (pkPos > 0) pk.append({pkPos, f.name});
            def.fields << f;
        }
    }
    std::sort(pk.begin(), pk.end());
    for (const auto& p : pk) def.key << p.second;
    if (autoincrement && def.key.size() == 1) {
        int i = def.fieldIndex(def.key[0]);
        if (i >= 0 && def.fields[i].type == FieldType::Integer) def.fields[i].type = FieldType::AutoInc;
    }
    QList<std::pair<QString, bool>> ixs;
    {
        Query q = self->query(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin='c' ORDER BY name"),
                              Params{def.name});
        while (q.next()) ixs.append({q.toString(0), q.toInt(1) != 0});
    }
    for (const auto& [name, unique] : ixs) {
        IndexDef ix;
        ix.unique = unique;
        ix.name = name;
        const QString prefix = def.name + "_";
        if (name.startsWith(prefix, Qt::CaseInsensitive)) ix.name = name.mid(prefix.size());
        Query q = self->query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), Params{name});
        while (q.next()) ix.fields << q.toString(0);
        def.indexes << ix;
    }
    return def;
}

qint64 Database::rowCount(const QString& table) const {
    auto* self = const_cast<Database*>(this);
    return self->scalar("SELECT count(*) FROM " + quoteIdent(table)).toLongLong();
}

// ---- rebuild by copy ----------------------------------------------------------------------------

void Database::rebuildByCopy(const QString& table, const std::function<void()>& create,
                             const FieldErrorHandler& onFieldError) {
    requireOpen();
    const QString stored = storedTableName(table);
    if (stored.isEmpty())
        throw DbError(QStringLiteral("テーブル %1 がありません。").arg(table), DbError::Kind::NoSuchTable);
    Transaction tr(*this);
    dropTable(RebuildScratchTable);
    renameTable(stored, RebuildScratchTable);
    if (create) create();
    if (!tableExists(stored))
        throw DbError(QStringLiteral("テーブル %1 を作成できませんでした。").arg(stored), DbError::Kind::General);
    copyRowsByName(RebuildScratchTable, stored, onFieldError);
    tr.commit();
}

int Database::copyRowsByName(const QString& from, const QString& to, const FieldErrorHandler& onFieldError) {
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
        pairs.append({int(srcCols.size()), src.fields[si], d});
        srcCols << quoteIdent(src.fields[si].name);
        dstCols << quoteIdent(d.name);
        marks << QStringLiteral("?");
    }
    if (pairs.isEmpty()) return 0;
    const QString ins = "INSERT INTO " + quoteIdent(dst.name) + " (" + dstCols.join(",") + ") VALUES (" +
                        marks.join(",") + ")";
    Transaction tr(*this);
    Query q = query("SELECT " + srcCols.join(",") + " FROM " + quoteIdent(src.name) + " ORDER BY rowid");
    int copied = 0;
    while (q.next()) {
        QVariantList row;
        row.reserve(pairs.size());
        for (const Pair& p : pairs) {
            const QVariant stored = q.value(p.srcIndex);
            try {
                const bool sameKind = p.srcField.type == p.dstField.type ||
                                      (p.srcField.isText() && p.dstField.isText());
                if (sameKind || p.dstField.type == FieldType::Blob)
                    row << toStorage(p.dstField, fromStorage(p.srcField, stored));
                else
                    row << toStorage(p.dstField, storedAsText(p.srcField, stored));
            } catch (const DbError& e) {
                row << QVariant();
                if (onFieldError) onFieldError(p.dstField.name, e.message());
            }
        }
        exec(ins, Params(row));
        ++copied;
    }
    tr.commit();
    bumpTable(dst.name);
    return copied;
}

// ---- format marker ------------------------------------------------------------------------------

QString Database::formatVersion(const QString& table) const {
    if (!tableExists(table)) return QString();
    if (!tableExists(QStringLiteral("_meta"))) return QString::fromLatin1(CurrentFormat);
    auto* self = const_cast<Database*>(this);
    QVariant v = self->scalar(QStringLiteral("SELECT format FROM _meta WHERE name=?"), Params{table});
    return v.isNull() ? QString::fromLatin1(CurrentFormat) : v.toString();
}

void Database::setFormatVersion(const QString& table, const QString& version) {
    ensureMeta();
    exec(QStringLiteral("INSERT INTO _meta (name, format) VALUES (?, ?) "
                        "ON CONFLICT(name) DO UPDATE SET format=excluded.format"),
         Params{table, version});
}

// ---- locks --------------------------------------------------------------------------------------

bool Database::acquireShared(const QString& table) {
    const QString key = lower(table);
    int& n = sharedCount_[key];
    if (n == 0 && lockFd_ >= 0 && !exclusive_.contains(key)) {
        if (!ofdLock(lockFd_, F_RDLCK, lockOffset(key))) {
            if (errno == EAGAIN || errno == EACCES) {
                sharedCount_.remove(key);
                return false;
            }
            // A lock file on a file system without locks: go on without the emulation.
        }
    }
    ++n;
    return true;
}

void Database::releaseShared(const QString& table) {
    const QString key = lower(table);
    auto it = sharedCount_.find(key);
    if (it == sharedCount_.end()) return;
    if (--it.value() > 0) return;
    sharedCount_.erase(it);
    if (lockFd_ >= 0 && !exclusive_.contains(key)) ofdLock(lockFd_, F_UNLCK, lockOffset(key));
}

ExclusiveLock Database::tryExclusive(const QString& table) {
    requireOpen();
    const QString key = lower(table);
    if (exclusive_.contains(key)) return ExclusiveLock();
    if (lockFd_ >= 0 && !ofdLock(lockFd_, F_WRLCK, lockOffset(key))) return ExclusiveLock();
    exclusive_.insert(key);
    return ExclusiveLock(this, key);
}

void Database::releaseExclusive(const QString& table) {
    const QString key = lower(table);
    if (!exclusive_.remove(key)) return;
    if (lockFd_ < 0) return;
    ofdLock(lockFd_, sharedCount_.value(key) > 0 ? F_RDLCK : F_UNLCK, lockOffset(key));
}

ExclusiveLock& ExclusiveLock::operator=(ExclusiveLock&& o) noexcept {
    if (this != &o) {
        release();
        db_ = std::exchange(o.db_, nullptr);
        table_ = o.table_;
    }
    return *this;
}

void ExclusiveLock::release() {
    if (db_) db_->releaseExclusive(table_);
    db_ = nullptr;
}

// ---- maintenance --------------------------------------------------------------------------------

void Database::backupTo(const QString& folder) const {
    requireOpen();
    const QString dir = QDir::cleanPath(folder);
    QDir().mkpath(dir);
    const QString path = dir + "/" + FileName;
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(filePath()).absoluteFilePath())
        throw DbError(QStringLiteral("コピー先がコピー元と同じです。"), DbError::Kind::General);
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(dest);
        throw DbError(QStringLiteral("コピー先を開けません: %1").arg(path), DbError::Kind::General, rc);
    }
    sqlite3_busy_timeout(dest, 5000);
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", db_, "main");
    if (!b) {
        QString msg = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close_v2(dest);
        throw DbError(QStringLiteral("コピーできません: %1").arg(msg), DbError::Kind::General);
    }
    do {
        rc = sqlite3_backup_step(b, 256);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    int rc2 = sqlite3_errcode(dest);
    sqlite3_close_v2(dest);
    if (rc != SQLITE_DONE || (rc2 != SQLITE_OK && rc2 != SQLITE_DONE))
        throw DbError(QStringLiteral("コピーに失敗しました: %1").arg(path), DbError::Kind::General, rc);
}

QStringList Database::integrityCheck() const {
    auto* self = const_cast<Database*>(this);
    QStringList out;
    Query q = self->query(QStringLiteral("PRAGMA integrity_check"));
    while (q.next()) out << q.toString(0);
    if (out.size() == 1 && out[0] == QLatin1String("ok")) out.clear();
    return out;
}

void Database::reindex(const QString& table) {
    exec(table.isEmpty() ? QStringLiteral("REINDEX") : "REINDEX " + quoteIdent(table));
}

void Database::vacuum() {
    requireOpen();
    if (readOnly_) throw DbError(QStringLiteral("読み取り専用のため最適化できません。"), DbError::Kind::ReadOnly);
    exec(QStringLiteral("VACUUM"));
    // VACUUM may renumber the row ids of tables without an integer key: every dataset reads its
    // rows again.
    ++rollbacks_;
    ++anyChange_;
}

// ---- value conversion ---------------------------------------------------------------------------

namespace {

[[noreturn]] void conversionError(const FieldDef& f, const QString& text, const QString& what) {
    throw DbError(QStringLiteral("'%1' は%2として無効です（%3）。").arg(text, what, f.name), DbError::Kind::Conversion);
}

QDate parseDate(const QString& s) {
    static const char* formats[] = {"yyyy/MM/dd", "yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d", "yyyyMMdd", "yyyy.MM.dd"};
    for (const char* f : formats) {
        QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid()) return d;
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (dt.isValid()) return dt.date();
    return QDate();
}

qint64 toWhole(const FieldDef& f, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = v.toDouble();
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) conversionError(f, v.toString(), QStringLiteral("整数値"));
        return std::llround(d);
    }
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        bool ok = false;
        qint64 n = s.toLongLong(&ok);
        if (!ok) {
            // The engine's integer fields take "12" and "+12", not "1.5" or "abc".
            conversionError(f, s, QStringLiteral("整数値"));
        }
        return n;
    }
    default: break;
    }
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().roundYen();
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (!ok) conversionError(f, v.toString(), QStringLiteral("整数値"));
    return n;
}

double toReal(const FieldDef& f, const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toDouble();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (f.type == FieldType::Money) {
            bool ok = false;
            Currency c = Currency::fromString(s, &ok);
            if (!ok) conversionError(f, s, QStringLiteral("数値"));
            return c.toDouble();
        }
        bool ok = false;
        QString t = s;
        t.remove(QLatin1Char(','));
        double d = t.toDouble(&ok);
        if (!ok) conversionError(f, s, QStringLiteral("数値"));
        return d;
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok) conversionError(f, v.toString(), QStringLiteral("数値"));
    return d;
}

}  // namespace

QVariant Database::toStorage(const FieldDef& f, const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QVariant();
    if (v.typeId() == QMetaType::QDate && !v.toDate().isValid()) return QVariant();
    const bool emptyText = v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
    switch (f.type) {
    case FieldType::VarChar:
    case FieldType::Char: {
        QString s;
        if (v.typeId() == QMetaType::QDate) s = dateText(v.toDate());
        else if (v.typeId() == QMetaType::Bool) s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (v.typeId() == QMetaType::Double) s = pel::text::FloatToStr(v.toDouble());
        else if (v.metaType() == QMetaType::fromType<Currency>()) s = v.value<Currency>().toString();
        else s = v.toString();
        // VARCHAR(n) is n bytes of CP932: the engine keeps only what fits, never half a character.
        if (f.size > 0) s = pel::text::leftCp932Bytes(s, f.size);
        return s;
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        if (emptyText) return QVariant();
        qint64 n = toWhole(f, v);
        const qint64 lo = f.type == FieldType::SmallInt ? -32768 : INT_MIN;
        const qint64 hi = f.type == FieldType::SmallInt ? 32767 : INT_MAX;
        if (n < lo || n > hi)
            throw DbError(QStringLiteral("値 %1 はフィールド %2 の範囲外です。").arg(n).arg(f.name), DbError::Kind::Conversion);
        return QVariant::fromValue<qlonglong>(n);
    }
    case FieldType::Money:
        if (emptyText) return QVariant();
        return roundMoney(toReal(f, v));
    case FieldType::Float:
        if (emptyText) return QVariant();
        return toReal(f, v);
    case FieldType::Date: {
        if (emptyText) return QVariant();
        QDate d;
        if (v.typeId() == QMetaType::QDate) d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime) d = v.toDateTime().date();
        else d = parseDate(v.toString().trimmed());
        if (!d.isValid()) conversionError(f, v.toString(), QStringLiteral("日付"));
        return d.toString(Qt::ISODate);
    }
    case FieldType::Boolean: {
        if (emptyText) return QVariant();
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            if (s == "true" || s == "t" || s == "1" || s == "yes" || s == "y") return QVariant::fromValue<qlonglong>(1);
            if (s == "false" || s == "f" || s == "0" || s == "no" || s == "n") return QVariant::fromValue<qlonglong>(0);
            conversionError(f, v.toString(), QStringLiteral("論理値"));
        }
        if (v.typeId() == QMetaType::Double) return QVariant::fromValue<qlonglong>(v.toDouble() != 0.0 ? 1 : 0);
        return QVariant::fromValue<qlonglong>(v.toLongLong() != 0 || v.toBool() ? 1 : 0);
    }
    case FieldType::Blob:
        if (v.typeId() == QMetaType::QByteArray) return v;
        return v.toString().toUtf8();
    }
    return v;
}

QVariant Database::fromStorage(const FieldDef& f, const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) return QVariant();
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        if (stored.typeId() == QMetaType::Double) return QVariant::fromValue<qlonglong>(std::llround(stored.toDouble()));
        return QVariant::fromValue<qlonglong>(stored.toLongLong());
    case FieldType::Money:
    case FieldType::Float: return stored.toDouble();
    case FieldType::Date: {
        const QString s = stored.toString();
        QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (!d.isValid()) d = parseDate(s);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean:
        if (stored.typeId() == QMetaType::QString) {
            const QString s = stored.toString().toLower();
            return s == "true" || s == "t" || s == "1";
        }
        return stored.toLongLong() != 0;
    case FieldType::Blob: return stored.typeId() == QMetaType::QByteArray ? stored : QVariant(stored.toString().toUtf8());
    case FieldType::VarChar:
    case FieldType::Char:
        if (stored.typeId() == QMetaType::Double) return pel::text::FloatToStr(stored.toDouble());
        if (stored.typeId() == QMetaType::QByteArray) return QString::fromUtf8(stored.toByteArray());
        return stored.toString();
    }
    return stored;
}

}  // namespace pel::db
