/*
 * DownloadFile checks the target path and the address, then hands a "file" address to copyLocal
 * and an https address with a host to fetch; both stream the data into a Sink. The Sink counts the
 * bytes against the size limit, hashes them and writes them to a QSaveFile. Its calls must come in
 * order: open before any write, then exactly one finish (hash check and commit) or discard (drop
 * the temporary file). Every failure path ends in discard, so the target file is replaced only by
 * finish.
 */
#include "platform/shell/Download.h"


#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QUrl>

namespace pel::shell {

namespace {

// Writes the incoming data to a QSaveFile, hashing and counting it as it goes.
class Sink {
public:
    // opts_ is kept by reference, so the options must outlive the Sink; both callers keep the Sink
    // inside their own frame.
    Sink(const QString& path, const DownloadOptions& o) : file_(path), opts_(o) {}

    // QSaveFile writes to a temporary file beside the path, so opening here leaves an existing
    // target untouched until commit.
    bool open(QString* why) {
        if (!file_.open(QIODevice::WriteOnly)) {
            *why = QStringLiteral("cannot write %1: %2").arg(file_.fileName(), file_.errorString());
            return false;
        }
        return true;
    }

    // False when the data cannot be taken (write failure or over the size limit).
    bool write(const QByteArray& data, QString* why) {
        if (data.isEmpty()) return true;
        // The count grows before the check, so a chunk that crosses the limit is refused whole:
        // with maxBytes 100, 90 received and a chunk of 20, the count becomes 110 and nothing of
        // that chunk is written.
        received_ += data.size();
        if (opts_.maxBytes > 0 && received_ > opts_.maxBytes) {
            *why = QStringLiteral("larger than %1 bytes").arg(opts_.maxBytes);
            return false;
        }
        hash_.addData(data);
        if (file_.write(data) != data.size()) {
            *why = QStringLiteral("write failed: %1").arg(file_.errorString());
            return false;
        }
        return true;
    }

    qint64 received() const { return received_; }

    // Checks the hash and moves the file into place.
    bool finish(QString* why) {
        // Both sides are compared trimmed and lower-case, because toHex gives lower-case digits;
        // an expectation that is only blanks skips the check.
        if (!opts_.expectedSha256.trimmed().isEmpty()) {
            const QString got = QString::fromLatin1(hash_.result().toHex());
            if (got != opts_.expectedSha256.trimmed().toLower()) {
                *why = QStringLiteral("SHA-256 mismatch: got %1").arg(got);
                // The temporary file is dropped here because commit is never reached after a
                // mismatch.
                file_.cancelWriting();
                return false;
            }
        }
        // commit renames the temporary file over the target; when it fails, the target stays as it
        // was.
        if (!file_.commit()) {
            *why = QStringLiteral("cannot move into place: %1").arg(file_.errorString());
            return false;
        }
        return true;
    }

