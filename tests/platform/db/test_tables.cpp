/*
 * Exercises table-level operations of the database layer: rebuilding a table into a new layout by
 * copying, renaming and copying tables across databases, adding missing columns, emptying a table
 * step by step, AUTOINC numbering, write guards and read-only modes, cross-process exclusive
 * locks, read-only and attached folders, and the closing of datasets when a database is reopened.
 * Each test gets a Database opened by the fixture on the "data" subfolder of a fresh temporary
 * directory. Further Database objects are opened on that same path or on sibling folders to reach
 * the same or other files. The cross-process test forks and orders the child's open and close
 * against the parent's lock attempts with one-byte messages over two pipes.
 */
#include "Fixtures.h"
#include "common/TempDir.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

using namespace pel::db;

namespace {

// Tests that reopen tmp.sub("data") reach the same files that the fixture's db opened.
struct TablesTest : ::testing::Test {
    peltest::TempDir tmp;
    Database db;
    void SetUp() override { db.open(tmp.sub("data")); }
};

// The older HeadM layout (no PathName3, narrower name) rebuilt into the current one.
TEST_F(TablesTest, RebuildByCopyKeepsEveryValueAndTheIndexes) {
    TableDef old;
    old.name = "HeadM";
    old.fields = {VarChar("法人名", 40), Int("PM1"), Money("予算"), DateF("D1"), Bool("PassCheck"), BlobF("image1"),
                  VarChar("PM2", 10)};
    old.key = {"PM1"};
    old.indexes = {IndexDef{"name", {"法人名"}, false}};
    db.createTable(old);
    // Marking HeadM as older lets the result be told apart: after the rebuild HeadM reads 4.00,
    // while the XXXX table left by the rebuild reads 3.00.
    db.setFormatVersion("HeadM", Database::OlderFormat);
    // The length is given explicitly so that the leading NUL byte stays in the blob, which must
    // come back byte for byte.
    const QByteArray image("\x00\x01\xff", 3);
    // 1234.5678 is read back as Currency::fromRaw(12345678), so all four decimals survive the copy
    // (1234.5678 × 10000).
    db.exec("INSERT INTO HeadM VALUES (?,?,?,?,?,?,?)", {"学校法人テスト学園", 1, 1234.5678, "2024-04-01", 1, image, "12"});
    // The second row carries a negative amount, a NULL date and blob, and an "x" in PM2 that
    // cannot become an Int.
    db.exec("INSERT INTO HeadM VALUES (?,?,?,?,?,?,?)", {"二行目", 2, -1, QVariant(), 0, QVariant(), "x"});

    TableDef now = old;
    now.fields[0] = VarChar("法人名", 100);
    // "12" converts to 12, while "x" is reported to the failure callback by field name and that
    // row's PM2 ends up NULL.
    now.fields[6] = Int("PM2");  // "x" cannot become a number
    now.fields << VarChar("PathName3", 100);
    QStringList failures;
    // The table is named in lower case and still found; the first lambda creates the new layout,
    // and the second collects the fields whose values failed to convert.
    db.rebuildByCopy("headm", [&] { db.createTable(now); },
                     [&](const QString& field, const QString&) { failures << field; });

    EXPECT_EQ(failures, QStringList({"PM2"}));
    EXPECT_EQ(db.fieldWidth("HeadM", "法人名"), 100);
    EXPECT_TRUE(db.hasField("HeadM", "PathName3"));
    EXPECT_EQ(db.formatVersion("HeadM"), "4.00");
    EXPECT_TRUE(db.tableExists("XXXX"));  // stays until the next rebuild
    EXPECT_EQ(db.formatVersion("XXXX"), "3.00");
    const TableDef back = db.tableDef("HeadM");
    EXPECT_EQ(back.key, QStringList({"PM1"}));
    ASSERT_EQ(back.indexes.size(), 1);
    EXPECT_EQ(back.indexes[0].name, "name");
    Dataset ds(db);
    ds.setTableName("HeadM");
    ds.open();
    EXPECT_EQ(ds.field("法人名").asString(), "学校法人テスト学園");
    EXPECT_EQ(ds.field("予算").asCurrency(), Currency::fromRaw(12345678));
    EXPECT_EQ(ds.field("D1").asDate(), QDate(2024, 4, 1));
    EXPECT_TRUE(ds.field("PassCheck").asBoolean());
    EXPECT_EQ(ds.field("image1").asBytes(), image);
    EXPECT_EQ(ds.field("PM2").asInteger(), 12);
    ds.next();
    EXPECT_EQ(ds.field("法人名").asString(), "二行目");
    EXPECT_TRUE(ds.field("PM2").isNull());
    EXPECT_TRUE(ds.field("D1").isNull());
    ds.close();

    // A creation step that fails leaves the table as it was.
    EXPECT_THROW(db.rebuildByCopy("HeadM", [] { throw DbError("boom"); }), DbError);
    // The rows, the added PathName3 column and XXXX's marker are all unchanged after the failed
    // creation step.
    EXPECT_EQ(db.rowCount("HeadM"), 2);
    EXPECT_TRUE(db.hasField("HeadM", "PathName3"));
    EXPECT_EQ(db.formatVersion("XXXX"), "3.00");
}

TEST_F(TablesTest, RenameCopyAndAddColumnsCarryTheLayout) {
    db.createTable(peltest::journalDef());
    db.exec("INSERT INTO denpyou1 (SNo, Sub_No, tekiyou1) VALUES (1, 1, 'a'), (2, 1, 'b')");
    // The source is named in a different case; the new name's case is kept in the SQLite index
    // name (denpyou1B_hizuke), while the layout's index keeps its plain name "hizuke".
    db.renameTable("DENPYOU1", "denpyou1B");
    EXPECT_FALSE(db.tableExists("denpyou1"));
    EXPECT_EQ(db.tableDef("denpyou1b").indexes[0].name, "hizuke");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='denpyou1B_hizuke'").toInt(), 1);
    db.createTable(peltest::journalDef());  // the old index name is free again

    Database other;
    other.open(tmp.sub("work"));
    // The copy goes into a Database on another folder and carries the rows and the key.
    db.copyTable("denpyou1B", "denpyou1", &other);
    EXPECT_EQ(other.rowCount("denpyou1"), 2);
    EXPECT_EQ(other.tableDef("denpyou1").key, QStringList({"SNo", "Sub_No"}));
    // The layout is copied from db's table without its rows; the field lists must compare equal.
    other.createTableLike("kamokuCopy", db, "denpyou1");
    EXPECT_EQ(other.fields("kamokuCopy"), db.fields("denpyou1"));

    TableDef wider = peltest::journalDef("denpyou1B");
    wider.fields << Small("FlgQ") << VarChar("memo", 100);
    // The result lists the columns it added, in definition order; a second call finds nothing
    // missing and returns an empty list.
    EXPECT_EQ(db.addMissingColumns(wider), QStringList({"FlgQ", "memo"}));
    EXPECT_TRUE(db.addMissingColumns(wider).isEmpty());
    EXPECT_EQ(db.fieldWidth("denpyou1B", "memo"), 100);

    // Online copy and the health check.
    db.maintenance().backupTo(tmp.sub("backup"));
    Database copy;
    // OpenOptions{true} is the same form used for the past year below, where writes are refused.
    copy.open(tmp.sub("backup"), OpenOptions{true});
    EXPECT_EQ(copy.rowCount("denpyou1b"), 2);
    EXPECT_TRUE(copy.maintenance().integrityCheck().isEmpty());
    // Reindex and vacuum are only required not to throw.
    db.maintenance().reindex("denpyou1B");
    db.maintenance().vacuum();
}

// A table emptied in pieces: told after each index dropped and after the rows, and left empty with
// the same indexes (and key) as before; a failure in between leaves it as it was.
TEST_F(TablesTest, EmptyingInPiecesKeepsTheIndexes) {
    db.createTable(peltest::journalDef());
    db.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke) VALUES (1, 1, '2024-04-01'), (2, 1, '2024-04-02')");
    // The type, name and SQL of every schema entry for the table, ordered by name, so any dropped
    // or altered index or key shows as a difference.
    const auto layout = [&] {
        return db.rows("SELECT type, name, sql FROM sqlite_master WHERE tbl_name = 'denpyou1' ORDER BY name");
    };
    const auto before = layout();
    int told = 0;
    // Throwing at the first notification must undo everything, leaving the layout and both rows in
    // place.
    EXPECT_THROW(db.emptyTable("denpyou1", [&] { throw DbError("stop", DbError::Kind::General); }), DbError);
    EXPECT_EQ(layout(), before);
    EXPECT_EQ(db.rowCount("denpyou1"), 2);
    db.emptyTable("denpyou1", [&] { ++told; });
    EXPECT_EQ(layout(), before);
    EXPECT_EQ(db.rowCount("denpyou1"), 0);
    // One notification per index, plus one after the rows.
    EXPECT_EQ(told, int(peltest::journalDef().indexes.size()) + 1);
}

