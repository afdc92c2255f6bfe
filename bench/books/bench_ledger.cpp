// The general ledger as the user waits for it over the synthetic year of the corporation total.
//
// First the ledgers' period run as the period dialog runs it (runPeriod), then the first busy
// account's ledger opened from the picker: the step that writes the total's work journal
// (readyWorkJournal), the one account's lines and its WTBL2 rows. The step against what SQLite
// alone takes to write the same rows with the same indexes (its floor): "work journal step against
// its floor X", at most 1.3. The three together against the `ledger` tool's balance report on the
// same postings (CPU of its process) are printed beside it.
//
// Then the mode-1 ledger of every posting account against a floor taken in the same run with
// SQLite's C API alone (the period's work journal read once in the ledger's order and as many
// WTBL2 rows inserted): "general ledger ratio: Y", at most 2.2, in the view the menu gives and in
// the department-shares view beside it.
//
// The ledgers are those of the view the menu's 総勘定元帳 gives a total: the menu runs the period
// dialog's hidden 自動按分仕訳 choice (一括表示) before the dialog opens, so that an apportioned
// line shows as its one combined line. The department-shares view (the choice not run: each
// department's share a line, the combined line left out) is the file the screen shows only then;
// its mode-1 ledger is timed beside, named as such.
//
// Then the one-account ledger (the journal written) on a year of five times the lines against its
// time on this one, per row of the ledger: "one-account ledger 5x lines, time per row: ratio Z",
// at most 1.3 (it grows with its rows, no faster).
//
// Every figure is CPU time of this process, and every ratio the least of several rounds of each
// side against the least of the other's, the two sides taken in turn: a busy machine's slow spell
// weighs on one round, not on the figure, while a step that does twice the work is twice as slow
// in every round.
//
//   bench_ledger [lines]
#include "SyntheticYear.h"

#include "books/GeneralLedger.h"
#include "core/deptsel/BumonHierarchy.h"
#include "core/dm/DM.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "engine/WorkJournalStep.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace pel::core;
using namespace pel::db;

