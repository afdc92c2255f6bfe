// Writes that went around the data lock and the view-only state: the same file attached under
// another name, the layer's format markers, the numbers in the file's header, the numbering of
// AUTOINC tables and the statistics of ANALYZE. Each is refused like a write to a table.
#include "Fixtures.h"

#include "common/PeerProgram.h"
#include "common/TempDir.h"
#include "platform/db/FolderUse.h"

#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

using namespace pel::db;

namespace {

constexpr const char* kLockPeerEnv = "PEL_PEER_LOCK_YEAR";

struct Locked {
    peltest::TempDir tmp;
    QString folder = tmp.sub("2024", true);
    Database db;
    Locked() {
        db.open(folder);
        db.createTable(peltest::journalDef());
        TableDef memo;
        memo.name = "DMemH";
        memo.fields = {AutoInc("ID"), VarChar("Name", 20)};
        memo.key = {"ID"};
        db.createTable(memo);
        db.exec("INSERT INTO denpyou1(SNo, Sub_No) VALUES(1,1),(2,1)");
        db.exec("INSERT INTO DMemH(Name) VALUES('a')");
    }
    QString state() {
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(db.scalar("SELECT count(*) FROM denpyou1").toInt())
            .arg(db.scalar("SELECT group_concat(name || ':' || format) FROM _meta").toString())
            .arg(db.scalar("PRAGMA user_version").toInt())
            .arg(db.scalar("SELECT group_concat(name || ':' || seq) FROM sqlite_sequence").toString())
            .arg(db.scalar("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'sqlite_stat%'").toInt());
    }
};

struct Write {
    const char* name;
    std::function<void(Locked&)> run;
};

const Write kWrites[] = {
    {"same file attached by a statement", [](Locked& l) {
         l.db.exec("ATTACH DATABASE ? AS again", {l.folder + "/tables.db"});
         try {
             l.db.exec("DELETE FROM again.denpyou1");
         } catch (...) {
             l.db.exec("DETACH DATABASE again");
             throw;
         }
     }},
    {"same file attached through the layer", [](Locked& l) {
         l.db.attach(l.folder, "again2");
         try {
             l.db.exec("UPDATE again2.denpyou1 SET SNo = SNo + 100");
         } catch (...) {
             l.db.detach("again2");
             throw;
         }
     }},
    {"format markers", [](Locked& l) { l.db.exec("DELETE FROM _meta"); }},
    {"user_version", [](Locked& l) { l.db.exec("PRAGMA user_version=7"); }},
    {"AUTOINC numbering", [](Locked& l) { l.db.exec("UPDATE sqlite_sequence SET seq = 0"); }},
    {"statistics", [](Locked& l) { l.db.exec("ANALYZE"); }},
};

}  // namespace

TEST(WriteProtection, LockedAndViewOnlyYearsRefuseEveryWayAround) {
    enum class How { Guard, ViewOnly, LockRow };
    for (How how : {How::Guard, How::ViewOnly, How::LockRow}) {
        for (const Write& w : kWrites) {
            SCOPED_TRACE(std::string(w.name) +
                         (how == How::ViewOnly ? " (view-only)" : how == How::Guard ? " (guard)" : " (lock row)"));
            Locked l;
            if (how == How::LockRow) {
                l.db.exec("CREATE TABLE LockF (Fkey INTEGER, Fdate DATE)");
                l.db.exec("INSERT INTO LockF VALUES (1844, '2025-03-31')");
            }
            const QString before = l.state();
            if (how == How::ViewOnly)
                l.db.setReadOnly(true);
            else if (how == How::Guard)
                l.db.setWriteGuard([](const QString& t) { return t.compare("LockF", Qt::CaseInsensitive) == 0; });
            EXPECT_THROW(w.run(l), DbError);
            EXPECT_EQ(l.state(), before);
        }
    }
}

TEST(WriteProtection, TheLayersOwnWritesAndOtherFoldersStillGoThrough) {
    Locked l;
    l.db.setWriteGuard([](const QString& t) { return t.compare("LockF", Qt::CaseInsensitive) == 0; });
    // The lock table is created on a locked year, with its format marker.
    TableDef lock;
    lock.name = "LockF";
    lock.fields = {Int("Fkey"), DateF("Fdate")};
    EXPECT_NO_THROW(l.db.createTable(lock));
    EXPECT_EQ(l.db.formatVersion("LockF"), Database::CurrentFormat);
    // Another folder attached by path is not this year.
    Database other;
    other.open(l.tmp.sub("WKData", true));
    other.exec("CREATE TABLE w(a INTEGER)");
    other.close();
    l.db.attach(l.tmp.sub("WKData"), "wk");
    EXPECT_NO_THROW(l.db.exec("INSERT INTO wk.w VALUES(1)"));
    l.db.detach("wk");
    // Deleted rows leave no trace in free pages.
    EXPECT_EQ(l.db.scalar("PRAGMA secure_delete").toInt(), 1);
}

