#include "core/startup/NewYearRecord.h"

#include "core/startup/DataFolders.h"
#include "core/startup/DataPaths.h"
#include "core/startup/InstallSettings.h"
#include "platform/db/Database.h"
#include "platform/db/FolderUse.h"
#include "platform/db/LockFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace pel::core {

namespace {

// The record: one settings row per part (each part fits the settings' width on its own).
const char* const kToken = "NewYearRun.Token";
const char* const kFrom = "NewYearRun.From";
const char* const kTo = "NewYearRun.To";
const char* const kName = "NewYearRun.Name";

QString recordPart(db::Database& hm, const char* name) { return readSetting(hm, QString::fromLatin1(name)); }

QString markPath(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(kNewYearMarkFile));
}

}  // namespace

bool NewYearRunLock::tryAcquire(const QString& programFolder) {
    release();
    refusal_.clear();
    const QString path = QDir(programFolder).filePath(QString::fromLatin1(FileName));
    const db::LockFileOpen file = db::openLockFile(path);
    if (file.fd < 0) {
        refusal_ = file.problem == db::LockFileProblem::None ? db::FolderUse::inUseMessage()
                                                              : db::lockFileRefusal(file.problem, path);
        return false;
    }
    if (!db::lockByte(file.fd, F_WRLCK)) {
        ::close(file.fd);
        refusal_ = db::FolderUse::inUseMessage();
        return false;
    }
    fd_ = file.fd;
    return true;
}

void NewYearRunLock::release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

std::optional<NewYearPending> pendingNewYear(db::Database& hm) {
    NewYearPending p{recordPart(hm, kToken), recordPart(hm, kFrom), recordPart(hm, kTo), recordPart(hm, kName)};
    if (p.token.isEmpty()) return std::nullopt;
    return p;
}

void recordNewYear(db::Database& hm, const NewYearPending& p) {
    ensureSettingsTable(hm);
    db::Transaction tr(hm);
    writeSetting(hm, QString::fromLatin1(kFrom), p.from);
    writeSetting(hm, QString::fromLatin1(kTo), p.to);
    writeSetting(hm, QString::fromLatin1(kName), p.name);
    // The token last: a record without it does not count.
    writeSetting(hm, QString::fromLatin1(kToken), p.token);
    tr.commit();
}

void clearNewYear(db::Database& hm) {
    if (!hm.tableExists(QString::fromLatin1(kSettingsTable))) return;
    hm.exec(QStringLiteral("DELETE FROM PelSettings WHERE Name IN (?, ?, ?, ?)"),
            {QString::fromLatin1(kToken), QString::fromLatin1(kFrom), QString::fromLatin1(kTo),
             QString::fromLatin1(kName)});
}

void registerNewYear(db::Database& hm, const NewYearPending& p) {
    ensurePathRec(hm);
    db::Transaction tr(hm);
    if (hm.scalar(QStringLiteral("SELECT count(*) FROM headM")).toLongLong() == 0)
        hm.exec(QStringLiteral("INSERT INTO headM(PathName1) VALUES(?)"), {p.to});
    else
        hm.exec(QStringLiteral("UPDATE headM SET PathName1=?"), {p.to});
    if (hm.scalar(QStringLiteral("SELECT count(*) FROM PathRec WHERE データパス名=?"), {p.to}).toLongLong() == 0) {
        const qint64 last = hm.scalar(QStringLiteral("SELECT No FROM PathRec ORDER BY No DESC LIMIT 1")).toLongLong();
        hm.exec(QStringLiteral("INSERT INTO PathRec(No, 会計年度, データパス名) VALUES(?,?,?)"), {last + 1, p.name, p.to});
    }
    clearNewYear(hm);
    tr.commit();
}

void writeNewYearMark(const QString& folder, const QString& token) {
    QFile f(markPath(folder));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(token.toUtf8()) != token.toUtf8().size() ||
        !f.flush())
        throw std::runtime_error(QStringLiteral("新年度のフォルダに印を書けません。").toStdString());
    // On disk before the copy starts: a folder without it is never taken for a finished year.
    ::fsync(f.handle());
}

bool hasNewYearMark(const QString& folder, const QString& token) {
    QFile f(markPath(folder));
    if (token.isEmpty() || !f.open(QIODevice::ReadOnly)) return false;
    return QString::fromUtf8(f.read(1024)) == token;
}

NewYearRecovery recoverNewYear(db::Database& hm, const QString& programDir, NewYearRunLock* held) {
    NewYearRecovery out;
    std::optional<NewYearPending> p = pendingNewYear(hm);
    if (!p) return out;
    NewYearRunLock own;
    if (!held && !own.tryAcquire(hm.folder())) {
        out.kind = NewYearRecovery::Busy;
        return out;
    }
    out.pending = *p;
    const QString target = QDir::cleanPath(resolveDataPath(p->to, programDir));
    const QString staging = target + QString::fromUtf8(kNewYearStagingSuffix);
    if (!target.isEmpty() && hasNewYearMark(target, p->token)) {
        // The rename happened: the new year is whole. A staging folder beside it is no part of
        // it (left by an earlier, killed attempt at the same target) and goes, or the next run
        // would find the target's name taken twice over.
        QDir(staging).removeRecursively();
        registerNewYear(hm, *p);
        QFile::remove(markPath(target));
        out.kind = NewYearRecovery::Registered;
        return out;
    }
    // The record stays until the staging folder is really gone, so that a later start tries again.
    if (!target.isEmpty() && !QDir(staging).removeRecursively()) return out;
    clearNewYear(hm);
    out.kind = NewYearRecovery::Cleared;
    return out;
}

}  // namespace pel::core
