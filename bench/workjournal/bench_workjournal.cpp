// The work journal of the corporation total over the synthetic year (bench/common): its CPU time,
// the least of several rounds, and its peak memory beside its time in a process of its own (the
// year opened, a warm-up build, the peak set back, then the build measured; the peak resident
// memory counts the work file's pages read mapped while the indexes are made). The build's limit against what SQLite
// alone takes to write the same rows with the same indexes is bench_ledger's ("work journal step
// against its floor", at most 1.3): the step there is this build.
//
//   bench_workjournal [lines] [--loop]   (--loop also times the member-by-member build)
#include "SyntheticYear.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using namespace pel::core;
using namespace pel::db;

namespace {

// A process of its own: the build over the year in `folder`; prints its CPU seconds and the
// process's peak resident memory.
int buildChild(const QString& folder)
{
    ScopedDM dm(folder);
    pel::bench::openYear(*dm, folder);
    std::vector<int> inputs;
    for (const QVariantList& r : dm->AAA().rows(QStringLiteral("SELECT code FROM BUMON WHERE F1 = 1 ORDER BY code")))
        inputs.push_back(r.value(0).toInt());
    dm->WdenpyoMakeTotal(inputs);
    // The warm-up's own peak is not the measured build's.
    if (!pel::bench::resetPeak()) std::fprintf(stderr, "the peak could not be reset\n");
    const double cpu = pel::bench::cpuSecondsOf([&] { dm->WdenpyoMakeTotal(inputs); });
    std::printf("%.4f %.1f\n", cpu, pel::bench::peakMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QString(argv[1]) == QLatin1String("--build")) return buildChild(QString::fromLocal8Bit(argv[2]));
    pel::bench::YearOptions options;
    bool loop = false;
    for (int i = 1; i < argc; ++i) {
        if (QString(argv[i]) == "--loop") loop = true;
        else options.lines = QString(argv[i]).toInt();
    }

    pel::bench::ScratchDir tmp;
    ScopedDM dm(tmp.path());
    const pel::bench::Year year = pel::bench::prepareYear(*dm, tmp.path(), options);

    // Warm both files into the page cache once.
    dm->WdenpyoMakeTotal(year.inputs);

    constexpr int kRounds = 3;
    int rows = 0;
    double least = 1e9;
    for (int r = 0; r < kRounds; ++r)
        least = std::min(least, pel::bench::cpuSecondsOf([&] { rows = dm->WdenpyoMakeTotal(year.inputs).rows; }));
    std::printf("WdenpyoMake, corporation total: %d rows, CPU %.3f s (least of %d rounds)\n", rows, least, kRounds);

    // The build's peak beside its time, in a process of its own.
    double cpu = 0, peak = 0;
    const QByteArray out = pel::bench::runThisProgram({QStringLiteral("--build"), tmp.path()});
    if (std::sscanf(out.constData(), "%lf %lf", &cpu, &peak) != 2) {
        std::printf("the build's own process said nothing\n");
        return 1;
    }
    std::printf("work journal build at %d lines in a process of its own: CPU %.3f s, peak %.0f MiB\n",
                year.journalLines, cpu, peak);

    if (loop) {
        const double l = pel::bench::cpuSecondsOf([&] {
            dm->WWW().exec("DELETE FROM denpyou1");
            for (int m : year.inputs) {
                dm->state().CurBumonNo = m;
                dm->state().CurBumonCode = QString::number(m);
                dm->state().InputBumon = 0;
                dm->WdenpyoMake();
            }
        });
        std::printf("member-by-member build: CPU %.3f s\n", l);
    }
    return 0;
}
