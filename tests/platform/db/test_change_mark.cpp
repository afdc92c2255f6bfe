// The change mark of a database: new before every write of its tables, whoever writes them,
// never for a read.
#include "Fixtures.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pel::db;

namespace {

TEST(ChangeMarkTest, EveryKindOfWriteGivesANewMarkAndAReadNone) {
    peltest::TempDir tmp;
    Database data, work, other;
    data.open(tmp.sub("data"));
    EXPECT_EQ(data.changeMark(), QString());
    data.keepChangeMark();
    data.createTable(peltest::journalDef());
    data.exec("INSERT INTO denpyou1 (SNo, Sub_No, FlgX) VALUES (1, 1, 0), (2, 1, 0)");
    work.open(tmp.sub("work"));
    work.createTable(peltest::journalDef("wk"));
    work.attach(data, "AAA");
    other.open(tmp.sub("data"));  // a second connection, as another program has it

    struct Case {
        const char* what;
        std::function<void()> act;
        bool changes;
    };
    const Case cases[] = {
        {"insert", [&] { data.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (3, 1)"); }, true},
        {"prepared update", [&] { Statement s(data, "UPDATE denpyou1 SET FlgX = ? WHERE SNo = 1"); s.bind(1, 7); s.exec(); }, true},
        {"delete", [&] { data.exec("DELETE FROM denpyou1 WHERE SNo = 3"); }, true},
        {"create table", [&] { data.exec("CREATE TABLE t2 (a INTEGER)"); }, true},
        {"drop table", [&] { data.dropTable("t2"); }, true},
        {"through an attachment", [&] { work.exec("UPDATE AAA.denpyou1 SET FlgX = 1"); }, true},
        {"by another connection", [&] { other.exec("UPDATE denpyou1 SET FlgX = 2"); }, true},
        {"in a transaction", [&] { Transaction tx(data); data.exec("UPDATE denpyou1 SET FlgX = 3"); data.exec("UPDATE denpyou1 SET FlgX = 4"); tx.commit(); }, true},
        {"a read", [&] { data.rows("SELECT * FROM denpyou1"); }, false},
        {"a read through an attachment", [&] { work.rows("SELECT * FROM AAA.denpyou1"); }, false},
        {"a write of the other folder", [&] { work.exec("DELETE FROM wk"); }, false},
        {"a format marker", [&] { data.setFormatVersion("denpyou1", "4.00"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = data.changeMark();
        ASSERT_FALSE(before.isEmpty());
        c.act();
        EXPECT_EQ(data.changeMark() != before, c.changes);
        EXPECT_EQ(other.changeMark(), data.changeMark());
    }
    EXPECT_EQ(work.changeMark(), QString());  // a folder not asked to keep one keeps none
}

// A savepoint rolled back takes the transaction's new mark with it: the writes after it in the
// same transaction still leave a new mark.
TEST(ChangeMarkTest, AWriteAfterARolledBackSavepointStillGivesANewMark) {
    peltest::TempDir tmp;
    Database data;
    data.open(tmp.sub("data"));
    data.keepChangeMark();
    data.createTable(peltest::journalDef());
    const QString before = data.changeMark();
    {
        Transaction outer(data);
        {
            Transaction inner(data);
            data.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (5, 1)");
        }
        data.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (6, 1)");
        outer.commit();
    }
    EXPECT_EQ(data.rowCount("denpyou1"), 1);
    EXPECT_NE(data.changeMark(), before);
    // Reopened, the file still keeps its mark.
    data.close();
    data.open(tmp.sub("data"));
    const QString kept = data.changeMark();
    data.exec("DELETE FROM denpyou1");
    EXPECT_NE(data.changeMark(), kept);
}

}  // namespace
