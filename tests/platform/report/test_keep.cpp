#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "common/TempDir.h"
#include "platform/report/Report.h"

using namespace pel::report;

namespace {

// The page (0-based) whose text holds `needle` as a whole line item, -1 when none does.
int pageOf(const QStringList& pages, const QString& needle) {
    const QRegularExpression re("(^|\\s)" + QRegularExpression::escape(needle) + "(\\s|$)");
    for (int p = 0; p < pages.size(); ++p)
        if (re.match(pages[p]).hasMatch()) return p;
    return -1;
}

}  // namespace

// A4 with 10 mm margins and an 8 mm page footer: 269 mm of body. Bands of 10 mm.
TEST(ReportKeepTogether, GroupsStartANewPageRatherThanSplitUnlessTallerThanAPage) {
    // A heading that reprints on each page shows only its own group's heading there.
    for (const bool reprint : {false, true}) {
        SCOPED_TRACE(reprint ? "reprinted heading" : "heading once");
        Report r;
        const QByteArray json = QStringLiteral(R"({"pages":[{"margins":[10,10,10,10],"bands":[
          {"kind":"groupHeader","name":"GroupHeader1","height":10,"condition":"ds.\"g\"","keepTogether":true,
           "reprintOnNewPage":%1,"objects":[{"name":"gh","width":80,"height":10,"text":"見出[ds.\"g\"]"}]},
          {"kind":"masterData","name":"MasterData1","height":10,"dataset":"ds","objects":[
            {"name":"v","width":80,"height":10,"text":"[ds.\"g\"]行[ds.\"n\"]"}]},
          {"kind":"groupFooter","name":"GroupFooter1","height":10,"objects":[
            {"name":"gf","width":80,"height":10,"text":"計[ds.\"g\"]=[SUM(<ds.\"one\">)]"}]},
          {"kind":"pageFooter","name":"PageFooter1","height":8,"objects":[
            {"name":"pg","width":80,"height":6,"text":"頁[PAGE#]/[TOTALPAGES#]"}]}]}]})")
                                    .arg(reprint ? "true" : "false")
                                    .toUtf8();
        ASSERT_TRUE(r.loadJson(json));
        auto ds = std::make_shared<MemoryTable>(QStringList{"g", "n", "one"});
        // A fills 220 mm of page 1; B (120 mm) does not fit below it; C (320 mm) fits on no page;
        // D (40 mm) fits below the end of C.
        const std::pair<const char*, int> groups[] = {{"A", 20}, {"B", 10}, {"C", 30}, {"D", 2}};
        for (const auto& [g, n] : groups)
            for (int i = 1; i <= n; ++i) ds->addRow({g, i, 1});
        r.setDataSource("ds", ds);
        Document doc;
        ASSERT_TRUE(r.prepare(doc));

        peltest::TempDir dir;
        const QString pdf = dir.path() + "/keep.pdf";
        ASSERT_TRUE(doc.exportPdf(pdf));
        const QStringList pages = reporttest::pdfPages(pdf);
        ASSERT_EQ(pages.size(), 3);
        EXPECT_EQ(pageOf(pages, "計A=20"), 0);
        // B moved whole to page 2; its total counts each row once.
        EXPECT_EQ(pageOf(pages, "見出B"), 1);
        EXPECT_EQ(pageOf(pages, "B行1"), 1);
        EXPECT_EQ(pageOf(pages, "計B=10"), 1);
        // C still prints, split: it starts right below B and runs on to page 3.
        EXPECT_EQ(pageOf(pages, "見出C"), 1);
        EXPECT_EQ(pageOf(pages, "C行13"), 1);
        EXPECT_EQ(pageOf(pages, "C行14"), 2);
        EXPECT_EQ(pageOf(pages, "計C=30"), 2);
        EXPECT_EQ(pageOf(pages, "見出D"), 2);
        EXPECT_EQ(pageOf(pages, "計D=2"), 2);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(pages[p].count(QStringLiteral("頁%1/3").arg(p + 1)), 1) << p;
            EXPECT_EQ(pages[p].count(QStringLiteral("頁")), 1) << "one page footer on page " << p;
        }
        EXPECT_EQ(pages[1].count(QStringLiteral("見出")), 2) << "B and C, no heading of A";
        // C's heading again above its rows on page 3 when asked for, nothing else twice.
        EXPECT_EQ(pages.join("").count(QStringLiteral("見出")), reprint ? 5 : 4);
    }
}

