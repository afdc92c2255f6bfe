// Standard-method run: the work journal of the department, WTBL9a (accounts by category) and
// WTBL9b (taxed sides), compared whole.
#include "TaxYear.h"

#include "platform/db/Database.h"
#include "statements/tax/ConsumptionTax.h"

using namespace taxtest;
using pel::statements::runStandardMethod;

namespace {

// The period spans 2019-10-01. Lines on either side of that date get zeikubun 1.08 or 1.1 in the
// first case.
const QDate kFrom(2019, 4, 1);
const QDate kTo(2020, 3, 31);

// Both lists are whole filled() rows. A column that is not named in an expectation has to be NULL.
struct Golden {
    const char* name;
    std::vector<Line> lines;
    QStringList summary;  // WTBL9a by code
    QStringList detail;   // WTBL9b by SNo
};

}  // namespace

class Syohizei : public TaxYear {};

TEST_F(Syohizei, GoldenTablesOfSmallJournals)
{
    // A null category means that side has no category.
    const QVariant none;
    // Worked sums. In the second case, 5,000 credited less 1,200 debited with category 1 gives kin
    // 3,800, and the debit shows as kin=-1200. In the third case, 700 + 300 gives kin 1,000, but
    // only the 300 has a column (kin52), because category 10 has none. In the fourth case, the
    // 2020-04-01 line is after kTo and leaves no row.
    const std::vector<Golden> cases = {
        {"debit category 1 against credit category 0, both sides of the rate change",
         {voucherLine(1, {2019, 10, 1}, "52000", "41000", 11000, 1, 0),
          voucherLine(2, {2019, 9, 30}, "52000", "41000", 11000, 1, 0)},
         {"code=41000 flgC=1 kamoku=学生生徒等納付金 flgF=0 kin=22000 kin0=22000",
          "code=52000 flgC=0 kamoku=教育研究経費 flgF=1 kin=22000 kin1=22000 kubun=1"},
         // The query has no order; the journal is read in key order.
         {"SNo=1 denpyoNo=00001-01 code=52000 kamoku=教育研究経費 flgC=0 tekiyo=摘要  kin=11000 kin1=11000 hizuke=2019-10-01 kubun=1",
          "SNo=2 denpyoNo=00001-01 code=41000 kamoku=学生生徒等納付金 flgC=1 tekiyo=摘要  kin=11000 kin0=11000 hizuke=2019-10-01 kubun=0 zeikubun=1.1",
          "SNo=3 denpyoNo=00002-01 code=52000 kamoku=教育研究経費 flgC=0 tekiyo=摘要  kin=11000 kin1=11000 hizuke=2019-09-30 kubun=1",
          "SNo=4 denpyoNo=00002-01 code=41000 kamoku=学生生徒等納付金 flgC=1 tekiyo=摘要  kin=11000 kin0=11000 hizuke=2019-09-30 kubun=0 zeikubun=1.08"}},
        {"a sales return: debit category 1 on a credit-natured account subtracts",
         {voucherLine(1, {2019, 6, 1}, "11100", "41000", 5000, none, 1),
          voucherLine(2, {2019, 6, 2}, "41000", "11100", 1200, 1, none)},
         {"code=11100 flgC=0 kamoku=現金預金",
          "code=41000 flgC=1 kamoku=学生生徒等納付金 flgF=1 kin=3800 kin1=3800 kubun=1"},
         {"SNo=1 denpyoNo=00001-01 code=41000 kamoku=学生生徒等納付金 flgC=1 tekiyo=摘要  kin=5000 kin1=5000 hizuke=2019-06-01 kubun=1 zeikubun=1.08",
          "SNo=2 denpyoNo=00002-01 code=41000 kamoku=学生生徒等納付金 flgC=1 tekiyo=摘要  kin=-1200 kin1=-1200 hizuke=2019-06-02 kubun=1"}},
        {"category 10 reaches only kin, 52 its own column, no category no detail row",
         {voucherLine(1, {2019, 7, 1}, "53000", "11100", 700, 10, none),
          voucherLine(2, {2019, 7, 2}, "53000", "21100", 300, 52, none)},
         {"code=11100 flgC=0 kamoku=現金預金",
          "code=21100 flgC=1 kamoku=未払金",
          "code=53000 flgC=0 kamoku=管理経費 flgF=10 kin=1000 kin52=300 kubun=52"},
         {"SNo=1 denpyoNo=00001-01 code=53000 kamoku=管理経費 flgC=0 tekiyo=摘要  kin=700 hizuke=2019-07-01 kubun=10",
          "SNo=2 denpyoNo=00002-01 code=53000 kamoku=管理経費 flgC=0 tekiyo=摘要  kin=300 kin52=300 hizuke=2019-07-02 kubun=52"}},
        {"an account outside the statements (FlgB 0) is summed in no row but listed; lines outside the period are left out",
         {voucherLine(1, {2019, 8, 1}, "59000", "41000", 400, 2, 3),
          voucherLine(2, {2020, 4, 1}, "52000", "41000", 999, 1, 1)},
         {"code=41000 flgC=1 kamoku=学生生徒等納付金 flgF=3 kin=400 kin3=400"},
         {"SNo=1 denpyoNo=00001-01 code=59000 kamoku=支出計 flgC=0 tekiyo=摘要  kin=400 kin2=400 hizuke=2019-08-01 kubun=2",
          "SNo=2 denpyoNo=00001-01 code=41000 kamoku=学生生徒等納付金 flgC=1 tekiyo=摘要  kin=400 kin3=400 hizuke=2019-08-01 kubun=3 zeikubun=1.08"}},
    };
    for (const Golden& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the vouchers of the previous case are deleted first.
        aaa().exec(QStringLiteral("DELETE FROM denpyou1"));
        for (const Line& l : c.lines) add(l);
        // Department 1 matches the lines, since their FlgT defaults to 1.
        selectInput(1);
        runStandardMethod(dm(), kFrom, kTo);
        // WTBL9a is ordered by account code and WTBL9b by its own SNo, which numbers each side of
        // the journal in turn.
        EXPECT_EQ(filled(QStringLiteral("WTBL9a"), QStringLiteral("code")), c.summary);
        EXPECT_EQ(filled(QStringLiteral("WTBL9b"), QStringLiteral("SNo")), c.detail);
    }
}

