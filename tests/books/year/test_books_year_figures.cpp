// The figures of the books' fixture year as each stage returns them, against the lines derived by
// hand in tests/fixtures/books_year/README.md ("Figures of the stages"): the trial balance (the
// work chart after the period run), the general ledger, the funds ledger, the monthly summary and
// the departmental breakdown. The print goldens of the same year stay as guards behind these.
#include "books/FundsLedger.h"
#include "books/GeneralLedger.h"
#include "books/MonthlySummary.h"
#include "books/common/BooksYear.h"

#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "common/ExpectedRows.h"
#include "platform/db/Database.h"
#include "engine/WorkJournalStep.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pel::books;
using pel::db::Currency;
using pel::db::Database;

namespace {

using testfig::expectRows;
using testfig::Row;
using testfig::yen;

class BooksYearFigures : public bookstest::BooksYear {
protected:
    // The ledger selection of 学校 as the period dialog leaves it: a total department, vouchers
    // numbered per department, apportioned vouchers as one line, every voucher counted.
    LedgerSelection totalDepartment()
    {
        LedgerSelection s;
        s.from = (*dm)->period().S;
        s.to = (*dm)->period().E;
        s.InputBumon = 0;
        s.ZAhyoji = true;
        s.HeadPM1 = 1;
        return s;
    }
};

}  // namespace

