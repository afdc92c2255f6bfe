// The work journal of the corporation total over the synthetic year (bench/common), against the
// floor of reading the journal once and inserting the same number of rows with SQLite's C API
// alone. Prints both times and their ratio; exits 1 when the ratio is 3 or more.
//
//   bench_workjournal [lines] [--loop]   (--loop also times the member-by-member build)
#include "SyntheticYear.h"

#include "core/dm/DM.h"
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
    bool loop = false;
    for (int i = 1; i < argc; ++i) {
        if (QString(argv[i]) == "--loop") loop = true;
        else options.lines = QString(argv[i]).toInt();
    }

    QTemporaryDir tmp;
    ScopedDM dm(tmp.path());
    const pel::bench::Year year = pel::bench::prepareYear(*dm, tmp.path(), options);

    // Warm both files into the page cache once.
    dm->WdenpyoMakeTotal(year.inputs);

    QElapsedTimer t;
    t.start();
    const WorkJournalResult r = dm->WdenpyoMakeTotal(year.inputs);
    const double ours = double(t.nsecsElapsed()) / 1e9;
    const double floor = pel::bench::journalFloorSeconds(dm->AAA().filePath(), tmp.path() + "/floor", r.rows);
    const double ratio = ours / floor;
    std::printf("WdenpyoMake, corporation total: %d rows in %.3f s\n", r.rows, ours);
    std::printf("floor (read once, bare inserts): %d rows in %.3f s\n", r.rows, floor);
    std::printf("ratio: %.2f (must stay under 3)\n", ratio);

    if (loop) {
        QElapsedTimer l;
        l.start();
        dm->WWW().exec("DELETE FROM denpyou1");
        for (int m : year.inputs) {
            dm->state().CurBumonNo = m;
            dm->state().CurBumonCode = QString::number(m);
            dm->state().InputBumon = 0;
            dm->WdenpyoMake();
        }
        std::printf("member-by-member build: %.3f s\n", double(l.nsecsElapsed()) / 1e9);
    }
    return ratio < 3.0 ? 0 : 1;
}
