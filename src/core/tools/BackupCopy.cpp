#include "core/tools/BackupCopy.h"

#include "core/startup/DataPaths.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace pel::core {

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

// True when the file begins with the SQLite header.
bool looksLikeDatabase(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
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

// The permission bits of a file or folder as it stands (the link itself is never asked); -1 when
// they cannot be read.
int modeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

// Gives the copy the permissions of its original: a file only its owner may read stays so.
bool keepMode(const QString& original, const QString& copy, QString* error) {
    const int mode = modeOf(original);
    if (mode < 0 || ::chmod(QFile::encodeName(copy).constData(), mode_t(mode)) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

// A symbolic link is copied as the link it is, pointing where it points: following it would put
// the text of a file outside the data folder, perhaps one only its owner may read, into the
// backup under the permissions of the backup.
bool copyLink(const QString& from, const QString& to, QString* error) {
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink(QFile::encodeName(from).constData(), target.data(), size_t(target.size()));
    if (n < 0 || n >= target.size()) {
        if (error) *error = n < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("リンク先が長すぎます。");
        return false;
    }
    target.truncate(n);
    const QString tmp = to + QStringLiteral(".part");
    QFile::remove(tmp);
    if (::symlink(target.constData(), QFile::encodeName(tmp).constData()) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return replaceFile(tmp, to, error);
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
    if (!keepMode(from, tmp, error)) {
        QFile::remove(tmp);
        return false;
    }
    return replaceFile(tmp, to, error);
}

}  // namespace

QString checkBackupTarget(const QString& target, const QString& baseText, const QString& source,
                          const QString& programDir) {
    if (target.size() < 2 || baseText.trimmed().size() < 2) return backupBadPathMessage();
    QString t = canonicalFolderPath(resolveAgainst(target, programDir));
    QString s = canonicalFolderPath(resolveAgainst(source, programDir));
    if (s.isEmpty()) return backupBadPathMessage();
    // The backup must not land in the folder it copies: neither inside it nor on top of it
    // (a target that is the data folder's parent would receive the data folder itself).
    QString dest = QDir::cleanPath(t + QLatin1Char('/') + QFileInfo(s).fileName());
    if (isSameOrInsideFolder(t, s) || dest == s) return backupInsideDataMessage();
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
    db::Database src;
    // Read-write so that a journal left by a crashed writer can be rolled back first; a folder
    // that only allows reading is read as it is. The folder stays open to its users meanwhile.
    try {
        try {
            src.openFile(sourceFile, db::OpenOptions{.create = false});
        } catch (const db::DbError&) {
            src.openFile(sourceFile, db::OpenOptions{.readOnly = true});
        }
    } catch (const db::DbError& e) {
        return fail(e.message());
    }

    const QString tmp = targetFile + QStringLiteral(".part");
    auto removeTmp = [&] {
        QFile::remove(tmp);
        QFile::remove(tmp + QStringLiteral("-journal"));
    };
    removeTmp();
    try {
        src.maintenance().copyFileTo(tmp, timeoutMs);
    } catch (const db::DbError& e) {
        removeTmp();
        return fail(e.message());
    }
    if (!keepMode(sourceFile, tmp, error)) {
        removeTmp();
        return false;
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
    // Symbolic links (to files or folders, or to nothing) are listed as files and copied as
    // links; a folder reached through a link is not entered. A named pipe, a device or a socket
    // in the folder is no data and is named, not waited on.
    QStringList files, folders;
    QSet<QString> links;
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString rel = src.relativeFilePath(it.filePath());
        if (info.isSymLink()) {
            if (!isJournal(it.fileName())) {
                files << rel;
                links.insert(rel);
            }
        } else if (info.isDir()) {
            folders << rel;
        } else if (!info.isFile()) {
            r.failed.append({rel, QStringLiteral("通常のファイルではないため、コピーしていません。")});
        } else if (!isJournal(it.fileName())) {
            files << rel;
        }
    }
    files.sort();
    folders.sort();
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
        bool ok = links.contains(f)           ? copyLink(from, to, &err)
                  : looksLikeDatabase(from) ? backupDatabaseFile(from, to, &err)
                                            : copyPlainFile(from, to, &err);
        if (ok)
            r.copied << f;
        else
            r.failed.append({f, err});
        ++done;
    }
    // The folders take their permissions last, deepest first, so that a folder its owner may
    // only read was still open to the files copied into it.
    for (auto f = folders.crbegin(); f != folders.crend(); ++f) {
        QString err;
        if (!keepMode(src.filePath(*f), r.destination + QLatin1Char('/') + *f, &err)) r.failed.append({*f, err});
    }
    if (QString err; !keepMode(source, r.destination, &err)) r.failed.append({QString(), err});
    if (progress) progress(done, static_cast<int>(files.size()), QString());
    return r;
}

}  // namespace pel::core
