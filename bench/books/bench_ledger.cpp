// The general ledger of every posting account for the corporation total over the synthetic year
// (BuildAccountLedger in mode 1, after the period run), against a floor taken in the same run
// with SQLite's C API alone: the period's work journal read once in the ledger's order and as
// many WTBL2 rows inserted, in one transaction. Prints "general ledger ratio: X"; exits 1 when X
// is 3 or more.
//
// Then one busy account's lines read through the side indexes against the count and the walk of the
// date index the one-account read used before ("one-account ratio: Z", at most 0.3).
//
// Then a peer: the same journal for the `ledger` tool and its register report, against our period
// run and mode-1 build ("ledger register: ours/its Y").
//
//   bench_ledger [lines]
#include "SyntheticYear.h"

#include "books/GeneralLedger.h"
#include "books/LedgerJournal.h"
#include "core/deptsel/BumonHierarchy.h"
#include "core/dm/DM.h"
#include "engine/Calc1.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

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
// ledger table's layout (spread over the journal lines) into a fresh table, in one transaction.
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

    QElapsedTimer t;
    t.start();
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
    const double s = double(t.nsecsElapsed()) / 1e9;
    sqlite3_close(src);
    sqlite3_close(dst);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pel::bench::YearOptions options;
    if (argc > 1) options.lines = QString(argv[1]).toInt();

    QTemporaryDir tmp;
    ScopedDM dm(tmp.path());
    SharedState& st = dm->state();
    pel::bench::prepareYear(*dm, tmp.path(), options);
    deptsel::buildHierarchy(dm->AAA(), 0);
    auto makeCurrent = [&] { pel::bench::makeCorporationTotalCurrent(st); };
    const QDate K(2024, 4, 1), E(2025, 3, 31);
    pel::engine::TCalc1 calc(*dm);
    Database& www = dm->WWW();

    auto periodRun = [&] {
        QElapsedTimer t;
        t.start();
        makeCurrent();
        calc.makeDenpyou();
        makeCurrent();
        calc.CreateTable(false);
        calc.Calc1(K, K, E, false);
        calc.Calc2(false);
        calc.CalcC();
        // The period the ledger reads, as the period dialog leaves it.
        pel::core::setWorkPeriod(*dm, K, E);
        return double(t.nsecsElapsed()) / 1e9;
    };
    pel::books::LedgerSelection sel;
    auto build = [&] {
        pel::books::LedgerState ls;
        ls.LedgerMode = 1;
        sel.InputBumon = st.InputBumon;
        sel.HeadPM1 = st.HeadPM1;
        sel.from = dm->period().S;
        sel.to = dm->period().E;
        QElapsedTimer t;
        t.start();
        pel::books::BuildAccountLedger(www, ls, sel);
        return double(t.nsecsElapsed()) / 1e9;
    };
    periodRun();
    build();  // both files into the page cache once
    const double period = periodRun();
    const double ours = build();

    const qint64 journalRows = www.rowCount(QStringLiteral("denpyou1"));
    const qint64 ledgerRows = www.rowCount(QStringLiteral("WTBL2"));
    const double floor = ledgerFloorSeconds(www.filePath(), tmp.path() + QStringLiteral("/floor"), K, E, ledgerRows);
    const double ratio = ours / floor;
    std::printf("period run: %.3f s (%lld work-journal rows); mode-1 ledger: %.3f s (%lld WTBL2 rows)\n", period,
                journalRows, ours, ledgerRows);
    std::printf("floor (work journal read once, bare inserts of as many rows): %.3f s\n", floor);
    std::printf("general ledger ratio: %.2f\n", ratio);

    // One busy account's lines: the side indexes against the count and the walk of the date
    // index that the one-account read did before, in the same run.
    const QString busy = www.scalar(QStringLiteral(
        "SELECT Lcode FROM denpyou1 GROUP BY Lcode ORDER BY COUNT(*) DESC LIMIT 1")).toString();
    const pel::db::Params accountParams{K.toString(Qt::ISODate), E.toString(Qt::ISODate), busy, busy};
    auto accountRead = [&] {
        QElapsedTimer t;
        t.start();
        const auto j = pel::books::ledgerjournal::readLines(www, QStringLiteral(" AND (Lcode = ? OR Rcode = ?)"),
                                                            accountParams);
        return std::make_pair(double(t.nsecsElapsed()) / 1e9, qint64(j.lines.size()));
    };
    auto dateWalk = [&] {
        QElapsedTimer t;
        t.start();
        const QString from = QStringLiteral(" FROM denpyou1 AS d INDEXED BY denpyou1_hizuke"
                                            " WHERE d.hizuke >= ? AND d.hizuke <= ? AND (d.Lcode = ? OR d.Rcode = ?)");
        auto count = www.prepare(QStringLiteral("SELECT COUNT(*)") + from);
        count.bindAll(accountParams);
        count.next();
        auto st = www.prepare(QStringLiteral("SELECT d.SNo, d.Sub_No, d.hizuke, d.Lcode, d.Rcode, d.LHcode, d.RHcode,"
                                             " d.Lkingaku, d.Rkingaku, d.tekiyou1, d.tekiyou2, d.LflgS, d.RflgS,"
                                             " d.FlgT, d.FlgU, d.FlgV, d.FlgW, d.FlgX")
                              + from + QStringLiteral(" ORDER BY d.hizuke, d.SNo, d.Sub_No, d.FlgT"));
        st.bindAll(accountParams);
        qint64 n = 0;
        while (st.next()) {
            for (int i = 0; i < 18; ++i) (void)st.value(i);
            ++n;
        }
        return std::make_pair(double(t.nsecsElapsed()) / 1e9, n);
    };
    accountRead();
    dateWalk();
    const auto [accountSeconds, accountLines] = accountRead();
    const auto [walkSeconds, walkLines] = dateWalk();
    const double accountRatio = accountSeconds / walkSeconds;
    std::printf("one account (%s): %lld lines by the side indexes in %.3f s; by the date index with a count "
                "%lld lines in %.3f s\n",
                qPrintable(busy), accountLines, accountSeconds, walkLines, walkSeconds);
    std::printf("one-account ratio: %.2f (must stay at or under 0.3)\n", accountRatio);

    const QString ledger = QStandardPaths::findExecutable(QStringLiteral("ledger"));
    if (ledger.isEmpty()) {
        std::printf("ledger not installed: comparison skipped\n");
    } else {
        const QString file = tmp.path() + QStringLiteral("/journal.ledger");
        const qint64 transactions = pel::bench::writeLedgerJournal(dm->AAA(), file);
        if (transactions < 0) return 1;
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        p.start(ledger, {QStringLiteral("-f"), file, QStringLiteral("register")});
        p.waitForFinished(-1);
        const double its = double(t.nsecsElapsed()) / 1e9;
        std::printf("ledger: %lld transactions, register in %.3f s (exit %d)\n", transactions, its, p.exitCode());
        std::printf("ledger register: ours/its %.2f\n", (period + ours) / its);
    }
    return ratio < 3.0 && accountRatio <= 0.3 && accountLines == walkLines ? 0 : 1;
}
