// The budget recalculation of one department's funds chart (the revision rule and the zero fill
// over every department included) on the synthetic year's department copies, against the floor of
// reading every Mkamoku and Mkamoku2 row once and writing every row once with SQLite's C API in
// one transaction, in CPU time, each the least of its rounds with the two taken in turn. Two
// cases: the budget opened as it stands (nothing to store, the file left as it was) and one
// figure typed before the recalculation (its row and the totals above it stored). Prints the
// times and "budget ratio: X" for each; exits 1 when either is 3 or more.
//
//   bench_yosan [lines]
#include "SyntheticYear.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "statements/budget/Budget.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pel::bench::YearOptions options;
    options.lines = argc > 1 ? QString(argv[1]).toInt() : 20'000;
    pel::bench::ScratchDir tmp;
    pel::core::ScopedDM dm(tmp.path());
    pel::bench::prepareYear(*dm, tmp.path(), options);
    pel::db::Database& aaa = dm->AAA();
    const pel::budget::Ticks ticks{true, true, false, true};

    const int bumon = 2;
    // A leaf of the department's funds chart, typed again before each round of the second case.
    const QVariant leaf = aaa.scalar(QStringLiteral("SELECT SNo FROM Mkamoku2 WHERE B_ID=? AND FlgA=0 AND FlgB=2 "
                                                   "AND code<>'#0020' ORDER BY SNo LIMIT 1"),
                                    {bumon});
    // Without the leaf the second case would time a budget in which nothing was typed.
    if (leaf.isNull()) {
        std::fprintf(stderr, "the department's funds chart has no leaf to type a figure into\n");
        return 2;
    }
    int typed = 0;
    auto recalc = [&](bool typeFirst) {
        if (typeFirst &&
            aaa.exec(QStringLiteral("UPDATE Mkamoku2 SET \"当初予算\"=? WHERE B_ID=? AND SNo=?"),
                     {1000 + ++typed, bumon, leaf}) != 1) {
            std::fprintf(stderr, "the figure was not typed into the funds chart\n");
            std::exit(2);
        }
        return pel::bench::cpuSecondsOf(
            [&] { pel::budget::recalcBudget(aaa, bumon, pel::budget::BudgetChart::Funds, ticks); });
    };
    recalc(false);  // the file into the page cache once, and the budget worked out
    QDir().mkpath(tmp.path() + "/floor");
    auto floor = [&] {
        return pel::bench::tableFloorSeconds(aaa.filePath(), tmp.path() + "/floor", {"Mkamoku", "Mkamoku2"});
    };
    constexpr int kRounds = 3;
    const pel::bench::Least opened = pel::bench::leastInTurn(kRounds, [&] { return recalc(false); }, floor);
    const pel::bench::Least typedOne = pel::bench::leastInTurn(kRounds, [&] { return recalc(true); }, floor);
    std::printf("department copies: %lld Mkamoku + %lld Mkamoku2 rows, %lld departments\n", aaa.rowCount("Mkamoku"),
                aaa.rowCount("Mkamoku2"), aaa.rowCount("BUMON"));
    std::printf("floor (read every row once, write every row once): CPU %.3f s\n", std::min(opened.floor, typedOne.floor));
    bool ok = true;
    for (const auto& [name, least] : {std::pair{"opened as it stands", opened}, std::pair{"one figure typed", typedOne}}) {
        std::printf("RecalcBudget (funds chart), %s: CPU %.3f s\n", name, least.ours);
        const double ratio = least.ratio();
        std::printf("budget ratio, %s: %.2f (least of %d rounds each, in turn; must stay under 3)\n", name, ratio,
                    kRounds);
        ok = ok && ratio < 3.0;
    }
    return ok ? 0 : 1;
}
