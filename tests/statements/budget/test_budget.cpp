// Budget arithmetic on small charts of the data folder's department copies: the revision rule,
// the roll-up passes, the carry-forward line, the zero fill, the section numbers, the copies and
// the corporation totals of a total department.
#include "common/FileBytes.h"
#include "common/TempDir.h"
#include "core/dm/DM.h"
#include "core/schema/MakeTable.h"
#include "engine/EngineError.h"
#include "masters/chart/ChartFlags.h"
#include "platform/db/Database.h"
#include "statements/budget/Budget.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pel::budget;
using pel::db::Database;

namespace {

// A row of a department copy: key (code or SNo), code, FlgA, FlgC, FlgE, 当初予算, 補正額１ … ３,
// 前年度予算, 次年度予算; an empty text is NULL.
struct R {
    QVariant key;
    const char* code;
    QVariant FlgA, FlgC, FlgE;
    // Amount fields default to NULL, so a row can list only its leading amounts.
    QVariant initial = QVariant(), rev1 = QVariant(), rev2 = QVariant(), rev3 = QVariant(),
             previous = QVariant(), next = QVariant();
};

// Fixture with a DM rooted in a temporary folder. It sets the data and work paths, builds both
// schemas and stores one Head row with chk1 to chk4 set to 1.
class BudgetChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dm = std::make_unique<pel::core::ScopedDM>(tmp.path());
        (*dm)->state().DataPathName = tmp.sub(QStringLiteral("2024"), true);
        (*dm)->state().WorkPath = tmp.sub(QStringLiteral("WKData"), true);
        (*dm)->DataPath();
        pel::schema::TMakeTable::MakeTableA(aaa());
        pel::schema::TMakeTable::MakeTableW(www());
        aaa().exec("INSERT INTO Head (chk1, chk2, chk3, chk4) VALUES (1, 1, 1, 1)");
    }
    Database& aaa() { return (*dm)->AAA(); }
    Database& www() { return (*dm)->WWW(); }

    // Inserts rows for one department. Funds rows go to Mkamoku2 keyed by SNo, and activity rows
    // go to Mkamoku keyed by code. FlgB is always 2, and r.code still fills code on the funds
    // chart.
    void add(BudgetChart chart, int bumon, const std::vector<R>& rows)
    {
        const bool funds = chart == BudgetChart::Funds;
        for (const R& r : rows)
            aaa().exec(QStringLiteral("INSERT INTO %1 (B_ID, %2, code, FlgA, FlgB, FlgC, FlgE, \"当初予算\", \"補正額１\", "
                                      "\"補正額２\", \"補正額３\", \"前年度予算\", \"次年度予算\") VALUES "
                                      "(?,?,?,?,2,?,?,?,?,?,?,?,?)")
                           .arg(funds ? "Mkamoku2" : "Mkamoku", funds ? "SNo" : "code"),
                       {bumon, r.key, QString::fromUtf8(r.code), r.FlgA, r.FlgC, r.FlgE, r.initial, r.rev1, r.rev2,
                        r.rev3, r.previous, r.next});
    }
    // A cell as text: whole amounts without decimals, NULL as "".
    QString cell(BudgetChart chart, int bumon, const QVariant& key, const char* column)
    {
        // Reads one cell of the department's row by its key, with the column name quoted as an
        // identifier.
        const bool funds = chart == BudgetChart::Funds;
        pel::db::Query q = aaa().query(QStringLiteral("SELECT %1 FROM %2 WHERE B_ID=? AND %3=?")
                                           .arg(Database::quoteIdent(QString::fromUtf8(column)),
                                                funds ? "Mkamoku2" : "Mkamoku", funds ? "SNo" : "code"),
                                       {bumon, key});
        // A missing row yields "<no row>", which matches no expected value.
        if (!q.next()) return "<no row>";
        if (q.isNull(0)) return "";
        // A double is formatted as Currency, so a stored 1100.0 reads "1100".
        return q.value(0).typeId() == QMetaType::Double ? q.toCurrency(0).toString() : q.toString(0);
    }

    peltest::TempDir tmp;
    std::unique_ptr<pel::core::ScopedDM> dm;
};