TEST_F(BooksYearFigures, TrialBalanceOfTheTotalForMay)
{
    run(1);
    const QStringList columns{QStringLiteral("前残高"), QStringLiteral("借方"), QStringLiteral("貸方"),
                              QStringLiteral("残高合計")};
    expectRows(www(), QStringLiteral("kamoku"), QStringLiteral("code"), columns,
               {
                   {"11100", {13'997'000, 2'000'000, 13'300, 15'983'700}},
                   {"21100", {1'000'000, 0, 1'600, 1'001'600}},
                   {"31000", {12'997'000, 14'900, 2'000'000, 14'982'100}},
                   {"41000", {6'000'000, 0, 0, 6'000'000}},
                   {"42000", {0, 0, 2'000'000, 2'000'000}},
                   {"51000", {0, 600, 0, 600}},
                   {"52000", {3'000, 14'300, 0, 17'300}},
               });
    expectRows(www(), QStringLiteral("kamoku"), QStringLiteral("code"), {QStringLiteral("残高合計")},
               {{"19000", {15'983'700}}, {"39000", {15'983'700}}, {"49000", {8'000'000}},
                {"59000", {17'900}}, {"59900", {7'982'100}}});
    expectRows(www(), QStringLiteral("kamoku2"), QStringLiteral("SNo"), columns,
               {
                   {"10", {6'000'000, 0, 0, 6'000'000}},
                   {"20", {0, 0, 2'000'000, 2'000'000}},
                   {"110", {0, 600, 0, 600}},
                   {"120", {3'000, 12'700, 0, 15'700}},
                   {"180", {13'997'000, 2'000'000, 13'300, 15'983'700}},
                   {"80", {8'000'000, 0, 0, 8'000'000}},
               });
    expectRows(www(), QStringLiteral("kamoku2"), QStringLiteral("SNo"), {QStringLiteral("残高合計")},
               {{"90", {16'000'000}}, {"190", {16'000'000}}});
}

TEST_F(BooksYearFigures, LedgersOfTheTotalForMayAndOfTheInputDepartmentForApril)
{
    // April of 高校: its first day (the year's) and its last day each carry a cash line.
    run(2, 0, 0, QDate(2024, 4, 1), QDate(2024, 4, 30));
    LedgerState april;
    april.LedgerCode = QStringLiteral("11100");
    april.LedgerFlgC = QStringLiteral("0");
    LedgerSelection input;
    input.InputBumon = st().InputBumon;
    input.HeadPM1 = 1;
    input.from = (*dm)->period().S;
    input.to = (*dm)->period().E;
    const LedgerTotals cash = BuildAccountLedger(www(), april, input);
    EXPECT_EQ(cash.debit, Currency::fromYen(6'000'000));
    EXPECT_EQ(cash.credit, Currency::fromYen(3'000));
    EXPECT_EQ(cash.balance, Currency::fromYen(10'997'000));
    EXPECT_EQ(cash.count, 2);

    run(1);
    // The general ledger of 52000: the carried row, then every line of May with its balance.
    LedgerState state;
    state.LedgerCode = QStringLiteral("52000");
    state.LedgerFlgC = QStringLiteral("0");
    const LedgerTotals general = BuildAccountLedger(www(), state, totalDepartment());
    EXPECT_EQ(general.debit, Currency::fromYen(14'300));
    EXPECT_EQ(general.credit, Currency());
    EXPECT_EQ(general.balance, Currency::fromYen(17'300));
    EXPECT_EQ(general.count, 7);
    // A day's balance stands on its last line (20021 and 20022 share 2 May with 20023).
    auto balance = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(yen(v)); };
    QStringList lines;
    for (const auto& r : www().rows(QStringLiteral("SELECT Denpyou_No, Lkingaku, Rkingaku, zandaka FROM WTBL2 "
                                                   "WHERE SNo = 0 OR Denpyou_No > 0 ORDER BY SNo")))
        lines << QStringLiteral("%1|%2|%3|%4").arg(r.value(0).toLongLong()).arg(yen(r.value(1))).arg(yen(r.value(2))).arg(balance(r.value(3)));
    EXPECT_EQ(lines.join(QLatin1Char(' ')).toStdString(),
              "0|0|0|3000 20021|2000|0| 20022|1500|0| 20023|700|0|7200 990010|8000|0|15200 "
              "20024|400|0|15600 30010|800|0|16400 20025|900|0|17300");

    // The funds ledger of line 120: the lines against cash only.
    const FundDistribution d = MakeLedgerTable(www(), totalDepartment());
    EXPECT_TRUE(d.unplacedVouchers.isEmpty());
    FundLedgerState fund;
    fund.FundLineSNo = QStringLiteral("120");
    const LedgerTotals funds = AddLedgerTotals(www(), fund);
    EXPECT_EQ(funds.debit, Currency::fromYen(12'700));
    EXPECT_EQ(funds.credit, Currency());
    EXPECT_EQ(funds.balance, Currency::fromYen(15'700));
    EXPECT_EQ(funds.count, 5);
    lines.clear();
    for (const auto& r : www().rows(QStringLiteral("SELECT Denpyou_No, Lkingaku, zandaka FROM WTBL2B WHERE Code = 120 "
                                                   "AND Denpyou_No IS NOT NULL ORDER BY SNo")))
        lines << QStringLiteral("%1|%2|%3").arg(r.value(0).toLongLong()).arg(yen(r.value(1))).arg(balance(r.value(2)));
    EXPECT_EQ(lines.join(QLatin1Char(' ')).toStdString(),
              "20021|2000| 20022|1500|6500 990010|8000|14500 20024|400|14900 30010|800|15700");
}

// A year this program may not write (a read-only share, a file marked read-only) whose file has no
// change mark, as a program that kept none left it: its ledgers are read all the same, right after
// the run, an input department's and a total's, with the figures of the ledgers above. Another
// program's write to the file afterwards is seen: the ledger asks for the run again.
TEST_F(BooksYearFigures, LedgersOfAReadOnlyYearWithoutAChangeMark)
{
    struct Case {
        const char* what;
        int department;
        QDate S, E;
        const char* account;
        qint64 debit, credit, balance;
        int count;
    };
    const Case cases[] = {
        {"高校, April", 2, QDate(2024, 4, 1), QDate(2024, 4, 30), "11100", 6'000'000, 3'000, 10'997'000, 2},
        {"学校, May", 1, QDate(2024, 5, 1), QDate(2024, 5, 31), "52000", 14'300, 0, 17'300, 7},
    };
    const QString folder = st().DataPathName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (*dm)->DataPath();
        select(c.department);
        // The year without its mark, opened where it cannot take one.
        aaa().close();
        {
            Database other;
            other.open(folder);
            other.exec(QStringLiteral("DELETE FROM _meta WHERE name = '.changes'"));
        }
        pel::db::OpenOptions readOnly;
        readOnly.readOnly = true;
        readOnly.create = false;
        aaa().open(folder, readOnly);
        ASSERT_TRUE(aaa().changeMark().isEmpty());

        runForm(pel::engine::PeriodForm::Kikan1B, c.S, c.E);
        ASSERT_TRUE(pel::engine::readyWorkJournal(**dm, (*dm)->period(), nullptr).ready());
        LedgerState state;
        state.LedgerCode = QString::fromLatin1(c.account);
        state.LedgerFlgC = QStringLiteral("0");
        LedgerSelection sel = totalDepartment();
        if (c.department != 1) {
            sel.InputBumon = st().InputBumon;
            sel.ZAhyoji = false;
        }
        const LedgerTotals t = BuildAccountLedger(www(), state, sel);
        EXPECT_EQ(t.debit, Currency::fromYen(c.debit));
        EXPECT_EQ(t.credit, Currency::fromYen(c.credit));
        EXPECT_EQ(t.balance, Currency::fromYen(c.balance));
        EXPECT_EQ(t.count, c.count);

        {
            Database other;
            other.open(folder);
            other.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, "
                                      "FlgT) SELECT SNo + 5000000, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, "
                                      "FlgT FROM denpyou1 ORDER BY SNo LIMIT 1"));
        }
        const pel::engine::WorkJournalReady after = pel::engine::readyWorkJournal(**dm, (*dm)->period(), nullptr);
        EXPECT_EQ(after.outcome, pel::engine::WorkJournalReady::Outcome::NotCurrent);
        aaa().close();
        {
            Database other;
            other.open(folder);
            other.exec(QStringLiteral("DELETE FROM denpyou1 WHERE SNo > 5000000"));
        }
    }
}

TEST_F(BooksYearFigures, MonthlySummaryOfTheInputDepartmentAprilToJune)
{
    select(2);
    runForm(pel::engine::PeriodForm::KikanD, QDate(2024, 4, 1), QDate(2024, 6, 30));
    // As the monthly screen does before it reads the work journal.
    EXPECT_TRUE(pel::engine::readyWorkJournal(**dm, (*dm)->period(), nullptr).ready());
    const MonthlyRunResult m = runMonthly(**dm, 0, false);
    ASSERT_TRUE(m.ok) << m.message.toStdString();
    const QStringList columns{QStringLiteral("前残高"), QStringLiteral("　4月"), QStringLiteral("　5月"),
                              QStringLiteral("　6月"), QStringLiteral("計")};
    expectRows(www(), QStringLiteral("Mtukibetu"), QStringLiteral("code"), columns,
               {
                   {"11100", {5'000'000, 5'997'000, -8'500, -500'001, 5'488'499}},
                   {"21100", {1'000'000, 0, 1'600, 0, 1'600}},
                   {"41000", {0, 6'000'000, 0, 0, 6'000'000}},
                   {"51000", {0, 0, 600, 500'001, 500'601}},
                   {"52000", {0, 3'000, 9'500, 0, 12'500}},
                   {"59000", {0, 3'000, 10'100, 500'001, 513'101}},
                   {"59900", {0, 5'997'000, -10'100, -500'001, 5'486'899}},
               });
    const QStringList months{QStringLiteral("　4月"), QStringLiteral("　5月"), QStringLiteral("　6月"), QStringLiteral("計")};
    expectRows(www(), QStringLiteral("Mtukibetu2"), QStringLiteral("SNo"), months,
               {
                   {"10", {6'000'000, 0, 0, 6'000'000}},
                   {"110", {0, 600, 500'001, 500'601}},
                   {"120", {3'000, 7'900, 0, 10'900}},
               });
}

TEST_F(BooksYearFigures, BreakdownOfTheCorporationForTheYear)
{
    select(0);
    calc().makeDenpyou();
    pel::engine::TCalc5 calc5(**dm);
    calc5.utiwakeCreateTable(0, true);
    const auto result = calc5.utiwakeCalc1(QDate(2024, 4, 1), QDate(2024, 4, 1), QDate(2025, 3, 31), true);
    EXPECT_TRUE(result.invalidVouchers.isEmpty());
    calc5.utiwakeCalc2();
    calc5.utiwakeCalc3();
    calc5.utiwakeZero();
    const QStringList columns{QStringLiteral("部門1"), QStringLiteral("部門2"), QStringLiteral("部門3"),
                              QStringLiteral("部門4"), QStringLiteral("部門0"), QStringLiteral("naitori"),
                              QStringLiteral("kei")};
    expectRows(www(), QStringLiteral("utiwake"), QStringLiteral("code"), columns,
               {
                   {"11100", {14'482'899, 9'788'098, 4'694'801, 2'297'801, 16'780'700, 0, 16'780'700}},
                   {"21100", {1'151'600, 1'101'600, 50'000, 0, 1'151'600, 0, 1'151'600}},
                   {"31000", {13'331'299, 8'686'498, 4'644'801, 2'297'801, 15'629'100, 0, 15'629'100}},
                   {"49000", {8'000'000, 6'000'000, 2'000'000, 500'000, 8'500'000, -500'000, 8'000'000}},
                   {"51000", {800'601, 500'601, 300'000, 200'000, 1'000'601, 0, 1'000'601}},
                   {"52000", {368'100, 312'901, 55'199, 2'199, 370'299, 0, 370'299}},
                   {"59000", {1'668'701, 1'313'502, 355'199, 202'199, 1'870'900, -500'000, 1'370'900}},
                   {"59900", {6'331'299, 4'686'498, 1'644'801, 297'801, 6'629'100, 0, 6'629'100}},
               },
               QStringLiteral(" AND kubun = 1"));
}
