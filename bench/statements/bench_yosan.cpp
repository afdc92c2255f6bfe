// The budget recalculation of one department's funds chart (the revision rule and the zero fill
// over every department included) on the synthetic year's department copies, against the floor of
// reading every Mkamoku and Mkamoku2 row once and writing every row once with SQLite's C API in
// one transaction. Prints the times and "budget ratio: X"; exits 1 when X is 3 or more.
//
//   bench_yosan [lines]
#include "SyntheticYear.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "statements/budget/Budget.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pel::bench::YearOptions options;
    options.lines = argc > 1 ? QString(argv[1]).toInt() : 20'000;
    QTemporaryDir tmp;
    pel::core::ScopedDM dm(tmp.path());
    pel::bench::prepareYear(*dm, tmp.path(), options);
    pel::db::Database& aaa = dm->AAA();
    const pel::budget::Ticks ticks{true, true, false, true};

    const int bumon = 2;
    auto run = [&] {
        QElapsedTimer t;
        t.start();
        pel::budget::recalcBudget(aaa, bumon, pel::budget::BudgetChart::Funds, ticks);
        return double(t.nsecsElapsed()) / 1e9;
    };
    run();  // the file into the page cache once
    const double ours = run();
    QDir().mkpath(tmp.path() + "/floor");
    const double floor = pel::bench::tableFloorSeconds(aaa.filePath(), tmp.path() + "/floor", {"Mkamoku", "Mkamoku2"});
    std::printf("department copies: %lld Mkamoku + %lld Mkamoku2 rows, %lld departments\n", aaa.rowCount("Mkamoku"),
                aaa.rowCount("Mkamoku2"), aaa.rowCount("BUMON"));
    std::printf("RecalcBudget (funds chart): %.3f s\n", ours);
    std::printf("floor (read every row once, write every row once): %.3f s\n", floor);
    const double ratio = ours / floor;
    std::printf("budget ratio: %.2f (must stay under 3)\n", ratio);
    return ratio < 3.0 ? 0 : 1;
}
