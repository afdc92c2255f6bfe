/*
 * Each table gets one byte of the folder's lock file, and OFD locks are taken on that byte through
 * lockFd_. Shared holds are counted under the lower-cased name, so only the first one takes the
 * read lock and only the last one gives it up. Exclusive holds are a set, and each name in it
 * keeps its byte write-locked. While a name is exclusive, shared counts change without touching
 * the byte. ExclusiveLock hands the name back to releaseExclusive when it is released or
 * destroyed.
 */
#include "platform/db/Locks.h"

#include "platform/db/Database.h"

#include "platform/db/DbDetail.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pel::db {

using namespace detail;

namespace {

// FNV-1a of the lower-case table name: the byte of the lock file that stands for the table. The
// same in every process (Qt's qHash is seeded per process).
off_t lockOffset(const QString& table) {
    QByteArray b = table.toLower().toUtf8();
    quint64 h = 1469598103934665603ULL;
    for (char c : b) { h ^= quint8(c); h *= 1099511628211ULL; }
    // The mask keeps 40 bits and the +1 shifts the range to 1 through 2^40, so no table ever lands
    // on byte 0, lockByte's default offset.
    return off_t(h & ((quint64(1) << 40) - 1)) + 1;
}

}  // namespace

bool detail::ofdLock(int fd, short type, long long offset) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = 1;
    fl.l_pid = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// ---- locks --------------------------------------------------------------------------------------

bool TableLocks::acquireShared(const QString& table) {
    const QString key = lower(table);
    // operator[] inserts a zero count for a new name, so a refused lock must remove that entry
    // again.
    int& n = sharedCount_[key];
    // Our own write lock already covers the byte; a read lock through the same descriptor would
    // replace it.
    if (n == 0 && lockFd_ >= 0 && !exclusive_.contains(key)) {
        if (!ofdLock(lockFd_, F_RDLCK, lockOffset(key))) {
            // Only these errors mean another holder; any other failure still counts the hold.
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

void TableLocks::releaseShared(const QString& table) {
    const QString key = lower(table);
    auto it = sharedCount_.find(key);
    if (it == sharedCount_.end()) return;
    if (--it.value() > 0) return;
    sharedCount_.erase(it);
    if (lockFd_ >= 0 && !exclusive_.contains(key)) ofdLock(lockFd_, F_UNLCK, lockOffset(key));
}

ExclusiveLock TableLocks::tryExclusive(const QString& table) {
    db_.requireOpen();
    const QString key = lower(table);
    if (exclusive_.contains(key)) return ExclusiveLock();
    if (lockFd_ >= 0 && !ofdLock(lockFd_, F_WRLCK, lockOffset(key))) return ExclusiveLock();
    exclusive_.insert(key);
    return ExclusiveLock(this, key);
}

void TableLocks::releaseExclusive(const QString& table) {
    const QString key = lower(table);
    if (!exclusive_.remove(key)) return;
    if (lockFd_ < 0) return;
    // If our own datasets still hold the table, the write lock drops to a read lock, so other
    // processes keep seeing the table in use.
    ofdLock(lockFd_, sharedCount_.value(key) > 0 ? F_RDLCK : F_UNLCK, lockOffset(key));
}

ExclusiveLock& ExclusiveLock::operator=(ExclusiveLock&& o) noexcept {
    if (this != &o) {
        release();
        locks_ = std::exchange(o.locks_, nullptr);
        table_ = o.table_;
    }
    return *this;
}

void ExclusiveLock::release() {
    if (locks_) locks_->releaseExclusive(table_);
    locks_ = nullptr;
}

}  // namespace pel::db
