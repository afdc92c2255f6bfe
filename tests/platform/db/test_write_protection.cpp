// Writes that went around the data lock and the view-only state: the same file attached under
// another name, the layer's format markers, the numbers in the file's header, the numbering of
// AUTOINC tables and the statistics of ANALYZE. Each is refused like a write to a table.
#include "Fixtures.h"

#include "common/TempDir.h"
#include "platform/db/FolderUse.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pel::db;

namespace {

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
    for (bool viewOnly : {false, true}) {
        for (const Write& w : kWrites) {
            SCOPED_TRACE(std::string(w.name) + (viewOnly ? " (view-only)" : " (locked)"));
            Locked l;
            const QString before = l.state();
            if (viewOnly)
                l.db.setReadOnly(true);
            else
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

// A check that must see what another connection committed (a lock taken since): it runs inside the
// write's transaction before the first write there, once per transaction, for writes through this
// connection and through one it is attached to; a guard it installs refuses that very statement
// and the transaction writes nothing.
TEST(WriteCheck, RunsInsideEachWriteTransactionAndItsGuardRefusesTheWrite) {
    peltest::TempDir tmp;
    const QString folder = tmp.sub("2024", true);
    Database year;
    year.open(folder);
    year.createTable(peltest::journalDef());
    year.exec("CREATE TABLE stop (flag INTEGER)");
    Database other;  // another program's connection
    other.open(folder);
    Database work;
    work.open(tmp.sub("WKData", true));
    work.attach(year, "year");
    int runs = 0;
    QStringList seen;  // (inTransaction, schema) as the check found them
    year.setWriteCheck([&](Database& via, const QString& schema) {
        ++runs;
        seen << QStringLiteral("%1:%2").arg(via.inTransaction()).arg(schema);
        if (via.scalar(QStringLiteral("SELECT count(*) FROM %1.stop").arg(Database::quoteIdent(schema))).toInt() > 0)
            year.setWriteGuard([](const QString& t) { return t.compare("stop", Qt::CaseInsensitive) == 0; }, "stopped (%1)");
    });
    const struct {
        const char* name;
        std::function<void()> write;
        int runs;
        QString seen;
    } cases[] = {
        {"a write of its own", [&] { year.exec("INSERT INTO denpyou1(SNo, Sub_No) VALUES(1,1)"); }, 1, "1:main"},
        {"three writes in one transaction",
         [&] {
             Transaction t(year);
             for (int i = 2; i <= 4; ++i) year.exec("INSERT INTO denpyou1(SNo, Sub_No) VALUES(?,1)", {i});
             t.commit();
         },
         1, "1:main"},
        {"a write through the attached connection",
         [&] { work.exec("INSERT INTO year.denpyou1(SNo, Sub_No) VALUES(5,1)"); }, 1, "1:year"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runs = 0;
        seen.clear();
        c.write();
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(seen.join(' '), c.seen);
    }
    // The other connection stops the year; the next write of this one finds it inside its
    // transaction and is refused, with nothing of the transaction kept.
    other.exec("INSERT INTO stop VALUES (1)");
    try {
        Transaction t(year);
        year.exec("UPDATE denpyou1 SET Sub_No = 2 WHERE SNo = 1");
        t.commit();
        ADD_FAILURE() << "written past the check";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("stopped (denpyou1)"));
    }
    EXPECT_THROW(work.exec("DELETE FROM year.denpyou1"), DbError);
    EXPECT_EQ(other.scalar("SELECT count(*) FROM denpyou1 WHERE Sub_No = 1").toInt(), 5);
    EXPECT_FALSE(year.inTransaction());
    // Closing takes the check with the connection.
    year.close();
    year.open(folder);
    EXPECT_NO_THROW(year.exec("DELETE FROM stop"));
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
