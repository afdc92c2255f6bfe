#pragma once
// The trial-balance print: the option list (kept in Regist row 202), the filters and the SQL of
// each print and view, the template that prints it and the title.
#include "core/print/PrintConventions.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace pel::books {

inline constexpr int kRegTrialBalancePrint = 202;

// The views (the report choice / the trial balance's tabs).
enum View { BalanceSheet = 0, Activity = 1, Funds = 2, ActivityPriorYear = 3 };
inline const QStringList kViewNames = {QStringLiteral("貸借対照表"), QStringLiteral("事業活動収支計算書"),
                                       QStringLiteral("資金収支計算書"),
                                       QStringLiteral("事業活動収支計算書(前年対比)")};

// The option controls of the screen, by the names the options are read with.
std::vector<pel::core::print::OptionSpec> trialBalancePrintOptions();

// The filters. zeroRows: "０円の科目" index (0 印刷する, 1 印刷しない); majorZero: "大科目の0円"
// (0 印刷する, 1 印刷しない); range: "印刷範囲" index.
QString ZeroWhere(int view, int zeroRows, int majorZero, int range);
QString ZeroWhereSub(int zeroRows);
QString CountWhere(int zeroRows);

enum class PrintKind { A, B, C };
// What one print button prints for a view: the template, its master and detail SQL, the number
// of amount memos, whether Child1 shows, and the margin text the print uses in place of the
// edit's (views 1–3 of print A print at 10 mm). Nothing for B and C outside views 0 and 1.
struct PrintPlan {
    QString templateName;  // under reports/, as Report::loadNamed takes it
    QString masterDataSet;
    QString masterSql;
    QString detailDataSet;  // empty: none
    QString detailSql;
    int memoCount = 0;
    std::optional<bool> child1;
    std::optional<QString> marginText;
};
std::optional<PrintPlan> planPrint(PrintKind kind, int view, int zeroRows, int majorZero, int range);

// "試算表（" + view name + suffix + "）".
QString trialBalanceTitle(int view, int seiriMode);
// The left margin printed: the text as a number, 19 when it is none, at most 19.
int trialBalanceLeftMargin(const QString& text);

}  // namespace pel::books

namespace pel::db {
class Database;
}
namespace pel::report {
class Report;
class QuerySource;
}  // namespace pel::report

namespace pel::books {

// A print set up and ready to be shown: the template with its options applied and its queries.
struct TrialBalancePrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::QuerySource> master;
    std::shared_ptr<pel::report::QuerySource> detail;
};
// Loads the template of the print and view, builds its queries on the work folder and applies the
// options (zero display, title, period, margin, pitch, font size, page number, shading). Nothing
// for B and C outside views 0 and 1. Throws core::print::NotANumber when the row pitch or the font
// size is no whole number (nothing is printed), pel::report::ReportError for a template that
// cannot be loaded.
std::optional<TrialBalancePrintJob> setupTrialBalancePrint(PrintKind kind, int view,
                                                           const pel::core::print::OptionValues& options,
                                                           int seiriMode, pel::db::Database& www);

}  // namespace pel::books