TEST(BudgetFlagText, ComparesAsText)
{
    // Flags sort as text: the empty flag comes first and "10" lands before "3".
    QStringList flags{"", "0", "1", "9", "10", "3", "8"};
    std::sort(flags.begin(), flags.end(),
              [](const QString& a, const QString& b) { return pel::chart::compareFlagText(a, b) < 0; });
    EXPECT_EQ(flags, (QStringList{"", "0", "1", "10", "3", "8", "9"}));
    EXPECT_EQ(pel::chart::flagText(QVariant()), "");
    EXPECT_EQ(pel::chart::flagText(QVariant(10)), "10");
    // A double zero formats as "0", not "0.0".
    EXPECT_EQ(pel::chart::flagText(QVariant(0.0)), "0");
}

// One expected cell: the row key, the column name and the expected text, with "" standing for
// NULL.
struct Expect {
    QVariant key;
    const char* column;
    const char* value;
};

struct RecalcCase {
    const char* name;
    BudgetChart chart;        // the chart recalculated
    std::vector<R> activity;  // department 2's rows
    std::vector<R> funds;
    // Which of revisions 1 to 4 count into 予算.
    Ticks ticks;
    std::vector<Expect> activityCells, fundsCells;
};

using RecalcBudget = BudgetChartTest;

