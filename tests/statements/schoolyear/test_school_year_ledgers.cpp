// The cash ledgers of the school fixture year (tests/fixtures/school_year) against the cash worked
// out by hand in its README: each input department's 現金預金 over the whole year, its first line
// on the year's first day (法人本部) or its last on the year's last day (高等学校).
#include "SchoolYear.h"

#include "books/GeneralLedger.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using pel::db::Currency;

namespace {

class SchoolYearLedgers : public schooltest::SchoolYear {};

}  // namespace

TEST_F(SchoolYearLedgers, CashLedgerOfEachInputDepartment)
{
    struct Case {
        int department;
        qint64 carried, debit, credit, balance;
        int count;
        const char* days;  // the balance standing on each day's last line
    } cases[] = {
        {1, 10'000'000, 1'100'000, 7'400'000, 3'700'000, 7,
         // 1 April, 25 April, 30 June (two lines), 1 July, 30 September, 31 October.
         "9800000 8600000 9300000 5300000 5700000 3700000"},
        {2, 30'000'000, 112'000'000, 118'450'000, 23'550'000, 30, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.department);
        const pel::engine::PeriodResult r = runYear(c.department, pel::engine::PeriodForm::Kikan);
        EXPECT_EQ(pel::engine::findingsText(r), QString());
        pel::books::LedgerState state;
        state.LedgerCode = QStringLiteral("12010");
        state.LedgerFlgC = QStringLiteral("0");
        pel::books::LedgerSelection sel;
        sel.InputBumon = st().InputBumon;
        sel.HeadPM1 = st().HeadPM1;
        sel.from = r.period.S;
        sel.to = r.period.E;
        const pel::books::LedgerTotals t = pel::books::BuildAccountLedger(www(), state, sel);
        EXPECT_EQ(t.debit, Currency::fromYen(c.debit));
        EXPECT_EQ(t.credit, Currency::fromYen(c.credit));
        EXPECT_EQ(t.balance, Currency::fromYen(c.balance));
        EXPECT_EQ(t.count, c.count);
        const auto carried = www().rows(QStringLiteral("SELECT zandaka FROM WTBL2 WHERE SNo = 0"));
        ASSERT_EQ(carried.size(), 1);
        EXPECT_EQ(Currency::fromDouble(carried[0].value(0).toDouble()), Currency::fromYen(c.carried));
        // The year's last day: 高等学校 repays and pays interest on 31 March.
        const auto last = www().rows(QStringLiteral("SELECT MAX(hizuke) FROM WTBL2 WHERE Denpyou_No > 0"));
        EXPECT_EQ(last[0].value(0).toString(), c.department == 2 ? QStringLiteral("2025-03-31") : QStringLiteral("2024-10-31"));
        if (!c.days) continue;
        QStringList days;
        for (const auto& row : www().rows(QStringLiteral("SELECT zandaka FROM WTBL2 WHERE Denpyou_No > 0 "
                                                         "AND zandaka IS NOT NULL ORDER BY SNo")))
            days << QString::number(Currency::fromDouble(row.value(0).toDouble()).roundYen());
        EXPECT_EQ(days.join(QLatin1Char(' ')).toStdString(), c.days);
    }
}