TEST_F(TablesTest, AutoincNumbersRowsWrittenEmpty) {
    TableDef t;
    t.name = "WTBL10";
    // Appending a null SNo lets the table number the rows 1, 2 and 3.
    t.fields = {AutoInc("SNo"), Int("BumonCD"), VarChar("Memo", 20)};
    t.key = {"SNo"};
    db.createTable(t);
    TableDef u;
    u.name = "numbered";
    // Here the AutoInc column is neither first nor the key, and it still numbers 'a' as 1 and 'b'
    // as 2.
    u.fields = {VarChar("code", 5), AutoInc("No")};
    u.key = {"code"};
    db.createTable(u);
    Dataset ds(db);
    ds.setTableName("WTBL10");
    ds.open();
    for (int i = 0; i < 3; ++i) ds.appendRecord({QVariant(), i, "m"});
    // The dataset is left on the last appended row, whose SNo is 3.
    EXPECT_EQ(ds.field("SNo").asInteger(), 3);
    EXPECT_EQ(db.fields("WTBL10")[0].type, FieldType::AutoInc);
    db.exec("INSERT INTO numbered (code) VALUES ('a'), ('b')");
    EXPECT_EQ(db.scalar("SELECT No FROM numbered WHERE code='b'").toInt(), 2);
    EXPECT_EQ(db.fields("numbered")[1].type, FieldType::AutoInc);
}

