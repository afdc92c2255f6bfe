#include "platform/db/Database.h"
#include "platform/db/FolderUse.h"
#include "platform/db/LockFile.h"

#include "platform/db/DbDetail.h"

#include "platform/db/Collation.h"
#include "platform/db/Dataset.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <fcntl.h>
#include <unistd.h>

namespace pel::db {

using namespace detail;

// ---- Database: open and close -------------------------------------------------------------------

Database::Database() = default;

Database::~Database() {
    try {
        close();
    } catch (...) {
    }
}

void Database::requireOpen() const {
    if (!db_) throw DbError(QStringLiteral("データベースが開かれていません。"), DbError::Kind::State);
}

void Database::open(const QString& folder, const OpenOptions& options) {
    close();
    const QString dir = QDir::cleanPath(folder);
    if (!options.readOnly && options.create) QDir().mkpath(dir);
    openPath(dir + "/" + FileName, dir, options, true);
}

void Database::openFile(const QString& file, const OpenOptions& options) {
    close();
    const QString path = QDir::cleanPath(file);
    openPath(path, QFileInfo(path).absolutePath(), options, false);
}

namespace {

// Why a database file cannot be opened, in words a user can act on: a link where the file or its
// journal should be, a file or folder this account may not read or write. Empty when none of
// these is found (the engine's own words are kept then).
QString openProblem(const QString& path, const QString& dir, bool readOnly) {
    const QFileInfo file(path), journal(path + QStringLiteral("-journal")), folder(dir);
    if (journal.isSymLink())
        return QStringLiteral("データベースの作業用ファイルの場所にリンクがあるため、データベースを開けません。"
                              "リンクを取り除いてください。\n%1").arg(journal.filePath());
    if (folder.exists() && (!folder.isReadable() || !folder.isExecutable()))
        return QStringLiteral("フォルダを開く権限がないため、データベースを開けません。\n%1").arg(dir);
    if (file.exists() && !file.isReadable())
        return QStringLiteral("データベースファイルを読む権限がないため、開けません。\n%1").arg(path);
    if (!readOnly && file.exists() && !file.isWritable())
        return QStringLiteral("データベースファイルに書き込む権限がないため、開けません。\n%1").arg(path);
    if (!readOnly && folder.exists() && !folder.isWritable())
        return QStringLiteral("フォルダに書き込む権限がないため、データベースを開けません。\n%1").arg(dir);
    return {};
}

}  // namespace

void Database::openPath(const QString& path, const QString& dir, const OpenOptions& options, bool holdFolder) {
    if (options.readOnly && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("データベースがありません: %1").arg(path), DbError::Kind::NoSuchTable);
    // A link where the journal should be would have the engine write (or play back) a file
    // outside the folder: refused before the file is opened.
    if (QFileInfo(path + QStringLiteral("-journal")).isSymLink())
        throw DbError(openProblem(path, dir, options.readOnly), DbError::Kind::General);
    int flags = options.readOnly ? SQLITE_OPEN_READONLY
                                 : (SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0));
    sqlite3* h = nullptr;
    flags |= options.threads ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, flags | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString();
        sqlite3_close_v2(h);
        if (const QString why = openProblem(path, dir, options.readOnly); !why.isEmpty())
            throw DbError(why, DbError::Kind::General, rc);
        throw DbError(QStringLiteral("データベースを開けません: %1 (%2)").arg(path, msg), DbError::Kind::General, rc);
    }
    db_ = h;
    folder_ = dir;
    file_ = path;
    readOnly_ = openedReadOnly_ = options.readOnly;
    threads_ = options.threads;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_timeout(db_, options.busyTimeoutMs);
    sqlite3_set_authorizer(db_, &Database::authorizer, this);
    sqlite3_commit_hook(db_, &Database::onCommit, this);
    sqlite3_rollback_hook(db_, &Database::onRollback, this);
    markedInTx_.clear();
    locksInTx_.clear();
    pastLock_ = options.pastDataLock;
    alone_ = nullptr;
    registerCollations(db_);
    detail::registerRowFeed(db_, &feed_);
    try {
        try {
            // Never WAL: data folders may lie on a network share.
            if (!options.readOnly) exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        } catch (const DbError& e) {
            // The first statement is where a file the engine could open but not use fails.
            if (const QString why = openProblem(path, dir, options.readOnly); !why.isEmpty()) {
                close();
                throw DbError(why, e.kind(), e.sqliteCode());
            }
            throw;
        }
        exec(options.fullSync ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=NORMAL"));
        exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
        // Deleted rows are overwritten, so that replaced password digests of the program folder
        // (and anything else deleted) do not linger in the file's free pages.
        exec(QStringLiteral("PRAGMA secure_delete=ON"));
        // Touch the schema so that a file that is not a database fails here, not later.
        if (options.verify) scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        marked_ = !changeMark().isEmpty();
    } catch (...) {
        // A file found unusable above is refused whatever the options.
        if (options.verify || !db_) {
            close();
            throw;
        }
    }
    if (!holdFolder) return;
    const QByteArray lockPath = QString(dir + "/" + LockFileName).toLocal8Bit();
    locks_.lockFd_ = openLockFile(dir + "/" + LockFileName).fd;
    if (locks_.lockFd_ < 0) locks_.lockFd_ = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    // The folder is in use while it is open; a repair or a restore replacing its file refuses.
    if (!FolderUse::holdShared(locks_.lockFd_)) {
        close();
        throw DbError(FolderUse::inUseMessage(), DbError::Kind::Locked);
    }
}

