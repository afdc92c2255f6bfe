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
// period run and checks ("ledger balance: ours/its Y", the CPU of its own process).
//
// Every figure is CPU time, each side the least of several rounds with the two sides in turn.
//
// Last the memory of the statements run (the period run of the corporation total), each in a
// process of its own: with the year held in the journal connection's cache while the run reads
// it, and without; the CPU time and the peak resident memory of each, and the cache's own size.
// Exits 1 when the cache makes the run less than 1.2 times as fast and holds over 32 MiB.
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
#include "core/dm/WorkJournal.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace pel::core;
using namespace pel::db;

namespace {

const QDate K(2024, 4, 1), S(2024, 10, 1), E(2025, 3, 31);

void periodRun(TDM& dm, pel::engine::TCalc1& calc, pel::engine::TCalc5& calc5, const QDate& from)
{
    pel::engine::PeriodRequest r;
    r.form = pel::engine::PeriodForm::Kikan1B;
    r.from = from;
    r.to = E;
    pel::engine::runPeriod(dm, calc, calc5, r);
}

// A process of its own: the statements run of the corporation total over the year in `folder`
// (a warm-up run of the second half-year, then the whole year), with or without the year's cache.
// Prints the whole year's CPU seconds and the process's peak resident memory.
int statementsRunChild(const QString& folder, bool cache)
{
    ScopedDM dm(folder);
    pel::bench::openYear(*dm, folder);
    pel::core::setVisitCachesWholeYear(cache);
    pel::engine::TCalc1 calc(*dm);
    pel::engine::TCalc5 calc5(*dm);
    pel::bench::makeCorporationTotalCurrent(dm->state());
    periodRun(*dm, calc, calc5, S);
    double least = 1e9;
    for (int round = 0; round < 3; ++round) {
        pel::bench::makeCorporationTotalCurrent(dm->state());
        const QDate from = round % 2 == 0 ? K : S;
        const double t = pel::bench::cpuSecondsOf([&] { periodRun(*dm, calc, calc5, from); });
        if (from == K) least = std::min(least, t);
    }
    std::printf("%.4f %.1f %.1f\n", least, pel::bench::peakMiB(), double(pel::core::lastVisitCacheBytes()) / 1048576.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QString(argv[1]) == QLatin1String("--statements-run"))
        return statementsRunChild(QString::fromLocal8Bit(argv[2]), QString(argv[3]) == QLatin1String("cache"));
    pel::bench::YearOptions options;
    if (argc > 1) options.lines = QString(argv[1]).toInt();

    pel::bench::ScratchDir tmp;
    ScopedDM dm(tmp.path());
    SharedState& st = dm->state();
    pel::bench::prepareYear(*dm, tmp.path(), options);
    deptsel::buildHierarchy(dm->AAA(), 0);
    pel::engine::TCalc1 calc(*dm);
    pel::engine::TCalc5 calc5(*dm);
    qint64 shownRows = 0;
    // The period run from `from` and the screen's reading: their CPU seconds.
    auto run = [&](const QDate& from, double* period, double* screen) {
        pel::bench::makeCorporationTotalCurrent(st);
        *period = pel::bench::cpuSecondsOf([&] { periodRun(*dm, calc, calc5, from); });
        *screen = pel::bench::cpuSecondsOf([&] {
            Database& www = dm->WWW();
            shownRows = 0;
            for (int tab = 0; tab < 4; ++tab)
                shownRows += www.rows(pel::books::onShownChart(www, pel::books::tabSql(tab))).size();
            const auto totals = pel::books::CheckTotals(www);
            (void)totals;
        });
    };
    double warmPeriod = 0, warmScreen = 0;
    run(S, &warmPeriod, &warmScreen);  // both files into the page cache once; another request

    // Ours: the whole year's run (full: the round before ran the second half-year) and the screen.
    constexpr int kRounds = 4;
    const int reusedFirst = pel::engine::periodRunsReused;
    double period = 1e9, screen = 1e9;
    auto ours = [&] {
        double p = 0, s = 0;
        run(K, &p, &s);
        period = std::min(period, p);
        screen = std::min(screen, s);
        run(S, &p, &s);  // so that the next round's run is a full one again
        return p;
    };
    QDir().mkpath(tmp.path() + "/floor");
    double floorJournal = 1e9, floorChart = 1e9;
    const std::vector<int> members = pel::engine::includedMembers(dm->AAA());
    auto floors = [&] {
        floorJournal = std::min(floorJournal, pel::bench::apportionedGroupByFloorSeconds(dm->AAA().filePath(), members));
        floorChart = std::min(floorChart, pel::bench::tableFloorSeconds(dm->WWW().filePath(), tmp.path() + "/floor",
                                                                       {"kamoku", "kamoku2", "hojokamoku", "WTBL7"}));
        return 0.0;
    };
    pel::bench::leastInTurn(kRounds, ours, floors);
    if (pel::engine::periodRunsReused != reusedFirst) {
        std::printf("a timed period run reused an earlier run's work tables: no figure\n");
        return 1;
    }
    const double mine = period + screen;
    const double floor = floorJournal + floorChart;
    const double ratio = mine / floor;
    const qint64 journalRows = dm->WWW().rowCount("denpyou1");
    std::printf("period run: CPU %.3f s (%lld work-journal rows), screen: CPU %.3f s (%lld rows in the tabs); least of "
                "%d rounds\n",
                period, journalRows, screen, shownRows, kRounds);
    std::printf("floor (apportioned GROUP BY over the journal, chart rows): CPU %.3f s (journal %.3f s, chart %.3f s)\n",
                floor, floorJournal, floorChart);
    std::printf("trial balance ratio: %.2f (must stay under 3)\n", ratio);

    // The trial balance opened through the menu's path (the member dialog, then the ledgers' run
    // of the second half-year, every choice as the dialog starts) and read as the screen reads
    // it; twice, nothing written in between. Each round begins with a run of another period, so
    // that its first open is a full one.
    auto open = [&] {
        return pel::bench::cpuSecondsOf([&] {
            if (!pel::bench::selectCorporationTotalAsTheMenuDoes(*dm)) {
                std::printf("the corporation total could not be selected\n");
                std::exit(1);
            }
            periodRun(*dm, calc, calc5, S);
            Database& www = dm->WWW();
            for (int tab = 0; tab < 4; ++tab) www.rows(pel::books::onShownChart(www, pel::books::tabSql(tab)));
            const auto totals = pel::books::CheckTotals(www);
            (void)totals;
        });
    };
    double firstOpen = 1e9, secondOpen = 1e9;
    bool reused = true;
    for (int round = 0; round < 3; ++round) {
        double p = 0, s = 0;
        run(K, &p, &s);
        const int reusedBefore = pel::engine::periodRunsReused;
        firstOpen = std::min(firstOpen, open());
        secondOpen = std::min(secondOpen, open());
        reused = reused && pel::engine::periodRunsReused == reusedBefore + 1;
    }
    const double reopenRatio = secondOpen / firstOpen;
    const bool reopenOk = reused && reopenRatio < 0.1;
    std::printf("trial balance opened: first CPU %.3f s, second CPU %.3f s (%s); least of 3 rounds\n", firstOpen,
                secondOpen, reused ? "the run's tables found current" : "run again");
    std::printf("second open of the trial balance on an unchanged year: ratio %.3f (must stay under 0.1)%s\n",
                reopenRatio, reopenOk ? "" : "  OVER");

    if (!pel::bench::ledgerInstalled()) {
        std::printf("ledger not installed: comparison skipped\n");
    } else {
        const QString file = tmp.path() + QStringLiteral("/journal.ledger");
        const qint64 transactions = pel::bench::writeLedgerJournal(dm->AAA(), file);
        if (transactions < 0) {
            std::printf("ledger: its journal could not be written\n");
            return 1;
        }
        double oursLeast = 1e9;
        const pel::bench::Least peer = pel::bench::leastInTurn(
            3,
            [&] {
                double p = 0, s = 0;
                run(K, &p, &s);
                oursLeast = std::min(oursLeast, p + s);
                run(S, &p, &s);
                return 0.0;
            },
            [&] {
                const double c = pel::bench::ledgerBalanceCpuSeconds(file);
                if (c < 0) {
                    std::printf("ledger failed\n");
                    std::exit(1);
                }
                return c;
            });
        std::printf("ledger: %lld transactions, balance CPU %.3f s; ours CPU %.3f s (least of 3 rounds each, in turn)\n",
                    transactions, peer.floor, oursLeast);
        std::printf("ledger balance: ours/its %.2f\n", oursLeast / peer.floor);
    }

    // The statements run's memory, with the year's cache and without, each in a process of its own.
    // The cache is worth its memory only where it makes the run at least kCacheGain times faster;
    // otherwise it is to stay within kCacheMiB.
    constexpr double kCacheGain = 1.2, kCacheMiB = 32;
    double cpu[2] = {0, 0}, peak[2] = {0, 0}, cache[2] = {0, 0};
    for (int c = 0; c < 2; ++c) {
        const QByteArray out = pel::bench::runThisProgram(
            {QStringLiteral("--statements-run"), tmp.path(), c == 0 ? QStringLiteral("cache") : QStringLiteral("nocache")});
        if (std::sscanf(out.constData(), "%lf %lf %lf", &cpu[c], &peak[c], &cache[c]) != 3) {
            std::printf("the statements run's own process said nothing\n");
            return 1;
        }
    }
    const double gain = cpu[1] / std::max(cpu[0], 1e-6);
    const bool cacheOk = gain >= kCacheGain || cache[0] <= kCacheMiB;
    std::printf("statements run of the corporation total at %d lines: with the year in the cache CPU %.3f s, peak %.0f "
                "MiB; without CPU %.3f s, peak %.0f MiB\n",
                options.lines, cpu[0], peak[0], cpu[1], peak[1]);
    std::printf("statements run's year cache: %.1f MiB, the run %.2fx as fast with it (the cache must make it at least "
                "%.1fx as fast or stay at or under %.0f MiB)%s\n",
                cache[0], gain, kCacheGain, kCacheMiB, cacheOk ? "" : "  OVER");
    return ratio < 3.0 && reopenOk && cacheOk ? 0 : 1;
}
