#pragma once
// The data module: created first at start-up and kept until the program ends. It owns the four
// databases (program folder HM, the open fiscal year AAA, the work folder WWW, a past year BBB),
// the report-header dataset and the shared state of the program, and it holds the routines that
// move the current department's data between the data folder and the work folder.
//
// The program reaches the one data module through DM(); the start-up creates a TDM and installs
// it. A test builds its own TDM (on a temporary program folder) and installs it with ScopedDM, so
// tests never share state.
#include "core/dm/DateCaptions.h"
#include "core/dm/Period.h"
#include "platform/text/Progress.h"
#include "core/dm/SharedState.h"
#include "platform/ui/Message.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace pel::db {
class Database;
class Dataset;
class Statement;
}  // namespace pel::db

namespace pel::core {

struct WorkJournalSource;
struct TotalJournalRow;
// A journal line with the member rows a total's work journal holds for it (see WorkJournal.h).
using TotalJournalVisitor =
    std::function<void(const pel::db::Statement& line, const std::vector<TotalJournalRow>& rows)>;

// A department-0 journal line that the work journal could not split over the departments: neither
// its debit nor its credit account has a ratio row with a ratio above 0. It is kept with its full
// amounts (labelled with the department being built) and reported to the user.
struct UnapportionedLine {
    int SNo = 0;
    int Sub_No = 0;
    QDate hizuke;
    QString Lcode;
    QString Rcode;
    bool operator==(const UnapportionedLine&) const = default;
};

// What a work-journal build did.
struct WorkJournalResult {
    int rows = 0;  // rows written to the work journal
    std::vector<UnapportionedLine> unapportioned;
};

class TDM {
public:
    // DMCreate. programDir: the program folder (the current directory at start when empty). The
    // program-folder database HM is bound to it; AAA and WWW stay unbound until DataPath.
    explicit TDM(const QString& programDir = QString());
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    SharedState& state() { return state_; }
    const SharedState& state() const { return state_; }

    // --- databases ------------------------------------------------------------------------------
    pel::db::Database& HM();   // program folder: headM, Regist, PathRec
    pel::db::Database& AAA();  // data folder of the open fiscal year
    pel::db::Database& WWW();  // work folder "WKData" under the program folder
    pel::db::Database& BBB();  // a past year's data folder (same-period comparison)
    bool isDataBound() const;  // AAA and WWW are bound (DataPath ran)
    bool isPastYearBound() const;

    // Binds AAA to DataPathName and WWW to WorkPath (set by the caller; WorkPath defaults to
    // ProgramDir + "/WKData/"), creating the folders when missing. A relative path is taken from
    // the program folder. SeiriMode and MikessaiFlg go back to 0; the shared datasets are closed.
    void DataPath();
    // Binds BBB to a past year's data folder, read-only; an empty folder unbinds it.
    void bindPastYear(const QString& folder);
    // Closes AAA, WWW and BBB (the data folder is about to change or be copied).
    void closeData();

    // The one-time conversion of apportionment ratios from per cent to per mille, run at the end
    // of every opening of the data folder. Returns true when it converted.
    bool anbunrituhenkou();

    // --- the period ----------------------------------------------------------------------------
    // The period of the work folder: what the last run (or setWorkPeriod) set. Until one does after
    // the work folder was bound, the dates the work head holds from an earlier session.
    const Period& period();
    // Makes p the period; the caller has written the work head's dates (setWorkPeriod, runPeriod).
    void setPeriod(const Period& p);
    // The work head was rewritten as a whole row (department selection copies the year's head
    // into it): the period is taken from it again at its next use, as made by no run.
    void forgetPeriod() { periodKnown_ = false; }

