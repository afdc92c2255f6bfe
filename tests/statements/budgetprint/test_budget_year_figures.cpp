// The revised budget of the budget fixture year as the revision table holds it, against the fund
// lines' amounts of tests/fixtures/budget_year/README.md: revision n takes 既定 = 当初予算 plus
// the revisions before n, 補正 = revision n, 補正後 their sum. The print goldens of the same year
// stay as guards behind these.
#include "BudgetYear.h"

#include "platform/db/Database.h"
#include "statements/budget/RevisedBudgetPrint.h"

#include <gtest/gtest.h>

using pel::db::Currency;

namespace {

class BudgetYearFigures : public budgettest::BudgetYear {};

}  // namespace

TEST_F(BudgetYearFigures, RevisionTableOfTheFundLines)
{
    struct Line {
        int revision;
        int SNo;
        qint64 kin1, kin2, kin3;
    };
    const Line lines[] = {
        {1, 10, 6'000'000, 600'000, 6'600'000},    {1, 20, 0, 0, 0},
        {1, 90, 11'300'000, 600'000, 11'900'000},  {1, 105, 2'400'000, 100'000, 2'500'000},
        {1, 111, 2'400'000, 100'000, 2'500'000},   {1, 170, 500'000, -120'000, 380'000},
        {1, 190, 3'690'000, -20'000, 3'670'000},
        {2, 10, 6'600'000, -200'000, 6'400'000},   {2, 20, 0, 100'000, 100'000},
        {2, 90, 11'900'000, -100'000, 11'800'000}, {2, 111, 2'500'000, 0, 2'500'000},
        {2, 170, 380'000, 0, 380'000},             {2, 190, 3'670'000, 0, 3'670'000},
        {3, 10, 6'400'000, 100'000, 6'500'000},    {3, 20, 100'000, 0, 100'000},
        {3, 90, 11'800'000, 100'000, 11'900'000},  {3, 190, 3'670'000, 0, 3'670'000},
    };
    int filled = 0;
    for (const Line& l : lines) {
        SCOPED_TRACE(QStringLiteral("revision %1, line %2").arg(l.revision).arg(l.SNo).toStdString());
        if (l.revision != filled) pel::statements::fillRevisionTable(aaa(), www(), 2, filled = l.revision);
        const auto got = www().rows(QStringLiteral("SELECT kin1, kin2, kin3 FROM WKTBL WHERE SNo = ?"), {l.SNo});
        ASSERT_EQ(got.size(), 1);
        auto yen = [&](int i) { return got[0].value(i).isNull() ? 0 : Currency::fromDouble(got[0].value(i).toDouble()).roundYen(); };
        EXPECT_EQ(yen(0), l.kin1);
        EXPECT_EQ(yen(1), l.kin2);
        EXPECT_EQ(yen(2), l.kin3);
    }
}
