/*
 * Tests the backup of a year's data folder at three levels: the target path built from a base and
 * a method, the checks that refuse a target, and copyDataFolder itself, then the TdataBackUpB
 * screen that ties them to a settings store. makeDataFolder builds a folder holding tables.db and
 * memo.txt through FileDb. copyDataFolder copies that folder into the target under the folder's
 * own last name (…/2024), and its BackupResult lists what was copied and what failed, with the
 * reason. The screen tests drive the buttons and read the messages that ScriptedPrompt collected,
 * then check what the store remembered.
 */
#include "core/tools/BackupCopy.h"
#include "FileDb.h"
#include "core/tools/ui/TdataBackUpB.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include "common/FullDisk.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <sqlite3.h>

#include <atomic>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include <QRegularExpression>

using namespace pel::core;
using peltest::FileDb;

namespace {

// The fixed moment every time-series target is named after: a base gets "/2024年10月07日13時05分"
// appended.
const QDateTime kAt(QDate(2024, 10, 7), QTime(13, 5, 42));

// The ASSERT ends only this helper when the file cannot be opened; the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A data folder with a journal table of vouchers (two lines each) and a side file.
void makeDataFolder(const QString& dir, int vouchers) {
    // DELETE journal mode makes a writer keep its rollback journal as "tables.db-journal" beside
    // the file, which the concurrency test measures. The 1024-byte pages spread the rows, each
    // carrying 200 'x's, over many pages.
    ASSERT_TRUE(QDir().mkpath(dir));
    FileDb db;
    ASSERT_TRUE(db.open(dir + "/tables.db", FileDb::Mode::Create));
    ASSERT_TRUE(db.exec("PRAGMA journal_mode=DELETE; PRAGMA page_size=1024;"
                        "CREATE TABLE denpyou1(SNo INTEGER, Sub_No INTEGER, tekiyou1 VARCHAR(40),"
                        " Lkingaku MONEY, PRIMARY KEY(SNo, Sub_No));"));
    ASSERT_TRUE(db.exec("BEGIN"));
    for (int i = 1; i <= vouchers; ++i)
        ASSERT_TRUE(db.exec(QString("INSERT INTO denpyou1 VALUES(%1,1,'摘要%1 %2',%1);"
                                    "INSERT INTO denpyou1 VALUES(%1,2,'摘要%1 %2',%1);")
                                .arg(i)
                                .arg(QString(200, QChar('x')))));
    ASSERT_TRUE(db.exec("COMMIT"));
    writeFile(dir + "/memo.txt", "notes");
}

// The first column of the first row as a number. It returns -1 when the file will not open, the
// query fails or there are no rows, so a broken copy never reads as a count of 0.
qint64 count(const QString& dbPath, const QString& sql) {
    FileDb db;
    if (!db.open(dbPath, FileDb::Mode::ReadOnly)) return -1;
    QStringList v;
    if (!db.column(sql, v) || v.isEmpty()) return -1;
    return v[0].toLongLong();
}

// Keeps the settings in memory and counts the saves, so a test can check that the screen saved
// exactly once.
class MemoryStore : public BackupSettingsStore {
public:
    BackupSettings s;
    int saves = 0;
    BackupSettings load() override { return s; }
    void save(const BackupSettings& v) override {
        s = v;
        ++saves;
    }
};

}  // namespace

