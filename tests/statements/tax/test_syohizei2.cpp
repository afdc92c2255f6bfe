// Simplified-method run: the split of each side into the amount excluding tax and the tax payable,
// WTBL9 by sales account and WTBL9b by side, and the saved rounding.
#include "TaxYear.h"

#include "platform/db/Database.h"
#include "statements/tax/ConsumptionTax.h"

using namespace taxtest;
using pel::db::Currency;
using pel::statements::SimplifiedSplit;
using pel::statements::TaxRounding;

class Syohizei2 : public TaxYear {};

TEST(Syohizei2Arithmetic, SplitOfOneSide)
{
    // excl and tax are the expected whole-yen halves of the split for the given category and
    // rounding.
    struct Row {
        const char* name;
        double amount;
        int category;
        TaxRounding rounding;
        qint64 excl, tax;
    };
    // Worked values. 10,500 / 1.10 = 9,545.45…, so Down gives 9,545 and Up 9,546; the tax part
    // 954.55 at class 90 % is 95.45, so 95 or 96. With HalfUp, -9,545.45 + 0.5 = -9,544.95 is
    // truncated to -9,544, and -95.45 + 0.5 gives -94. At class 40 %, 954.55 × 0.6 = 572.7 gives
    // 572. At 8 %, 11,000 / 1.08 = 10,185.19 gives 10,185, and 814.81 × 0.1 = 81.48 gives 81.
    const Row rows[] = {
        {"10,500 at 10 % class 90 %, down", 10500, 7, TaxRounding::Down, 9545, 95},
        {"10,500 at 10 % class 90 %, half up", 10500, 7, TaxRounding::HalfUp, 9545, 95},
        {"10,500 at 10 % class 90 %, up", 10500, 7, TaxRounding::Up, 9546, 96},
        {"-10,500 half up: the offset is added, not away from zero", -10500, 7, TaxRounding::HalfUp, -9544, -94},
        {"-10,500 down truncates toward zero", -10500, 7, TaxRounding::Down, -9545, -95},
        {"11,000 at 8 % class 90 %", 11000, 1, TaxRounding::Down, 10185, 81},
        {"10,500 at 10 % class 40 %", 10500, 12, TaxRounding::Down, 9545, 572},
        {"10,500 at 8 % class 40 %", 10500, 6, TaxRounding::Down, 9722, 466},
        {"category 0 divides by 1.10 and owes no tax", 10500, 0, TaxRounding::Up, 9546, 0},
        {"an exact multiple of 1.10 is exact", 11000, 7, TaxRounding::Down, 10000, 100},
        {"an exact multiple of 1.08 is exact", 10800, 3, TaxRounding::Down, 10000, 240},
        {"fractions of a yen count", 1.1, 7, TaxRounding::Down, 1, 0},
        {"nothing", 0, 9, TaxRounding::Up, 0, 0},
    };
    // Each result is compared as a whole pair of Currency values, so both halves must match.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(pel::statements::simplifiedSplit(Currency::fromDouble(r.amount), r.category, r.rounding),
                  (SimplifiedSplit{Currency::fromYen(r.excl), Currency::fromYen(r.tax)}));
    }
}

TEST(Syohizei2Arithmetic, ClassTextsOfTheDetailPrint)
{
    // Only classes with a text get one. 0 and 13 give an empty string, and 13 is also the category
    // the listed-but-not-computed test uses.
    const std::vector<std::pair<int, const char*>> cases = {
        {0, ""}, {1, "仕入率90％(8%)"}, {6, "仕入率40％(8%)"}, {7, "仕入率90％(10%)"},
        {10, "仕入率60％(10%)"}, {12, "仕入率40％(10%)"}, {13, ""},
    };
    for (const auto& [c, text] : cases) EXPECT_EQ(pel::statements::simplifiedClassText(c), QString::fromUtf8(text)) << c;
}

namespace {

// Every sale falls on 2024-05-01, inside the 2024 year passed to the run.
Line sale(int sno, const char* debit, const char* credit, double amount, QVariant ls, QVariant rs)
{
    return voucherLine(sno, QDate(2024, 5, 1), debit, credit, amount, std::move(ls), std::move(rs));
}

}  // namespace

