// The chart vocabulary and its rules over a small chart built in memory: flag reads, member
// ranges of every total level, the balance sign and the fund-line links.
#include "masters/chart/ChartRules.h"

#include <gtest/gtest.h>

#include <QVariant>

using namespace pel::chart;

namespace {

// Maps the arguments to flags: level to FlgA (nullopt for no level), kind to FlgB, side to FlgC,
// small to FlgE, g to FlgG and h to FlgH; the key and name are left at their defaults.
ChartRow row(const char* code, std::optional<int> level, int kind, int side, int small = 0,
             int g = 0, int h = 0) {
    ChartRow r;
    r.code = QString::fromLatin1(code);
    r.flgA = level;
    r.flgB = kind;
    r.flgC = side;
    r.flgE = small;
    r.flgG = g;
    r.flgH = h;
    return r;
}

// A balance sheet and an activity statement, in code order; comments give the positions.
QList<ChartRow> sampleChart() {
    // Tests refer to rows by position, so adding or moving a row shifts every expected index in
    // them.
    return {
        row("11000", 3, 1, 0),          // 0 固定資産
        row("11100", 2, 1, 0),          // 1 有形固定資産
        row("11110", 0, 1, 0),          // 2 土地
        row("11120", 0, 1, 0),          // 3 建物
        row("11200", 2, 1, 0),          // 4 特定資産
        row("11210", 0, 1, 0),          // 5
        row("12000", 3, 1, 0),          // 6 流動資産
        row("12010", 0, 1, 0, 0, 1),    // 7 現金預金
        row("12020", std::nullopt, 1, 0),  // 8 no level: a posting row all the same
        row("19000", 4, 1, 0),          // 9 資産の部合計
        row("21000", 3, 1, 1),          // 10 固定負債
        row("21010", 0, 1, 1),          // 11 長期借入金
        row("29000", 4, 1, 1),          // 12 負債の部合計
        row("31000", 1, 1, 1),          // 13 基本金
        row("31010", 0, 1, 1, 1),       // 14
        row("31020", 0, 1, 1, 1),       // 15
        row("38000", 0, 1, 1, 0, 110),  // 16 繰越収支差額
        row("39000", 4, 1, 1),          // 17 純資産の部合計
        row("39900", 5, 1, 1),          // 18 負債及び純資産の部合計
        row("40000", 10, 2, 1),         // 19 section heading
        row("40010", 9, 2, 1),          // 20 subsection heading
        row("41000", 1, 2, 1),          // 21 学生生徒等納付金
        row("41010", 0, 2, 1, 1),       // 22 授業料
        row("41020", 0, 2, 1, 1),       // 23 入学金
        row("41100", 0, 2, 1),          // 24 手数料
        row("41900", 4, 2, 1),          // 25 収入計
        row("42000", 9, 2, 0),          // 26 subsection heading
        row("42100", 0, 2, 0),          // 27 人件費
        row("42900", 4, 2, 0),          // 28 支出計
        row("42950", 6, 2, 1),          // 29 収支差額
        row("43000", 10, 2, 1),         // 30 section heading
        row("43100", 0, 2, 1),          // 31 受取利息
        row("43900", 6, 2, 1),          // 32 収支差額
        row("43950", 7, 2, 1),          // 33 経常収支差額
        row("44100", 0, 2, 1),          // 34 特別収入
        row("44950", 7, 2, 1),          // 35 a second level 7
        row("45000", 8, 2, 1),          // 36
        row("45100", 0, 2, 0),          // 37 基本金組入額
        row("45200", 51, 2, 0),         // 38 running total
        row("45300", 8, 2, 1),          // 39
    };
}

}  // namespace

// flagValue reads NULL, a typed NULL and blank text as 0 and parses numeric text; hasLevel is
// false only for the two NULL forms, so blank text has a level of value 0.
TEST(ChartModel, FlagReadsCountNullAsZero) {
    struct Case {
        const char* name;
        QVariant value;
        int expected;
        bool level;
    };
    const Case cases[] = {
        {"null", QVariant(), 0, false},
        {"typed null", QVariant(QMetaType::fromType<int>()), 0, false},
        {"zero", QVariant(0), 0, true},
        {"number", QVariant(51), 51, true},
        {"text number", QVariant(QStringLiteral("7")), 7, true},
        {"blank text", QVariant(QStringLiteral(" ")), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flagValue(c.value), c.expected);
        EXPECT_EQ(hasLevel(c.value), c.level);
    }
}

// Row 8 has no level: it counts as posting and is summed by block total 9, yet it is left out of
// the statement lists, as is grand total 18.
TEST(ChartModel, LevelWithoutValueIsPostingYetOutsideStatementLists) {
    const QList<ChartRow> rows = sampleChart();
    const ChartRow& noLevel = rows[8];
    EXPECT_TRUE(noLevel.isPosting());
    EXPECT_FALSE(listedInStatements(noLevel));
    EXPECT_TRUE(listedInStatements(rows[7]));
    EXPECT_FALSE(listedInStatements(rows[18]));  // grand total
    EXPECT_TRUE(members(rows, 9).contains(8));   // still summed by the block total
}

