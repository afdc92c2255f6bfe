/*
 * Checks that reports read rows from the database through QuerySource, which runs a SQL statement,
 * and DatasetSource, which reads a Dataset set up beforehand. It also checks that calculated and
 * lookup fields print the same on those sources and on a MemoryTable. Each test creates tables in
 * a fresh database under a TempDir, loads a template and binds its dataset names with
 * setDataSource. setMasterDetail links a detail source to its master, and each pair maps a detail
 * parameter to a master field. After prepare, the lines of pageText are compared whole with the
 * expected lines.
 */
#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "common/TempDir.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"

using namespace pel::report;

namespace {

// One master band per qKamoku row, with its date in the era pattern. One detail band per qHojo
// row, with a triangle for negatives. A summary band sums kingaku over every DetailData1 row
// printed.
const char* kTemplate = R"({
  "name": "kamokuList",
  "pages": [ { "paper": "A4", "margins": [20, 10, 10, 10], "bands": [
    { "kind": "masterData", "name": "MasterData1", "height": 6, "dataset": "qKamoku", "objects": [
      { "name": "mCode", "x": 0, "width": 20, "height": 6, "field": "code" },
      { "name": "mName", "x": 20, "width": 60, "height": 6, "field": "科目名" },
      { "name": "mDate", "x": 80, "width": 50, "height": 6, "field": "hizuke",
        "format": { "kind": "date", "pattern": "ggee年m月d日" } } ] },
    { "kind": "detailData", "name": "DetailData1", "height": 5, "dataset": "qHojo", "objects": [
      { "name": "hName", "x": 10, "width": 60, "height": 5, "text": "・[qHojo.\"補助科目名\"]" },
      { "name": "hAmount", "x": 80, "width": 40, "height": 5, "field": "kingaku", "format": "#,0;△#,0;#,0",
        "align": "right" } ] },
    { "kind": "summary", "name": "Summary1", "height": 6, "objects": [
      { "name": "total", "x": 10, "width": 110, "height": 6,
        "text": "補助合計 [SUM(<qHojo.\"kingaku\">,DetailData1)]", "format": "#,0;△#,0;#,0" } ] }
  ] } ] })";

}  // namespace