    // --- tax constants and date captions -------------------------------------------------------
    // Reads the year's head into SyohizeiMode, NaitoriMode, MaxGyou; shifts the simplified tax
    // codes once per folder; fills the tax tables and the statement titles.
    void ConstInitil();
    // The consumption-tax factors valid on Ddate.
    void ConstInitil2(const QDate& Ddate);
    // One date as heading text in the style of WarekiFlg (see DateCaptions.h).
    QString dspDate(const QDate& Adate, int Kubun) const;
    // Sets the display formats of the date fields of DispHead (自期日, 至期日, 会計期首) from the
    // period's dates; P = 1 words the end date as a plain date.
    void reki(int P);
    // The formats reki set last, and a field of the report header shown through them.
    const HeadDateFormats& dispHeadFormats() const { return headFormats_; }
    QString dispHeadText(const QString& field);

    // The report-header dataset (frxDBDatasetHead) over the work head; the report templates take
    // their headings from it, with the date formats of the last reki.
    pel::db::Dataset& DispHead();

    // Datasets that several screens share, set to their table and left closed: the caller opens
    // and closes them around each use. They live as long as the data module; binding the data
    // folder again closes them.
    pel::db::Dataset& HeadM();          // program folder: headM
    pel::db::Dataset& RegTB();          // program folder: Regist (saved options)
    pel::db::Dataset& MHead();          // data folder: head (the year's settings)
    pel::db::Dataset& BumonTB();        // data folder: BUMON (the main form's department list)
    pel::db::Dataset& Regist2TB();      // data folder: Regist2
    pel::db::Dataset& den1TB();         // data folder: denpyou1 (key order SNo, Sub_No)
    pel::db::Dataset& MkamokuTB();      // data folder: Mkamoku (filter "B_ID=" + code)
    pel::db::Dataset& Mkamoku2TB();     // data folder: Mkamoku2
    pel::db::Dataset& MhojokamokuTB();  // data folder: Mhojokamoku
    pel::db::Dataset& kamoku3TB();      // data folder: kamoku3
    pel::db::Dataset& head();           // work folder: head
    pel::db::Dataset& Wden1TB();        // work folder: denpyou1 (the work journal)
    pel::db::Dataset& WkamokuTB();      // work folder: kamoku
    pel::db::Dataset& Wkamoku2TB();     // work folder: kamoku2
    pel::db::Dataset& WhojokamokuTB();  // work folder: hojokamoku
    pel::db::Dataset& Wkamoku3TB();     // work folder: kamoku3
    pel::db::Dataset& WTable();         // work folder: the table name set by the caller

    // --- work copies and the work journal -----------------------------------------------------
    // The current department's chart (Mkamoku, Mkamoku2, Mhojokamoku of B_ID = CurBumonCode)
    // into the work kamoku, kamoku2, hojokamoku, result columns left empty.
    void WkamokuCopy();
    // Renews 補助科目名 of the work hojokamoku rows from the department's sub-accounts.
    void WkhojoCopy();
    // The work chart (results included) back into the department copies of CurBumonNo.
    void CopyWdataToMdata();
    // The chart rows of the current department into Mtukibetu and Mtukibetu2 (emptied first).
    void WtukibetuCopy();

    // The work journal of the current department (CurBumonNo, InputBumon, NewYearMode), with
    // department-0 lines split by the ratios. An input department, the apportionment
    // pseudo-department and the new-year run replace the work journal; for a total department
    // (InputBumon 0) the call appends the lines of the member CurBumonNo and adds its shares to
    // the department-0 accumulator lines. Lines that cannot be apportioned are returned and, when
    // warnings are on, shown once through the prompt.
    WorkJournalResult WdenpyoMake();
    // The same from the past year's journal (BBB) into the work denpyou1B.
    WorkJournalResult WdenpyoBMake();
    // The work journal of a total department: exactly the rows of emptying the work journal and
    // calling WdenpyoMake once per member in order, but reading the journal once and writing in
    // key order. Leaves CurBumonNo / CurBumonCode on the last member, as the loop does.
    WorkJournalResult WdenpyoMakeTotal(const std::vector<int>& members);
    WorkJournalResult WdenpyoBMakeTotal(const std::vector<int>& members);
    // For a posting that takes the rows as they are produced: tells visit every journal line with
    // the member rows WdenpyoMakeTotal would write for it (see forEachTotalJournalRow), and leaves
    // the work journal empty. A statements run seldom needs the rows themselves; writing and
    // indexing them was most of it. The readers that need them have them built by an explicit
    // step (pel::engine::readyWorkJournal) that checks they still stand for the run.
    WorkJournalResult WdenpyoVisitTotal(const std::vector<int>& members, const TotalJournalVisitor& visit);

