/*
 * Copies folders and files for the shell screens. Paths are first normalised to "/" separators.
 * ForceDirs creates missing folder levels. CopyFolder lists the whole source tree, creates every
 * folder, then copies each file through copyOneFile, which writes via QSaveFile and restores the
 * source's modification time and permissions. A CopyProgress value is updated along the way and
 * passed to the caller's callback before each file, during each file and once at the end.
 * copyProgressTo adapts that callback to pel::Progress, and CopyFileTo reuses copyOneFile for a
 * single file.
 */
#include "platform/shell/Files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace pel::shell {

namespace {

// "C:\a\b" becomes "C:/a/b"; everything later splits paths on "/" only.
QString slashed(const QString& p) {
    QString s = p;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

// "d" becomes "d/" and "d/" stays, so that appending a name always gives a path inside the folder.
QString withSlash(const QString& dir) {
    QString s = slashed(dir);
    if (!s.endsWith(QLatin1Char('/'))) s += QLatin1Char('/');
    return s;
}

// Copies one file through a temporary file beside the target that is renamed over it only when
// complete; keeps the source's modification time and permissions.
bool copyOneFile(const QString& from, const QString& to, qint64* bytesDone,
                 const std::function<bool()>& tick) {
    QFile in(from);
    // Failing before out is opened leaves the target untouched.
    if (!in.open(QIODevice::ReadOnly)) return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) return false;
    QByteArray buf;
    constexpr qint64 kChunk = 1 << 20;
    for (;;) {
        buf = in.read(kChunk);
        if (buf.isEmpty()) {
            // An empty read is the normal end only when there is no error and the file is at its
            // end; anything else counts as a failed copy.
            if (in.error() != QFileDevice::NoError || !in.atEnd()) {
                out.cancelWriting();
                return false;
            }
            break;
        }
        if (out.write(buf) != buf.size()) {
            out.cancelWriting();
            return false;
        }
        // The count grows per chunk, so tick can report progress within a large file.
        if (bytesDone) *bytesDone += buf.size();
        if (tick && !tick()) {
            out.cancelWriting();
            return false;
        }
    }
    // The times and permissions are read before close and applied after commit, because the
    // renamed temporary file carries its own creation time and default rights.
    const QDateTime modified = in.fileTime(QFileDevice::FileModificationTime);
    const QFileDevice::Permissions perms = in.permissions();
    in.close();
    if (!out.commit()) return false;
    QFile done(to);
    // ExistingOnly makes this reopen fail rather than create a file; opening ReadWrite without
    // Truncate keeps the copied contents. Failures to set the time or permissions are ignored.
    if (done.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        done.setFileTime(modified, QFileDevice::FileModificationTime);
        done.close();
    }
    done.setPermissions(perms);
    return true;
}

}  // namespace

bool ForceDirs(const QString& path) {
    const QString p = slashed(path);
    bool created = false;
    // Each position of "/" marks one level, taken with its slash: for "/d/a/b" the levels are "/"
    // (skipped), "/d/" and "/d/a/". Each mkdir needs only one new level, because the levels to its
    // left were handled earlier in the loop.
    for (qsizetype i = p.indexOf(QLatin1Char('/')); i >= 0; i = p.indexOf(QLatin1Char('/'), i + 1)) {
        const QString level = p.left(i + 1);
        if (level == QLatin1String("/")) continue;
        if (QFileInfo(level).isDir()) continue;
        if (QDir().mkdir(level)) created = true;
    }
    return created;
}

CopyProgressFn copyProgressTo(pel::Progress& progress, const QString& what) {
    // The flag is shared, so every copy of the returned function starts the progress only once, on
    // its first report, with the byte total.
    auto started = std::make_shared<bool>(false);
    return [&progress, what, started](const CopyProgress& c) {
        if (!*started) {
            progress.start(what, c.bytesTotal);
            *started = true;
        }
        const bool go = progress.step(c.bytesDone);
        // The last report (filesDone == filesTotal) or a cancel ends the progress; with no files,
        // the first report is also the last.
        if (c.filesDone == c.filesTotal || !go) progress.end();
        return go;
    };
}