TEST(ReportDbSource, QueriesWithMasterDetailParameters) {
    peltest::TempDir tmp;
    pel::db::Database db;
    db.open(tmp.path());
    db.exec("CREATE TABLE kamoku (code VARCHAR(5), 科目名 VARCHAR(40), hizuke DATE);"
            "CREATE TABLE hojo (code VARCHAR(5), 補助科目名 VARCHAR(20), kingaku MONEY);");
    db.exec("INSERT INTO kamoku VALUES ('01110', '現金', '2019-04-30'), ('01120', '普通預金', '2025-03-31'),"
            " ('01130', '定期預金', NULL)");
    db.exec("INSERT INTO hojo VALUES ('01120', 'Ａ銀行', 120000), ('01120', 'Ｂ銀行', -3000),"
            " ('01130', 'Ｃ銀行', 5)");

    Report r;
    QString err;
    ASSERT_TRUE(r.loadJson(kTemplate, &err)) << err.toStdString();
    auto kamoku = std::make_shared<QuerySource>(db, "SELECT * FROM kamoku ORDER BY code");
    // :code is taken from the current qKamoku row through the master-detail link, so the query
    // runs again for each master row and returns only that row's detail rows.
    auto hojo = std::make_shared<QuerySource>(db, "SELECT * FROM hojo WHERE code = :code ORDER BY 補助科目名");
    r.setDataSource("qKamoku", kamoku);
    r.setDataSource("qHojo", hojo);
    r.setMasterDetail("qHojo", "qKamoku", {{"code", "code"}});
    Document doc;
    ASSERT_TRUE(r.prepare(doc, false, &err)) << err.toStdString();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList lines = doc.pageText(0).split('\n');
    // The era pattern prints 2019-04-30 as 平成31年 and 2025-03-31 as 令和07年, with ee padding the year
    // to two digits. The NULL date of 01130 prints nothing. The summary adds the detail rows of
    // all masters: 120000 − 3000 + 5 = 117,005.
    const QStringList expected = {
        "01110 現金 平成31年4月30日",
        "01120 普通預金 令和07年3月31日",
        "・Ａ銀行 120,000",
        "・Ｂ銀行 △3,000",
        "01130 定期預金",
        "・Ｃ銀行 5",
        "補助合計 117,005",
    };
    EXPECT_EQ(lines, expected);

    // A statement the database refuses stops the print with its message.
    kamoku->setSql("SELECT * FROM no_such_table");
    // A failed prepare that does not append leaves the document with no pages, not with the page
    // of the earlier run.
    EXPECT_FALSE(r.prepare(doc, false, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(doc.pageCount(), 0);
}

TEST(ReportDbSource, DatasetsOfTheScreensReadInPlace) {
    peltest::TempDir tmp;
    pel::db::Database db;
    db.open(tmp.path());
    db.exec("CREATE TABLE kamoku (code VARCHAR(5), 科目名 VARCHAR(40), hizuke DATE);"
            "CREATE TABLE hojo (code VARCHAR(5), 補助科目名 VARCHAR(20), kingaku MONEY);");
    db.exec("INSERT INTO kamoku VALUES ('01120', '普通預金', '2025-03-31'), ('01110', '現金', NULL)");
    db.exec("INSERT INTO hojo VALUES ('01120', 'Ａ銀行', 100), ('01120', 'Ｂ銀行', 200), ('01110', 'Ｃ', 7)");

    // Datasets as a screen would hold them. kamoku reads its whole table by index order. hojo
    // declares the named parameter :code, which the master-detail link sets for each master row.
    pel::db::Dataset kamoku(db), hojo(db);
    kamoku.setTableName("kamoku");
    // Ordering by the index field makes 01110 print before 01120, although it was inserted second.
    kamoku.setIndexFieldNames("code");
    hojo.setSql("SELECT * FROM hojo WHERE code = :code ORDER BY 補助科目名", pel::db::Params::named({{"code", ""}}));
    Report r;
    QString err;
    ASSERT_TRUE(r.loadJson(kTemplate, &err)) << err.toStdString();
    r.setDataSource("qKamoku", std::make_shared<DatasetSource>(kamoku));
    r.setDataSource("qHojo", std::make_shared<DatasetSource>(hojo));
    r.setMasterDetail("qHojo", "qKamoku", {{"code", "code"}});
    Document doc;
    ASSERT_TRUE(r.prepare(doc, false, &err)) << err.toStdString();
    EXPECT_TRUE(kamoku.isActive()) << "a closed dataset is opened when the report starts";
    // The summary totals the detail rows under both masters: 7 + 100 + 200 = 307.
    const QStringList expected = {"01110 現金", "・Ｃ 7", "01120 普通預金 令和07年3月31日", "・Ａ銀行 100", "・Ｂ銀行 200",
                                  "補助合計 307"};
    EXPECT_EQ(doc.pageText(0).split('\n'), expected);
}

// Calculated and lookup fields on every kind of source: a query, a dataset and a table in memory
// give the same print, in the data band and in the group footer that reads the group's last row.
TEST(ReportDbSource, CalculatedAndLookupFieldsOnEverySource) {
    peltest::TempDir tmp;
    pel::db::Database db;
    db.open(tmp.path());
    db.exec("CREATE TABLE denpyou1 (SNo INTEGER, Lcode VARCHAR(5), Lkingaku MONEY, Rkingaku MONEY)");
    db.exec("INSERT INTO denpyou1 VALUES (1, '01110', 5000, 1200), (2, '01120', 300, 0), (3, '09999', 10, 20)");
    // The group condition is the constant 1, so every row falls in one group, and the footer
    // prints once, after the last row.
    const QByteArray json = R"({"pages":[{"bands":[
      {"kind":"groupHeader","name":"GroupHeader1","height":5,"condition":"1"},
      {"kind":"masterData","name":"MasterData1","height":5,"dataset":"ds","objects":[
        {"name":"m","width":150,"height":5,
         "text":"[ds.\"SNo\"] [ds.\"科目名\"] [ds.\"差額\"]"}]},
      {"kind":"groupFooter","name":"GroupFooter1","height":5,"objects":[
        {"name":"f","width":150,"height":5,"text":"最終 [ds.\"科目名\"] [ds.\"差額\"]"}]}]}]})";
    MemoryTable kamoku({"code", "科目名"});
    kamoku.addRow({"01110", QStringLiteral("現金")});
    kamoku.addRow({"01120", QStringLiteral("普通預金")});

    pel::db::Dataset dataset(db);
    dataset.setSql("SELECT * FROM denpyou1 ORDER BY SNo");
    MemoryTable memory({"SNo", "Lcode", "Lkingaku", "Rkingaku"});
    // The same three rows as in denpyou1, so all three sources hold identical data.
    for (const QVariantList& row : {QVariantList{1, "01110", 5000, 1200}, QVariantList{2, "01120", 300, 0},
                                    QVariantList{3, "09999", 10, 20}})
        memory.addRow(row);
    struct Case {
        const char* name;
        std::shared_ptr<DataSource> source;
    };
    const Case cases[] = {
        {"query", std::make_shared<QuerySource>(db, "SELECT * FROM denpyou1 ORDER BY SNo")},
        {"dataset", std::make_shared<DatasetSource>(dataset)},
        {"memory", std::shared_ptr<DataSource>(&memory, [](DataSource*) {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 差額 is computed per row from the two amounts: 5000 − 1200 = 3800, 300 − 0 = 300, 10 − 20
        // = −10.
        c.source->addCalculatedField("差額", [](const DataSource& row) {
            return row.fieldValue("Lkingaku").toDouble() - row.fieldValue("Rkingaku").toDouble();
        });
        // 科目名 is looked up in kamoku by matching Lcode to code. 09999 has no match, so row 3
        // prints an empty name between its two blanks.
        c.source->addLookupField("科目名", "Lcode", kamoku, "code", "科目名");
        Report r;
        ASSERT_TRUE(r.loadJson(json));
        r.setDataSource("ds", c.source);
        Document doc;
        QString err;
        ASSERT_TRUE(r.prepare(doc, false, &err)) << err.toStdString();
        // The footer reads the group's last row, SNo 3, so it repeats that row's empty name and
        // −10.
        EXPECT_EQ(doc.pageText(0).split('\n'),
                  (QStringList{"1 現金 3800", "2 普通預金 300", "3  -10", "最終  -10"}));
    }
}
