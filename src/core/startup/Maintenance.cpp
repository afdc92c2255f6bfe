/*
 * Downloads a program over HTTPS into the program folder, checks its SHA-256 against the .sha256
 * file published beside it, and only then starts it detached. The three services sit in one static
 * struct that tests can swap member by member. versionUp and remoteMaintenance each run
 * downloadVerified and then start, and they turn failure into a refused Outcome.
 */
#include "core/startup/Maintenance.h"

#include "platform/shell/Download.h"
#include "platform/shell/Shell.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QUrl>

namespace pel::core {
namespace {

// Nothing the maker publishes comes near this; a larger answer is not what we asked for.
constexpr qint64 kMaxDownload = 512LL * 1024 * 1024;

bool isHttps(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    return u.isValid() && u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
           !u.host().isEmpty();
}

bool httpsDownload(const QString& url, const QString& file) {
    shell::DownloadOptions o;
    o.maxBytes = kMaxDownload;
    // The scheme check runs first, so a non-HTTPS address is never fetched.
    return isHttps(url) && shell::DownloadFile(url, file, o);
}

QString fileSha256(const QString& path) { return shell::Sha256OfFile(path); }

bool startDetached(const QString& program, const QStringList& args) {
    // Adds owner read and execute bits so the downloaded file can run; the result is ignored and
    // start reports any failure.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner | QFile::ReadOwner);
    return shell::StartProgram(program, args, QFileInfo(program).absolutePath());
}

// The first 64 hex digits of a published digest file ("<hex>  name" or the hex alone).
QString publishedDigest(const QString& digestFile) {
    QFile f(digestFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(f.read(4096));
    // Word boundaries reject a longer hex run; lower-casing matches the sha256OfFile form.
    static const QRegularExpression re(QStringLiteral("\\b([0-9A-Fa-f]{64})\\b"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

}  // namespace

MaintenanceServices defaultMaintenanceServices() {
    return {httpsDownload, fileSha256, startDetached};
}

MaintenanceServices& maintenanceServices() {
    // Created with the defaults on first use and shared by all callers.
    static MaintenanceServices s = defaultMaintenanceServices();
    return s;
}

void setMaintenanceServices(const MaintenanceServices& s) {
    const MaintenanceServices d = defaultMaintenanceServices();
    // Each empty member falls back on its own, so a test may replace only download.
    maintenanceServices() = {s.download ? s.download : d.download,
                             s.sha256OfFile ? s.sha256OfFile : d.sha256OfFile,
                             s.start ? s.start : d.start};
}

bool downloadVerified(const QString& url, const QString& file) {
    auto& s = maintenanceServices();
    // Checked here as well, because a replacement download service need not check the scheme.
    if (!isHttps(url)) return false;
    // A file left by an earlier attempt goes before the download.
    QFile::remove(file);
    if (!s.download(url, file)) return false;
    const QString digestFile = file + QStringLiteral(".sha256");
    const bool gotDigest = s.download(url + QStringLiteral(".sha256"), digestFile);
    const QString want = gotDigest ? publishedDigest(digestFile) : QString();
    // The digest file is removed whether or not it was fetched or matched.
    QFile::remove(digestFile);
    const QString have = s.sha256OfFile(file).trimmed().toLower();
    // A missing or unreadable digest counts as a mismatch, and the file is removed so no
    // unverified program remains.
    if (want.isEmpty() || have != want) {
        QFile::remove(file);
        return false;
    }
    return true;
}

ui::Outcome versionUp(const MaintenanceAddresses& a, const QString& programDir) {
    // Always the same name in the program folder, so each run replaces the last download.
    const QString file = QDir(programDir).filePath(QStringLiteral("dload"));
    // Start runs only after verification succeeds; the updater gets the program file address and
    // an empty second argument.
    const bool ok = downloadVerified(a.updaterUrl, file) &&
                    maintenanceServices().start(file, {a.programFileUrl, QString()});
    if (!ok) return ui::Outcome::refused(QStringLiteral("バージョンアップが正常に出来ませんでした。"));
    return {};
}

ui::Outcome remoteMaintenance(const MaintenanceAddresses& a, const QString& programDir) {
    const QString file = QDir(programDir).filePath(QStringLiteral("TeamViewerQS"));
    // Download and start failures carry different messages.
    if (!downloadVerified(a.remoteUrl, file))
        return ui::Outcome::refused(QStringLiteral("メンテナンスツールが正常に出来ませんでした。"));
    if (!maintenanceServices().start(file, {}))
        return ui::Outcome::refused(QStringLiteral("リモートメンテナンスが出来ませんでした。"));
    return {};
}

}  // namespace pel::core
