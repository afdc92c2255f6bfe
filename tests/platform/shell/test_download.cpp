#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "platform/shell/Download.h"
#include "platform/shell/Shell.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QUrl>

using namespace pel::shell;

namespace {

// An unreadable file gives an empty array, so the comparisons fail instead of the test crashing.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Bytes cycle through a to z, so body(28) is the alphabet followed by "ab"; the same n always
// gives the same bytes, and its hash can be computed apart from the download.
QByteArray body(int n) {
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i) b.append(static_cast<char>('a' + i % 26));
    return b;
}

// A small HTTPS server on 127.0.0.1 with a certificate of its own:
//   /ok       the body, whole
//   /cut      announces the body but closes the connection halfway
//   /missing  404
//   /plain    redirects to an http:// address
class TestServer : public QTcpServer {
public:
    // 200000 bytes; /cut sends only the first 100000 of them.
    QByteArray payload = body(200000);

    TestServer() {
        // The certificate and key are read from the fixtures folder; SetUp asserts the certificate
        // loaded.
        const QString dir = QStringLiteral(PEL_FIXTURES_DIR "/shell/");
        cert_ = QSslCertificate(readFile(dir + QStringLiteral("localhost.crt")));
        key_ = QSslKey(readFile(dir + QStringLiteral("localhost.key")), QSsl::Rsa);
        // Port 0 is implied, so the system picks a free port and url() reads it back through
        // serverPort().
        listen(QHostAddress::LocalHost);
    }
    QSslCertificate certificate() const { return cert_; }
    QString url(const char* path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path));
    }

protected:
    void incomingConnection(qintptr fd) override {
        // The socket is parented to the server, so any left open go with it.
        auto* s = new QSslSocket(this);
        if (!s->setSocketDescriptor(fd)) {
            delete s;
            return;
        }
        s->setLocalCertificate(cert_);
        s->setPrivateKey(key_);
        // One heap buffer is shared by both lambdas and freed when the socket disconnects.
        auto* request = new QByteArray;
        connect(s, &QSslSocket::readyRead, s, [this, s, request] {
            request->append(s->readAll());
            // Data is collected until the blank line that ends the request headers; no request
            // body is read.
            if (!request->contains("\r\n\r\n")) return;
            // From "GET /ok HTTP/1.1" the second space-separated field is the path; value() gives
            // an empty path for a malformed line, which falls to the 404 branch.
            const QByteArray path = request->split(' ').value(1);
            respond(s, path);
        });
        connect(s, &QSslSocket::disconnected, s, [s, request] {
            delete request;
            s->deleteLater();
        });
        // readyRead only delivers data once this TLS handshake has completed.
        s->startServerEncryption();
    }

private:
    void respond(QSslSocket* s, const QByteArray& path) {
        QByteArray head;
        if (path == "/ok" || path == "/cut") {
            // Content-Length always announces the full size, so the halved /cut body is a short
            // response the client must reject.
            head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                   QByteArray::number(payload.size()) + "\r\nConnection: close\r\n\r\n";
            s->write(head);
            s->write(path == "/ok" ? payload : payload.left(payload.size() / 2));
        } else if (path == "/plain") {
            // The redirect points at plain http on the same port; the test expects DownloadFile to
            // fail on it.
            s->write("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + QByteArray::number(serverPort()) +
                     "/ok\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
        }
        // Disconnecting after the writes lets Qt send the buffered data before the connection
        // closes.
        s->disconnectFromHost();
    }

    QSslCertificate cert_;
    QSslKey key_;
};

class Download : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
        ASSERT_TRUE(server.isListening());
        ASSERT_FALSE(server.certificate().isNull());
        // Only the server's own certificate is trusted; the "untrusted certificate" case clears
        // this list.
        opts.trustedCertificates = {server.certificate()};
        opts.idleTimeoutMs = 10000;
        target = tmp.sub(QStringLiteral("dload.bin"));
    }
    // Nothing but what was there before: no target, no temporary file.
    QStringList leftovers() const { return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden); }

    TestServer server;
    peltest::TempDir tmp;
    DownloadOptions opts;
    QString target;
};

// Lower-case hex; WholeFileArrivesAndIsChecked passes it upper-cased to show case does not matter.
QString sha256(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

}  // namespace