// An empty base keeps the leading "/" in front of the time stamp. Overwrite adds a trailing "/"
// only when the base lacks one, and a relative base stays relative.
TEST(Backup, TargetFromBaseAndMethod) {
    struct Case {
        const char* base;
        int method;
        const char* target;
    };
    const Case cases[] = {
        {"", kBackupTimeSeries, "/2024年10月07日13時05分"},
        {"/srv/会計保存", kBackupOverwrite, "/srv/会計保存/"},
        {"/srv/会計保存/", kBackupOverwrite, "/srv/会計保存/"},
        {"/srv/会計保存", kBackupTimeSeries, "/srv/会計保存/2024年10月07日13時05分"},
        {"保存", kBackupTimeSeries, "保存/2024年10月07日13時05分"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backupTarget(QString::fromUtf8(c.base), c.method, kAt), QString::fromUtf8(c.target))
            << c.base;
}

// checkBackupTarget returns an empty text when the target is accepted, else one of two fixed
// messages. A base shorter than two characters gets the bad-path message. A target at or inside
// the data folder gets the inside-data message, even when it is reached through the program folder
// as with "/opt/prog" and overwrite, whose target "/opt/prog/" holds the data folder itself.
TEST(Backup, TargetsThatAreRefused) {
    const QString prog = "/opt/prog";
    const QString src = "/opt/prog/2024年度";
    struct Case {
        const char* base;
        int method;
        bool refused;
        bool insideData;
    };
    const Case cases[] = {
        {"", kBackupTimeSeries, true, false},      // base shorter than 2 characters
        {"x", kBackupOverwrite, true, false},
        {"/srv/bk", kBackupTimeSeries, false, false},
        {"bk", kBackupOverwrite, false, false},    // relative: /opt/prog/bk
        {"/opt/prog/2024年度", kBackupOverwrite, true, true},
        {"2024年度/old", kBackupTimeSeries, true, true},
        {"/opt/prog", kBackupOverwrite, true, true},  // would copy the folder onto itself
        {"/opt/prog", kBackupTimeSeries, false, false},
    };
    for (const Case& c : cases) {
        QString base = QString::fromUtf8(c.base);
        QString msg = checkBackupTarget(backupTarget(base, c.method, kAt), base, src, prog);
        EXPECT_EQ(!msg.isEmpty(), c.refused) << c.base;
        if (c.refused) {
            EXPECT_EQ(msg, c.insideData ? backupInsideDataMessage() : backupBadPathMessage())
                << c.base;
        }
    }
    EXPECT_EQ(backupBadPathMessage(),
              QStringLiteral("保存先のデータパス名が正しくないので、確かめてください。"));
}

// Only a browsed folder below the program folder becomes relative, with its trailing "/" dropped.
// "/opt/program2" shares the text prefix "/opt/prog" but is not inside it, so it stays absolute.
TEST(Backup, BrowsedFolderInsideProgramFolderBecomesRelative) {
    EXPECT_EQ(browsedBase("/opt/prog/保存/", "/opt/prog"), QStringLiteral("保存"));
    EXPECT_EQ(browsedBase("/srv/保存/", "/opt/prog"), QStringLiteral("/srv/保存"));
    EXPECT_EQ(browsedBase("/opt/program2", "/opt/prog"), QStringLiteral("/opt/program2"));
    EXPECT_EQ(backupSource("2024/", "/opt/prog"), QStringLiteral("/opt/prog/2024"));
}

// A copy taken while another connection holds a large uncommitted change and then keeps writing
// vouchers is a consistent snapshot: it opens, passes the integrity check and holds whole
// vouchers only; the writer's journal is not copied.
TEST(Backup, CopyWhileAnotherConnectionWritesIsConsistent) {
    peltest::TempDir tmp;
    const QString data = tmp.sub("data/2024");
    makeDataFolder(data, 3000);

    std::atomic<int> phase{0};
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // The writer and the main thread step through phase: 0 while the big UPDATE runs, 1 once it is
    // spilled but uncommitted, 2 when the main thread has checked the journal and starts the copy.
    // Only then does the writer commit and go on adding vouchers until stop is set.
    std::thread writer([&] {
        FileDb w;
        // A 10 s busy timeout lets the writer wait out the copy's read lock instead of failing its
        // statements.
        if (!w.open(data + "/tables.db", FileDb::Mode::ReadWrite, 10000)) return;
        // A cache of 20 pages cannot hold the UPDATE of 6000 rows, so the change is written into
        // tables.db with its journal beside it while still uncommitted.
        w.exec("PRAGMA cache_size=20");
        // A large change that spills to the file with its journal beside it.
        w.exec("BEGIN");
        w.exec("UPDATE denpyou1 SET tekiyou1 = tekiyou1 || 'y'");
        phase = 1;
        while (phase == 1 && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        w.exec("COMMIT");
        for (int i = 0; !stop && i < 2000; ++i) {
            int n = 100000 + i;
            // Both lines of a voucher go in one transaction, so any snapshot holds an even number
            // of rows.
            if (w.exec(QString("BEGIN; INSERT INTO denpyou1 VALUES(%1,1,'a',1);"
                               "INSERT INTO denpyou1 VALUES(%1,2,'b',1); COMMIT;")
                           .arg(n)))
                ++written;
            // Vouchers are typed, not streamed: a short pause between them.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    while (phase == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // More than 100000 bytes of journal proves the uncommitted change has reached the file before
    // the copy starts.
    EXPECT_TRUE(QFileInfo(data + "/tables.db-journal").size() > 100000);
    phase = 2;

    // mid(1) drops the first character of the target built from an empty base, so the backup lands
    // inside the temporary folder.
    const QString target = tmp.sub("backup/" + backupTarget("", kBackupOverwrite, kAt).mid(1));
    BackupResult r = copyDataFolder(data, target);
    stop = true;
    writer.join();
    EXPECT_GT(written.load(), 0);

    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    const QString copy = target + "/2024/tables.db";
    EXPECT_FALSE(QFileInfo::exists(copy + "-journal"));
    EXPECT_FALSE(QFileInfo::exists(copy + ".part"));
    FileDb c;
    ASSERT_TRUE(c.open(copy, FileDb::Mode::ReadOnly));
    QStringList problems;
    ASSERT_TRUE(c.integrityCheck(problems));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    qint64 rows = count(copy, "SELECT count(*) FROM denpyou1");
    // 3000 vouchers make 6000 rows before the writer's additions, so a snapshot holds at least
    // that many, and an even count shows no voucher was split.
    EXPECT_GE(rows, 6000);
    EXPECT_EQ(rows % 2, 0);
    // Every one of the 6000 original rows ends in 'y' or none does, because the UPDATE committed
    // as one change.
    qint64 half = count(copy, "SELECT count(*) FROM denpyou1 WHERE SNo<100000 AND tekiyou1 LIKE '%y'");
    EXPECT_TRUE(half == 0 || half == 6000) << half;  // the large change all or nothing
    QFile memo(target + "/2024/memo.txt");
    ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
    EXPECT_EQ(memo.readAll(), "notes");
}

// A target below a plain file cannot be created: nothing is copied, targetExists is false and the
// message starts with the no-target text.
TEST(Backup, TargetThatCannotBeCreatedIsReportedNotFinished) {
    peltest::TempDir tmp;
    const QString data = tmp.sub("data/2024");
    makeDataFolder(data, 3);
    writeFile(tmp.sub("plain"), "x");
    BackupResult r = copyDataFolder(data, tmp.sub("plain/backup"));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.targetExists);
    EXPECT_TRUE(r.message().startsWith(backupNoTargetMessage())) << r.message().toStdString();
}

// Files are copied one by one: the blocked memo.txt fails alone and tables.db still arrives.
TEST(Backup, FileThatDoesNotArriveIsNamed) {
    peltest::TempDir tmp;
    const QString data = tmp.sub("data/2024");
    makeDataFolder(data, 3);
    // A folder where the previous backup had the file: the file cannot take its place.
    ASSERT_TRUE(QDir().mkpath(tmp.sub("bk/2024/memo.txt/sub")));
    BackupResult r = copyDataFolder(data, tmp.sub("bk"));
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.targetExists);
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_EQ(r.failed[0].file, "memo.txt");
    EXPECT_EQ(r.copied, QStringList({"tables.db"}));
    EXPECT_TRUE(r.message().startsWith(QStringLiteral("データのバックアップができませんでした。")));
    EXPECT_TRUE(r.message().contains("memo.txt"));
}

// Symbolic links in the data folder are copied as links, never followed out of it (the text of a
// file only its owner may read would land in the backup under the backup's permissions); every
// file and folder keeps its permissions; a named pipe is named, not waited on.
TEST(Backup, LinksStayLinksAndPermissionsAreKept) {
    // secret.txt lies outside the data folder with mode 0600. A link to it, a relative folder link
    // leaving the folder, and a dangling link test that links are copied as their text.
    peltest::TempDir tmp;
    const QString data = tmp.sub("data/2024");
    makeDataFolder(data, 3);
    writeFile(tmp.sub("secret.txt"), "only mine");
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.sub("secret.txt")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(tmp.sub("elsewhere")));
    writeFile(tmp.sub("elsewhere/inside.txt"), "x");
    ASSERT_TRUE(QFile::link(tmp.sub("secret.txt"), data + "/secret-link.txt"));
    ASSERT_TRUE(QFile::link("../../elsewhere", data + "/folder-link"));
    ASSERT_TRUE(QFile::link("missing.txt", data + "/broken-link"));
    ASSERT_TRUE(QDir().mkpath(data + "/sub"));
    writeFile(data + "/sub/private.txt", "p");
    ASSERT_EQ(::chmod(QFile::encodeName(data + "/sub/private.txt").constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data + "/sub").constData(), 0750), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data + "/tables.db").constData(), 0600), 0);
    // A named pipe is not a regular file; opening it for reading would block until a writer came.
    ASSERT_EQ(::mkfifo(QFile::encodeName(data + "/pipe").constData(), 0600), 0);

    BackupResult r = copyDataFolder(data, tmp.sub("bk"));
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_EQ(r.failed[0].file, "pipe");
    EXPECT_EQ(r.failed[0].error, QStringLiteral("通常のファイルではないため、コピーしていません。"));
    // Copied names are relative to the data folder and sorted, nested files with their folder
    // ("sub/private.txt").
    EXPECT_EQ(r.copied, QStringList({"broken-link", "folder-link", "memo.txt", "secret-link.txt", "sub/private.txt",
                                     "tables.db"}));
    const QString bk = tmp.sub("bk/2024");
    // readlink gives the link's stored text unchanged, so an absolute target stays absolute and a
    // relative one relative.
    auto linkText = [](const QString& path) {
        char buf[4096];
        const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buf, sizeof buf);
        return n < 0 ? QString() : QString::fromLocal8Bit(buf, int(n));
    };
    EXPECT_EQ(linkText(bk + "/secret-link.txt"), tmp.sub("secret.txt"));
    EXPECT_EQ(linkText(bk + "/folder-link"), "../../elsewhere");
    EXPECT_EQ(linkText(bk + "/broken-link"), "missing.txt");
    // lstat reads the entry itself, not what a link leads to, so a mode is never taken from
    // outside the backup.
    auto mode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    EXPECT_EQ(mode(bk + "/tables.db"), 0600);
    EXPECT_EQ(mode(bk + "/sub/private.txt"), 0640);
    EXPECT_EQ(mode(bk + "/sub"), 0750);
    EXPECT_EQ(mode(bk + "/memo.txt"), mode(data + "/memo.txt"));
    EXPECT_EQ(count(bk + "/tables.db", "SELECT count(*) FROM denpyou1"), 6);
    EXPECT_FALSE(QFileInfo::exists(bk + "/pipe"));
}

