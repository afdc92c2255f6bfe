// The all-accounts exports of 総勘定元帳 over the synthetic year of the corporation total, beside
// the ledger build alone: 全科目CSV出力 at 200,000, 1,000,000 and 2,200,000 journal lines and
// 全科目エクセル up to 1,000,000, in the view the menu gives a total (it runs the period dialog's
// hidden 自動按分仕訳 choice before the dialog opens: an apportioned line shows as its combined
// line); the build and the CSV also in the department-shares view (the choice not run), named as
// such.
//
// Each size's year is generated once; then fresh processes of this program open it, each
// selecting the corporation total as the menu does and running the ledgers' period run and the
// work journal's step. One builds the mode-1 ledger of every posting account into WTBL2 and ends;
// another presses 全科目CSV出力 on the ledger screen (built, not shown: the same build, the grid
// over its rows, the save dialog answered, the file written, the kept account's ledger again);
// another presses 全科目エクセル (the same with the spreadsheet written and handed to the opener).
// Each prints its own peak resident memory (VmHWM of its own address space, set back after the
// work journal's step, which bench_workjournal measures), the CPU time of the export (the build
// in it) and the longest time the window's event loop was not run while the export went on (a
// 10 ms timer that only fires when events are handled).
// "all-accounts CSV over the build: +X MiB", at most 100 MiB at every size in either view: the
// export holds neither the ledger's rows nor the file. "mode-1 ledger build alone: peak", at most
// 300 MiB at every size in either view: the build holds a bounded part of the ledger's rows at a
// time. "longest frozen gap", at most 1 s of either export at every size in either view (the
// window is served while the lines are read, the rows put aside and written, the scratch file let
// go and the shown account's vouchers noted; what is left is a commit, and reads waiting on a disk
// that other work keeps busy).
//
//   bench_ledger_export [--build-only] [lines ...]
//                     (default 200000 1000000 2200000; the spreadsheet up to 1000000)
#include "SyntheticYear.h"

#include "books/GeneralLedger.h"
#include "books/TrialBalance.h"
#include "books/ui/Tmotocyou.h"
#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "core/deptsel/BumonHierarchy.h"
#include "core/dm/DM.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "engine/WorkJournalStep.h"
#include "engine/ui/Tkikan1B.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/ui/Tkessansyo1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace pel::core;

