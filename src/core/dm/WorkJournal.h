#pragma once
// The work journal: the journal lines of one department (or of the members of a total department)
// in the work folder, with the department-0 lines split over the departments by the ratios of
// anbunwari.
//
// Rules for a department-0 line (FlgT 0) when department m is built:
//  - The line is apportioned by the ratio row of its debit account when that row hands out
//    anything, otherwise by the row of its credit account; it is apportioned once, never a share
//    of a share. Its amounts become m's share on both sides, and FlgW 0.
//  - A share of 0 leaves no line for m.
//  - A line that neither side can apportion (no row, or a row of zeros) keeps its full amounts,
//    labelled m, and is reported back as unapportioned.
// For a total department each line of department 0 also gets an accumulator line labelled 0 that
// holds the sum of the members' amounts.
#include "core/dm/Apportion.h"
#include "core/dm/DM.h"
#include "platform/db/Currency.h"
#include "platform/text/Progress.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pel::db {
class Database;
class Statement;
}

namespace pel::core {

// The usable ratio rows of a data folder's anbunwari by account code, as every split of a
// department-0 line reads them: rows whose ratios are all 0 (or empty) are left out, so they behave
// as no row at all; no table, no rows.
class ApportionRatios {
public:
    explicit ApportionRatios(pel::db::Database& db);
    // The row of the account code in column col of the current row of st (null: none, or NULL).
    // The row stays where it is while this object lives.
    const RatioRow* find(const pel::db::Statement& st, int col) const;
    // The row of an account code (null: none, or an empty code).
    const RatioRow* find(const QString& code) const;

private:
    std::unordered_map<std::string, RatioRow> rows_;
    mutable std::string key_;
};

struct WorkJournalSource {
    pel::db::Database* journal = nullptr;  // the data folder (or a past year's)
    QString journalTable = QStringLiteral("denpyou1");
    pel::db::Database* ratios = nullptr;   // the open year's data folder (anbunwari)
    pel::db::Database* work = nullptr;     // the work folder
    QString workTable = QStringLiteral("denpyou1");
    // Told now and then (by elapsed time) the journal lines read so far and their count, and
    // then while and after each index is made, so that a screen can move a progress bar and stay
    // painted. A stop asked for there ends the build with pel::Cancelled and the work table as it
    // was.
    pel::Progress* progress = nullptr;
    // When set, a total's journal is built from the year read in pieces (readPiece lines
    // in key order), each in a read transaction of its own on `journal` that begins with
    // readCheck, and once more after the last piece; readCheck throws to end the build (the
    // work table as it was). Between pieces the year is not held, so that another clerk's save
    // goes through during a long build, and readCheck sees that it came.
    std::function<void()> readCheck;
    // The lines of a piece read by a build with a readCheck.
    int readPiece = 10000;
};

// One department's lines. department 0 copies every line unsplit (labelled 0). replace empties the
// work table first; accumulate adds the department's amounts of department-0 lines to the
// accumulator lines (a member of a total department). One transaction on the work folder.
WorkJournalResult buildDepartmentJournal(const WorkJournalSource& src, int department, bool replace,
                                         bool accumulate);

// The journal of a total department made of these members (department 0 and repeats ignored):
// the rows of emptying the work table and building every member with accumulation, in member
// order; the journal is read once and the rows are written in key order in one transaction, so
// that their row ids follow the key. The rows are those forEachTotalJournalRow hands over, each
// department-0 line's preceded by its accumulator row (the sum of them); they are made here and
// written by one INSERT … SELECT per piece of the year (see RowFeed), the indexes afterwards.
WorkJournalResult buildTotalJournal(const WorkJournalSource& src, std::vector<int> members);

// One row of department 1 or more that the work journal of a total department holds for a journal
// line: FlgT is the department, every other value the line's own, except on the row of an
// apportioned line: the member's share on both sides (the amounts set here) and FlgW 0.
struct TotalJournalRow {
    int department = 0;
    std::optional<pel::db::Currency> debit;   // Lkingaku
    std::optional<pel::db::Currency> credit;  // Rkingaku
};
// TotalJournalVisitor (declared with the data module) is told every journal line (all columns, in
// key order) with the rows of department 1 or more that buildTotalJournal writes for it, in member
// order (often none).

// Reads the journal once, as buildTotalJournal does, and hands every line to visit with the
// member rows the total's work journal would hold for it (the department-0 accumulator rows are
// left out); nothing is written. For callers that need those rows only once (the consumption-tax
// run of a total department). rows of the result counts the member rows handed over; the
// unapportioned lines are the build's.
WorkJournalResult forEachTotalJournalRow(const WorkJournalSource& src, std::vector<int> members,
                                         const TotalJournalVisitor& visit);

// Whether forEachTotalJournalRow holds the year in the journal connection's cache while it reads,
// as buildTotalJournal does (the year is read in key order, seldom the order of its pages), up to
// 30 MiB where the build holds up to 256 MiB. On by default; the benchmarks turn it off to weigh
// its memory against its time.
void setVisitCachesWholeYear(bool on);
// The memory the journal connection's page cache held as the last forEachTotalJournalRow ended
// (its cache at its largest), in bytes; 0 without the cache (for the benchmarks).
qint64 lastVisitCacheBytes();

}  // namespace pel::core