namespace {

void check(int rc, sqlite3* db, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "floor: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(2);
}

// Reads the period's work journal once in the ledger's order and inserts `rows` rows of the
// ledger table's layout (spread over the journal lines) into a fresh table, in one transaction
// (CPU seconds).
double ledgerFloorSeconds(const QString& workFile, const QString& floorFolder, const QDate& from, const QDate& to,
                          qint64 rows)
{
    QDir().mkpath(floorFolder);
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    check(sqlite3_open_v2(workFile.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr), src, "open");
    check(sqlite3_open_v2((floorFolder + "/ledger.db").toUtf8().constData(), &dst,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          dst, "open");
    check(sqlite3_exec(dst,
                       "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL; DROP TABLE IF EXISTS WTBL2;"
                       "CREATE TABLE WTBL2 (SNo INTEGER, Denpyou_No INTEGER, hizuke DATE, tekiyou1 VARCHAR(50),"
                       " tekiyou2 VARCHAR(50), Ahojokamoku VARCHAR(20), Lkingaku NUMERIC, Rkingaku NUMERIC,"
                       " zandaka NUMERIC, aitekamoku VARCHAR(40), aiteCode VARCHAR(5), Bhojokamoku VARCHAR(20),"
                       " Flg SMALLINT, Sub_No SMALLINT, Bumonmei VARCHAR(14), zei VARCHAR(10), FlgT INTEGER,"
                       " FlgU INTEGER, FlgX INTEGER)",
                       nullptr, nullptr, nullptr),
          dst, "create");

    const double c0 = pel::bench::processCpuSeconds();
    const QByteArray f = from.toString(Qt::ISODate).toUtf8(), e = to.toString(Qt::ISODate).toUtf8();
    sqlite3_stmt* count = nullptr;
    check(sqlite3_prepare_v2(src, "SELECT COUNT(*) FROM denpyou1 WHERE hizuke >= ? AND hizuke <= ?", -1, &count,
                             nullptr),
          src, "count");
    sqlite3_bind_text(count, 1, f.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(count, 2, e.constData(), -1, SQLITE_STATIC);
    sqlite3_step(count);
    const qint64 n = std::max<qint64>(1, sqlite3_column_int64(count, 0));
    sqlite3_finalize(count);

    check(sqlite3_exec(dst, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), dst, "begin");
    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(src,
                             "SELECT SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, tekiyou1,"
                             " tekiyou2, LflgS, RflgS, FlgT, FlgU, FlgV, FlgW, FlgX FROM denpyou1"
                             " WHERE hizuke >= ? AND hizuke <= ? ORDER BY hizuke, SNo, Sub_No, FlgT",
                             -1, &sel, nullptr),
          src, "select");
    sqlite3_bind_text(sel, 1, f.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_text(sel, 2, e.constData(), -1, SQLITE_STATIC);
    check(sqlite3_prepare_v2(dst, "INSERT INTO WTBL2 VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &ins,
                             nullptr),
          dst, "insert");
    qint64 i = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
        const qint64 copies = (i + 1) * rows / n - i * rows / n;
        for (qint64 c = 0; c < copies; ++c) {
            sqlite3_bind_int64(ins, 1, i + c);
            sqlite3_bind_value(ins, 2, sqlite3_column_value(sel, 0));
            sqlite3_bind_value(ins, 3, sqlite3_column_value(sel, 2));
            sqlite3_bind_value(ins, 4, sqlite3_column_value(sel, 9));
            sqlite3_bind_value(ins, 5, sqlite3_column_value(sel, 10));
            sqlite3_bind_null(ins, 6);
            sqlite3_bind_value(ins, 7, sqlite3_column_value(sel, 7));
            sqlite3_bind_value(ins, 8, sqlite3_column_value(sel, 8));
            sqlite3_bind_value(ins, 9, sqlite3_column_value(sel, 7));
            sqlite3_bind_value(ins, 10, sqlite3_column_value(sel, 4));
            sqlite3_bind_value(ins, 11, sqlite3_column_value(sel, 4));
            sqlite3_bind_value(ins, 12, sqlite3_column_value(sel, 6));
            sqlite3_bind_null(ins, 13);
            sqlite3_bind_value(ins, 14, sqlite3_column_value(sel, 1));
            sqlite3_bind_value(ins, 15, sqlite3_column_value(sel, 3));
            sqlite3_bind_value(ins, 16, sqlite3_column_value(sel, 11));
            sqlite3_bind_value(ins, 17, sqlite3_column_value(sel, 13));
            sqlite3_bind_value(ins, 18, sqlite3_column_value(sel, 14));
            sqlite3_bind_value(ins, 19, sqlite3_column_value(sel, 17));
            check(sqlite3_step(ins), dst, "step");
            sqlite3_reset(ins);
        }
        ++i;
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    check(sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr), dst, "commit");
    const double s = pel::bench::processCpuSeconds() - c0;
    sqlite3_close(src);
    sqlite3_close(dst);
    return s;
}

const QDate K(2024, 4, 1), E(2025, 3, 31);

// The two views of a total's ledger (see above).
enum class View { Menu, Shares };
const char* viewName(View v)
{
    return v == View::Menu ? "the menu's view (apportioned lines combined)" : "the department-shares view";
}

// One synthetic year in a program folder of its own, with the corporation total current as the
// menu leaves it.
struct Folder {
    pel::bench::ScratchDir tmp;
    std::unique_ptr<ScopedDM> dm;
    std::unique_ptr<pel::engine::TCalc1> calc;
    std::unique_ptr<pel::engine::TCalc5> calc5;

    explicit Folder(int lines)
    {
        dm = std::make_unique<ScopedDM>(tmp.path());
        pel::bench::YearOptions options;
        options.lines = lines;
        pel::bench::prepareYear(**dm, tmp.path(), options);
        deptsel::buildHierarchy((*dm)->AAA(), 0);
        calc = std::make_unique<pel::engine::TCalc1>(**dm);
        calc5 = std::make_unique<pel::engine::TCalc5>(**dm);
        if (!pel::bench::selectCorporationTotalAsTheMenuDoes(**dm)) {
            std::fprintf(stderr, "the corporation total could not be selected\n");
            std::exit(2);
        }
    }
    TDM& d() { return **dm; }

    // The ledgers' period dialog's 実行 from `from` to the year end. CPU seconds.
    double periodRun(const QDate& from)
    {
        pel::engine::PeriodRequest r;
        r.form = pel::engine::PeriodForm::Kikan1B;
        r.from = from;
        r.to = E;
        const double c0 = pel::bench::processCpuSeconds();
        pel::engine::runPeriod(d(), *calc, *calc5, r);
        return pel::bench::processCpuSeconds() - c0;
    }
    // The work journal made ready for the period, as the ledger screen does first. CPU seconds.
    double journalReady(pel::Progress* progress = nullptr)
    {
        const double c0 = pel::bench::processCpuSeconds();
        const auto ready = pel::engine::readyWorkJournal(d(), d().period(), progress);
        const double s = pel::bench::processCpuSeconds() - c0;
        if (!ready.ready()) {
            std::fprintf(stderr, "the work journal was not made ready: %s\n", qPrintable(ready.message));
            std::exit(2);
        }
        return s;
    }
    // The general ledger of the account (mode 0) or of every posting account (mode 1), in the
    // view. CPU seconds.
    double ledger(int mode, const QString& account = {}, View view = View::Menu)
    {
        pel::books::LedgerState ls;
        ls.LedgerMode = mode;
        ls.LedgerCode = account;
        pel::books::LedgerSelection sel;
        sel.InputBumon = d().state().InputBumon;
        // The 自動按分仕訳 handler the menu runs for a total sets the combined view.
        sel.ZAhyoji = view == View::Menu && sel.InputBumon == 0;
        sel.HeadPM1 = d().state().HeadPM1;
        sel.from = d().period().S;
        sel.to = d().period().E;
        const double c0 = pel::bench::processCpuSeconds();
        pel::books::BuildAccountLedger(d().WWW(), ls, sel);
        return pel::bench::processCpuSeconds() - c0;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QString(argv[1]).toInt() : pel::bench::YearOptions().lines;

    Folder year(lines);
    Database& aaa = year.d().AAA();
    Database& www = year.d().WWW();
    // The busiest account of the year, found before anything is timed.
    const QString busy = aaa.scalar(QStringLiteral(
        "SELECT Lcode FROM denpyou1 GROUP BY Lcode ORDER BY COUNT(*) DESC LIMIT 1")).toString();

    // Both files into the page cache once, through a run of another period (so that the first
    // timed run is a full one).
    year.periodRun(K.addMonths(6));
    year.journalReady();
    year.ledger(0, busy);

    // Rounds of the period run, the step and the first ledger, each run a full one (the period
    // alternates between the year and its second half) and each step a build. The floor copies
    // the step's table: right after the step in even rounds, first thing (the last round's table)
    // in odd ones.
    // The `ledger` tool's balance report over the same postings, a round of it in each round.
    const bool peerInstalled = pel::bench::ledgerInstalled();
    const QString peerFile = year.tmp.path() + QStringLiteral("/journal.ledger");
    const qint64 peerTransactions = peerInstalled ? pel::bench::writeLedgerJournal(aaa, peerFile) : 0;
    double peer = 1e9;

    // A busy machine's slow spells last several seconds, sometimes a few rounds: the step and its
    // floor get twelve rounds each, the `ledger` tool (four seconds a round) the first six.
    constexpr int kRounds = 12, kPeerRounds = 6;
    const QString floorFolder = year.tmp.path() + QStringLiteral("/journal-floor");
    const int reusedBefore = pel::engine::periodRunsReused;
    const int buildsBefore = pel::engine::workJournalBuilds;
    double period = 1e9, journal = 1e9, firstLedger = 1e9, journalFloor = 1e9;
    qint64 journalRows = 0, accountRows = 0;  // of the whole year's rounds, as the times are
    for (int round = 0; round < kRounds; ++round) {
        const bool wholeYear = round % 2 == 0;
        if (!wholeYear)
            journalFloor = std::min(journalFloor, pel::bench::workJournalFloorSeconds(www.filePath(), floorFolder));
        const double p = year.periodRun(wholeYear ? K : K.addMonths(6));
        journal = std::min(journal, year.journalReady());
        if (wholeYear)
            journalFloor = std::min(journalFloor, pel::bench::workJournalFloorSeconds(www.filePath(), floorFolder));
        const double l = year.ledger(0, busy);
        if (peerInstalled && peerTransactions > 0 && round < kPeerRounds) {
            const double c = pel::bench::ledgerBalanceCpuSeconds(peerFile);
            if (c >= 0) peer = std::min(peer, c);
        }
        if (wholeYear) {
            period = std::min(period, p);
            firstLedger = std::min(firstLedger, l);
            journalRows = www.rowCount(QStringLiteral("denpyou1"));
            accountRows = www.rowCount(QStringLiteral("WTBL2"));
        }
    }
    const bool full = pel::engine::periodRunsReused == reusedBefore &&
                      pel::engine::workJournalBuilds == buildsBefore + kRounds;
    std::printf("period run (ledgers, corporation total): CPU %.3f s; work journal made ready: CPU %.3f s (%lld rows); "
                "first ledger of %s: CPU %.3f s (%lld rows); whole year, least of %d rounds%s\n",
                period, journal, journalRows, qPrintable(busy), firstLedger, accountRows, kRounds,
                full ? "" : "  (not a full run and build each round: no figure)");

    // The same rows and indexes written by SQLite alone, from the step's own table.
    constexpr double kStepLimit = 1.3;
    const double stepRatio = journal / journalFloor;
    std::printf("work journal floor (SQLite copies the %lld rows into the same layout and makes its indexes): CPU %.3f s\n",
                journalRows, journalFloor);
    std::printf("work journal step against its floor: %.2f (must stay at or under %.2f)\n", stepRatio, kStepLimit);

    if (!peerInstalled) {
        std::printf("ledger not installed: comparison skipped\n");
    } else {
        if (peerTransactions < 0 || peer >= 1e9) {
            std::printf("ledger: %s: no comparison\n", peerTransactions < 0 ? "its journal could not be written"
                                                                           : "its balance report failed");
            return 1;
        }
        std::printf("ledger: %lld transactions, balance CPU %.3f s (least of %d rounds, in turn with ours)\n",
                    peerTransactions, peer, kPeerRounds);
        std::printf("period run and first ledger: ledger-balance ratio %.2f; with the step at its floor %.2f\n",
                    (period + journal + firstLedger) / peer, (period + journalFloor + firstLedger) / peer);
    }

    // The rounds ended on the second half-year: what follows is measured on the whole year, as
    // the five-times year below is.
    year.periodRun(K);
    year.journalReady();

    // Every posting account's ledger against the floor, in turn, in each view.
    constexpr double kLedgerLimit = 2.2;
    bool ledgerOver = false;
    for (const View view : {View::Menu, View::Shares}) {
        year.ledger(1, {}, view);
        double all = 1e9, floor = 1e9;
        qint64 ledgerRows = 0;
        for (int round = 0; round < 4; ++round) {
            all = std::min(all, year.ledger(1, {}, view));
            ledgerRows = www.rowCount(QStringLiteral("WTBL2"));
            floor = std::min(floor, ledgerFloorSeconds(www.filePath(), year.tmp.path() + QStringLiteral("/floor"), K,
                                                       E, ledgerRows));
        }
        const double ratio = all / floor;
        std::printf("mode-1 ledger, %s: CPU %.3f s (%lld WTBL2 rows); floor (work journal read once, bare inserts): "
                    "CPU %.3f s\n",
                    viewName(view), all, ledgerRows, floor);
        std::printf("general ledger ratio, %s: %.2f (must stay at or under %.1f)\n", viewName(view), ratio,
                    kLedgerLimit);
        if (ratio > kLedgerLimit) ledgerOver = true;
    }

    // The one-account ledger at five times the lines.
    constexpr int kScale = 5;
    constexpr double kScaleLimit = 1.3;
    Folder big(lines * kScale);
    big.periodRun(K);
    // The step at five times the lines, watched as the progress dialog would be: the longest
    // time (wall) the screen is not told anything.
    QElapsedTimer sinceTold;
    qint64 longestWait = 0;
    pel::FunctionProgress watch([&](qint64, qint64) {
        longestWait = std::max(longestWait, sinceTold.restart());
        return true;
    });
    sinceTold.start();
    big.journalReady(&watch);
    longestWait = std::max(longestWait, sinceTold.elapsed());
    std::printf("work journal step at %d lines: longest wait without progress %.2f s (wall)\n", lines * kScale,
                double(longestWait) / 1000);
    // The least of a few of each, taken in turn: a busy machine's slow spell weighs on both sizes
    // alike rather than on the one measured in it.
    // Both years' whole-year ledger of the same account, each row count read right after its own
    // ledger.
    double small = 1e9, large = 1e9;
    qint64 smallRows = 0, largeRows = 0;
    for (int i = 0; i < 8; ++i) {
        small = std::min(small, year.ledger(0, busy));
        smallRows = www.rowCount(QStringLiteral("WTBL2"));
        large = std::min(large, big.ledger(0, busy));
        largeRows = big.d().WWW().rowCount(QStringLiteral("WTBL2"));
    }
    // Per row of the ledger: the busy account of the larger year has more than five times the
    // rows, and the ledger is to grow with its rows, no faster.
    const double scaleRatio = (large / double(std::max<qint64>(1, largeRows))) /
                              (small / double(std::max<qint64>(1, smallRows)));
    std::printf("one-account ledger of %s, whole year: CPU %.3f s (%lld rows) at %d lines, %.3f s (%lld rows) at %d "
                "lines\n",
                qPrintable(busy), small, smallRows, lines, large, largeRows, lines * kScale);
    std::printf("one-account ledger 5x lines, time per row: ratio %.2f (must stay at or under %.2f)\n", scaleRatio,
                kScaleLimit);

    const bool over = !full || stepRatio > kStepLimit || ledgerOver || scaleRatio > kScaleLimit;
    if (over) std::printf("bench_ledger: over its limit\n");
    return over ? 1 : 0;
}