// A year whose tables.db is a symbolic link to the database elsewhere: the backup holds the
// database itself (with the permissions of the file the link leads to) and opens once the
// original is gone.
TEST(Backup, ADatabaseReachedThroughALinkIsCopiedAsTheData) {
    // Here the database sits in "store" and the year holds only a link to it.
    peltest::TempDir tmp;
    const QString data = tmp.sub("data/2024");
    makeDataFolder(tmp.sub("store"), 3);
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.sub("store/tables.db")).constData(), 0640), 0);
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QFile::link(tmp.sub("store/tables.db"), data + "/tables.db"));
    writeFile(data + "/memo.txt", "notes");

    BackupResult r = copyDataFolder(data, tmp.sub("bk"));
    EXPECT_TRUE(r.ok()) << r.message().toStdString();
    EXPECT_EQ(r.copied, QStringList({"memo.txt", "tables.db"}));
    EXPECT_EQ(r.message(), backupDoneMessage(tmp.sub("bk")));
    const QString copy = tmp.sub("bk/2024/tables.db");
    struct stat st {};
    // A regular file with the target's 0640, not a link. Removing the original below shows that
    // the copy holds the data.
    ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(int(st.st_mode & 07777), 0640);
    ASSERT_TRUE(QFile::remove(tmp.sub("store/tables.db")));
    EXPECT_EQ(count(copy, "SELECT count(*) FROM denpyou1"), 6);
}

