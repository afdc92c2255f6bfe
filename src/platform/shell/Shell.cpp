/*
 * Wraps desktop services. OpenDocument turns a path or a scheme address into a URL for the desktop
 * handler. StartProgram starts a detached process. StartCheckedProgram hashes the file first and
 * starts it only on a match. WaitMs pauses inside a nested event loop.
 */
#include "platform/shell/Shell.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace pel::shell {

namespace {

// A scheme of two or more letters before ':' (a single letter would be a drive name).
bool hasScheme(const QString& s) {
    // "https:" and "ab:" match; "C:\x" does not, so a Windows drive path is treated as a file
    // path. The pattern is compiled once.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return re.match(s).hasMatch();
}

}  // namespace

bool OpenDocument(const QString& target) {
    if (target.trimmed().isEmpty()) return false;
    QUrl url;
    if (hasScheme(target)) {
        url = QUrl(target, QUrl::StrictMode);
        if (!url.isValid()) return false;
        // A file address is checked for existence here, as a plain path is below, so a missing
        // file gives false.
        if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return false;
    } else {
        const QFileInfo fi(target);
        if (!fi.exists()) return false;
        // A relative path is resolved against the current directory.
        url = QUrl::fromLocalFile(fi.absoluteFilePath());
    }
    return QDesktopServices::openUrl(url);
}

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingDir,
                  qint64* pid) {
    if (program.isEmpty()) return false;
    qint64 id = 0;
    const bool ok = QProcess::startDetached(program, arguments, workingDir, &id);
    if (pid) *pid = ok ? id : 0;
    return ok;
}

bool StartCheckedProgram(const QString& program, const QString& expectedSha256,
                         const QStringList& arguments, const QString& workingDir, qint64* pid) {
    if (pid) *pid = 0;
    // The hash is checked before the permissions change, so a file that does not match is never
    // made executable.
    if (!Sha256Matches(program, expectedSha256)) return false;
    QFile f(program);
    if (!f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner))
        return false;
    // An absolute path keeps the start on the same file that was hashed, even when `program` is a
    // bare name.
    return StartProgram(QFileInfo(program).absoluteFilePath(), arguments, workingDir, pid);
}

QString Sha256OfFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    // addData reads the device to its end and returns false on a read error.
    if (!h.addData(&f)) return {};
    return QString::fromLatin1(h.result().toHex());
}

bool Sha256Matches(const QString& path, const QString& expectedHex) {
    const QString want = expectedHex.trimmed().toLower();
    if (want.isEmpty()) return false;
    const QString got = Sha256OfFile(path);
    return !got.isEmpty() && got == want;
}

void WaitMs(int ms) {
    if (ms <= 0) return;
    QEventLoop loop;
    // Other events, user input included, are handled during the wait, so slots of the caller may
    // run before WaitMs returns.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace pel::shell
