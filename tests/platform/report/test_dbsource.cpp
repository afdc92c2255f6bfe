#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "common/TempDir.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"

using namespace pel::report;

namespace {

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
    auto hojo = std::make_shared<QuerySource>(db, "SELECT * FROM hojo WHERE code = :code ORDER BY 補助科目名");
    r.setDataSource("qKamoku", kamoku);
    r.setDataSource("qHojo", hojo);
    r.setMasterDetail("qHojo", "qKamoku", {{"code", "code"}});
    Document doc;
    ASSERT_TRUE(r.prepare(doc, false, &err)) << err.toStdString();
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList lines = doc.pageText(0).split('\n');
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

    pel::db::Dataset kamoku(db), hojo(db);
    kamoku.setTableName("kamoku");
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
    const QStringList expected = {"01110 現金", "・Ｃ 7", "01120 普通預金 令和07年3月31日", "・Ａ銀行 100", "・Ｂ銀行 200",
                                  "補助合計 307"};
    EXPECT_EQ(doc.pageText(0).split('\n'), expected);
}