TEST_F(RecalcBudget, RevisionsRollUpsCarryForwardAndHeadings)
{
    const QVariant n;
    const Ticks all{true, true, true, true};
    // In the first case, 1000 + 200 (rev 1) − 100 (rev 3) = 1100, with unticked rev 2 left out,
    // and the change against a NULL last year is ±1100. In the fourth case, 5100 (level 1) sums
    // 300 + 200 = 500, and 5000 (level 3) adds 100 for 600, without counting 5100 again. In the
    // sixth case, 7500 (level 4) holds 10 + 20 + 40 = 70. In the seventh case, 5800 (level 6)
    // holds 1000 − 400 = 600. The funds case puts 1000 − 700 = 300 into #0020.
    const RecalcCase cases[] = {
        {"ticked revisions 1 and 3", BudgetChart::Activity,
         {{"4100", "4100", 0, 1, n, 1000, 200, 50, -100}}, {}, {true, false, true, false},
         {{"4100", "予算", "1100"}, {"4100", "予算増減額", "1100"}, {"4100", "予算増減額２", "-1100"}}, {}},
        {"revision 1 unticked", BudgetChart::Activity,
         {{"4100", "4100", 0, 1, n, 1000, 200, 50, -100}}, {}, {false, false, true, false},
         {{"4100", "予算", "900"}}, {}},
        {"a budget equal to last year's: change 0 after the zero fill", BudgetChart::Activity,
         {{"4100", "4100", 0, 1, n, 500, n, n, n, 500}}, {}, all,
         {{"4100", "予算", "500"}, {"4100", "予算増減額", "0"}}, {}},
        {"level 1 over its minor accounts; level 3 counts the minor accounts once", BudgetChart::Activity,
         {{"5000", "5000", 3, 0, n}, {"5100", "5100", 1, 0, n}, {"5110", "5110", 0, 0, 1, 300},
          {"5120", "5120", 0, 0, 1, 200}, {"5200", "5200", 0, 0, n, 100}}, {}, all,
         {{"5100", "予算", "500"}, {"5100", "当初予算", "500"}, {"5000", "予算", "600"}}, {}},
        {"a debit-side major total over a debit and a credit account", BudgetChart::Activity,
         {{"6000", "6000", 3, 0, n}, {"6100", "6100", 0, 0, n, 500}, {"6200", "6200", 0, 1, n, 100}}, {}, all,
         {{"6000", "予算", "400"}}, {}},
        {"semi-major totals end at the next semi-major total; level 10 does not end them", BudgetChart::Activity,
         {{"7000", "7000", 2, 1, n}, {"7100", "7100", 0, 1, n, 10}, {"7150", "7150", 10, 1, n},
          {"7200", "7200", 0, 1, n, 20}, {"7300", "7300", 2, 1, n}, {"7400", "7400", 0, 1, n, 40},
          {"7500", "7500", 4, 1, n}, {"7600", "7600", 0, 1, n, 80}}, {}, all,
         {{"7000", "予算", "30"}, {"7300", "予算", "40"}, {"7500", "予算", "70"}, {"7150", "予算", ""}}, {}},
        {"a level-8 line after two sections holds both; headings end empty", BudgetChart::Activity,
         {{"4000", "4000", 10, 1, n}, {"4100", "4100", 0, 1, n, 1000}, {"4190", "4190", 4, 1, n},
          {"5000", "5000", 10, 0, n}, {"5050", "5050", 9, 0, n, 5}, {"5100", "5100", 0, 0, n, 400},
          {"5190", "5190", 4, 0, n}, {"5800", "5800", 6, 1, n}, {"5900", "5900", 8, 1, n},
          {"5950", "5950", n, 1, n, 9}, {"5960", "5960", 0, 1, n}},
         {}, all,
         {{"4190", "予算", "1000"}, {"5190", "予算", "400"}, {"5800", "予算", "600"}, {"5900", "予算", "600"},
          {"4000", "予算", ""}, {"4000", "当初予算", ""}, {"5050", "当初予算", ""}, {"5950", "当初予算", ""},
          {"5960", "予算", "0"}, {"5960", "次年度予算", "0"}, {"5960", "期首繰越", "0"}}, {}},
        {"funds tab: receipts less payments into #0020", BudgetChart::Funds,
         {{"4100", "4100", 0, 1, n, 1000}},
         {{10, "4100", 0, 1, n, 1000}, {110, "5100", 0, 0, n, 700}, {180, "#0020", 0, 0, n}}, all,
         {},
         {{180, "当初予算", "300"}, {180, "予算", "300"}, {180, "予算増減額", "300"},
          {180, "予算増減額２", "-300"}, {180, "前年度予算", "0"}}},
        {"activity tab: #0020 left alone", BudgetChart::Activity,
         {{"4100", "4100", 0, 1, n, 1000}},
         {{10, "4100", 0, 1, n, 1000}, {110, "5100", 0, 0, n, 700}, {180, "#0020", 0, 0, n}}, all,
         {}, {{180, "当初予算", "0"}, {180, "予算", "0"}}},
    };
    for (const RecalcCase& c : cases) {
        SCOPED_TRACE(c.name);
        aaa().exec("DELETE FROM Mkamoku");
        aaa().exec("DELETE FROM Mkamoku2");
        // Departments 2 and 3 get the same rows, but only department 2 is recalculated.
        for (int bumon : {2, 3}) {
            add(BudgetChart::Activity, bumon, c.activity);
            add(BudgetChart::Funds, bumon, c.funds);
        }
        recalcBudget(aaa(), 2, c.chart, c.ticks);
        // The recalculation leaves no transaction open.
        EXPECT_FALSE(aaa().inTransaction());
        for (const Expect& e : c.activityCells)
            EXPECT_EQ(cell(BudgetChart::Activity, 2, e.key, e.column), QString::fromUtf8(e.value))
                << e.key.toString().toStdString() << " " << e.column;
        for (const Expect& e : c.fundsCells)
            EXPECT_EQ(cell(BudgetChart::Funds, 2, e.key, e.column), QString::fromUtf8(e.value))
                << e.key.toString().toStdString() << " " << e.column;
        // The revision rule reaches every department.
        if (!c.activity.empty() && c.activity.front().FlgA == QVariant(0)) {
            EXPECT_EQ(cell(BudgetChart::Activity, 3, c.activity.front().key, "予算"),
                      cell(BudgetChart::Activity, 2, c.activity.front().key, "予算"));
        }
    }
}

