// A table whose rows are owed is filled just before the first statement that reads or writes it,
// however that statement reaches it, and only then; the fill is no change of the file; a debt
// settled in a transaction that is rolled back is owed again; a fill that fails stays owed.
#include "Fixtures.h"
#include "common/TempDir.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pel::db;

namespace {

class OwedTables : public ::testing::Test {
protected:
    void SetUp() override {
        work.open(tmp.sub("work"));
        work.keepChangeMark();
        work.createTable(peltest::journalDef());
        work.createTable(peltest::kamokuDef());
        data.open(tmp.sub("data"));
    }
    // Owes denpyou1: two rows, written by the fill.
    void owe() {
        work.owe("denpyou1", "two rows", [this] {
            ++fills;
            if (failNext) {
                failNext = false;
                throw DbError(QStringLiteral("書けません"), DbError::Kind::General);
            }
            Transaction tx(work);
            work.settle("denpyou1");
            work.exec("INSERT INTO denpyou1 (SNo, Sub_No, FlgX) VALUES (1, 1, 0), (2, 1, 0)");
            tx.commit();
        });
    }
    peltest::TempDir tmp;
    Database work, data;
    int fills = 0;
    bool failNext = false;
};

TEST_F(OwedTables, TheFirstStatementOnTheTableFillsItOnce) {
    // Prepared and cached before the debt, so no new preparing sees it.
    EXPECT_EQ(work.scalar("SELECT count(*) FROM denpyou1").toInt(), 0);
    Statement held(work, "SELECT count(*) FROM denpyou1 WHERE FlgX = 0");
    work.exec("CREATE VIEW journal AS SELECT SNo FROM denpyou1");
    data.attach(work, "W");

    struct Case {
        const char* what;
        std::function<int()> act;  // the rows the statement saw or wrote
        int rows;
        bool writes;
    };
    const Case cases[] = {
        {"a select", [&] { return work.scalar("SELECT count(*) FROM denpyou1").toInt(); }, 2, false},
        {"a statement cached before", [&] { return work.scalar("SELECT count(*) FROM denpyou1").toInt(); }, 2, false},
        {"a statement held before", [&] { held.reset(); return held.next() ? int(held.toInt(0)) : -1; }, 2, false},
        {"a view over it", [&] { return work.scalar("SELECT count(*) FROM journal").toInt(); }, 2, false},
        {"a join naming it second", [&] { return work.scalar("SELECT count(*) FROM kamoku k, denpyou1 d").toInt(); }, 0, false},
        {"a dataset over it",
         [&] {
             Dataset ds(work);
             ds.setTableName("denpyou1");
             ds.open();
             return ds.recordCount();
         },
         2, false},
        {"through an attachment", [&] { return data.scalar("SELECT count(*) FROM W.denpyou1").toInt(); }, 2, false},
        {"an insert", [&] { return work.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (3, 1)"); }, 1, true},
        {"a delete", [&] { return work.exec("DELETE FROM denpyou1 WHERE SNo = 2"); }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fills = 0;
        work.exec("DELETE FROM denpyou1");
        owe();
        const QString mark = work.changeMark();
        // Statements on other tables leave the rows owed.
        work.exec("INSERT INTO kamoku (code) VALUES ('1')");
        work.exec("DELETE FROM kamoku");
        EXPECT_EQ(fills, 0);
        EXPECT_TRUE(work.owes("denpyou1"));
        const QString before = work.changeMark();
        EXPECT_NE(before, mark);
        EXPECT_EQ(c.act(), c.rows);
        EXPECT_EQ(fills, 1);
        EXPECT_FALSE(work.owes("denpyou1"));
        EXPECT_EQ(work.owedNote("denpyou1"), QString());
        work.scalar("SELECT count(*) FROM denpyou1");
        EXPECT_EQ(fills, 1);
        // Only the statement's own writes are a change; the fill is not.
        EXPECT_EQ(work.changeMark() != before, c.writes);
    }
}

TEST_F(OwedTables, ADebtOutlivesTheConnectionAndARollback) {
    owe();
    // The note is in the file for whoever opens it next; the fill is armed per connection.
    work.close();
    work.open(tmp.sub("work"));
    EXPECT_EQ(work.owedNote("denpyou1"), QStringLiteral("two rows"));
    EXPECT_FALSE(work.owes("denpyou1"));
    owe();

    // A writer that was to replace the rows settles the debt and then gives up.
    {
        Transaction tx(work);
        work.settle("denpyou1");
        EXPECT_FALSE(work.owes("denpyou1"));
        work.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (9, 1)");
    }
    EXPECT_TRUE(work.owes("denpyou1"));
    EXPECT_EQ(work.owedNote("denpyou1"), QStringLiteral("two rows"));
    // So is a fill made inside a transaction that is then rolled back.
    {
        Transaction tx(work);
        EXPECT_EQ(work.rowCount("denpyou1"), 2);
    }
    EXPECT_TRUE(work.owes("denpyou1"));
    EXPECT_EQ(work.rowCount("denpyou1"), 2);
    EXPECT_EQ(fills, 2);
    work.exec("DELETE FROM denpyou1");
    owe();
    fills = 0;
    // One that went through owes nothing.
    {
        Transaction tx(work);
        work.settle("denpyou1");
        work.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (9, 1)");
        tx.commit();
    }
    EXPECT_FALSE(work.owes("denpyou1"));
    EXPECT_EQ(work.owedNote("denpyou1"), QString());
    EXPECT_EQ(work.rowCount("denpyou1"), 1);
    EXPECT_EQ(fills, 0);
}

TEST_F(OwedTables, AFillThatFailsStaysOwedAndTheReaderHearsWhy) {
    owe();
    failNext = true;
    try {
        work.rows("SELECT * FROM denpyou1");
        ADD_FAILURE() << "the read went on without its rows";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("書けません"));
    }
    EXPECT_TRUE(work.owes("denpyou1"));
    EXPECT_EQ(work.rows("SELECT * FROM denpyou1").size(), 2);
    EXPECT_EQ(fills, 2);
}

}  // namespace
