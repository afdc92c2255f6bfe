#pragma once
// The budget statements print (予算書印刷): the activity and funds budgets of this year or the next
// and the personnel-cost breakdown, read straight from the current department's rows of Mkamoku /
// Mkamoku2 in the data folder. The screen declares its options here and hands them, with the
// statement, the "前年度予算を表示しない" tick and the print date, to the set-up functions, which
// return a report ready for the preview.
#include "core/print/PrintConventions.h"
#include "statements/kessan/ActivityStatement.h"
#include "statements/kessan/StatementPrint.h"

#include <QDate>
#include <QStringList>

#include <array>
#include <optional>

namespace pel::core {
class TDM;
}

namespace pel::statements {

inline constexpr int kRegYosanPForm = 203;

// The statement choice (RadioGroup3).
enum BudgetItem {
    BudgetActivity = 0,      // this year's activity budget (Mkamoku)
    BudgetFunds = 1,         // this year's funds budget (Mkamoku2)
    BudgetActivityNext = 2,  // next year's activity budget
    BudgetFundsNext = 3,     // next year's funds budget
    BudgetPersonnel = 4,     // personnel lines of the funds chart, this year
    BudgetPersonnelNext = 5  // the same, next year
};
QStringList budgetStatementItems(const QString& activityTitle, const QString& fundsTitle);

// The options of the screen (Regist row 203). Names are the slots: P1 … P13, S1, S2, S4, and
// StartPage for the first page number, which is not kept.
std::vector<pel::core::print::OptionSpec> budgetPrintOptions();

// The option declarations both budget prints build theirs from.
namespace budgetopt {
pel::core::print::OptionSpec choice(const char* name, const char* caption, const QStringList& items, int design, int slot);
pel::core::print::OptionSpec edit(const char* name, const char* caption, const char* caption2, const char* design, int slot,
                                  int maxLength);
QStringList doNot();      // "する", "しない"
QStringList doNotWide();  // "す　る", "しない"
QStringList levels();     // "すべて印刷", "小科目を除く", "準大科目以上", "大科目以上"
QStringList zeros();      // "０にする", "空白にする"
QStringList notes();      // "あり", "なし"
}  // namespace budgetopt

// What BuildBudgetFilter reads, as item indexes.
struct BudgetFilterOptions {
    int zeroRows = 0;  // "０円科目の印刷": 0 する, 1 しない
    int majors = 0;    // "大科目の印刷": 0 する, 1 しない
    int level = 0;     // "小科目の印刷": 0 すべて印刷, 1 小科目を除く, 2 準大科目以上, 3 大科目以上
};
BudgetFilterOptions budgetFilterOptions(const pel::core::print::OptionValues& o);

// The row filter (SQLite over Mkamoku / Mkamoku2, flags with NULL as 0). Kind 1 compares with the
// previous year (items 0 and 1), kind 2 with the next (items 2 and 3). The reserve line (FlgG 991)
// is added after an unbracketed "or", so in the statements' SQL it prints whenever its 当初予算 or
// its comparison amount is not 0, whatever its other flags and the level option say.
QString BuildBudgetFilter(int kind, int item, const BudgetFilterOptions& o);

// The level part of the filters over the department charts by "小科目の印刷": all, no minor
// accounts (FlgE 1) or FlgG 510 lines, semi-major and up, major and up.
QString budgetLevelPart(int level);

// The statement rows of print Ａ / Ｂ (items 0 to 3) with the department bound as the one
// parameter.
QString budgetStatementSql(int item, const BudgetFilterOptions& o);
// The "（参考）" summary: the level-4 totals and the reserve line summed by FlgC, receipts first.
QString budgetSummarySql();
// The personnel lines (FlgG 500 to 510) of items 4 and 5, only those with an amount when
// "０円科目の印刷" is "しない".
QString budgetPersonnelSql(int item, bool zeroRows);

// The account name of the personnel breakdown: on a row with FlgA below 2 the four characters from
// the first "支出" removed, then NameAfterSlash or spread by JustifyName.
QString personnelBudgetName(const QString& name, const std::optional<int>& flgA, bool justify);

// What the screen hands to a print besides its options.
struct BudgetPrintRequest {
    int item = BudgetActivity;
    bool hidePrior = false;  // "前年度予算を表示しない"
    QDate printDate;
};

// Print Ａ of every item, print Ｂ (revision columns) of items 0 and 1, print Ａ' (sections at
// least seven lines high, vertical labels; $$wk in the work folder) of items 0 and 2. NotANumber
// when the row pitch or the font size is no whole number (nothing prepared or written then);
// nullopt for an item the print does not serve.
std::optional<StatementPrintJob> setupBudgetPrintA(const BudgetPrintRequest& req, const pel::core::print::OptionValues& o,
                                                   pel::core::TDM& dm);
std::optional<StatementPrintJob> setupBudgetPrintB(const BudgetPrintRequest& req, const pel::core::print::OptionValues& o,
                                                   pel::core::TDM& dm);
std::optional<StatementPrintJob> setupBudgetPrintA2(const BudgetPrintRequest& req, const pel::core::print::OptionValues& o,
                                                    pel::core::TDM& dm);

// The budget print table $$wk's layout after ID, code and 科目名.
std::vector<PrintColumn> budgetPrintColumns();

// The budget period of an item: 会計期首 to a year later less a day, one year later for the
// next-year items (2, 3, 5).
std::pair<QDate, QDate> budgetPeriod(const QDate& fiscalStart, int item);

// Shared by the supplementary-budget print: the calculated name (and, with notesField, cyuki) and
// the row marks of an activity statement's detail band (headings and FlgG 999 hidden, balance
// lines ruled across, the FlgL group header with its column header hidden outside the sections).
// printTable: the rows are those of $$wk (balance lines compared as text above "80000").
void setupBudgetActivityRows(pel::report::Report& r, pel::report::QuerySource& q, const QString& nameField,
                             const QString& notesField, bool justify, bool printTable);
// Places a memo the template may lack, in centimetres.
void placeColumn(pel::report::Report& r, const QString& name, double xCm, double widthCm);

}  // namespace pel::statements
