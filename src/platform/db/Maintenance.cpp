#include "platform/db/Maintenance.h"

#include "platform/db/Database.h"

#include "platform/db/DbDetail.h"
#include "platform/db/DiskFull.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <fcntl.h>
#include <unistd.h>

namespace pel::db {

using namespace detail;

// ---- maintenance --------------------------------------------------------------------------------

void Maintenance::backupTo(const QString& folder) const {
    db_.requireOpen();
    const QString dir = QDir::cleanPath(folder);
    QDir().mkpath(dir);
    const QString path = dir + "/" + Database::FileName;
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(db_.filePath()).absoluteFilePath())
        throw DbError(QStringLiteral("コピー先がコピー元と同じです。"), DbError::Kind::General);
    // The copy is written under a name of its own and takes the target's name only when it is
    // whole: a copy cut short (a kill, a full disk) never stands where a database is expected.
    const QString part = path + QStringLiteral(".part");
    auto removePart = [&] {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
    };
    removePart();
    try {
        copyFileTo(part, std::numeric_limits<int>::max());
    } catch (...) {
        removePart();
        throw;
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

void Maintenance::copyFileTo(const QString& targetFile, int timeoutMs) const {
    db_.requireOpen();
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(targetFile.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Closes the copy on every way out.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> guard(dest, &sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("コピー先を開けません: %1").arg(targetFile), DbError::Kind::General, rc);
    sqlite3_busy_timeout(dest, 5000);
    sqlite3_exec(dest, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", db_.handle(), "main");
    if (!b)
        throw DbError(QStringLiteral("コピーできません: %1").arg(QString::fromUtf8(sqlite3_errmsg(dest))),
                      DbError::Kind::General);
    // Copy in steps so that a writer is never kept waiting long; when other connections keep
    // changing the file and the copy keeps starting over, take the rest in one step (the writers
    // then wait for that one read).
    QElapsedTimer clock;
    clock.start();
    int restarts = 0;
    int lastRemaining = -1;
    int stepPages = 4096;
    for (;;) {
        rc = sqlite3_backup_step(b, stepPages);
        if (rc == SQLITE_DONE) break;
        if (rc == SQLITE_OK) {
            const int remaining = sqlite3_backup_remaining(b);
            if (lastRemaining >= 0 && remaining > lastRemaining && ++restarts >= 3) stepPages = -1;
            lastRemaining = remaining;
            continue;
        }
        const int primary = rc & 0xff;
        if ((primary == SQLITE_BUSY || primary == SQLITE_LOCKED) && clock.elapsed() < timeoutMs) {
            sqlite3_sleep(20);
            continue;
        }
        break;
    }
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errstr(rc));
        const int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw DbError(QStringLiteral("他のユーザーが使用中のため読み取れません（%1）").arg(why), DbError::Kind::Locked, rc);
        // The unfinished copy is its caller's to remove (each writes it under a name of its own).
        if (primary == SQLITE_FULL) throw DbError(diskFullRunAgainMessage(), DbError::Kind::General, rc);
        throw DbError(QStringLiteral("コピーに失敗しました: %1 (%2)").arg(targetFile, why), DbError::Kind::General, rc);
    }
    sqlite3_stmt* st = nullptr;
    bool whole = sqlite3_prepare_v2(dest, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
                 sqlite3_step(st) == SQLITE_ROW;
    if (whole) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        whole = t && std::strcmp(t, "ok") == 0;
    }
    sqlite3_finalize(st);
    if (!whole) throw DbError(QStringLiteral("コピーしたデータベースの検査に失敗しました"), DbError::Kind::General);
}

QStringList Maintenance::integrityCheck(int maxProblems) const {
    QStringList out;
    Query q = db_.query(QStringLiteral("PRAGMA integrity_check(%1)").arg(qMax(1, maxProblems)));
    while (q.next()) out << q.toString(0);
    if (out.size() == 1 && out[0] == QLatin1String("ok")) out.clear();
    return out;
}

void Maintenance::reindex(const QString& table) {
    db_.exec(table.isEmpty() ? QStringLiteral("REINDEX") : "REINDEX " + Database::quoteIdent(table));
}

void Maintenance::vacuum() {
    db_.requireOpen();
    if (db_.readOnly_) throw DbError(QStringLiteral("読み取り専用のため最適化できません。"), DbError::Kind::ReadOnly);
    db_.exec(QStringLiteral("VACUUM"));
    // VACUUM may renumber the row ids of tables without an integer key: every dataset reads its
    // rows again.
    ++db_.rollbacks_;
    ++db_.anyChange_;
}

}  // namespace pel::db