bool CopyFolder(const QString& source, const QString& target, const CopyProgressFn& progress,
                const ConfirmReplaceFn& confirmReplace) {
    QString src = slashed(source);
    while (src.size() > 1 && src.endsWith(QLatin1Char('/'))) src.chop(1);
    const QFileInfo srcInfo(src);
    if (src.isEmpty() || !srcInfo.isDir()) return false;

    const QString tgt = withSlash(target);
    // The canonical path resolves links, so the checks below compare real locations.
    const QString srcAbs = QDir(srcInfo.absoluteFilePath()).canonicalPath();
    // A copy into the folder itself would copy its own copy; refuse before anything is created.
    auto inside = [&](const QString& t) {
        return t == srcAbs || t.startsWith(srcAbs + QLatin1Char('/'));
    };
    // Checked before ForceDirs so nothing is created for a refused target; the check after
    // creation repeats it with the canonical path.
    if (inside(QDir::cleanPath(QFileInfo(tgt).absoluteFilePath()))) return false;
    ForceDirs(tgt);
    if (!QFileInfo(tgt).isDir()) return false;
    if (inside(QDir(tgt).canonicalPath())) return false;  // reached through a link
    const QString dest = QDir(tgt).absoluteFilePath(srcInfo.fileName());

    // List first, so that what is created meanwhile is not copied again.
    struct Entry {
        QString rel;
        qint64 size;
    };
    std::vector<Entry> files;
    std::vector<QString> dirs;
    CopyProgress pr;
    const QDir base(srcAbs);
    // Hidden and system entries are copied too; without FollowSymlinks, the iterator does not
    // descend into a linked folder.
    QDirIterator it(srcAbs, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const QString rel = base.relativeFilePath(fi.filePath());
        if (fi.isDir()) {
            dirs.push_back(rel);  // a link to a folder is made as a folder but not followed
        } else if (fi.isFile()) {
            files.push_back({rel, fi.size()});
            pr.bytesTotal += fi.size();
        }
    }
    pr.filesTotal = static_cast<int>(files.size());

    QDir destDir(dest);
    // All folders are made before any file, so empty folders are copied as well.
    if (!QDir().mkpath(dest)) return false;
    for (const QString& d : dirs)
        if (!destDir.mkpath(d)) return false;

    const QString name = srcInfo.fileName();
    for (const Entry& f : files) {
        pr.currentFile = name + QLatin1Char('/') + f.rel;
        if (progress && !progress(pr)) return false;
        const QString to = destDir.filePath(f.rel);
        // A file the caller chose to keep still adds its size and count, so the totals reach
        // bytesTotal and filesTotal.
        if (QFileInfo::exists(to) && confirmReplace && !confirmReplace(to)) {
            pr.bytesDone += f.size;
            ++pr.filesDone;
            continue;
        }
        const qint64 before = pr.bytesDone;
        auto tick = [&]() { return !progress || progress(pr); };
        if (!copyOneFile(base.filePath(f.rel), to, &pr.bytesDone, tick)) return false;
        // The size listed earlier is used rather than the bytes read: if a 100-byte file grew to
        // 120 during the copy, bytesDone still goes up by exactly 100 and matches bytesTotal at
        // the end.
        pr.bytesDone = before + f.size;
        ++pr.filesDone;
    }
    pr.currentFile.clear();
    // The final report carries filesDone == filesTotal; its answer no longer matters.
    if (progress) progress(pr);
    return true;
}

bool CopyFileTo(const QString& fromDir, const QString& toDir, const QString& name) {
    const QString from = withSlash(fromDir) + name;
    const QString to = withSlash(toDir);
    // "to" ends in "/", so ForceDirs creates toDir itself and not only its parents.
    ForceDirs(to);
    if (!QFileInfo(from).isFile()) return false;
    return copyOneFile(from, to + name, nullptr, {});
}

}  // namespace pel::shell