TEST_F(RecalcBudget, EqualBudgetsStoreAnEmptyChangeBeforeTheZeroFill)
{
    // The budget equals last year's 500, so the change 500 − 500 is stored as NULL.
    add(BudgetChart::Activity, 2, {{"4100", "4100", 0, 1, QVariant(), 500, QVariant(), QVariant(), QVariant(), 500}});
    applyBudgetCorrections(aaa(), {true, true, true, true});
    EXPECT_EQ(cell(BudgetChart::Activity, 2, "4100", "予算増減額"), "");
    // The zero fill then turns that NULL change into 0.
    zeroFillBudget(aaa());
    EXPECT_EQ(cell(BudgetChart::Activity, 2, "4100", "予算増減額"), "0");
}

// A recalculation that finds every figure as stored keeps nothing, yet one whose only change is
// the clearing of an amount on a row of level 9 (a chart edit left it there) keeps that change.
TEST_F(RecalcBudget, OnlyAChangedFigureIsKept)
{
    add(BudgetChart::Activity, 2, {{"4100", "4100", 0, 1, QVariant(), 500}, {"4900", "4900", 9, 1, QVariant()}});
    const Ticks all{true, true, true, true};
    recalcBudget(aaa(), 2, BudgetChart::Activity, all);
    ASSERT_EQ(cell(BudgetChart::Activity, 2, "4100", "予算"), "500");
    // A snapshot of the database file's bytes. Identical bytes after the second run show that
    // nothing was written.
    const QByteArray settled = peltest::bytesOf(aaa().filePath());
    recalcBudget(aaa(), 2, BudgetChart::Activity, all);
    EXPECT_TRUE(peltest::bytesOf(aaa().filePath()) == settled) << "a recalculation with nothing to change wrote";
    // 700 typed on the level-9 row is the only difference. The next run clears it and writes that
    // change.
    aaa().exec("UPDATE Mkamoku SET \"期首繰越\" = 700 WHERE code = '4900'");
    recalcBudget(aaa(), 2, BudgetChart::Activity, all);
    EXPECT_EQ(cell(BudgetChart::Activity, 2, "4900", "期首繰越"), "");
    EXPECT_EQ(cell(BudgetChart::Activity, 2, "4100", "予算"), "500");
}

TEST_F(RecalcBudget, ADatabaseFailureLeavesBothChartsAsTheyWere)
{
    add(BudgetChart::Activity, 2, {{"4100", "4100", 0, 1, QVariant(), 1000}});
    add(BudgetChart::Funds, 2, {{10, "4100", 0, 1, QVariant(), 1000}});
    // A trigger makes the zero fill fail inside the transaction, after the activity rows were
    // written.
    aaa().exec("CREATE TRIGGER fail_zero BEFORE UPDATE OF \"期首繰越\" ON Mkamoku2 BEGIN "
               "SELECT RAISE(ABORT, 'disk full'); END");
    // If no EngineError is thrown, the test fails.
    try {
        recalcBudget(aaa(), 2, BudgetChart::Activity, {true, true, true, true});
        ADD_FAILURE() << "no failure";
    } catch (const pel::engine::EngineError& e) {
        // The fixed message is followed by a line carrying the database's detail.
        EXPECT_TRUE(e.message().startsWith("予算の計算ができませんでした。変更は取り消されました。\n"))
            << e.message().toStdString();
    }
    EXPECT_FALSE(aaa().inTransaction());
    // The rollback restores the activity rows already written, and the funds row stays NULL.
    EXPECT_EQ(cell(BudgetChart::Activity, 2, "4100", "予算"), "");
    EXPECT_EQ(cell(BudgetChart::Activity, 2, "4100", "期首繰越"), "");
    EXPECT_EQ(cell(BudgetChart::Funds, 2, 10, "予算"), "");
}

