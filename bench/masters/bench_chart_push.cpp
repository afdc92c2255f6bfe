// The chart editor's push into the department copies over the synthetic year (40 departments
// besides the corporation row, 999 and 1000, about 1,000 accounts, 450 fund lines and 3,000
// sub-accounts, copies present) after one account was added and one renamed, against the floor of
// reading the three master tables once and writing every copy row once with SQLite's C API alone
// in one transaction (rolled back, so it does not even pay the commit). Prints both times and
// their ratio; exits 1 when the ratio is 3 or more.
//
//   bench_chart_push
#include "SyntheticYear.h"
#include "masters/editor/ChartPush.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pel;

namespace {

// A step of the floor: one that failed would leave it less to do than the push, and a ratio that
// measures nothing.
void check(int rc, sqlite3* db, const char* what) {
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
    std::fprintf(stderr, "floor: %s: %s\n", what, sqlite3_errmsg(db));
    std::exit(2);
}

struct Row {
    std::vector<std::string> text;  // key and chart fields as stored text (NULL as empty)
    std::vector<bool> null;
};

std::vector<Row> readAll(sqlite3* db, const char* sql, int columns) {
    std::vector<Row> rows;
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db, "read");
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row r;
        for (int i = 0; i < columns; ++i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            r.null.push_back(t == nullptr);
            r.text.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    return rows;
}

// Writes every master row into every department's copy: an update by key, an insert when the
// copy lacks the row. `keys` leading columns of a row are the key, the rest the fields set.
void writeCopies(sqlite3* db, const std::vector<int>& departments, const std::vector<Row>& rows, const char* update,
                 const char* insert, int keys) {
    sqlite3_stmt* upd = nullptr;
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, update, -1, &upd, nullptr), db, "update");
    check(sqlite3_prepare_v2(db, insert, -1, &ins, nullptr), db, "insert");
    for (int b : departments) {
        for (const Row& r : rows) {
            const int n = int(r.text.size());
            // update: fields first, then B_ID and the key
            int p = 1;
            for (int i = keys; i < n; ++i, ++p) {
                if (r.null[i]) sqlite3_bind_null(upd, p);
                else sqlite3_bind_text(upd, p, r.text[i].c_str(), -1, SQLITE_STATIC);
            }
            sqlite3_bind_int(upd, p++, b);
            for (int i = 0; i < keys; ++i, ++p) sqlite3_bind_text(upd, p, r.text[i].c_str(), -1, SQLITE_STATIC);
            check(sqlite3_step(upd), db, "update");
            sqlite3_reset(upd);
            if (sqlite3_changes(db) == 0) {
                sqlite3_bind_int(ins, 1, b);
                for (int i = 0; i < n; ++i) {
                    if (r.null[i]) sqlite3_bind_null(ins, i + 2);
                    else sqlite3_bind_text(ins, i + 2, r.text[i].c_str(), -1, SQLITE_STATIC);
                }
                check(sqlite3_step(ins), db, "insert");
                sqlite3_reset(ins);
            }
        }
    }
    sqlite3_finalize(upd);
    sqlite3_finalize(ins);
}

double floorSeconds(const QString& file) {
    sqlite3* db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    const double c0 = bench::processCpuSeconds();
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    std::vector<int> departments;
    sqlite3_stmt* st = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT code FROM BUMON ORDER BY code", -1, &st, nullptr), db, "departments");
    while (sqlite3_step(st) == SQLITE_ROW) departments.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    departments.push_back(999);
    departments.push_back(1000);
    const auto accounts = readAll(
        db, "SELECT code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, FlgI, FlgJ FROM kamoku", 12);
    const auto lines = readAll(
        db, "SELECT SNo, code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, FlgI, FlgJ FROM kamoku2", 13);
    const auto subs = readAll(db, "SELECT kamoku_CD, hojo_CD, 補助科目名 FROM hojokamoku", 3);
    writeCopies(db, departments, accounts,
                "UPDATE Mkamoku SET 科目名=?, FlgA=?, FlgB=?, FlgC=?, FlgD=?, FlgE=?, FlgF=?, FlgG=?, FlgH=?, FlgI=?,"
                " FlgJ=? WHERE B_ID=? AND code=?",
                "INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, FlgI, FlgJ)"
                " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                1);
    writeCopies(db, departments, lines,
                "UPDATE Mkamoku2 SET code=?, 科目名=?, FlgA=?, FlgB=?, FlgC=?, FlgD=?, FlgE=?, FlgF=?, FlgG=?, FlgH=?,"
                " FlgI=?, FlgJ=? WHERE B_ID=? AND SNo=?",
                "INSERT INTO Mkamoku2 (B_ID, SNo, code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, FlgI,"
                " FlgJ) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                1);
    writeCopies(db, departments, subs,
                "UPDATE Mhojokamoku SET 補助科目名=? WHERE B_ID=? AND kamoku_CD=? AND hojo_CD=?",
                "INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, 補助科目名) VALUES (?,?,?,?)", 2);
    const double seconds = bench::processCpuSeconds() - c0;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pel::bench::ScratchDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    db::Database aaa;
    aaa.open(folder);
    bench::YearOptions options;
    options.lines = 1000;  // the journal plays no part in the push
    const bench::Year year = bench::generateYear(aaa, options);
    aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES ('99990', '追加科目', 0, 2, 0)"));
    aaa.exec(QStringLiteral("UPDATE kamoku SET 科目名 = 科目名 || '改' WHERE code = (SELECT MIN(code) FROM kamoku WHERE FlgA = 0)"));
    std::printf("chart push: %d departments + 999 + 1000, %d accounts, %d fund lines, %d sub-accounts\n",
                int(aaa.rowCount(QStringLiteral("BUMON"))), year.accounts, year.fundLines, year.subAccounts);

    // Each push on a fresh copy of the folder (the copy not timed), so that every round does the
    // first push's work; the floor rolls its writes back.
    constexpr int kRounds = 3;
    int round = 0;
    const bench::Least least = bench::leastInTurn(
        kRounds,
        [&] {
            const QString copy = dir.filePath(QStringLiteral("round%1").arg(round++));
            QDir().mkpath(copy);
            bench::copyFile(aaa.filePath(), copy + QStringLiteral("/") + db::Database::FileName);
            db::Database c;
            c.open(copy);
            return bench::cpuSecondsOf([&] { chart::PushChartToDepartments(c, chart::DepartmentNames::Overwrite); });
        },
        [&] { return floorSeconds(aaa.filePath()); });
    const double ratio = least.ratio();
    std::printf("push CPU %.3f s, floor CPU %.3f s (least of %d rounds each, in turn), ratio %.2f\n", least.ours,
                least.floor, kRounds, ratio);
    return ratio < 3.0 ? 0 : 1;
}