// members gives positions of posting rows only. Row 9 (level 4) collects 2, 3, 5, 7 and 8,
// skipping totals 0, 1, 4 and 6; row 18 (level 5) starts after debit-side total 9 and collects 11,
// 14, 15 and 16; row 13 (level 1) takes only its small accounts 14 and 15, not 16.
TEST(ChartModel, MembersOfEveryTotalLevel) {
    struct Case {
        const char* name;
        int index;
        QList<int> expected;
    };
    const Case cases[] = {
        {"level 3 up to the next level 3", 0, {2, 3, 5}},
        {"level 2 up to the next level 2", 1, {2, 3}},
        {"level 2 ended by a level 3", 4, {5}},
        {"level 4 from the start of the statement", 9, {2, 3, 5, 7, 8}},
        {"level 4 from the previous block total", 12, {11}},
        {"level 1 takes its small accounts only", 13, {14, 15}},
        {"level 4 after a middle total", 17, {14, 15, 16}},
        {"level 5 from the debit-side block total", 18, {11, 14, 15, 16}},
        {"level 1 stops at its statement", 21, {22, 23}},
        {"headings do not end a block total", 25, {22, 23, 24}},
        {"level 4 after a level 4", 28, {27}},
        {"level 6 from the start", 29, {22, 23, 24, 27}},
        {"level 6 across a section heading", 32, {31}},
        {"level 7 from the start", 33, {22, 23, 24, 27, 31}},
        {"level 7 after level 7 runs on", 35, {22, 23, 24, 27, 31, 34}},
        {"level 8 from the start of the statement", 36, {22, 23, 24, 27, 31, 34}},
        {"level 51 since the previous level 8", 38, {37}},
        {"level 8 is never ended", 39, {22, 23, 24, 27, 31, 34, 37}},
        {"a posting row has no members", 2, {}},
        {"a heading has no members", 19, {}},
    };
    // The chart is built once; members must not change it between cases.
    const QList<ChartRow> rows = sampleChart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(members(rows, c.index), c.expected);
    }
}

// The side flag alone does not decide the sign: level 6 of the balance sheet and level 7 of the
// activity statement are credit minus debit on side 0, while in kind 3 level 6 is so only with
// FlgH 100, and role 130 is so at level 0.
TEST(ChartModel, BalanceSign) {
    struct Case {
        const char* name;
        ChartRow row;
        bool creditMinusDebit;
    };
    const Case cases[] = {
        {"debit posting", row("11110", 0, 1, 0), false},
        {"credit posting", row("21010", 0, 1, 1), true},
        {"debit block total", row("19000", 4, 1, 0), false},
        {"level 6 of the balance sheet", row("19500", 6, 1, 0), true},
        {"level 7 of the activity statement", row("43950", 7, 2, 0), true},
        {"level 8 of another section kind", row("60000", 8, 3, 0), false},
        {"level 6 of FlgH 100 in another section", row("60000", 6, 3, 0, 0, 0, 100), true},
        {"level 4 of FlgH 100 keeps its side", row("60000", 4, 3, 0, 0, 0, 100), false},
        {"role 130", row("60000", 0, 3, 0, 0, 130), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(balanceIsCreditMinusDebit(c.row), c.creditMinusDebit);
    }
}

TEST(ChartModel, FundLinks) {
    // Builds a fund line like a kamoku2 row with its SNo as key; the expected lists are positions
    // in `lines`, with side 1 for receipts and 0 for payments.
    auto line = [](int sno, const char* code, int side, int h = 0) {
        ChartRow r = row(code, 0, 2, side, 0, 0, h);
        r.key = sno;
        return r;
    };
    const QList<ChartRow> lines = {
        line(10, "41010", 1),      // 0 授業料収入
        line(20, "42100", 0),      // 1 人件費支出
        line(30, "44100", 1, 35),  // 2
        line(40, "45100", 0, 35),  // 3
        line(50, "41010", 0),      // 4 a payment line of the same code
    };
    struct Case {
        const char* name;
        ChartRow account;
        QList<int> payment;
        QList<int> receipt;
    };
    const Case cases[] = {
        {"link number 35, both lines", row("44100", 0, 2, 1, 0, 0, 35), {3}, {2}},
        {"link number 35 whatever the code", row("49999", 0, 2, 1, 0, 0, 35), {3}, {2}},
        {"code link, both sides", row("41010", 0, 2, 1), {4}, {0}},
        {"FlgH 20 links by code", row("42100", 0, 2, 0, 0, 0, 20), {1}, {}},
        {"a link number without lines", row("42100", 0, 2, 0, 0, 0, 21), {}, {}},
        {"no line of the code", row("41999", 0, 2, 1), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FundLink link = fundLink(c.account, lines);
        EXPECT_EQ(link.payment, c.payment);
        EXPECT_EQ(link.receipt, c.receipt);
    }
}

// Account codes are five ASCII digits not starting with 0; full-width digits, other lengths and
// letters fail. The special fund codes are accepted, while -0013 is not, so not every
// dash-prefixed four-digit code qualifies; the empty string is neither.
TEST(ChartModel, AccountCodes) {
    struct Case {
        const char* code;
        bool account;
        bool special;
    };
    const Case cases[] = {
        {"10000", true, false},  {"99999", true, false},  {"01000", false, false},
        {"1000", false, false},  {"100000", false, false}, {"1000a", false, false},
        {"１００００", false, false}, {"#0020", false, true}, {"#1020", false, true},
        {"-1011", false, true},  {"-0012", false, true},  {"-0013", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(isAccountCode(QString::fromUtf8(c.code)), c.account);
        EXPECT_EQ(isSpecialFundCode(QString::fromUtf8(c.code)), c.special);
    }
    // The message matches the chart check's finding for a code with a leading zero.
    EXPECT_EQ(accountCodeMessage(),
              QStringLiteral("科目コードは先頭が0でない5桁の数字で入力してください。"));
}
