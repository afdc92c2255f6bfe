#pragma once
// The vocabulary of the chart of accounts: what the classification flags of `kamoku`, `kamoku2`
// and `kamoku3` mean, written once for every screen and stage that tests them.
//
// Every flag is a small integer column that may be NULL. NULL counts as 0 in every flag test
// (flagValue); the one exception is the level filter "FlgA is not null" of the statement and
// budget lists, which leaves a row without a level out of those lists (hasLevel).
#include <QString>
#include <QVariant>

#include <optional>

namespace pel::chart {

// AccountLevel (`FlgA`).
enum AccountLevel : int {
    LevelPosting = 0,            // 仕訳科目: the only level vouchers, pickers and sub-accounts take
    LevelMiddleTotal = 1,        // 中科目計: its small accounts (FlgE 1) that follow it
    LevelSemiMajorTotal = 2,     // (大)科目計: posting rows after it up to the next level 2-8
    LevelMajorTotal = 3,         // 大科目計: posting rows after it up to the next level 3-8
    LevelBlockTotal = 4,         // 資産合計, 収入合計 …: posting rows since the previous level 4-8
    LevelGrandTotal = 5,         // 借方合計 / 貸方合計: left out of budget and statement lists
    LevelTotal6 = 6,             // difference total since the previous level 6-8
    LevelTotal7 = 7,             // difference total since the previous level 8
    LevelTotal8 = 8,             // difference total from the start of the statement
    LevelSubsectionHeading = 9,  // no amounts
    LevelSectionHeading = 10,    // no amounts
    LevelActivityDifference = 11,  // kamoku3 only: difference line of the activity-section statement
    LevelRunningTotal = 51,      // revenue and expenditure rows since the previous level 51 or 6-8
};

// StatementKind (`FlgB`). School charts use 1 and 2; 3, 4 and 6 are the further activity-type
// sections of other corporation kinds, listed with 2 wherever activity accounts are listed.
enum StatementKind : int {
    StatementBalanceSheet = 1,
    StatementIncomeExpenditure = 2,
    StatementSection3 = 3,
    StatementSection4 = 4,
    StatementSection6 = 6,
};

// AccountSide (`FlgC`); on `kamoku2` 0 is a payment line and 1 a receipt line, on `kamoku3` the
// sign of the line in the differences (1 plus, 0 minus).
enum AccountSide : int {
    SideDebit = 0,
    SideCredit = 1,
};
inline constexpr int PaymentLine = SideDebit;
inline constexpr int ReceiptLine = SideCredit;

// Role codes of `FlgG`.
namespace role {
inline constexpr int FundAccount = 1;            // 資金科目: cash book and slips work on these
inline constexpr int MirrorSource2 = 2;          // 2, 3, 4 accumulate into the row of 12, 13, 14
inline constexpr int MirrorSource3 = 3;
inline constexpr int MirrorSource4 = 4;
inline constexpr int MirrorTarget12 = 12;
inline constexpr int MirrorTarget13 = 13;
inline constexpr int MirrorTarget14 = 14;
inline constexpr int BlueMonthly11 = 11;         // shown in blue; a special posting of the monthly summary
inline constexpr int BlueMonthly920 = 920;
inline constexpr int MonthlySpecialFirst = 901;  // 901-926: special postings of the monthly summary
inline constexpr int MonthlySpecialLast = 926;
inline constexpr int PairSource30 = 30;          // 31 (41, 61) takes the figures of 30 (40, 60)
inline constexpr int PairTarget31 = 31;
inline constexpr int PairSource40 = 40;
inline constexpr int PairTarget41 = 41;
inline constexpr int PairSource60 = 60;
inline constexpr int PairTarget61 = 61;
inline constexpr int CarryBalanceSheet = 110;    // 繰越収支差額 of the balance sheet
inline constexpr int CarryNextYear = 111;        // 翌年度繰越収支差額 of the activity statement
inline constexpr int CarryPreviousYear = 112;    // 前年度繰越収支差額 of the activity statement
inline constexpr int CarryOld118 = 118;          // carry-forward lines of the older layout
inline constexpr int CarryFooter119 = 119;
inline constexpr int CarryOld120 = 120;
inline constexpr int CarryOld1181 = 1181;
inline constexpr int CarryOld1201 = 1201;
inline constexpr int CarryLine9921 = 9921;
inline constexpr int TakesFrom131 = 130;         // figures from the 131 row, credit minus debit
inline constexpr int GivesTo130 = 131;
inline constexpr int EngineCopyFirst = 150;      // 150-153: figures taken from other rows
inline constexpr int EngineCopyLast = 153;
inline constexpr int NotInFundStatements = 200;
inline constexpr int PersonnelTotal = 500;       // 人件費支出内訳表: the total
inline constexpr int PersonnelFirst = 501;       // 501-510: its lines
inline constexpr int PersonnelLast = 510;
inline constexpr int PersonnelSmall = 510;       // hidden with the small accounts
inline constexpr int Reserve = 991;              // 予備費
inline constexpr int AlwaysPrinted = 992;
inline constexpr int OpeningFunds = 998;         // 前年度繰越支払資金
inline constexpr int NotPrinted = 999;
}  // namespace role

// Link numbers and role codes of `FlgH`.
namespace fundlink {
inline constexpr int WageLedgerLine = 1;         // on fund lines: listed by the wage ledger
inline constexpr int Funds = 10;                 // 現金預金: feeds "#0020" and "#1020"
inline constexpr int Receivable = 11;            // 未収入金 → "-1011"
inline constexpr int Prepaid = 12;               // 前払金 → "-0020"
inline constexpr int Payable = 13;               // 未払金 → "-0011"
inline constexpr int Advance = 14;               // 前受金 → "-1020"
inline constexpr int NotesPayable = 18;          // 手形債務 → "-0012"
inline constexpr int FundsNegative = 20;         // second fund group, subtracted from the funds
inline constexpr int LinkThreshold = 20;         // above: a link number, not a code link
inline constexpr int CreditMinusDebit6 = 100;
inline constexpr int NotPicked = 130;
inline constexpr int LongTermBorrowing = 210;
inline constexpr int ShortTermBorrowing = 220;
inline constexpr int PersonnelNotPrinted = 510;
inline constexpr int PrintedAnyLevel = 800;
inline constexpr int ReserveUsed = 990;
inline constexpr int OptionalBreakdown = 999;
}  // namespace fundlink

// The special `kamoku2.code` values of the fund-balance and adjusting lines.
namespace fundcode {
inline const QString ClosingFunds = QStringLiteral("#0020");      // 翌年度繰越支払資金
inline const QString OpeningFunds = QStringLiteral("#1020");      // 前年度繰越支払資金
inline const QString ClosingReceivable = QStringLiteral("-1011");  // 期末未収入金
inline const QString OpeningAdvance = QStringLiteral("-1020");     // 前期末前受金
inline const QString ClosingPayable = QStringLiteral("-0011");     // 期末未払金
inline const QString ClosingNotes = QStringLiteral("-0012");       // 期末手形債務
inline const QString OpeningPrepaid = QStringLiteral("-0020");     // 前期末前払金
}  // namespace fundcode

// The `kamoku3` line whose figure is receipts less payments of the fund lines tied to it
// (教育活動's 調整勘定等); every other line takes the plain sum.
inline constexpr int AdjustmentLineId = 170;

// ---- flag reads -----------------------------------------------------------------------------

// A flag as every test reads it: NULL (or anything that is not a number) counts as 0.
int flagValue(const QVariant& v);
// The flag, or nothing when it is NULL (blank FlgF: outside the tax; blank FlgA: no level).
std::optional<int> flagOrNull(const QVariant& v);
// "FlgA is not null": the row takes part in the statement and budget lists.
bool hasLevel(const QVariant& flgA);
// A flag as the budget and opening-balance screens compare it: as text, NULL reading as the empty
// text, so that "" < "0" < "1" < "10" < "3" < "8" < "9" (a level-10 heading compares below
// level 3 and does not end a level-2/3 sum there).
QString flagText(const QVariant& v);
// The text comparison those screens make: negative, 0 or positive.
int compareFlagText(const QString& a, const QString& b);

// ---- levels -----------------------------------------------------------------------------------

bool isPostingLevel(int level);
// Levels 1-3 stand before their members.
bool totalBeforeMembers(int level);
// Levels 4-8 and 51 stand after their members.
bool totalAfterMembers(int level);
bool isTotalLevel(int level);  // 1-8 and 51
bool isHeadingLevel(int level);  // 9, 10: never end a total's range
// Level 6-8: the difference totals, credit-side members add and debit-side members subtract.
bool isDifferenceLevel(int level);

// Activity-type statement kinds (2, 3, 4, 6), the ones the activity lists take.
bool isActivityKind(int kind);

// ---- account codes -------------------------------------------------------------------------

// An account code: five digits without a leading zero ("10000" … "99999").
bool isAccountCode(const QString& code);
// What the chart editor and tools say when a code is not one.
QString accountCodeMessage();
// The codes a fund line may carry besides account codes: the fund-balance and adjusting lines.
bool isSpecialFundCode(const QString& code);

}  // namespace pel::chart
