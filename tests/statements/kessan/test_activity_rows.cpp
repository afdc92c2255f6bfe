// The activity statement's row builders and carry-forward lines, without a report.
#include "StatementYear.h"

#include "platform/db/Database.h"
#include "statements/kessan/ActivityStatement.h"
#include "statements/kessan/StatementRows.h"

#include "platform/text/LibUtil.h"

#include <gtest/gtest.h>

#include <map>

using namespace pel::statements;

namespace {

// A work chart row with the fields the activity statement reads.
stmttest::Row chartRow(const QString& code, const QString& name, QVariant a, QVariant b, QVariant c, QVariant g,
                       QVariant budget, QVariant total, QVariant diff = {}, QVariant prior = {})
{
    // Only the named fields are set; FlgE, FlgH, 当初予算 and 期首繰越 stay NULL.
    stmttest::Row r;
    r.code = code;
    r.name = name;
    r.FlgA = a;
    r.FlgB = b;
    r.FlgC = c;
    r.FlgG = g;
    r.budget = budget;
    r.total = total;
    r.diff = diff;
    r.prior = prior;
    return r;
}

PrintRow row(int level, const QString& code = {}, const QString& name = {})
{
    // Distinct fixed flag values let the filler tests tell which fields a filler copies from the
    // row before (B, C, E, K, L) and which it leaves unset (G, H, the amounts).
    PrintRow r;
    r.FlgA = level;
    r.code = code;
    r.name = name;
    r.FlgB = 2;
    r.FlgC = 1;
    r.FlgK = 7;
    r.FlgL = 8;
    r.FlgG = 5;
    r.budget = 100;
    return r;
}

// The levels in print order, filler rows as -1.
std::vector<int> levels(const std::vector<PrintRow>& rows)
{
    std::vector<int> out;
    // Filler rows carry level -1; a row with no level reads as 0.
    for (const auto& r : rows) out.push_back(r.FlgA.value_or(0));
    return out;
}

}  // namespace

TEST(FillerRows, BlocksBeforeATotalAreFilledToSevenRows)
{
    struct Case {
        const char* name;
        std::vector<int> in;
        std::vector<int> out;
    };
    // Only level-3 rows count toward the seven, and the count resets after each level-4 total. For
    // {10, 9, 3, 5, 6, 3, 4}, two rows count, so five fillers go in before the 4. A block of seven
    // or more gets none, and a list with no total is left unchanged.
    const Case cases[] = {
        {"three accounts get four fillers above the total", {3, 3, 3, 4}, {3, 3, 3, -1, -1, -1, -1, 4}},
        {"seven accounts get none", {3, 3, 3, 3, 3, 3, 3, 4}, {3, 3, 3, 3, 3, 3, 3, 4}},
        {"eight accounts get none", {3, 3, 3, 3, 3, 3, 3, 3, 4}, {3, 3, 3, 3, 3, 3, 3, 3, 4}},
        {"a first row that is a total gets seven", {4, 3}, {-1, -1, -1, -1, -1, -1, -1, 4, 3}},
        {"headings and upper levels do not count", {10, 9, 3, 5, 6, 3, 4},
         {10, 9, 3, 5, 6, 3, -1, -1, -1, -1, -1, 4}},
        {"the count starts again after each total", {3, 4, 3, 3, 3, 3, 3, 3, 3, 4},
         {3, -1, -1, -1, -1, -1, -1, 4, 3, 3, 3, 3, 3, 3, 3, 4}},
        {"no total, no fillers", {3, 3, 10}, {3, 3, 10}},
    };
    for (const Case& c : cases) {
        std::vector<PrintRow> in;
        for (int l : c.in) in.push_back(row(l));
        // The case name is printed with any failure so a failing table entry can be found.
        EXPECT_EQ(levels(withFillerRows(in)), c.out) << c.name;
    }
}