// The data lock is read by whichever connection writes the year's file, inside the write's
// transaction: the year's own connection, one it is attached to, a connection that attached the
// folder by path (an export into another folder). A lock another program took since refuses the
// write, with nothing of the transaction kept; LockF itself and a pass stay writable; a lock row
// that cannot be read refuses every write; a file opened past the lock (the repair) is written.
TEST(DataLock, EveryConnectionThatWritesTheYearReadsItsLockRow) {
    peltest::TempDir tmp;
    const QString folder = tmp.sub("2024", true);
    Database year;
    year.open(folder);
    year.createTable(peltest::journalDef());
    year.exec("CREATE TABLE LockF (Fkey INTEGER, Fdate DATE)");
    Database other;  // another program's connection
    other.open(folder);
    Database work;
    work.open(tmp.sub("WKData", true));
    work.attach(year, "year");
    Database scratch;
    scratch.open(tmp.sub("scratch", true));
    scratch.attach(folder, "yp");
    const QString locked = QStringLiteral("このデータはロックされていますので、変更できません。");
    const QString unreadable = QStringLiteral(
        "このデータのロックの状態を読み取れませんので、変更できません。\n"
        "データファイルが破損している可能性があります。バックアップを取ってから、「破損ファイルの修復」を実行してください。");
    int sno = 0;
    const struct {
        const char* name;
        std::function<void()> write;
    } writers[] = {
        {"a write of its own", [&] { year.exec("INSERT INTO denpyou1(SNo, Sub_No) VALUES(?,1)", {++sno}); }},
        {"three writes in one transaction",
         [&] {
             Transaction t(year);
             for (int i = 0; i < 3; ++i) year.exec("INSERT INTO denpyou1(SNo, Sub_No) VALUES(?,1)", {++sno});
             t.commit();
         }},
        {"through the connection it is attached to",
         [&] { work.exec("INSERT INTO year.denpyou1(SNo, Sub_No) VALUES(?,1)", {++sno}); }},
        {"through a connection that attached the folder by path",
         [&] { scratch.exec("INSERT INTO yp.denpyou1(SNo, Sub_No) VALUES(?,1)", {++sno}); }},
        {"a new table", [&] { year.exec(QStringLiteral("CREATE TABLE t%1 (a)").arg(++sno)); }},
    };
    const auto lines = [&] { return other.scalar("SELECT count(*) FROM denpyou1").toInt(); };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        EXPECT_NO_THROW(w.write());
    }
    const int stored = lines();
    EXPECT_EQ(stored, 6);
    const struct {
        const char* name;
        const char* lockRow;  // what the other program leaves in LockF
        QString told;
    } states[] = {
        {"locked since", "INSERT INTO LockF VALUES (1844, '2025-03-31')", locked},
        // The lock row holds wherever it stands in the table.
        {"locked since, beside a row of a lower key",
         "INSERT INTO LockF VALUES (1844, '2025-03-31'); INSERT INTO LockF VALUES (1, '2026-01-01')", locked},
        // Nothing this program writes: not taken for an open year.
        {"a row of another key alone", "INSERT INTO LockF VALUES (1, '2026-01-01')", unreadable},
        {"a row without a key", "INSERT INTO LockF VALUES (NULL, '2025-03-31')", unreadable},
        {"a lock row without its key field",
         "BEGIN IMMEDIATE; DROP TABLE LockF; CREATE TABLE LockF (Fdate DATE); INSERT INTO LockF VALUES ('2025-03-31'); "
         "COMMIT",
         unreadable},
    };
    for (const auto& st : states) {
        {
            // Each state from an empty lock table (an unreadable one refuses even its own rows).
            Database reset;
            reset.open(folder, OpenOptions{.pastDataLock = true});
            reset.exec("DELETE FROM LockF");
        }
        other.exec(st.lockRow);
        for (const auto& w : writers) {
            SCOPED_TRACE(std::string(st.name) + ": " + w.name);
            try {
                w.write();
                ADD_FAILURE() << "written past the lock";
            } catch (const DbError& e) {
                EXPECT_EQ(e.message(), st.told);
            }
            EXPECT_EQ(lines(), stored);
            EXPECT_FALSE(year.inTransaction() || work.inTransaction() || scratch.inTransaction());
        }
        if (st.told != locked) continue;
        // The lock row itself, and a pass of the year's own connection (also through the one it
        // is attached to, not through a folder attached by path).
        EXPECT_NO_THROW(year.exec("UPDATE LockF SET Fdate = '2025-04-01'"));
        year.passLock({"DENPYOU1"});
        EXPECT_NO_THROW(year.exec("UPDATE denpyou1 SET Sub_No = 1 WHERE SNo = 1"));
        EXPECT_NO_THROW(work.exec("UPDATE year.denpyou1 SET Sub_No = 1 WHERE SNo = 1"));
        EXPECT_THROW(scratch.exec("UPDATE yp.denpyou1 SET Sub_No = 1 WHERE SNo = 1"), DbError);
        year.endLockPass({"denpyou1"});
        EXPECT_THROW(year.exec("UPDATE denpyou1 SET Sub_No = 1 WHERE SNo = 1"), DbError);
        // The repair writes a locked year.
        Database repair;
        repair.open(folder, OpenOptions{.pastDataLock = true});
        EXPECT_NO_THROW(repair.exec("UPDATE denpyou1 SET Sub_No = 2 WHERE SNo = 1"));
        other.exec("DELETE FROM LockF");
    }
}

