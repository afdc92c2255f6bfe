#pragma once
// What every annex print shares: its template over one query of the table it shows, ready for the
// preview, and the period as the titles print it.
#include <QString>

#include <memory>

namespace pel::core {
class TDM;
}
namespace pel::db {
class Database;
}
namespace pel::report {
class Report;
class QuerySource;
}  // namespace pel::report

namespace pel::statements {

struct AnnexPrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::QuerySource> query;
};

// The template `name` with the dataset "frxDBDataset1" over sql on db. ReportError when the
// template is missing.
AnnexPrintJob loadAnnexPrint(const QString& name, pel::db::Database& db, const QString& sql);

// The period of the work head: the start's kind-1 caption, a line break and the end's kind-2 one.
QString annexPeriodText(pel::core::TDM& dm);

}  // namespace pel::statements
