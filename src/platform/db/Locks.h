#pragma once
// Exclusive use of a table across processes, emulated on the folder's lock file "tables.lck":
// datasets hold a shared lock on the table they have open (an OFD lock on the byte that stands
// for the table), and a screen that must be alone with a table tries an exclusive one. Each
// Database keeps the locks of its connection (db.locks()); the folder-in-use hold on the same
// file is FolderUse's.
#include <QHash>
#include <QSet>
#include <QString>

#include <utility>

namespace pel::db {

class Database;
class ExclusiveLock;

class TableLocks {
public:
    TableLocks(const TableLocks&) = delete;
    TableLocks& operator=(const TableLocks&) = delete;

    // Tries a non-blocking exclusive lock: it fails while another process (or another Database
    // object on the same folder) has the table open or held. This database's own datasets do not
    // count. The lock is released when the ExclusiveLock goes.
    ExclusiveLock tryExclusive(const QString& table);
    // Used by Dataset: a shared hold on a table; false when someone else holds it exclusively.
    bool acquireShared(const QString& table);
    void releaseShared(const QString& table);

private:
    friend class Database;
    friend class ExclusiveLock;
    explicit TableLocks(Database& db) : db_(db) {}
    void releaseExclusive(const QString& table);

    Database& db_;
    int lockFd_ = -1;  // the folder's lock file while the database is open on a folder
    QHash<QString, int> sharedCount_;
    QSet<QString> exclusive_;
};

// A held exclusive lock on a table; release() or destruction gives it up.
class ExclusiveLock {
public:
    ExclusiveLock() = default;
    ExclusiveLock(ExclusiveLock&& o) noexcept : locks_(std::exchange(o.locks_, nullptr)), table_(o.table_) {}
    ExclusiveLock& operator=(ExclusiveLock&& o) noexcept;
    ~ExclusiveLock() { release(); }
    explicit operator bool() const { return locks_ != nullptr; }
    bool acquired() const { return locks_ != nullptr; }
    void release();

private:
    friend class TableLocks;
    ExclusiveLock(TableLocks* locks, QString table) : locks_(locks), table_(std::move(table)) {}
    TableLocks* locks_ = nullptr;
    QString table_;
};

}  // namespace pel::db
