// The statements run of the corporation total over the synthetic year, as the period dialog runs
// it (runPeriod: the work chart set-up, the journal read, apportioned and posted as it goes with
// the work journal not written, the statement lines and their completion), followed by the totals
// of the department copies, against the floor of reading the data folder's journal once and
// inserting as many rows as the run wrote (the work journal's none, the work chart and work
// copies) with SQLite's C API alone. Prints the times and their ratio; exits 1 when the ratio is 3
// or more.
//
// The same period run against the apportioned GROUP BY floor: one GROUP BY over the journal that
// sums the accounts of the member departments and also splits the department-0 lines over them by
// the ratios, as the run does; the run must stay at or under 1.5 times it (CPU time on both sides).
//
// Then the departmental breakdown of the corporation total (the work journal, the tables with the
// openings, the posting with the elimination, the roll-ups, the subtotal columns and the clean-up)
// against the floor of reading the journal once and writing the rows that run writes (work
// journal and both breakdown tables); the same limit of 3.
//
// Then a peer: the same journal written for the `ledger` command-line tool and its balance report
// against the whole period-dialog run, which must stay at or under 0.35 of it ("statements run:
// ledger-balance ratio"; CPU time of each process: the machine may be busy with other work).
//
//   bench_engine [lines]
#include "SyntheticYear.h"

