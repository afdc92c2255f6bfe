// Memory of the voucher CSV import: a synthetic year of 200,000 journal lines exported as the
// voucher CSV file and imported, in overwrite mode, into the same year emptied. Prints the file's
// size, the peak resident memory the import added and its ratio to the file; exits 1 when the
// import takes more than eight times the file (the text it reads is two bytes a character; the
// records of a whole file held at once took some thirty times).
//
//   bench_csv_import [lines]
#include "SyntheticYear.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherCsv.h"
#include "platform/db/Database.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using namespace pel;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::YearOptions options;
    if (argc > 1) options.lines = std::atoi(argv[1]);
    pel::bench::ScratchDir tmp;
    db::Database aaa;
    aaa.open(tmp.path() + QStringLiteral("/2024"));
    bench::generateYear(aaa, options);
    QByteArray bytes = journal::exportVoucherCsv(aaa, 0, 999999999);
    const qint64 rows = aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM denpyou1")).toLongLong();
    aaa.exec(QStringLiteral("DELETE FROM denpyou1"));
    const double fileMiB = double(bytes.size()) / (1024 * 1024);
    const double before = bench::peakMiB();
    const bool reset = bench::resetPeak();
    const double base = reset ? bench::peakMiB() : before;
    int read = 0;
    try {
        read = journal::importVoucherCsv(aaa, bytes, {journal::CsvImportMode::Overwrite, 0, QString(), 0, 20});
    } catch (const journal::ToolError& e) {
        std::fprintf(stderr, "refused: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
    const double added = bench::peakMiB() - base;
    // The memory of a part of the file is no figure for the whole.
    if (read != rows) {
        std::fprintf(stderr, "the import read %d of the file's %lld lines\n", read, rows);
        return 2;
    }
    std::printf("voucher CSV import: %d of %lld lines, file %.1f MiB, peak memory added %.1f MiB (%.1f times the file)%s\n",
                read, rows, fileMiB, added, added / fileMiB, reset ? "" : " [peak not reset: upper bound]");
    return added / fileMiB > 8.0 ? 1 : 0;
}