void Database::close() {
    // A handler of a closing dataset may close or delete another: hold them by guarded pointers.
    QList<QPointer<Dataset>> open;
    for (Dataset* ds : std::as_const(datasets_)) open << QPointer<Dataset>(ds);
    for (const QPointer<Dataset>& ds : open)
        if (ds) ds->close();
    datasets_.clear();
    if (locks_.lockFd_ >= 0) {
        ::close(locks_.lockFd_);  // gives up every lock of this description
        locks_.lockFd_ = -1;
    }
    locks_.sharedCount_.clear();
    locks_.exclusive_.clear();
    // Connections this one is attached to refuse further writes through their alias; this one's
    // own attachments go with its connection.
    for (auto it = attachedTo_.begin(); it != attachedTo_.end(); ++it) it.key()->attached_[it.value()] = nullptr;
    attachedTo_.clear();
    for (Database* other : std::as_const(attached_))
        if (other) other->attachedTo_.remove(this);
    attached_.clear();
    ++guardEpoch;
    if (!db_) return;
    for (sqlite3_stmt* st : std::as_const(cache_)) sqlite3_finalize(st);
    cache_.clear();
    info_.clear();
    // Statements still held by open Query objects are finalised by close_v2 once they go.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    folder_.clear();
    file_.clear();
    savepointDepth_ = 0;
    marked_ = false;
    markedInTx_.clear();
    locksInTx_.clear();
    lockPasses_.clear();
    lockMet_ = {};
    lockKnown_ = false;
    pastLock_ = false;
    alone_ = nullptr;
    ++generation_;
}

bool Database::openElsewhere() const {
    if (!db_ || locks_.lockFd_ < 0) return false;
    // On the same open file description the shared hold turns exclusive in place (the request
    // fails, and the shared hold stays, while another description holds the byte) and back.
    if (!detail::ofdLock(locks_.lockFd_, F_WRLCK, 0)) return errno == EAGAIN || errno == EACCES;
    detail::ofdLock(locks_.lockFd_, F_RDLCK, 0);
    return false;
}

void Database::setReadOnly(bool readOnly) {
    requireOpen();
    if (!readOnly && openedReadOnly_)
        throw DbError(QStringLiteral("読み取り専用で開いたデータベースは書き込み可能にできません。"), DbError::Kind::ReadOnly);
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    flushStatements();
    ++guardEpoch;
}

void Database::setWriteGuard(WriteGuard guard, const QString& message) {
    guard_ = std::move(guard);
    guardMessage_ = message;
    flushStatements();
    ++guardEpoch;
}

void Database::refreshWriteGuard() {
    flushStatements();
    ++guardEpoch;
}

void Database::flushStatements() {
    ++generation_;
    for (sqlite3_stmt* st : std::as_const(cache_)) {
        info_.remove(st);
        sqlite3_finalize(st);
    }
    cache_.clear();
}

// ---- authorizer ---------------------------------------------------------------------------------

bool Database::mayWriteNoted(const QByteArray& alias, const QString& what) {
    const QString a = lower(QString::fromUtf8(alias));
    if (a == QLatin1String("temp")) return true;
    const QString where = a == QLatin1String("main") || isOwnFile(alias) ? QStringLiteral("main") : a;
    if (!allowWrite(where, what)) return false;
    // Written like a table: the data lock of the file is read for it too.
    if (collecting_) collecting_->append({where, what, lower(what)});
    return true;
}

