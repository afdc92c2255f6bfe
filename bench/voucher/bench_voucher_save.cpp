// New 10-line vouchers written through the entry screen's check and save, with durable commits,
// on a synthetic year of 200,000 lines, once per numbering mode. Floor, in the same run and on the
// same file: the same 10 rows inserted with the bare SQLite C API in one transaction. Each
// voucher is timed beside one floor write, in turn, in CPU time; the least of each side per
// voucher is printed per mode, and last the larger ratio. Exits 1 when the ratio is 3 or more.
//
//   bench_voucher_save [lines] [vouchers]
#include "SyntheticYear.h"
#include "core/dm/SharedState.h"
#include "core/schema/Catalogue.h"
#include "journal/VoucherWrite.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace pel;
using namespace pel::db;

namespace {

constexpr int kLinesPerVoucher = 10;

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(2);
    }
}

double least(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The floor: one transaction of 10 bare inserts, durable like the data folder.
class Floor {
public:
    explicit Floor(const QString& file)
    {
        check(sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr), db_, "open");
        check(sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr),
              db_, "pragma");
        check(sqlite3_prepare_v2(db_,
                                 "INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, "
                                 "tekiyou1, FlgT) VALUES (?,?,?,?,?,?,?,?,?)",
                                 -1, &ins_, nullptr),
              db_, "prepare");
    }
    ~Floor()
    {
        sqlite3_finalize(ins_);
        sqlite3_close(db_);
    }
    void write(int sno, int dept)
    {
        check(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db_, "begin");
        for (int k = 1; k <= kLinesPerVoucher; ++k) {
            sqlite3_bind_int(ins_, 1, sno);
            sqlite3_bind_int(ins_, 2, k);
            sqlite3_bind_text(ins_, 3, "2024-07-01", -1, SQLITE_STATIC);
            sqlite3_bind_text(ins_, 4, "5010", -1, SQLITE_STATIC);
            sqlite3_bind_text(ins_, 5, "1110", -1, SQLITE_STATIC);
            sqlite3_bind_double(ins_, 6, 1000.0 * k);
            sqlite3_bind_double(ins_, 7, 1000.0 * k);
            sqlite3_bind_text(ins_, 8, "備品購入", -1, SQLITE_STATIC);
            sqlite3_bind_int(ins_, 9, dept);
            check(sqlite3_step(ins_), db_, "insert");
            sqlite3_reset(ins_);
        }
        check(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), db_, "commit");
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* ins_ = nullptr;
};

journal::VoucherInput voucherInput(int dept)
{
    journal::VoucherInput in;
    in.year = "2024";
    in.month = "7";
    in.day = "1";
    in.grid.resize(20);
    for (int k = 0; k < 20; ++k) {
        journal::TDenpyou3& r = in.grid[k];
        r.SuB_No = k + 1;
        if (k >= kLinesPerVoucher) continue;
        r.LCode = "5010";
        r.RCode = "1110";
        r.Lkingaku = r.Rkingaku = QString::number(1000 * (k + 1));
        r.tekiyou1 = QStringLiteral("備品購入");
        r.flgT = QString::number(dept);
    }
    return in;
}

struct ModeResult {
    double ours = 0;
    double floor = 0;
};

ModeResult run(Database& aaa, Floor& floor, int headPM1, int dept, int vouchers, int& floorNo)
{
    core::SharedState st;
    st.HeadPM1 = headPM1;
    st.KisyuDate = QDate(2024, 4, 1);
    st.MaxGyou = 20;
    journal::VoucherState v;
    v.DenpyoBumonNo = dept;
    v.DenpyoBumonCode = QString::number(dept);
    std::vector<double> ours, bare;
    for (int i = 0; i < vouchers; ++i) {
        st.DenpyoFlg = 1;
        st.DenpyoNo = journal::NextDenpyoNo(aaa, dept, headPM1);
        journal::VoucherInput in = voucherInput(dept);
        journal::WriteResult r;
        ours.push_back(bench::cpuSecondsOf([&] { r = journal::VoucherWriter(aaa, st, v).write(in); }) * 1e3);
        if (!r.written()) {
            std::fprintf(stderr, "write refused: %s\n", qPrintable(r.message));
            std::exit(2);
        }
        bare.push_back(bench::cpuSecondsOf([&] { floor.write(floorNo--, dept); }) * 1e3);
    }
    return {least(ours), least(bare)};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QString(argv[1]).toInt() : 200'000;
    const int vouchers = argc > 2 ? QString(argv[2]).toInt() : 500;
    ui::ScopedScript prompt;  // a refusal must not wait for a click

    pel::bench::ScratchDir tmp;
    Database aaa;
    aaa.open(tmp.path() + "/data");  // the data-folder pragmas: synchronous=FULL, journal DELETE
    aaa.keepChangeMark();            // as the data module keeps it: every write renews the mark
    // The journal as the catalogue has it (its indexes included), then the synthetic year.
    for (const char* t : {"denpyou1", "denpyou1Sub", "kamoku"})
        aaa.createTable(schema::table(schema::Folder::Data, QString::fromLatin1(t)));
    bench::YearOptions options;
    options.lines = lines;
    bench::generateYear(aaa, options);
    std::printf("synthetic year: %d lines\n", lines);

    Floor floor(aaa.filePath());
    int floorNo = -1;  // the floor's own numbers, below every number the modes give
    // One series continues after the year's last number. Per department, the vouchers go to a
    // department whose block lies above the year's one-series numbers (department 50: 500001 …).
    const ModeResult one = run(aaa, floor, 0, 7, vouchers, floorNo);
    const ModeResult per = run(aaa, floor, 1, 50, vouchers, floorNo);
    const double r1 = one.ours / one.floor;
    const double r2 = per.ours / per.floor;
    std::printf("one series:     %d vouchers, CPU %.3f ms per voucher; floor CPU %.3f ms; ratio %.2f\n", vouchers,
                one.ours, one.floor, r1);
    std::printf("per department: %d vouchers, CPU %.3f ms per voucher; floor CPU %.3f ms; ratio %.2f\n", vouchers,
                per.ours, per.floor, r2);
    const double ratio = std::max(r1, r2);
    std::printf("ratio %.2f\n", ratio);
    return ratio < 3.0 ? 0 : 1;
}
