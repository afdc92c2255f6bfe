/*
 * Tests the desktop and process helpers: OpenDocument, StartProgram, StartCheckedProgram,
 * Sha256OfFile, Sha256Matches and WaitMs. Opened addresses are captured through QDesktopServices
 * URL handlers installed for the https and file schemes, and started programs are shown to have
 * run by the files they create, polled for with waitForFile.
 */
#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "common/Waits.h"
#include "platform/shell/Shell.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>

using namespace pel::shell;

namespace {

// Records what the desktop was asked to open, in place of the real default handler.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were opened.
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

// Registers the recorder for one scheme and removes it on destruction, so the handler does not
// outlive the test.
struct ScopedUrlHandler {
    QString scheme;
    ScopedUrlHandler(const QString& s, UrlRecorder* r) : scheme(s) {
        // "open" names the slot that QDesktopServices invokes with the address.
        QDesktopServices::setUrlHandler(s, r, "open");
    }
    ~ScopedUrlHandler() { QDesktopServices::unsetUrlHandler(scheme); }
};

// Polls every 20 ms until the wait limit, because a started program runs on its own and its file
// appears later.
bool waitForFile(const QString& path) {
    QDeadlineTimer deadline(peltest::kWaitMs);
    while (!deadline.hasExpired()) {
        if (QFileInfo::exists(path)) return true;
        QThread::msleep(20);
    }
    return false;
}

}  // namespace

TEST(Shell, OpenDocumentHandsAddressesAndExistingFilesToTheDesktop) {
    UrlRecorder rec;
    ScopedUrlHandler https(QStringLiteral("https"), &rec);
    ScopedUrlHandler file(QStringLiteral("file"), &rec);
    peltest::TempDir tmp;
    const QString doc = tmp.sub(QStringLiteral("注記.pdf"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4\n");
    f.close();

    EXPECT_TRUE(OpenDocument(QStringLiteral("https://example.invalid/help/manual.pdf")));
    EXPECT_TRUE(OpenDocument(doc));
    ASSERT_EQ(rec.opened.size(), 2);
    EXPECT_EQ(rec.opened[0].toString(), QStringLiteral("https://example.invalid/help/manual.pdf"));
    EXPECT_EQ(rec.opened[1].toLocalFile(), doc);

    // A missing file fails without bothering the desktop.
    EXPECT_FALSE(OpenDocument(tmp.sub(QStringLiteral("missing.pdf"))));
    EXPECT_FALSE(OpenDocument(QUrl::fromLocalFile(tmp.sub(QStringLiteral("missing.pdf"))).toString()));
    EXPECT_FALSE(OpenDocument(QString()));
    EXPECT_EQ(rec.opened.size(), 2);
}

TEST(Shell, StartProgramPassesArgumentsWithoutAShell) {
    peltest::TempDir tmp;
    // Were the argument seen by a shell, ";" would end the command and "$(…)" would run.
    const QString name = tmp.sub(QStringLiteral("a b;touch x $(echo y)"));
    qint64 pid = 0;
    ASSERT_TRUE(StartProgram(QStringLiteral("touch"), {name}, tmp.path(), &pid));
    EXPECT_GT(pid, 0);
    EXPECT_TRUE(waitForFile(name));
    // Without "x", no shell ran the ";touch x" part of the argument.
    EXPECT_FALSE(QFileInfo::exists(tmp.sub(QStringLiteral("x"))));

    EXPECT_FALSE(StartProgram(tmp.sub(QStringLiteral("no-such-program"))));
    EXPECT_FALSE(StartProgram(QString()));
}

TEST(Shell, StartCheckedProgramStartsOnlyWhatWasExpected) {
    peltest::TempDir tmp;
    const QString prog = tmp.sub(QStringLiteral("dload"));
    QFile f(prog);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A shell script written with no execute permission.
    f.write("#!/bin/sh\ntouch \"$1\"\n");
    f.close();
    const QString sum = Sha256OfFile(prog);
    const QString marker = tmp.sub(QStringLiteral("started"));

    // A wrong or empty checksum refuses the start; the file stays non-executable, so the check
    // comes before any permission change.
    EXPECT_FALSE(StartCheckedProgram(prog, QString(64, QLatin1Char('0')), {marker}));
    EXPECT_FALSE(StartCheckedProgram(prog, QString(), {marker}));
    EXPECT_FALSE(QFileInfo(prog).isExecutable());

    // With the right checksum the file is made executable and run, creating the marker.
    ASSERT_TRUE(StartCheckedProgram(prog, sum, {marker}, tmp.path()));
    EXPECT_TRUE(QFileInfo(prog).isExecutable());
    EXPECT_TRUE(waitForFile(marker));
}

TEST(Shell, Sha256OfFile) {
    peltest::TempDir tmp;
    const QString path = tmp.sub(QStringLiteral("abc.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    const QString abc =
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256OfFile(path), abc);
    // Surrounding whitespace and upper case are accepted.
    EXPECT_TRUE(Sha256Matches(path, QStringLiteral(" ") + abc.toUpper() + QStringLiteral("\n")));
    // A single differing hex digit is enough to fail.
    EXPECT_FALSE(Sha256Matches(path, abc.left(63) + QStringLiteral("0")));
    EXPECT_FALSE(Sha256Matches(path, QString()));
    // A missing file has an empty checksum and never matches.
    EXPECT_TRUE(Sha256OfFile(tmp.sub(QStringLiteral("missing"))).isEmpty());
    EXPECT_FALSE(Sha256Matches(tmp.sub(QStringLiteral("missing")), abc));
}

TEST(Shell, WaitMsKeepsEventsFlowing) {
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    // The 5 ms timer fires during the wait, so WaitMs must process events rather than block.
    WaitMs(100);
    EXPECT_TRUE(fired);
    // Zero and negative waits are accepted without hanging.
    WaitMs(0);
    WaitMs(-5);
}

#include "test_shell.moc"
