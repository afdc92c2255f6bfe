#pragma once
// The year-end statements read from the work chart that the period run filled: the browser's tab
// queries, the balance check, the print filter of each statement, the balance sheet of the direct
// depreciation method, the reserve amounts and what each printed row shows.
#include "engine/StatementLines.h"
#include "platform/db/Currency.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace pel::db {
class Database;
}

namespace pel::statements {

using pel::db::Currency;

// The statement numbers of the print screen, the batch and the option rows.
enum Statement { BalanceSheet = 0, ActivityStatement = 1, FundsStatement = 2, PersonnelStatement = 3 };

// The message of an unbalanced year, two lines.
inline const QString kUnbalancedMessage = pel::engine::kUnbalancedStatementMessage;

// --- the browser -----------------------------------------------------------------------------------

// The SQL of the browser's four tabs (balance sheet, activity, funds, personnel).
QString browserTabSql(int tab);
// The balance sheet's rows with 翌年度繰越収支差額 under 繰越収支差額 (the engine's, shared with the
// departmental breakdown).
using pel::engine::balanceSheetRows;
// The browser's balance-sheet tab over those rows.
QString browserBalanceSheetSql(pel::db::Database& www);
// The browser's activity tab: the lines taken off the balance below it with their signs, as the
// print shows them.
QString browserActivitySql(pel::db::Database& www);

// The zero filter of "０円科目の表示" = "しない" on the first three tabs (the dataset syntax);
// empty for the personnel tab, which is never filtered.
QString browserZeroFilter(int tab);

// Drops and creates the balance-sheet print table WTBL of the work folder.
void recreateWTBL(pel::db::Database& www);

// The work tables the statements read beside the work chart of the period run: the balance-sheet
// print table WTBL, made again empty. The browser calls it when it opens and every statement
// print before it reads them, so that a print reached straight after a period run does not depend
// on the browser having been shown.
void prepareStatementTables(pel::db::Database& www);

// True when the balance sheet's and the activity statement's carry-forward lines (FlgG 110, 111;
// the last of each in code order, 0 when none) agree and the funds statement's posting lines add
// up to the same sum on both sides (FlgC 1 against FlgC 0, a NULL side counting as 0).
bool CheckStatementBalance(pel::db::Database& www);

// --- the print options -----------------------------------------------------------------------------

// The options StatementWhere reads, as item indexes of their radio groups.
struct StatementFilterOptions {
    int zeroRows = 1;     // "０円の科目": 0 印刷する, 1 印刷しない
    int level = 0;        // 0 全ての科目, 1 小科目は表示しない, 2 準大科目以上を表示, 3 大科目以上を表示
    int majorZero = 1;    // "大科目の0円": 0 大科目のみ, 1 準大科目以上, 2 印刷しない
    int zeroReserve = 0;  // " 0円の場合の予備費の印刷": 0 する, 1 しない
};

// The WHERE condition (SQLite over the work tables) of the rows a statement prints. Flags compare
// with NULL as 0; the reserve line (FlgG 991) leaves the zero filter and comes back in the
// activity and funds statements.
QString StatementWhere(int statement, const StatementFilterOptions& o);

// The direct method: WTBL holds the work chart with every "累計額" row (accumulated depreciation)
// and every "徴収不能引当金" row (the allowance for uncollectible receivables) added into the row
// before it (the asset or the receivable it is set against) and removed; empty amounts become 0
// except on headings (levels 9 and 10). Returns what was deducted at the end of the period, for
// the notes the standard asks for under a balance sheet printed so: each total as a positive
// amount, empty when the chart has no such row.
struct DeductedTotals {
    std::optional<Currency> depreciation;  // 減価償却額の累計額の合計額
    std::optional<Currency> allowance;     // 徴収不能引当金の合計額
};
DeductedTotals MakeBSTable(pel::db::Database& www);
// The note lines of those totals, in the words of the balance sheet's form:
// "減価償却額の累計額の合計額　　1,234,000円" and "徴収不能引当金の合計額　　100,000円".
QStringList deductedNotes(const DeductedTotals& t);

// The reserve amounts: minus the budget of the last FlgH 990 row of the activity chart (kamoku)
// and of the fund chart (kamoku2); nothing when a chart has none.
struct ReserveAmounts {
    std::optional<Currency> activity;
    std::optional<Currency> funds;
};
ReserveAmounts readReserveAmounts(pel::db::Database& www);

// --- what one printed row shows ----------------------------------------------------------------------

// A money field as the print reads it: empty (NULL, or blank text) stays empty.
std::optional<Currency> currencyOf(const QVariant& v);
// A flag as a whole number; empty when NULL or no number.
std::optional<int> intOf(const QVariant& v);

// A row of the work chart as the print reads it.
using RowValue = std::function<QVariant(const QString& field)>;

// The print name of an account: NameAfterSlash, then spread (JustifyName) or not.
QString printName(const QString& name, bool justify);

struct BalanceSheetRow {
    QString name;                      // Tkamokumei
    std::optional<Currency> kinA, kinB, kinC;
    std::optional<int> flgX;           // 1 assets, 2 liabilities, 3 net assets
    bool visible = true;               // MasterData1
    QString groupLabel;                // MemoGroupLabel
};
BalanceSheetRow BSQryCalcFields(const RowValue& row, bool justify);

struct FundsRow {
    QString name;
    std::optional<Currency> kin1, kin2, kin3, kin4;
    bool reserveLine = false;          // FlgG 991: two rows high, diagonal over the result
    bool visible = true;
    bool diagonalDifference = false;   // Shape4: the 998 receipt line with no difference
    bool hideZeroResult = false;       // memokin2 hides zeros
    bool hideZeroDifference = false;   // memokin3 hides zeros
    QString groupLabel;                // "支出の部" / "収入の部"
};
// reserve: the fund chart's reserve amount (readReserveAmounts().funds).
FundsRow Query2CalcFields(const RowValue& row, bool justify, const std::optional<Currency>& reserve);

struct PersonnelRow {
    QString name;
    bool total = false;                // FlgG 500: printed only in the footer
    bool visible = true;
    bool shaded = false;               // FlgA 3
};
PersonnelRow Query3CalcFields(const RowValue& row, bool justify);

}  // namespace pel::statements