TEST_F(TablesTest, ReadOnlyAndWriteGuardRefuseWrites) {
    db.createTable(peltest::journalDef());
    db.createTable(peltest::kamokuDef());
    db.exec("INSERT INTO kamoku (code) VALUES ('1')");
    // A locked folder: the journal refuses, the other tables take writes.
    db.setWriteGuard([](const QString& t) { return t.compare("denpyou1", Qt::CaseInsensitive) != 0; },
                     QStringLiteral("ロック中です（%1）"));
    try {
        db.exec("INSERT INTO Denpyou1 (SNo, Sub_No) VALUES (1, 1)");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::ReadOnly);
        EXPECT_EQ(e.message(), "ロック中です（denpyou1）");  // the name as stored
    }
    db.exec("UPDATE kamoku SET FlgA = 1");
    Dataset ds(db);
    ds.setTableName("denpyou1");
    ds.open();
    ds.append();
    ds.field("SNo").setAsInteger(1);
    // A dataset post goes through the same guard; cancel drops the pending append so the dataset
    // stays usable.
    EXPECT_THROW(ds.post(), DbError);
    ds.cancel();
    // An empty guard lets every table take writes again.
    db.setWriteGuard({});
    db.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)");

    // A view-only login: the whole database turns read-only while it is open.
    db.setReadOnly(true);
    for (const char* sql : {"INSERT INTO kamoku (code) VALUES ('2')", "UPDATE kamoku SET FlgA = 2", "DELETE FROM kamoku",
                            "DROP TABLE kamoku", "CREATE TABLE x (a INTEGER)", "PRAGMA user_version = 3"}) {
        EXPECT_THROW(db.exec(sql), DbError) << sql;
    }
    EXPECT_THROW(db.createTable(peltest::journalDef("other")), DbError);
    ds.first();
    EXPECT_THROW(ds.edit(), DbError);
    // One row and FlgA = 1 show that the earlier guarded update went through and that nothing
    // refused since has landed.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM kamoku").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT FlgA FROM kamoku").toInt(), 1);
}

