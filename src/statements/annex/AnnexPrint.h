#pragma once
// What every annex print shares: its template over one query of the table it shows, ready for the
// preview, and the period as the titles print it.
#include "core/print/PrintConventions.h"

#include <QString>

#include <memory>
#include <vector>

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

// The options of the schedules' prints: "法人名の表示", "ページ番号の表示", "様式の表示" (する /
// しない, starting at しない: the object hidden, as with no item chosen) and "ページ番号".
std::vector<pel::core::print::OptionSpec> schedulePrintOptions();

// A schedule's notes file: the data folder's `stem` + department + ".txt".
QString scheduleNotesFile(const pel::core::TDM& dm, const QString& stem);

// What the schedules' prints share: the corporation name, the page number text "- <ページ番号> -"
// and the form number each as its option asks, the form number "<form>（基準36関係）" when kijun36
// else "<form>（第36条関係）", the period, and the notes of notesFile in notesMemo, the summary
// band shown only when they hold text.
struct ScheduleObjects {
    QString form;       // the form number's memo
    QString pageMemo;   // the page number's memo
    QString notesMemo;  // the notes' memo in ReportSummary1
};
void applyScheduleOptions(pel::report::Report& r, pel::core::TDM& dm, const pel::core::print::OptionValues& o,
                          const ScheduleObjects& objects, const QString& form, bool kijun36,
                          const QString& notesFile);

}  // namespace pel::statements
