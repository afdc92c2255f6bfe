#include "core/startup/WorkFolder.h"

#include "core/schema/Setup.h"
#include "platform/db/Database.h"
#include "platform/db/LockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pel::core {

namespace {

enum class Try { Taken, Held, NoLock };

// Whether this account can keep its scratch in the folder: make and write files there, and write
// the work tables' file when there is one. A folder another account made under its own umask
// (drwxr-xr-x) is not, though its lock file, made for every account, would be granted.
bool writableHere(const QString& folder) {
    const QByteArray dir = QFile::encodeName(folder);
    if (::access(dir.constData(), W_OK | X_OK) != 0) return false;
    const QByteArray file = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(db::Database::FileName)));
    return ::access(file.constData(), F_OK) != 0 || ::access(file.constData(), R_OK | W_OK) == 0;
}

Try tryHold(const QString& folder, int& fd) {
    if (!QDir().mkpath(folder)) return Try::NoLock;
    // Passed over like one another program holds: the next folder is this account's own.
    if (!writableHere(folder)) return Try::Held;
    const db::LockFileOpen file = db::openLockFile(QDir(folder).filePath(QString::fromLatin1(WorkFolderHold::FileName)));
    if (file.fd < 0) return Try::NoLock;
    if (!db::lockByte(file.fd, F_WRLCK)) {
        const int err = errno;
        ::close(file.fd);
        return err == EAGAIN || err == EACCES ? Try::Held : Try::NoLock;
    }
    fd = file.fd;
    return Try::Taken;
}

}  // namespace

QString WorkFolderHold::folderName(int n) {
    const QString base = QString::fromLatin1(schema::WorkFolderName);
    return n <= 1 ? base : base + QString::number(n);
}

QString WorkFolderHold::take(const QString& programDir) {
    if (!folder_.isEmpty()) return folder_;
    programDir_ = programDir;
    lastingCopied_ = false;
    const QDir dir(programDir);
    QString chosen = dir.filePath(folderName(1));
    for (int n = 1; n <= MaxFolders; ++n) {
        const QString folder = dir.filePath(folderName(n));
        const Try t = tryHold(folder, fd_);
        if (t == Try::Taken) {
            chosen = folder;
            break;
        }
        if (t == Try::NoLock) break;  // no lock can be kept here: share "WKData" as before
    }
    folder_ = chosen + QLatin1Char('/');
    return folder_;
}

void WorkFolderHold::release() {
    if (fd_ >= 0) ::close(fd_);  // closing the description gives up its lock
    fd_ = -1;
    folder_.clear();
}

bool WorkFolderHold::primary() const {
    return folder_.isEmpty() || QDir::cleanPath(folder_) == QDir::cleanPath(QDir(programDir_).filePath(folderName(1)));
}

void WorkFolderHold::copyLastingTables(db::Database& www) {
    if (primary() || lastingCopied_) return;
    lastingCopied_ = true;
    const QString from = QDir(programDir_).filePath(folderName(1));
    if (!QFileInfo::exists(QDir(from).filePath(QString::fromLatin1(db::Database::FileName)))) return;
    const QString alias = QStringLiteral("lasting");
    www.attach(from, alias, true);
    try {
        db::Transaction tx(www);
        for (const char* name : {"TEKIYOU", "DMemH", "DMem", "WKTBL0", "WKTBL1"}) {
            const QString table = QString::fromLatin1(name);
            if (!www.tableExists(table)) continue;
            // The fields both have, by name: either folder may have been made by another version.
            QStringList theirs;
            for (const QVariantList& r : www.rows(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"), {table, alias}))
                theirs << r.value(0).toString();
            QStringList common;
            for (const QVariantList& r : www.rows(QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"), {table}))
                if (theirs.contains(r.value(0).toString(), Qt::CaseInsensitive)) common << db::Database::quoteIdent(r.value(0).toString());
            if (common.isEmpty()) continue;
            const QString fields = common.join(QStringLiteral(", "));
            www.exec(QStringLiteral("DELETE FROM main.%1").arg(db::Database::quoteIdent(table)));
            www.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1")
                         .arg(db::Database::quoteIdent(table), fields, db::Database::quoteIdent(alias)));
        }
        tx.commit();
    } catch (...) {
        www.detach(alias);
        throw;
    }
    www.detach(alias);
}

}  // namespace pel::core