// While it runs the effective user is one without a right to what the test chmods away, as a
// clerk's account is: root reads a folder of mode 000 all the same. Back to root afterwards.
class AsOtherUser {
public:
    // Only root switches, to uid 65534. For any other user the switch is not needed, so ok() is
    // true without it.
    AsOtherUser() : was_(::geteuid()) {
        if (was_ == 0) active_ = ::seteuid(65534) == 0;
    }
    ~AsOtherUser() {
        // The original effective user comes back when the object leaves scope, even if a test
        // assertion returned early.
        if (active_) (void)::seteuid(was_);
    }
    bool ok() const { return was_ != 0 || active_; }

private:
    uid_t was_;
    bool active_ = false;
};

// What cannot be copied is named, and the backup is not said to be done: a file whose name is
// not text (CP932 bytes), a folder that cannot be read, a file that may not be read. The
// reasons are the program's own Japanese words.
TEST(Backup, WhatIsLeftOutIsNamedInJapanese) {
    peltest::TempDir tmp;
    const QString data = tmp.sub("data/2024");
    makeDataFolder(data, 3);
    // The name is written through raw open() with CP932 bytes, because they are not valid text for
    // QFile to encode.
    const QByteArray cp932Name = QFile::encodeName(data) + "/\x83\x81\x83\x82.txt";  // "メモ.txt" in CP932
    {
        const int fd = ::open(cp932Name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    }
    ASSERT_TRUE(QDir().mkpath(data + "/locked"));
    writeFile(data + "/locked/inside.txt", "x");
    writeFile(data + "/secret.txt", "s");
    // Everything else open to the other user: the folders on the way, the data, the target.
    for (const QString& folder : {tmp.path(), tmp.sub("data"), data})
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data + "/tables.db").constData(), 0644), 0);
    ASSERT_TRUE(QDir().mkpath(tmp.sub("bk")));
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.sub("bk")).constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data + "/locked").constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data + "/secret.txt").constData(), 0), 0);

    BackupResult r;
    {
        AsOtherUser other;
        ASSERT_TRUE(other.ok());
        r = copyDataFolder(data, tmp.sub("bk"));
    }
    // Modes are given back so the temporary folder can be removed. The copy may have made
    // bk/2024/locked with the unreadable mode, and the result of chmod is ignored in case it did
    // not.
    for (const QString& path : {data + "/locked", tmp.sub("bk/2024/locked")})
        ::chmod(QFile::encodeName(path).constData(), 0755);
    ::chmod(QFile::encodeName(data + "/secret.txt").constData(), 0644);
    EXPECT_FALSE(r.ok());
    QStringList failed;
    // The full-width colon joins name and reason. Sorting makes the check independent of the order
    // the folder was walked.
    for (const BackupFailure& f : r.failed) failed << f.file + "：" + f.error;
    failed.sort();
    EXPECT_EQ(failed, QStringList({"locked：フォルダを読めないため、中のファイルをコピーしていません。読み書きが許可されていません。",
                                   "secret.txt：読み書きが許可されていません。",
                                   "メモ.txt：名前が正しい文字ではないため、コピーしていません。"}));
    EXPECT_EQ(r.copied, QStringList({"memo.txt", "tables.db"}));
    EXPECT_TRUE(r.message().startsWith(QStringLiteral("データのバックアップができませんでした。")));
    EXPECT_FALSE(r.message().contains(QStringLiteral("終わりました")));
    // No word of the system's English: the only Latin letters are the files' own names.
    QString words = r.message();
    for (const QString& name : {QStringLiteral("locked"), QStringLiteral("secret.txt"), QStringLiteral("メモ.txt")})
        words.remove(name);
    EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]"))) << words.toStdString();
}

