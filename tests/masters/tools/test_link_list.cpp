// 連結表印刷: the tie list through the report engine, as PDF text and as a spreadsheet.
#include "masters/tools/LinkListReport.h"
#include "masters/tools/ToolsFixture.h"
#include "platform/report/Document.h"
#include "platform/report/ReportFixtures.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace pel;
using toolstest::addActivityLine;
using toolstest::addLine;

namespace {

void fill(toolstest::Folders& f) {
    addActivityLine(f.aaa, 10, QStringLiteral("教育活動による資金収支"), 10, 2, 1);
    addActivityLine(f.aaa, 30, QStringLiteral("手数料収入"), 0, 2, 1);
    addActivityLine(f.aaa, 40, QStringLiteral("人件費支出"), 0, 2, 0);
    addLine(f.aaa, 100, QStringLiteral("50000"), QStringLiteral("手数料収入"), 0, 1, 0, 0, 30);
    addLine(f.aaa, 200, QStringLiteral("51000"), QStringLiteral("収入の部合計"), 4, 1);
    addLine(f.aaa, 300, QStringLiteral("60000"), QStringLiteral("教員人件費支出"), 0, 0, 0, 0, 40);
}

// The text holds the title, the column header and one row per fund line. The untied total prints
// only its number, its name and FlgA 4.
TEST(Tkamoku_PelmPrint, PdfTextOfASmallChart) {
    toolstest::Folders f;
    fill(f);
    report::Document doc;
    QString error;
    ASSERT_TRUE(chart::prepareLinkList(f.aaa, doc, &error)) << error.toStdString();
    const QString pdf = f.tmp.sub(QStringLiteral("renkei.pdf"));
    ASSERT_TRUE(doc.exportPdf(pdf, &error)) << error.toStdString();
    EXPECT_EQ(reporttest::pdfLines(pdf), (QStringList{QStringLiteral("資金収支科目と活動資金収支科目の連携一覧表"),
                                  QStringLiteral("連番 資金収支科目 FlgA 活動区分資金科目 ID FlgB FlgC"),
                                  QStringLiteral("100 手数料収入 0 手数料収入 30 2 1"),
                                  QStringLiteral("200 収入の部合計 4"),
                                  QStringLiteral("300 教員人件費支出 0 人件費支出 40 2 0"),
                                  QStringLiteral("1")}));
}

TEST(Tkamoku_PelmPrint, SpreadsheetHoldsNumbers) {
    toolstest::Folders f;
    fill(f);
    report::Document doc;
    ASSERT_TRUE(chart::prepareLinkList(f.aaa, doc));
    const QString xlsx = f.tmp.sub(QStringLiteral("renkei.xlsx"));
    QString error;
    ASSERT_TRUE(doc.exportXlsx(xlsx, &error)) << error.toStdString();
    const QString sheet = reporttest::unzipPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    // A number cell carries no type attribute and holds its value; SNo 300 and ID 40 of the last line.
    const QRegularExpression number(QStringLiteral("<c r=\"[A-Z]+\\d+\"(?: s=\"\\d+\")?><v>(\\d+)</v></c>"));
    QStringList numbers;
    for (auto it = number.globalMatch(sheet); it.hasNext();) numbers << it.next().captured(1);
    EXPECT_TRUE(numbers.contains(QStringLiteral("300"))) << numbers.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(numbers.contains(QStringLiteral("40"))) << numbers.join(QLatin1Char(' ')).toStdString();
    // 100 is the SNo of the first fund line.
    EXPECT_TRUE(numbers.contains(QStringLiteral("100")));
}

}  // namespace
