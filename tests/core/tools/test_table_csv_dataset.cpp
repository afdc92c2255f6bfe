/*
 * Checks that the CSV functions given a Dataset behave like their table-name forms. The export
 * matches byte for byte, the import respects the dataset's filter, and copying keeps every row.
 * Fixture builds a kamoku table of three rows that include a quoted comma, an embedded quote and
 * NULLs. Each test opens Datasets on it and compares stored rows ordered by code.
 */
#include "core/tools/TableCsv.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ScriptedPrompt.h"

#include "common/FileBytes.h"
#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace pel::core;
using namespace pel::db;

namespace {

struct Fixture {
    peltest::TempDir tmp;
    Database db;
    Fixture() {
        db.open(tmp.sub("data", true));
        TableDef t;
        t.name = "kamoku";
        t.fields = {VarChar("code", 5), VarChar("科目名", 40), Small("FlgB"), Money("予算"), DateF("日")};
        t.key = {"code"};
        db.createTable(t);
        // Row 2000 has a NULL budget and date, and row 3000 has a negative amount and an embedded
        // quote, so both quoting and empty values are exercised.
        db.exec("INSERT INTO kamoku VALUES('1000','現金',1,100,'2024-04-01'),"
                "('2000','預金, 普通',1,NULL,NULL),('3000','授業料\"収入\"',2,-5.5,'2025-03-31')");
    }
    QString file(const QString& n) const { return tmp.sub(n); }
};


// Empty when the file cannot be opened, so a missing export compares unequal to a written one.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using peltest::writeBytes;

}  // namespace

// A dataset writes the same file as the table itself, with its display labels, from its first
// row whatever row the cursor was on, and keeps the cursor where it was.
TEST(TableCsvDataset, WritesEveryRowWithDisplayLabels) {
    Fixture d;
    pel::ui::ScopedScript script;
    // The table-name export, with code relabelled, is the reference that the dataset export must
    // match byte for byte.
    ASSERT_TRUE(TableToCsv(d.db, "kamoku", d.file("t.csv"), {"コード", "科目名"}).written);

    Dataset ds(d.db);
    ds.setTableName("kamoku");
    ds.open();
    ds.field("code").setDisplayLabel("コード");
    // Moving to the last row first checks that the export still starts from the first row and
    // leaves the cursor on 3000.
    ds.last();
    ASSERT_TRUE(TableToCsv(ds, d.file("d.csv")).written);
    EXPECT_EQ(readBytes(d.file("d.csv")), readBytes(d.file("t.csv")));
    EXPECT_TRUE(ds.isActive());
    EXPECT_EQ(ds.field("code").asString(), "3000");

    Dataset closed(d.db);
    closed.setTableName("kamoku");
    writeBytes(d.file("c.csv"), "x");
    // A dataset that was never opened still exports its rows and stays inactive afterwards; the
    // third argument lets it replace the existing file.
    ASSERT_TRUE(TableToCsv(closed, d.file("c.csv"), true).written);  // written over once the screen asked
    EXPECT_FALSE(closed.isActive());
    // Index 2 is row 2000: its empty budget and date are written as nothing after the last two
    // commas.
    EXPECT_EQ(pel::text::fromCp932(readBytes(d.file("c.csv"))).split("\r\n").value(2),
              QStringLiteral("\"2000\",\"預金, 普通\",1,,"));
}

TEST(TableCsvDataset, FilteredTableTakesUpdatesOfItsRowsOnly) {
    Fixture d;
    writeBytes(d.file("u.csv"), pel::text::toCp932(QStringLiteral(
                                    "\"code\"\r\n\"1000\",\"現金預金\",1,,\r\n\"3000\",\"外\",2,,\r\n\"4000\",\"新\",1,,\r\n")));
    Dataset ds(d.db);
    ds.setTableName("kamoku");
    // With the filter, only rows with FlgB=1 are visible. So 1000 is updated, while 3000 (FlgB 2)
    // and the new 4000 are both skipped.
    ds.setFilter("FlgB=1");
    ds.setFiltered(true);
    CsvReadResult r = CsvToTable(d.file("u.csv"), ds, 1);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(d.db.rows("SELECT code, \"科目名\" FROM kamoku ORDER BY code"),
              QList<QVariantList>({{"1000", QStringLiteral("現金預金")},
                                   {"2000", QStringLiteral("預金, 普通")},
                                   {"3000", QStringLiteral("授業料\"収入\"")}}));

    // Unfiltered, the same file updates 3000 and appends 4000.
    Dataset all(d.db);
    all.setTableName("kamoku");
    r = CsvToTable(d.file("u.csv"), all, 1);
    // updated counts 1000 again, even though its name already matches the file.
    EXPECT_EQ(r.updated, 2);
    EXPECT_EQ(r.appended, 1);
    EXPECT_EQ(d.db.scalar("SELECT count(*) FROM kamoku").toInt(), 4);
}

TEST(TableCsvDataset, RoundTripThroughDatasets) {
    Fixture d;
    // copy takes kamoku's definition under a new name, so the rows of the two tables can be
    // compared directly.
    TableDef t = d.db.tableDef("kamoku");
    t.name = "copy";
    d.db.createTable(t);
    Dataset src(d.db), dst(d.db);
    src.setTableName("kamoku");
    dst.setTableName("copy");
    pel::ui::ScopedScript script;
    ASSERT_TRUE(TableToCsv(src, d.file("k.csv")).written);
    CsvToTable(d.file("k.csv"), dst, 0);
    EXPECT_EQ(d.db.rows("SELECT * FROM copy ORDER BY code"), d.db.rows("SELECT * FROM kamoku ORDER BY code"));
}

TEST(TableCsvDataset, CopyKeepsEveryRow) {
    Fixture d;
    Database other;
    other.open(d.tmp.sub("other", true));
    Dataset src(d.db), dst(other);
    src.setTableName("kamoku");
    dst.setTableName("kamoku");
    // The target database has no kamoku table yet; all three rows are copied into it.
    EXPECT_EQ(CopyTableData(src, dst, 0), 3);
    EXPECT_EQ(other.rows("SELECT * FROM kamoku ORDER BY code"), d.db.rows("SELECT * FROM kamoku ORDER BY code"));

    // Key mode 1 through the target's order: updated and appended, never duplicated.
    other.exec("DELETE FROM kamoku WHERE code='2000'");
    other.exec("UPDATE kamoku SET \"科目名\"='旧' WHERE code='1000'");
    // The count covers every source row: 1000 and 3000 update by code, and 2000 is appended.
    EXPECT_EQ(CopyTableData(src, dst, 1), 3);
    EXPECT_EQ(other.rows("SELECT * FROM kamoku ORDER BY code"), d.db.rows("SELECT * FROM kamoku ORDER BY code"));
}
