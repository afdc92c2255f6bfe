#include "core/tools/BackupCopy.h"

#include "core/startup/DataPaths.h"
#include "platform/db/Database.h"
#include "platform/db/DiskFull.h"
#include "platform/text/Cp932.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cerrno>
#include <optional>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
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

// A failure of the file system in the program's own words, never the system's English.
QString fileErrorWords(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("ディスクに空きがありません。");
    case EACCES:
    case EPERM: return QStringLiteral("読み書きが許可されていません。");
    case EROFS: return QStringLiteral("読み取り専用の場所のため、書き込めません。");
    case ENOENT: return QStringLiteral("ファイルまたはフォルダが見つかりません。");
    case ENOTDIR: return QStringLiteral("途中の名前がフォルダではありません。");
    case EISDIR: return QStringLiteral("同じ名前のフォルダがあります。");
    case ENAMETOOLONG: return QStringLiteral("名前が長すぎます。");
    case EIO: return QStringLiteral("装置の読み書きでエラーが起きました。");
    case EMFILE:
    case ENFILE: return QStringLiteral("開いているファイルが多すぎます。");
    default: return QStringLiteral("ファイルの読み書きでエラーが起きました（エラー番号 %1）。").arg(err);
    }
}

// A failure of the database copy in the program's words: a full disk said as such, the words of
// the database layer where they are its own, the error number otherwise.
QString databaseErrorWords(const db::DbError& e) {
    if (db::diskFull(e)) return fileErrorWords(ENOSPC);
    if (e.kind() == db::DbError::Kind::Locked) return QStringLiteral("他のユーザーが使用中のため、読み取れませんでした。");
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    if (!e.message().contains(latin)) return e.message();
    return QStringLiteral("データベースをコピーできませんでした（エラー番号 %1）。").arg(e.sqliteCode());
}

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
        if (error) *error = fileErrorWords(errno);
        QFile::remove(from);
        return false;
    }
    return true;
}

// The permission bits of a file or folder as it stands (the link itself, unless `follow` asks for
// the file it leads to); -1 when they cannot be read.
int modeOf(const QString& path, bool follow = false) {
    struct stat st {};
    const QByteArray p = QFile::encodeName(path);
    if ((follow ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0) return -1;
    return int(st.st_mode & 07777);
}

// Gives the copy the permissions of its original: a file only its owner may read stays so. A
// database reached through a link takes those of the file the link leads to.
bool keepMode(const QString& original, const QString& copy, QString* error, bool follow = false) {
    const int mode = modeOf(original, follow);
    if (mode < 0 || ::chmod(QFile::encodeName(copy).constData(), mode_t(mode)) != 0) {
        if (error) *error = fileErrorWords(errno);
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
        if (error) *error = n < 0 ? fileErrorWords(errno) : QStringLiteral("リンク先が長すぎます。");
        return false;
    }
    target.truncate(n);
    const QString tmp = to + QStringLiteral(".part");
    QFile::remove(tmp);
    if (::symlink(target.constData(), QFile::encodeName(tmp).constData()) != 0) {
        if (error) *error = fileErrorWords(errno);
        return false;
    }
    return replaceFile(tmp, to, error);
}

// Copied through the system's own calls, so that a failure is known by its number (a full disk,
// a file that may not be read) and said in the program's words.
bool copyPlainFile(const QString& from, const QString& to, QString* error) {
    const QString tmp = to + QStringLiteral(".part");
    QFile::remove(tmp);
    auto failWith = [&](int err, int in, int out) {
        *error = fileErrorWords(err);
        if (in >= 0) ::close(in);
        if (out >= 0) {
            ::close(out);
            QFile::remove(tmp);
        }
        return false;
    };
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return failWith(errno, -1, -1);
    const int out = ::open(QFile::encodeName(tmp).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return failWith(errno, in, -1);
    QByteArray buf(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), size_t(buf.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failWith(errno, in, out);
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buf.constData() + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return failWith(errno, in, out);
            }
            done += w;
        }
    }
    // The data reaches the disk before the copy takes the file's name; a disk that fills up late
    // says so here.
    if (::fsync(out) != 0) return failWith(errno, in, out);
    ::close(in);
    if (::close(out) != 0) {
        const int err = errno;
        QFile::remove(tmp);
        *error = fileErrorWords(err);
        return false;
    }
    if (!keepMode(from, tmp, error)) {
        QFile::remove(tmp);
        return false;
    }
    return replaceFile(tmp, to, error);
}

