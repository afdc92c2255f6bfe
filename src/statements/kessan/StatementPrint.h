#pragma once
// The statement print screen's logic: its option list (one Regist row per statement, 1000 + the
// statement), and the single print of the balance sheet, the funds statement and the personnel
// statement over the work chart, ready for the preview.
#include "core/print/PrintConventions.h"
#include "statements/kessan/StatementData.h"

#include <QFont>

#include <memory>
#include <optional>

namespace pel::core {
class TDM;
}
namespace pel::report {
class Report;
class QuerySource;
}  // namespace pel::report

namespace pel::statements {

inline constexpr int kRegKessansyoPForm = 1000;

// The statement choice's items.
QStringList statementChoiceItems();
// The option controls of the screen.
std::vector<pel::core::print::OptionSpec> statementPrintOptions();
// The filter options StatementWhere reads from the controls' values.
StatementFilterOptions filterOptions(const pel::core::print::OptionValues& o);

// What lives beside the options while the program runs: the font of the font dialog (when one
// was chosen) and the reserve amounts read when the screen first opened.
struct StatementPrintState {
    std::optional<QFont> chosenFont;
    ReserveAmounts reserves;
};

struct StatementPrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::QuerySource> query;
    // Filled by the row hooks while the report prepares; the rows are those of the query.
    std::shared_ptr<StatementPrintState> state;
};

// The single print "印　刷　Ａ" of a statement: the work copies Wkamoku / Wkamoku2, the statement's
// SQL, its row marks and the template set up by the options; the activity statement (1) prints its
// table $$wk with the filler rows, the vertical labels and the reference table. NotANumber when
// the row pitch or the font size is no whole number (nothing prepared then); ReportError when a
// template is missing; nullopt for an unknown statement.
// headingLayout: "印　刷　Ａ'" of the activity statement, the section names as group headings
// over the print copy Wkamoku (created from the chart's layout when no print made it before).
std::optional<StatementPrintJob> setupStatementPrint(int statement, const pel::core::print::OptionValues& o,
                                                     const StatementPrintState& state, pel::core::TDM& dm,
                                                     bool headingLayout = false);

// "印　刷　Ｂ" of the balance sheet (0) or the activity statement (1): the statement's accounts,
// filtered as the statement print, each followed by all its sub-accounts ("*  " + name), zeros
// printed as "0". A left margin that is no number prints with 0 mm; NotANumber for a row pitch or
// font size that is no whole number; nullopt for the other statements.
std::optional<StatementPrintJob> setupSubAccountPrint(int statement, const pel::core::print::OptionValues& o,
                                                      pel::core::TDM& dm);

}  // namespace pel::statements