// Sales 5 and 8 book the tax account on the other side, so they come back as negative amounts.
// Sale 9 goes to 46000, which has no tax class.
TEST_F(Syohizei2, WorkedTable)
{
    const QVariant none;
    // 45000 and 41000 are sales accounts with a tax class, 46000 has none, 52000 is an expense
    // account with a tax class.
    for (const Line& l : {sale(1, "11100", "45000", 10500, none, 7),
                          sale(2, "11100", "45000", 10500, none, 1),
                          sale(3, "11100", "45000", 10500, none, 12),
                          sale(4, "11100", "45000", 10500, none, 6),
                          sale(5, "45000", "11100", 1100, 7, none),   // a return
                          sale(6, "11100", "41000", 10500, none, 0),
                          sale(7, "52000", "11100", 3300, 7, none),   // an expense
                          sale(8, "11100", "52000", 300, none, 7),    // its refund
                          sale(9, "11100", "46000", 800, none, 7),    // no tax class
                          sale(10, "11100", "41000", 11000, none, 7)})
        add(l);
    selectInput(1);
    // Down rounding: every fraction below is truncated.
    pel::statements::runSimplifiedMethod(dm(), QDate(2024, 4, 1), QDate(2025, 3, 31), TaxRounding::Down);

    // On 45000, kin0 is the sum of the class columns: 4 × 10,500 − 1,100 = 40,900. kin7 is 10,500
    // − 1,100 = 9,400, and 9,400 / 1.10 truncates to 8,545. akin0 and bkin0 are sums too, for
    // example 77 + 466 + 85 + 572 = 1,200. On 41000, the category-0 sale fills kin, akin and bkin
    // as 10,500, 9,545 and 0, and the class-7 sale of 11,000 fills kin7 and kin0.
    EXPECT_EQ(filled(QStringLiteral("WTBL9"), QStringLiteral("code")),
              (QStringList{
                  QStringLiteral("code=41000 kamoku=学生生徒等納付金 kin=10500 kin0=11000 kin7=11000 "
                                 "akin=9545 akin0=10000 akin7=10000 bkin=0 bkin0=100 bkin7=100"),
                  QStringLiteral("code=45000 kamoku=付随事業収入 kin0=40900 kin1=10500 kin6=10500 kin7=9400 kin12=10500 "
                                 "akin0=37534 akin1=9722 akin6=9722 akin7=8545 akin12=9545 "
                                 "bkin0=1200 bkin1=77 bkin6=466 bkin7=85 bkin12=572")}));
    // Sides are renumbered 1 … 9. The 46000 sale has no row, so SNo 9 is sale 10. The expense
    // account 52000 appears here but has no WTBL9 row.
    EXPECT_EQ(filled(QStringLiteral("WTBL9b"), QStringLiteral("SNo")),
              (QStringList{
                  QStringLiteral("SNo=1 code=45000 kamoku=付随事業収入 FlgS=7 tekiyo=摘要 kin=10500 hizuke=2024-05-01"),
                  QStringLiteral("SNo=2 code=45000 kamoku=付随事業収入 FlgS=1 tekiyo=摘要 kin=10500 hizuke=2024-05-01"),
                  QStringLiteral("SNo=3 code=45000 kamoku=付随事業収入 FlgS=12 tekiyo=摘要 kin=10500 hizuke=2024-05-01"),
                  QStringLiteral("SNo=4 code=45000 kamoku=付随事業収入 FlgS=6 tekiyo=摘要 kin=10500 hizuke=2024-05-01"),
                  QStringLiteral("SNo=5 code=45000 kamoku=付随事業収入 FlgS=7 tekiyo=摘要 kin=-1100 hizuke=2024-05-01"),
                  QStringLiteral("SNo=6 code=41000 kamoku=学生生徒等納付金 FlgS=0 tekiyo=摘要 kin=10500 hizuke=2024-05-01"),
                  QStringLiteral("SNo=7 code=52000 kamoku=教育研究経費 FlgS=7 tekiyo=摘要 kin=3300 hizuke=2024-05-01"),
                  QStringLiteral("SNo=8 code=52000 kamoku=教育研究経費 FlgS=7 tekiyo=摘要 kin=-300 hizuke=2024-05-01"),
                  QStringLiteral("SNo=9 code=41000 kamoku=学生生徒等納付金 FlgS=7 tekiyo=摘要 kin=11000 hizuke=2024-05-01")}));
}

TEST_F(Syohizei2, CategoryOutsideTheClassesIsListedButNotComputed)
{
    // 13 is outside the classes: the side is listed in WTBL9b, and its WTBL9 row keeps only code
    // and name.
    add(sale(1, "11100", "45000", 10500, QVariant(), 13));
    selectInput(1);
    pel::statements::runSimplifiedMethod(dm(), QDate(2024, 4, 1), QDate(2025, 3, 31), TaxRounding::HalfUp);
    EXPECT_EQ(filled(QStringLiteral("WTBL9"), QStringLiteral("code")),
              QStringList{QStringLiteral("code=45000 kamoku=付随事業収入")});
    EXPECT_EQ(rows(QStringLiteral("WTBL9b"), {QStringLiteral("FlgS"), QStringLiteral("kin")}, QStringLiteral("SNo")),
              (QList<QStringList>{{QStringLiteral("13"), QStringLiteral("10500")}}));
}

TEST_F(Syohizei2, SavedRounding)
{
    auto& hm = dm().HM();
    // With no Regist row, loadRounding gives Down.
    EXPECT_EQ(pel::statements::loadRounding(hm), TaxRounding::Down) << "no row keeps 切り捨て";
    // Adds a row with ID 500 whose P1 is left empty. That now reads as HalfUp, not Down.
    hm.exec(QStringLiteral("INSERT INTO Regist (ID) VALUES (500)"));
    EXPECT_EQ(pel::statements::loadRounding(hm), TaxRounding::HalfUp) << "an empty P1 selects 四捨五入";
    // A round trip for each rounding value.
    for (TaxRounding r : {TaxRounding::Up, TaxRounding::Down, TaxRounding::HalfUp}) {
        pel::statements::saveRounding(hm, r);
        EXPECT_EQ(pel::statements::loadRounding(hm), r);
    }
    // Saving three times still leaves the single row, so saving does not add rows.
    EXPECT_EQ(hm.rowCount(QStringLiteral("Regist")), 1);
}
