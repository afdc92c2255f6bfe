// The repair of a damaged year of the synthetic generator's size: each leaf page of the table
// list overwritten in turn, the journal's root, the list leaf with the journal's entries together
// with the journal's root, and an interior page of the journal. For each,
// the CPU time the repair takes and its peak resident memory (the repair runs in a process of its
// own, so that the peak is the repair's alone), the rows of every table back as they were against
// the original (row by row), the rows kept apart, and the report's heading.
//
// Without arguments: the year of 300,000 journal lines, every kind; then the year of 2,200,000
// lines, the journal's kinds (the largest tables to read and write). Exits 1 when a row comes
// back different, a row whose pages were all left whole is neither back nor kept apart, or the
// repair of the 2,200,000-line year needs more than 600 MiB.
//
//   bench_repair [journal lines …]
#include "SyntheticYear.h"
#include "core/tools/Repair.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace pel;

namespace {

constexpr int kLargeYear = 2'200'000;
constexpr double kPeakLimitMiB = 600;  // the repair of the large year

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

// Overwrites the page; ends the benchmark when it cannot: the repair of a file left whole would be
// measured as the repair of a damaged one.
void garbage(const QString& file, int page, int pageSize) {
    QFile f(file);
    QByteArray b(pageSize, '\0');
    unsigned x = 1234567u + unsigned(page);
    for (char& c : b) c = char((x = x * 1103515245u + 12345u) >> 16);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(qint64(page - 1) * pageSize) || f.write(b) != b.size() || !f.flush()) {
        std::fprintf(stderr, "page %d of %s could not be overwritten (%s)\n", page, qPrintable(file),
                     qPrintable(f.errorString()));
        std::exit(2);
    }
}

// In the process of its own: the repair of one file. Prints its CPU milliseconds, its peak
// resident memory in MiB, the rows it kept apart and the report's heading.
int repairAlone(const QString& file) {
    core::FileRepair r;
    const double ms = bench::cpuSecondsOf([&] { r = core::repairDatabaseFile(file, QDateTime::currentDateTime()); }) * 1e3;
    qint64 apart = 0;
    for (const core::KeptApart& a : r.keptApart) apart += a.rows;
    core::RepairReport rep;
    rep.files.push_back(r);
    std::printf("%.0f %.1f %lld %s\n", ms, bench::peakMiB(), static_cast<long long>(apart),
                rep.problemsText().section('\n', 0, 0).toUtf8().constData());
    return 0;
}

