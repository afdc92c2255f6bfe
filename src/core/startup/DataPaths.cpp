/*
 * Path helpers for the data folder. normalizeDataPath gives the stored form that the other helpers
 * build on. dataPathFromChosenFolder makes a browsed folder relative to the program folder when it
 * lies inside it. resolveDataPath turns a stored path back into an absolute one.
 * canonicalFolderPath and isSameOrInsideFolder compare folders, and forceDataFolder creates one.
 */
#include "core/startup/DataPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace pel::core {

QString normalizeDataPath(const QString& path) {
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Empty is tested after trimming, so blanks alone give "" rather than "/".
    if (p.isEmpty()) return p;
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QString dataPathFromChosenFolder(const QString& chosen, const QString& programDir) {
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(chosen));
    const QString program = QDir::cleanPath(QDir::fromNativeSeparators(programDir));
    const QStringList f = folder.split(QLatin1Char('/'));
    const QStringList p = program.split(QLatin1Char('/'));
    // Root "/" splits into two empty parts; a program folder at the root is no prefix worth keeping.
    bool inside = !program.isEmpty() && program != QLatin1String("/") && f.size() > p.size();
    for (qsizetype i = 0; inside && i < p.size(); ++i)
        if (f[i] != p[i]) inside = false;
    // For program "/opt/prog" and chosen "/opt/prog/2024", the parts ["","opt","prog"] all match
    // and "2024/" results. "/opt/prog2/x" differs at "prog2" and stays absolute. The program
    // folder itself fails the size test and also stays absolute.
    const QString result = inside ? f.mid(p.size()).join(QLatin1Char('/')) : folder;
    return normalizeDataPath(result);
}

QString resolveDataPath(const QString& path, const QString& programDir) {
    const QString p = normalizeDataPath(path);
    if (p.isEmpty()) return p;
    // cleanPath drops the final "/", so it is appended again.
    if (QDir::isAbsolutePath(p)) return QDir::cleanPath(p) + QLatin1Char('/');
    // cleanPath resolves "..", so "../data/" under "/opt/prog" becomes "/opt/data/", outside the
    // program folder.
    return QDir::cleanPath(programDir + QLatin1Char('/') + p) + QLatin1Char('/');
}

QString canonicalFolderPath(const QString& path) {
    QString p = QDir::cleanPath(path);
    QStringList tail;
    QFileInfo fi(p);
    while (!fi.exists()) {
        const QString parent = fi.path();
        // The parent equals the path at the root or ".", which ends the climb.
        if (parent == p) break;
        tail.prepend(fi.fileName());
        p = parent;
        fi = QFileInfo(p);
    }
    // If "/a/link" exists and points to /b, "/a/link/new/x" becomes "/b/new/x".
    QString c = fi.exists() ? fi.canonicalFilePath() : p;
    if (!tail.isEmpty()) c += QLatin1Char('/') + tail.join(QLatin1Char('/'));
    return QDir::cleanPath(c);
}

bool isSameOrInsideFolder(const QString& path, const QString& folder) {
    if (path == folder) return true;
    // Appending "/" keeps "/prog2" from counting as inside "/prog".
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool forceDataFolder(const QString& absoluteFolder) {
    if (absoluteFolder.isEmpty()) return false;
    QDir d;
    if (!d.mkpath(absoluteFolder)) return false;
    // mkpath also succeeds when the folder already exists, so isDir confirms the result.
    return QFileInfo(absoluteFolder).isDir();
}

}  // namespace pel::core
