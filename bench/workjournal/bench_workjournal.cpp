// The work journal of the corporation total over a synthetic year, against the floor of reading
// the journal once and inserting the same number of rows with SQLite's C API alone.
//
// The year: 200,000 journal lines, 34 input departments in 6 totals (41 departments with the
// corporation row), 10 % of the lines entered for department 0 and apportioned over about 20
// departments. Prints both times and their ratio; exits 1 when the ratio is 3 or more.
//
//   bench_workjournal [lines] [--loop]   (--loop also times the member-by-member build)
#include "SyntheticYear.h"
#include "core/dm/DM.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

using namespace pel::core;
using namespace pel::db;
using pel::bench::generate;
using pel::bench::journalDef;

namespace {

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(2);
    }
}

// Reads the journal once and inserts `rows` rows into a work table of the same layout, spread
// over the journal lines in key order: the least any build of the work journal must do.
double floorSeconds(const QString& dataFile, const QString& floorFolder, int rows)
{
    {
        Database f;
        OpenOptions o;
        o.fullSync = false;
        f.open(floorFolder, o);
        Transaction tx(f);
        f.createTable(journalDef("denpyou1", true));
        tx.commit();
    }
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    check(sqlite3_open_v2(dataFile.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr), src, "open");
    check(sqlite3_open_v2((floorFolder + "/tables.db").toUtf8().constData(), &dst,
                          SQLITE_OPEN_READWRITE, nullptr), dst, "open");
    check(sqlite3_exec(dst, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr), dst, "pragma");

    QElapsedTimer t;
    t.start();
    check(sqlite3_exec(dst, "BEGIN IMMEDIATE; DELETE FROM denpyou1;", nullptr, nullptr, nullptr), dst, "begin");
    sqlite3_stmt* count = nullptr;
    check(sqlite3_prepare_v2(src, "SELECT COUNT(*) FROM denpyou1", -1, &count, nullptr), src, "count");
    sqlite3_step(count);
    const qint64 n = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);

    sqlite3_stmt* sel = nullptr;
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(src, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No", -1, &sel, nullptr), src, "select");
    check(sqlite3_prepare_v2(dst, "INSERT INTO denpyou1 VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &ins, nullptr), dst, "insert");
    qint64 i = 0;
    const int cols = sqlite3_column_count(sel);
    while (sqlite3_step(sel) == SQLITE_ROW) {
        const qint64 copies = (i + 1) * rows / n - i * rows / n;
        for (qint64 c = 0; c < copies; ++c) {
            for (int k = 0; k < cols; ++k) sqlite3_bind_value(ins, k + 1, sqlite3_column_value(sel, k));
            sqlite3_bind_int64(ins, 14, c);  // FlgT keeps the work key unique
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
    int lines = 200'000;
    bool loop = false;
    for (int i = 1; i < argc; ++i) {
        if (QString(argv[i]) == "--loop") loop = true;
        else lines = QString(argv[i]).toInt();
    }

    QTemporaryDir tmp;
    ScopedDM dm(tmp.path());
    dm->state().DataPathName = tmp.path() + "/2024";
    dm->state().WorkPath = tmp.path() + "/WKData";
    dm->DataPath();
    dm->setApportionWarnings(false);
    std::vector<int> inputs;
    QElapsedTimer g;
    g.start();
    generate(dm->AAA(), lines, inputs);
    {
        Transaction tx(dm->WWW());
        dm->WWW().createTable(journalDef("denpyou1", true));
        tx.commit();
    }
    std::printf("synthetic year: %d lines, %zu input departments, generated in %.2f s\n", lines,
                inputs.size(), double(g.nsecsElapsed()) / 1e9);

    // Warm both files into the page cache once.
    dm->WdenpyoMakeTotal(inputs);

    QElapsedTimer t;
    t.start();
    const WorkJournalResult r = dm->WdenpyoMakeTotal(inputs);
    const double ours = double(t.nsecsElapsed()) / 1e9;
    const double floor = floorSeconds(dm->AAA().filePath(), tmp.path() + "/floor", r.rows);
    const double ratio = ours / floor;
    std::printf("WdenpyoMake, corporation total: %d rows in %.3f s\n", r.rows, ours);
    std::printf("floor (read once, bare inserts): %d rows in %.3f s\n", r.rows, floor);
    std::printf("ratio: %.2f (must stay under 3)\n", ratio);

    if (loop) {
        QElapsedTimer l;
        l.start();
        dm->WWW().exec("DELETE FROM denpyou1");
        for (int m : inputs) {
            dm->state().CurBumonNo = m;
            dm->state().CurBumonCode = QString::number(m);
            dm->state().InputBumon = 0;
            dm->WdenpyoMake();
        }
        std::printf("member-by-member build: %.3f s\n", double(l.nsecsElapsed()) / 1e9);
    }
    return ratio < 3.0 ? 0 : 1;
}
