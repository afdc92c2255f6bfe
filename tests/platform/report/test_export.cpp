/*
 * Exports prepared documents to xlsx and PDF, then reads the files back to check cell types,
 * column placement, failures, progress and stopping, page sizes and page ranges. The xlsx checks
 * extract the sheet and shared-strings parts with the unzip tool and parse them with regular
 * expressions in readSheet. The PDF checks run pdftotext and pdfinfo. StopAfter is a Progress that
 * lets a set number of steps pass and then asks the work to stop, recording each start and end
 * call it receives.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>

#include "ReportFixtures.h"
#include "common/Waits.h"
#include "common/TempDir.h"

using namespace pel::report;

namespace {

// One cell of a sheet: its reference, such as B12, whether it is a shared string, and its text.
struct SheetCell {
    QString ref;
    bool isString = false;
    QString value;  // the text of a string cell, the number of a number cell
};

// The cells of the first sheet, row by row, with shared strings looked up.
std::vector<std::vector<SheetCell>> readSheet(const QString& xlsx) {
    // Shared strings in file order, so a cell's index picks its text. The text runs inside one
    // <si> are joined, and only the &amp;, &lt; and &gt; entities are undone.
    QStringList strings;
    const QString sst = reporttest::unzipPart(xlsx, "xl/sharedStrings.xml");
    QRegularExpression si("<si>(.*?)</si>", QRegularExpression::DotMatchesEverythingOption);
    QRegularExpression t("<t[^>]*>(.*?)</t>", QRegularExpression::DotMatchesEverythingOption);
    for (auto it = si.globalMatch(sst); it.hasNext();) {
        QString all;
        for (auto jt = t.globalMatch(it.next().captured(1)); jt.hasNext();) all += jt.next().captured(1);
        strings << all.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">");
    }
    std::vector<std::vector<SheetCell>> rows;
    const QString xml = reporttest::unzipPart(xlsx, "xl/worksheets/sheet1.xml");
    QRegularExpression row("<row [^>]*>(.*?)</row>", QRegularExpression::DotMatchesEverythingOption);
    // Captures the reference, the attributes (t="s" marks a shared string) and the body. A
    // self-closing cell has no body, so no <v> is found.
    QRegularExpression cell("<c r=\"([A-Z]+\\d+)\"([^>]*?)(?:/>|>(.*?)</c>)", QRegularExpression::DotMatchesEverythingOption);
    QRegularExpression v("<v>(.*?)</v>");
    for (auto it = row.globalMatch(xml); it.hasNext();) {
        std::vector<SheetCell> cells;
        for (auto jt = cell.globalMatch(it.next().captured(1)); jt.hasNext();) {
            auto m = jt.next();
            SheetCell c;
            c.ref = m.captured(1);
            c.isString = m.captured(2).contains("t=\"s\"");
            QString val = v.match(m.captured(3)).captured(1);
            // For a string cell, <v> holds an index into the shared strings. For a number cell, it
            // holds the number itself.
            c.value = c.isString ? strings.value(val.toInt()) : val;
            cells.push_back(c);
        }
        rows.push_back(cells);
    }
    return rows;
}

// True when any item on the 0-based page has exactly this text.
bool hasText(const Document& doc, int page, const QString& text) {
    for (const Item& it : doc.pages[size_t(page)].items)
        if (it.text == text) return true;
    return false;
}

}  // namespace

TEST(ReportExport, LedgerXlsxHasNumbersAsNumbersAndCodesAsText) {
    reporttest::Ledger l;
    // A memo text that looks like a formula must stay text.
    l.rows->addRow({"22220", "=1+2", QStringLiteral("=SUM(A1)"), 5.0, 0.0, 0});
    Document doc;
    ASSERT_TRUE(l.report.prepare(doc));
    peltest::TempDir tmp;
    const QString path = tmp.sub("ledger.xlsx");
    QString err;
    ASSERT_TRUE(doc.exportXlsx(path, &err, "総勘定元帳")) << err.toStdString();
    // No <f> element anywhere means no cell was written as a formula, the =1+2 code and the
    // =SUM(A1) name included.
    EXPECT_FALSE(reporttest::unzipPart(path, "xl/worksheets/sheet1.xml").contains("<f>"));

    const auto rows = readSheet(path);
    auto findRow = [&](const QString& first) -> const std::vector<SheetCell>* {
        for (const auto& r : rows)
            if (!r.empty() && r[0].value == first) return &r;
        return nullptr;
    };
    // Row 0012: code as text, debit and credit as numbers, in their own columns.
    const auto* r12 = findRow("0012");
    ASSERT_NE(r12, nullptr);
    // Row 12 in the fixture: 12 is not a multiple of 5 and 12 % 7 is 5, so the debit is 1000 × 12
    // = 12000. 12 is even, so the credit is 250000 + 12 = 250012.
    ASSERT_EQ(r12->size(), 3u);
    EXPECT_TRUE((*r12)[0].isString);
    EXPECT_FALSE((*r12)[1].isString);
    EXPECT_EQ((*r12)[1].value, "12000");
    EXPECT_EQ((*r12)[2].value, "250012");
    // Amounts stand in the columns of their headings.
    const auto* titles = findRow("コード");
    ASSERT_NE(titles, nullptr);
    ASSERT_EQ(titles->size(), 4u);
    // The column letters of a reference are the part before its first digit, "B" for "B12".
    auto col = [](const SheetCell& c) { return c.ref.left(c.ref.indexOf(QRegularExpression("\\d"))); };
    EXPECT_EQ(col((*r12)[1]), col((*titles)[2]));
    EXPECT_EQ(col((*r12)[2]), col((*titles)[3]));
    // A negative amount stays a negative number (the triangle is the cell's number format).
    const auto* r3 = findRow("0003");
    ASSERT_NE(r3, nullptr);
    EXPECT_EQ((*r3)[1].value, "-300");
    EXPECT_TRUE(reporttest::unzipPart(path, "xl/styles.xml").contains("&quot;△&quot;#,##0"));
    // A hidden zero is an empty cell, not a zero.
    const auto* r5 = findRow("0005");
    ASSERT_NE(r5, nullptr);
    EXPECT_EQ(r5->size(), 1u);
    // Sub-report lines are rows of their own.
    bool sub = false;
    for (const auto& r : rows)
        for (const auto& c : r) sub = sub || c.value.contains("普通預金Ａ");
    EXPECT_TRUE(sub);
    // Formula-like texts are strings.
    const auto* rf = findRow("=1+2");
    ASSERT_NE(rf, nullptr);
    EXPECT_TRUE((*rf)[0].isString);
    EXPECT_EQ((*rf)[1].value, "=SUM(A1)");
    // The group heading that repeats on the second page, the page header after the first page
    // and the page footers are not exported again.
    int headings = 0, footers = 0, columnTitles = 0;
    for (const auto& r : rows)
        for (const auto& c : r) {
            headings += c.value == "科目コード (11110)" ? 1 : 0;
            footers += c.value.contains(" of ") ? 1 : 0;
            columnTitles += c.value == "コード" ? 1 : 0;
        }
    EXPECT_EQ(headings, 1);
    EXPECT_EQ(footers, 0);
    EXPECT_EQ(columnTitles, 1);
}

TEST(ReportExport, FailedExportsReportAndLeaveNoFile) {
    // Two rows in the first group and none in the second keep the prepare short.
    reporttest::Ledger l(2, 0);
    Document doc;
    ASSERT_TRUE(l.report.prepare(doc));
    peltest::TempDir tmp;
    QString err;
    // The folder does not exist under the temp dir, so the file cannot be created, and both
    // exporters report the same message.
    EXPECT_FALSE(doc.exportPdf(tmp.sub("missing/x.pdf"), &err));
    EXPECT_TRUE(err.contains("保存できませんでした")) << err.toStdString();
    EXPECT_FALSE(doc.exportXlsx(tmp.sub("missing/x.xlsx"), &err));
    EXPECT_TRUE(err.contains("保存できませんでした"));
}

TEST(ReportExport, ListsSideBySideShareTheirRows) {
    Report r;
    // Two sub-reports sit side by side in one master band, each listing its own table. In the
    // sheet, the rows of both lists share sheet rows: the left pair of columns, then the right
    // pair.
    const char* json = R"({"pages":[{"margins":[10,10,10,10],"bands":[
      {"kind":"masterData","name":"MasterData1","height":1,"objects":[
        {"kind":"subReport","name":"SubL","x":0,"y":0,"width":90,"height":5,"bands":[
          {"kind":"masterData","name":"masterData1","height":5,"dataset":"L","objects":[
            {"name":"nameL","width":60,"height":5,"field":"name"},
            {"name":"memoF1","x":60,"width":30,"height":5,"field":"amount","format":"%2.0n"}]}]},
        {"kind":"subReport","name":"SubR","x":95,"y":0,"width":90,"height":5,"bands":[
          {"kind":"masterData","name":"masterData2","height":5,"dataset":"R","objects":[
            {"name":"nameR","width":60,"height":5,"field":"name"},
            {"name":"memoF2","x":60,"width":30,"height":5,"field":"amount","format":"%2.0n"}]}]}]}]}]})";
    ASSERT_TRUE(r.loadJson(json));
    auto left = std::make_shared<MemoryTable>(QStringList{"name", "amount"});
    auto right = std::make_shared<MemoryTable>(QStringList{"name", "amount"});
    left->addRow({QStringLiteral("現金"), 1000.0});
    left->addRow({QStringLiteral("預金"), 2000.0});
    right->addRow({QStringLiteral("未払金"), 300.0});
    r.setDataSource("L", left);
    r.setDataSource("R", right);
    Document doc;
    ASSERT_TRUE(r.prepare(doc));
    peltest::TempDir tmp;
    ASSERT_TRUE(doc.exportXlsx(tmp.sub("bs.xlsx")));
    const auto rows = readSheet(tmp.sub("bs.xlsx"));
    // Two sheet rows, because the left list has two entries. The right list's single entry joins
    // the first row, so the second row holds only the left pair.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), 4u);
    EXPECT_EQ(rows[0][0].value, "現金");
    EXPECT_EQ(rows[0][1].value, "1000");
    EXPECT_EQ(rows[0][2].value, "未払金");
    EXPECT_EQ(rows[0][3].value, "300");
    ASSERT_EQ(rows[1].size(), 2u);
    EXPECT_EQ(rows[1][0].value, "預金");
}

namespace {

// Stops after a number of steps, and records what it was told.
class StopAfter : public Progress {
public:
    explicit StopAfter(int steps) : limit_(steps) {}
    // Keeps the caption of each start call and ignores the total.
    void start(const QString& what, qint64) override { started << what; }
    // Returns true for the first limit_ steps and false from then on, which asks the caller to
    // stop.
    bool step(qint64) override { return ++steps_ <= limit_; }
    void end() override { ++ended; }
    QStringList started;
    int ended = 0;

private:
    int limit_;
    int steps_ = 0;
};

}  // namespace

TEST(ReportExport, LongWorkReportsProgressAndCanBeStopped) {
    reporttest::Ledger l;
    Document doc;
    ASSERT_TRUE(l.report.prepare(doc));
    ASSERT_EQ(doc.pageCount(), 3);

    // Stopping a prepare that appends keeps the pages the document had.
    StopAfter stopPrepare(1);
    QString err;
    // An appending prepare with an error string and the stopper: the first step passes and the
    // second one stops it.
    EXPECT_FALSE(l.report.prepare(doc, true, &err, &stopPrepare));
    EXPECT_EQ(err, "処理を中止しました。");
    // The stopped run added no page and still called end once.
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_EQ(stopPrepare.ended, 1);
    // Page 3 still holds its own text, so the stopped run left the earlier pages as they were.
    EXPECT_TRUE(hasText(doc, 2, "通し 3"));

    peltest::TempDir tmp;
    StopAfter stopPdf(1), stopXlsx(1), all(100);
    // A stopped export returns false and leaves no file at the target path.
    EXPECT_FALSE(doc.exportPdf(tmp.sub("a.pdf"), &err, {}, &stopPdf));
    EXPECT_EQ(err, "処理を中止しました。");
    EXPECT_FALSE(QFile::exists(tmp.sub("a.pdf")));
    EXPECT_FALSE(doc.exportXlsx(tmp.sub("a.xlsx"), &err, {}, &stopXlsx));
    EXPECT_FALSE(QFile::exists(tmp.sub("a.xlsx")));
    // With 100 steps allowed, the three-page PDF finishes after one start with the print caption
    // and one end.
    EXPECT_TRUE(doc.exportPdf(tmp.sub("b.pdf"), &err, {}, &all));
    EXPECT_EQ(all.started, QStringList{"印刷しています"});
    EXPECT_EQ(all.ended, 1);
}

TEST(ReportExport, PageRangesAndMixedPaperSizes) {
    reporttest::Ledger l(3, 0);
    Report a5;
    // An A5 landscape template appended after the ledger gives one document with two paper sizes.
    ASSERT_TRUE(a5.loadJson(R"({"pages":[{"paper":"A5","orientation":"landscape","bands":[
      {"kind":"reportTitle","height":10,"objects":[{"name":"t","width":80,"height":8,"text":"伺　い　書"}]}]}]})"));
    Document doc;
    ASSERT_TRUE(l.report.prepare(doc));
    ASSERT_TRUE(a5.prepare(doc, true));
    // Three ledger rows fill one page, and the A5 template adds one more.
    ASSERT_EQ(doc.pageCount(), 2);
    peltest::TempDir tmp;
    const QString pdf = tmp.sub("mixed.pdf");
    ASSERT_TRUE(doc.exportPdf(pdf));
    QProcess info;
    info.start("pdfinfo", {"-f", "1", "-l", "2", pdf});
    info.waitForFinished(peltest::kWaitMs);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // A4 portrait is 595 × 842 points, A5 landscape 595 × 420.
    EXPECT_TRUE(out.contains(QRegularExpression("Page\\s+1 size:\\s+595(\\.\\d+)? x 84[12]"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("Page\\s+2 size:\\s+595(\\.\\d+)? x 4(19|20)"))) << out.toStdString();

    // Printing a range: the second page alone.
    const QString part = tmp.sub("part.pdf");
    {
        // The writer is destroyed at the end of the block, before the file is read back.
        QPdfWriter w(part);
        // The page numbers count from 1, so 2, 2 prints only the A5 page.
        ASSERT_TRUE(doc.print(w, 2, 2));
    }
    const QStringList pages = reporttest::pdfPages(part);
    ASSERT_EQ(pages.size(), 1);
    // plain folds the full-width spaces of the title into single blanks, to match what pdftotext
    // returns.
    EXPECT_TRUE(reporttest::plain(pages[0]).contains("伺 い 書"));
}
