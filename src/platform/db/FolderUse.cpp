#include "platform/db/FolderUse.h"

#include "platform/db/Database.h"
#include "platform/db/DbDetail.h"
#include "platform/db/LockFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pel::db {

namespace {

// Byte 0 of the lock file: the tables' bytes start at 1.
bool lockFolderByte(int fd, short type) { return detail::ofdLock(fd, type, 0); }

}  // namespace

FolderUse& FolderUse::operator=(FolderUse&& o) noexcept {
    if (this != &o) {
        release();
        fd_ = std::exchange(o.fd_, -1);
        granted_ = std::exchange(o.granted_, false);
    }
    return *this;
}

FolderUse FolderUse::tryExclusive(const QString& folder) {
    const QString path = QDir::cleanPath(folder) + QLatin1Char('/') + QLatin1String(Database::LockFileName);
    const QByteArray p = QFile::encodeName(path);
    int fd = openLockFile(path).fd;
    if (fd < 0) fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // No lock file can be made or read (a folder that is not there): no database in it can
        // be open either.
        return FolderUse(-1);
    }
    if (!lockFolderByte(fd, F_WRLCK)) {
        const bool held = errno == EAGAIN || errno == EACCES;
        if (held) {
            ::close(fd);
            return FolderUse();
        }
        // A file system without locks: the test cannot be made, as for the tables.
    }
    return FolderUse(fd);
}

void FolderUse::release() {
    if (fd_ >= 0) ::close(fd_);  // gives up the lock of this description
    fd_ = -1;
    granted_ = false;
}

QString FolderUse::inUseMessage() { return QStringLiteral("他のユーザーが使用中なので実行できません。"); }

QString FolderUse::endOthersMessage() {
    return inUseMessage() + QStringLiteral("\nこのデータを開いている他のプログラムを終了してから、もう一度実行してください。");
}

bool FolderUse::holdShared(int lockFd) {
    if (lockFd < 0) return true;
    if (lockFolderByte(lockFd, F_RDLCK)) return true;
    return !(errno == EAGAIN || errno == EACCES);  // no locks on this file system: go on
}

}  // namespace pel::db
