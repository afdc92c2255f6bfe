// 部門挿入 at department 1 over a synthetic data folder, against the floor of reading every touched
// row once and writing each changed row once with SQLite's C API alone, in one transaction.
//
// The folder: 200,000 journal lines numbered per department, 40 departments besides the
// corporation row (34 input, 6 totals), 1,000 accounts, 450 fund lines and 3,000 sub-accounts
// copied for every department and for 999 and 1000, entry templates and dictionary rows per
// department, and the ratio columns. Prints both times and their ratio; exits 1 when the ratio is
// 3 or more.
//
//   bench_bumon_renumber [lines]
#include "SyntheticYear.h"

#include "core/schema/Catalogue.h"
#include "masters/bumon/Departments.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>

using namespace pel;
using db::Database;
using db::Params;

namespace {

// Forty departments besides the corporation row 0; with the six totals below that leaves 34 input
// departments.
constexpr int kDepartments = 40;
// Codes inserted with F1 left NULL; every other department from 1 to 40 gets F1 = 1.
constexpr int kTotals[] = {1, 8, 15, 22, 29, 36};
constexpr int kAccounts = 1000;
constexpr int kFundLines = 450;
constexpr int kSubAccounts = 3000;

bool isTotal(int code) {
    for (int t : kTotals)
        if (t == code) return true;
    return false;
}

// Builds both folders from empty: the data folder's tables and rows commit in their own
// transaction, closed by the inner block before the work folder's transaction opens.
void generate(const QString& dataFolder, const QString& workFolder, int lines) {
    Database aaa;
    aaa.open(dataFolder);
    Database www;
    www.open(workFolder);
    {
        db::Transaction tx(aaa);
        for (const char* t : {"BUMON", "Mkamoku", "Mkamoku2", "Mhojokamoku", "denpyou1", "kamoku"})
            aaa.createTable(schema::table(schema::Folder::Data, QString::fromLatin1(t)));
        // Row 0 is the corporation row, with F4 0; departments 1 to 40 get F4 1.
        aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F4) VALUES (0, '合　計', 0)"));
        for (int d = 1; d <= kDepartments; ++d)
            aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4) VALUES (?, ?, ?, 1)"),
                     Params{d, QStringLiteral("部門%1").arg(d), isTotal(d) ? QVariant() : QVariant(1)});
        // The 43 codes that get a full master copy (0 to 40, 999 and 1000), so 43 × (1,000 + 450 +
        // 3,000) = 191,350 copy rows.
        QList<int> copies;
        for (int d = 0; d <= kDepartments; ++d) copies.append(d);
        copies << 999 << 1000;
        for (int a = 0; a < kAccounts; ++a)
            aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB) VALUES (?, ?, 0, 2)"),
                     Params{QString::number(40000 + a), QStringLiteral("科目%1").arg(a)});
        for (int d : copies) {
            for (int a = 0; a < kAccounts; ++a)
                aaa.exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, 科目名) VALUES (?, ?, ?)"),
                         Params{d, QString::number(40000 + a), QStringLiteral("科目%1").arg(a)});
            for (int s = 1; s <= kFundLines; ++s)
                aaa.exec(QStringLiteral("INSERT INTO Mkamoku2 (B_ID, SNo, 科目名) VALUES (?, ?, ?)"),
                         Params{d, s * 10, QStringLiteral("行%1").arg(s)});
            // Three sub-accounts per account: h / 3 picks the account and h % 3 + 1 the
            // zero-padded code, so h = 5 gives account 40001, sub-account "003".
            for (int h = 0; h < kSubAccounts; ++h)
                aaa.exec(QStringLiteral("INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, 補助科目名) VALUES (?, ?, ?, ?)"),
                         Params{d, QString::number(40000 + h / 3), QStringLiteral("%1").arg(h % 3 + 1, 3, 10, QLatin1Char('0')),
                                QStringLiteral("補助%1").arg(h)});
        }
        // Rounds up so the 41 departments can hold every line: 200,000 / 41 = 4,878, plus 1 gives
        // 4,879, and 41 × 4,879 = 200,039, so the last department stops short when written reaches
        // lines.
        const int perDepartment = lines / (kDepartments + 1) + 1;
        int written = 0;
        for (int d = 0; d <= kDepartments && written < lines; ++d) {
            for (int n = 1; n <= perDepartment && written < lines; ++n) {
                // Two lines per voucher: n = 3 and 4 both give (n + 1) / 2 = 2, with Sub_No 1 and
                // 2; for department 3 that is voucher 30002. At the default 4,879 lines per
                // department the numbers stay below the next department's 10,000 block.
                const int sno = d * 10000 + (n + 1) / 2;
                aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, FlgT, FlgW) "
                                        "VALUES (?, ?, '2024-05-01', '40001', '40002', 1000, 1000, ?, ?)"),
                         Params{sno, 2 - n % 2, d, n % 10 == 0 ? 1 : 0});
                ++written;
            }
        }
        // Every account gets a ratio row splitting 1000 as 500 and 500.
        masters::CreateAnbunwariTable(aaa);
        for (int a = 0; a < kAccounts; ++a)
            aaa.exec(QStringLiteral("INSERT INTO anbunwari (code, FlgA, 合計, bumon2, bumon3) VALUES (?, 0, 1000, 500, 500)"),
                     Params{QString::number(40000 + a)});
        tx.commit();
    }
    // Work-folder rows tagged with departments 1 to 40 only: ten templates each (GID = department)
    // and fifty dictionary rows with RenNo d × 100 + k.
    db::Transaction wtx(www);
    for (const char* t : {"DMemH", "DMem", "TEKIYOU"})
        www.createTable(schema::table(schema::Folder::Work, QString::fromLatin1(t)));
    for (int d = 1; d <= kDepartments; ++d) {
        for (int g = 1; g <= 10; ++g) {
            www.exec(QStringLiteral("INSERT INTO DMemH (GID, ID, Name) VALUES (?, ?, 'T')"), Params{d, g});
            www.exec(QStringLiteral("INSERT INTO DMem (GID, SNo, Sub_No, FlgT) VALUES (?, ?, 1, ?)"), Params{d, g, d});
        }
        for (int k = 1; k <= 50; ++k)
            www.exec(QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo, 摘要名, BMNFlg) VALUES ('40001', '', ?, 'D', ?)"),
                     Params{d * 100 + k, d});
    }
    wtx.commit();
}

