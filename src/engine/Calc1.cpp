/*
 * Runs the TCalc1 stages against the data module passed to the constructor. buildJournal reads the
 * current or past-year data folder in one deferred read transaction. It builds the work journal
 * either from the department's own chart or as the total of its included members. CreateTable
 * checks the headings, loads the chart, recreates WTBL7, filters the work journal on the current
 * department code and prepares the work chart. The posting stages build their options from the
 * shared state and clear that filter once posting returns. g_calc1 holds the one installed engine,
 * reached through Calc1().
 */
#include "engine/Calc1.h"
#include "core/dm/Installed.h"

#include "engine/CarryForward.h"
#include "engine/EngineProgress.h"
#include "engine/StatementLines.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <stdexcept>

namespace pel::engine {

using pel::core::SharedState;
using pel::core::WorkJournalResult;
using pel::db::Database;
using pel::db::Transaction;

namespace {

// The installed engine: Calc1(), hasCalc1() and installCalc1() read or replace it, and get()
// raises with the given text when none is installed.
pel::core::Installed<TCalc1> g_calc1;

// The department copies are keyed by the code text of the current department.
int currentCopy(const SharedState& s)
{
    bool ok = false;
    // A code such as " 12 " gives 12; an empty code or one like "A1" does not parse, and
    // CurBumonNo is used instead.
    const int id = s.CurBumonCode.trimmed().toInt(&ok);
    return ok ? id : s.CurBumonNo;
}

bool loadsOwnChart(const SharedState& s)
{
    // An input department or the new-year run uses its own chart and journal; anything else is
    // treated as a total of its members.
    return s.InputBumon > 0 || s.NewYearMode == 1;
}

}  // namespace

TCalc1::TCalc1(pel::core::TDM& dm) : dm_(dm) {}

WorkJournalResult TCalc1::buildJournal(bool pastYear)
{
    // The empty visitor makes a total department's journal be written out; the unsplit lines are
    // announced only here, after the read transaction has ended.
    const WorkJournalResult r = buildJournal(pastYear, {});
    dm_.warnUnapportioned(r);
    return r;
}

WorkJournalResult TCalc1::buildJournal(bool pastYear, const pel::core::TotalJournalVisitor& alongside)
{
    SharedState& st = dm_.state();
    Database& journal = pastYear ? dm_.BBB() : dm_.AAA();

    // The work-journal build announces unsplit lines itself; here that waits until the read
    // transaction is over, so that no message box holds the data folder's read lock.
    const bool warn = dm_.apportionWarnings();
    // The saved flag is put back on both the normal and the exception path.
    dm_.setApportionWarnings(false);
    // The work-journal build reports through the program's progress interface.
    struct Sink : pel::Progress {
        // Adapts the engine's progress to the data module's interface: the label is dropped, step
        // never asks to cancel, and end is left to the caller.
        EngineProgress* engine;
        explicit Sink(EngineProgress* e) : engine(e) {}
        void start(const QString&, qint64 total) override { engine->start(total); }
        bool step(qint64 done) override {
            engine->step(done);
            return true;
        }
        void end() override {}
    } sink(progress_);
    // The sink lives on this stack frame, so it is detached again on every exit before the frame
    // goes away.
    if (progress_) dm_.setWorkProgress(&sink);

    WorkJournalResult r;
    try {
        Transaction read(journal, Transaction::Mode::Deferred);
        if (loadsOwnChart(st)) {
            r = pastYear ? dm_.WdenpyoBMake() : dm_.WdenpyoMake();
        } else {
            // Members come from the current-year folder even for the past year, as the header
            // states.
            const std::vector<int> members = includedMembers(dm_.AAA());
            // The past year ignores alongside; for the current year, a visitor receives the
            // total's rows in place of a written journal.
            r = pastYear ? dm_.WdenpyoBMakeTotal(members)
                : alongside ? dm_.WdenpyoVisitTotal(members, alongside)
                            : dm_.WdenpyoMakeTotal(members);
        }
        read.commit();
    } catch (...) {
        dm_.setApportionWarnings(warn);
        if (progress_) dm_.setWorkProgress(nullptr);
        throw;
    }
    dm_.setApportionWarnings(warn);
    if (progress_) {
        dm_.setWorkProgress(nullptr);
        progress_->end();
    }
    return r;
}

WorkJournalResult TCalc1::makeDenpyou()
{
    return buildJournal(false);
}

WorkJournalResult TCalc1::makeDenpyouB()
{
    return buildJournal(true);
}

void TCalc1::CreateTable(bool flg)
{
    // The default loader ignores the copy number and lets WkamokuCopy pick the copy itself.
    CreateTable(flg, [this](int) { dm_.WkamokuCopy(); });
}

void TCalc1::CreateTable(bool flg, const std::function<void(int copy)>& loadOwnChart)
{
    SharedState& st = dm_.state();
    Database& aaa = dm_.AAA();
    Database& www = dm_.WWW();
    // Evaluated once, so the heading check, the chart loading and the copy number all follow the
    // same branch.
    const bool own = loadsOwnChart(st);

    // The headings come from the department copy about to be loaded: a code that cannot be
    // numbered stops the set-up before the work chart or WTBL7 is touched.
    checkHeadingCodes(aaa, own ? currentCopy(st) : st.SelBumonNo);

    if (own)
        loadOwnChart(currentCopy(st));
    else
        setupTotalChart(aaa, www, st.SelBumonNo, includedMembers(aaa));

    recreateWTBL7(www);

    // The work journal shows the current department's lines until posting sets its own filter.
    if (!st.CurBumonCode.isEmpty()) {
        pel::db::Dataset& journal = dm_.Wden1TB();
        // For code "12" the filter text is FlgT=12; the code is appended as written.
        journal.setFilter(QStringLiteral("FlgT=") + st.CurBumonCode);
        journal.setFiltered(true);
    }

    ChartPass pass;
    pass.bumonNo = st.CurBumonNo;
    pass.flg = flg;
    pass.level = st.BumonF4;
    pass.progress = progress_;
    prepareWorkChart(www, pass);
}

PostingOptions TCalc1::postingOptions(const QDate& Kdate, const QDate& Sdate, const QDate& Edate,
                                      bool naitoriF)
{
    const SharedState& st = dm_.state();
    PostingOptions o;
    o.Kdate = Kdate;
    o.Sdate = Sdate;
    o.Edate = Edate;
    o.naitoriF = naitoriF;
    o.SeiriMode = st.SeiriMode;
    o.MikessaiFlg = st.MikessaiFlg;
    o.bumonNo = st.CurBumonNo;
    o.progress = progress_;
    return o;
}

void TCalc1::unfilterJournal()
{
    pel::db::Dataset& journal = dm_.Wden1TB();
    journal.setFiltered(false);
    journal.setFilter(QString());
}

PostingResult TCalc1::Calc1(const QDate& Kdate, const QDate& Sdate, const QDate& Edate, bool naitoriF)
{
    // unfilterJournal runs only when postPeriod returns normally.
    PostingResult r = postPeriod(dm_.WWW(), postingOptions(Kdate, Sdate, Edate, naitoriF));
    unfilterJournal();
    return r;
}

PostingResult TCalc1::Calc1(const QDate& Kdate, const QDate& Sdate, const QDate& Edate, bool naitoriF,
                            const JournalFeed& workJournal, bool descriptions)
{
    PostingOptions o = postingOptions(Kdate, Sdate, Edate, naitoriF);
    o.descriptions = descriptions;
    PostingResult r = postPeriodFrom(dm_.WWW(), o, workJournal);
    unfilterJournal();
    return r;
}

void TCalc1::Calc1B(const QDate& Kdate, const QDate& Sdate, const QDate& Edate, bool naitoriF)
{
    // The fiscal-year start is read as ISO text from the first head row of BBB; text that does not
    // parse gives an invalid QDate.
    const QDate P = QDate::fromString(
        dm_.BBB().scalar(QStringLiteral("SELECT \"会計期首\" FROM head LIMIT 1")).toString(),
        Qt::ISODate);
    postPriorYear(dm_.WWW(), P, priorYearEnd(P, Edate),
                  postingOptions(Kdate, Sdate, Edate, naitoriF));
    unfilterJournal();
}

TCalc1& Calc1()
{
    return g_calc1.get("no engine installed");
}

bool hasCalc1()
{
    return g_calc1.current != nullptr;
}

TCalc1* installCalc1(TCalc1* calc)
{
    return g_calc1.install(calc);
}

QStringList TCalc1::Calc2(bool /*naitoriF*/)
{
    const SharedState& st = dm_.state();
    StatementOptions options;
    // naitoriF is unused; labels are kept when the general-ledger flag or the new-year mode is 1.
    options.keepLabels = st.MotocyoFlg == 1 || st.NewYearMode == 1;
    return computeStatementLines(dm_.WWW(), options);
}

void TCalc1::CalcC()
{
    completeStatementLines(dm_.WWW());
}

void TCalc1::CalcB1()
{
    carryWorkChart(dm_.WWW());
}

void TCalc1::CalcB2(const QDate& Edate)
{
    // Numbering is per department only when HeadPM1 is 1; any other value gives one series.
    renumberJournal(dm_.AAA(), Edate, dm_.state().HeadPM1 == 1);
}

}  // namespace pel::engine
