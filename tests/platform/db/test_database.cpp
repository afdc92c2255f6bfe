#include "Fixtures.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <future>

using namespace pel::db;

namespace {

struct DbTest : ::testing::Test {
    peltest::TempDir tmp;
    Database db;
    void SetUp() override { db.open(tmp.sub("data")); }
};

TEST_F(DbTest, CreatesTablesAndReadsTheLayoutBack) {
    db.createTable(peltest::journalDef());
    db.createTable(peltest::journalDef());  // IF NOT EXISTS
    EXPECT_TRUE(db.tableExists("Denpyou1"));
    EXPECT_EQ(db.storedTableName("DENPYOU1"), "denpyou1");
    TableDef back = db.tableDef("denpyou1");
    EXPECT_EQ(back.fields, peltest::journalDef().fields);
    EXPECT_EQ(back.key, QStringList({"SNo", "Sub_No"}));
    ASSERT_EQ(back.indexes.size(), 1);
    EXPECT_EQ(back.indexes[0].name, "hizuke");
    EXPECT_EQ(back.indexes[0].fields, QStringList({"hizuke", "SNo", "Sub_No"}));
    EXPECT_EQ(db.fieldWidth("denpyou1", "tekiyou1"), 40);
    EXPECT_EQ(db.fieldWidth("denpyou1", "FlgX"), 2);
    EXPECT_EQ(db.fieldWidth("denpyou1", "nothing"), -1);
    EXPECT_EQ(db.formatVersion("denpyou1"), "4.00");
    EXPECT_EQ(db.tableNames(), QStringList({"denpyou1"}));
}

TEST_F(DbTest, ExecBindsNamedAndPositionalParametersAndRunsScripts) {
    db.createTable(peltest::journalDef());
    db.exec("INSERT INTO denpyou1 (SNo, Sub_No, tekiyou1) VALUES (:PM1, :PM2, :PM3)",
            Params::named({{"PM1", 1}, {":PM2", 2}, {"PM3", "x'); DROP TABLE denpyou1; --"}}));
    db.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke) VALUES (?, ?, ?)", {2, 1, QDate(2024, 4, 1)});
    db.exec("UPDATE denpyou1 SET FlgX=:PM1 WHERE SNo=:PM2; UPDATE denpyou1 SET FlgY=:PM1 WHERE SNo=:PM2;",
            Params::named({{"PM1", 7}, {"PM2", 2}}));
    EXPECT_EQ(db.scalar("SELECT tekiyou1 FROM Denpyou1 WHERE SNo=1").toString(), "x'); DROP TABLE denpyou1; --");
    EXPECT_EQ(db.scalar("SELECT hizuke FROM denpyou1 WHERE SNo=2").toString(), "2024-04-01");
    EXPECT_EQ(db.scalar("SELECT FlgX + FlgY FROM denpyou1 WHERE SNo=2").toInt(), 14);
    const QVariantList list{2, 1};
    EXPECT_EQ(db.scalar("SELECT FlgX FROM denpyou1 WHERE SNo=? AND Sub_No=?", Params{list}).toInt(), 7);
    const QVariantMap map{{"PM1", 2}};
    EXPECT_EQ(db.scalar("SELECT FlgY FROM denpyou1 WHERE SNo=:PM1", Params{map}).toInt(), 7);
    try {
        db.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 2)");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::DuplicateKey);
        EXPECT_TRUE(e.message().startsWith("キーが重複しています。"));
    }
}

TEST_F(DbTest, TransactionRollsBackOnException) {
    db.createTable(peltest::journalDef());
    try {
        Transaction tr(db);
        db.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)");
        {
            Transaction inner(db);
            db.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (2, 1)");
            inner.commit();
        }
        throw std::runtime_error("boom");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(db.rowCount("denpyou1"), 0);
    EXPECT_FALSE(db.inTransaction());
    {
        Transaction tr(db);
        db.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)");
        {
            Transaction inner(db);
            db.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (2, 1)");
        }  // inner rolled back only
        tr.commit();
    }
    EXPECT_EQ(db.rowCount("denpyou1"), 1);
}

}  // namespace

namespace {

// A statement that runs for a long while on a connection opened for threads is stepped on another
// thread while this one is told every few milliseconds; told to stop, it is undone with the
// transaction around it and execAside says so. On a connection not opened for threads it runs as
// exec does and nobody is told.
TEST(ExecAside, TellsTheWaitingThreadAndStopsWhenAsked) {
    peltest::TempDir tmp;
    Database db;
    OpenOptions threads;
    threads.threads = true;
    db.open(tmp.sub("data"), threads);
    db.exec("CREATE TABLE kept (n INTEGER)");
    const QString numbers = QStringLiteral(
        "CREATE TABLE %1 AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < %2) "
        "SELECT n FROM c");

    int told = 0;
    EXPECT_TRUE(db.execAside(numbers.arg("numbers").arg(300000), [&] { return ++told > 0; }, 1));
    EXPECT_GT(told, 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM numbers").toInt(), 300000);

    told = 0;
    {
        Transaction tx(db);
        db.exec("INSERT INTO kept VALUES (1)");
        // The stop is waited for with a limit of its own: a stop that does not reach the statement
        // fails here at once instead of running the endless statement to the suite's timeout.
        auto aside = std::async(std::launch::async, [&] {
            return db.execAside(numbers.arg("endless").arg(1000000000), [&] { return ++told < 3; }, 5);
        });
        const bool ended = aside.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "told to stop, the statement went on";
        if (!ended) sqlite3_interrupt(db.handle());
        EXPECT_FALSE(aside.get());
        EXPECT_EQ(told, 3);
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_FALSE(db.tableExists("endless"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM kept").toInt(), 0);
    // The connection goes on as before.
    db.exec("INSERT INTO kept VALUES (2)");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM kept").toInt(), 1);

    Database plain;
    plain.open(tmp.sub("plain"));
    told = 0;
    EXPECT_TRUE(plain.execAside(numbers.arg("numbers").arg(300000), [&] { return ++told > 0; }, 1));
    EXPECT_EQ(told, 0);
    EXPECT_EQ(plain.scalar("SELECT count(*) FROM numbers").toInt(), 300000);
}

}  // namespace