namespace {

constexpr double kLimitMiB = 100;
constexpr double kBuildLimitMiB = 300;
constexpr double kGapLimitSeconds = 1.0;
// The period run and the work journal's step of a second opening on an unchanged year.
constexpr double kReopenLimitSeconds = 0.1;
// The spreadsheet is written up to this size; the CSV at every size.
constexpr int kSpreadsheetUpTo = 1'000'000;

// The view of a total's ledger the screen is in: as the menu's 総勘定元帳 leaves the period
// dialog (its hidden 自動按分仕訳 handler run for a total: apportioned lines combined), or the
// department shares (the handler not run).
void chooseView(bool shares)
{
    pel::engine::Tkikan1B& dialog = pel::engine::kikan1B();
    if (shares) dialog.ZAhyoji = false;
    else if (pel::core::DM().state().InputBumon == 0) dialog.RadioGroup5Click();
}

// The longest wait between two runs of the event loop while it lives: a timer of 10 ms fires
// only when the loop runs (the progress dialogs handle the events as the work goes on).
class FrozenGap {
public:
    FrozenGap()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
        since_.start();
    }
    double longestSeconds()
    {
        tick();
        return double(longest_) / 1e9;
    }

private:
    void tick()
    {
        longest_ = std::max(longest_, since_.nsecsElapsed());
        since_.restart();
    }
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

// A child: the year in `folder` opened, the corporation total selected, the period run and the
// work journal made ready; then the build alone ("build"), the screen's 全科目CSV出力 ("csv") or
// its 全科目エクセル ("excel"), in the menu's view or with "-shares" in the department-shares
// view. Prints its peak, the rows written, the CPU of the build or the export and the longest
// frozen gap of the export.
int child(QString what, const QString& folder)
{
    const bool shares = what.endsWith(QLatin1String("-shares"));
    if (shares) what.chop(7);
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
    if (const auto ready = pel::engine::readyWorkJournal(*dm, dm->period(), nullptr); !ready.ready()) {
        std::fprintf(stderr, "the work journal was not made ready (outcome %d): %s\n", int(ready.outcome),
                     qPrintable(ready.message));
        return 2;
    }
    chooseView(shares);
    // The peak from here on: the period run and the work journal's step before it are measured
    // by their own benchmarks.
    if (!pel::bench::resetPeak()) std::fprintf(stderr, "the peak could not be reset\n");
    qint64 rows = 0;
    double cpu = 0, gap = 0;
    if (what == QLatin1String("ready")) {
        // Only the work journal made: the children after it find it made, so that none of them
        // starts its peak from the memory a first build of it leaves behind.
    } else if (what == QLatin1String("build")) {
        pel::books::LedgerState& ls = pel::books::ledgerState();
        ls.LedgerMode = 1;
        // Written as the screen writes it, leaving the period run standing for the next child.
        cpu = pel::bench::cpuSecondsOf([&] {
            pel::engine::writeScratchKeepingRun(*dm, [&] {
                pel::books::BuildAccountLedger(dm->WWW(), ls, pel::books::Tmotocyou::selection());
            });
        });
        rows = dm->WWW().rowCount(QStringLiteral("WTBL2"));
    } else if (what == QLatin1String("excel")) {
        pel::ui::ScopedScript script;
        script->answer(pel::ui::Answer::Yes);
        pel::controls::ScopedDocumentOpener opener([](const QString&) { return true; });
        pel::controls::setExcelExportFolder(folder + QStringLiteral("/excel"));
        pel::books::ledgerState().LedgerCode = QStringLiteral("10010");
        pel::books::ledgerState().LedgerFlgC = QStringLiteral("0");
        QString file;
        {
            pel::books::Tmotocyou screen;
            FrozenGap frozen;
            cpu = pel::bench::cpuSecondsOf([&] { screen.excelAll(); });
            gap = frozen.longestSeconds();
            file = screen.lastExport();
        }
        if (!script->unexpected.isEmpty() || file.isEmpty() || !QFileInfo(file).isFile()) {
            std::fprintf(stderr, "no spreadsheet was written %s\n", qPrintable(script->unexpected.join(QLatin1Char('/'))));
            return 2;
        }
        rows = QFileInfo(file).size();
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
            FrozenGap frozen;
            cpu = pel::bench::cpuSecondsOf([&] { screen.csvAll(); });
            gap = frozen.longestSeconds();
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
    std::printf("%.1f %lld %.3f %.3f\n", pel::bench::peakMiB(), rows, cpu, gap);
    return 0;
}

// A child: 試算表, 決算書 and 総勘定元帳 (a busy account's ledger) each opened twice on the
// unchanged year as the menu opens them: the corporation total chosen with the member dialog's
// 実行, the screen's period run, the work journal made ready where the screen reads it, then the
// screen's own reading (the run of another period before, so that the first opening is a full
// one). Prints per screen the CPU of each opening's run part and of its screen part.
int reopenChild(const QString& folder)
{
    ScopedDM dm(folder);
    pel::bench::openYear(*dm, folder);
    pel::engine::TCalc1 calc(*dm);
    pel::engine::TCalc5 calc5(*dm);
    pel::engine::TCalc5* previous = pel::engine::installCalc5(&calc5);
    pel::ui::ScopedScript script;
    auto run = [&](pel::engine::PeriodForm form, bool journal, const QDate& from = QDate(2024, 4, 1)) {
        if (!pel::bench::selectCorporationTotalAsTheMenuDoes(*dm)) {
            std::fprintf(stderr, "the corporation total could not be selected\n");
            std::exit(2);
        }
        chooseView(false);
        pel::engine::PeriodRequest r;
        r.form = form;
        r.from = from;
        r.to = QDate(2025, 3, 31);
        pel::engine::runPeriod(*dm, calc, calc5, r);
        if (!journal) return;
        if (const auto ready = pel::engine::readyWorkJournal(*dm, dm->period(), nullptr); !ready.ready()) {
            std::fprintf(stderr, "the work journal was not made ready (outcome %d): %s\n", int(ready.outcome),
                         qPrintable(ready.message));
            std::exit(2);
        }
    };
    struct Screen {
        const char* name;
        pel::engine::PeriodForm form;
        bool journal;
        std::function<void()> open;
    };
    const Screen screens[] = {
        {"trial balance (試算表)", pel::engine::PeriodForm::Kikan1B, false,
         [&] {
             pel::db::Database& www = dm->WWW();
             for (int tab = 0; tab < 4; ++tab) www.rows(pel::books::onShownChart(www, pel::books::tabSql(tab)));
             const auto totals = pel::books::CheckTotals(www);
             (void)totals;
         }},
        {"statements (決算書)", pel::engine::PeriodForm::Kikan, false,
         [&] {
             pel::statements::Tkessansyo1 screen;
             screen.show();
             QApplication::processEvents();
             screen.close();
         }},
        {"general ledger (総勘定元帳), account 10010", pel::engine::PeriodForm::Kikan1B, true,
         [&] {
             pel::books::Tmotocyou screen;
             screen.restoreAccount(QStringLiteral("10010"), QStringLiteral("0"));
         }},
    };
    for (const Screen& s : screens) {
        double runCpu[2], screenCpu[2];
        // Another period first, so that the first opening is a full one.
        run(s.form, false, QDate(2024, 10, 1));
        for (int k = 0; k < 2; ++k) {
            runCpu[k] = pel::bench::cpuSecondsOf([&] { run(s.form, s.journal); });
            screenCpu[k] = pel::bench::cpuSecondsOf(s.open);
        }
        std::printf("%s|%.4f|%.4f|%.4f|%.4f\n", s.name, runCpu[0], screenCpu[0], runCpu[1], screenCpu[1]);
    }
    pel::engine::installCalc5(previous);
    return 0;
}

struct Run {
    double peakMiB = 0;
    long long rows = 0;  // the spreadsheet's bytes for "excel"
    double cpu = 0, gap = 0;
};

// This program again as a child: its peak and its rows.
Run runChild(const QString& what, const QString& folder)
{
    const QByteArray out = pel::bench::runThisProgram({QStringLiteral("--child"), what, folder});
    Run r;
    if (std::sscanf(out.constData(), "%lf %lld %lf %lf", &r.peakMiB, &r.rows, &r.cpu, &r.gap) != 4) {
        std::fprintf(stderr, "the %s run said nothing\n", qPrintable(what));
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
        if (std::strcmp(argv[2], "reopen") == 0) return reopenChild(QString::fromLocal8Bit(argv[3]));
        return child(QString::fromLatin1(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    bool buildOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--build-only") == 0) buildOnly = true;
        else sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {200'000, 1'000'000, 2'200'000};

    bool over = false;
    for (int lines : sizes) {
        pel::bench::ScratchDir tmp;
        {
            ScopedDM dm(tmp.path());
            pel::bench::YearOptions options;
            options.lines = lines;
            pel::bench::prepareYear(*dm, tmp.path(), options);
            deptsel::buildHierarchy(dm->AAA(), 0);
        }
        runChild(QStringLiteral("ready"), tmp.path());
        // The build alone and the CSV in each view, the export against its own view's build.
        for (const bool shares : {false, true}) {
            const char* view = shares ? "department-shares view" : "menu's view";
            const QString suffix = shares ? QStringLiteral("-shares") : QString();
            const Run build = runChild(QStringLiteral("build") + suffix, tmp.path());
            std::printf("%d lines, %s: mode-1 ledger build alone: peak %.0f MiB (%lld WTBL2 rows), CPU %.2f s (must "
                        "stay at or under %.0f MiB)\n",
                        lines, view, build.peakMiB, build.rows, build.cpu, kBuildLimitMiB);
            if (build.peakMiB > kBuildLimitMiB) over = true;
            if (buildOnly) continue;
            const Run csv = runChild(QStringLiteral("csv") + suffix, tmp.path());
            const double added = csv.peakMiB - build.peakMiB;
            std::printf("%d lines, %s: all-accounts CSV (全科目CSV出力): peak %.0f MiB (%lld lines), CPU %.2f s, "
                        "longest frozen gap %.2f s (must stay at or under %.1f s)\n",
                        lines, view, csv.peakMiB, csv.rows, csv.cpu, csv.gap, kGapLimitSeconds);
            std::printf("all-accounts CSV over the build at %d lines, %s: %+.0f MiB (must stay at or under %+.0f)\n",
                        lines, view, added, kLimitMiB);
            if (added > kLimitMiB || csv.rows != build.rows) over = true;
            if (csv.gap > kGapLimitSeconds) over = true;
            if (shares || lines > kSpreadsheetUpTo) continue;
            const Run excel = runChild(QStringLiteral("excel"), tmp.path());
            std::printf("%d lines, %s: all-accounts spreadsheet (全科目エクセル): peak %.0f MiB (%.0f MiB file), CPU "
                        "%.2f s, longest frozen gap %.2f s (must stay at or under %.1f s); against the CSV %.1fx\n",
                        lines, view, excel.peakMiB, double(excel.rows) / 1048576.0, excel.cpu, excel.gap,
                        kGapLimitSeconds, excel.cpu / std::max(csv.cpu, 1e-3));
            if (excel.gap > kGapLimitSeconds) over = true;
        }
        // The second openings up to the spreadsheet's sizes.
        if (buildOnly || lines > kSpreadsheetUpTo) continue;

        // Each screen opened twice: the second opening takes the run as the first left it.
        const QByteArray out =
            pel::bench::runThisProgram({QStringLiteral("--child"), QStringLiteral("reopen"), tmp.path()});
        int screens = 0;
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> f = line.split('|');
            if (f.size() != 5) continue;
            ++screens;
            const double run2 = f[3].toDouble();
            std::printf("%d lines: %s opened twice: first run %.3f s + screen %.3f s, second run %.3f s + screen %.3f s "
                        "CPU; the second opening's run %.3f s (must stay at or under %.1f s)\n",
                        lines, f[0].constData(), f[1].toDouble(), f[2].toDouble(), run2, f[4].toDouble(), run2,
                        kReopenLimitSeconds);
            if (run2 > kReopenLimitSeconds) over = true;
        }
        if (screens != 3) {
            std::printf("the screens' second openings were not measured\n");
            over = true;
        }
    }
    if (over) std::printf("bench_ledger_export: over its limit\n");
    return over ? 1 : 0;
}
