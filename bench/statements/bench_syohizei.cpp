// The standard-method consumption-tax run for the corporation total over the synthetic year (work
// journal, WTBL9a, WTBL9b) against the floor of reading the data folder's journal joined with the
// chart once and inserting one row per taxed side with SQLite's C API in one transaction, in CPU
// time, each the least of its rounds with the two taken in turn. Prints the times and
// "consumption tax ratio: X"; exits 1 when X is 3 or more.
//
//   bench_syohizei [lines]
#include "SyntheticYear.h"

#include "core/deptsel/BumonHierarchy.h"
#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "statements/tax/ConsumptionTax.h"

#include <QCoreApplication>
#include <QDir>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

using namespace pel::core;

namespace {

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// Reads the journal joined twice with the chart once and writes one row per side with a category.
double floorSeconds(const QString& dataFile, const QString& folder, qint64* written)
{
    QDir().mkpath(folder);
    const QByteArray out = (folder + "/floor.db").toUtf8();
    std::remove(out.constData());
    const double c0 = pel::bench::processCpuSeconds();
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    check(sqlite3_open_v2(dataFile.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr), src, "open");
    check(sqlite3_open(out.constData(), &dst), dst, "open floor");
    check(sqlite3_exec(dst,
                       "CREATE TABLE t (SNo INTEGER PRIMARY KEY, denpyoNo TEXT, code TEXT, kamoku TEXT, "
                       "flgC INTEGER, tekiyo TEXT, kin REAL, hizuke TEXT, kubun INTEGER, zeikubun REAL, "
                       "FlgX INTEGER); BEGIN IMMEDIATE;",
                       nullptr, nullptr, nullptr),
          dst, "create");
    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(src,
                             "SELECT d.SNo, d.Sub_No, d.hizuke, d.Lcode, d.Rcode, d.Lkingaku, d.Rkingaku, "
                             "d.LflgS, d.RflgS, d.FlgX, d.tekiyou1, k1.FlgC, k1.\"科目名\", k2.FlgC, "
                             "k2.\"科目名\" FROM denpyou1 d LEFT JOIN kamoku k1 ON d.Lcode = k1.code "
                             "LEFT JOIN kamoku k2 ON d.Rcode = k2.code ORDER BY d.SNo, d.Sub_No",
                             -1, &sel, nullptr),
          src, "select");
    check(sqlite3_prepare_v2(dst, "INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr), dst,
          "insert");
    qint64 n = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
        for (int side = 0; side < 2; ++side) {
            const int cat = 7 + side;
            if (sqlite3_column_type(sel, cat) == SQLITE_NULL) continue;
            sqlite3_bind_int64(ins, 1, ++n);
            sqlite3_bind_text(ins, 2, "00000-00", -1, SQLITE_STATIC);
            sqlite3_bind_value(ins, 3, sqlite3_column_value(sel, 3 + side));
            sqlite3_bind_value(ins, 4, sqlite3_column_value(sel, 12 + 2 * side));
            sqlite3_bind_value(ins, 5, sqlite3_column_value(sel, 11 + 2 * side));
            sqlite3_bind_value(ins, 6, sqlite3_column_value(sel, 10));
            sqlite3_bind_value(ins, 7, sqlite3_column_value(sel, 5 + side));
            sqlite3_bind_value(ins, 8, sqlite3_column_value(sel, 2));
            sqlite3_bind_value(ins, 9, sqlite3_column_value(sel, cat));
            sqlite3_bind_double(ins, 10, 1.1);
            sqlite3_bind_value(ins, 11, sqlite3_column_value(sel, 9));
            check(sqlite3_step(ins), dst, "step");
            sqlite3_reset(ins);
        }
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    check(sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr), dst, "commit");
    sqlite3_close(dst);
    sqlite3_close(src);
    *written = n;
    return pel::bench::processCpuSeconds() - c0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    pel::bench::YearOptions options;
    options.taxSidesInFive = 4;
    if (argc > 1) options.lines = QString(argv[1]).toInt();

    pel::bench::ScratchDir tmp;
    ScopedDM dm(tmp.path());
    SharedState& st = dm->state();
    pel::bench::prepareYear(*dm, tmp.path(), options);
    deptsel::buildHierarchy(dm->AAA(), 0);
    dm->WWW().exec(QStringLiteral("INSERT INTO head (\"自期日\", \"至期日\") VALUES ('2024-04-01', '2025-03-31')"));

    const QDate from(2024, 4, 1), to(2025, 3, 31);
    auto run = [&] {
        st.CurBumonNo = 0;
        st.CurBumonCode = QStringLiteral("0");
        st.SelBumonNo = 0;
        st.InputBumon = 0;
        // The dialog's run: for a total department the members' rows are summed and listed as
        // the journal is read, without the work journal in between.
        return pel::bench::cpuSecondsOf([&] { pel::statements::runStandardMethod(*dm, from, to); });
    };
    run();  // both files into the page cache once
    qint64 floorRows = 0;
    constexpr int kRounds = 6;
    const pel::bench::Least least = pel::bench::leastInTurn(
        kRounds, run, [&] { return floorSeconds(dm->AAA().filePath(), tmp.path() + "/floor", &floorRows); });
    const double ratio = least.ratio();
    std::printf("standard-method run: CPU %.3f s (%lld accounts, %lld taxed sides of the members)\n", least.ours,
                dm->WWW().rowCount(QStringLiteral("WTBL9a")), dm->WWW().rowCount(QStringLiteral("WTBL9b")));
    std::printf("floor (journal with chart read once, one bare insert per taxed side): CPU %.3f s (%lld rows)\n",
                least.floor, floorRows);
    std::printf("consumption tax ratio: %.2f (least of %d rounds each, in turn)\n", ratio, kRounds);
    return ratio < 3.0 ? 0 : 1;
}
