#pragma once
// The departmental breakdown's print: the ten statements of the breakdown tables (utiwake,
// utiwake2) with one amount column per printed department and the total column, sharing the
// width of the page. Its options (kept in Regist row 205), the filter of the rows, which
// department columns print, the column layout, the rows each statement prepares in the print
// copies Wutiwake / Wutiwake2, and the template set up for one print.
#include "core/deptsel/BumonHierarchy.h"
#include "core/print/PrintConventions.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>
#include <vector>

namespace pel::core {
class TDM;
struct SharedState;
}
namespace pel::db {
class Database;
}
namespace pel::report {
class DataSource;
class MemoryTable;
class QuerySource;
class Report;
}  // namespace pel::report

namespace pel::books {

inline constexpr int kRegBreakdownPrint = 205;
// Column slots of the templates: header memos Memo3 …, amount memos Memo34 …, block totals Memo65 ….
inline constexpr int kBreakdownSlots = 30;
// The first department column of the breakdown tables.
inline constexpr int kFirstDeptField = 8;

// The ten statements (RadioGroup3 / the screen's tab index).
enum BreakdownChoice : int {
    BdBalanceSheet = 0, BdActivity = 1, BdFunds = 2, BdPersonnel = 3,
    BdActivityBudget = 4, BdFundsBudget = 5, BdPersonnelBudget = 6,
    BdActivityNext = 7, BdFundsNext = 8, BdPersonnelNext = 9,
};
inline constexpr int kBreakdownChoices = 10;
QStringList breakdownChoiceItems();

// The breakdown's messages of a print that cannot be laid out.
inline const QString kMsgNoDeptColumn = QStringLiteral("印刷する部門がありません。");
inline const QString kMsgTooManyDeptColumns = QStringLiteral("印刷できる部門は３０列までです。");
inline const QString kMsgDeptColumnsTooWide =
    QStringLiteral("用紙の幅に部門の列が入りません。用紙、向き、左余白を見直してください。");

// A print that is refused before the preview (its message for the user).
class BreakdownRefused : public std::runtime_error {
public:
    explicit BreakdownRefused(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

std::vector<pel::core::print::OptionSpec> breakdownPrintOptions();

// The filter of the master query: zeroRows "０円の科目" (0 印刷する, 1 印刷しない), majorZero
// "大科目の0円" (0 大科目のみ, 1 準大科目以上, 2 印刷しない), range "印刷範囲" (0 … 3).
QString LevelWhere(int zeroRows, int majorZero, int range);

// SetDeptColumns: the positions k (0 … colCount − 1) of the department columns that print, from
// the names of the query's fields 8 + k ("部門<code>"): not printed when the department of that
// code has F3 = 1 or F4 >= 100, or when the field is missing.
std::vector<int> SetDeptColumns(const QStringList& queryFields, int colCount,
                                const std::vector<pel::core::deptsel::BumonRow>& bumon);

// The column layout of P printed columns: usable width W of the paper, Wc = Trunc((W − (L + 80)) ÷ P),
// column j at (Wc × j + 70) mm, the table's right edge X = Wc × P + 70. Refuses P = 0, P > 30 and a
// width of 0 or less (BreakdownRefused).
struct BreakdownLayout {
    int W = 0, Wc = 0, P = 0;
    int x(int j) const { return Wc * j + 70; }
    int right() const { return Wc * P + 70; }
};
BreakdownLayout breakdownLayout(bool a3, bool landscape, int leftMarginMm, int printed);

QString breakdownTitle(int choice);
// The form number printed when "様式の表示" is "する" (empty for the choices without one).
QString breakdownFormNumber(int choice);
// The statements run on the work database (one transaction) before the print: the rows of the
// chosen statement into Wutiwake or Wutiwake2 (empty for choices 5 and 8, which read utiwake2).
QStringList breakdownPreparedSql(int choice);
// "Select * From … where " + filter + " Order By …". The balance sheet reads balanceSheetRows:
// Wutiwake, or the rows that lay 翌年度繰越収支差額 out under 繰越収支差額 (the print's choice).
QString breakdownMasterSql(int choice, const QString& filter,
                           const QString& balanceSheetRows = QStringLiteral("Wutiwake"));
// The block totals of the activity statements (choices 1, 4, 7): FlgC and one sum per department
// column, named after the column; printA: print A' (FlgA = 4 only).
QString breakdownSumSql(int choice, const QStringList& deptFields, bool printA = false);
// Template of a choice (frxReportBS, frxReport3, frxReport3B, frxReportCF, frxReport2), by full name.
QString breakdownTemplate(int choice, bool printA);
bool isActivityChoice(int choice);

// The account name printed in Memo33 for a row.
struct BreakdownNameRow {
    QString code, name;
    int FlgA = 0, G2 = 0;
};
QString breakdownRowName(int choice, const BreakdownNameRow& row, bool justify);

// The captions of the period: c 0 at the end date " 現在" and no end caption; 7 … 9 one year on.
struct BreakdownPeriod {
    QString start, end;
};
BreakdownPeriod breakdownPeriod(int choice, const QDate& from, const QDate& to, const pel::core::TDM& dm);

// Print A': the rows of the filtered statement in code order with blank rows (FlgA −1, name "  ")
// before each block total (FlgA 4) that has fewer than seven rows of FlgA below 4 since the last
// one, and the characters of the vertical section headings (fields "G1moji", "G3moji"). Read from
// Wutiwake as prepared; nothing is written.
std::shared_ptr<pel::report::MemoryTable> printARows(pel::db::Database& www);

struct BreakdownPrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::QuerySource> query;   // the master query (null for print A')
    std::shared_ptr<pel::report::DataSource> master;   // what frxDBDataset2 reads
    std::shared_ptr<pel::report::QuerySource> sums;    // frxSum (choices 1, 4, 7)
    std::vector<int> printed;                          // column positions printed
    BreakdownLayout layout;
    QString masterSql;
};

// Button1Click (printA false) or Button4Click (printA true, choices 1, 4, 7): checks the line
// spacing (NotANumber), prepares the rows in the work database in one transaction, decides the
// printed columns and lays the template out. BreakdownRefused when no layout fits;
// pel::report::ReportError when the template cannot be loaded.
BreakdownPrintJob setupBreakdownPrint(int choice, bool printA, const pel::core::print::OptionValues& options,
                                      pel::core::TDM& dm);

}  // namespace pel::books
