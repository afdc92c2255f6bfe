#include "core/tools/BackupCopy.h"

#include "core/tools/SqliteFile.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pel::core {

using tools::SqliteFile;
using tools::SqliteStmt;

QString defaultBackupBase() { return QDir::homePath() + QStringLiteral("/会計保存"); }

QString resolveAgainst(const QString& path, const QString& programDir) {
    if (path.isEmpty()) return path;
    if (QDir::isAbsolutePath(path)) return QDir::cleanPath(path);
    return QDir::cleanPath(QDir(programDir).absoluteFilePath(path));
}

QString backupSource(const QString& dataPathName, const QString& programDir) {
    QString s = dataPathName;
    while (s.size() > 1 && s.endsWith(QLatin1Char('/'))) s.chop(1);
    return resolveAgainst(s, programDir);
}

QString backupTarget(const QString& baseText, int method, const QDateTime& now) {
    QString t = baseText.isEmpty() ? QStringLiteral("/") : baseText;
    if (!t.endsWith(QLatin1Char('/'))) t += QLatin1Char('/');
    if (method == kBackupTimeSeries)
        t += now.toString(QStringLiteral("yyyy'年'MM'月'dd'日'HH'時'mm'分'"));
    return t;
}

QString browsedBase(const QString& chosen, const QString& programDir) {
    QString c = QDir::cleanPath(chosen);
    QString p = QDir::cleanPath(programDir);
    if (!p.isEmpty() && p != QLatin1String("/") &&
        c.startsWith(p + QLatin1Char('/')))
        c = c.mid(p.size() + 1);
    while (c.size() > 1 && c.endsWith(QLatin1Char('/'))) c.chop(1);
    return c;
}

QString backupBadPathMessage() {
    return QStringLiteral("保存先のデータパス名が正しくないので、確かめてください。");
}
QString backupInsideDataMessage() {
    return QStringLiteral("保存先がデータフォルダの中にあるので、バックアップできません。\n"
                          "データフォルダの外の保存先を選んでください。");
}
QString backupNoTargetMessage() { return QStringLiteral("保存先が正しくありません。"); }
QString backupDoneMessage(const QString& target) {
    return QStringLiteral("データのバックアップは終わりました。\n保存先は　") + target +
           QStringLiteral("　のフォルダの中です。");
}

namespace {

// The path with symbolic links resolved as far as it exists, so that two spellings of one
// folder compare equal; the part that does not exist yet is appended as written.
QString canonicalish(const QString& path) {
    QString p = QDir::cleanPath(path);
    QStringList tail;
    QFileInfo fi(p);
    while (!fi.exists()) {
        QString parent = fi.path();
        if (parent == p) break;
        tail.prepend(fi.fileName());
        p = parent;
        fi = QFileInfo(p);
    }
    QString c = fi.exists() ? fi.canonicalFilePath() : p;
    if (!tail.isEmpty()) c += QLatin1Char('/') + tail.join(QLatin1Char('/'));
    return QDir::cleanPath(c);
}

bool isSameOrInside(const QString& path, const QString& folder) {
    if (path == folder) return true;
    QString f = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(f);
}

// Files that must not travel with a snapshot: SQLite's journals and shared-memory files.
bool isJournal(const QString& name) {
    return name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-wal")) ||
           name.endsWith(QLatin1String("-shm"));
}

// rename(2) replaces the target in one step, so that the previous backup's file is either kept
// whole or replaced whole.
bool replaceFile(const QString& from, const QString& to, QString* error) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(from);
        return false;
    }
    return true;
}

bool copyPlainFile(const QString& from, const QString& to, QString* error) {
    const QString tmp = to + QStringLiteral(".part");
    QFile::remove(tmp);
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QFile out(tmp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = out.errorString();
        return false;
    }
    qint64 total = 0;
    QByteArray buf;
    for (;;) {
        buf = in.read(1 << 20);
        if (buf.isEmpty()) break;
        if (out.write(buf) != buf.size()) {
            *error = out.errorString();
            out.close();
            QFile::remove(tmp);
            return false;
        }
        total += buf.size();
    }
    if (in.error() != QFileDevice::NoError) {
        *error = in.errorString();
        out.close();
        QFile::remove(tmp);
        return false;
    }
    if (!out.flush()) {
        *error = out.errorString();
        out.close();
        QFile::remove(tmp);
        return false;
    }
    out.close();
    if (QFileInfo(tmp).size() != total) {
        *error = QStringLiteral("書き込んだ大きさが一致しません");
        QFile::remove(tmp);
        return false;
    }
    return replaceFile(tmp, to, error);
}

}  // namespace

QString checkBackupTarget(const QString& target, const QString& baseText, const QString& source,
                          const QString& programDir) {
    if (target.size() < 2 || baseText.trimmed().size() < 2) return backupBadPathMessage();
    QString t = canonicalish(resolveAgainst(target, programDir));
    QString s = canonicalish(resolveAgainst(source, programDir));
    if (s.isEmpty()) return backupBadPathMessage();
    // The backup must not land in the folder it copies: neither inside it nor on top of it
    // (a target that is the data folder's parent would receive the data folder itself).
    QString dest = QDir::cleanPath(t + QLatin1Char('/') + QFileInfo(s).fileName());
    if (isSameOrInside(t, s) || dest == s) return backupInsideDataMessage();
    return {};
}

