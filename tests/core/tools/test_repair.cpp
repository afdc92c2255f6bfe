/*
 * Tests the repair of a year's data folder and work folder, both driven from the screen through
 * TReIndex and called directly through repairDatabaseFile. Folders builds small catalogue tables
 * in a temporary directory, and damage() overwrites chosen pages of the data file. Each test then
 * checks what survives, the FileRepair and RepairReport counts and notes, the kept-aside copy of
 * the damaged file, and the messages recorded by ScopedScript. A fixed clock (kAt) makes the
 * kept-aside file name predictable.
 */
#include "core/tools/Repair.h"
#include "FileDb.h"
#include "core/tools/ui/TReIndex.h"
#include "platform/ui/ScriptedPrompt.h"

#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace pel::core;
using peltest::FileDb;

namespace {

// Pinned repair time: the kept-aside copy is named from it, 2024-10-07 13:05:42 giving the suffix
// ".damaged-20241007-130542".
const QDateTime kAt(QDate(2024, 10, 7), QTime(13, 5, 42));
// Enough voucher rows to fill many 1024-byte leaf pages, so damage("denpyou1", 10) has an eleventh
// leaf to hit.
constexpr int kVouchers = 2000;

using peltest::column;

// An ASSERT failure here returns only from this helper; the calling test goes on running.
void exec(const QString& file, const QString& sql) {
    FileDb db;
    ASSERT_TRUE(db.open(file, FileDb::Mode::Create));
    ASSERT_TRUE(db.exec(sql)) << db.error().toStdString();
}

// A data folder and a work folder as the catalogue lays them out (the tables the repair touches).
struct Folders {
    // tmp must stay the first member: the members below are initialised in declaration order and
    // call tmp.sub().
    peltest::TempDir tmp;
    QString data = tmp.sub("2024", true);
    QString work = tmp.sub("WKData", true);
    QString dataDb = data + "/tables.db";
    QString workDb = work + "/tables.db";

    Folders() {
        // damage() hard-codes this 1024-byte page size in its file offsets.
        exec(dataDb,
             "PRAGMA page_size=1024;"
             "CREATE TABLE BUMON(code INTEGER, Bumonmei VARCHAR(40), PRIMARY KEY(code));"
             "CREATE TABLE Mkamoku(B_ID SMALLINT, code VARCHAR(5), \"科目名\" VARCHAR(40), FlgB SMALLINT,"
             " FlgC SMALLINT, PRIMARY KEY(B_ID, code));"
             "CREATE TABLE Head(\"法人名\" VARCHAR(100), PM1 INTEGER);"
             "CREATE TABLE denpyou1(SNo INTEGER, Sub_No INTEGER, hizuke DATE, tekiyou1 VARCHAR(40),"
             " Lkingaku MONEY, PRIMARY KEY(SNo, Sub_No));"
             "CREATE INDEX denpyou1_hizuke ON denpyou1(hizuke, SNo, Sub_No);"
             "INSERT INTO BUMON VALUES(0,'法人全体'),(1,'本部'),(2,'高等学校');"
             "INSERT INTO Mkamoku VALUES(1,'1000','現金',1,1),(1,'2000','預金',1,1);"
             "INSERT INTO Head VALUES('学校法人　山田学園',1);");
        FileDb db;
        EXPECT_TRUE(db.open(dataDb, FileDb::Mode::ReadWrite));
        // One transaction around the 2000 inserts instead of one commit per row.
        EXPECT_TRUE(db.exec("BEGIN"));
        for (int i = 1; i <= kVouchers; ++i)
            EXPECT_TRUE(db.exec(QString("INSERT INTO denpyou1 VALUES(%1,1,'2024-05-01','授業料 %1',%1.5)")
                                    .arg(i)));
        EXPECT_TRUE(db.exec("COMMIT"));
        db.close();
        // renNo is out of order on purpose: renumbering in renNo order (3, 7, 20) must yield
        // 1:1000 2:2000 3:3000.
        exec(workDb,
             "CREATE TABLE WKTBL0(renNo SMALLINT, code1 VARCHAR(5), F SMALLINT, PRIMARY KEY(renNo));"
             "INSERT INTO WKTBL0 VALUES(20,'3000',0),(3,'1000',0),(7,'2000',0);");
    }

    // The repair run as the main menu's command runs it, on these folders.
    void repairOnScreen(TReIndex& f) const {
        f.dataFolder = data + "/";
        f.workFolder = work + "/";
        // A fixed clock keeps the kept-aside name equal to the one the tests expect.
        f.now = [] { return kAt; };
        f.Work();
    }