#include "core/deptsel/BumonHierarchy.h"
#include "core/dm/DM.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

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
    const pel::bench::Year year = pel::bench::prepareYear(*dm, tmp.path(), options);

    // The corporation total, its members marked as department selection marks them.
    deptsel::buildHierarchy(dm->AAA(), 0);
    auto makeCurrent = [&] { pel::bench::makeCorporationTotalCurrent(st); };
    const QDate K(2024, 4, 1), E(2025, 3, 31);
    pel::engine::TCalc1 calc(*dm);
    pel::engine::TCalc5 calc5(*dm);
    // The statements dialog's 実行 for the corporation total, as the dialog runs it.
    pel::engine::PeriodRequest request;
    request.form = pel::engine::PeriodForm::Kikan;
    request.from = K;
    request.to = E;
    const QStringList stages = pel::engine::describePlan(pel::engine::stagePlan(request.form, true, request.choices));
    std::vector<double> stageTimes(std::size_t(stages.size()));
    double cpu = 0;  // of the period run
    auto run = [&](double* times) {
        makeCurrent();
        const double cpu0 = pel::bench::processCpuSeconds();
        QElapsedTimer t;
        t.start();
        qint64 last = 0;
        const auto r = pel::engine::runPeriod(*dm, calc, calc5, request, nullptr, [&](int done, int) {
            const qint64 now = t.nsecsElapsed();
            if (done >= 1 && done <= int(stageTimes.size())) stageTimes[std::size_t(done - 1)] = double(now - last) / 1e9;
            last = now;
        });
        times[0] = double(t.nsecsElapsed()) / 1e9;
        cpu = pel::bench::processCpuSeconds() - cpu0;
        t.restart();
        calc5.WKDataCopy();
        times[1] = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        calc5.Goukei();
        times[2] = double(t.nsecsElapsed()) / 1e9;
        return r;
    };
    double warm[3], times[3];
    run(warm);  // both files into the page cache once
    // The timed run must be a full one: the warm-up's copy and totals write the year, so the
    // period run may not stand on the warm-up's work tables.
    const int reusedBefore = pel::engine::periodRunsReused;
    const auto posting = run(times);
    const bool reused = pel::engine::periodRunsReused != reusedBefore;
    if (reused) std::printf("the timed period run reused the warm-up's work tables: no figure\n");
    double ours = 0;
    for (double x : times) ours += x;

    const qint64 journalRows = dm->WWW().rowCount("denpyou1");
    const double floorJournal =
        pel::bench::journalFloorSeconds(dm->AAA().filePath(), tmp.path() + "/floor", journalRows);
    const double floorChart = pel::bench::tableFloorSeconds(
        dm->WWW().filePath(), tmp.path() + "/floor", {"kamoku", "kamoku2", "hojokamoku", "WTBL7", "Mkamoku", "Mkamoku2", "Mhojokamoku", "BUMON"});
    const double floor = floorJournal + floorChart;
    const double ratio = ours / floor;
    std::printf("period run (statements, corporation total): %.3f s, CPU %.3f s; %lld work-journal rows, %lld description "
                "rows, %lld invalid-voucher findings\n",
                times[0], cpu, journalRows, dm->WWW().rowCount("WTBL7"), qint64(posting.invalidVouchers.size()));
    for (int i = 0; i < stages.size(); ++i)
        std::printf("  %s: %.3f s\n", qPrintable(stages[i]), stageTimes[std::size_t(i)]);
    std::printf("WKDataCopy: %.3f s (%lld department-copy rows), Goukei: %.3f s\n", times[1],
                dm->WWW().rowCount("Mkamoku") + dm->WWW().rowCount("Mkamoku2") + dm->WWW().rowCount("Mhojokamoku"),
                times[2]);
    std::printf("engine: %.3f s\n", ours);
    std::printf("floor (read once, bare inserts): %.3f s (journal %.3f s, chart %.3f s)\n", floor,
                floorJournal, floorChart);
    std::printf("ratio: %.2f (must stay under 3)\n", ratio);

    // For comparison only: the same stages called one after the other, the work journal written
    // and then read back for the posting.
    {
        makeCurrent();
        const double c0 = pel::bench::processCpuSeconds();
        calc.makeDenpyou();
        calc.CreateTable(false);
        calc.Calc1(K, K, E, false);
        calc.Calc2(false);
        calc.CalcC();
        std::printf("the same stages in turn (journal written, then read back): CPU %.3f s\n",
                    pel::bench::processCpuSeconds() - c0);
        makeCurrent();
    }

    // The same run against the least its figures need: one GROUP BY over the journal that also
    // splits the department-0 lines over the members by the ratios.
    constexpr double kGroupByLimit = 1.5;
    qint64 groupedAccounts = 0;
    const double groupBy = pel::bench::apportionedGroupByFloorSeconds(
        dm->AAA().filePath(), pel::engine::includedMembers(dm->AAA()), &groupedAccounts);
    const double groupByRatio = cpu / groupBy;
    std::printf("apportioned GROUP BY floor: CPU %.3f s (%lld accounts)\n", groupBy, groupedAccounts);
    std::printf("period-run GROUP BY ratio: %.2f (must stay at or under %.2f)\n", groupByRatio, kGroupByLimit);

    // The departmental breakdown of the corporation total.
    pel::engine::TCalc5 breakdown(*dm);
    auto runBreakdown = [&](double* bt) {
        makeCurrent();
        QElapsedTimer t;
        t.start();
        calc.makeDenpyou();
        bt[0] = double(t.nsecsElapsed()) / 1e9;
        makeCurrent();
        t.restart();
        breakdown.utiwakeCreateTable(0, true);
        bt[1] = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        breakdown.utiwakeCalc1(K, K, E, true);
        bt[2] = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        breakdown.utiwakeCalc2();
        bt[3] = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        breakdown.utiwakeCalc3();
        bt[4] = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        breakdown.utiwakeZero();
        bt[5] = double(t.nsecsElapsed()) / 1e9;
    };
    double bwarm[6], bt[6];
    runBreakdown(bwarm);
    runBreakdown(bt);
    double breakdownTime = 0;
    for (double x : bt) breakdownTime += x;
    const qint64 breakdownJournal = dm->WWW().rowCount("denpyou1");
    const double breakdownFloor =
        pel::bench::journalFloorSeconds(dm->AAA().filePath(), tmp.path() + "/floor", breakdownJournal)
        + pel::bench::tableFloorSeconds(dm->WWW().filePath(), tmp.path() + "/floor", {"utiwake", "utiwake2"});
    const double breakdownRatio = breakdownTime / breakdownFloor;
    std::printf("breakdown: %d columns, %lld + %lld rows; makeDenpyou %.3f s, utiwakeCreateTable %.3f s, "
                "utiwakeCalc1 %.3f s, utiwakeCalc2 %.3f s, utiwakeCalc3 %.3f s, utiwakeZero %.3f s\n",
                breakdown.bumonColumns().amountColumns(), dm->WWW().rowCount("utiwake"),
                dm->WWW().rowCount("utiwake2"), bt[0], bt[1], bt[2], bt[3], bt[4], bt[5]);
    std::printf("breakdown: %.3f s, floor %.3f s\n", breakdownTime, breakdownFloor);
    std::printf("breakdown ratio: %.2f (must stay under 3)\n", breakdownRatio);

    // The whole period run against the ledger tool's balance on the same postings.
    constexpr double kPeriodLimit = 0.35;
    double periodRatio = 0;
    const pel::bench::LedgerRun peer = pel::bench::runLedgerBalance(dm->AAA(), tmp.path());
    if (!peer.installed) {
        std::printf("ledger: not installed, peer comparison skipped\n");
    } else {
        if (peer.transactions < 0) return 1;
        // What the period dialog runs before a statement shows. CPU time on both sides, as the
        // machine may be busy.
        periodRatio = cpu / peer.cpuSeconds;
        std::printf("ledger: %lld transactions, balance in %.3f s, CPU %.3f s (exit %d)\n", peer.transactions,
                    peer.seconds, peer.cpuSeconds, peer.exitCode);
        std::printf("period run (%s): CPU %.3f s\n", qPrintable(stages.join(QStringLiteral(", "))), cpu);
        std::printf("statements run: ledger-balance ratio %.2f (must stay at or under %.2f)\n", periodRatio, kPeriodLimit);
    }
    const bool over =
        reused || ratio >= 3.0 || breakdownRatio >= 3.0 || periodRatio > kPeriodLimit || groupByRatio > kGroupByLimit;
    if (over) std::printf("bench_engine: over its limit\n");
    return over ? 1 : 0;
}
