// The journal option of the older-generation conversion over a "Convdenpyou1.csv" of 200,000
// lines, with links for 1,000 accounts and 34 departments, against the floor of reading the
// same file with the project's CSV codec and inserting the same rows with SQLite's C API in one
// transaction. Prints both times and "conversion ratio: X"; exits 1 when X is 2 or more.
//
//   bench_convert [lines]
#include "core/schema/MakeTable.h"
#include "migration/convert/OlderGeneration.h"
#include "platform/db/Database.h"
#include "platform/text/Csv.h"

#include "SyntheticYear.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace pel;

namespace {

constexpr int kAccounts = 1000;
constexpr int kDepartments = 34;

[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::exit(2);
}

// A step of the floor: one that failed would leave it less to do than the conversion.
void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) fail(what, QString::fromUtf8(sqlite3_errmsg(db)));
}

void generate(const QString& conv, db::Database& aaa, int lines)
{
    QDir().mkpath(conv);
    QFile f(conv + QStringLiteral("/Convdenpyou1.csv"));
    // A file cut short (a full disk) would have both sides convert fewer lines than the bench says.
    auto put = [&f](const QByteArray& bytes) {
        if (f.write(bytes) != bytes.size()) fail("the journal file could not be written", f.errorString());
    };
    if (!f.open(QIODevice::WriteOnly)) fail("the journal file could not be made", f.errorString());
    put("SNo,Sub_No,hizuke,Lcode,Rcode,LHcode,RHcode,Lkingaku,Rkingaku,tekiyou1,tekiyou2,LflgS,RflgS,FlgT,FlgU,FlgV,FlgW,"
            "FlgX,FlgY,FlgZ\n");
    QByteArray buf;
    for (int i = 0; i < lines; ++i) {
        const int sno = i / 4 + 1, sub = i % 4 + 1;
        const int l = 1000 + (i * 7) % kAccounts, r = 1000 + (i * 13) % kAccounts;
        buf += QStringLiteral("%1,%2,2024-%3-%4,%5,%6,,,%7,%7,\"desc %1, line\",,1,,%8,,,,,,\n")
                   .arg(sno)
                   .arg(sub)
                   .arg(4 + i % 9, 2, 10, QLatin1Char('0'))
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(l)
                   .arg(r)
                   .arg(1000 + i % 5000)
                   .arg(1 + i % kDepartments)
                   .toLatin1();
        if (buf.size() > (1 << 20)) {
            put(buf);
            buf.clear();
        }
    }
    put(buf);
    if (!f.flush()) fail("the journal file could not be written", f.errorString());
    f.close();
    db::Transaction tx(aaa);
    for (int a = 0; a < kAccounts; ++a)
        aaa.exec(QStringLiteral("INSERT INTO Convkamoku (code, FlgA, FlgC, Ncode) VALUES (?, 0, 0, ?)"),
                 {QString::number(1000 + a), QString::number(40000 + a)});
    for (int d = 1; d <= kDepartments; ++d)
        aaa.exec(QStringLiteral("INSERT INTO ConvBUMON (code, Ncode) VALUES (?, ?)"), {d, d});
    tx.commit();
}

// The floor: the file read with the CSV codec, the rows inserted with the C API in one
// transaction.
double floorRun(const QString& csv, const QString& file)
{
    const double c0 = bench::processCpuSeconds();
    QList<QStringList> records;
    text::readCsvFile(csv, records);
    sqlite3* db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "floor: open");
    check(sqlite3_exec(db, "PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE; DELETE FROM denpyou1; BEGIN", nullptr,
                       nullptr, nullptr),
          db, "floor: begin");
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, "
                             "Rkingaku, tekiyou1, tekiyou2, LflgS, RflgS, FlgT, FlgU, FlgV, FlgW) VALUES "
                             "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                             -1, &st, nullptr),
          db, "floor: prepare");
    for (int i = 1; i < records.size(); ++i) {
        const QStringList& r = records[i];
        for (int c = 0; c < 17 && c < r.size(); ++c) {
            const QByteArray v = r[c].toUtf8();
            if (v.isEmpty()) sqlite3_bind_null(st, c + 1);
            else sqlite3_bind_text(st, c + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        }
        check(sqlite3_step(st), db, "floor: insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "floor: commit");
    sqlite3_close(db);
    return (bench::processCpuSeconds() - c0) * 1e3;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    pel::bench::ScratchDir tmp;
    const QString conv = tmp.path() + QStringLiteral("/Conv");
    db::Database aaa;
    aaa.open(tmp.path() + QStringLiteral("/data"));
    schema::TMakeTable::MakeTableA(aaa);
    db::Database www;
    www.open(tmp.path() + QStringLiteral("/WKData"));
    schema::TMakeTable::MakeTableW(www);
    generate(conv, aaa, lines);

    // Rounds of the conversion and the floor, in turn (each writes the year's journal afresh).
    constexpr int kRounds = 6;
    const bench::Least least = bench::leastInTurn(
        kRounds,
        [&] {
            migration::ConvertOutcome out;
            const double ms = bench::cpuSecondsOf([&] { out = migration::runConversion(6, conv, aaa, www); }) * 1e3;
            if (!out.ran) {
                std::printf("conversion failed: %s\n", out.error.toUtf8().constData());
                std::exit(1);
            }
            return ms;
        },
        [&] {
            aaa.close();
            const double ms =
                floorRun(conv + QStringLiteral("/Convdenpyou1.csv"), tmp.path() + QStringLiteral("/data/tables.db"));
            aaa.open(tmp.path() + QStringLiteral("/data"));
            return ms;
        });
    const double ratio = least.ratio();
    std::printf("lines: %d\nconversion: CPU %.0f ms (least of %d rounds, in turn with the floor)\nfloor: CPU %.0f ms\n"
                "conversion ratio: %.2f\n",
                lines, least.ours, kRounds, least.floor, ratio);
    return ratio < 2 ? 0 : 1;
}