TEST(ReportKeepTogether, ABandStaysWithItsChild) {
    // Row bands of 10 mm each with a 30 mm child: six fit in the 269 mm body, the seventh's child
    // would fall on the next page.
    for (const bool keep : {false, true}) {
        Report r;
        const QByteArray json = QStringLiteral(R"({"pages":[{"margins":[10,10,10,10],"bands":[
          {"kind":"masterData","name":"MasterData1","height":10,"dataset":"ds","child":"Child1",
           "keepTogether":%1,"objects":[{"name":"v","width":80,"height":10,"text":"行[ds.\"n\"]"}]},
          {"kind":"child","name":"Child1","height":30,"objects":[
            {"name":"c","width":80,"height":10,"text":"明細[ds.\"n\"]"}]}]}]})")
                                    .arg(keep ? "true" : "false")
                                    .toUtf8();
        ASSERT_TRUE(r.loadJson(json));
        auto ds = std::make_shared<MemoryTable>(QStringList{"n"});
        for (int i = 1; i <= 8; ++i) ds->addRow({i});
        r.setDataSource("ds", ds);
        Document doc;
        ASSERT_TRUE(r.prepare(doc));
        ASSERT_EQ(doc.pageCount(), 2);
        EXPECT_EQ(doc.pageText(0).contains(QStringLiteral("行7")), !keep);
        EXPECT_TRUE(doc.pageText(1).contains(QStringLiteral("明細7")));
        EXPECT_EQ(doc.pageText(1).count(QStringLiteral("行")), keep ? 2 : 1);
    }
}

// A block laid out again on a new page does not run its hooks again: a number that a hook counts
// up stays in step with the rows, and what the hooks set (the shading of a row) prints as set for
// that row. Kept groups and kept bands with their children alike, with a page header whose hook
// runs once per page.
TEST(ReportKeepTogether, HooksRunOnceForEachBandPrinted) {
    struct Case {
        const char* name;
        const char* groupKeep;
        const char* bandKeep;
        int rows;
    };
    const Case cases[] = {
        {"kept groups", "true", "false", 30},  // A: 20 rows; B: 10 rows moves to page 2
        {"kept band with its child", "false", "true", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        const QByteArray json = QStringLiteral(R"({"pages":[{"margins":[10,10,10,10],"bands":[
          {"kind":"pageHeader","name":"PageHeader1","height":5,"objects":[
            {"name":"ph","width":80,"height":5,"text":"頭"}]},
          {"kind":"groupHeader","name":"GroupHeader1","height":10,"condition":"ds.\"g\"","keepTogether":%1,
           "objects":[{"name":"gh","width":80,"height":10,"text":"見出[ds.\"g\"]"}]},
          {"kind":"masterData","name":"MasterData1","height":10,"dataset":"ds","child":"Child1",
           "keepTogether":%2,"objects":[{"name":"no","width":40,"height":10,"text":""},
            {"name":"ShapeColor","kind":"shape","width":80,"height":10}]},
          {"kind":"child","name":"Child1","height":%3,"objects":[]},
          {"kind":"groupFooter","name":"GroupFooter1","height":10,"objects":[]}]}]})")
                                    .arg(c.groupKeep, c.bandKeep, QString(c.bandKeep) == "true" ? "30" : "0")
                                    .toUtf8();
        ASSERT_TRUE(r.loadJson(json));
        auto ds = std::make_shared<MemoryTable>(QStringList{"g", "n"});
        for (int i = 1; i <= c.rows; ++i) ds->addRow({i <= 20 ? "A" : "B", i});
        r.setDataSource("ds", ds);

        int counted = 0, after = 0, shaded = 0, headers = 0;
        QList<int> shadedRows;
        r.onBeforePrint("MasterData1", [&] {
            ++counted;
            r.object("no")->text = QStringLiteral("No.%1").arg(counted);
        });
        r.onBeforePrint("ShapeColor", [&] {
            const bool grey = r.value("ds", "n").toInt() % 4 == 0;
            r.object("ShapeColor")->color = grey ? QColor(224, 224, 224) : QColor(Qt::white);
            if (grey) ++shaded;
        });
        r.onAfterPrint("MasterData1", [&] { ++after; });
        r.onBeforePrint("PageHeader1", [&] { ++headers; });
        Document doc;
        ASSERT_TRUE(r.prepare(doc));
        ASSERT_EQ(doc.pageCount(), 2);

        EXPECT_EQ(counted, c.rows);
        EXPECT_EQ(after, c.rows);
        EXPECT_EQ(shaded, c.rows / 4);
        EXPECT_EQ(headers, 2);
        const QString all = doc.pageText(0) + "\n" + doc.pageText(1);
        for (int i = 1; i <= c.rows; ++i)
            EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("No\\.%1(?!\\d)").arg(i))), 1) << i;
        // Each printed row's shading is the one its own hook call chose.
        int grey = 0;
        for (const PreparedPage& p : doc.pages)
            for (const auto& item : p.items)
                if (item.kind == Item::Kind::Shape && item.color == QColor(224, 224, 224)) ++grey;
        EXPECT_EQ(grey, c.rows / 4);
    }
}
