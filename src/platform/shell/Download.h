#pragma once
// Download of a file from the maker's web server (updater, support client, notes template).
//
// The address is always a setting that the caller passes in. Only "https" addresses are fetched
// (a redirect may not lead to a plain "http" one); "file://" addresses are copied locally, which
// is what tests and an offline installation folder use. The data is written to a temporary file
// beside the target and moved into place only when the transfer is complete and every check has
// passed; on any failure the target is left as it was (no half file) and false is returned.
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <functional>

namespace pel::shell {

struct DownloadOptions {
    // Largest accepted size in bytes; 0 for no limit.
    qint64 maxBytes = 0;
    // SHA-256 (hex) the file must have; empty for no check. Anything that will be started must
    // be checked.
    QString expectedSha256;
    // The transfer fails when no data arrives for this long.
    int idleTimeoutMs = 60000;
    // Certificates trusted in addition to the system's authorities (a private server, tests).
    QList<QSslCertificate> trustedCertificates;
    // Called as data arrives (total -1 when unknown); false cancels.
    std::function<bool(qint64 received, qint64 total)> progress;
};

// Downloads `url` into `filePath`. True only when the whole file arrived and passed the checks;
// *error (when given) receives the reason of a failure, for the log (callers show their own
// message).
bool DownloadFile(const QString& url, const QString& filePath, const DownloadOptions& options = {},
                  QString* error = nullptr);

}  // namespace pel::shell
