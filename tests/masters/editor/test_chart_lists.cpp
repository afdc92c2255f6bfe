// The four prints of the chart editor over the chart_push fixture, as PDF text (titles, headings,
// rows) and as a spreadsheet through the report engine.
#include "EditorFixture.h"

#include "masters/editor/ChartLists.h"
#include "platform/report/Document.h"
#include "platform/report/ReportFixtures.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>

using namespace pel;
using namespace editortest;
using reporttest::pdfLines;

namespace {

struct ListCase {
    const char* label;
    chart::ChartList list;
    const char* expected;  // file of tests/fixtures/chart_push
};

class TkamokuPrint : public ::testing::TestWithParam<ListCase> {};

TEST_P(TkamokuPrint, PdfTextAndSpreadsheetOfTheFixture) {
    const ListCase& c = GetParam();
    PushFolder f;
    db::Database work;
    work.open(f.tmp.sub(QStringLiteral("work"), true));
    report::Document doc;
    QString error;
    ASSERT_TRUE(chart::prepareChartList(c.list, f.aaa, work, doc, &error)) << error.toStdString();
    const QString pdf = f.tmp.sub(QStringLiteral("list.pdf"));
    ASSERT_TRUE(doc.exportPdf(pdf, &error)) << error.toStdString();
    EXPECT_EQ(pdfLines(pdf), expectedLines(QString::fromLatin1(c.expected)));

    const QString xlsx = f.tmp.sub(QStringLiteral("list.xlsx"));
    ASSERT_TRUE(doc.exportXlsx(xlsx, &error)) << error.toStdString();
    const QString sheet = reporttest::unzipPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>")));  // numbers and shared strings written
}

INSTANTIATE_TEST_SUITE_P(
    Lists, TkamokuPrint,
    ::testing::Values(ListCase{"Accounts", chart::ChartList::Accounts, "print_kamoku_list.txt"},
                      ListCase{"FundLines", chart::ChartList::FundLines, "print_kamoku_list2.txt"},
                      ListCase{"SubAccounts", chart::ChartList::SubAccounts, "print_kamoku_hojo.txt"},
                      ListCase{"LinkCheck", chart::ChartList::LinkCheck, "print_kamoku_check.txt"}),
    [](const ::testing::TestParamInfo<ListCase>& i) { return std::string(i.param.label); });

// A name of the full forty bytes stays on its row in every chart print: the column shows one line
// of it (cut at the column's edge where it is narrower), never a second line over the next row.
TEST(TkamokuPrintLongNames, NamesStayOnTheirRow) {
    const QString longName = QStringLiteral("学校法人会計基準特定資産繰入支出調整勘定");  // 20 characters, 40 bytes
    for (chart::ChartList list : {chart::ChartList::Accounts, chart::ChartList::FundLines, chart::ChartList::LinkCheck}) {
        SCOPED_TRACE(chart::templateName(list).toStdString());
        PushFolder f;
        f.aaa.exec(QStringLiteral("UPDATE kamoku SET 科目名 = ?"), {longName});
        f.aaa.exec(QStringLiteral("UPDATE kamoku2 SET 科目名 = ?"), {longName});
        db::Database work;
        work.open(f.tmp.sub(QStringLiteral("work"), true));
        report::Document doc;
        QString error;
        ASSERT_TRUE(chart::prepareChartList(list, f.aaa, work, doc, &error)) << error.toStdString();
        // Measured as the page is drawn (half a millimetre of gap each side), at 600 dpi.
        QImage device(1, 1, QImage::Format_RGB32);
        device.setDotsPerMeterX(23622);
        device.setDotsPerMeterY(23622);
        const double px = 600 / 25.4;
        int names = 0;
        for (const report::PreparedPage& page : doc.pages)
            for (const report::Item& it : page.items) {
                if (it.kind != report::Item::Kind::Text || it.text != longName) continue;
                ++names;
                const QFontMetricsF fm(it.font, &device);
                const int flags = int(it.align) | (it.wordWrap ? int(Qt::TextWordWrap) : 0);
                const QRectF drawn = fm.boundingRect(QRectF(0, 0, (it.rect.width() - 1.0) * px, 1e6), flags, it.text);
                EXPECT_LE(drawn.height() / px, it.rect.height()) << "at y " << it.rect.top();
            }
        EXPECT_GT(names, 0);
    }
}

}  // namespace
