// The monthly summary's computation over rows in memory: month columns, the postings and the
// role rows, the differences, the level roll-ups, running totals, the option "増減＋繰越額", the
// marks and the fund lines.
#include "books/MonthlySummary.h"

#include <gtest/gtest.h>

#include <map>

using namespace pel::books;
using pel::db::Currency;

namespace {

// Builds a chart row keyed by code. Each letter argument goes into the flag of the same letter,
// and flags left out stay empty, so a case spells out only the flags it depends on.
MonthlyRow acc(const char* code, const char* A, const char* B, const char* C, const char* G = "", const char* H = "",
               const char* E = "")
{
    MonthlyRow r;
    r.key = QString::fromLatin1(code);
    r.FlgA = QString::fromLatin1(A);
    r.FlgB = QString::fromLatin1(B);
    r.FlgC = QString::fromLatin1(C);
    r.FlgG = QString::fromLatin1(G);
    r.FlgH = QString::fromLatin1(H);
    r.FlgE = QString::fromLatin1(E);
    return r;
}

// Builds a fund line keyed by its sequence number as text. Code holds what the line draws on: an
// account code, or a prefixed code such as "#0020" or "-0020" whose effect the FundLines test
// shows. FlgB defaults to "2" and FlgG stays empty.
MonthlyRow fund(int sno, const char* code, const char* A, const char* C, const char* H = "", const char* B = "2")
{
    MonthlyRow r = acc("", A, B, C, "", H);
    r.key = QString::number(sno);
    r.Code = QString::fromLatin1(code);
    return r;
}

// Builds a voucher with the same amount on the debit (L) and credit (R) sides. LH and RH give each
// side's sub-account code, and U and V fill FlgU and FlgV, which the choices case filters through
// SeiriMode and MikessaiFlg.
JournalLine voucher(int sno, int y, int m, int d, const char* L, const char* R, int amount,
                           const char* LH = "", const char* RH = "", int U = 0, int V = 0)
{
    JournalLine l;
    l.SNo = sno;
    l.hizuke = QDate(y, m, d);
    l.Lcode = QString::fromLatin1(L);
    l.Rcode = QString::fromLatin1(R);
    l.LHcode = QString::fromLatin1(LH);
    l.RHcode = QString::fromLatin1(RH);
    l.Lkingaku = Currency::fromYen(amount);
    l.Rkingaku = Currency::fromYen(amount);
    l.FlgU = U;
    l.FlgV = V;
    return l;
}

// Sets April to June 2024, so each row gets three month cells plus 計. Mode 1 is the running-total
// view and zougen ticks "増減＋繰越額", as the cases that use them show.
MonthlyOptions quarter(int mode = 0, bool zougen = false)
{
    MonthlyOptions o;
    o.Sdate = QDate(2024, 4, 1);
    o.Edate = QDate(2024, 6, 30);
    o.mode = mode;
    o.zougen = zougen;
    return o;
}

// A row's cells as text: "" for NULL, whole yen otherwise.
QStringList cellsOf(const std::vector<MonthlyRow>& rows, const QString& key)
{
    for (const MonthlyRow& r : rows) {
        if (r.key != key) continue;
        QStringList out;
        // A cell is empty or holds an amount, so "" (NULL) and "0" are different expectations
        // throughout the tests below.
        for (const MonthCell& c : r.cells) out << (c ? QString::number(c->roundYen()) : QString());
        return out;
    }
    // An absent key gives the single entry "missing", so the comparison fails visibly instead of
    // matching an empty list.
    return {QStringLiteral("missing")};
}

// A small chart: cash (FlgH 10) and a liability on the balance sheet with its difference line,
// income and expense with the activity difference line.
std::vector<MonthlyRow> smallChart()
{
    // The rows are in code order. 01000 comes first because the postings test gives rows[0] a
    // brought-forward amount. 09000, with FlgA 9, stands in the place the later tests show to be a
    // heading row.
    return {acc("01000", "0", "1", "0", "", "10"), acc("02000", "0", "1", "1"), acc("03000", "10", "1", "1", "110"),
            acc("04100", "0", "2", "1"),            acc("05100", "0", "2", "0"), acc("06000", "10", "2", "1", "120"),
            acc("07000", "0", "1", "0", "11"),      acc("07922", "0", "2", "0", "922"),
            acc("08000", "0", "1", "1", "920"),     acc("08905", "0", "1", "1", "905"),
            acc("09000", "9", "1", "0")};
}

}  // namespace