// What a transaction read of the lock is kept until it ends: a transaction rolled back reads it
// again in the next one, so a lock another program took in between is found.
TEST(DataLock, ARollbackForgetsWhatItRead) {
    peltest::TempDir tmp;
    const QString folder = tmp.sub("2024", true);
    Database year;
    year.open(folder);
    year.createTable(peltest::journalDef());
    year.exec("CREATE TABLE LockF (Fkey INTEGER, Fdate DATE)");
    Database other;
    other.open(folder);
    const struct {
        const char* name;
        std::function<void()> rollBack;
    } ways[] = {
        {"by the guard", [&] { Transaction t(year); year.exec("INSERT INTO denpyou1(SNo, Sub_No) VALUES(1,1)"); }},
        {"by a ROLLBACK statement",
         [&] {
             year.exec("BEGIN IMMEDIATE");
             year.exec("INSERT INTO denpyou1(SNo, Sub_No) VALUES(1,1)");
             year.exec("ROLLBACK");
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        other.exec("DELETE FROM LockF");
        w.rollBack();
        other.exec("INSERT INTO LockF VALUES (1844, '2025-03-31')");
        EXPECT_THROW(year.exec("INSERT INTO denpyou1(SNo, Sub_No) VALUES(2,1)"), DbError);
        EXPECT_THROW(
            {
                Transaction t(year);
                year.exec("INSERT INTO denpyou1(SNo, Sub_No) VALUES(3,1)");
                t.commit();
            },
            DbError);
        EXPECT_EQ(other.scalar("SELECT count(*) FROM denpyou1").toInt(), 0);
    }
}

// A write outside a transaction is put into one begun IMMEDIATE before the lock row is read: it
// waits for a program that is taking the lock and then finds the lock, rather than reading the
// row before that program commits and failing (or landing) behind it.
TEST(DataLock, AWriteOfItsOwnWaitsForALockBeingTaken) {
    peltest::TempDir tmp;
    const QString folder = tmp.sub("2024", true);
    Database year;
    year.open(folder);
    year.createTable(peltest::journalDef());
    year.exec("CREATE TABLE LockF (Fkey INTEGER, Fdate DATE)");
    peltest::PeerProgram peer(QStringLiteral("DataLockPeer.LocksTheYearWhenTold"),
                              {{QString::fromLatin1(kLockPeerEnv), folder}});
    ASSERT_TRUE(peer.awaitLine("locking").has_value()) << peer.said();
    peer.say("commit");
    try {
        year.exec("INSERT INTO denpyou1(SNo, Sub_No) VALUES(1,1)");
        ADD_FAILURE() << "written past the lock";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("このデータはロックされていますので、変更できません。"));
    }
    EXPECT_TRUE(peer.finish()) << peer.said();
    EXPECT_EQ(year.scalar("SELECT count(*) FROM denpyou1").toInt(), 0);
    EXPECT_EQ(year.scalar("SELECT Fkey FROM LockF").toInt(), 1844);
}

// The other program of the test above: it takes the lock in a transaction, says so, and commits
// a moment after it is told to (while the test's write waits). Skipped in an ordinary run.
TEST(DataLockPeer, LocksTheYearWhenTold) {
    const QString folder = qEnvironmentVariable(kLockPeerEnv);
    if (folder.isEmpty()) GTEST_SKIP() << "only as the other program";
    Database year;
    year.open(folder);
    year.exec("BEGIN IMMEDIATE");
    year.exec("INSERT INTO LockF VALUES (1844, '2025-03-31')");
    std::fputs("locking\n", stdout);
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) return;
    // Long enough for the test's write to be under way; the test passes however long it is.
    QThread::msleep(700);
    year.exec("COMMIT");
}

// Whether anyone else has the folder open: another connection counts, this one's own hold does
// not, and the hold stays shared either way.
TEST(WriteCheck, OpenElsewhereSeesEveryOtherConnection) {
    peltest::TempDir tmp;
    const QString folder = tmp.sub("2024", true);
    Database year;
    year.open(folder);
    EXPECT_FALSE(year.openElsewhere());
    {
        Database other;
        other.open(folder);
        EXPECT_TRUE(year.openElsewhere());
        EXPECT_TRUE(other.openElsewhere());
    }
    EXPECT_FALSE(year.openElsewhere());
    // Still held shared: the folder cannot be taken for a repair meanwhile.
    EXPECT_FALSE(bool(FolderUse::tryExclusive(folder)));
}