// A dataset in another process holds the table open: the exclusive test fails until it closes.
TEST_F(TablesTest, ExclusiveTestSeesADatasetOfAnotherProcess) {
    db.createTable(peltest::kamokuDef());
    // The parent writes into toChild and the child writes into toParent; each byte marks one step.
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    const QString folder = db.folder();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Child: open the table, report, wait for the word to close it, report again.
        char c = 0;
        // Each failure point has its own exit code, and 0 means every step ran.
        int rc = 0;
        try {
            Database mine;
            mine.open(folder);
            Dataset ds(mine);
            ds.setTableName("KAMOKU");
            ds.open();
            if (write(toParent[1], "o", 1) != 1) rc = 2;
            if (read(toChild[0], &c, 1) != 1) rc = 3;
            ds.close();
            if (write(toParent[1], "c", 1) != 1) rc = 4;
            if (read(toChild[0], &c, 1) != 1) rc = 5;
        } catch (...) {
            rc = 1;
        }
        // _exit ends the forked copy without running atexit handlers or flushing the stdio buffers
        // it inherited.
        _exit(rc);
    }
    char c = 0;
    // This waits for "o", meaning the child's dataset is open.
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_FALSE(db.locks().tryExclusive("kamoku").acquired());
    {
        // Our own datasets do not count against us.
        Dataset own(db);
        own.setTableName("kamoku");
        own.open();
    }
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    // This waits for "c", meaning the child has closed its dataset.
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    {
        ExclusiveLock lock = db.locks().tryExclusive("kamoku");
        EXPECT_TRUE(lock.acquired());
        // While we hold it, a second connection cannot open the table.
        Database second;
        second.open(folder);
        Dataset ds(second);
        ds.setTableName("kamoku");
        EXPECT_THROW(ds.open(), DbError);
    }
    // This releases the child's last read so that it can exit.
    ASSERT_EQ(write(toChild[1], "x", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

namespace {

// A past year opened read-only (the comparison year) and a statement spanning two folders.
TEST_F(TablesTest, ReadOnlyFolderAndAttachedDatabase) {
    db.createTable(peltest::journalDef());
    db.exec("INSERT INTO denpyou1 (SNo, Sub_No, Lkingaku) VALUES (1, 1, 100), (2, 1, 250)");
    db.close();

    Database past;
    // The same folder is opened again after db.close(), this time read-only.
    past.open(tmp.sub("data"), OpenOptions{true});
    Dataset ds(past);
    ds.setTableName("denpyou1");
    ds.setFilter("Lkingaku > 150");
    ds.setFiltered(true);
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(past.tableDef("denpyou1").key, QStringList({"SNo", "Sub_No"}));
    EXPECT_THROW(ds.edit(), DbError);
    EXPECT_THROW(past.exec("DELETE FROM denpyou1"), DbError);
    // A folder opened read-only cannot be switched to writable.
    EXPECT_THROW(past.setReadOnly(false), DbError);

    Database work;
    work.open(tmp.sub("work"));
    work.createTable(peltest::journalDef("denpyou1B"));
    // The third argument attaches read-only, which is checked below.
    work.attach(tmp.sub("data"), "BBB", true);
    // With the bound 50, both rows (100 and 250) pass the filter and are copied.
    work.exec("INSERT INTO denpyou1B SELECT * FROM BBB.denpyou1 WHERE Lkingaku > ?", {50});
    EXPECT_EQ(work.rowCount("denpyou1B"), 2);
    EXPECT_THROW(work.exec("DELETE FROM BBB.denpyou1"), DbError);  // attached read-only
    work.detach("BBB");
}

}  // namespace

namespace {

// Rebinding a database to another folder closes what was open on the old one.
TEST_F(TablesTest, ClosingTheDatabaseClosesItsDatasets) {
    db.createTable(peltest::kamokuDef());
    // The unique_ptr lets b's afterClose handler destroy a while the reopen is still running.
    auto a = std::make_unique<Dataset>(db);
    Dataset b(db);
    for (Dataset* ds : {a.get(), &b}) {
        ds->setTableName("kamoku");
        ds->open();
    }
    QObject::connect(&b, &Dataset::afterClose, [&] { a.reset(); });
    // Reopening on another folder closes both datasets; b's handler then resets a to null.
    db.open(tmp.sub("other"));
    EXPECT_FALSE(b.isActive());
    EXPECT_EQ(a, nullptr);
    // A closed dataset refuses to move.
    EXPECT_THROW(b.first(), DbError);
    EXPECT_TRUE(db.locks().tryExclusive("kamoku").acquired());
}

}  // namespace
