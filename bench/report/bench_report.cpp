// Lays out 2,000 master rows of the ledger test template (about 50 pages) and prints the CPU time
// and pages per second of the layout, of the PDF export and of the spreadsheet export, each the
// least of a few rounds.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

#include "platform/report/Report.h"

using namespace pel::report;

int main(int argc, char** argv) {
    // The offscreen platform lets QApplication start without a display; it is set only when the
    // variable is unset, so a platform chosen in the environment still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Four groups of 500 give the 2,000 master rows; group g gets department code 11110 + g·1000,
    // so 11110, 12110, 13110 and 14110.
    const int rowsPerGroup = 500, groups = 4;

    Report r;
    QString err;
    if (!r.load(QStringLiteral(PEL_FIXTURES_DIR "/reports/ledger.json"), &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    auto head = std::make_shared<MemoryTable>(QStringList{"法人名", "至期日", "印影1"});
    head->addRow({QStringLiteral("学校法人ベンチ学園"), QStringLiteral("2025-03-31"), QByteArray()});
    auto rows = std::make_shared<MemoryTable>(QStringList{"Bumonmei", "code", "kamoku", "Lkingaku", "Rkingaku", "FlgA"});
    // Each row's values follow from i: i % 7 == 3 makes the left amount negative (i = 3 gives
    // −300), odd i leave the right amount at 0, and i % 10 == 0 sets FlgA to 3, the value the
    // before-print handler greys.
    for (int g = 0; g < groups; ++g)
        for (int i = 1; i <= rowsPerGroup; ++i)
            rows->addRow({QString::number(11110 + g * 1000), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("科目%1").arg(i / 10), i % 7 == 3 ? -100.0 * i : 1000.0 * i,
                          i % 2 ? 0.0 : 250000.0 + i, i % 10 == 0 ? 3 : 0});
    // The detail table is given its columns but never any rows.
    auto subs = std::make_shared<MemoryTable>(QStringList{"code", "補助科目名", "kingaku"});
    r.setDataSource("frxDBDatasetHead", head);
    r.setDataSource("frxDBDataset1", rows);
    r.setDataSource("frxDBDataset5b", subs);
    r.setMasterDetail("frxDBDataset5b", "frxDBDataset1", {{"code", "code"}});
    r.setVisible("Child1", false);
    // The handler reads FlgA of the current frxDBDataset1 row and recolours ShapeColor before
    // MasterData1 prints.
    r.onBeforePrint("MasterData1", [&] {
        r.object("ShapeColor")->color =
            r.value("frxDBDataset1", "FlgA").toInt() == 3 ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white);
    });

    // CPU time, each the least of a few rounds: other work on the machine slows a round, not the
    // figure.
    auto cpuMs = [] {
        timespec ts{};
        // The process CPU clock counts the CPU time of all the process's threads, not wall time.
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
    };
    auto least = [&](int rounds, const std::function<void()>& fn) {
        // A start of 1e300 lets the first round's time always replace it.
        double best = 1e300;
        for (int i = 0; i < rounds; ++i) {
            const double t0 = cpuMs();
            fn();
            best = std::min(best, cpuMs() - t0);
        }
        return best;
    };
    Document doc;
    const int rounds = 5;
    const double layoutMs = least(rounds, [&] { r.prepare(doc); });
    // Pages per second is the page count over the seconds: 50 pages in 250 ms gives 200.
    std::printf("layout: %d master rows, %d pages in CPU %.1f ms (%.0f pages/s; least of %d)\n", rowsPerGroup * groups,
                doc.pageCount(), layoutMs, doc.pageCount() / (layoutMs / 1000), rounds);

    QTemporaryDir tmp;
    // Every round writes to the same path, overwriting the previous round's file.
    const double pdfMs = least(3, [&] { doc.exportPdf(tmp.path() + "/bench.pdf"); });
    std::printf("pdf export: CPU %.1f ms (%.0f pages/s; least of 3)\n", pdfMs, doc.pageCount() / (pdfMs / 1000));
    const double xlsxMs = least(3, [&] { doc.exportXlsx(tmp.path() + "/bench.xlsx"); });
    std::printf("xlsx export: CPU %.1f ms (%.0f pages/s; least of 3)\n", xlsxMs, doc.pageCount() / (xlsxMs / 1000));
    return 0;
}
