#pragma once
// A seeded synthetic fiscal year for the benchmarks: the data folder's tables (created by the
// program's own creation script) filled with a chart, departments, their copies, ratios and a
// journal of valid voucher shapes. The same seed gives the same year.
//
// Shape of the default year: 200,000 journal lines (about 3.5 per voucher); about 1,000 accounts
// with levels, sections and subsections, fund links by code and by FlgH, mirror roles and the
// carry-forward rows; about 3,000 sub-accounts and 450 fund lines; 41 departments (the
// corporation row, 6 totals, 34 input departments) with their chart copies; 10 % of the lines
// entered for department 0 on apportioned accounts (each over about 20 departments), 5 %
// adjusting, 2 % unsettled, 1 % internal-transaction lines; descriptions drawn from about 2,000
// texts, each account using a few of them, half of them with a "／" label.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace pel::db {
class Database;
}
namespace pel::core {
class TDM;
struct SharedState;
}

namespace pel::bench {

// A benchmark's scratch folder (its years, work folders, copies and files), removed when it goes
// and also when the benchmark ends early: on std::exit after a failed step and on an exception
// nothing caught. A failed run that left its year behind would leave the next runs less disk (a
// year of 2,200,000 lines with its work folder takes gigabytes). Ends the benchmark, saying so,
// when the folder cannot be made.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Copies the file `from` to `to`; ends the benchmark, saying so, when the copy cannot be made
// whole (a full disk): a copy that is not there would be timed, or repaired, as if it were.
void copyFile(const QString& from, const QString& to);

struct YearOptions {
    int lines = 200'000;
    unsigned seed = 20240401;
    // Consumption-tax categories: this many voucher sides in five carry a category (0 to 12, set
    // after the journal is drawn, so the rest of the year stays the same), and the revenue and
    // expenditure accounts a tax class. 0 leaves the journal without categories.
    int taxSidesInFive = 0;
};

struct Year {
    std::vector<int> inputs;  // codes of the input departments
    std::vector<int> totals;  // codes of the total departments (level 1)
    int journalLines = 0;
    int accounts = 0;
    int fundLines = 0;
    int subAccounts = 0;
};

// Creates the data folder's tables in aaa and fills them. One transaction.
Year generateYear(pel::db::Database& aaa, const YearOptions& options = {});

// The year in the data folder "2024" and the work tables in "WKData" under programDir, both bound
// to the data module (whose apportionment warnings are turned off); prints a line about the year.
Year prepareYear(pel::core::TDM& dm, const QString& programDir, const YearOptions& options = {});

// The year prepareYear left under programDir opened again by another data module (another
// process of the benchmark, whose memory is measured apart).
void openYear(pel::core::TDM& dm, const QString& programDir);

// Makes the corporation total (department 0) current, as department selection leaves it (its
// members marked by deptsel::buildHierarchy beforehand).
void makeCorporationTotalCurrent(pel::core::SharedState& st);

// The corporation total made current as the main menu makes it: department selection, then the
// member dialog's 実行 with the members it opens with. False when the choice was not saved.
bool selectCorporationTotalAsTheMenuDoes(pel::core::TDM& dm);

// Read the data folder's journal once in key order with the bare SQLite C API and insert `rows`
// rows of the work journal's layout (spread over the journal lines) into a fresh table in
// floorFolder, in one transaction. CPU seconds (processCpuSeconds).
double journalFloorSeconds(const QString& dataFile, const QString& floorFolder, qint64 rows);

// What SQLite itself takes to write a work journal, the least any build of one must do: the rows
// of the one in workFile (table denpyou1) copied in key order into a fresh file's table of the
// same layout, then its indexes made, in one transaction. CPU seconds.
double workJournalFloorSeconds(const QString& workFile, const QString& floorFolder);

// The same for other work tables: reads every row of each named table of workFile once and
// inserts as many rows of the same layout into floorFolder, in one transaction. CPU seconds.
double tableFloorSeconds(const QString& workFile, const QString& floorFolder,
                         const std::vector<QString>& tables);

// The least a statements run of a total department must compute: one GROUP BY over the data
// folder's journal summing every account's debits and credits of the member departments, with each
// department-0 line split over the members by the per-mille ratios of its debit account's row (of
// its credit account's when the debit account has none), the share posted on both sides, as the
// work journal splits them. Bare SQLite C API on a read-only connection; the ratio rows are
// unpivoted into a temporary table inside the time. Returns CPU seconds (processCpuSeconds);
// *accounts (when given) gets the rows of the result.
double apportionedGroupByFloorSeconds(const QString& dataFile, const std::vector<int>& members,
                                      qint64* accounts = nullptr);

// The journal of the data folder written for the `ledger` command-line tool: one transaction per
// voucher line, one posting per side, accounts by department and code. Returns the transactions
// written, -1 when the file cannot be written whole.
qint64 writeLedgerJournal(pel::db::Database& aaa, const QString& file);

// The `ledger` tool's balance report over the aaa journal written as above, timed.
struct LedgerRun {
    bool installed = false;
    qint64 transactions = 0;
    double seconds = 0;     // wall
    double cpuSeconds = 0;  // user and system time of the tool's process
    int exitCode = 0;
};

// CPU time (user and system) this process has used so far, in seconds: on a machine busy with
// other work, wall time would measure that work and the disk's queue too.
double processCpuSeconds();
// The CPU seconds fn takes.
double cpuSecondsOf(const std::function<void()>& fn);

// Two sides of a ratio, each the least CPU time of its rounds.
struct Least {
    double ours = 1e300;
    double floor = 1e300;
    double ratio() const { return ours / floor; }
};
// `rounds` rounds of each side (each returns its CPU seconds), the two taken in turn (ours first
// in even rounds, the floor first in odd ones): a busy machine's slow spell weighs on one round
// of one side, not on the figure, while work twice as slow is twice as slow in every round.
Least leastInTurn(int rounds, const std::function<double()>& ours, const std::function<double()>& floor);

// The peak resident memory of this process's own address space so far (VmHWM), in MiB.
double peakMiB();
// Sets the peak back to what the process holds now, so that peakMiB() afterwards is the peak of
// what runs after; false where the system cannot.
bool resetPeak();
// This program run again with `args` (a fresh address space, so that its peak is its own); its
// standard output. Exits the benchmark when it fails.
QByteArray runThisProgram(const QStringList& args);
LedgerRun runLedgerBalance(pel::db::Database& aaa, const QString& folder);
// Whether the `ledger` tool (or another that reads its journals, such as `hledger`) is installed.
bool ledgerInstalled(const char* program = "ledger");
// One balance report of the tool over a journal written by writeLedgerJournal: the CPU seconds
// (user and system) of the tool's own process, -1 when it failed. Taken round by round beside
// ours, so that both sides are the least of their rounds in CPU time.
double ledgerBalanceCpuSeconds(const QString& journalFile, const char* program = "ledger");

}  // namespace pel::bench