    void discard() { file_.cancelWriting(); }

private:
    QSaveFile file_;
    const DownloadOptions& opts_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    qint64 received_ = 0;
};

bool copyLocal(const QUrl& url, const QString& filePath, const DownloadOptions& opts, QString* why) {
    QFile in(url.toLocalFile());
    if (!in.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read %1").arg(in.fileName());
        return false;
    }
    Sink sink(filePath, opts);
    if (!sink.open(why)) return false;
    // The size taken at the start is both the progress total and the expected byte count; a file
    // that grows or shrinks during the copy fails the check after the loop.
    const qint64 total = in.size();
    for (;;) {
        // An empty chunk means either the end or a read error; the check after the loop tells them
        // apart.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty()) break;
        if (!sink.write(chunk, why)) {
            sink.discard();
            return false;
        }
        if (opts.progress && !opts.progress(sink.received(), total)) {
            *why = QStringLiteral("cancelled");
            sink.discard();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError || sink.received() != total) {
        *why = QStringLiteral("read failed: %1").arg(in.errorString());
        sink.discard();
        return false;
    }
    return sink.finish(why);
}

bool fetch(const QUrl& url, const QString& filePath, const DownloadOptions& opts, QString* why) {
    Sink sink(filePath, opts);
    if (!sink.open(why)) return false;

    // The manager, reply and loop live in this frame: the call blocks in a nested event loop until
    // the reply finishes, while other events keep being handled.
    QNetworkAccessManager nam;
    // This policy refuses a redirect from https to http; the final address is still checked again
    // after the transfer.
    nam.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest req(url);
    // The transfer timeout is the idle time; 0 or a negative value falls back to 60000 ms.
    req.setTransferTimeout(opts.idleTimeoutMs > 0 ? opts.idleTimeoutMs : 60000);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (!opts.trustedCertificates.isEmpty()) {
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        // These certificates are added to the default authorities, not put in their place.
        conf.addCaCertificates(opts.trustedCertificates);
        req.setSslConfiguration(conf);
    }

    QNetworkReply* reply = nam.get(req);
    QEventLoop loop;
    QString failure;
    // Only the first reason is kept, so the "operation canceled" error caused by abort never
    // replaces it; abort makes the reply finish, which quits the loop.
    auto fail = [&](const QString& reason) {
        if (failure.isEmpty()) failure = reason;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (!failure.isEmpty()) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An intermediate redirect response can deliver a body too, and it must not reach the
        // sink.
        if (status >= 300 && status < 400) return;  // the body of a redirect is not the file
        QString w;
        if (!sink.write(reply->readAll(), &w)) fail(w);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64 total) {
        if (!failure.isEmpty()) return;
        // total is the announced length, so an oversize file fails before its data arrives; when
        // it is unknown it is -1 and never exceeds the limit.
        if (opts.maxBytes > 0 && total > opts.maxBytes)
            fail(QStringLiteral("larger than %1 bytes").arg(opts.maxBytes));
        else if (opts.progress && !opts.progress(got, total))
            fail(QStringLiteral("cancelled"));
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would never emit finished again, and the loop would wait
    // forever.
    if (!reply->isFinished()) loop.exec();

    // Data still buffered when the reply finished is written here, so the byte count is complete
    // before the checks below.
    if (failure.isEmpty()) {
        QString w;
        if (!sink.write(reply->readAll(), &w)) failure = w;
    }
    // After redirects, the status and url() belong to the final response.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError)
        failure = reply->errorString();
    if (failure.isEmpty() && (status < 200 || status >= 300))
        failure = QStringLiteral("HTTP status %1").arg(status);
    if (failure.isEmpty() && reply->url().scheme() != QLatin1String("https"))
        failure = QStringLiteral("redirected away from https");
    // A connection that closed early must not pass for a complete file.
    if (failure.isEmpty() && length.isValid() && length.toLongLong() != sink.received())
        failure = QStringLiteral("incomplete: %1 of %2 bytes").arg(sink.received()).arg(length.toLongLong());
    reply->deleteLater();
    if (!failure.isEmpty()) {
        *why = failure;
        sink.discard();
        return false;
    }
    // Reached only when every check passed; finish then checks the hash and commits.
    return sink.finish(why);
}

}  // namespace

bool DownloadFile(const QString& url, const QString& filePath, const DownloadOptions& options,
                  QString* error) {
    QString why;
    bool ok = false;
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    if (filePath.isEmpty()) {
        why = QStringLiteral("no target file");
    } else if (!u.isValid() || u.isRelative()) {
        why = QStringLiteral("not an address: %1").arg(url);
    } else if (u.isLocalFile()) {
        ok = copyLocal(u, filePath, options, &why);
    } else if (u.scheme() == QLatin1String("https") && !u.host().isEmpty()) {
        ok = fetch(u, filePath, options, &why);
    } else {
        why = QStringLiteral("only https addresses are downloaded: %1").arg(url);
    }
    // A success also clears *error, so an error from an earlier call does not remain in it.
    if (error) *error = ok ? QString() : why;
    return ok;
}

}  // namespace pel::shell
