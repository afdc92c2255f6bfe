// The change mark of a database: new before every write of its tables, whoever writes them,
// never for a read.
#include "Fixtures.h"
#include "common/TempDir.h"

#include <QFile>
#include <sqlite3.h>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace pel::db;

namespace {

// The file's own count of committed write transactions (its header's change counter).
quint32 commitsOf(const Database& db) {
    QFile f(db.filePath());
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray h = f.read(28);
    return h.size() < 28 ? 0 : qFromBigEndian<quint32>(h.constData() + 24);
}

// Every kind of write gives a new mark, in the commit the write makes anyway (a write outside a
// transaction takes one commit, mark and all); a read, a failed write and the layer's own markers
// give none.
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
        quint32 commits;  // of the data file
    };
    const Case cases[] = {
        {"insert", [&] { data.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (3, 1)"); }, true, 1},
        {"prepared update", [&] { Statement s(data, "UPDATE denpyou1 SET FlgX = ? WHERE SNo = 1"); s.bind(1, 7); s.exec(); }, true, 1},
        {"delete", [&] { data.exec("DELETE FROM denpyou1 WHERE SNo = 3"); }, true, 1},
        {"create table", [&] { data.exec("CREATE TABLE t2 (a INTEGER)"); }, true, 1},
        {"drop table", [&] { data.dropTable("t2"); }, true, 1},
        {"through an attachment", [&] { work.exec("UPDATE AAA.denpyou1 SET FlgX = 1"); }, true, 1},
        {"by another connection", [&] { other.exec("UPDATE denpyou1 SET FlgX = 2"); }, true, 1},
        {"in a transaction", [&] { Transaction tx(data); data.exec("UPDATE denpyou1 SET FlgX = 3"); data.exec("UPDATE denpyou1 SET FlgX = 4"); tx.commit(); }, true, 1},
        {"a failed write", [&] { EXPECT_THROW(data.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)"), DbError); }, false, 0},
        {"a failed prepared write", [&] { Statement s(data, "INSERT INTO denpyou1 (SNo, Sub_No) VALUES (2, 1)"); EXPECT_THROW(s.exec(), DbError); }, false, 0},
        {"a read", [&] { data.rows("SELECT * FROM denpyou1"); }, false, 0},
        {"a read through an attachment", [&] { work.rows("SELECT * FROM AAA.denpyou1"); }, false, 0},
        {"a write of the other folder", [&] { work.exec("DELETE FROM wk"); }, false, 0},
        {"a format marker", [&] { data.setFormatVersion("denpyou1", "3.00"); }, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = data.changeMark();
        const quint32 commits = commitsOf(data);
        ASSERT_FALSE(before.isEmpty());
        c.act();
        EXPECT_EQ(data.changeMark() != before, c.changes);
        EXPECT_EQ(commitsOf(data) - commits, c.commits);
        EXPECT_EQ(other.changeMark(), data.changeMark());
        EXPECT_FALSE(data.inTransaction());
        EXPECT_FALSE(work.inTransaction());
    }
    EXPECT_EQ(data.rowCount("denpyou1"), 2);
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

// Whatever way a write is rolled back, the next write committed in an explicit transaction (a
// voucher saved, an import) gives a new mark: the rollback took the mark it had with it, and
// whoever noted the mark before must see the change.
TEST(ChangeMarkTest, AWriteCommittedAfterARollbackGivesANewMark) {
    peltest::TempDir tmp;
    Database data;
    data.open(tmp.sub("data"));
    data.keepChangeMark();
    data.createTable(peltest::journalDef());
    data.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)");
    auto write = [&](int sno) {
        data.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (?, 1)", Params{sno});
    };
    struct Case {
        const char* what;
        std::function<void()> rolledBack;
        bool sameTransaction;  // the committed write follows in the transaction that rolled back a savepoint
    };
    const Case cases[] = {
        {"a transaction guard left without commit", [&] { Transaction tx(data); write(10); }, false},
        {"a transaction guard rolled back", [&] { Transaction tx(data); write(10); tx.rollback(); }, false},
        {"a nested guard left without commit, then the outer one",
         [&] {
             Transaction outer(data);
             {
                 Transaction inner(data);
                 write(10);
             }
         },
         false},
        {"ROLLBACK run as a statement", [&] { data.exec("BEGIN"); write(10); data.exec("ROLLBACK"); }, false},
        {"ROLLBACK TO a savepoint run as a statement",
         [&] {
             data.exec("BEGIN");
             data.exec("SAVEPOINT s");
             write(10);
             data.exec("ROLLBACK TO s");
             data.exec("RELEASE s");
         },
         true},
        {"a write outside a transaction that fails", [&] { EXPECT_THROW(write(1), DbError); }, false},
        {"a transaction SQLite rolls back itself (an interrupted write)",
         [&] {
             data.exec("BEGIN");
             write(10);
             sqlite3_progress_handler(data.handle(), 1, [](void*) { return 1; }, nullptr);
             EXPECT_THROW(data.exec("UPDATE denpyou1 SET FlgX = 1"), DbError);
             sqlite3_progress_handler(data.handle(), 0, nullptr, nullptr);
             EXPECT_FALSE(data.inTransaction());
         },
         false},
    };
    int sno = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString noted = data.changeMark();
        const qint64 rows = data.rowCount("denpyou1");
        c.rolledBack();
        if (!c.sameTransaction) {
            ASSERT_FALSE(data.inTransaction());
            EXPECT_EQ(data.changeMark(), noted) << "the rollback took its mark with it";
            Transaction tx(data);
            write(++sno);
            tx.commit();
        } else {
            ASSERT_TRUE(data.inTransaction());
            write(++sno);
            data.exec("COMMIT");
        }
        EXPECT_EQ(data.rowCount("denpyou1"), rows + 1);
        EXPECT_NE(data.changeMark(), noted);
    }
}

}  // namespace