// Budget figures each within the currency whose totals are not: the recalculation stops naming the
// row, and nothing of it is kept.
TEST_F(RecalcBudget, TotalsBeyondTheCurrencyStopNamingTheRow)
{
    const QVariant n;
    // 600,000,000,000,000 yen is within the ±922,337,203,685,477 range, but two of them give
    // 1,200,000,000,000,000, which is beyond it.
    const qint64 t600 = 600000000000000;
    struct Row {
        const char* name;
        BudgetChart chart;
        std::vector<R> activity, funds;
        const char* who;
    };
    // who is the code named in the message. For the funds line, receipts of 6×10^14 less payments
    // of −6×10^14 also reach 1.2×10^15.
    const Row rows[] = {
        {"a major total over two accounts", BudgetChart::Activity,
         {{"5000", "5000", 3, 0, n}, {"5100", "5100", 0, 0, n, t600}, {"5200", "5200", 0, 0, n, t600}}, {}, "5100"},
        {"the revision rule over the initial budget and a revision", BudgetChart::Activity,
         {{"4100", "4100", 0, 1, n, t600, t600}}, {}, "4100"},
        {"the closing funds line: receipts less payments", BudgetChart::Funds, {},
         {{10, "4100", 0, 1, n, t600}, {110, "5100", 0, 0, n, -t600}, {180, "#0020", 0, 0, n}}, "5100"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        aaa().exec("DELETE FROM Mkamoku");
        aaa().exec("DELETE FROM Mkamoku2");
        add(BudgetChart::Activity, 2, r.activity);
        add(BudgetChart::Funds, 2, r.funds);
        try {
            recalcBudget(aaa(), 2, r.chart, {true, true, true, true});
            ADD_FAILURE() << "not stopped";
        } catch (const pel::engine::EngineError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("予算の計算ができませんでした。変更は取り消されました。\n科目【%1】の金額が扱える"
                                                  "範囲（±922,337,203,685,477円）を超えますので、計算を中止しました。")
                                       .arg(QString::fromLatin1(r.who)));
        }
        EXPECT_FALSE(aaa().inTransaction());
        // Nothing is kept: no 予算 is set on either chart.
        EXPECT_EQ(aaa().scalar("SELECT COUNT(*) FROM Mkamoku WHERE \"予算\" IS NOT NULL").toInt()
                      + aaa().scalar("SELECT COUNT(*) FROM Mkamoku2 WHERE \"予算\" IS NOT NULL").toInt(),
                  0);
    }
}

using NumberBudgetSections = BudgetChartTest;

TEST_F(NumberBudgetSections, SectionsAndAlternatingSubsections)
{
    const QVariant n;
    add(BudgetChart::Activity, 2,
        {{"4000", "4000", 10, 1, n}, {"4100", "4100", 9, 1, n}, {"4110", "4110", 0, 1, n},
         {"4500", "4500", 9, 1, n}, {"4510", "4510", 0, 1, n}, {"5000", "5000", 10, 0, n},
         {"5100", "5100", 9, 0, n}, {"5110", "5110", 0, 0, n}, {"3100", "3100", 0, 1, n}});
    // FlgK counts level-10 sections (4000 gives 1, 5000 gives 2). FlgL alternates 1, 2 over
    // level-9 subsections and starts again at 1 in a new section. 3100, lower than any section's
    // code, gets neither.
    numberBudgetSections(aaa(), 2);
    const std::vector<std::tuple<const char*, const char*, const char*>> expected = {
        {"4000", "1", "1"}, {"4100", "1", "1"}, {"4110", "1", "1"}, {"4500", "1", "2"}, {"4510", "1", "2"},
        {"5000", "2", "1"}, {"5100", "2", "1"}, {"5110", "2", "1"}, {"3100", "", ""}};
    for (const auto& [code, K, L] : expected) {
        EXPECT_EQ(cell(BudgetChart::Activity, 2, code, "FlgK"), K) << code;
        EXPECT_EQ(cell(BudgetChart::Activity, 2, code, "FlgL"), L) << code;
    }
}

using BudgetCopies = BudgetChartTest;