// One year of `lines` journal lines, damaged kind by kind and repaired. False when a row is
// wrong or the peak is over the limit.
bool runYear(int lines, const QString& tmpDir) {
    bench::YearOptions options;
    options.lines = lines;
    const QString yearDir = tmpDir + "/year" + QString::number(lines);
    QDir().mkpath(yearDir);
    {
        db::Database aaa;
        aaa.open(yearDir);
        const bench::Year y = bench::generateYear(aaa, options);
        std::printf("year of %d journal lines\n", y.journalLines);
    }
    const QString yearFile = yearDir + "/tables.db";
    const Rows original = readRows(yearFile);
    const std::vector<int> pageSizes = pages(yearFile, "PRAGMA page_size");
    // Against no rows every repair would pass.
    if (original.empty() || pageSizes.empty()) {
        std::fprintf(stderr, "the year's rows could not be read from %s\n", qPrintable(yearFile));
        std::exit(2);
    }
    const int pageSize = pageSizes[0];

    struct Kind {
        std::string name;
        std::vector<int> damaged;
    };
    std::vector<Kind> kinds;
    // The large year is repaired where the journal is hit: its whole tree is read and written.
    if (lines < kLargeYear)
        for (int p : pages(yearFile, "SELECT pageno FROM dbstat WHERE name IN ('sqlite_schema','sqlite_master') AND pagetype='leaf'"))
            kinds.push_back({"list leaf " + std::to_string(p), {p}});
    kinds.push_back({"journal root", pages(yearFile, "SELECT rootpage FROM sqlite_schema WHERE name='denpyou1'")});
    // The list leaf with the journal's entries and the journal's root: the journal and its indexes
    // are found by their layout.
    if (lines < kLargeYear) {
        const std::vector<int> leaves = pages(yearFile, "SELECT pageno FROM dbstat WHERE name IN ('sqlite_schema','sqlite_master') "
                                                        "AND pagetype='leaf' ORDER BY path");
        const std::vector<int> cells = pages(yearFile, "SELECT ncell FROM dbstat WHERE name IN ('sqlite_schema','sqlite_master') "
                                                       "AND pagetype='leaf' ORDER BY path");
        const std::vector<int> at = pages(yearFile, "SELECT count(*) FROM sqlite_schema WHERE rowid < "
                                                    "(SELECT rowid FROM sqlite_schema WHERE name='denpyou1')");
        int before = at.empty() ? -1 : at[0];
        for (size_t i = 0; i < leaves.size() && i < cells.size() && before >= 0; ++i, before -= cells[i - 1])
            if (before < cells[i]) {
                kinds.push_back({"journal entries+root",
                                 {leaves[i], pages(yearFile, "SELECT rootpage FROM sqlite_schema WHERE name='denpyou1'")[0]}});
                break;
            }
    }
    kinds.push_back({"journal interior", pages(yearFile, "SELECT pageno FROM dbstat WHERE name='denpyou1' AND pagetype='internal' "
                                                       "AND path <> '/' ORDER BY path LIMIT 1")});
    bool ok = true;
    double peakMost = 0;
    for (const Kind& k : kinds) {
        if (k.damaged.empty()) continue;
        const QString dir = yearDir + "/" + QString::number(&k - &kinds[0]);
        QDir().mkpath(dir);
        const QString file = dir + "/tables.db";
        bench::copyFile(yearFile, file);
        for (int p : k.damaged) garbage(file, p, pageSize);
        const QByteArray out = bench::runThisProgram({QStringLiteral("--repair"), file});
        double ms = 0, peak = 0;
        long long apart = 0;
        int used = 0;
        if (std::sscanf(out.constData(), "%lf %lf %lld %n", &ms, &peak, &apart, &used) != 3) {
            std::fprintf(stderr, "the repair's own run printed %s\n", out.constData());
            return false;
        }
        peakMost = std::max(peakMost, peak);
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
        std::printf("%d lines, %-20s CPU %6.0f ms, peak %5.0f MiB  %ld of %ld rows back, %ld different, %ld not back, "
                    "%lld kept apart  %s\n",
                    lines, k.name.c_str(), ms, peak, back, total, differ, missing, apart,
                    out.mid(used).trimmed().constData());
        std::fflush(stdout);
        // Rows whose pages are whole come back or are kept apart; none comes back different.
        if (differ > 0 || missing > apart) ok = false;
        QDir(dir).removeRecursively();
    }
    if (lines >= kLargeYear) {
        std::printf("repair of the %d-line year: peak %.0f MiB (limit %.0f MiB)\n", lines, peakMost, kPeakLimitMiB);
        if (peakMost > kPeakLimitMiB) ok = false;
        // A peak that was never read is no peak within the limit.
        if (peakMost <= 0) {
            std::fprintf(stderr, "the repair's peak resident memory could not be read\n");
            ok = false;
        }
    } else {
        std::printf("repair of the %d-line year: peak %.0f MiB\n", lines, peakMost);
    }
    QDir(yearDir).removeRecursively();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--repair") return repairAlone(QString::fromLocal8Bit(argv[2]));
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {300'000, kLargeYear};
    pel::bench::ScratchDir tmp;
    bool ok = true;
    for (int lines : sizes) ok = runYear(lines, tmp.path()) && ok;
    return ok ? 0 : 1;
}