TEST(FillerRows, FillerRowsCopyTheFlagsOfTheRowBeforeAndPrintBlank)
{
    PrintRow account = row(3, QStringLiteral("81001"), QStringLiteral("学生生徒等納付金"));
    account.FlgE = 3;
    const auto out = withFillerRows({account, row(4, QStringLiteral("81999"), QStringLiteral("計"))});
    // One counted account leaves six fillers, so the output is account, six fillers and total:
    // eight rows.
    ASSERT_EQ(out.size(), 8u);
    for (size_t i = 1; i < 7; ++i) {
        const PrintRow& f = out[i];
        EXPECT_TRUE(f.filler());
        EXPECT_TRUE(f.code.isEmpty());
        EXPECT_TRUE(f.name.isEmpty());
        EXPECT_EQ(f.FlgB, 2);
        EXPECT_EQ(f.FlgC, 1);
        EXPECT_EQ(f.FlgE, 3);
        EXPECT_EQ(f.FlgK, 7);
        EXPECT_EQ(f.FlgL, 8);
        // FlgG and FlgH are not copied: the optionals stay empty.
        EXPECT_FALSE(f.FlgG);
        EXPECT_FALSE(f.FlgH);
        EXPECT_TRUE(f.budget.isNull());
        EXPECT_TRUE(f.total.isNull());
    }
    // Before the first row there is nothing to copy.
    const auto first = withFillerRows({row(4)});
    EXPECT_FALSE(first.front().FlgB);
    EXPECT_FALSE(first.front().FlgK);
    // The total itself comes through last with its code intact.
    EXPECT_EQ(out.back().code, QStringLiteral("81999"));
}