QString BackupResult::message() const {
    if (!targetExists) {
        QString m = backupNoTargetMessage();
        if (!failed.isEmpty() && !failed[0].error.isEmpty())
            m += QLatin1Char('\n') + failed[0].error;
        return m;
    }
    if (failed.isEmpty()) return backupDoneMessage(target);
    QString m = QStringLiteral("データのバックアップができませんでした。\n"
                               "次のファイルが保存先にコピーされていません。");
    for (const BackupFailure& f : failed)
        m += QStringLiteral("\n") + (f.file.isEmpty() ? destination : f.file) +
             QStringLiteral("：") + f.error;
    return m;
}

bool backupDatabaseFile(const QString& sourceFile, const QString& targetFile, QString* error,
                        int timeoutMs) {
    auto fail = [&](const QString& e) {
        if (error) *error = e;
        return false;
    };
    SqliteFile src;
    // Read-write so that a journal left by a crashed writer can be rolled back first; a folder
    // that only allows reading is read as it is.
    if (!src.open(sourceFile, SqliteFile::Mode::ReadWrite) &&
        !src.open(sourceFile, SqliteFile::Mode::ReadOnly))
        return fail(src.error());

    const QString tmp = targetFile + QStringLiteral(".part");
    QFile::remove(tmp);
    QFile::remove(tmp + QStringLiteral("-journal"));
    {
        SqliteFile dst;
        if (!dst.open(tmp, SqliteFile::Mode::Create)) return fail(dst.error());
        sqlite3_backup* b = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
        if (!b) {
            QString e = dst.lastMessage();
            dst.close();
            QFile::remove(tmp);
            return fail(e);
        }
        // Copy in steps so that a writer is never kept waiting long; when other connections
        // keep changing the file and the copy keeps starting over, take the rest in one step
        // (the writers then wait for that one read).
        QElapsedTimer clock;
        clock.start();
        int rc = SQLITE_OK;
        int restarts = 0;
        int lastRemaining = -1;
        int stepPages = 4096;
        for (;;) {
            rc = sqlite3_backup_step(b, stepPages);
            if (rc == SQLITE_DONE) break;
            if (rc == SQLITE_OK) {
                int remaining = sqlite3_backup_remaining(b);
                if (lastRemaining >= 0 && remaining > lastRemaining && ++restarts >= 3)
                    stepPages = -1;
                lastRemaining = remaining;
                continue;
            }
            if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED || (rc & 0xff) == SQLITE_BUSY ||
                 (rc & 0xff) == SQLITE_LOCKED) &&
                clock.elapsed() < timeoutMs) {
                QThread::msleep(20);
                continue;
            }
            break;
        }
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            QString e = QString::fromUtf8(sqlite3_errstr(rc));
            if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
                e = QStringLiteral("他のユーザーが使用中のため読み取れません（%1）").arg(e);
            dst.close();
            QFile::remove(tmp);
            return fail(e);
        }
        SqliteStmt st(dst.handle(), QStringLiteral("PRAGMA quick_check"));
        bool okCheck = st.ok() && sqlite3_step(st.get()) == SQLITE_ROW &&
                       QString::fromUtf8(reinterpret_cast<const char*>(
                           sqlite3_column_text(st.get(), 0))) == QLatin1String("ok");
        if (!okCheck) {
            dst.close();
            QFile::remove(tmp);
            return fail(QStringLiteral("コピーしたデータベースの検査に失敗しました"));
        }
    }
    // A journal left beside an earlier copy would be played back into the new one.
    QFile::remove(targetFile + QStringLiteral("-journal"));
    return replaceFile(tmp, targetFile, error);
}

BackupResult copyDataFolder(const QString& source, const QString& target,
                            const BackupProgress& progress) {
    BackupResult r;
    r.target = target;
    QDir src(source);
    QString name = QFileInfo(QDir::cleanPath(source)).fileName();
    r.destination = QDir::cleanPath(target + QLatin1Char('/') + name);

    QFileInfo ti(target);
    if (!QDir().mkpath(target) || !QFileInfo(target).isDir()) {
        r.targetExists = false;
        QString why = ti.exists() && !ti.isDir()
                          ? QStringLiteral("同じ名前のファイルがあるため、フォルダを作れません。")
                          : QStringLiteral("保存先のフォルダを作れません。");
        r.failed.append({QString(), why});
        return r;
    }
    r.targetExists = true;
    if (!src.exists()) {
        r.failed.append({QString(), QStringLiteral("保存元のデータフォルダがありません。")});
        return r;
    }
    if (!QDir().mkpath(r.destination)) {
        r.failed.append({QString(), QStringLiteral("保存先にフォルダを作れません。")});
        return r;
    }

    // Collect first so that the progress knows the total.
    QStringList files, folders;
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QString rel = src.relativeFilePath(it.filePath());
        if (it.fileInfo().isDir()) {
            folders << rel;
        } else if (!isJournal(it.fileName())) {
            files << rel;
        }
    }
    files.sort();
    for (const QString& f : folders) {
        if (!QDir().mkpath(r.destination + QLatin1Char('/') + f))
            r.failed.append({f, QStringLiteral("フォルダを作れません。")});
    }
    int done = 0;
    for (const QString& f : files) {
        if (progress) progress(done, static_cast<int>(files.size()), f);
        const QString from = src.filePath(f);
        const QString to = r.destination + QLatin1Char('/') + f;
        QString err;
        bool ok = tools::looksLikeSqlite(from) ? backupDatabaseFile(from, to, &err)
                                               : copyPlainFile(from, to, &err);
        if (ok)
            r.copied << f;
        else
            r.failed.append({f, err});
        ++done;
    }
    if (progress) progress(done, static_cast<int>(files.size()), QString());
    return r;
}

}  // namespace pel::core
