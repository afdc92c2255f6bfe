// The repair of a damaged year of the synthetic generator's size: each leaf page of the table
// list overwritten in turn, the journal's root, and an interior page of the journal. For each,
// the CPU time the repair takes, the rows of every table back as they were against the original
// (row by row), the rows kept apart, and the report's heading. Exits 1 when a row comes back
// different, or a row whose pages were all left whole is neither back nor kept apart.
//
//   bench_repair [journal lines, default 300000]
#include "SyntheticYear.h"
#include "core/tools/Repair.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace pel;

namespace {

// Every table of the file: per table, per row number, the row's values as text.
using Rows = std::map<std::string, std::map<sqlite3_int64, std::string>>;

std::vector<std::string> column(sqlite3* db, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
    sqlite3_finalize(st);
    return out;
}

Rows readRows(const QString& file) {
    Rows out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const std::string& t : column(db, "SELECT name FROM sqlite_schema WHERE type='table' AND name NOT LIKE 'sqlite%' "
                                           "AND name <> '_meta' AND name <> '" + core::keptApartTable().toStdString() + "'")) {
        std::string cols;
        for (const std::string& c : column(db, "SELECT name FROM pragma_table_info('" + t + "')"))
            cols += (cols.empty() ? "" : " || '|' || ") + std::string("quote(\"") + c + "\")";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("SELECT rowid, " + cols + " FROM \"" + t + "\"").c_str(), -1, &st, nullptr);
        auto& rows = out[t];
        while (sqlite3_step(st) == SQLITE_ROW)
            rows[sqlite3_column_int64(st, 0)] = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

std::vector<int> pages(const QString& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<int> out;
    for (const std::string& p : column(db, sql)) out.push_back(std::stoi(p));
    sqlite3_close(db);
    return out;
}

void garbage(const QString& file, int page, int pageSize) {
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite)) return;
    QByteArray b(pageSize, '\0');
    unsigned x = 1234567u + unsigned(page);
    for (char& c : b) c = char((x = x * 1103515245u + 12345u) >> 16);
    f.seek(qint64(page - 1) * pageSize);
    f.write(b);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::YearOptions options;
    options.lines = argc > 1 ? std::atoi(argv[1]) : 300'000;
    QTemporaryDir tmp;
    const QString yearDir = tmp.path() + "/year";
    QDir().mkpath(yearDir);
    {
        db::Database aaa;
        aaa.open(yearDir);
        const bench::Year y = bench::generateYear(aaa, options);
        std::printf("year of %d journal lines\n", y.journalLines);
    }
    const QString yearFile = yearDir + "/tables.db";
    const Rows original = readRows(yearFile);
    const int pageSize = pages(yearFile, "PRAGMA page_size")[0];

    struct Kind {
        std::string name;
        std::vector<int> damaged;
    };
    std::vector<Kind> kinds;
    for (int p : pages(yearFile, "SELECT pageno FROM dbstat WHERE name IN ('sqlite_schema','sqlite_master') AND pagetype='leaf'"))
        kinds.push_back({"list leaf " + std::to_string(p), {p}});
    kinds.push_back({"journal root", pages(yearFile, "SELECT rootpage FROM sqlite_schema WHERE name='denpyou1'")});
    kinds.push_back({"journal interior", pages(yearFile, "SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='internal' "
                                                       "AND path <> '/' ORDER BY path LIMIT 1")});
    bool ok = true;
    for (const Kind& k : kinds) {
        if (k.damaged.empty()) continue;
        const QString dir = tmp.path() + "/" + QString::number(&k - &kinds[0]);
        QDir().mkpath(dir);
        const QString file = dir + "/tables.db";
        QFile::copy(yearFile, file);
        for (int p : k.damaged) garbage(file, p, pageSize);
        core::FileRepair r;
        const double ms = bench::cpuSecondsOf([&] { r = core::repairDatabaseFile(file, QDateTime::currentDateTime()); }) * 1e3;
        const Rows now = readRows(file);
        long back = 0, total = 0, differ = 0, missing = 0;
        for (const auto& [table, rows] : original) {
            const auto it = now.find(table);
            for (const auto& [id, text] : rows) {
                ++total;
                if (it == now.end() || !it->second.count(id)) {
                    ++missing;
                    continue;
                }
                (it->second.at(id) == text ? back : differ)++;
            }
        }
        qint64 apart = 0;
        for (const core::KeptApart& a : r.keptApart) apart += a.rows;
        core::RepairReport rep;
        rep.files.push_back(r);
        const QString text = rep.problemsText();
        std::printf("%-20s CPU %6.0f ms  %ld of %ld rows back, %ld different, %ld not back, %lld kept apart  %s\n",
                    k.name.c_str(), ms, back, total, differ, missing, static_cast<long long>(apart),
                    text.section('\n', 0, 0).toUtf8().constData());
        // Rows whose pages are whole come back or are kept apart; none comes back different.
        if (differ > 0 || missing > apart) ok = false;
    }
    return ok ? 0 : 1;
}
