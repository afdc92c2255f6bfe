#pragma once
// One database = one folder holding one SQLite file "tables.db" (the program folder HM, a fiscal
// year's data folder AAA, the work folder WWW, a past year BBB). One connection per Database;
// ATTACH where one statement must span two folders.
//
// Conventions the layer keeps for every caller:
//  - Table names are not case-sensitive ("denpyou1", "Denpyou1"); SQLite folds ASCII case itself,
//    and every lookup of the layer compares names without case.
//  - Values are always bound, never spliced into SQL. Identifiers that must be built at run time
//    go through quoteIdent().
//  - Text is stored and compared for equality as binary UTF-8 (SQLite's BINARY collation); where
//    the layer orders text (datasets, orderTerm(), the table query form) it follows CP932 byte
//    order through the CP932 collation (see Collation.h).
//  - Every write of more than one row belongs in one Transaction.
//  - Failures raise DbError, never crash.
#include "platform/db/Currency.h"
#include "platform/db/DbError.h"
#include "platform/db/Locks.h"
#include "platform/db/Maintenance.h"
#include "platform/db/RowFeed.h"
#include "platform/db/Schema.h"
#include "platform/db/Statement.h"
#include "platform/db/TableDef.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace pel::db {

namespace detail {
struct WriteTarget;
}

struct OpenOptions {
    bool readOnly = false;
    bool create = true;          // create the folder's file when missing (never when readOnly)
    bool fullSync = true;        // synchronous=FULL (program and data folders); NORMAL otherwise
    int busyTimeoutMs = 5000;
    // Reads the schema once on open, so that a file that is not a database fails there. Off for
    // the repair, which must reach a damaged file (the pragmas that fail are then skipped too).
    bool verify = true;
    // The connection may be used from another thread while this one waits (see execAside): every
    // call into SQLite then takes the connection's lock.
    bool threads = false;
    // Writes past the file's data lock (see "the data lock" below). Only for the repair, which
    // rewrites a damaged year whole, its lock row included, and must be able to mend a locked one.
    bool pastDataLock = false;
};

class Dataset;

// The connection and its statements; the schema operations on its file come with it (Schema),
// the table locks and the maintenance are reached through it (locks(), maintenance()).
class Database : public Schema {
public:
    static constexpr const char* FileName = "tables.db";
    static constexpr const char* LockFileName = "tables.lck";
    static constexpr const char* CurrentFormat = "4.00";  // tables written by this program
    static constexpr const char* OlderFormat = "3.00";    // tables of the older layout

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens folder/tables.db (the folder is created when missing unless readOnly). Closes first
    // when open. Sets the pragmas: journal_mode=DELETE, synchronous FULL/NORMAL, busy timeout,
    // trusted_schema=OFF, defensive mode, double-quoted string literals off.
    void open(const QString& folder, const OpenOptions& options = {});
    // Opens one database file by its path (any name), for the tools that work on a file rather
    // than on a folder: the backup reads a file that others have open, the repair one whose folder
    // it holds exclusively. No lock file is made and the folder-in-use hold is not taken, so
    // locks().tryExclusive() and the datasets' table holds are not available on it. With verify
    // off a damaged file opens (the pragmas that fail are then skipped).
    void openFile(const QString& file, const OpenOptions& options = {});
    // Closes the connection; datasets still open on it are closed first.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    QString folder() const { return folder_; }
    QString filePath() const { return file_; }

    // Read-only at run time (after a view-only login): every later write raises DbError. Turning
    // it off again is refused for a database opened read-only.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // A write guard is asked, for every table a statement writes (insert, update, delete, create,
    // drop, alter, index changes), whether the write may go ahead; false refuses it with a
    // DbError (Kind::ReadOnly). It sees the tables of this database, written through this
    // connection or through another one it is attached to (attach(Database&)), not the layer's
    // own "_meta". The guard is consulted when a statement is prepared and again before a
    // prepared statement runs after a guard changed, so call setWriteGuard() again (or
    // refreshWriteGuard()) whenever its answer may change.
    using WriteGuard = std::function<bool(const QString& table)>;
    // `message` is what the refusal says ("%1" stands for the table); a default is used when empty.
    void setWriteGuard(WriteGuard guard, const QString& message = {});
    void refreshWriteGuard();

