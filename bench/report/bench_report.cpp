// Lays out 2,000 master rows of the ledger test template (about 50 pages) and prints the time
// and pages per second of the layout, of the PDF export and of the spreadsheet export.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "platform/report/Report.h"

using namespace pel::report;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    for (int g = 0; g < groups; ++g)
        for (int i = 1; i <= rowsPerGroup; ++i)
            rows->addRow({QString::number(11110 + g * 1000), QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("科目%1").arg(i / 10), i % 7 == 3 ? -100.0 * i : 1000.0 * i,
                          i % 2 ? 0.0 : 250000.0 + i, i % 10 == 0 ? 3 : 0});
    auto subs = std::make_shared<MemoryTable>(QStringList{"code", "補助科目名", "kingaku"});
    r.setDataSource("frxDBDatasetHead", head);
    r.setDataSource("frxDBDataset1", rows);
    r.setDataSource("frxDBDataset5b", subs);
    r.setMasterDetail("frxDBDataset5b", "frxDBDataset1", {{"code", "code"}});
    r.setVisible("Child1", false);
    r.onBeforePrint("MasterData1", [&] {
        r.object("ShapeColor")->color =
            r.value("frxDBDataset1", "FlgA").toInt() == 3 ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white);
    });

    Document doc;
    QElapsedTimer t;
    t.start();
    const int rounds = 5;
    for (int i = 0; i < rounds; ++i) r.prepare(doc);
    const double layoutMs = t.nsecsElapsed() / 1e6 / rounds;
    std::printf("layout: %d master rows, %d pages in %.1f ms (%.0f pages/s)\n", rowsPerGroup * groups, doc.pageCount(),
                layoutMs, doc.pageCount() / (layoutMs / 1000));

    QTemporaryDir tmp;
    t.restart();
    doc.exportPdf(tmp.path() + "/bench.pdf");
    const double pdfMs = t.nsecsElapsed() / 1e6;
    std::printf("pdf export: %.1f ms (%.0f pages/s)\n", pdfMs, doc.pageCount() / (pdfMs / 1000));
    t.restart();
    doc.exportXlsx(tmp.path() + "/bench.xlsx");
    const double xlsxMs = t.nsecsElapsed() / 1e6;
    std::printf("xlsx export: %.1f ms (%.0f pages/s)\n", xlsxMs, doc.pageCount() / (xlsxMs / 1000));
    return 0;
}
