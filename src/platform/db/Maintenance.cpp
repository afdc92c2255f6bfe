#include "platform/db/Database.h"

#include "platform/db/DbDetail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pel::db {

using namespace detail;

// ---- maintenance --------------------------------------------------------------------------------

void Database::backupTo(const QString& folder) const {
    requireOpen();
    const QString dir = QDir::cleanPath(folder);
    QDir().mkpath(dir);
    const QString path = dir + "/" + FileName;
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(filePath()).absoluteFilePath())
        throw DbError(QStringLiteral("コピー先がコピー元と同じです。"), DbError::Kind::General);
    // The copy is written under a name of its own and takes the target's name only when it is
    // whole: a copy cut short (a kill, a full disk) never stands where a database is expected.
    const QString part = path + QStringLiteral(".part");
    auto removePart = [&] {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
    };
    removePart();
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(part.toUtf8().constData(), &dest,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(dest);
        removePart();
        throw DbError(QStringLiteral("コピー先を開けません: %1").arg(path), DbError::Kind::General, rc);
    }
    sqlite3_busy_timeout(dest, 5000);
    sqlite3_exec(dest, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", db_, "main");
    if (!b) {
        QString msg = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close_v2(dest);
        removePart();
        throw DbError(QStringLiteral("コピーできません: %1").arg(msg), DbError::Kind::General);
    }
    do {
        rc = sqlite3_backup_step(b, 256);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(b);
    int rc2 = sqlite3_errcode(dest);
    sqlite3_close_v2(dest);
    if (rc != SQLITE_DONE || (rc2 != SQLITE_OK && rc2 != SQLITE_DONE)) {
        removePart();
        throw DbError(QStringLiteral("コピーに失敗しました: %1").arg(path), DbError::Kind::General, rc);
    }
    // A journal left by the file being replaced would be played back into the copy.
    QFile::remove(path + QStringLiteral("-journal"));
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0) {
        const int err = errno;
        removePart();
        throw DbError(QStringLiteral("コピーに失敗しました: %1 (%2)").arg(path, QString::fromLocal8Bit(std::strerror(err))),
                      DbError::Kind::General);
    }
    // The new name itself must reach the disk before the copy counts as made.
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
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

}  // namespace pel::db