TEST(CalcMonthly, MonthColumnsOfThePeriod)
{
    // Each case gives a period, the month count months() must return, and the zero-based column
    // that column() must give the date. January 2025 is nine months after an April 2024 start, so
    // it is column 9. A period inside one month still counts as one month.
    struct Case {
        const char* name;
        QDate s, e, d;
        int months, column;
    } cases[] = {
        {"April to March, 15 January is the tenth", {2024, 4, 1}, {2025, 3, 31}, {2025, 1, 15}, 12, 9},
        {"October to December", {2024, 10, 1}, {2024, 12, 31}, {2024, 12, 31}, 3, 2},
        {"one month", {2024, 5, 3}, {2024, 5, 20}, {2024, 5, 3}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MonthlyOptions o;
        o.Sdate = c.s;
        o.Edate = c.e;
        EXPECT_EQ(o.months(), c.months);
        EXPECT_EQ(o.column(c.d), c.column);
    }
}

TEST(CalcMonthly, PostingsDifferencesAndChoices)
{
    struct Case {
        const char* name;
        std::vector<JournalLine> journal;
        MonthlyOptions o;
        std::map<QString, QStringList> want;  // code -> April, May, June, 計
    } cases[] = {
        {"a balance-sheet voucher raises both sides and leaves 110 at 0",
         {voucher(1, 2024, 5, 10, "01000", "02000", 10000)},
         quarter(),
         {{"01000", {"", "10000", "", "10000"}}, {"02000", {"", "10000", "", "10000"}}, {"03000", {"0", "0", "0", "0"}}}},
        {"income 5,000 and expense 3,000 in May give 120 2,000",
         {voucher(1, 2024, 5, 1, "01000", "04100", 5000), voucher(2, 2024, 5, 2, "05100", "01000", 3000)},
         quarter(),
         {{"06000", {"0", "2000", "0", "2000"}}, {"01000", {"", "2000", "", "2000"}}, {"03000", {"0", "2000", "0", "2000"}}}},
        {"adjusting and unsettled vouchers left out by the choices; outside the period too",
         {voucher(1, 2024, 4, 1, "01000", "02000", 7, "", "", 1, 0), voucher(2, 2024, 4, 1, "01000", "02000", 50, "", "", 0, 1),
          voucher(3, 2024, 7, 1, "01000", "02000", 900), voucher(4, 2024, 3, 31, "01000", "02000", 900)},
         [] { MonthlyOptions o = quarter(); o.SeiriMode = 1; o.MikessaiFlg = 1; return o; }(),
         {{"01000", {"", "", "", "0"}}}},
        {"the same vouchers counted without the choices",
         {voucher(1, 2024, 4, 1, "01000", "02000", 7, "", "", 1, 0), voucher(2, 2024, 4, 1, "01000", "02000", 50, "", "", 0, 1)},
         quarter(),
         {{"01000", {"57", "", "", "57"}}}},
        {"FlgG 11 with sub-account 922 raises the 922 row by the account's side",
         {voucher(1, 2024, 6, 1, "07000", "02000", 1000, "922")},
         quarter(),
         {{"07000", {"", "", "1000", "1000"}}, {"07922", {"", "", "1000", "1000"}}}},
        {"a credit to FlgG 920 reaches the account alone; a debit also the 905 row",
         {voucher(1, 2024, 4, 1, "01000", "08000", 500, "", "905"), voucher(2, 2024, 5, 1, "08000", "01000", 20, "905")},
         quarter(),
         {{"08000", {"500", "-20", "", "480"}}, {"08905", {"", "-20", "", "-20"}}}},
        {"running total: 100 brought forward and 10, 20, 30 give 110, 130, 160, 計 empty",
         {voucher(1, 2024, 4, 1, "01000", "02000", 10), voucher(2, 2024, 5, 1, "01000", "02000", 20),
          voucher(3, 2024, 6, 1, "01000", "02000", 30)},
         quarter(1),
         {{"01000", {"110", "130", "160", ""}}, {"02000", {"10", "30", "60", ""}}}},
    };
    // In the 920 case, the April credit of 500 reaches only 08000. The May debit of 20 with
    // sub-account 905 gives -20 on both 08000 and 08905, so 08000 totals 500 - 20 = 480.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MonthlyRow> rows = smallChart();
        // The carry of 100 on 01000 shows only in the running-total case: 100 + 10 = 110 in April,
        // then 130 and 160. 02000 has no carry and gives 10, 30, 60. The change cases report only
        // each month's movement.
        rows[0].mae = Currency::fromYen(100);
        // CalcMonthly writes every row's cells in place. The sub-account codes here are all
        // accepted ones, so subAccountError must stay false.
        const MonthlyAccountsResult r = CalcMonthly(rows, c.journal, c.o);
        EXPECT_FALSE(r.subAccountError);
        // Only the codes listed in want are compared. Other rows may hold anything.
        for (const auto& [code, want] : c.want) EXPECT_EQ(cellsOf(rows, code), want) << code.toStdString();
    }
}

