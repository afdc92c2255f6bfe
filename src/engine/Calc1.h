#pragma once
// The aggregation engine of one period and department: it builds the work journal of the
// current department, prepares the work chart, posts the journal into it and computes the
// statement lines. The period dialogs and the new-year run call its stages in a fixed order.
//
// One engine per program, reached through Calc1() like the data module through DM(); it works on
// the data module it was built on, so a test builds its own on its own TDM. The engine shows
// nothing: progress goes to an EngineProgress, and what a stage finds is returned or raised
// (EngineError) for the dialog to show.
#include "core/dm/DM.h"
#include "engine/Posting.h"

#include <functional>

namespace pel::engine {

class EngineProgress;

class TCalc1 {
public:
    explicit TCalc1(pel::core::TDM& dm);
    TCalc1(const TCalc1&) = delete;
    TCalc1& operator=(const TCalc1&) = delete;

    pel::core::TDM& dm() { return dm_; }
    // Where the stages report their progress (nullptr: nowhere). Not owned.
    void setProgress(EngineProgress* progress) { progress_ = progress; }

    // The work journal of the current department (work denpyou1), rebuilt. An input department,
    // the apportionment pseudo-department and the new-year run take the department's own journal;
    // a total department the journals of its included input departments, one after the other,
    // which leaves CurBumonNo / CurBumonCode on the last of them (SelBumonNo is kept). The
    // data-folder journal is read in one read transaction, so a voucher saved meanwhile by another
    // user is either wholly in the work journal or not at all. Returns the lines the ratios could
    // not split (already announced by the data module when its warnings are on).
    pel::core::WorkJournalResult makeDenpyou();
    // The same from the past year's folder (BBB, bound by the caller) into work denpyou1B; the
    // members are those of the current year's department list.
    pel::core::WorkJournalResult makeDenpyouB();

    // The work chart of the current department for one computation: the chart loaded (the total
    // of the members for a total department), WTBL7 recreated empty, the result columns cleared,
    // 前残高 := 期首繰越 with the openings of the 112/119 rows, with flg the openings of the
    // inter-division accounts emptied, and the activity sections numbered. A section heading
    // whose code is not a whole number raises EngineError before anything is written.
    void CreateTable(bool flg);
    // The same with the department's own chart loaded by loadOwnChart(copy) in place of the data
    // module's WkamokuCopy (a total department's chart is built as above); copy is the number of
    // the department copy, as WkamokuCopy reads it.
    void CreateTable(bool flg, const std::function<void(int copy)>& loadOwnChart);

    // Posts the work journal of the period: lines dated Kdate … Edate count (unless the period
    // choices SeiriMode / MikessaiFlg leave them out, or naitoriF and an internal-transaction
    // mark); those from Sdate on are the period's. One transaction on the work folder; the work
    // journal is left unfiltered. Returns the vouchers whose fund side had no line (posting went
    // on without those sides), for the dialog to show in one box (invalidVouchersText).
    PostingResult Calc1(const QDate& Kdate, const QDate& Sdate, const QDate& Edate, bool naitoriF);
    // The same from a work journal held in memory (see postPeriodFrom); work denpyou1 is not read.
    // Without descriptions the description totals are not counted (WTBL7 stays as CreateTable
    // left it), for a run that reads none of them.
    PostingResult Calc1(const QDate& Kdate, const QDate& Sdate, const QDate& Edate, bool naitoriF,
                        const JournalFeed& workJournal, bool descriptions);
    // makeDenpyou, CreateTable(flg) and Calc1(Kdate, Sdate, Edate, naitoriF) with the same result.
    // For a total department in one pass over the journal: the work chart is set up first (for the
    // department the build leaves current, as in the stage order), then every row the total's
    // work journal holds is posted as it is produced. Work denpyou1 itself is left empty: the
    // books and prints that read it have it built by readyWorkJournal (see
    // TDM::WdenpyoVisitTotal). Other departments run the three stages in turn.
    PostingResult makeDenpyouAndPost(bool flg, const QDate& Kdate, const QDate& Sdate, const QDate& Edate,
                                     bool naitoriF);
    // Posts the past year's work journal (denpyou1B) into 前年実績 over the past year's window that
    // ends like the period (priorYearEnd); the past year's start is read from BBB's head.
    void Calc1B(const QDate& Kdate, const QDate& Sdate, const QDate& Edate, bool naitoriF);

    // Statement lines of the posted work chart: totals, special rows, balances, differences and
    // percentages (one transaction). Rolled-up names lose their labels unless the general ledger
    // or the new-year run is working. naitoriF changes nothing here. Returns the figures of
    // carry-giving rows that did not read as money, "%d  %d  %s" each, for the dialog to show.
    QStringList Calc2(bool naitoriF);
    // The last stage of a computation: empty amounts become 0, headings are emptied.
    void CalcC();

    // New-year run: the current department's computed work chart carried into next year's
    // opening state (for CopyWdataToMdata to write back).
    void CalcB1();
    // New-year run: the journal lines up to Edate deleted, the rest renumbered (per department
    // with HeadPM1 1). Raises EngineError and changes nothing when the numbering cannot be done.
    void CalcB2(const QDate& Edate);

private:
    // The work journal built with the unapportioned lines not yet announced (the caller does, once
    // no transaction holds the folders); alongside, when given, is told a total's rows, and the
    // total's work journal is left empty instead of written.
    pel::core::WorkJournalResult buildJournal(bool pastYear, const pel::core::TotalJournalVisitor& alongside);
    pel::core::WorkJournalResult buildJournal(bool pastYear);
    PostingOptions postingOptions(const QDate& Kdate, const QDate& Sdate, const QDate& Edate,
                                  bool naitoriF);
    void unfilterJournal();

    pel::core::TDM& dm_;
    EngineProgress* progress_ = nullptr;
};

// The program's engine. Throws std::logic_error when none is installed.
TCalc1& Calc1();
bool hasCalc1();
// Installs calc as the program's engine (nullptr: none); returns the previous one.
TCalc1* installCalc1(TCalc1* calc);

}  // namespace pel::engine