    // Overwrites one leaf page of a table (or an index) with garbage; returns the page number.
    int damage(const QString& name, int nth) {
        // dbstat lists every b-tree page with its owner and type, so this picks the nth leaf of
        // the named table or index in file order.
        QStringList pages = column(dataDb, QString("SELECT pageno FROM dbstat WHERE name='%1' AND "
                                                   "pagetype='leaf' ORDER BY pageno")
                                               .arg(name));
        EXPECT_GT(pages.size(), nth);
        int page = pages.value(nth).toInt();
        QFile f(dataDb);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        // Skips the 8-byte leaf header and writes 1000 bytes, so the garbage ends at byte 1008 and
        // stays inside this one page.
        f.seek(qint64(page - 1) * 1024 + 8);
        f.write(QByteArray(1000, '\xA5'));
        return page;
    }
};

using peltest::bytesOf;

}  // namespace

TEST(Repair, HealthyFoldersEndWithTheClosingMessageAndUnchangedContents) {
    Folders d;
    pel::ui::ScopedScript script;
    TReIndex f;
    int closed = 0, reopened = 0;
    // Each hook is counted, so the test can see that the data is closed before the work and
    // reopened after it, exactly once.
    f.closeData = [&] { ++closed; };
    f.reopenData = [&] { ++reopened; };
    d.repairOnScreen(f);
    // A healthy run shows nothing but the closing message.
    EXPECT_EQ(script->texts(), QStringList({repairDoneMessage()}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(column(d.dataDb, "SELECT count(*) FROM denpyou1"), QStringList({QString::number(kVouchers)}));
    EXPECT_EQ(column(d.dataDb, "SELECT group_concat(Bumonmei, '|') FROM BUMON"),
              QStringList({QStringLiteral("法人全体|本部|高等学校")}));
    // The setup never creates this index, so it is present only because the run built it.
    EXPECT_EQ(column(d.dataDb, "SELECT name FROM sqlite_schema WHERE name='Mkamoku_FlgCBcode'"),
              QStringList({"Mkamoku_FlgCBcode"}));
    EXPECT_EQ(column(d.workDb, "SELECT group_concat(renNo || ':' || code1, ' ') FROM (SELECT * FROM WKTBL0 ORDER BY renNo)"),
              QStringList({"1:1000 2:2000 3:3000"}));
    // Healthy files must not be copied aside.
    EXPECT_TRUE(QDir(d.data).entryList({"*.damaged-*"}).isEmpty());
}

TEST(Repair, EmptyLearningListStaysEmpty) {
    Folders d;
    exec(d.workDb, "DELETE FROM WKTBL0");
    QString err;
    // Renumbering an empty list must succeed and leave it empty.
    EXPECT_TRUE(renumberWKTBL0(d.workDb, &err));
    EXPECT_EQ(column(d.workDb, "SELECT count(*) FROM WKTBL0"), QStringList({"0"}));
}

// Bytes overwritten in one of the journal's pages: the readable rows survive in a fresh file, the
// damaged file is kept aside untouched, and the user is told which rows were lost.
TEST(Repair, DamagedTablePagesAreRecoveredAndTheLossReported) {
    Folders d;
    // Hits the eleventh leaf, so the rows before it (SNo=1 included) and after it stay readable.
    d.damage("denpyou1", 10);
    {
        FileDb db;
        ASSERT_TRUE(db.open(d.dataDb, FileDb::Mode::ReadOnly));
        QStringList problems;
        // Confirms that the damage is really visible to the engine before the repair runs.
        db.integrityCheck(problems);
        ASSERT_FALSE(problems.isEmpty());
    }
    // Captured before the repair so that the kept-aside copy can be compared byte for byte.
    const QByteArray damaged = bytesOf(d.dataDb);

    pel::ui::ScopedScript script;
    TReIndex f;
    d.repairOnScreen(f);

    const RepairReport& rep = f.report();
    // One entry for the data file and one for the work file, in that order.
    ASSERT_EQ(rep.files.size(), 2);
    const FileRepair& fr = rep.files[0];
    EXPECT_FALSE(fr.healthy);
    EXPECT_TRUE(fr.recovered);
    EXPECT_EQ(fr.keptAside, d.dataDb + ".damaged-20241007-130542");
    EXPECT_EQ(bytesOf(fr.keptAside), damaged);
    ASSERT_EQ(fr.tables.size(), 1);
    EXPECT_EQ(fr.tables[0].table, "denpyou1");
    qint64 survived = column(d.dataDb, "SELECT count(*) FROM denpyou1").value(0).toLongLong();
    EXPECT_EQ(fr.tables[0].recovered, survived);
    // A single lost leaf may cost at most 59 rows here, and at least one.
    EXPECT_GT(survived, kVouchers - 60);
    EXPECT_LT(survived, kVouchers);
    EXPECT_EQ(fr.tables[0].lost, kVouchers - survived);

    // The other tables and the indexes are whole again.
    FileDb db;
    ASSERT_TRUE(db.open(d.dataDb, FileDb::Mode::ReadOnly));
    QStringList problems;
    ASSERT_TRUE(db.integrityCheck(problems));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_EQ(column(d.dataDb, "SELECT count(*) FROM BUMON"), QStringList({"3"}));
    EXPECT_EQ(column(d.dataDb, "SELECT \"法人名\" FROM Head"), QStringList({QStringLiteral("学校法人　山田学園")}));
    EXPECT_EQ(column(d.dataDb, "SELECT Lkingaku FROM denpyou1 WHERE SNo=1"), QStringList({"1.5"}));
    EXPECT_EQ(column(d.dataDb, "SELECT count(*) FROM sqlite_schema WHERE name='denpyou1_hizuke'"),
              QStringList({"1"}));

    // What the user is told: the report, then the closing message.
    ASSERT_EQ(script->texts().size(), 2);
    const QString report = script->texts()[0];
    EXPECT_EQ(script->shown[0].icon, pel::ui::Icon::Warning);
    EXPECT_TRUE(report.startsWith(QStringLiteral("修復できなかったものがあります。"))) << report.toStdString();
    EXPECT_TRUE(report.contains(fr.keptAside));
    EXPECT_TRUE(report.contains(QStringLiteral("・denpyou1：%1 行を復旧、%2 行を失いました")
                                    .arg(survived)
                                    .arg(kVouchers - survived)))
        << report.toStdString();
    // The lost rows are named by the keys around them.
    const QStringList missing = column(d.dataDb,
        QString("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                "SELECT min(x) || ' ' || max(x) FROM n WHERE x NOT IN (SELECT SNo FROM denpyou1)").arg(kVouchers));
    const QStringList mM = missing.value(0).split(' ');
    ASSERT_EQ(mM.size(), 2);
    EXPECT_TRUE(report.contains(QStringLiteral("（SNo=%1 Sub_No=1 と SNo=%2 Sub_No=1 の間の行）")
                                    .arg(mM[0].toInt() - 1)
                                    .arg(mM[1].toInt() + 1)))
        << report.toStdString();
    EXPECT_EQ(script->texts()[1], repairDoneMessage());
}

TEST(Repair, DamagedLastPageLosesTheTail) {
    Folders d;
    const int leaves = column(d.dataDb, "SELECT count(*) FROM dbstat WHERE name='denpyou1' AND pagetype='leaf'")
                           .value(0).toInt();
    // The last leaf in file order holds the highest SNo values.
    d.damage("denpyou1", leaves - 1);
    FileRepair fr = repairDatabaseFile(d.dataDb, kAt);
    EXPECT_TRUE(fr.recovered);
    ASSERT_EQ(fr.tables.size(), 1);
    // Nothing is read after the lost leaf, but the journal's key index names every row it had:
    // the rows at the end are counted.
    EXPECT_FALSE(fr.tables[0].tailLost);
    const qint64 survived = column(d.dataDb, "SELECT count(*) FROM denpyou1").value(0).toLongLong();
    EXPECT_LT(survived, kVouchers);
    EXPECT_EQ(fr.tables[0].lost, kVouchers - survived);
    EXPECT_EQ(fr.tables[0].recovered, survived);
    // max(SNo) equal to the count means the survivors are exactly 1..survived, so the note names
    // the row just after them.
    EXPECT_EQ(column(d.dataDb, "SELECT max(SNo) FROM denpyou1").value(0).toLongLong(), survived);
    EXPECT_EQ(fr.tables[0].note, QStringLiteral("SNo=%1 Sub_No=1 より後の行").arg(survived));
    RepairReport rep;
    rep.files << fr;
    EXPECT_TRUE(rep.problemsText().contains(
        QStringLiteral("・denpyou1：%1 行を復旧、%2 行を失いました（SNo=%1 Sub_No=1 より後の行）").arg(survived).arg(kVouchers - survived)))
        << rep.problemsText().toStdString();
}

TEST(Repair, DamagedFirstPageLosesTheHead) {
    Folders d;
    // Losing the first leaf: if min(SNo) is 35, then 34 rows are lost and 1966 recovered.
    d.damage("denpyou1", 0);
    FileRepair fr = repairDatabaseFile(d.dataDb, kAt);
    ASSERT_TRUE(fr.recovered);
    ASSERT_EQ(fr.tables.size(), 1);
    const qint64 first = column(d.dataDb, "SELECT min(SNo) FROM denpyou1").value(0).toLongLong();
    EXPECT_GT(first, 1);
    EXPECT_EQ(fr.tables[0].lost, first - 1);
    EXPECT_EQ(fr.tables[0].recovered, kVouchers - (first - 1));
    EXPECT_EQ(fr.tables[0].note, QStringLiteral("SNo=%1 Sub_No=1 より前の行").arg(first));
}

// A row whose long text lies on a broken overflow page: that one row is lost, its neighbours stay.
TEST(Repair, RowThatCannotBeReadWholeIsPassedOver) {
    Folders d;
    // A 5000-character text cannot fit in a 1024-byte page, so only this row gets overflow pages
    // and pages[0] belongs to SNo=500.
    exec(d.dataDb, QString("UPDATE denpyou1 SET tekiyou1='%1' WHERE SNo=500").arg(QString(5000, QChar('z'))));
    QStringList pages = column(d.dataDb, "SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='overflow' "
                                         "ORDER BY pageno");
    ASSERT_FALSE(pages.isEmpty());
    {
        QFile f(d.dataDb);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Offset 0, not 8 as in damage(): an overflow page begins with its 4-byte next-page
        // number.
        f.seek(qint64(pages[0].toInt() - 1) * 1024);
        f.write(QByteArray("\x7f\xff\xff\xff", 4));  // the next-page link points nowhere
    }
    FileRepair fr = repairDatabaseFile(d.dataDb, kAt);
    ASSERT_TRUE(fr.recovered);
    ASSERT_EQ(fr.tables.size(), 1);
    EXPECT_EQ(fr.tables[0].lost, 1);
    EXPECT_EQ(fr.tables[0].recovered, kVouchers - 1);
    // Only the row with the broken chain is lost, so its neighbours 499 and 501 bound the gap.
    EXPECT_EQ(fr.tables[0].note, QStringLiteral("SNo=499 Sub_No=1 と SNo=501 Sub_No=1 の間の行"));
    EXPECT_EQ(column(d.dataDb, "SELECT count(*) FROM denpyou1 WHERE SNo=500"), QStringList({"0"}));
}

// Driven from the screen: the user is told the file was repaired, as news, not as a warning.
TEST(Repair, DamagedIndexLosesNothing) {
    Folders d;
    // Only an index page is hit; every row is still in the table, so nothing is reported lost.
    d.damage("denpyou1_hizuke", 3);
    pel::ui::ScopedScript script;
    TReIndex f;
    d.repairOnScreen(f);
    const FileRepair& fr = f.report().files.value(0);
    EXPECT_FALSE(fr.healthy);
    EXPECT_TRUE(fr.recovered);
    EXPECT_TRUE(fr.tables.isEmpty());
    EXPECT_TRUE(fr.clean());
    EXPECT_EQ(column(d.dataDb, "SELECT count(*) FROM denpyou1"), QStringList({QString::number(kVouchers)}));
    ASSERT_EQ(script->texts().size(), 2);
    EXPECT_TRUE(script->texts()[0].startsWith(QStringLiteral("破損したデータファイルを修復しました。")));
    EXPECT_TRUE(script->texts()[0].contains(QStringLiteral("失われたデータはありません。")));
    // With no data lost, the message does not send the user to a backup.
    EXPECT_FALSE(script->texts()[0].contains(QStringLiteral("バックアップ")));
    EXPECT_EQ(script->shown[0].icon, pel::ui::Icon::Information);
    EXPECT_EQ(script->texts()[1], repairDoneMessage());
}

TEST(Repair, UnreadableTableListIsReportedAndTheFileLeftInPlace) {
    Folders d;
    QFile f(d.dataDb);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The 100-byte file header stays whole, so the file still opens, but the table list that
    // follows it on page 1 is garbage.
    f.seek(100);
    f.write(QByteArray(900, '\x5A'));  // the schema page
    f.close();
    const QByteArray damaged = bytesOf(d.dataDb);
    FileRepair fr = repairDatabaseFile(d.dataDb, kAt);
    EXPECT_FALSE(fr.clean());
    EXPECT_FALSE(fr.recovered);
    EXPECT_FALSE(fr.failures.isEmpty());
    // With no table list there is nothing to rebuild from, so the file stays in place unchanged,
    // and a kept-aside copy is still made.
    EXPECT_EQ(bytesOf(d.dataDb), damaged);
    EXPECT_EQ(bytesOf(fr.keptAside), damaged);
    RepairReport rep;
    rep.files << fr;
    // The only advice the report can give here is to restore from a backup.
    EXPECT_TRUE(rep.problemsText().contains(QStringLiteral("バックアップをしたデータファイルで復旧")));
}
