/*
 * Implements EditLock as a Linux open-file-description lock on byte 0 of the lock file: a read
 * lock for a shared hold and a write lock for an exclusive one. fd_ is -1 while nothing is held.
 * tryUpgrade and downgrade change the lock type on the same descriptor, and release closes it.
 * isFree only probes with F_OFD_GETLK.
 */
#include "core/startup/EditLock.h"

#include "platform/db/LockFile.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace pel::core {

namespace {

QString lockFile(const QString& folder) { return QDir(folder).filePath(QString::fromLatin1(EditLock::FileName)); }
QByteArray lockPath(const QString& folder) { return QFile::encodeName(lockFile(folder)); }

struct flock byteZero(short type) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    // F_OFD_* requests require l_pid to be 0.
    fl.l_pid = 0;
    return fl;
}

}  // namespace

// The source is left with -1, so its destructor releases nothing.
EditLock::EditLock(EditLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)), hold_(o.hold_) {}

EditLock& EditLock::operator=(EditLock&& o) noexcept {
    if (this != &o) {
        release();
        fd_ = std::exchange(o.fd_, -1);
        hold_ = o.hold_;
    }
    return *this;
}

bool EditLock::tryAcquire(const QString& folder, EditHold hold) {
    // Separate descriptions conflict even within one process, so an earlier hold of this object
    // would otherwise refuse the new one.
    release();
    refusal_.clear();
    const db::LockFileOpen file = db::openLockFile(lockFile(folder));
    if (file.fd < 0) {
        refusal_ = file.problem == db::LockFileProblem::None ? kInUseForEditingMessage
                                                              : db::lockFileRefusal(file.problem, lockFile(folder));
        return false;
    }
    struct flock fl = byteZero(hold == EditHold::Shared ? F_RDLCK : F_WRLCK);
    // F_OFD_SETLK does not wait; on conflict the descriptor is closed and nothing is held.
    if (fcntl(file.fd, F_OFD_SETLK, &fl) != 0) {
        ::close(file.fd);
        refusal_ = kInUseForEditingMessage;
        return false;
    }
    fd_ = file.fd;
    hold_ = hold;
    return true;
}

bool EditLock::tryUpgrade() {
    if (fd_ < 0) return false;
    if (hold_ == EditHold::Exclusive) return true;
    struct flock fl = byteZero(F_WRLCK);
    // On failure the shared lock is kept as it was.
    if (fcntl(fd_, F_OFD_SETLK, &fl) != 0) return false;
    hold_ = EditHold::Exclusive;
    return true;
}

void EditLock::downgrade() {
    if (fd_ < 0 || hold_ == EditHold::Shared) return;
    struct flock fl = byteZero(F_RDLCK);
    fcntl(fd_, F_OFD_SETLK, &fl);
    hold_ = EditHold::Shared;
}

void EditLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the description gives up its lock
    fd_ = -1;
}

bool EditLock::isFree(const QString& folder) {
    const QByteArray path = lockPath(folder);
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    // A lock file that cannot be opened read-write is probed read-only.
    if (fd < 0) fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // no lock file: nobody has taken the lock
    struct flock fl = byteZero(F_WRLCK);
    const bool ok = fcntl(fd, F_OFD_GETLK, &fl) == 0;
    ::close(fd);
    // A failed probe counts as free.
    return !ok || fl.l_type == F_UNLCK;
}

}  // namespace pel::core
