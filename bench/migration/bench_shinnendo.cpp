// 新年度更新処理 over the synthetic year (200,000 journal lines, about 1,000 accounts with
// sub-accounts, 34 input departments in 6 totals, 10 % department-0 lines; the boundary leaves a
// quarter of the lines in the new year) against the floor, measured in the same run, of what any
// update must do: copy the folder's database with the backup API, read the journal once and write
// the remaining quarter again, and read and write every department's chart rows once, with
// SQLite's C API alone. Prints the times and "new year ratio: X"; exits 2 when X is 5 or more, 1
// when the run fails.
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
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace pel::core;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pel::bench::YearOptions options;
    if (argc > 1) options.lines = QString(argv[1]).toInt();

    QTemporaryDir tmp;
    ScopedDM dm(tmp.path());
    const pel::bench::Year year = pel::bench::prepareYear(*dm, tmp.path(), options);
    pel::db::Database& hm = dm->HM();
    for (const pel::db::TableDef& def : pel::schema::catalogue(pel::schema::Folder::Program)) hm.createTable(def);
    hm.exec("INSERT INTO headM(PathName1) VALUES('2024/')");
    const QString dataFile = dm->AAA().filePath();
    const QDate boundary(2024, 12, 31);
    const qint64 remaining =
        dm->AAA().scalar("SELECT count(*) FROM denpyou1 WHERE hizuke > ?", {boundary}).toLongLong();

    // The floor.
    QElapsedTimer clock;
    clock.start();
    {
        pel::db::Database src;
        src.openFile(dataFile, pel::db::OpenOptions{.readOnly = true});
        QDir().mkpath(tmp.path() + "/floor-copy");
        src.maintenance().copyFileTo(tmp.path() + "/floor-copy/tables.db");
    }
    const double copySeconds = clock.elapsed() / 1000.0;
    const double journalSeconds = pel::bench::journalFloorSeconds(dataFile, tmp.path() + "/floor-journal", remaining);
    QDir().mkpath(tmp.path() + "/floor-chart");
    const double chartSeconds = pel::bench::tableFloorSeconds(dataFile, tmp.path() + "/floor-chart",
                                                              {"Mkamoku", "Mkamoku2", "Mhojokamoku"});
    const double floor = copySeconds + journalSeconds + chartSeconds;

    pel::engine::TCalc1 calc(*dm);
    pel::engine::TCalc1* previous = pel::engine::installCalc1(&calc);
    clock.restart();
    const pel::migration::NewYearOutcome r =
        pel::migration::runNewYear(*dm, calc, {"2025", boundary, nullptr, {}});
    const double run = clock.elapsed() / 1000.0;
    pel::engine::installCalc1(previous);
    if (!r.ok) {
        std::printf("new year failed: %s\n", r.message.toUtf8().constData());
        return 1;
    }
    std::printf("departments %zu, journal lines %d, remaining %lld\n", year.inputs.size(), year.journalLines,
                static_cast<long long>(remaining));
    std::printf("floor: copy %.2f s, journal %.2f s, chart %.2f s\n", copySeconds, journalSeconds, chartSeconds);
    std::printf("new year %.2f s, floor %.2f s\n", run, floor);
    const double ratio = run / floor;
    std::printf("new year ratio: %.2f\n", ratio);
    return ratio < 5 ? 0 : 2;
}
