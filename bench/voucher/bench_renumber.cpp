// 伝票番号の付替え of a synthetic year of 200,000 lines, once per numbering mode, each on a fresh
// copy of the year. Floor, in the same run on a copy of its own: the journal read in date order and
// the same rows written into a fresh table of the journal's layout (key and date index) with the
// bare SQLite C API, in one transaction. CPU time, each side the least of its rounds with the two
// taken in turn. Prints both times per mode and last the larger ratio; exits 1 when it is 3 or
// more.
//
//   bench_renumber [lines]
#include "SyntheticYear.h"
#include "journal/tools/Renumbering.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

using namespace pel;

namespace {

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(2);
    }
}

// Reads every journal line in date order and writes it into a fresh table with the journal's
// columns, key and date index, in one durable transaction. Seconds.
double floorSeconds(const QString& file)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    check(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr), db, "pragma");
    const double c0 = bench::processCpuSeconds();
    check(sqlite3_exec(db,
                       "BEGIN IMMEDIATE; DROP TABLE IF EXISTS floor_copy;"
                       "CREATE TABLE floor_copy (SNo INTEGER, Sub_No INTEGER, hizuke DATE, Lcode VARCHAR(5), "
                       "Rcode VARCHAR(5), LHcode VARCHAR(3), RHcode VARCHAR(3), Lkingaku MONEY, Rkingaku MONEY, "
                       "tekiyou1 VARCHAR(40), tekiyou2 VARCHAR(40), LflgS SMALLINT, RflgS SMALLINT, FlgT SMALLINT, "
                       "FlgU SMALLINT, FlgV SMALLINT, FlgW SMALLINT, FlgX SMALLINT, FlgY SMALLINT, FlgZ SMALLINT, "
                       "PRIMARY KEY (SNo, Sub_No));"
                       "CREATE INDEX floor_copy_hizuke ON floor_copy (hizuke, SNo, Sub_No);"
                       "CREATE INDEX floor_copy_FlgT ON floor_copy (FlgT, SNo);",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM denpyou1 ORDER BY hizuke, SNo, Sub_No", -1, &sel, nullptr), db, "select");
    check(sqlite3_prepare_v2(db, "INSERT INTO floor_copy VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &ins,
                             nullptr),
          db, "insert");
    int n = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
        ++n;
        sqlite3_bind_int(ins, 1, n);  // a new number, as the renumbering gives
        sqlite3_bind_int(ins, 2, 1);
        for (int c = 2; c < 20; ++c) sqlite3_bind_value(ins, c + 1, sqlite3_column_value(sel, c));
        check(sqlite3_step(ins), db, "step");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(sel);
    sqlite3_finalize(ins);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    const double s = bench::processCpuSeconds() - c0;
    sqlite3_exec(db, "DROP TABLE floor_copy", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::YearOptions options;
    if (argc > 1) options.lines = std::atoi(argv[1]);
    pel::bench::ScratchDir tmp;
    const QString master = tmp.path() + "/year";
    {
        db::Database aaa;
        aaa.open(master);
        const bench::Year y = bench::generateYear(aaa, options);
        std::printf("synthetic year: %d journal lines\n", y.journalLines);
    }
    double worst = 0;
    for (int mode : {0, 1}) {
        // Each renumbering on a fresh copy of the year (the copy not timed); the floor on a copy of
        // its own, whose table it drops again.
        int round = 0;
        auto copyOfYear = [&](const QString& name) {
            const QString folder = tmp.path() + QStringLiteral("/mode%1-%2").arg(mode).arg(name);
            QDir(folder).removeRecursively();
            db::Database src;
            src.open(master);
            src.maintenance().backupTo(folder);
            return folder;
        };
        const QString floorFolder = copyOfYear(QStringLiteral("floor"));
        const bench::Least least = bench::leastInTurn(
            3,
            [&] {
                const QString folder = copyOfYear(QString::number(round++));
                db::Database aaa;
                aaa.open(folder);
                const double s = bench::cpuSecondsOf([&] { journal::renumberVouchers(aaa, mode); });
                aaa.close();
                QDir(folder).removeRecursively();
                return s;
            },
            [&] { return floorSeconds(floorFolder + "/" + db::Database::FileName); });
        const double ratio = least.ratio();
        worst = std::max(worst, ratio);
        std::printf("%s: renumbering CPU %.3f s; floor CPU %.3f s (least of 3 rounds each, in turn); ratio %.2f\n",
                    mode == 0 ? "one series" : "per department", least.ours, least.floor, ratio);
    }
    std::printf("ratio %.2f\n", worst);
    return worst < 3 ? 0 : 1;
}