// A name as the file system holds it, when it is text (UTF-8, as the program writes names).
std::optional<QString> textName(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8(bytes);
    if (utf8.hasError()) return std::nullopt;
    return s;
}

// What the data folder holds, by a walk of its own: a folder that cannot be read and a name that
// is not text are named, never passed over as QDirIterator would.
struct FolderWalk {
    QStringList files, folders;
    QSet<QString> links;        // copied as the links they are
    QSet<QString> linkedData;   // links to a database file: copied as the database
    QList<BackupFailure> failed;
};

void walkFolder(const QString& root, const QString& rel, FolderWalk& w) {
    const QString dir = rel.isEmpty() ? root : root + QLatin1Char('/') + rel;
    DIR* d = ::opendir(QFile::encodeName(dir).constData());
    if (!d) {
        w.failed.append({rel, QStringLiteral("フォルダを読めないため、中のファイルをコピーしていません。") + fileErrorWords(errno)});
        return;
    }
    std::vector<QByteArray> names;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..") names.push_back(name);
        errno = 0;
    }
    const int readErr = errno;
    ::closedir(d);
    if (readErr != 0)
        w.failed.append({rel, QStringLiteral("フォルダを最後まで読めないため、中のファイルをコピーしていないことがあります。") +
                                  fileErrorWords(readErr)});
    for (const QByteArray& bytes : names) {
        const std::optional<QString> name = textName(bytes);
        if (!name) {
            // Shown as the system code page reads it, which is where such names come from.
            const QString shown = (rel.isEmpty() ? QString() : rel + QLatin1Char('/')) + text::fromCp932(bytes);
            w.failed.append({shown, QStringLiteral("名前が正しい文字ではないため、コピーしていません。")});
            continue;
        }
        const QString childRel = rel.isEmpty() ? *name : rel + QLatin1Char('/') + *name;
        const QString path = root + QLatin1Char('/') + childRel;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            w.failed.append({childRel, fileErrorWords(errno)});
            continue;
        }
        if (S_ISLNK(st.st_mode)) {
            if (isJournal(*name)) continue;
            w.files << childRel;
            // A database reached through a link is the data: its contents are copied. Any
            // other link stays a link, never followed out of the folder.
            struct stat target {};
            if (::stat(QFile::encodeName(path).constData(), &target) == 0 && S_ISREG(target.st_mode) &&
                looksLikeDatabase(path))
                w.linkedData.insert(childRel);
            else
                w.links.insert(childRel);
        } else if (S_ISDIR(st.st_mode)) {
            w.folders << childRel;
            walkFolder(root, childRel, w);
        } else if (!S_ISREG(st.st_mode)) {
            w.failed.append({childRel, QStringLiteral("通常のファイルではないため、コピーしていません。")});
        } else if (!isJournal(*name)) {
            w.files << childRel;
        }
    }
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
        return fail(databaseErrorWords(e));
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
        return fail(databaseErrorWords(e));
    }
    // Through a link the permissions are those of the database the link leads to.
    if (!keepMode(sourceFile, tmp, error, true)) {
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
    // links, except a link to a database, whose contents are copied; a folder reached through a
    // link is not entered. A named pipe, a device or a socket in the folder is no data and is
    // named, not waited on; so are a folder that cannot be read and a name that is not text.
    FolderWalk walk;
    walkFolder(QDir::cleanPath(source), QString(), walk);
    QStringList& files = walk.files;
    QStringList& folders = walk.folders;
    r.failed += walk.failed;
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
        bool ok = walk.links.contains(f)                                 ? copyLink(from, to, &err)
                  : walk.linkedData.contains(f) || looksLikeDatabase(from) ? backupDatabaseFile(from, to, &err)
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