TEST_F(BudgetCopies, ActivityToFundsAndThisYearToNext)
{
    const QVariant n;
    add(BudgetChart::Activity, 2,
        {{"4100", "4100", 0, 1, n, 1000, 10}, {"5100", "5100", 0, 0, n, 700}, {"5200", "5200", 0, 0, n, 300}});
    aaa().exec("UPDATE Mkamoku SET \"注記\"='注' WHERE code='4100'");
    add(BudgetChart::Funds, 2,
        {{10, "4100", 0, 1, n}, {110, "5100", 0, 0, n}, {120, "5100", 0, 1, n}, {180, "#0020", 0, 0, n}});
    copyActivityToFunds(aaa(), 2, false, true, {true, true, true, true});
    EXPECT_EQ(cell(BudgetChart::Funds, 2, 10, "当初予算"), "1000");
    EXPECT_EQ(cell(BudgetChart::Funds, 2, 10, "補正額１"), "10");
    EXPECT_EQ(cell(BudgetChart::Funds, 2, 10, "予算"), "1010");
    EXPECT_EQ(cell(BudgetChart::Funds, 2, 10, "注記"), "注");
    EXPECT_EQ(cell(BudgetChart::Funds, 2, 110, "当初予算"), "700");   // the payment line of the code
    EXPECT_EQ(cell(BudgetChart::Funds, 2, 120, "当初予算"), "0");     // not the receipt line
    EXPECT_EQ(cell(BudgetChart::Funds, 2, 180, "予算"), "310");       // recalculated
    EXPECT_FALSE(aaa().inTransaction());

    // This year to next: an empty budget stays empty.
    aaa().exec("UPDATE Mkamoku SET \"予算\"=NULL WHERE code='5200'");
    // 予算 is copied to 次年度予算 row by row, and a NULL budget stays NULL.
    copyThisYearToNext(aaa(), BudgetChart::Activity, 2);
    EXPECT_EQ(cell(BudgetChart::Activity, 2, "4100", "次年度予算"), "1010");
    EXPECT_EQ(cell(BudgetChart::Activity, 2, "5200", "次年度予算"), "");
}

using SumCorporationBudget = BudgetChartTest;

TEST_F(SumCorporationBudget, TotalIsTheSumOfItsMembersPairedByKey)
{
    const QVariant n;
    // Department 1 is the total, and departments 2 to 4 are its members.
    aaa().exec("INSERT INTO BUMON (code, Bumonmei, F1, F4, F11) VALUES (0, '法人', NULL, 0, NULL), "
               "(1, '学校', NULL, 1, 1), (2, '高校', 1, 2, 1), (3, '中学', 1, 2, 1), (4, '本部', 1, 2, 1)");
    const std::vector<R> chart{{"4100", "4100", 0, 1, n}, {"4900", "4900", 4, 1, n}, {"5100", "5100", 0, 0, n},
                               {"5900", "5900", 4, 0, n}};
    for (int b : {0, 1}) add(BudgetChart::Activity, b, chart);
    add(BudgetChart::Activity, 2, {{"4100", "4100", 0, 1, n, 100}, {"5100", "5100", 0, 0, n, 10}});
    add(BudgetChart::Activity, 3, {{"4100", "4100", 0, 1, n, 200}, {"5100", "5100", 0, 0, n, 20}});
    add(BudgetChart::Activity, 4, {{"4100", "4100", 0, 1, n, 400}});
    // Total 1 lacks the funds line that the corporation's copy has.
    add(BudgetChart::Funds, 0, {{10, "4100", 0, 1, n}, {110, "5100", 0, 0, n}});
    add(BudgetChart::Funds, 1, {{10, "4100", 0, 1, n}});
    add(BudgetChart::Funds, 2, {{10, "4100", 0, 1, n, 5}, {110, "5100", 0, 0, n, 1}});
    add(BudgetChart::Funds, 3, {{10, "4100", 0, 1, n, 6}});
    add(BudgetChart::Funds, 4, {{10, "4100", 0, 1, n, 7}});

    // Total 1 lacks the funds line SNo 110 that the corporation's copy has, giving one mismatch
    // message. The sums are still made.
    const QStringList messages = sumCorporationBudget(aaa(), www(), 1, {true, true, true, true});
    EXPECT_EQ(messages, QStringList{"WM科目とAM科目が一致していません。"});
    EXPECT_EQ(cell(BudgetChart::Activity, 1, "4100", "当初予算"), "700");
    EXPECT_EQ(cell(BudgetChart::Activity, 1, "4100", "予算"), "700");
    EXPECT_EQ(cell(BudgetChart::Activity, 1, "5100", "当初予算"), "30");
    EXPECT_EQ(cell(BudgetChart::Activity, 1, "4900", "予算"), "700");
    EXPECT_EQ(cell(BudgetChart::Activity, 1, "5900", "予算"), "30");
    EXPECT_EQ(cell(BudgetChart::Funds, 1, 10, "当初予算"), "18");
    EXPECT_FALSE(aaa().inTransaction());
}

