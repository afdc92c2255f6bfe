// The work chart set-up: loading (own copy or the members' total), clearing, openings,
// inter-division openings, section numbering and WTBL7.
#include "EngineYear.h"

#include "engine/EngineError.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <optional>

using namespace enginetest;
using pel::db::Database;
using pel::engine::SectionRange;

namespace {

// Reads the table's field names in their stored order and returns every row in that order, sorted
// by orderBy, so that a later dump can be compared with an earlier one column by column.
QList<QStringList> dump(Database& db, const QString& table, const QString& orderBy)
{
    QStringList names;
    for (const auto& f : db.fields(table)) names << f.name;
    return tableRows(db, table, names, orderBy);
}

// ---- on the fixture year ------------------------------------------------------------------------

class CreateTable : public EngineYear {};

// Each case selects a department, builds the work journal and then the chart, and compares the
// work kamoku rows, sorted by code, with a stored CSV. The cases cover an input department's own
// copy and two totals.
TEST_F(CreateTable, LoadsTheChartOfTheSelectedDepartment)
{
    struct Case {
        const char* name;
        int department;
        const char* expected;
    } cases[] = {
        {"input department 2: its own copy", 2, "expected_kamoku_bumon2.csv"},
        {"corporation total: sums of 2, 3 and 4", 0, "expected_kamoku_total0.csv"},
        {"total 1: sums of 2 and 3", 1, "expected_kamoku_total1.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.department);
        calc().makeDenpyou();
        calc().CreateTable(false);
        EXPECT_EQ(actual("kamoku", c.expected, "code"), expected(c.expected));
    }
}

// The corporation total's kamoku2 lines are expected in SNo order with summed budgets (for example
// 6500000 on 41000) and an empty next-year budget. The sub-account table holds one row whose
// opening and previous balance are both 10000000.
TEST_F(CreateTable, TotalSumsFundLinesAndSubAccounts)
{
    select(0);
    calc().CreateTable(false);
    const auto lines = tableRows(www(), "kamoku2", {"SNo", "code", "予算", "期首繰越", "次年度予算"},
                                 "SNo");
    const QList<QStringList> want{
        {"10", "41000", "6500000", "0", ""},   {"20", "42000", "0", "0", ""},
        {"30", "43000", "40000", "0", ""},     {"80", "#1020", "0", "0", ""},
        {"90", "", "0", "0", ""},              {"110", "51000", "480000", "0", ""},
        {"120", "52000", "0", "0", ""},        {"130", "53000", "0", "0", ""},
        {"140", "21100", "0", "0", ""},        {"180", "#0020", "0", "0", ""},
        {"190", "", "0", "0", ""},
    };
    EXPECT_EQ(lines, want);
    EXPECT_EQ(tableRows(www(), "hojokamoku", {"kamoku_CD", "hojo_CD", "補助科目名", "期首繰越", "前残高"},
                        "kamoku_CD"),
              (QList<QStringList>{{"11100", "001", "普通預金", "10000000", "10000000"}}));
}

// A WTBL7 left over from earlier with one row must come back empty, with exactly these nine fields
// in this order and the three-field key.
TEST_F(CreateTable, RecreatesAnEmptyWTBL7WithItsKey)
{
    www().createTable(pel::engine::wtbl7Def());
    www().exec("INSERT INTO WTBL7 (code, FlgC, tekiyoumei, kin0) VALUES ('11100', 0, '古い行', 5)");
    select(2);
    calc().CreateTable(false);
    EXPECT_EQ(www().rowCount("WTBL7"), 0);
    const pel::db::TableDef def = www().tableDef("WTBL7");
    QStringList names;
    for (const auto& f : def.fields) names << f.name;
    EXPECT_EQ(names, (QStringList{"code", "FlgC", "tekiyoumei", "kin0", "kinL", "kinR", "kin1", "kin2",
                                  "Cnt"}));
    EXPECT_EQ(def.key, (QStringList{"code", "FlgC", "tekiyoumei"}));
    // The key is unique: the posting finds a description's row by it.
    www().exec("INSERT INTO WTBL7 (code, FlgC, tekiyoumei) VALUES ('11100', 0, 'その他')");
    // A second row with the same code, FlgC and description must be refused, which shows the key
    // is enforced as unique.
    EXPECT_THROW(www().exec("INSERT INTO WTBL7 (code, FlgC, tekiyoumei) VALUES ('11100', 0, 'その他')"),
                 pel::db::DbError);
}

// After a good run, all four work tables are dumped. The source copy is then given a non-numeric
// heading code and a changed opening on 11100. The failing run must raise the message about the
// code and leave every dump as it was, so that the opening change never reaches kamoku.
TEST_F(CreateTable, HeadingThatIsNotANumberStopsBeforeAnythingChanges)
{
    select(2);
    calc().CreateTable(false);
    www().exec("INSERT INTO WTBL7 (code, FlgC, tekiyoumei) VALUES ('11100', 0, 'その他')");
    const auto kamoku = dump(www(), "kamoku", "code");
    const auto kamoku2 = dump(www(), "kamoku2", "SNo");
    const auto hojo = dump(www(), "hojokamoku", "kamoku_CD, hojo_CD");
    const auto wtbl7 = dump(www(), "WTBL7", "code");

    // Department 2's 40000 becomes 41A00. That code cannot be turned into a number, so section
    // ranges cannot be built from it.
    aaa().exec("UPDATE Mkamoku SET code='41A00' WHERE B_ID=2 AND code='40000'");
    aaa().exec("UPDATE Mkamoku SET \"期首繰越\"=1 WHERE B_ID=2 AND code='11100'");
    try {
        calc().CreateTable(false);
        FAIL() << "no error";
    } catch (const pel::engine::EngineError& e) {
        EXPECT_EQ(e.message(),
                  "科目コード「41A00」が数字ではありませんので、区分の番号を付けられません。");
    }
    EXPECT_EQ(dump(www(), "kamoku", "code"), kamoku);
    EXPECT_EQ(dump(www(), "kamoku2", "SNo"), kamoku2);
    EXPECT_EQ(dump(www(), "hojokamoku", "kamoku_CD, hojo_CD"), hojo);
    EXPECT_EQ(dump(www(), "WTBL7", "code"), wtbl7);

    // The same for a total whose own copy holds the heading.
    aaa().exec("UPDATE Mkamoku SET code='41A00' WHERE B_ID=1 AND code='40000'");
    // Total 1 reads its own copy (B_ID=1), so the same bad code placed there must fail the same
    // way and leave kamoku untouched.
    select(1);
    EXPECT_THROW(calc().CreateTable(false), pel::engine::EngineError);
    EXPECT_EQ(dump(www(), "kamoku", "code"), kamoku);
}

// ---- tiny charts -------------------------------------------------------------------------------

struct Row {
    const char* code;
    const char* name;
    int FlgA;
    int FlgB;
    // FlgG values 110, 112 and 119 drive the opening copy checked in the tiny charts. An empty
    // optional is written as NULL.
    std::optional<int> FlgG;
    std::optional<int> FlgK;
    // kisyu goes to 期首繰越 and yosan to 予算 in the copy. An empty optional is written as NULL.
    std::optional<qint64> kisyu;
    std::optional<qint64> yosan;
    // When true, replaceCopy fills the balance and result columns so the run has something to
    // clear.
    bool stale = false;  // results of an earlier run in the copy
};

// What one work kamoku row holds afterwards ("" = empty).
struct Want {
    // Codes match rows by the kamoku code. The other members are text in the form tableRows
    // returns, with an empty string for NULL.
    const char* code;
    const char* zenzan;
    const char* FlgK;
    const char* FlgL;
    const char* yosan;
};

struct ChartCase {
    const char* name;
    int department;                                  // selected
    // Passed straight to CreateTable.
    bool flg;
    // Each pair is a B_ID and the rows that replace that department's whole copy before the run.
    // Copies that are not listed keep what earlier cases wrote.
    std::vector<std::pair<int, std::vector<Row>>> copies;  // department copies replaced
    std::vector<Want> want;
    // When 0 or more, set after select and before CreateTable, so the run reads that copy number
    // instead of the selected department's.
    int forceCopy = -1;  // CurBumonNo/CurBumonCode set afterwards (a pseudo-department copy)
};

// Five balance-sheet rows, each opening at 100, placed in several copies. A level-1 total sums
// members 2 and 3 to 200, and the corporation total sums 2, 3 and 4 to 300. The 100 in the total's
// own copy is not added in.
const std::vector<Row> kInterDivision{
    {"21000", "事業区分間借入金", 0, 1, {}, {}, 100, {}},
    {"22000", "拠点区分間借入金", 0, 1, {}, {}, 100, {}},
    {"23000", "サービス区分間借入金", 0, 1, {}, {}, 100, {}},
    {"24000", "ｻｰﾋﾞｽ区分間貸付金", 0, 1, {}, {}, 100, {}},
    {"25000", "長期借入金", 0, 1, {}, {}, 100, {}},
};

// Traced for the 110 case: 11000 has no 110 row above it and gets 0. 13000 and 14000 take 500 from
// 12000, and their own 9 is dropped. 18000 is a 110 row with no opening and stays empty, so 19000
// under it gets 0. In the heading case, rows from 41000 through 45999 get FlgK 1, and 46000 onward
// gets 2. "5" sorts after "46000" as text, so it gets 2. "04100" and "40000" sort before 41000 and
// keep their own FlgK.
const ChartCase kCharts[] = {
    {"stale results of an earlier run are cleared; the opening is copied",
     2, false,
     {{2, {{"11100", "現金預金", 0, 1, {}, {}, 1000, 20, true}}}},
     {{"11100", "1000", "", "", "20"}}},
    {"112 and 119 rows open with the nearest 110 row above them",
     2, false,
     {{2,
       {{"11000", "上の112", 0, 1, 112, {}, 9, {}},
        {"12000", "110その1", 0, 1, 110, {}, 500, {}},
        {"13000", "112", 0, 1, 112, {}, 9, {}},
        {"14000", "119", 0, 1, 119, {}, {}, {}},
        {"15000", "110その2", 0, 1, 110, {}, 70, {}},
        {"16000", "112", 0, 1, 112, {}, {}, {}},
        {"17000", "119", 0, 1, 119, {}, {}, {}},
        {"18000", "空の110", 0, 1, 110, {}, {}, {}},
        {"19000", "119", 0, 1, 119, {}, 9, {}}}}},
     {{"11000", "0", "", "", ""},
      {"12000", "500", "", "", ""},
      {"13000", "500", "", "", ""},
      {"14000", "500", "", "", ""},
      {"15000", "70", "", "", ""},
      {"16000", "70", "", "", ""},
      {"17000", "70", "", "", ""},
      {"18000", "", "", "", ""},
      {"19000", "0", "", "", ""}}},
    {"level-1 total with flg: 拠点区分間 and サービス区分間 lose their opening",
     1, true,
     {{1, kInterDivision}, {2, kInterDivision}, {3, kInterDivision}},
     {{"21000", "200", "", "", "0"},
      {"22000", "", "", "", "0"},
      {"23000", "", "", "", "0"},
      {"24000", "", "", "", "0"},
      {"25000", "200", "", "", "0"}}},
    {"level-1 total without flg keeps every opening",
     1, false,
     {{1, kInterDivision}, {2, kInterDivision}, {3, kInterDivision}},
     {{"21000", "200", "", "", "0"},
      {"22000", "200", "", "", "0"},
      {"23000", "200", "", "", "0"},
      {"24000", "200", "", "", "0"},
      {"25000", "200", "", "", "0"}}},
    {"corporation total with flg empties all three kinds",
     0, true,
     {{0, kInterDivision}, {2, kInterDivision}, {3, kInterDivision}, {4, kInterDivision}},
     {{"21000", "", "", "", "0"},
      {"22000", "", "", "", "0"},
      {"23000", "", "", "", "0"},
      {"24000", "", "", "", "0"},
      {"25000", "300", "", "", "0"}}},
    {"headings 41000 and 46000 number every row of their ranges, compared as text",
     2, false,
     {{2,
       {{"04100", "先頭ゼロ", 0, 2, {}, 7, {}, {}},
        {"11100", "現金預金", 0, 1, {}, 7, {}, {}},
        {"40000", "見出しより前", 0, 2, {}, 5, {}, {}},
        {"41000", "教育活動収支", 10, 2, {}, {}, {}, {}},
        {"42000", "収入の部", 9, 2, {}, {}, {}, {}},
        {"43000", "貸借対照表の科目", 0, 1, {}, {}, {}, {}},
        {"44000", "支出の部", 9, 2, {}, {}, {}, {}},
        {"45999", "範囲の終わり", 0, 2, {}, {}, {}, {}},
        {"46000", "教育活動外収支", 10, 2, {}, 9, {}, {}},
        {"5", "一桁のコード", 0, 2, {}, {}, {}, {}},
        {"50000", "その他", 0, 2, {}, {}, {}, {}}}}},
     {{"04100", "", "7", "", ""},
      {"11100", "", "7", "", ""},
      {"40000", "", "5", "", ""},
      {"41000", "", "1", "1", ""},
      {"42000", "", "1", "1", ""},
      {"43000", "", "1", "1", ""},
      {"44000", "", "1", "2", ""},
      {"45999", "", "1", "2", ""},
      {"46000", "", "2", "1", ""},
      {"5", "", "2", "2", ""},
      {"50000", "", "2", "2", ""}}},
    {"a total's account that no member has stays empty; a member's extra row is passed over",
     1, false,
     {{1, {{"11100", "現金預金", 0, 1, {}, {}, {}, {}}, {"12000", "預金", 0, 1, {}, {}, {}, {}}}},
      {2, {{"11100", "現金預金", 0, 1, {}, {}, 100, {}}, {"13000", "余分", 0, 1, {}, {}, 999, {}}}},
      {3, {{"11100", "現金預金", 0, 1, {}, {}, 50, {}}}}},
     {{"11100", "150", "", "", "0"}, {"12000", "", "", "", ""}}},
    {"the elimination copy 999 carries no opening and no budget",
     2, false,
     {{999, {{"11100", "現金預金", 0, 1, {}, {}, 1000, 50}}}},
     {{"11100", "", "", "", ""}},
     999},
};

// Deletes every row of the department's copy and then inserts the given rows with FlgC 0. Money is
// written as double, and an empty optional becomes NULL.
void replaceCopy(Database& aaa, int bumon, const std::vector<Row>& rows)
{
    aaa.exec("DELETE FROM Mkamoku WHERE B_ID=?", {bumon});
    auto money = [](const std::optional<qint64>& v) { return v ? QVariant(double(*v)) : QVariant(); };
    for (const Row& r : rows) {
        aaa.exec("INSERT INTO Mkamoku (B_ID, code, \"科目名\", FlgA, FlgB, FlgC, FlgG, FlgK, "
                 "\"期首繰越\", \"予算\") VALUES (?,?,?,?,?,0,?,?,?,?)",
                 {bumon, r.code, r.name, r.FlgA, r.FlgB, r.FlgG ? QVariant(*r.FlgG) : QVariant(),
                  r.FlgK ? QVariant(*r.FlgK) : QVariant(), money(r.kisyu), money(r.yosan)});
        // The stale row gets non-null results in every column the run must clear, plus a 前残高 of
        // 300 that the run must replace with the opening of 1000.
        if (r.stale)
            aaa.exec("UPDATE Mkamoku SET \"前残高\"=300, \"借方\"=5, \"貸方\"=6, \"残高\"=7, "
                     "\"残高合計\"=8, \"差異\"=9, \"比\"=10, \"実績比\"=11 WHERE B_ID=? AND code=?",
                     {bumon, r.code});
    }
}

// The cases run in order on one fixture and are not reset between them, so each case rewrites the
// copies it depends on. Each run must leave kamoku with the wanted rows and with NULL in every
// result column.
TEST_F(CreateTable, TinyCharts)
{
    for (const ChartCase& c : kCharts) {
        SCOPED_TRACE(c.name);
        for (const auto& [bumon, rows] : c.copies) replaceCopy(aaa(), bumon, rows);
        select(c.department);
        // Applied after select so that select does not overwrite the copy number.
        if (c.forceCopy >= 0) {
            st().CurBumonNo = c.forceCopy;
            st().CurBumonCode = QString::number(c.forceCopy);
        }
        calc().CreateTable(c.flg);

        QList<QStringList> want;
        for (const Want& w : c.want) want << QStringList{w.code, w.zenzan, w.FlgK, w.FlgL, w.yosan};
        EXPECT_EQ(tableRows(www(), "kamoku", {"code", "前残高", "FlgK", "FlgL", "予算"}, "code"), want);
        // Nothing of a computation survives the set-up.
        EXPECT_EQ(www()
                      .scalar("SELECT COUNT(*) FROM kamoku WHERE \"借方\" IS NOT NULL OR \"貸方\" IS NOT "
                              "NULL OR \"残高\" IS NOT NULL OR \"残高合計\" IS NOT NULL OR \"差異\" IS "
                              "NOT NULL OR \"比\" IS NOT NULL OR \"実績比\" IS NOT NULL")
                      .toInt(),
                  0);
    }
}

// ---- the section ranges --------------------------------------------------------------------------

TEST(CreateTableSections, RangesRunFromEachHeadingToTheNext)
{
    // Each case gives heading codes and the ranges sectionRanges must return. Each range runs from
    // its heading to one below the next heading, and the last one runs to 99999.
    struct Case {
        const char* name;
        QStringList codes;
        std::vector<SectionRange> ranges;
    } cases[] = {
        {"none", {}, {}},
        {"one heading runs to 99999", {"40000"}, {{"40000", "99999"}}},
        {"two headings", {"41000", "46000"}, {{"41000", "45999"}, {"46000", "99999"}}},
        {"more than fifty headings are all numbered", {}, {}},
        {"a heading that is not positive ends the list", {"00000", "41000"}, {}},
    };
    // Builds 60 headings: 10000, 10100, and so on up to 15900. The first range is 10000 to 10099,
    // and the last is 15900 to 99999.
    for (int i = 0; i < 60; ++i) cases[3].codes << QString::number(10000 + i * 100);
    for (int i = 0; i < 60; ++i)
        cases[3].ranges.push_back({QString::number(10000 + i * 100),
                                   QString::number(i < 59 ? 10000 + (i + 1) * 100 - 1 : 99999)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pel::engine::sectionRanges(c.codes), c.ranges);
    }
    // An empty string, a leading space, a letter or a decimal point in a heading code must raise
    // EngineError rather than end the list.
    for (const char* bad : {"41A00", "", " 4100", "4.1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(pel::engine::sectionRanges({"40000", bad}), pel::engine::EngineError);
    }
}

}  // namespace
