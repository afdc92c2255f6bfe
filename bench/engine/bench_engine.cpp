// The statements run of the corporation total over the synthetic year, as the period dialog runs
// it (runPeriod: the work chart set-up, the journal read, apportioned and posted as it goes with
// the work journal not written, the statement lines and their completion), followed by the totals
// of the department copies, against the floor of reading the data folder's journal once and
// inserting as many rows as the run wrote (the work journal's none, the work chart and work
// copies) with SQLite's C API alone. Prints the times and their ratio; exits 1 when the ratio is 3
// or more. Every figure is CPU time, each side the least of several rounds (5, or the second
// argument) with the sides taken in turn.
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
//   bench_engine [lines] [rounds]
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

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

using namespace pel::core;
using namespace pel::db;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pel::bench::YearOptions options;
    if (argc > 1) options.lines = QString(argv[1]).toInt();

    pel::bench::ScratchDir tmp;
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
    const QStringList stages = pel::engine::describeRun(pel::engine::stagePlan(request.form, true, request.choices), true);

    // Every figure is CPU time of this process (of the tool's process for the ledger), each side
    // the least of its rounds, the sides taken in turn: other work on the machine slows a round,
    // not the figure, while a program that does more work is slower in every round.
    const int rounds = argc > 2 ? std::max(1, QString(argv[2]).toInt()) : 5;

    // One full statements run (the work tables of an earlier round are not reused), then the
    // department copies and their totals.
    struct Run {
        double period = 0, copy = 0, totals = 0;  // CPU
        double periodWall = 0;
        std::vector<double> stageWall;
        pel::engine::PeriodResult result;
        double engine() const { return period + copy + totals; }
    };
    int reusedRounds = 0;
    auto run = [&] {
        Run out;
        out.stageWall.assign(std::size_t(stages.size()), 0.0);
        makeCurrent();
        dm->forgetLastRun();
        const int reusedBefore = pel::engine::periodRunsReused;
        QElapsedTimer t;
        t.start();
        qint64 last = 0;
        double c0 = pel::bench::processCpuSeconds();
        out.result = pel::engine::runPeriod(*dm, calc, calc5, request, nullptr, [&](int done, int) {
            const qint64 now = t.nsecsElapsed();
            if (done >= 1 && done <= int(out.stageWall.size())) out.stageWall[std::size_t(done - 1)] = double(now - last) / 1e9;
            last = now;
        });
        out.period = pel::bench::processCpuSeconds() - c0;
        out.periodWall = double(t.nsecsElapsed()) / 1e9;
        if (pel::engine::periodRunsReused != reusedBefore) ++reusedRounds;
        c0 = pel::bench::processCpuSeconds();
        calc5.WKDataCopy();
        out.copy = pel::bench::processCpuSeconds() - c0;
        c0 = pel::bench::processCpuSeconds();
        calc5.Goukei();
        out.totals = pel::bench::processCpuSeconds() - c0;
        return out;
    };
    // The floor: the journal read once and the rows the run wrote inserted with SQLite alone.
    const std::vector<QString> chartTables{"kamoku", "kamoku2", "hojokamoku", "WTBL7", "Mkamoku", "Mkamoku2", "Mhojokamoku", "BUMON"};
    double floorJournal = 0, floorChart = 0;  // of the least round
    double floor = 1e300;
    auto floorRun = [&] {
        const qint64 journalRows = dm->WWW().rowCount("denpyou1");
        double c0 = pel::bench::processCpuSeconds();
        pel::bench::journalFloorSeconds(dm->AAA().filePath(), tmp.path() + "/floor", journalRows);
        const double j = pel::bench::processCpuSeconds() - c0;
        c0 = pel::bench::processCpuSeconds();
        pel::bench::tableFloorSeconds(dm->WWW().filePath(), tmp.path() + "/floor", chartTables);
        const double c = pel::bench::processCpuSeconds() - c0;
        return std::pair{j, c};
    };
    // The least the period run's figures need: one GROUP BY over the journal that also splits the
    // department-0 lines over the members by the ratios.
    constexpr double kGroupByLimit = 1.5;
    qint64 groupedAccounts = 0;
    const std::vector<int> members = pel::engine::includedMembers(dm->AAA());
    auto groupByRun = [&] {
        return pel::bench::apportionedGroupByFloorSeconds(dm->AAA().filePath(), members, &groupedAccounts);
    };

    run();        // both files into the page cache once
    floorRun();   // the floor folder's tables made once, outside the rounds
    Run best;
    best.period = best.copy = best.totals = 1e300;
    double bestEngine = 1e300, groupBy = 1e300;
    pel::engine::PeriodResult posting;
    for (int round = 0; round < rounds; ++round) {
        auto ours = [&] {
            Run r = run();
            if (r.period < best.period) {
                best.period = r.period;
                best.periodWall = r.periodWall;
                best.stageWall = r.stageWall;
                posting = r.result;
            }
            best.copy = std::min(best.copy, r.copy);
            best.totals = std::min(best.totals, r.totals);
            bestEngine = std::min(bestEngine, r.engine());
        };
        auto floors = [&] {
            const auto [j, c] = floorRun();
            if (j + c < floor) {
                floor = j + c;
                floorJournal = j;
                floorChart = c;
            }
            groupBy = std::min(groupBy, groupByRun());
        };
        if (round % 2 == 0) {
            ours();
            floors();
        } else {
            floors();
            ours();
        }
    }
    const bool reused = reusedRounds > 0;
    if (reused) std::printf("%d timed period runs reused an earlier run's work tables: no figure\n", reusedRounds);
    const double cpu = best.period;
    const double ours = bestEngine;
    const double ratio = ours / floor;
    std::printf("period run (statements, corporation total): CPU %.3f s (wall %.3f s; least of %d rounds); %lld "
                "work-journal rows, %lld description rows, %lld invalid-voucher findings\n",
                cpu, best.periodWall, rounds, dm->WWW().rowCount("denpyou1"), dm->WWW().rowCount("WTBL7"),
                qint64(posting.invalidVouchers.size()));
    for (int i = 0; i < stages.size(); ++i)
        std::printf("  %s: %.3f s wall\n", qPrintable(stages[i]), best.stageWall[std::size_t(i)]);
    std::printf("WKDataCopy: CPU %.3f s (%lld department-copy rows), Goukei: CPU %.3f s\n", best.copy,
                dm->WWW().rowCount("Mkamoku") + dm->WWW().rowCount("Mkamoku2") + dm->WWW().rowCount("Mhojokamoku"),
                best.totals);
    std::printf("engine (period run, WKDataCopy and Goukei of one round): CPU %.3f s\n", ours);
    std::printf("floor (read once, bare inserts): CPU %.3f s (journal %.3f s, chart %.3f s)\n", floor,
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

    const double groupByRatio = cpu / groupBy;
    std::printf("apportioned GROUP BY floor: CPU %.3f s (%lld accounts)\n", groupBy, groupedAccounts);
    std::printf("period-run GROUP BY ratio: %.2f (must stay at or under %.2f)\n", groupByRatio, kGroupByLimit);

    // The departmental breakdown of the corporation total.
    pel::engine::TCalc5 breakdown(*dm);
    auto runBreakdown = [&](double* bt) {
        makeCurrent();
        double c0 = pel::bench::processCpuSeconds();
        auto lap = [&](double& into) {
            const double now = pel::bench::processCpuSeconds();
            into = now - c0;
            c0 = now;
        };
        calc.makeDenpyou();
        lap(bt[0]);
        makeCurrent();
        breakdown.utiwakeCreateTable(0, true);
        lap(bt[1]);
        breakdown.utiwakeCalc1(K, K, E, true);
        lap(bt[2]);
        breakdown.utiwakeCalc2();
        lap(bt[3]);
        breakdown.utiwakeCalc3();
        lap(bt[4]);
        breakdown.utiwakeZero();
        lap(bt[5]);
    };
    auto breakdownFloorRun = [&] {
        const qint64 breakdownJournal = dm->WWW().rowCount("denpyou1");
        const double c0 = pel::bench::processCpuSeconds();
        pel::bench::journalFloorSeconds(dm->AAA().filePath(), tmp.path() + "/floor", breakdownJournal);
        pel::bench::tableFloorSeconds(dm->WWW().filePath(), tmp.path() + "/floor", {"utiwake", "utiwake2"});
        return pel::bench::processCpuSeconds() - c0;
    };
    double bwarm[6], bt[6], bbest[6] = {};
    runBreakdown(bwarm);
    double breakdownTime = 1e300, breakdownFloor = 1e300;
    const int breakdownRounds = std::max(1, std::min(rounds, 3));
    for (int round = 0; round < breakdownRounds; ++round) {
        auto ours = [&] {
            runBreakdown(bt);
            double sum = 0;
            for (double x : bt) sum += x;
            if (sum < breakdownTime) {
                breakdownTime = sum;
                std::copy(std::begin(bt), std::end(bt), std::begin(bbest));
            }
        };
        if (round % 2 == 0) {
            ours();
            breakdownFloor = std::min(breakdownFloor, breakdownFloorRun());
        } else {
            breakdownFloor = std::min(breakdownFloor, breakdownFloorRun());
            ours();
        }
    }
    const double breakdownRatio = breakdownTime / breakdownFloor;
    std::printf("breakdown: %d columns, %lld + %lld rows; CPU makeDenpyou %.3f s, utiwakeCreateTable %.3f s, "
                "utiwakeCalc1 %.3f s, utiwakeCalc2 %.3f s, utiwakeCalc3 %.3f s, utiwakeZero %.3f s\n",
                breakdown.bumonColumns().amountColumns(), dm->WWW().rowCount("utiwake"),
                dm->WWW().rowCount("utiwake2"), bbest[0], bbest[1], bbest[2], bbest[3], bbest[4], bbest[5]);
    std::printf("breakdown: CPU %.3f s, floor %.3f s (least of %d rounds)\n", breakdownTime, breakdownFloor,
                breakdownRounds);
    std::printf("breakdown ratio: %.2f (must stay under 3)\n", breakdownRatio);

    // The whole period run against the ledger tool's balance on the same postings: the tool's
    // rounds taken in turn with the run's.
    constexpr double kPeriodLimit = 0.35;
    double periodRatio = 0;
    pel::bench::LedgerRun peer;
    peer.cpuSeconds = 1e300;
    peer.seconds = 1e300;
    const int ledgerRounds = std::max(1, std::min(rounds, 3));
    double periodCpu = cpu;
    for (int round = 0; round < ledgerRounds; ++round) {
        auto tool = [&] {
            const pel::bench::LedgerRun r = pel::bench::runLedgerBalance(dm->AAA(), tmp.path());
            peer.installed = r.installed;
            peer.transactions = r.transactions;
            // A round that failed is no time of the tool's; it ends the comparison below.
            if (r.exitCode != 0) {
                peer.exitCode = r.exitCode;
                return;
            }
            peer.cpuSeconds = std::min(peer.cpuSeconds, r.cpuSeconds);
            peer.seconds = std::min(peer.seconds, r.seconds);
        };
        auto ours = [&] { periodCpu = std::min(periodCpu, run().period); };
        if (round % 2 == 0) {
            tool();
            if (!peer.installed) break;
            ours();
        } else {
            ours();
            tool();
        }
    }
    if (!peer.installed) {
        std::printf("ledger: not installed, peer comparison skipped\n");
    } else {
        if (peer.transactions < 0 || peer.exitCode != 0) {
            std::printf("ledger: %s: no comparison\n",
                        peer.transactions < 0 ? "its journal could not be written" : "its balance report failed");
            return 1;
        }
        periodRatio = periodCpu / peer.cpuSeconds;
        std::printf("ledger: %lld transactions, balance in %.3f s, CPU %.3f s (exit %d; least of %d rounds)\n",
                    peer.transactions, peer.seconds, peer.cpuSeconds, peer.exitCode, ledgerRounds);
        std::printf("period run (%s): CPU %.3f s\n", qPrintable(stages.join(QStringLiteral(", "))), periodCpu);
        std::printf("statements run: ledger-balance ratio %.2f (must stay at or under %.2f)\n", periodRatio, kPeriodLimit);
    }
    // hledger's balance over the same journal, printed beside: its rounds in turn with the run's.
    const QString journalFile = tmp.path() + QStringLiteral("/journal.ledger");
    if (!peer.installed || !pel::bench::ledgerInstalled("hledger")) {
        std::printf("hledger: not installed, comparison skipped\n");
    } else {
        double hledger = 1e300, ours = periodCpu;
        for (int round = 0; round < ledgerRounds && hledger >= 0; ++round) {
            if (round % 2 == 1) ours = std::min(ours, run().period);
            const double c = pel::bench::ledgerBalanceCpuSeconds(journalFile, "hledger");
            hledger = c < 0 ? -1 : std::min(hledger, c);
            if (round % 2 == 0) ours = std::min(ours, run().period);
        }
        if (hledger < 0)
            std::printf("hledger: its balance report failed on the journal, comparison skipped\n");
        else
            std::printf("hledger: balance CPU %.3f s (least of %d rounds, in turn with ours); statements run: "
                        "hledger-balance ratio %.2f\n",
                        hledger, ledgerRounds, ours / hledger);
    }
    const bool over =
        reused || ratio >= 3.0 || breakdownRatio >= 3.0 || periodRatio > kPeriodLimit || groupByRatio > kGroupByLimit;
    if (over) std::printf("bench_engine: over its limit\n");
    return over ? 1 : 0;
}