// A sum whose recalculation inside finds nothing of its own to change (a revision 5, which no
// total of a chart of accounts alone rolls up): the outer sum decides, and keeps both the new sum
// and the zero fill the recalculation inside made of the new row.
TEST_F(SumCorporationBudget, TheSumDecidesForTheRecalculationInside)
{
    const QVariant n;
    // Department 0 is the total over members 2 and 3.
    aaa().exec("INSERT INTO BUMON (code, Bumonmei, F1, F4, F11) VALUES (0, '法人', NULL, 0, NULL), "
               "(2, '高校', 1, 1, 1), (3, '中学', 1, 1, 1)");
    for (int b : {0, 2, 3}) {
        add(BudgetChart::Activity, b, {{"4100", "4100", 0, 1, n, 100 * b}});
        add(BudgetChart::Funds, b, {{10, "4100", 0, 1, n}});
    }
    const Ticks all{true, true, true, true};
    ASSERT_TRUE(sumCorporationBudget(aaa(), www(), 0, all).isEmpty());
    // Department 0's own row holds 0, so the total is 0 + 200 + 300 = 500.
    ASSERT_EQ(cell(BudgetChart::Activity, 0, "4100", "当初予算"), "500");
    // A new account of the total and of a member; the member's revision 5 typed.
    for (int b : {0, 2, 3}) add(BudgetChart::Activity, b, {{"4300", "4300", 0, 1, n}});
    aaa().exec("UPDATE Mkamoku SET \"補正額５\" = 30 WHERE B_ID = 2 AND code = '4300'");
    ASSERT_TRUE(sumCorporationBudget(aaa(), www(), 0, all).isEmpty());
    EXPECT_EQ(cell(BudgetChart::Activity, 0, "4300", "補正額５"), "30");
    // The zero fill run inside the sum gave the new row's 期首繰越 a 0, and that change was kept.
    EXPECT_EQ(cell(BudgetChart::Activity, 0, "4300", "期首繰越"), "0");
    EXPECT_FALSE(aaa().inTransaction());
}