TEST(VerticalLabels, HeadingsRunDownTheLeftEdgeOneCharacterPerRow)
{
    struct Step {
        int level;
        const char* name;
        const char* k;  // kamokuK
        const char* l;  // kamokuL
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // A level-10 heading feeds the left column (k) and a level-9 heading the second column (l).
    // Each heading's name is spelled out one character per following row, behind a leading
    // full-width blank. In the first case, the level-9 row already shows the section's blank, so 教
    // lands on the first account and 支 on the sixth. The eight-character subsection runs through
    // row h and then both columns go empty.
    const Case cases[] = {
        {"section then subsection: 教 on the first printed row, 支 on the sixth",
         {{10, "教育活動収支", "　", ""},
          {9, "事業活動収入の部", "　", "　"},
          {3, "a", "教", "事"},
          {3, "b", "育", "業"},
          {3, "c", "活", "活"},
          {3, "d", "動", "動"},
          {3, "e", "収", "収"},
          {3, "f", "支", "入"},
          {3, "g", "", "の"},
          {3, "h", "", "部"},
          {3, "i", "", ""},
          {3, "j", "", ""}}},
        {"a section directly before printed rows: a blank first",
         {{10, "特別収支", "　", ""}, {3, "a", "　", ""}, {3, "b", "特", ""}, {3, "c", "別", ""}}},
        {"rows before any heading show nothing", {{3, "a", "", ""}, {4, "b", "", ""}}},
        {"a new subsection starts its name again",
         {{9, "収入", "", "　"}, {3, "a", "", "収"}, {9, "支出", "", "　"}, {3, "b", "", "支"}, {3, "c", "", "出"}}},
    };
    for (const Case& c : cases) {
        // A fresh VerticalLabels per case, since next keeps its position between calls.
        VerticalLabels labels;  // a new print
        int i = 0;
        for (const Step& s : c.steps) {
            const auto [k, l] = labels.next(s.level, QString::fromUtf8(s.name));
            EXPECT_EQ(k, QString::fromUtf8(s.k)) << c.name << " row " << i;
            EXPECT_EQ(l, QString::fromUtf8(s.l)) << c.name << " row " << i;
            ++i;
        }
    }
}

namespace {

class CarryLinesTest : public stmttest::StatementYear {
protected:
    struct Line {
        QString code, name;
        QVariant flgG, budget, total, prior;
    };
    std::vector<Line> chart()
    {
        std::vector<Line> out;
        // Rows come back in code order, so a carried deficit line appears directly after its carry
        // line.
        for (const auto& r : www().rows(QStringLiteral("SELECT code, \"科目名\", FlgG, \"予算\", \"残高合計\", "
                                                      "\"前残高\" FROM kamoku ORDER BY code")))
            out.push_back({r[0].toString(), r[1].toString(), r[2], r[3], r[4], r[5]});
        return out;
    }
    void addLine(const QString& code, int flgG, double budget, double total, double prior = 0,
                 const QString& name = QStringLiteral("収支差額"))
    {
        // Every line is written as level 3 on the B=2, C=1 side; only FlgG and the amounts vary.
        add(QStringLiteral("kamoku"), chartRow(code, name, 3, 2, 1, flgG, budget, total, {}, prior));
    }
};

}  // namespace

TEST_F(CarryLinesTest, DeficitsMoveToTheCarryLine)
{
    struct Expect {
        const char* code;
        const char* name;
        double budget, total, prior;
    };
    struct Case {
        const char* name;
        int flgG;
        double budget, total, prior;
        std::vector<Expect> after;
    };
    // With FlgG 118 (budget 1000, total -300, prior 50), 87118 keeps the positive budget and the
    // prior, its total becomes 0, and a new 87119 takes the 300 as a positive amount. With FlgG
    // 120 both negatives move to 87119, and 87118's prior is cleared as well. When nothing is
    // negative, no second row appears. The names follow FlgG: 118 gives the 当年度 pair, 120 the
    // 翌年度繰越 pair.
    const Case cases[] = {
        {"118 with a deficit in the result", 118, 1000, -300, 50,
         {{"87118", "当年度消費収入超過額", 1000, 0, 50}, {"87119", "当年度消費支出超過額", 0, 300, 0}}},
        {"120 with both negative", 120, -500, -200, 70,
         {{"87118", "翌年度繰越消費収入超過額", 0, 0, 0}, {"87119", "翌年度繰越消費支出超過額", 500, 200, 0}}},
        {"118 with a surplus only", 118, 400, 100, 0, {{"87118", "当年度消費収入超過額", 400, 100, 0}}},
        {"120 with nothing positive", 120, 0, 0, 90, {{"87118", "翌年度繰越消費収入超過額", 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        www().exec(QStringLiteral("DELETE FROM kamoku"));
        addLine(QStringLiteral("87001"), 0, 5, 5);
        addLine(QStringLiteral("87118"), c.flgG, c.budget, c.total, c.prior);
        // A second run must reproduce the same rows, since the deficits have already been moved
        // and are no longer negative.
        for (int run = 0; run < 2; ++run) {  // a second run changes nothing
            CarryLines(www());
            const auto lines = chart();
            // The extra row is 87001, whose FlgG 0 keeps it out of the carry; lines[i + 1] skips
            // it.
            ASSERT_EQ(lines.size(), c.after.size() + 1) << c.name << " run " << run;
            for (size_t i = 0; i < c.after.size(); ++i) {
                const Expect& e = c.after[i];
                const Line& l = lines[i + 1];
                EXPECT_EQ(l.code, QString::fromUtf8(e.code)) << c.name;
                EXPECT_EQ(l.name, QString::fromUtf8(e.name)) << c.name;
                EXPECT_DOUBLE_EQ(l.budget.toDouble(), e.budget) << c.name << " run " << run;
                EXPECT_DOUBLE_EQ(l.total.toDouble(), e.total) << c.name << " run " << run;
                EXPECT_DOUBLE_EQ(l.prior.toDouble(), e.prior) << c.name << " run " << run;
            }
        }
    }
}

TEST_F(CarryLinesTest, EveryLineIsVisitedAndNoDeficitIsLost)
{
    // Two carry lines at the end of the chart: both are carried although the first appends a row.
    addLine(QStringLiteral("87100"), 118, 100, -10);
    addLine(QStringLiteral("87200"), 120, -20, 30);
    // The next code taken by another account: the line stays as it was.
    addLine(QStringLiteral("87300"), 118, -40, -50);
    addLine(QStringLiteral("87301"), 0, 1, 2, 0, QStringLiteral("他の科目"));
    // The next code already the carry line: the amounts are written into it.
    addLine(QStringLiteral("87400"), 120, 60, -70);
    add(QStringLiteral("kamoku"), chartRow(QStringLiteral("87401"), QStringLiteral("翌年度繰越消費支出超過額"), 0, 2, 0,
                                            1201, 0, 0));
    CarryLines(www());
    QStringList got;
    for (const auto& l : chart())
        got << QStringLiteral("%1 %2 %3 %4").arg(l.code, l.name).arg(l.budget.toDouble()).arg(l.total.toDouble());
    EXPECT_EQ(got, (QStringList{
                       QStringLiteral("87100 当年度消費収入超過額 100 0"),
                       QStringLiteral("87101 当年度消費支出超過額 0 10"),
                       QStringLiteral("87200 翌年度繰越消費収入超過額 0 30"),
                       QStringLiteral("87201 翌年度繰越消費支出超過額 20 0"),
                       QStringLiteral("87300 収支差額 -40 -50"),
                       QStringLiteral("87301 他の科目 1 2"),
                       QStringLiteral("87400 翌年度繰越消費収入超過額 60 0"),
                       QStringLiteral("87401 翌年度繰越消費支出超過額 0 70"),
                   }));
    // The appended deficit row takes FlgA 0, FlgB 2, FlgC 0 and FlgG 1181. That matches the 1201
    // the existing 87401 line already carried for a 120 line.
    const auto carried = www().rows(QStringLiteral("SELECT FlgA, FlgB, FlgC, FlgG FROM kamoku WHERE code = '87101'"));
    ASSERT_EQ(carried.size(), 1);
    EXPECT_EQ(carried[0], (QVariantList{0, 2, 0, 1181}));
}

namespace {

using Values = std::map<QString, QVariant>;

ActivityRow marks(const Values& v, bool justify = false,
                  const std::optional<pel::db::Currency>& reserve = std::nullopt)
{
    // Missing fields come back as an invalid QVariant, which the builder sees the same as NULL.
    return QueryPLCalcFields([&v](const QString& f) { auto it = v.find(f); return it == v.end() ? QVariant() : it->second; },
                       justify, reserve);
}

}  // namespace

TEST(ActivityStatementRows, RowMarksFollowLevelsCodesAndLines)
{
    using pel::db::Currency;
    struct Case {
        const char* name;
        Values row;
        bool visible, carry, reserve, filler, shaded, singleRule, closingRule;
        std::optional<double> kin2, kin3;
    };
    // The traced expectations: an account (level 3) shows 残高合計 as kin2 and 差異 as kin3; headings 10
    // and 9 are hidden. A carry line drops its difference. A 999 line is hidden below 87070 and
    // printed from 87070. 87070 with FlgC 0 prints its amounts negated (1200 becomes -1200, -200
    // becomes 200), while 87130 with FlgC 1 keeps its signs. Level 7 gets the closing rule and
    // level 6 does not. The reserve line shows a difference but no result.
    const Case cases[] = {
        {"an account", {{"code", "51001"}, {"FlgA", 3}, {"予算", 10}, {"残高合計", 8}, {"差異", 2}},
         true, false, false, false, true, true, false, 8, 2},
        {"a section heading", {{"code", "50000"}, {"FlgA", 10}}, false, false, false, false, false, true, false, {}, {}},
        {"a subsection heading", {{"code", "50001"}, {"FlgA", 9}}, false, false, false, false, false, true, false, {}, {}},
        {"a carry line: no difference", {{"code", "87118"}, {"FlgA", 0}, {"FlgG", 118}, {"残高合計", 5}, {"差異", 3}},
         true, true, false, false, false, false, true, 5, {}},
        {"the carried deficit", {{"code", "87119"}, {"FlgG", 1181}, {"差異", 3}}, true, true, false, false, false, false,
         true, {}, {}},
        {"a 999 row below 87070 is hidden", {{"code", "87069"}, {"FlgA", 0}, {"FlgG", 999}}, false, false, false, false,
         false, false, true, {}, {}},
        {"a 999 row at 87070 prints", {{"code", "87070"}, {"FlgA", 0}, {"FlgG", 999}}, true, false, false, false, false,
         false, true, {}, {}},
        {"基本金組入額合計 is taken off: printed with △", {{"code", "87070"}, {"FlgA", 3}, {"FlgC", 0}, {"予算", 1000},
                                                        {"残高合計", 1200}, {"差異", -200}},
         true, false, false, false, true, false, true, -1200, 200},
        {"a credit line below the accounts keeps its sign", {{"code", "87130"}, {"FlgA", 0}, {"FlgC", 1},
                                                             {"残高合計", 300}, {"差異", -300}},
         true, false, false, false, false, false, true, 300, -300},
        {"a debit-side carry line below keeps its sign", {{"code", "87119"}, {"FlgA", 0}, {"FlgC", 0}, {"FlgG", 1181},
                                                          {"残高合計", 300}},
         true, true, false, false, false, false, true, 300, {}},
        {"a level-7 total", {{"code", "59999"}, {"FlgA", 7}}, true, false, false, false, false, false, true, {}, {}},
        {"a level-6 total", {{"code", "59998"}, {"FlgA", 6}}, true, false, false, false, false, false, false, {}, {}},
        {"a filler row", {{"FlgA", -1}}, true, false, false, true, false, true, false, {}, {}},
        {"the reserve line: no result", {{"code", "59000"}, {"FlgA", 3}, {"FlgG", 991}, {"予算", 70}, {"当初予算", 100},
                                         {"残高合計", 9}, {"差異", 1}},
         true, false, true, false, true, true, false, {}, 1},
    };
    for (const Case& c : cases) {
        Values v;
        for (const auto& [k, val] : c.row) v[k] = val;
        const ActivityRow m = marks(v);
        EXPECT_EQ(m.visible, c.visible) << c.name;
        EXPECT_EQ(m.carryLine, c.carry) << c.name;
        EXPECT_EQ(m.reserveLine, c.reserve) << c.name;
        EXPECT_EQ(m.filler, c.filler) << c.name;
        EXPECT_EQ(m.shaded, c.shaded) << c.name;
        EXPECT_EQ(m.singleRule, c.singleRule) << c.name;
        EXPECT_EQ(m.closingRule, c.closingRule) << c.name;
        // Presence is compared first and values only when both are set, so a missing amount fails
        // cleanly without dereferencing.
        EXPECT_EQ(m.kin2.has_value(), c.kin2.has_value()) << c.name;
        if (m.kin2 && c.kin2) {
            EXPECT_EQ(*m.kin2, Currency::fromDouble(*c.kin2)) << c.name;
        }
        EXPECT_EQ(m.kin3.has_value(), c.kin3.has_value()) << c.name;
        if (m.kin3 && c.kin3) {
            EXPECT_EQ(*m.kin3, Currency::fromDouble(*c.kin3)) << c.name;
        }
    }
    // The reserve used: the chart's reserve amount, else the initial budget less the budget left.
    const Values reserveRow{{"code", "59000"}, {"FlgG", 991}, {"予算", 70}, {"当初予算", 100}};
    EXPECT_EQ(marks(reserveRow).kin4, Currency::fromYen(30));
    EXPECT_EQ(marks(reserveRow, false, Currency::fromYen(25)).kin4, Currency::fromYen(25));
    // Names: spread up to five characters by the option, blanks removed below the accounts.
    EXPECT_EQ(marks({{"code", "51001"}, {"科目名", "授業料"}}, true).name, pel::text::JustifyName(QStringLiteral("授業料")));
    EXPECT_EQ(marks({{"code", "51001"}, {"科目名", "授業料"}}, false).name, QStringLiteral("授業料"));
    // At 87070 both the full-width and the ASCII blank are removed even though justify is on.
    EXPECT_EQ(marks({{"code", "87070"}, {"科目名", "基本金　組入前 収支差額"}}, true).name,
              QStringLiteral("基本金組入前収支差額"));
}

class ActivityPrintTable : public stmttest::StatementYear {};

TEST_F(ActivityPrintTable, WorkTableHoldsTheRowsWithFillersAndTheReferenceSumsReceiptsFirst)
{
    const QString k = QStringLiteral("kamoku");
    const QVariant N;
    // 10001 (FlgB 1) and 51003 (level 5) are the two rows refillActivityWkamoku leaves out of
    // Wkamoku.
    add(k, chartRow(QStringLiteral("10001"), QStringLiteral("現金"), 3, 1, 1, N, 1, 1));
    add(k, chartRow(QStringLiteral("50000"), QStringLiteral("教育活動収支"), 10, 2, 1, N, N, N));
    add(k, chartRow(QStringLiteral("51001"), QStringLiteral("授業料"), 3, 2, 1, N, 100, 90, 10));
    add(k, chartRow(QStringLiteral("51002"), QStringLiteral("入学金"), 3, 2, 1, N, N, 20));
    add(k, chartRow(QStringLiteral("51003"), QStringLiteral("除かれる"), 5, 2, 1, N, 1, 1));
    add(k, chartRow(QStringLiteral("51999"), QStringLiteral("収入計"), 4, 2, 1, N, 100, 110, -10));
    add(k, chartRow(QStringLiteral("52001"), QStringLiteral("人件費"), 3, 2, 0, N, 50, 40, 10));
    add(k, chartRow(QStringLiteral("52999"), QStringLiteral("支出計"), 4, 2, 0, N, 50, 40, 10));
    add(k, chartRow(QStringLiteral("53000"), QStringLiteral("予備費"), 3, 2, 0, 991, 5, N));
    // "印　刷　Ａ'" before any other print: Wkamoku is created from kamoku's layout.
    ASSERT_FALSE(www().tableExists(QStringLiteral("Wkamoku")));
    refillActivityWkamoku(www());
    EXPECT_EQ(codes(QStringLiteral("SELECT code FROM Wkamoku ORDER BY code")),
              (QStringList{"50000", "51001", "51002", "51999", "52001", "52999", "53000"}));

    // Trace: the level-10 heading does not count. 51001 and 51002 count two, so fillers fill IDs 4
    // to 8 before the total at 9. 52001 counts one, giving six fillers (11 to 16) before 52999.
    // The reserve at 18 has no total after it and gets none. Each filler takes FlgC from the row
    // before it, and empty amounts read back as empty strings.
    writeActivityPrintTable(www(), withFillerRows(activityRows(www(), QStringLiteral("1=1"))));
    const auto rows = www().rows(QStringLiteral("SELECT ID, code, FlgA, FlgC, \"予算\", \"残高合計\" FROM \"$$wk\" ORDER BY ID"));
    QStringList got;
    for (const auto& r : rows)
        got << QStringLiteral("%1:%2:%3:%4:%5:%6")
                   .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(),
                        r[5].toString());
    EXPECT_EQ(got, (QStringList{
                       "1:50000:10:1::", "2:51001:3:1:100:90", "3:51002:3:1::20", "4::-1:1::", "5::-1:1::",
                       "6::-1:1::", "7::-1:1::", "8::-1:1::", "9:51999:4:1:100:110", "10:52001:3:0:50:40",
                       "11::-1:0::", "12::-1:0::", "13::-1:0::", "14::-1:0::", "15::-1:0::", "16::-1:0::",
                       "17:52999:4:0:50:40", "18:53000:3:0:5:",
                   }));
    // A second print rebuilds the table.
    writeActivityPrintTable(www(), {});
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT COUNT(*) FROM \"$$wk\"")).toInt(), 0);

    // Two groups come back, receipts first. Column 1 sums budgets and column 2 results.
    const auto ref = www().rows(activityReferenceSql());
    ASSERT_EQ(ref.size(), 2);
    EXPECT_EQ(activityReferenceLabel(ref[0][0].toInt()), QStringLiteral("事業活動収入計"));
    EXPECT_DOUBLE_EQ(ref[0][2].toDouble(), 110);
    EXPECT_EQ(activityReferenceLabel(ref[1][0].toInt()), QStringLiteral("事業活動支出計"));
    // 50 from the payments plus 5 from the reserve line.
    EXPECT_DOUBLE_EQ(ref[1][1].toDouble(), 55);  // the reserve line's budget counts
    EXPECT_DOUBLE_EQ(ref[1][2].toDouble(), 40);  // its empty result as 0
}
