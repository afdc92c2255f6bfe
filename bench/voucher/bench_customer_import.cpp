// Memory of the customer CSV import: a customer file of 400,000 lines (some 40 MB, the size of a
// year an office sent) read into an empty year. Prints the file's size, the peak resident memory
// the import added and its ratio to the file; exits 1 when the import takes more than eight times
// the file (the text it reads is two bytes a character; the records of the whole file held at
// once took some thirty times).
//
//   bench_customer_import [lines]
#include "SyntheticYear.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherCsv.h"
#include "platform/db/Database.h"
#include "platform/text/Cp932.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <cstdlib>

using namespace pel;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 400'000;
    pel::bench::ScratchDir tmp;
    db::Database aaa;
    aaa.open(tmp.path() + QStringLiteral("/2024"));
    bench::YearOptions options;
    options.lines = 10;
    bench::generateYear(aaa, options);
    aaa.exec(QStringLiteral("DELETE FROM denpyou1"));
    QString file = QStringLiteral("部門コード,部門名,年月日,借方コード,借方科目,借方金額,貸方コード,貸方科目,貸方金額,摘要名１,読込列\r\n");
    const QDate first(2024, 4, 1);
    for (int i = 0; i < lines; ++i)
        file += QStringLiteral("2,高等学校,%1,51100,給与,\"%2\",11100,現金,\"%2\",%3月分　給与支払,\r\n")
                    .arg(first.addDays(i / 1200).toString(QStringLiteral("yyyy/MM/dd")))
                    .arg(QString::number(1000 + i % 97 * 1000))
                    .arg(i % 12 + 1);
    QByteArray bytes = text::toCp932(file);
    file.clear();
    file.squeeze();
    const double fileMiB = double(bytes.size()) / (1024 * 1024);
    const double before = bench::peakMiB();
    const bool reset = bench::resetPeak();
    const double base = reset ? bench::peakMiB() : before;
    journal::CustomerImportResult r;
    try {
        r = journal::importCustomerCsv(aaa, bytes, 2, 0, 20, first);
    } catch (const journal::ToolError& e) {
        std::fprintf(stderr, "refused: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
    const double added = bench::peakMiB() - base;
    if (r.written != lines) {
        std::fprintf(stderr, "the import wrote %d of the file's %d lines\n", r.written, lines);
        return 2;
    }
    std::printf("customer CSV import: %d lines, file %.1f MiB, peak memory added %.1f MiB (%.1f times the file)%s\n",
                r.written, fileMiB, added, added / fileMiB, reset ? "" : " [peak not reset: upper bound]");
    return added / fileMiB > 8.0 ? 1 : 0;
}