TEST(CalcMonthly, RunningTotalLeavesThe130LineWithoutItsCarryAndMarksRows)
{
    // Every row gets a carry of 100. 01000 carries FlgG 130, and 01300 with FlgA 9 is the heading.
    std::vector<MonthlyRow> rows = {acc("01000", "0", "1", "0", "130"), acc("01100", "0", "1", "0"),
                                    acc("01200", "0", "1", "0"), acc("01300", "9", "1", "0")};
    for (MonthlyRow& r : rows) r.mae = Currency::fromYen(100);
    // The second voucher posts 0 to 01100 and has empty credit codes, so only 01000 has a real
    // movement.
    const std::vector<JournalLine> j = {voucher(1, 2024, 4, 1, "01000", "", 10), voucher(2, 2024, 4, 1, "01100", "", 0)};
    CalcMonthly(rows, j, quarter(1));
    // Running total for the 130 row: April's 10 stays 10 in each month instead of 110, because the
    // carry is not added. 計 is NULL.
    EXPECT_EQ(cellsOf(rows, "01000"), (QStringList{"10", "10", "10", ""}));
    // Monthly change: a row whose only amount is brought forward stays unmarked; a heading is marked.
    rows = {acc("01000", "0", "1", "0"), acc("01100", "0", "1", "0"), acc("01300", "9", "1", "0")};
    rows[1].mae = Currency::fromYen(100);
    CalcMonthly(rows, j, quarter(0));
    // In the change view, 01000 with a movement is marked. 01100, whose only amount is its carry,
    // is unmarked. The heading 01300 is marked.
    EXPECT_TRUE(rows[0].kubun);
    EXPECT_FALSE(rows[1].kubun);
    EXPECT_TRUE(rows[2].kubun);
    // Heading rows are blanked to NULL in every column, while the unmarked 01100 keeps 0 in each
    // month and in 計.
    BlankHeadingRows(rows);
    EXPECT_EQ(cellsOf(rows, "01100"), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(cellsOf(rows, "01300"), (QStringList{"", "", "", ""}));
}

TEST(CalcMonthly, BadSubAccountStopsTheRun)
{
    // Each case's single voucher must stop the run with subAccountError and report that voucher's
    // SNo. The failures are: role 11 with 930; role 11 on the credit side with an empty code; role
    // 920 debited with 922 instead of 905.
    struct Case {
        const char* name;
        JournalLine line;
    } cases[] = {
        {"11 with 930", voucher(7, 2024, 4, 1, "07000", "02000", 1, "930")},
        {"11 on the credit side, empty code", voucher(8, 2024, 4, 1, "01000", "07000", 1)},
        {"920 debit with 922", voucher(9, 2024, 4, 1, "08000", "01000", 1, "922")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MonthlyRow> rows = smallChart();
        const MonthlyAccountsResult r = CalcMonthly(rows, {c.line}, quarter());
        EXPECT_TRUE(r.subAccountError);
        EXPECT_EQ(r.failedVoucher, c.line.SNo);
    }
}

TEST(CalcMonthly, IncreasePlusCarriedAmountChains111And112)
{
    // 111 brought forward 1,000; activity result 100 in April, 200 in June.
    std::vector<MonthlyRow> rows = {acc("01000", "0", "1", "0"), acc("04100", "0", "2", "1"),
                                    acc("05000", "10", "2", "1", "111"), acc("05100", "10", "2", "1", "112")};
    // The carry of 1,000 sits on the FlgG 111 row 05000. The FlgG 112 row 05100 has none.
    rows[2].mae = Currency::fromYen(1000);
    const std::vector<JournalLine> j = {voucher(1, 2024, 4, 1, "01000", "04100", 100),
                                               voucher(2, 2024, 6, 1, "01000", "04100", 200)};
    // The plain run works on a copy, so the ticked run starts from the same rows and carry.
    std::vector<MonthlyRow> plain = rows;
    CalcMonthly(plain, j, quarter(0, false));
    EXPECT_EQ(cellsOf(plain, "04100"), (QStringList{"100", "", "200", "300"}));
    CalcMonthly(rows, j, quarter(0, true));
    // The 112 line comes after 111 in code order, so it receives the X of the column before.
    EXPECT_EQ(cellsOf(rows, "05000"), (QStringList{"1000", "1000", "1000", "1000"}));
    // 05000 holds 1,000 in every column. 05100 takes the previous column of 05000, so it shows 0
    // for April (no column before), then 1,000 for May and June, and 0 for 計.
    EXPECT_EQ(cellsOf(rows, "05100"), (QStringList{"0", "1000", "1000", "0"}));
    // Ticked in the running-total view: no chaining.
    std::vector<MonthlyRow> running = {acc("05000", "10", "2", "1", "111"), acc("05100", "10", "2", "1", "112")};
    CalcMonthly(running, {}, quarter(1, true));
    // With no vouchers and the box ticked in the running view, 05100 stays 0 per month with 計
    // NULL, so no 1,000 passes across.
    EXPECT_EQ(cellsOf(running, "05100"), (QStringList{"0", "0", "0", ""}));
}

TEST(SumLevels, TotalsByLevel)
{
    // Level 1 above its small accounts; level 3 above the posting rows, 119 counting negative;
    // level 4 below; levels 6-8 of the activity call with expenses negative.
    std::vector<MonthlyRow> rows = {
        acc("10", "3", "2", "1"),       acc("11", "1", "2", "1"),  acc("12", "0", "2", "1", "", "", "1"),
        acc("13", "0", "2", "1", "", "", "1"), acc("14", "0", "2", "1", "119"), acc("15", "4", "2", "1"),
        acc("16", "6", "2", "1"),       acc("20", "3", "2", "0"),  acc("21", "0", "2", "0"),
        acc("22", "2", "2", "0"),       acc("23", "0", "2", "0"),  acc("24", "8", "2", "1"),
        acc("30", "3", "2", "0"),
    };
    // Amounts line up with the rows by index. A zero becomes a NULL cell, not a 0 amount.
    const int amounts[] = {0, 0, 10, 20, 5, 0, 0, 0, 7, 0, 0, 0, 0};
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].cells = {amounts[i] ? MonthCell(Currency::fromYen(amounts[i])) : MonthCell(), MonthCell()};
    // SumLevels takes pointers and writes each total back into the rows vector.
    std::vector<MonthlyRow*> all;
    for (MonthlyRow& r : rows) all.push_back(&r);
    // true selects the activity call. There, levels 6 to 8 subtract the FlgC 0 rows, so row 24
    // gets 35 - 7 = 28.
    SumLevels(all, true);
    const std::map<QString, QString> want = {
        {"10", "25"},  // 10 + 20 - 5
        {"11", "30"},  // small accounts only
        {"15", "25"},  // level 4 below
        {"16", "35"},  // 10 + 20 + 5 (119 not reversed here)
        {"20", "7"},   // level 3 up to the next level-3 row, a level-2 row in between taking its own
        {"22", ""},    // zero sums to NULL
        {"24", "28"},  // 35 - 7
        {"30", ""},
    };
    for (const auto& [key, value] : want) EXPECT_EQ(cellsOf(rows, key).first(), value) << key.toStdString();
    EXPECT_EQ(cellsOf(rows, "10").last(), QString());
}

TEST(CalcMonthly2, FundLines)
{
    // The two FlgH 10 accounts are the cash accounts that the #0020 line follows. 02100 carries
    // FlgH 13 and 02000 carries FlgH 12.
    std::vector<MonthlyRow> accounts = {
        acc("01000", "0", "1", "0", "1", "10"), acc("01100", "0", "1", "0", "1", "10"),
        acc("04100", "0", "2", "1"),            acc("05100", "0", "2", "0"),
        acc("02100", "0", "1", "1", "", "13"),  acc("02000", "0", "1", "1", "", "12"),
    };
    std::vector<MonthlyRow> lines = {fund(1, "04100", "0", "1"), fund(2, "#0020", "0", "0"),
                                     fund(3, "05100", "0", "0"), fund(4, "-0020", "0", "0"),
                                     fund(5, "", "4", "0"),       fund(6, "", "8", "1")};
    const std::vector<JournalLine> j = {
        voucher(1, 2024, 4, 1, "01000", "04100", 5000),  // income into cash
        voucher(2, 2024, 5, 1, "05100", "01000", 3000),  // expense paid
        voucher(3, 2024, 5, 2, "01100", "01000", 999),   // cash to cash: same FlgH 10
        voucher(4, 2024, 6, 1, "01000", "02100", 40),    // FlgH 13 forces a payment side without a line
        voucher(5, 2024, 6, 2, "01000", "02000", 70),    // FlgH 12 on the credit side: -0020
    };
    const MonthlyOptions o = quarter();
    // The account rows must be computed first, because CalcMonthly2 reads them and the CalcMonthly
    // result to fill the fund lines.
    const MonthlyAccountsResult r = CalcMonthly(accounts, j, o);
    // The return value lists the SNo of each voucher that reaches no fund line. Here that is only
    // voucher 4, the FlgH 13 payment of 40.
    const QList<int> unplaced = CalcMonthly2(lines, accounts, j, o, r);
    EXPECT_EQ(unplaced, QList<int>{4});
    EXPECT_EQ(cellsOf(lines, "1"), (QStringList{"5000", "", "", "5000"}));
    EXPECT_EQ(cellsOf(lines, "3"), (QStringList{"", "3000", "", "3000"}));
    EXPECT_EQ(cellsOf(lines, "4"), (QStringList{"", "", "-70", "-70"}));
    // #0020: the cash accounts' month changes (the 999 moves within them).
    EXPECT_EQ(cellsOf(lines, "2"), (QStringList{"5000", "-3000", "110", "2110"}));
    // Level 4 on the payment side shows the sum (receipts positive) reversed; level 8 of the
    // activity lines keeps summing.
    EXPECT_EQ(cellsOf(lines, "5"), (QStringList{"", "", "40", "40"}));
    EXPECT_EQ(cellsOf(lines, "6"), (QStringList{"", "", "-40", "-40"}));
}

TEST(CalcMonthly2, RunningTotalGivesTheCashLineItsMonthlyChangesOnce)
{
    std::vector<MonthlyRow> accounts = {acc("01000", "0", "1", "0", "1", "10"), acc("04100", "0", "2", "1")};
    std::vector<MonthlyRow> lines = {fund(1, "#0020", "0", "0"), fund(2, "04100", "0", "1")};
    const std::vector<JournalLine> j = {voucher(1, 2024, 4, 1, "01000", "04100", 100),
                                               voucher(2, 2024, 5, 1, "01000", "04100", 100)};
    const MonthlyOptions o = quarter(1);
    const MonthlyAccountsResult r = CalcMonthly(accounts, j, o);
    CalcMonthly2(lines, accounts, j, o, r);
    // In the running view, cash shows 100, 200, 200 from two receipts of 100. The fund lines must
    // match this, not double it by adding the monthly changes twice.
    EXPECT_EQ(cellsOf(accounts, "01000"), (QStringList{"100", "200", "200", ""}));
    EXPECT_EQ(cellsOf(lines, "1"), (QStringList{"100", "200", "200", ""}));
    EXPECT_EQ(cellsOf(lines, "2"), (QStringList{"100", "200", "200", ""}));
}