TEST_F(BudgetChartTest, FooterTotalsAndEditability)
{
    const QVariant n;
    add(BudgetChart::Activity, 2,
        {{"4100", "4100", 0, 1, n, 1000, n, n, n, n, 900}, {"5100", "5100", 0, 0, n, 300},
         {"5190", "5190", 4, 0, n, 300}});
    // Budgets are settled before the footer totals are read.
    applyBudgetCorrections(aaa(), {true, true, true, true});
    const BudgetTotals t = budgetTotals(aaa(), 2, BudgetChart::Activity);
    // The debit total counts 5100's 300 once, not 5190's level-4 300 as well. The credit total is
    // 1000, and the next-year credit 900.
    EXPECT_EQ(t.debit.toString(), "300");
    EXPECT_EQ(t.credit.toString(), "1000");
    EXPECT_EQ(t.nextCredit.toString(), "900");

    struct Case {
        int tab;
        const char* FlgA;
        const char* code;
        const char* column;
        bool input, locked, editable;
    };
    // In these cases 予算 is never editable. On tab 1, 当初予算 is editable only at level 0 with input
    // on, while 注記 stays editable at level 4 even without input but not once locked. On tab 4,
    // #0020 takes 次年度予算.
    const Case cases[] = {
        {1, "0", "4100", "当初予算", true, false, true},   {1, "4", "4190", "当初予算", true, false, false},
        {1, "0", "4100", "予算", true, false, false},      {1, "0", "4100", "当初予算", false, false, false},
        {1, "4", "4190", "注記", false, false, true},      {1, "0", "4100", "注記", true, true, false},
        {2, "0", "#0020", "当初予算", true, false, false}, {2, "0", "4100", "注記", false, false, false},
        {3, "0", "4100", "次年度予算", true, false, true}, {3, "0", "4100", "当初予算", true, false, false},
        {3, "9", "4000", "注記２", false, false, true},    {4, "0", "#0020", "次年度予算", true, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(budgetCellEditable(c.tab, c.FlgA, c.code, QString::fromUtf8(c.column), c.input, c.locked), c.editable)
            << c.tab << " " << c.FlgA << " " << c.column << " " << c.input << c.locked;
}

}  // namespace

// Each revision column counts into 予算 when its box is ticked, alone or with the others, on both
// charts, in the whole recalculation and in the row arithmetic on Enter. 補正額５ has no box.
TEST_F(RecalcBudget, EachRevisionColumnTickedAloneAndTogether)
{
    // 当初予算 1000, revisions 1, 20, 300, 4000 and 50000: every sum is read off its digits.
    struct Case {
        // With 当初予算 1000 and revisions of 1, 20, 300 and 4000, each ticked set reads off its
        // digits: all four give 5321. 補正額５'s 50000 never counts.
        const char* name;
        Ticks ticks;
        const char* budget;
    } const cases[] = {
        {"none ticked", {false, false, false, false}, "1000"},
        {"補正額１ alone", {true, false, false, false}, "1001"},
        {"補正額２ alone", {false, true, false, false}, "1020"},
        {"補正額３ alone", {false, false, true, false}, "1300"},
        {"補正額４ alone", {false, false, false, true}, "5000"},
        {"all four", {true, true, true, true}, "5321"},
    };
    // Resets both charts to the same row, keyed by code '4100' on Mkamoku and by SNo 10 on
    // Mkamoku2.
    auto fill = [&] {
        aaa().exec("DELETE FROM Mkamoku");
        aaa().exec("DELETE FROM Mkamoku2");
        for (const char* t : {"Mkamoku", "Mkamoku2"})
            aaa().exec(QStringLiteral("INSERT INTO %1 (B_ID, %2, code, FlgA, FlgB, FlgC, \"当初予算\", \"補正額１\", "
                                      "\"補正額２\", \"補正額３\", \"補正額４\", \"補正額５\") VALUES "
                                      "(2, ?, '4100', 0, 2, 1, 1000, 1, 20, 300, 4000, 50000)")
                           .arg(t, QString::fromLatin1(t) == "Mkamoku" ? "code" : "SNo"),
                       {QString::fromLatin1(t) == "Mkamoku" ? QVariant("4100") : QVariant(10)});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (BudgetChart chart : {BudgetChart::Activity, BudgetChart::Funds}) {
            const QVariant key = chart == BudgetChart::Activity ? QVariant("4100") : QVariant(10);
            // The row is refilled before each call, so the row revision does not start from the
            // recalculation's 予算.
            fill();
            recalcBudget(aaa(), 2, chart, c.ticks);
            EXPECT_EQ(cell(chart, 2, key, "予算"), c.budget) << "recalculation";
            fill();
            // The per-row revision must give the same 予算 as the full recalculation.
            reviseBudgetRow(aaa(), chart, 2, key, false, c.ticks);
            EXPECT_EQ(cell(chart, 2, key, "予算"), c.budget) << "row on Enter";
        }
    }
}