// A disk that fills up while the database is copied is said to be full, in Japanese.
TEST(Backup, AFullDiskIsSaidAsSuch) {
    peltest::TempDir tmp;
    const QString data = tmp.sub("data/2024");
    makeDataFolder(data, 40);
    BackupResult r;
    {
        // While full is set, writes to "tables.db.part" fail for lack of room. The database is
        // copied under that name first, so tables.db must not exist after the failure.
        peltest::FullDisk full(4096, "tables.db.part");
        r = copyDataFolder(data, tmp.sub("bk"));
    }
    EXPECT_FALSE(r.ok());
    ASSERT_EQ(r.failed.size(), 1);
    EXPECT_EQ(r.failed[0].file, "tables.db");
    EXPECT_EQ(r.failed[0].error, QStringLiteral("ディスクに空きがありません。"));
    EXPECT_FALSE(QFileInfo::exists(tmp.sub("bk/2024/tables.db")));
}

// Paths on the screen are relative to the program folder prog: the copy lands in
// prog/bk/<stamp>/2024.
TEST(BackupScreen, RunsTimeSeriesBackupAndRemembersChoice) {
    peltest::TempDir tmp;
    const QString prog = tmp.sub("prog", true);
    makeDataFolder(prog + "/2024", 5);
    MemoryStore store;
    store.s = {"bk", kBackupTimeSeries};
    pel::ui::ScopedScript script;
    {
        TdataBackUpB f("2024/", prog, store);
        f.now = [] { return kAt; };
        f.show();
        EXPECT_EQ(f.Edit1->text(), "bk");
        EXPECT_EQ(f.target(), QStringLiteral("bk/2024年10月07日13時05分"));
        // The target follows the radio buttons at once: overwrite gives "bk/", and time series
        // gives the stamped name again.
        f.RadioOver->click();
        EXPECT_EQ(f.target(), QStringLiteral("bk/"));
        f.RadioTime->click();
        f.Button2->click();
        EXPECT_EQ(script->texts(),
                  QStringList({QStringLiteral("データのバックアップは終わりました。\n保存先は　"
                                              "bk/2024年10月07日13時05分　のフォルダの中です。")}));
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(QFileInfo::exists(prog + QStringLiteral("/bk/2024年10月07日13時05分/2024/tables.db")));
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(store.s.base, "bk");
    EXPECT_EQ(store.s.method, kBackupTimeSeries);
}

// A refusal from checkBackupTarget leaves Button2 enabled for another try. A copy that fails
// disables Button2 but keeps the screen open, and the typed base is in the store by the end.
TEST(BackupScreen, RefusalsAndFailureKeepTheScreenOpen) {
    peltest::TempDir tmp;
    const QString prog = tmp.sub("prog", true);
    makeDataFolder(prog + "/2024", 2);
    writeFile(prog + "/plain", "x");
    MemoryStore store;  // nothing remembered: the default base is offered
    pel::ui::ScopedScript script;
    TdataBackUpB f(prog + "/2024/", prog, store);
    f.now = [] { return kAt; };
    f.show();
    EXPECT_EQ(f.Edit1->text(), defaultBackupBase());

    // An empty base is shorter than two characters, so the target "/<stamp>" gets the bad-path
    // message.
    f.Edit1->setText("");
    EXPECT_EQ(f.target(), QStringLiteral("/2024年10月07日13時05分"));
    f.Button2->click();
    EXPECT_EQ(script->lastText(), backupBadPathMessage());
    EXPECT_TRUE(f.Button2->isEnabled());

    f.Edit1->setText("2024/sub");
    f.Button2->click();
    EXPECT_EQ(script->lastText(), backupInsideDataMessage());
    EXPECT_TRUE(f.Button2->isEnabled());

    f.Edit1->setText("plain/bk");
    f.Button2->click();
    EXPECT_TRUE(script->lastText().startsWith(backupNoTargetMessage()));
    EXPECT_FALSE(f.Button2->isEnabled());
    EXPECT_TRUE(f.isVisible());
    f.Button3->click();
    EXPECT_EQ(store.s.base, "plain/bk");
}

// The choice is kept in headM and shown again the next time.
TEST(BackupScreen, MethodAndBaseComeBackFromHeadM) {
    peltest::TempDir tmp;
    const QString prog = tmp.sub("prog", true);
    makeDataFolder(prog + "/2024", 1);
    pel::db::Database hm;
    hm.open(prog);
    pel::db::TableDef headM;
    headM.name = "HeadM";
    headM.fields = {pel::db::VarChar("法人名", 100), pel::db::Int("PM13"), pel::db::VarChar("PathName2", 100)};
    hm.createTable(headM);
    hm.exec("INSERT INTO HeadM(\"法人名\") VALUES('学校法人')");
    HeadMBackupStore store(hm);
    pel::ui::ScopedScript script;
    {
        TdataBackUpB f("2024/", prog, store);
        f.now = [] { return kAt; };
        f.show();
        EXPECT_EQ(f.Edit1->text(), defaultBackupBase());
        EXPECT_TRUE(f.RadioTime->isChecked());
        f.Edit1->setText("保存");
        f.RadioOver->click();
        f.Button2->click();
        EXPECT_EQ(script->lastText(), backupDoneMessage(QStringLiteral("保存/")));
    }
    EXPECT_EQ(hm.rows("SELECT \"法人名\", PM13, PathName2 FROM HeadM"),
              QList<QVariantList>({{QStringLiteral("学校法人"), 1, QStringLiteral("保存")}}));
    TdataBackUpB g("2024/", prog, store);
    g.show();
    EXPECT_EQ(g.Edit1->text(), QStringLiteral("保存"));
    EXPECT_TRUE(g.RadioOver->isChecked());
    EXPECT_EQ(g.target(), QStringLiteral("保存/"));
    EXPECT_TRUE(QFileInfo::exists(prog + QStringLiteral("/保存/2024/tables.db")));
}