    // ---- the data lock ------------------------------------------------------------------------
    // A fiscal year's file is locked for good once its table LockF holds the lock row (Fkey the
    // integer LockKey), whatever other rows stand beside it. An empty LockF is open; rows of any
    // other kind alone are nothing this program writes (a damaged page, another program's table)
    // and read as Unreadable. The lock is part of opening any file for writing, whatever
    // command opens it: inside each write transaction, before the transaction's first write to a
    // file (through this connection, through one it is attached to, or a folder attached by
    // path), the connection that writes reads the file's lock row under the file's write lock, so
    // that what it read stays true until the transaction ends (a write outside a transaction is
    // put into one of its own, begun IMMEDIATE, for it). The answer goes to the write itself: a
    // locked file refuses every write but to LockF and to the tables of a lock pass (passLock), and
    // a lock row that cannot be read refuses every write, with a DbError (Kind::ReadOnly). A file
    // without LockF (the program folder, the work folder) is not locked. The answer is kept until
    // the transaction ends (commit or rollback). A file opened with OpenOptions::pastDataLock is
    // written past the lock.
    static constexpr const char* LockTable = "LockF";
    static constexpr int LockKey = 1844;
    enum class LockRead { Open, Locked, Unreadable };
    // Reads the lock row of the file known on `via` as `schema` ("main" or an alias): Locked when
    // the lock row is there, Open when LockF is missing or empty, Unreadable for anything else
    // (rows without the lock row, a table without Fkey, an error while reading it).
    static LockRead readLockRow(Database& via, const QString& schema = QStringLiteral("main"));
    // The writes of this connection to `tables` (not case-sensitive) go past the data lock until
    // the same list is handed to endLockPass; passes nest. For the few writes the lock leaves
    // alone (the year settings, the marks of a chosen total); keep the scope to that write.
    void passLock(const QStringList& tables);
    void endLockPass(const QStringList& tables);
    bool lockPassed(const QString& table) const { return lockPasses_.value(table.toLower()) > 0; }
    // Told once, inside the write, when a write finds this database's file locked while the
    // connection did not know it (setLockKnown); it only takes note. Goes with the connection.
    void setLockMet(std::function<void()> told) { lockMet_ = std::move(told); }
    void setLockKnown(bool known) { lockKnown_ = known; }
    // What a write refused by the lock says: the clerk's words for the table it would have
    // written (empty: the plain lock message). One naming for the program, set by the layer that
    // knows what the tables hold.
    static void setLockWords(std::function<QString(const QString& table)> words);
    static QString lockedMessage(const QString& table);
    static const QString& unreadableLockMessage();

    // Whether any other connection, of this program or another, has this folder open: this
    // connection's folder-in-use hold is made exclusive for a moment (refused while anyone else
    // holds it) and shared again. False on a file opened by openFile().
    bool openElsewhere() const;

