// The corporation total's trial balance as the user gets it over the synthetic year: the period
// run as the period dialog runs it (runPeriod: the work chart, the journal posted as it is read,
// the statement lines, the completion), then what the screen does
// when it opens (the carried lines blanked, the four tabs' queries read whole, the totals
// checks), in CPU time. Measured against a floor taken in the same run with SQLite's C API alone:
// the apportioned GROUP BY over the data folder's journal (the sums the run posts, the
// department-0 lines split over the members) and the chart tables read and written once. Prints
// "trial balance ratio: X"; exits 1 when X is 3 or more.
//
// Then the trial balance opened twice on the unchanged year through the menu's path: department
// selection with the member dialog's 実行, the period dialog's run, the screen's reading. The
// second open finds the first one's work tables current. Prints "second open of the trial
// balance on an unchanged year: ratio Z" (against the first open); exits 1 when Z is 0.1 or more.
//
// Then a peer: the same journal for the `ledger` tool and its balance report, against our
// period run and checks ("ledger balance: ours/its Y").
//
//   bench_trialbalance [lines]
#include "SyntheticYear.h"

#include "books/TrialBalance.h"
#include "core/deptsel/BumonHierarchy.h"
#include "core/dm/DM.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace pel::core;
using namespace pel::db;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pel::bench::YearOptions options;
    if (argc > 1) options.lines = QString(argv[1]).toInt();

    QTemporaryDir tmp;
    ScopedDM dm(tmp.path());
    SharedState& st = dm->state();
    pel::bench::prepareYear(*dm, tmp.path(), options);
    deptsel::buildHierarchy(dm->AAA(), 0);
    auto makeCurrent = [&] { pel::bench::makeCorporationTotalCurrent(st); };
    const QDate K(2024, 4, 1), S(2024, 10, 1), E(2025, 3, 31);
    pel::engine::TCalc1 calc(*dm);
    pel::engine::TCalc5 calc5(*dm);
    qint64 shownRows = 0;
    auto run = [&](const QDate& from, double* period, double* screen) {
        makeCurrent();
        const double c0 = pel::bench::processCpuSeconds();
        pel::engine::PeriodRequest r;
        r.form = pel::engine::PeriodForm::Kikan1B;
        r.from = from;
        r.to = E;
        pel::engine::runPeriod(*dm, calc, calc5, r);
        const double c1 = pel::bench::processCpuSeconds();
        *period = c1 - c0;
        Database& www = dm->WWW();
        shownRows = 0;
        for (int tab = 0; tab < 4; ++tab) shownRows += www.rows(pel::books::onShownChart(www, pel::books::tabSql(tab))).size();
        const auto totals = pel::books::CheckTotals(www);
        (void)totals;
        *screen = pel::bench::processCpuSeconds() - c1;
    };
    double warmPeriod = 0, warmScreen = 0, period = 0, screen = 0;
    run(S, &warmPeriod, &warmScreen);  // both files into the page cache once; another request
    const int reusedFirst = pel::engine::periodRunsReused;
    run(K, &period, &screen);
    if (pel::engine::periodRunsReused != reusedFirst) {
        std::printf("the timed period run reused the warm-up's work tables: no figure\n");
        return 1;
    }
    const double ours = period + screen;

    const qint64 journalRows = dm->WWW().rowCount("denpyou1");
    const double floorJournal =
        pel::bench::apportionedGroupByFloorSeconds(dm->AAA().filePath(), pel::engine::includedMembers(dm->AAA()));
    QDir().mkpath(tmp.path() + "/floor");
    const double c0 = pel::bench::processCpuSeconds();
    pel::bench::tableFloorSeconds(dm->WWW().filePath(), tmp.path() + "/floor", {"kamoku", "kamoku2", "hojokamoku", "WTBL7"});
    const double floorChart = pel::bench::processCpuSeconds() - c0;
    const double floor = floorJournal + floorChart;
    const double ratio = ours / floor;
    std::printf("period run: CPU %.3f s (%lld work-journal rows), screen: CPU %.3f s (%lld rows in the tabs)\n", period,
                journalRows, screen, shownRows);
    std::printf("floor (apportioned GROUP BY over the journal, chart rows): CPU %.3f s (journal %.3f s, chart %.3f s)\n",
                floor, floorJournal, floorChart);
    std::printf("trial balance ratio: %.2f\n", ratio);

    // The trial balance opened through the menu's path (the member dialog, then the ledgers' run
    // of the second half-year, every choice as the dialog starts) and read as the screen reads
    // it; twice, nothing written in between.
    auto open = [&] {
        QElapsedTimer t;
        t.start();
        if (!pel::bench::selectCorporationTotalAsTheMenuDoes(*dm)) {
            std::printf("the corporation total could not be selected\n");
            std::exit(1);
        }
        pel::engine::PeriodRequest r;
        r.form = pel::engine::PeriodForm::Kikan1B;
        r.from = S;
        r.to = E;
        pel::engine::runPeriod(*dm, calc, calc5, r);
        Database& www = dm->WWW();
        for (int tab = 0; tab < 4; ++tab) www.rows(pel::books::onShownChart(www, pel::books::tabSql(tab)));
        const auto totals = pel::books::CheckTotals(www);
        (void)totals;
        return double(t.nsecsElapsed()) / 1e9;
    };
    const int reusedBefore = pel::engine::periodRunsReused;
    const double firstOpen = open();
    const double secondOpen = open();
    const bool reused = pel::engine::periodRunsReused == reusedBefore + 1;
    const double reopenRatio = secondOpen / firstOpen;
    const bool reopenOk = reused && reopenRatio < 0.1;
    std::printf("trial balance opened: first %.3f s, second %.3f s (%s)\n", firstOpen, secondOpen,
                reused ? "the run's tables found current" : "run again");
    std::printf("second open of the trial balance on an unchanged year: ratio %.3f (must stay under 0.1)%s\n",
                reopenRatio, reopenOk ? "" : "  OVER");

    const pel::bench::LedgerRun peer = pel::bench::runLedgerBalance(dm->AAA(), tmp.path());
    if (!peer.installed) {
        std::printf("ledger not installed: comparison skipped\n");
    } else {
        if (peer.transactions < 0) return 1;
        std::printf("ledger: %lld transactions, balance in %.3f s (exit %d)\n", peer.transactions, peer.seconds,
                    peer.exitCode);
        std::printf("ledger balance: ours/its %.2f\n", ours / peer.seconds);
    }
    return ratio < 3.0 && reopenOk ? 0 : 1;
}
