#pragma once
// The two prints of the simplified method: the summary "消　費　税　計　算" over WTBL9 and the list
// of taxed sides "消費税仕訳明細一覧表" over this method's WTBL9b, both read from the work folder
// after a run.
#include <QString>

#include <memory>

namespace pel::core {
class TDM;
}
namespace pel::report {
class Report;
class QuerySource;
}  // namespace pel::report

namespace pel::statements {

// The print choice of the simplified dialog, in the order of its radio group.
enum class SimplifiedPrint { Summary = 0, Detail = 1 };

// What the dialog's print choice prints: the template, its dataset and its SQL.
struct SimplifiedPrintPlan {
    QString templateName;
    QString title;
    QString dataSet;
    QString sql;
};
SimplifiedPrintPlan simplifiedPrintPlan(SimplifiedPrint which);

// Title, and the period of the work head as one caption in memoStart (start and end joined,
// memoEnd left as designed).
void SetTaxReportHeader(pel::report::Report& r, const QString& title, pel::core::TDM& dm);

// The loaded template with its dataset bound and the header set; ReportError when a template is
// missing.
struct SimplifiedPrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::QuerySource> query;
};
SimplifiedPrintJob prepareSimplifiedPrint(SimplifiedPrint which, pel::core::TDM& dm);

}  // namespace pel::statements