    // The work folder's note of the last period run (see pel::engine::runPeriod): what its work
    // tables were made from. Whatever rewrites the work chart or the work journal outside a run
    // drops it, so that no reader takes the tables for that run's.
    static const QString kLastRunNote;
    void forgetLastRun();

    // Whether the work-journal builds show the warning about lines they could not apportion
    // (on by default; a loop that reports them itself turns it off). The same lines are shown
    // once until they change or the data folder is bound again.
    void setApportionWarnings(bool on) { warnUnapportioned_ = on; }
    // The progress the work-journal builds report to (by elapsed time: the journal lines read so
    // far and their count); a screen shows it and may stop the build there (pel::Cancelled, with
    // the work table as it was). Null: none.
    void setWorkProgress(pel::Progress* progress) { progress_ = progress; }
    // The check a total's journal build makes of the data folder at the start of every piece it
    // reads (see WorkJournalSource::readCheck); empty: the year is read in one piece.
    void setJournalReadCheck(std::function<void()> check) { readCheck_ = std::move(check); }
    bool apportionWarnings() const { return warnUnapportioned_; }
    // Hands the warning about the lines a build could not apportion to the notice sink, unless
    // warnings are off or the same lines were handed last (for callers that built with warnings
    // off for a while).
    void warnUnapportioned(const WorkJournalResult& r);

    // Where the data module's notices go as they arise in the middle of a run (the warning about
    // unapportioned lines): the program hands them to its screens, which show them at once, so the
    // box comes where the run is. The data module itself shows nothing. None set: notices are
    // kept until takeNotices().
    using NoticeSink = std::function<void(const pel::ui::Message&)>;
    void setNotices(NoticeSink sink) { notices_ = std::move(sink); }
    pel::ui::Messages takeNotices();

    // Public fields of the data module.
    int heigouShow = 0;  // 1: department selection asks for no member departments
    int JA = 0;          // 1: the department being selected is "自動按分"

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    SharedState state_;
    HeadDateFormats headFormats_;
    Period period_;
    bool periodKnown_ = false;  // period_ holds the work folder's period (set, or read from its head)
    bool warnUnapportioned_ = true;
    pel::Progress* progress_ = nullptr;
    std::function<void()> readCheck_;
    std::vector<UnapportionedLine> lastWarned_;
    NoticeSink notices_;
    pel::ui::Messages kept_;
    WorkJournalSource workJournalSource(bool pastYear);
    WorkJournalResult departmentJournal(bool pastYear);
    WorkJournalResult totalJournal(bool pastYear, const std::vector<int>& members,
                                   const TotalJournalVisitor& visit = {});
};

// The program's data module. Throws std::logic_error when none is installed.
TDM& DM();
bool hasDM();
// Installs dm as the program's data module (nullptr: none); returns the previous one.
TDM* installDM(TDM* dm);

// A data module of its own for a test (or a tool), installed for the guard's lifetime.
class ScopedDM {
public:
    explicit ScopedDM(const QString& programDir);
    ~ScopedDM();
    ScopedDM(const ScopedDM&) = delete;
    ScopedDM& operator=(const ScopedDM&) = delete;
    TDM& operator*() { return *dm_; }
    TDM* operator->() { return dm_.get(); }
    TDM& dm() { return *dm_; }

private:
    std::unique_ptr<TDM> dm_;
    TDM* previous_;
};

// The shared state of the installed data module: DM().state().
inline SharedState& state() { return DM().state(); }

// The Japanese message shown for lines the work journal could not apportion.
QString unapportionedMessage(const std::vector<UnapportionedLine>& lines);

}  // namespace pel::core
