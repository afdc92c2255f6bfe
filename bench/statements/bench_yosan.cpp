// The budget recalculation of one department's funds chart (the revision rule and the zero fill
// over every department included) on the synthetic year's department copies, against the floor of
// reading every Mkamoku and Mkamoku2 row once and writing every row once with SQLite's C API in
// one transaction, in CPU time, each the least of its rounds with the two taken in turn. Prints
// the times and "budget ratio: X"; exits 1 when X is 3 or more.
//
//   bench_yosan [lines]
#include "SyntheticYear.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "statements/budget/Budget.h"

#include <QCoreApplication>
#include <QDir>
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
        return pel::bench::cpuSecondsOf(
            [&] { pel::budget::recalcBudget(aaa, bumon, pel::budget::BudgetChart::Funds, ticks); });
    };
    run();  // the file into the page cache once
    QDir().mkpath(tmp.path() + "/floor");
    constexpr int kRounds = 3;
    const pel::bench::Least least = pel::bench::leastInTurn(kRounds, run, [&] {
        return pel::bench::tableFloorSeconds(aaa.filePath(), tmp.path() + "/floor", {"Mkamoku", "Mkamoku2"});
    });
    std::printf("department copies: %lld Mkamoku + %lld Mkamoku2 rows, %lld departments\n", aaa.rowCount("Mkamoku"),
                aaa.rowCount("Mkamoku2"), aaa.rowCount("BUMON"));
    std::printf("RecalcBudget (funds chart): CPU %.3f s\n", least.ours);
    std::printf("floor (read every row once, write every row once): CPU %.3f s\n", least.floor);
    const double ratio = least.ratio();
    std::printf("budget ratio: %.2f (least of %d rounds each, in turn; must stay under 3)\n", ratio, kRounds);
    return ratio < 3.0 ? 0 : 1;
}
