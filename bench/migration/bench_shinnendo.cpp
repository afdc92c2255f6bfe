// 新年度更新処理 over the synthetic year (200,000 journal lines, about 1,000 accounts with
// sub-accounts, 34 input departments in 6 totals, 10 % department-0 lines; the boundary leaves a
// quarter of the lines in the new year) against the floor, measured in the same run, of what any
// update must do: copy the folder's database with the backup API, read the journal once and write
// the remaining quarter again, and read and write every department's chart rows once, with
// SQLite's C API alone. CPU time, each side the least of its rounds with the two taken in turn
// (each update on a fresh copy of the program folder). Prints the times and "new year ratio: X";
// exits 2 when X is 5 or more, 1 when the run fails.
//
//   bench_shinnendo [lines]
#include "SyntheticYear.h"

#include "core/dm/DM.h"
#include "core/schema/Catalogue.h"
#include "engine/Calc1.h"
#include "migration/NewYear.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdio>

using namespace pel::core;

namespace {

// The program folder as it is, into `to` (files only; the copy is not timed).
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = to + f.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        pel::bench::copyFile(f, target);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pel::bench::YearOptions options;
    if (argc > 1) options.lines = QString(argv[1]).toInt();

    pel::bench::ScratchDir tmp;
    const QString program = tmp.path() + "/program";
    pel::bench::Year year;
    const QDate boundary(2024, 12, 31);
    qint64 remaining = 0;
    QString dataFile;
    {
        ScopedDM dm(program);
        year = pel::bench::prepareYear(*dm, program, options);
        pel::db::Database& hm = dm->HM();
        for (const pel::db::TableDef& def : pel::schema::catalogue(pel::schema::Folder::Program)) hm.createTable(def);
        hm.exec("INSERT INTO headM(PathName1) VALUES('2024/')");
        dataFile = dm->AAA().filePath();
        remaining = dm->AAA().scalar("SELECT count(*) FROM denpyou1 WHERE hizuke > ?", {boundary}).toLongLong();
    }

    // The floor, and the update on a fresh copy of the program folder each round.
    double copySeconds = 1e9, journalSeconds = 1e9, chartSeconds = 1e9;
    auto floorRound = [&] {
        QDir(tmp.path() + "/floor-copy").removeRecursively();
        QDir().mkpath(tmp.path() + "/floor-copy");
        const double copy = pel::bench::cpuSecondsOf([&] {
            pel::db::Database src;
            src.openFile(dataFile, pel::db::OpenOptions{.readOnly = true});
            src.maintenance().copyFileTo(tmp.path() + "/floor-copy/tables.db");
        });
        const double journal = pel::bench::journalFloorSeconds(dataFile, tmp.path() + "/floor-journal", remaining);
        QDir().mkpath(tmp.path() + "/floor-chart");
        const double chart = pel::bench::tableFloorSeconds(dataFile, tmp.path() + "/floor-chart",
                                                           {"Mkamoku", "Mkamoku2", "Mhojokamoku"});
        copySeconds = std::min(copySeconds, copy);
        journalSeconds = std::min(journalSeconds, journal);
        chartSeconds = std::min(chartSeconds, chart);
        return copy + journal + chart;
    };
    int round = 0;
    auto ours = [&] {
        const QString folder = tmp.path() + QStringLiteral("/round%1").arg(round++);
        copyFolder(program, folder);
        ScopedDM dm(folder);
        pel::bench::openYear(*dm, folder);
        pel::engine::TCalc1 calc(*dm);
        pel::engine::TCalc1* previous = pel::engine::installCalc1(&calc);
        pel::migration::NewYearOutcome r;
        const double s = pel::bench::cpuSecondsOf([&] { r = pel::migration::runNewYear(*dm, calc, {"2025", boundary, nullptr, {}}); });
        pel::engine::installCalc1(previous);
        if (!r.ok) {
            std::printf("new year failed: %s\n", r.message.toUtf8().constData());
            std::exit(1);
        }
        QDir(folder).removeRecursively();
        return s;
    };
    constexpr int kRounds = 4;
    const pel::bench::Least least = pel::bench::leastInTurn(kRounds, ours, floorRound);
    std::printf("departments %zu, journal lines %d, remaining %lld\n", year.inputs.size(), year.journalLines,
                static_cast<long long>(remaining));
    std::printf("floor: copy CPU %.2f s, journal %.2f s, chart %.2f s\n", copySeconds, journalSeconds, chartSeconds);
    std::printf("new year CPU %.2f s, floor CPU %.2f s (least of %d rounds each, in turn)\n", least.ours, least.floor,
                kRounds);
    const double ratio = least.ratio();
    std::printf("new year ratio: %.2f\n", ratio);
    return ratio < 5 ? 0 : 2;
}