TEST_F(Syohizei, RunWritesThePeriodAndLeavesTheTaxFactorsAtItsStart)
{
    // The line is after 1 October, but the period below starts on 1 September, before it.
    add(voucherLine(1, {2019, 10, 5}, "52000", "41000", 11000, 1, 0));  // the last line is after the change
    selectInput(1);
    runStandardMethod(dm(), QDate(2019, 9, 1), QDate(2019, 12, 31));
    // An orderBy of "1" sorts by the first column. head now holds the run's period, not the year
    // written in SetUp.
    EXPECT_EQ(rows(QStringLiteral("head"), {QStringLiteral("自期日"), QStringLiteral("至期日")}, QStringLiteral("1")),
              (QList<QStringList>{{QStringLiteral("2019-09-01"), QStringLiteral("2019-12-31")}}));
    // The factor belongs to the period's start, 2019-09-01, and not to the last line.
    EXPECT_DOUBLE_EQ(st().TaxGrossFactor, 1.08);
    // Still one row after the run, so the run added nothing to denpyou1.
    EXPECT_EQ(aaa().rowCount(QStringLiteral("denpyou1")), 1);  // the data folder is only read
}

TEST_F(Syohizei, TotalDepartmentTakesItsMembersWithApportionedShares)
{
    const QVariant none;
    // FlgT gives each line its department. The denpyoNo read back is the SNo with Sub_No as two
    // digits, for example 10001-01.
    Line own1 = voucherLine(10001, {2019, 6, 1}, "52000", "11100", 1000, 1, none);
    own1.FlgT = 1;
    Line own2 = voucherLine(20001, {2019, 6, 1}, "52000", "11100", 5000, 1, none);
    own2.FlgT = 2;
    Line own3 = voucherLine(30001, {2019, 6, 1}, "52000", "11100", 3000, 1, none);
    own3.FlgT = 3;
    // The FlgT 0 line is split by the anbunwari row 250 : 0 : 750, so its 2,000 gives 500 to
    // department 1 and 1,500 to department 3.
    Line shared = voucherLine(990001, {2019, 6, 2}, "52000", "11100", 2000, 1, none);
    shared.FlgT = 0;
    for (const Line& l : {own1, own2, own3, shared}) add(l);

    // The members are 1 and 3, so department 2's 5,000 is left out. Total kin = 1,000 + 3,000 +
    // 500 + 1,500 = 6,000.
    selectTotal(0, {1, 3});
    runStandardMethod(dm(), kFrom, kTo);

    // Departments 1 and 3 with their shares 500 and 1500 of the department-0 line; department 2
    // and the combined department-0 row are not taken.
    EXPECT_EQ(filled(QStringLiteral("WTBL9a"), QStringLiteral("code")),
              (QStringList{QStringLiteral("code=11100 flgC=0 kamoku=現金預金"),
                           QStringLiteral("code=52000 flgC=0 kamoku=教育研究経費 flgF=1 kin=6000 kin1=6000 kubun=1")}));
    // The sort is on the text of both columns, so the two apportioned rows of 990001 come 500
    // before 1500.
    EXPECT_EQ(rows(QStringLiteral("WTBL9b"), {QStringLiteral("denpyoNo"), QStringLiteral("kin")},
                   QStringLiteral("denpyoNo, kin")),
              (QList<QStringList>{{QStringLiteral("10001-01"), QStringLiteral("1000")},
                                  {QStringLiteral("30001-01"), QStringLiteral("3000")},
                                  {QStringLiteral("990001-01"), QStringLiteral("500")},
                                  {QStringLiteral("990001-01"), QStringLiteral("1500")}}));
    // After the run the current department is left at the last member taken, 3.
    EXPECT_EQ(st().CurBumonNo, 3);
    EXPECT_EQ(st().CurBumonCode, QStringLiteral("3"));
}

TEST_F(Syohizei, EveryCategoryHasItsColumnOrOnlyTheTotal)
{
    // An empty name means the category counts only in kin and has no column of its own, as
    // category 10 does in the golden case. Unknown values such as -1 get none either.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "kin0"}, {6, "kin6"}, {9, "kin9"}, {10, ""}, {11, "kin11"}, {13, "kin13"}, {14, ""},
        {20, ""}, {21, "kin21"}, {24, "kin24"}, {25, ""}, {33, "kin33"}, {34, ""}, {44, "kin44"},
        {53, "kin53"}, {54, ""}, {-1, ""},
    };
    for (const auto& [category, column] : cases)
        EXPECT_EQ(pel::statements::standardColumn(category), QString::fromLatin1(column)) << category;
}
