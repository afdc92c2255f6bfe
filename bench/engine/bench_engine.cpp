// The period computation of the corporation total over the synthetic year: the work journal,
// the work chart set-up and the posting, against the floor of reading the data folder's journal
// once and inserting as many rows as the run wrote (work journal and work chart layouts) with
// SQLite's C API alone. Prints the times and their ratio; exits 1 when the ratio is 3 or more.
//
//   bench_engine [lines]
#include "SyntheticYear.h"

#include "core/deptsel/BumonHierarchy.h"
#include "core/dm/DM.h"
#include "engine/Calc1.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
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
    const pel::bench::Year year = pel::bench::prepareYear(*dm, tmp.path(), options);

    // The corporation total, its members marked as department selection marks them.
    deptsel::buildHierarchy(dm->AAA(), 0);
    auto makeCurrent = [&] {
        st.CurBumonNo = 0;
        st.CurBumonCode = "0";
        st.SelBumonNo = 0;
        st.InputBumon = 0;
        st.BumonF4 = 0;
    };
    const QDate K(2024, 4, 1), E(2025, 3, 31);
    pel::engine::TCalc1 calc(*dm);
    auto run = [&](double* times) {
        makeCurrent();
        QElapsedTimer t;
        t.start();
        calc.makeDenpyou();
        times[0] = double(t.nsecsElapsed()) / 1e9;
        makeCurrent();
        t.restart();
        calc.CreateTable(false);
        times[1] = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        const auto r = calc.Calc1(K, K, E, false);
        times[2] = double(t.nsecsElapsed()) / 1e9;
        return r;
    };
    double warm[3], times[3];
    run(warm);  // both files into the page cache once
    const auto posting = run(times);
    const double ours = times[0] + times[1] + times[2];

    const qint64 journalRows = dm->WWW().rowCount("denpyou1");
    const double floorJournal =
        pel::bench::journalFloorSeconds(dm->AAA().filePath(), tmp.path() + "/floor", journalRows);
    const double floorChart = pel::bench::tableFloorSeconds(
        dm->WWW().filePath(), tmp.path() + "/floor", {"kamoku", "kamoku2", "hojokamoku", "WTBL7"});
    const double floor = floorJournal + floorChart;
    const double ratio = ours / floor;
    std::printf("makeDenpyou: %lld work-journal rows in %.3f s\n", journalRows, times[0]);
    std::printf("CreateTable(False): %.3f s\n", times[1]);
    std::printf("Calc1: %.3f s (%lld description rows, %lld invalid-voucher findings)\n", times[2],
                dm->WWW().rowCount("WTBL7"), qint64(posting.invalidVouchers.size()));
    std::printf("engine: %.3f s\n", ours);
    std::printf("floor (read once, bare inserts): %.3f s (journal %.3f s, chart %.3f s)\n", floor,
                floorJournal, floorChart);
    std::printf("ratio: %.2f (must stay under 3)\n", ratio);
    return ratio < 3.0 ? 0 : 1;
}
