#pragma once
// The print of the funds statement by activity section over the work kamoku3: every total and
// heading line and each detail line that is not 0, the section headings in the group headers, the
// names indented by FlgM and a blank line after each level-4 total of 0.
#include <memory>

namespace pel::core {
class TDM;
}
namespace pel::report {
class Report;
class QuerySource;
}  // namespace pel::report

namespace pel::statements {

struct KatudoShikinPrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::QuerySource> query;
};

// The template with its row hooks and the period, ready for the preview. ReportError when the
// template is missing.
KatudoShikinPrintJob setupKatudoShikinPrint(pel::core::TDM& dm);

}  // namespace pel::statements