    // ---- SQL ----------------------------------------------------------------------------------
    // Runs one statement or a script of several (each statement gets the named parameters it
    // uses; positional ones go to a single statement). Returns the rows changed by the last one.
    int exec(const QString& sql, const Params& params = {});
    // A cursor over the rows of one SELECT (it goes back to the cache at its end).
    Query query(const QString& sql, const Params& params = {});
    // One statement to run many times (see Statement); the same as Statement(*this, sql).
    Statement prepare(const QString& sql) { return Statement(*this, sql); }
    // Runs one statement that reads the rows of `feed` as the table rowfeed (see RowFeed.h), for
    // many rows made in C++ written by one INSERT … SELECT; returns the rows changed. What the
    // feed throws is thrown on, after the statement was undone.
    int execFed(const QString& sql, RowFeed& feed);
    // Runs one statement as exec does (no rows, no parameters), but on a connection opened for
    // threads steps it on a thread of its own while this thread calls `waiting` every `everyMs`:
    // a statement that runs for seconds (an index over millions of rows) with a screen that keeps
    // answering. When waiting returns false the statement is interrupted (what it wrote is undone;
    // SQLite may end the transaction with it) and execAside returns false. What this thread runs
    // on the connection meanwhile waits for the statement. Elsewhere it runs as exec does.
    bool execAside(const QString& sql, const std::function<bool()>& waiting, int everyMs = 100);
    // First column of the first row (null QVariant when no row).
    QVariant scalar(const QString& sql, const Params& params = {});
    // Every row as a list of values (small results only).
    QList<QVariantList> rows(const QString& sql, const Params& params = {});
    qint64 lastInsertRowId() const;
    // Whether a statement of this connection is still reading (stepped, neither done nor reset):
    // SQLite drops no table while one is.
    bool statementsReading() const;
    // "name" with inner quotes doubled: the one helper for identifiers built at run time.
    static QString quoteIdent(const QString& identifier);
    // A field as an ORDER BY term: quoted, text fields in CP932 order (COLLATE CP932).
    static QString orderTerm(const FieldDef& field, bool descending = false);

    // A SELECT over one table from a filter in the dataset filter syntax (a field compared as a
    // number counts NULL as 0, as a filtered Dataset does; literals bound) and an order of fields
    // ("SNo;Sub_No", "code DESC"; text in CP932 order). fields: the columns read (all when
    // empty). DbError(BadFilter / NoSuchField) for a filter or a name the table does not hold.
    struct Select {
        QString sql;
        Params params;
    };
    Select selectFrom(const QString& table, const QString& filter = {}, const QString& order = {},
                      const QStringList& fields = {}) const;
    Query queryTable(const QString& table, const QString& filter = {}, const QString& order = {},
                     const QStringList& fields = {});

    // ATTACH other's file AS alias, for statements that span two folders. Every write through
    // the alias obeys other's write guard and read-only state (refused with the messages of a
    // direct write there) and tells other's datasets that the table changed. Read-only when
    // other was opened read-only. Not inside a transaction.
    void attach(Database& other, const QString& alias);
    // ATTACH folder/tables.db AS alias (the path is bound, the alias quoted), for a folder that
    // has no Database in the program; only this connection's read-only state covers its writes.
    void attach(const QString& folder, const QString& alias, bool readOnly = false);
    void detach(const QString& alias);

    bool inTransaction() const;

    // ---- locks and maintenance ----------------------------------------------------------------
    // The table locks of this connection (see Locks.h).
    TableLocks& locks() { return locks_; }
    // Backup, integrity check, reindex and vacuum of this database's file (see Maintenance.h).
    Maintenance maintenance() { return Maintenance(*this); }

    // ---- change mark --------------------------------------------------------------------------
    // A database that keeps a change mark gets a new one before any statement writes one of its
    // tables (a write, a create, a drop; through this connection or through one it is attached
    // to), once per transaction and in the same transaction as the write; a write outside a
    // transaction commits together with its new mark. So whoever noted the mark knows nothing
    // of the file was written while the mark is the same, by whatever program writes through
    // this layer (a program writing the file past it is not seen).
    // The mark is a fresh random value each time rather than a running number: a file restored
    // from a backup, or rebuilt, never repeats a mark noted from another copy.
    // Starts keeping a mark (writes the first one); nothing when kept already or read-only.
    void keepChangeMark();
    // The current mark; empty when the database keeps none.
    QString changeMark() const;
    // The mark, or for a file that keeps none (one this program may not write, so that it could
    // never take a mark) the file's own state: its size and SQLite's file change counter, which
    // every committed write moves, read together under one read lock. Anything written to the
    // file changes either. Empty only when neither can be read.
    QString stateMark() const;
    // A note of the layer's own kept beside the mark (empty when none); writing one does not
    // change the mark.
    QString layerNote(const QString& name) const;
    void setLayerNote(const QString& name, const QString& value);

