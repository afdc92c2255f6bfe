#pragma once
// The monthly summary's print: its options (kept in Regist row 210), the filter of the rows, the
// query of each table, and the list template with one column per month and 計 laid out for the
// period and the paper.
#include "core/print/PrintConventions.h"

#include <QString>

#include <memory>

namespace pel::core {
class TDM;
}
namespace pel::report {
class Report;
class QuerySource;
}  // namespace pel::report

namespace pel::books {

inline constexpr int kRegMonthlyPrint = 210;

std::vector<pel::core::print::OptionSpec> monthlyPrintOptions();

// The filter: the zero part (zeroRows "０円の科目" 0 印刷する / 1 印刷しない, majorZero "大科目の0円")
// followed by the level part ("印刷範囲" 0-3).
QString MakeWhere2(int zeroRows, int majorZero, int range);
// The SQL of a table (0 balance sheet, 1 activity statement, 2 fund statement) with the filter.
QString monthlyPrintSql(int table, const QString& where);
// StmtName of the table + "の月別増減" / "の月別累計" (mode 1) + the adjusting-voucher suffix.
QString monthlyPrintTitle(const QString& stmtName, int mode, int seiriMode);
// The width of a month column: Trunc((W - L - 80) / N) mm.
int monthColumnWidthMm(int usableWidthMm, int leftMarginMm, int columns);

struct MonthlyPrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::QuerySource> query;
    int columns = 0;   // months and 計
    int widthMm = 0;   // of each
};
// Loads the template and sets it up for the table and view with the options; the texts of the
// heading come from the work head and the shared state of dm. Numbers that are no numbers fall
// back (margin 0, pitch 5, font 9). Throws pel::report::ReportError when the template cannot be
// loaded.
MonthlyPrintJob setupMonthlyPrint(int table, int mode, const pel::core::print::OptionValues& options,
                                  pel::core::TDM& dm);

}  // namespace pel::books