TEST_F(Download, WholeFileArrivesAndIsChecked) {
    qint64 lastSeen = 0;
    // Records the bytes received so far; returning true lets the download go on, while the
    // "cancelled" case returns false.
    opts.progress = [&](qint64 got, qint64) {
        lastSeen = got;
        return true;
    };
    opts.expectedSha256 = sha256(server.payload).toUpper();
    QString error;
    ASSERT_TRUE(DownloadFile(server.url("/ok"), target, opts, &error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(readFile(target), server.payload);
    // The last progress report equals the full size.
    EXPECT_EQ(lastSeen, server.payload.size());
    // Only the target remains: no temporary file is left next to it.
    EXPECT_EQ(leftovers(), QStringList{QStringLiteral("dload.bin")});
    EXPECT_TRUE(Sha256Matches(target, opts.expectedSha256));
}

TEST_F(Download, FailuresLeaveNoFileInPlace) {
    struct {
        const char* name;
        QString url;
        std::function<void(DownloadOptions&)> tweak;
    } cases[] = {
        {"connection closed halfway", server.url("/cut"), nullptr},
        {"not found", server.url("/missing"), nullptr},
        {"redirect to plain http", server.url("/plain"), nullptr},
        {"wrong checksum", server.url("/ok"),
         [](DownloadOptions& o) { o.expectedSha256 = QString(64, QLatin1Char('0')); }},
        {"too large", server.url("/ok"), [](DownloadOptions& o) { o.maxBytes = 1000; }},
        {"cancelled", server.url("/ok"),
         [](DownloadOptions& o) { o.progress = [](qint64, qint64) { return false; }; }},
        {"untrusted certificate", server.url("/ok"),
         [](DownloadOptions& o) { o.trustedCertificates.clear(); }},
        {"plain http refused", QStringLiteral("http://127.0.0.1:%1/ok").arg(server.serverPort()), nullptr},
        {"not an address", QStringLiteral("dload.exe"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on a copy of the fixture options, so tweaks never carry over to later
        // cases.
        DownloadOptions o = opts;
        if (c.tweak) c.tweak(o);
        QString error;
        EXPECT_FALSE(DownloadFile(c.url, target, o, &error));
        EXPECT_FALSE(error.isEmpty());
        // After any failure the folder must be empty, with neither target nor temporary file.
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(',')).toStdString();
    }
}

TEST_F(Download, FailureKeepsThePreviousFile) {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous version");
    old.close();
    // The broken download fails and the old contents stay as they were.
    EXPECT_FALSE(DownloadFile(server.url("/cut"), target, opts));
    EXPECT_EQ(readFile(target), QByteArray("previous version"));
    // A successful download then replaces them.
    ASSERT_TRUE(DownloadFile(server.url("/ok"), target, opts));
    EXPECT_EQ(readFile(target), server.payload);
}

TEST(DownloadLocal, FileAddressesAreCopied) {
    peltest::TempDir tmp;
    const QString src = tmp.sub(QStringLiteral("source.pdf"));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body(5000));
    f.close();
    const QString url = QUrl::fromLocalFile(src).toString();
    const QString dst = tmp.sub(QStringLiteral("out.pdf"));

    DownloadOptions o;
    // The checksum is computed from a fresh body(5000), identical to what was written.
    o.expectedSha256 = sha256(body(5000));
    EXPECT_TRUE(DownloadFile(url, dst, o));
    EXPECT_EQ(readFile(dst), body(5000));

    const QString other = tmp.sub(QStringLiteral("other.pdf"));
    // 5000 bytes exceed the 100-byte limit, so the copy fails and no file appears.
    o.maxBytes = 100;
    EXPECT_FALSE(DownloadFile(url, other, o));
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_FALSE(DownloadFile(QUrl::fromLocalFile(tmp.sub(QStringLiteral("none"))).toString(), other));
    EXPECT_FALSE(QFileInfo::exists(other));
    // A folder that does not exist is not created.
    EXPECT_FALSE(DownloadFile(url, tmp.sub(QStringLiteral("no/such/folder.pdf"))));
    // Only source.pdf and out.pdf remain: no "no" folder was made.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}
