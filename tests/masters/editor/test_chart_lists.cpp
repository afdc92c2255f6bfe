// The four prints of the chart editor over the chart_push fixture, as PDF text (titles, headings,
// rows) and as a spreadsheet through the report engine.
#include "EditorFixture.h"

#include "masters/editor/ChartLists.h"
#include "platform/report/Document.h"
#include "platform/report/ReportFixtures.h"

#include <gtest/gtest.h>

#include <QProcess>

using namespace pel;
using namespace editortest;

namespace {

QStringList pdfLines(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(10000)) return {QStringLiteral("(pdftotext failed)")};
    QStringList lines;
    for (QString l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        l = l.simplified();
        if (!l.isEmpty()) lines << l;
    }
    return lines;
}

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

}  // namespace