    // Per-table change counter of this connection (bumped by every write the layer runs); lets
    // datasets notice that their rows changed underneath them.
    quint64 tableVersion(const QString& table) const;
    // For writes made past the layer (statements prepared on handle()): tells open datasets over
    // the table to read it again on their next move.
    void tableChanged(const QString& table);

    // Raw handle, for the few places that need the C API.
    sqlite3* handle() const { return db_; }

    // Converts a value for storage in a field of the given type (text cut to CP932 bytes, money
    // rounded, dates as ISO text, ...); raises DbError(Kind::Conversion) when it cannot.
    static QVariant toStorage(const FieldDef& field, const QVariant& value);
    // Converts a stored value back to the field's C++ type (QDate, bool, double, qlonglong ...).
    static QVariant fromStorage(const FieldDef& field, const QVariant& stored);

private:
    friend class Statement;
    friend class Transaction;
    friend class Dataset;
    friend class Schema;
    friend class TableLocks;
    friend class Maintenance;
    // Prepares the first statement of utf8[offset..]; *next gets the offset after it; null stmt
    // when only blanks or comments are left. Single statements come from / go to the cache.
    sqlite3_stmt* prepare(const QByteArray& utf8, int offset, int* next, bool* cached);
    // One statement exactly (DbError for none or several).
    Statement prepareOne(const QString& sql, bool cursor);
    std::shared_ptr<detail::StmtInfo> infoOf(sqlite3_stmt* stmt) const { return info_.value(stmt); }
    void release(sqlite3_stmt* stmt, bool cached);
    void bindParams(sqlite3_stmt* stmt, const Params& params, int* positionalUsed);
    [[noreturn]] void fail(int rc, const QString& context = {}) const;
    [[noreturn]] void failRefused(int rc) const;
    void flushStatements();
    // Whether this connection may write `table` of the database known here as `alias`; a refusal
    // is remembered for failRefused().
    bool allowWrite(const QString& alias, const QString& table, bool internal = false);
    // Before each run of a statement: its writes are checked again when a guard changed since.
    void checkWrites(detail::StmtInfo& info);
    // A statement about to run: its writes checked and the change mark renewed ahead of them (see
    // markAhead); when refused, the statement goes back and the refusal is thrown.
    std::shared_ptr<detail::StmtInfo> readyToRun(sqlite3_stmt* st, bool cached);
    // Before each run of a statement that writes: its writes checked, the data lock of each file
    // it writes read once per transaction (checkLocks), the change mark renewed ahead.
    void beforeWrites(detail::StmtInfo& info, const sqlite3_stmt* stmt);
    void checkLocks(const detail::StmtInfo& info, const sqlite3_stmt* stmt);
    void bumpWritten(const detail::StmtInfo& info);
    void bumpTable(const QString& table);
    void noteRollback();
    void ensureMeta();
    // Before a statement runs: a new change mark for each marked database it writes, once per
    // transaction. A write outside a transaction is put into one of its own with its new mark
    // (so both commit together, with the one commit the write alone would make); the statement
    // then ends it through endAlone, or failAlone when it failed.
    void markAhead(const detail::StmtInfo& info, const sqlite3_stmt* stmt);
    void endAlone(const sqlite3_stmt* stmt);
    // The transaction of its own that a statement run outside one started, rolled back.
    void undoAlone(const sqlite3_stmt* stmt);
    [[noreturn]] void failAlone(const sqlite3_stmt* stmt, int rc, const QString& context);
    void renewMark(const QString& alias);
    bool marked_ = false;                  // this file keeps a change mark
    QSet<QString> markedInTx_;             // aliases given a new mark in the open transaction
    QHash<QString, LockRead> locksInTx_;   // the lock row of each alias as read in the open transaction
    const sqlite3_stmt* alone_ = nullptr;  // the statement running in a transaction of its own
    static int onCommit(void* self);
    static void onRollback(void* self);
    // Whether a write to `table` of the database `alias` may go ahead (the read-only state, and
    // the write guard for this database's file, attached a second time included); sets
    // refused_ when not. `internal`: the layer's own format markers.
    bool mayWrite(const QByteArray& alias, const QString& table, bool internal = false);
    // The same for the numbers in a file's header and its statistics, noted among the statement's
    // writes.
    bool mayWriteNoted(const QByteArray& alias, const QString& what);
    // True when the alias names this database's own file attached a second time.
    bool isOwnFile(const QByteArray& alias) const;
    // Set while the layer itself writes the format markers: other writes to "_meta" obey the
    // write guard like any table.
    int metaWrites_ = 0;
    struct MetaWrite {
        Database& d;
        explicit MetaWrite(Database& db) : d(db) { ++d.metaWrites_; }
        ~MetaWrite() { --d.metaWrites_; }
    };
    // Set by the authorizer when the statement being prepared drops a table, whose numbering
    // leaves sqlite_sequence with it.
    bool droppingTable_ = false;
    // Set by the authorizer when the statement being prepared rolls back a transaction or a
    // savepoint.
    bool rollingBack_ = false;
    void requireOpen() const;
    void openPath(const QString& path, const QString& dir, const OpenOptions& options, bool holdFolder);
    void attachPath(const QString& path, const QString& alias, bool readOnly);

