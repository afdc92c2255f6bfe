#include "platform/db/LockFile.h"

#include "platform/db/DbDetail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pel::db {

namespace {
constexpr mode_t kEveryone = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
}

LockFileOpen openLockFile(const QString& path) {
    LockFileOpen out;
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, kEveryone);
    if (fd >= 0) {
        struct stat st = {};
        // Only the owner may change the mode; another account's file is left as its owner made it.
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & kEveryone) != kEveryone)
            ::fchmod(fd, (st.st_mode & 07777) | kEveryone);
        out.fd = fd;
        return out;
    }
    const int err = errno;
    if (err == EROFS) {
        out.problem = LockFileProblem::ReadOnlyFolder;
    } else if (err == ENOENT || err == ENOTDIR) {
        // With O_CREAT only a missing folder (or a file in its place) leaves no lock file to open.
        out.problem = LockFileProblem::NoFolder;
    } else if (err == EACCES || err == EPERM) {
        // A lock file that is there but not writable is the lock file's problem; one that cannot
        // even be made is the folder's.
        out.problem = ::access(p.constData(), F_OK) == 0 ? LockFileProblem::NoPermission
                                                          : LockFileProblem::ReadOnlyFolder;
    }
    errno = err;
    return out;
}

QString lockFileRefusal(LockFileProblem problem, const QString& path) {
    switch (problem) {
    case LockFileProblem::ReadOnlyFolder:
        return QStringLiteral("読み取り専用のため書き込みできません。(%1)")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    case LockFileProblem::NoPermission:
        return QStringLiteral("ロックファイル %1 に書き込む権限がないので実行できません。")
            .arg(QDir::toNativeSeparators(path));
    case LockFileProblem::NoFolder:
        return QStringLiteral("フォルダ %1 が見つからないので実行できません。")
            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
    case LockFileProblem::None:
        break;
    }
    return {};
}

bool lockByte(int fd, short type, long long offset) { return detail::ofdLock(fd, type, offset); }

}  // namespace pel::db