// Exits 2 on any other result, so a failed step ends the run instead of leaving the floor less
// work, and 2 stays distinct from the ratio's exit 1.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
}

// Reads every row that the insert touches and writes each once, by rowid, in one transaction.
double floorSeconds(const QString& dataFolder, const QString& workFolder) {
    sqlite3* db = nullptr;
    check(sqlite3_open((dataFolder + QStringLiteral("/tables.db")).toUtf8().constData(), &db), db);
    // Set before the clock starts, so these settings cost nothing in the measured time.
    check(sqlite3_exec(db, "PRAGMA synchronous=FULL; PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr), db);
    // Attaching the work file as wk lets one transaction on one connection cover both files.
    const QByteArray attach = "ATTACH '" + (workFolder + QStringLiteral("/tables.db")).toUtf8() + "' AS wk";
    check(sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr), db);
    const double c0 = bench::processCpuSeconds();
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    struct Job {
        const char* select;
        const char* update;
    };
    // Each job selects the rows of departments 1 to 40 and rewrites one column per row by rowid:
    // B_ID 7 becomes 107, a journal number gains 1,000,000; rows of 0, 999 and 1000 are left
    // alone.
    const Job jobs[] = {
        {"SELECT rowid, B_ID FROM Mkamoku WHERE B_ID BETWEEN 1 AND 40", "UPDATE Mkamoku SET B_ID = ? + 100 WHERE rowid = ?"},
        {"SELECT rowid, B_ID FROM Mkamoku2 WHERE B_ID BETWEEN 1 AND 40", "UPDATE Mkamoku2 SET B_ID = ? + 100 WHERE rowid = ?"},
        {"SELECT rowid, B_ID FROM Mhojokamoku WHERE B_ID BETWEEN 1 AND 40", "UPDATE Mhojokamoku SET B_ID = ? + 100 WHERE rowid = ?"},
        {"SELECT rowid, SNo FROM denpyou1 WHERE FlgT BETWEEN 1 AND 40", "UPDATE denpyou1 SET SNo = ? + 1000000, FlgT = FlgT + 1 WHERE rowid = ?"},
        {"SELECT rowid, GID FROM wk.DMemH WHERE GID BETWEEN 1 AND 40", "UPDATE wk.DMemH SET GID = ? + 100 WHERE rowid = ?"},
        {"SELECT rowid, GID FROM wk.DMem WHERE FlgT BETWEEN 1 AND 40", "UPDATE wk.DMem SET GID = ? + 100 WHERE rowid = ?"},
        {"SELECT rowid, BMNFlg FROM wk.TEKIYOU WHERE BMNFlg BETWEEN 1 AND 40", "UPDATE wk.TEKIYOU SET BMNFlg = ? + 100 WHERE rowid = ?"},
    };
    for (const Job& job : jobs) {
        sqlite3_stmt* sel = nullptr;
        sqlite3_stmt* upd = nullptr;
        check(sqlite3_prepare_v2(db, job.select, -1, &sel, nullptr), db);
        check(sqlite3_prepare_v2(db, job.update, -1, &upd, nullptr), db);
        // All rows are read before the first update, so each row is written once even when the
        // update keeps it in range: a journal line with FlgT 5 gets 6, still BETWEEN 1 AND 40.
        std::vector<std::pair<sqlite3_int64, sqlite3_int64>> rows;
        while (sqlite3_step(sel) == SQLITE_ROW) rows.emplace_back(sqlite3_column_int64(sel, 0), sqlite3_column_int64(sel, 1));
        for (const auto& [rowid, value] : rows) {
            sqlite3_bind_int64(upd, 1, value);
            sqlite3_bind_int64(upd, 2, rowid);
            check(sqlite3_step(upd), db);
            // Resetting lets the same statement run again with the next row's bindings.
            sqlite3_reset(upd);
        }
        sqlite3_finalize(sel);
        sqlite3_finalize(upd);
    }
    // Rolling back leaves the generated folders as made, so every round's floor and every copy
    // start from the same data; the rollback falls inside the timed span.
    check(sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr), db);
    const double s = bench::processCpuSeconds() - c0;
    sqlite3_close(db);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    pel::bench::ScratchDir tmp;
    const QString data = tmp.path() + QStringLiteral("/data");
    const QString work = tmp.path() + QStringLiteral("/WKData");
    std::printf("generating %d lines ...\n", lines);
    // Generated once; the rounds below work on copies or roll back.
    generate(data, work, lines);

    // Each round of ours on a fresh copy of both folders (the copy not timed); the floor rolls its
    // writes back, so it runs on the generated folders.
    constexpr int kRounds = 3;
    // Gives each round its own folder name, round0, round1 and so on.
    int round = 0;
    const bench::Least least = bench::leastInTurn(
        kRounds,
        [&] {
            const QString copy = tmp.path() + QStringLiteral("/round%1").arg(round++);
            // Only tables.db is copied from each of the two folders.
            for (const QString& f : {QStringLiteral("/data"), QStringLiteral("/WKData")}) {
                QDir().mkpath(copy + f);
                bench::copyFile(tmp.path() + f + QStringLiteral("/tables.db"), copy + f + QStringLiteral("/tables.db"));
            }
            Database aaa;
            aaa.open(copy + QStringLiteral("/data"));
            masters::DeptContext ctx{aaa, copy + QStringLiteral("/WKData"), 1, 0};
            masters::DeptResult r;
            // Only the insert is timed; the copy and the open above are not.
            const double s = bench::cpuSecondsOf([&] { r = masters::insertDepartment(ctx, 1); });
            // A failed insert exits 2 rather than being timed as a fast one.
            if (!r.ok) {
                std::fprintf(stderr, "insert failed: %s\n", r.message.toLocal8Bit().constData());
                std::exit(2);
            }
            return s;
        },
        [&] { return floorSeconds(data, work); });
    const double ratio = least.ratio();
    std::printf("部門挿入 at 1: CPU %.3f s, floor CPU %.3f s (least of %d rounds each, in turn), ratio %.2f\n",
                least.ours, least.floor, kRounds, ratio);
    // Exit 1 when the insert costs 3 or more times the floor.
    return ratio < 3.0 ? 0 : 1;
}