    sqlite3* db_ = nullptr;
    QString folder_;
    QString file_;
    bool readOnly_ = false;
    bool threads_ = false;
    bool openedReadOnly_ = false;
    WriteGuard guard_;
    bool pastLock_ = false;
    bool lockKnown_ = false;
    QHash<QString, int> lockPasses_;  // lower-case table -> passes held
    std::function<void()> lockMet_;
    QString guardMessage_;
    quint64 generation_ = 0;  // bumped when guard or read-only change: older statements are dropped
    quint64 rollbacks_ = 0;
    quint64 anyChange_ = 0;  // bumped with every table version: a cheap "nothing changed" test
    QMultiHash<QByteArray, sqlite3_stmt*> cache_;  // sql -> idle prepared statements
    QHash<sqlite3_stmt*, std::shared_ptr<detail::StmtInfo>> info_;
    QList<detail::WriteTarget>* collecting_ = nullptr;  // filled by the authorizer during prepare
    // The last refused write: the table, the database whose rule refused it, and which rule.
    enum class Refusal { ReadOnly, Guard, Closed };
    QString refused_;
    const Database* refusedBy_ = nullptr;
    Refusal refusal_ = Refusal::ReadOnly;
    QHash<QString, quint64> versions_;
    int savepointDepth_ = 0;
    // Databases attached to this connection by attach(Database&), by lower-case alias (null once
    // the other one was closed), and the connections this one is attached to.
    QHash<QString, Database*> attached_;
    QHash<Database*, QString> attachedTo_;
    QSet<std::pair<QString, QString>> pendingAttached_;  // (alias, table) written in the open transaction
    TableLocks locks_{*this};
    detail::FeedSlot feed_;
    QSet<Dataset*> datasets_;  // open datasets on this connection
    static int authorizer(void* self, int action, const char* a, const char* b, const char* dbName,
                          const char* trigger);
};

// Transaction guard: BEGIN (IMMEDIATE by default, so that two writers never deadlock on the
// upgrade of a read lock) on construction, ROLLBACK in the destructor unless commit() ran.
// Nested guards become savepoints of the enclosing transaction.
class Transaction {
public:
    enum class Mode { Immediate, Deferred };
    explicit Transaction(Database& db, Mode mode = Mode::Immediate);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    // The same, while `waiting` is called every few hundredths of a second: a commit of a long
    // write may wait for seconds on a busy disk. On a connection opened for threads the commit runs
    // on a thread of its own meanwhile; `waiting` must not use this connection. Elsewhere, and for
    // a savepoint, as commit().
    void commit(const std::function<void()>& waiting);
    void rollback();
    bool isActive() const { return active_; }

private:
    Database& db_;
    bool active_ = false;
    QString savepoint_;  // empty for the outermost
};

}  // namespace pel::db
