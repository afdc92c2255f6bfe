// The statements' fixture year computed by the real engine for an input department (高校) and a
// total (学校 = 高校 + 中学): the work chart the statements read holds the figures derived by hand
// in tests/fixtures/statements_year/README.md, and the year balances.
#include "StatementsGoldenYear.h"

#include "platform/db/Database.h"
#include "statements/kessan/StatementData.h"

#include <gtest/gtest.h>

using namespace stmttest;
using pel::db::Currency;

namespace {

// 予算, 残高合計, 差異 of a row, and 前残高 of the balance-sheet rows.
struct Figures {
    // key is the value looked up in the table's key column: a code in kamoku, an SNo in kamoku2.
    // prior defaults to 0, so a row listed with three amounts also expects 前残高 to be 0.
    const char* key;
    qint64 budget, total, diff;
    qint64 prior = 0;
};

class StatementsYearChart : public StatementsGoldenYear {
protected:
    // Looks each row up by key, requires exactly one match, and compares the four columns as
    // Currency: the stored doubles through fromDouble and the expected yen through fromYen. An
    // ASSERT failure returns from this helper only, so the rows after it go unchecked while the
    // test carries on.
    void expectRows(const char* table, const char* keyColumn, const std::vector<Figures>& rows)
    {
        for (const Figures& f : rows) {
            // Puts the table and key into any failure message, so a wrong amount points at its
            // row.
            SCOPED_TRACE(std::string(table) + " " + f.key);
            const auto got = www().rows(QStringLiteral("SELECT \"予算\", \"残高合計\", \"差異\", \"前残高\" FROM %1 WHERE %2 = ?")
                                            .arg(QString::fromLatin1(table), QString::fromLatin1(keyColumn)),
                                        {QString::fromLatin1(f.key)});
            ASSERT_EQ(got.size(), 1);
            auto money = [&](int i) { return Currency::fromDouble(got[0].value(i).toDouble()); };
            EXPECT_EQ(money(0), Currency::fromYen(f.budget));
            EXPECT_EQ(money(1), Currency::fromYen(f.total));
            EXPECT_EQ(money(2), Currency::fromYen(f.diff));
            EXPECT_EQ(money(3), Currency::fromYen(f.prior));
        }
    }
};

}  // namespace

TEST_F(StatementsYearChart, InputDepartmentAsDerivedByHand)
{
    // Department 2, the input department. The balance-sheet rows expect 差異 = 残高合計 − 前残高 (11100:
    // 7,288,098 − 5,000,000 = 2,288,098). The other rows expect 差異 = 予算 − 残高合計 (51000: 480,000 −
    // 500,601 = −20,601).
    runYear(2);
    expectRows("kamoku", "code", {
        {"11100", 0, 7288098, 2288098, 5000000},
        {"12050", 0, 6500000, -500000, 7000000},
        {"12100", 0, 10000000, 0, 10000000},
        {"12110", 0, -3500000, -500000, -3000000},
        {"19000", 0, 13788098, 1788098, 12000000},
        {"21100", 0, 1101600, 101600, 1000000},
        {"30100", 0, 7000000, 0, 7000000},
        {"31000", 0, 5686498, 1686498, 4000000},
        {"39000", 0, 13788098, 1788098, 12000000},
        {"49000", 6500000, 6000000, 500000},
        {"51000", 480000, 500601, -20601},
        {"51100", 2500000, 2400000, 100000},
        {"52000", 0, 312901, -312901},
        {"52500", 0, 500000, -500000},
        {"59000", 2980000, 4313502, -1333502},
        {"59500", 150000, 0, 150000},
        {"59900", 3370000, 1686498, 1683502},
        {"59910", 0, 4000000, -4000000, 4000000},
        {"59920", 3370000, 5686498, -2316498, 4000000},
        {"59990", -30000, 0, -30000},
    });
    // kamoku2 is keyed by SNo, and 差異 is again 予算 − 残高合計; for 190, 3,370,000 − 11,000,000 =
    // −7,630,000.
    expectRows("kamoku2", "SNo", {
        {"10", 6500000, 6000000, 500000},
        {"80", 5000000, 5000000, 0, 5000000},
        {"90", 11500000, 11000000, 500000, 5000000},
        {"105", 2500000, 2500000, 0},
        {"110", 480000, 500601, -20601},
        {"111", 2500000, 2400000, 100000},
        {"113", 0, 100000, -100000},
        {"120", 0, 11301, -11301},
        {"150", 10000, 0, 10000},
        {"170", 380000, 0, 380000},
        {"180", 0, 7288098, -7288098, 5000000},
        {"190", 3370000, 11000000, -7630000, 5000000},
    });
    EXPECT_TRUE(pel::statements::CheckStatementBalance(www()));
    // The reserves read back from the work folder: an activity reserve of 30,000 yen, while funds
    // must test false.
    const auto reserves = pel::statements::readReserveAmounts(www());
    EXPECT_EQ(reserves.activity, std::optional<Currency>(Currency::fromYen(30000)));
    EXPECT_FALSE(reserves.funds);
}

TEST_F(StatementsYearChart, TotalIsTheSumOfItsMembers)
{
    // Department 1, the total. Only some rows are checked, each larger than the input
    // department's; for example, 11100 holds 10,782,899 against 7,288,098.
    runYear(1);
    expectRows("kamoku", "code", {
        {"11100", 0, 10782899, 2782899, 8000000},
        {"19000", 0, 17282899, 2282899, 15000000},
        {"21100", 0, 1151600, 151600, 1000000},
        {"31000", 0, 9131299, 2131299, 7000000},
        {"39000", 0, 17282899, 2282899, 15000000},
        {"49000", 6500000, 8000000, -1500000},
        {"51100", 2500000, 3600000, -1100000},
        {"52000", 0, 368100, -368100},
        {"59000", 2980000, 5868701, -2888701},
        {"59900", 3370000, 2131299, 1238701},
        {"59920", 3370000, 9131299, -5761299, 7000000},
    });
    expectRows("kamoku2", "SNo", {
        {"80", 5000000, 8000000, -3000000, 8000000},
        {"90", 11500000, 16000000, -4500000, 8000000},
        {"105", 2500000, 3700000, -1200000},
        {"120", 0, 16500, -16500},
        {"180", 0, 10782899, -10782899, 8000000},
        {"190", 3370000, 16000000, -12630000, 8000000},
    });
    EXPECT_TRUE(pel::statements::CheckStatementBalance(www()));
}
