// The memory of 全科目CSV出力 over the synthetic year of the corporation total, beside the ledger
// build alone, at 200,000 and 1,000,000 journal lines.
//
// Each size's year is generated once; then two fresh processes of this program open it, each
// selecting the corporation total as the menu does and running the ledgers' period run and the
// work journal's step. One builds the mode-1 ledger of every posting account into WTBL2 and ends;
// the other presses 全科目CSV出力 on the ledger screen (built, not shown: the same build, the grid
// over its rows, the save dialog answered, the file written, the kept account's ledger again).
// Each prints its own peak resident memory (VmHWM, of its own address space from its start).
// "all-accounts CSV over the build: +X MiB", at most 100 MiB at every size: the export holds
// neither the ledger's rows nor the file.
//
//   bench_ledger_export [lines ...]     (default 200000 1000000)
#include "SyntheticYear.h"

#include "books/GeneralLedger.h"
#include "books/ui/Tmotocyou.h"
#include "core/deptsel/BumonHierarchy.h"
#include "core/dm/DM.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "engine/WorkJournalStep.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace pel::core;

namespace {

constexpr double kLimitMiB = 100;

// A child: the year in `folder` opened, the corporation total selected, the period run and the
// work journal made ready; then the build alone ("build") or the screen's 全科目CSV出力 ("csv").
int child(const QString& what, const QString& folder)
{
    ScopedDM dm(folder);
    pel::bench::openYear(*dm, folder);
    if (!pel::bench::selectCorporationTotalAsTheMenuDoes(*dm)) {
        std::fprintf(stderr, "the corporation total could not be selected\n");
        return 2;
    }
    pel::engine::TCalc1 calc(*dm);
    pel::engine::TCalc5 calc5(*dm);
    pel::engine::TCalc5* previous = pel::engine::installCalc5(&calc5);
    pel::engine::PeriodRequest r;
    r.form = pel::engine::PeriodForm::Kikan1B;
    r.from = QDate(2024, 4, 1);
    r.to = QDate(2025, 3, 31);
    pel::engine::runPeriod(*dm, calc, calc5, r);
    if (!pel::engine::readyWorkJournal(*dm, dm->period(), nullptr).ready()) {
        std::fprintf(stderr, "the work journal was not made ready\n");
        return 2;
    }
    qint64 rows = 0;
    if (what == QLatin1String("build")) {
        pel::books::LedgerState& ls = pel::books::ledgerState();
        ls.LedgerMode = 1;
        pel::books::BuildAccountLedger(dm->WWW(), ls, pel::books::Tmotocyou::selection());
        rows = dm->WWW().rowCount(QStringLiteral("WTBL2"));
    } else {
        const QString file = folder + QStringLiteral("/motocyo.csv");
        QFile::remove(file);
        pel::ui::ScopedScript script;
        script->answer(file);
        // The screen shows a busy account's ledger when the button is pressed.
        pel::books::ledgerState().LedgerCode = QStringLiteral("10010");
        pel::books::ledgerState().LedgerFlgC = QStringLiteral("0");
        {
            pel::books::Tmotocyou screen;
            screen.csvAll();
        }
        if (!script->unexpected.isEmpty()) {
            std::fprintf(stderr, "unexpected: %s\n", qPrintable(script->unexpected.join(QLatin1Char('/'))));
            return 2;
        }
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no file was written\n");
            return 2;
        }
        // Its lines (the heading not counted).
        QByteArray piece;
        while (!(piece = f.read(1 << 20)).isEmpty()) rows += piece.count('\n');
        rows -= 1;
    }
    pel::engine::installCalc5(previous);
    std::printf("%.1f %lld\n", pel::bench::peakMiB(), rows);
    return 0;
}

struct Run {
    double peakMiB = 0;
    long long rows = 0;
};

// This program again as a child: its peak and its rows.
Run runChild(const char* what, const QString& folder)
{
    const QByteArray out = pel::bench::runThisProgram({QStringLiteral("--child"), QString::fromLatin1(what), folder});
    Run r;
    if (std::sscanf(out.constData(), "%lf %lld", &r.peakMiB, &r.rows) != 2) {
        std::fprintf(stderr, "the %s run said nothing\n", what);
        std::exit(2);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {200'000, 1'000'000};

    bool over = false;
    for (int lines : sizes) {
        QTemporaryDir tmp;
        {
            ScopedDM dm(tmp.path());
            pel::bench::YearOptions options;
            options.lines = lines;
            pel::bench::prepareYear(*dm, tmp.path(), options);
            deptsel::buildHierarchy(dm->AAA(), 0);
        }
        const Run build = runChild("build", tmp.path());
        const Run csv = runChild("csv", tmp.path());
        const double added = csv.peakMiB - build.peakMiB;
        std::printf("%d lines: mode-1 ledger build alone: peak %.0f MiB (%lld WTBL2 rows); all-accounts CSV "
                    "(全科目CSV出力): peak %.0f MiB (%lld lines)\n",
                    lines, build.peakMiB, build.rows, csv.peakMiB, csv.rows);
        std::printf("all-accounts CSV over the build at %d lines: %+.0f MiB (must stay at or under %+.0f)\n", lines,
                    added, kLimitMiB);
        if (added > kLimitMiB || csv.rows != build.rows) over = true;
    }
    if (over) std::printf("bench_ledger_export: over its limit\n");
    return over ? 1 : 0;
}
