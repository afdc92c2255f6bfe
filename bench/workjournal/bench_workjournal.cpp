// The work journal of the corporation total over a synthetic year, against the floor of reading
// the journal once and inserting the same number of rows with SQLite's C API alone.
//
// The year: 200,000 journal lines, 34 input departments in 6 totals (41 departments with the
// corporation row), 10 % of the lines entered for department 0 and apportioned over about 20
// departments. Prints both times and their ratio; exits 1 when the ratio is 3 or more.
//
//   bench_workjournal [lines] [--loop]   (--loop also times the member-by-member build)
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

namespace {

constexpr int kDepartments = 40;  // codes 1 .. 40; 0 is the corporation
constexpr int kTotals[] = {1, 8, 15, 22, 29, 36};

bool isTotal(int code)
{
    for (int t : kTotals)
        if (t == code) return true;
    return false;
}

TableDef journalDef(const QString& name, bool work)
{
    TableDef t;
    t.name = name;
    t.fields = {Int("SNo"),           Int("Sub_No"),        DateF("hizuke"),
                VarChar("Lcode", 5),  VarChar("Rcode", 5),  VarChar("LHcode", 3),
                VarChar("RHcode", 3), Money("Lkingaku"),    Money("Rkingaku"),
                VarChar("tekiyou1", 40), VarChar("tekiyou2", 40)};
    for (const char* f : {"LflgS", "RflgS", "FlgT", "FlgU", "FlgV", "FlgW", "FlgX", "FlgY", "FlgZ"})
        t.fields << Small(f);
    t.key = work ? QStringList{"SNo", "Sub_No", "FlgT"} : QStringList{"SNo", "Sub_No"};
    t.indexes << IndexDef{"hizuke", {"hizuke", "SNo", "Sub_No"}, false};
    return t;
}

TableDef ratioDef()
{
    TableDef t;
    t.name = "anbunwari";
    t.fields = {VarChar("code", 5), VarChar("科目名", 40), Int("FlgA"), Int("FlgB"), Int("FlgC"),
                Int("合計")};
    for (int d = 1; d <= kDepartments; ++d) t.fields << Int(QStringLiteral("bumon%1").arg(d));
    t.key = QStringList{"code"};
    return t;
}

void generate(Database& aaa, int lines, std::vector<int>& inputs)
{
    QRandomGenerator rng(20240401);
    for (int d = 1; d <= kDepartments; ++d)
        if (!isTotal(d)) inputs.push_back(d);

    Transaction tx(aaa);
    aaa.createTable(journalDef("denpyou1", false));
    aaa.createTable(ratioDef());

    // 20 apportioned accounts, each over 20 input departments; 40 activity accounts with a row of
    // zeros, as the ratio screen leaves them.
    QStringList cols{"code", "FlgA", "合計"};
    for (int d = 1; d <= kDepartments; ++d) cols << QStringLiteral("bumon%1").arg(d);
    QStringList quoted, marks;
    for (const QString& c : cols) {
        quoted << Database::quoteIdent(c);
        marks << "?";
    }
    const QString insRatio = QStringLiteral("INSERT INTO anbunwari (%1) VALUES (%2)")
                                 .arg(quoted.join(','), marks.join(','));
    for (int a = 0; a < 60; ++a) {
        QVariantList v{QString::number(5000 + a * 10), 0};
        std::vector<int> ratio(kDepartments + 1, 0);
        int total = 0;
        if (a < 20) {
            std::vector<int> pick = inputs;
            for (int i = 0; i < 20; ++i) {
                const int j = i + int(rng.bounded(quint32(pick.size() - i)));
                std::swap(pick[i], pick[j]);
                ratio[pick[i]] = i < 19 ? 30 + int(rng.bounded(30)) : 0;
                total += ratio[pick[i]];
            }
            ratio[pick[19]] = 1000 - total;
            total = 1000;
        }
        v << total;
        for (int d = 1; d <= kDepartments; ++d) v << ratio[d];
        aaa.exec(insRatio, Params(v));
    }

    const QString ins = QStringLiteral(
        "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, "
        "LflgS, RflgS, FlgT, FlgU, FlgV, FlgW) VALUES (?,?,?,?,?,?,?,?,?,?,?,0,0,0)");
    const QDate start(2024, 4, 1);
    int sno = 0, sub = 0;
    for (int i = 0; i < lines; ++i) {
        if (sub == 0 || rng.bounded(3) == 0) {
            ++sno;
            sub = 0;
        }
        ++sub;
        const bool shared = rng.bounded(10) == 0;
        const int dept = shared ? 0 : inputs[rng.bounded(quint32(inputs.size()))];
        const int account = shared ? 5000 + int(rng.bounded(20)) * 10 : 5000 + int(rng.bounded(60)) * 10;
        const qint64 yen = 100 + qint64(rng.bounded(2'000'000));
        aaa.exec(ins, {sno, sub, start.addDays(int(rng.bounded(365))), QString::number(account),
                       QStringLiteral("1110"), double(yen), double(yen),
                       QStringLiteral("摘要%1").arg(i % 97), 1, 0, dept});
    }
    tx.commit();
}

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