bool Database::isOwnFile(const QByteArray& alias) const {
    if (!db_ || alias == "main") return alias == "main";
    const char* mine = sqlite3_db_filename(db_, "main");
    const char* other = sqlite3_db_filename(db_, alias.constData());
    if (!mine || !other || !*mine || !*other) return false;
    const QString a = QFileInfo(QString::fromUtf8(mine)).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(QString::fromUtf8(other)).canonicalFilePath();
}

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
    case SQLITE_PRAGMA: {
        // A pragma that sets something may write the file (user_version, journal_mode ...).
        const QByteArray name = QByteArray(a).toLower();
        if (self->readOnly_ && b) {
            if (name != "busy_timeout" && name != "cache_size" && name != "temp_store" && name != "synchronous" &&
                name != "trusted_schema" && name != "table_info" && name != "index_list" && name != "index_info" &&
                name != "secure_delete" && name != "integrity_check" && name != "quick_check" &&
                name != "mmap_size")
                return SQLITE_DENY;
        }
        // The numbers kept in the file's header are written like a table: a locked year
        // refuses them too.
        if (b && (name == "user_version" || name == "application_id" || name == "schema_version"))
            return self->mayWriteNoted(dbName ? QByteArray(dbName) : QByteArray("main"), QString::fromLatin1(name))
                       ? SQLITE_OK
                       : SQLITE_DENY;
        return SQLITE_OK;
    }
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        // Noted for the change mark (markAhead): what a rollback undoes may be the new mark.
        if (a && std::strcmp(a, "ROLLBACK") == 0) self->rollingBack_ = true;
        return SQLITE_OK;
    case SQLITE_ANALYZE:
        // ANALYZE writes its statistics into the file (sqlite_stat1).
        return self->mayWriteNoted(dbName ? QByteArray(dbName) : QByteArray("main"), QStringLiteral("sqlite_stat1"))
                   ? SQLITE_OK
                   : SQLITE_DENY;
    default: return SQLITE_OK;
    }
    if (!table) return SQLITE_OK;
    const QString alias = dbName ? lower(QString::fromUtf8(dbName)) : QStringLiteral("main");
    if (alias == QLatin1String("temp")) return SQLITE_OK;
    const QString t = QString::fromUtf8(table);
    // SQLite's own tables: the writes that DDL makes to the table list come with a statement
    // that is itself checked, and defensive mode refuses writing it directly. The numbering of
    // AUTOINC tables (sqlite_sequence) and the statistics can be written directly: they obey the
    // rules of a table (a dropped table takes its numbering with it).
    if (t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) {
        const bool numbering = t.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0;
        if (!numbering && !t.startsWith(QLatin1String("sqlite_stat"), Qt::CaseInsensitive)) return SQLITE_OK;
        if (numbering && action == SQLITE_DELETE && self->droppingTable_) return SQLITE_OK;
    }
    if (action == SQLITE_DROP_TABLE) self->droppingTable_ = true;
    // The layer's own format markers; any other write to them obeys the guard.
    const bool internal = self->metaWrites_ > 0 && t.compare(QLatin1String("_meta"), Qt::CaseInsensitive) == 0;
    // This database's own file attached under another name counts as "main".
    const QString where = alias == QLatin1String("main") || self->isOwnFile(alias.toUtf8()) ? QStringLiteral("main") : alias;
    if (!self->allowWrite(where, t, internal)) return SQLITE_DENY;
    if (self->collecting_) self->collecting_->append({where, t, lower(t)});
    return SQLITE_OK;
}

void Database::attach(Database& other, const QString& alias) {
    requireOpen();
    other.requireOpen();
    if (&other == this)
        throw DbError(QStringLiteral("同じデータベースは結合できません。"), DbError::Kind::General);
    attachPath(other.filePath(), alias, other.openedReadOnly_);
    const QString key = lower(alias);
    attached_.insert(key, &other);
    other.attachedTo_.insert(this, key);
    ++guardEpoch;
}

void Database::attach(const QString& folder, const QString& alias, bool readOnly) {
    attachPath(QDir::cleanPath(folder) + "/" + FileName, alias, readOnly);
}

void Database::attachPath(const QString& path, const QString& alias, bool readOnly) {
    if (readOnly) {
        QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + "?mode=ro";
        // URIs must be enabled per connection; fall back to a plain attach when they are not.
        exec("ATTACH DATABASE ? AS " + quoteIdent(alias), Params{uri});
    } else {
        exec("ATTACH DATABASE ? AS " + quoteIdent(alias), Params{path});
    }
}

void Database::detach(const QString& alias) {
    exec("DETACH DATABASE " + quoteIdent(alias));
    if (Database* other = attached_.take(lower(alias))) other->attachedTo_.remove(this);
    ++guardEpoch;
}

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

void Transaction::commit(const std::function<void()>& waiting) {
    if (!waiting || !db_.threads_ || !active_ || !savepoint_.isEmpty()) {
        commit();
        return;
    }
    // Nothing else uses the connection until the commit is done: the caller only waits.
    std::future<void> done = std::async(std::launch::async, [this] { db_.exec(QStringLiteral("COMMIT")); });
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) waiting();
    done.get();
    active_ = false;
}

void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    db_.noteRollback();
    if (savepoint_.isEmpty()) {
        db_.savepointDepth_ = 0;
        if (db_.inTransaction()) db_.exec(QStringLiteral("ROLLBACK"));
    } else {
        --db_.savepointDepth_;
        if (db_.inTransaction()) db_.exec("ROLLBACK TO " + savepoint_ + "; RELEASE " + savepoint_);
    }
}

}  // namespace pel::db
