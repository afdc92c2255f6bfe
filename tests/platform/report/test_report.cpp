/*
 * Exercises the report engine end to end: a template is loaded from a fixture file or inline JSON,
 * given MemoryTable data sources, texts, visibility and hooks, and then prepare() lays it out into
 * a Document. Each Document page holds Items (text, shapes, images) whose rects are in
 * millimetres. Tests check those items directly or export a PDF and read its text back through the
 * reporttest helpers. Settings made on a Report take effect at the next prepare, so every test
 * configures first and prepares after. The helper itemsWith does the page scans most checks rely
 * on.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "ReportFixtures.h"
#include "common/TempDir.h"
#include "platform/report/Report.h"

using namespace pel::report;
using reporttest::Ledger;

namespace {

// Text items of a page whose text contains `needle`.
std::vector<const Item*> itemsWith(const Document& doc, int page, const QString& needle) {
    // The pointers refer to items inside doc, so they hold only while that page's item list is
    // left unchanged; page must be below doc.pageCount().
    std::vector<const Item*> out;
    for (const Item& it : doc.pages[size_t(page)].items)
        if (it.kind == Item::Kind::Text && it.text.contains(needle)) out.push_back(&it);
    return out;
}

}  // namespace

TEST(ReportEngine, LedgerPdfHasGroupsPageNumbersAndFormats) {
    Ledger l;
    l.report.setVisible("SysMemo2", false);
    Document doc;
    QString err;
    // The second argument is false here, while the two-template test passes true to add pages
    // after those already in doc.
    ASSERT_TRUE(l.report.prepare(doc, false, &err)) << err.toStdString();
    ASSERT_EQ(doc.pageCount(), 3);

    peltest::TempDir tmp;
    const QString pdf = tmp.sub("ledger.pdf");
    ASSERT_TRUE(doc.exportPdf(pdf, &err)) << err.toStdString();
    // The PDF is read back as one text string per page, so the checks below see what the export
    // wrote, not only the laid-out items.
    const QStringList pages = reporttest::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 3);

    // Group 11110 runs over two pages numbered within the group; 22220 restarts at 1.
    const QString p1 = reporttest::plain(pages[0]), p2 = reporttest::plain(pages[1]), p3 = reporttest::plain(pages[2]);
    EXPECT_TRUE(p1.contains("総勘定元帳"));
    EXPECT_TRUE(p1.contains(reporttest::plain("学校法人テスト学園")));
    EXPECT_TRUE(p1.contains("令和07年03月31日"));
    EXPECT_TRUE(p1.contains("科目コード (11110)"));
    // "n of m" counts pages within the account group, while "通し" keeps counting across the whole
    // report.
    EXPECT_TRUE(p1.contains("1 of 2"));
    EXPECT_TRUE(p1.contains("通し 1"));
    EXPECT_TRUE(p2.contains("科目コード (11110)")) << "the group heading is printed again on its next page";
    EXPECT_TRUE(p2.contains("2 of 2"));
    EXPECT_TRUE(p2.contains("通し 2"));
    EXPECT_FALSE(p2.contains("総勘定元帳")) << "the report title prints once";
    EXPECT_TRUE(p3.contains("科目コード (22220)"));
    EXPECT_TRUE(p3.contains("1 of 1"));
    EXPECT_TRUE(p3.contains("通し 3"));
    // The second account's code is absent from page 1, which shows that the group break starts a
    // new page.
    EXPECT_FALSE(p1.contains("22220"));

    // Negative amounts with a triangle, thousands separators, the sub-report under row 0003.
    EXPECT_TRUE(p1.contains("△300"));
    EXPECT_TRUE(p1.contains("250,002"));
    EXPECT_TRUE(p1.contains(reporttest::plain("* 普通預金Ａ")));
    EXPECT_TRUE(p1.contains(reporttest::plain("* 普通預金Ｂ")));
    EXPECT_TRUE(p1.contains("2,222,222"));
    EXPECT_TRUE(p1.contains(reporttest::plain("* 定期預金Ｃ")));

    // Group totals and the report summary.
    double sumA = 0, sumB = 0, sumR = 0;
    // The comma operator adds both sums in one loop: rows 1 to 60 form group 11110 (debit and
    // credit), rows 61 to 70 form group 22220 (debit only checked).
    for (int i = 1; i <= 60; ++i) sumA += reporttest::debitOf(i), sumR += reporttest::creditOf(i);
    for (int i = 61; i <= 70; ++i) sumB += reporttest::debitOf(i);
    // The pattern has positive, negative and zero sections, so -300 formats as "△300" and 250002
    // as "250,002".
    const auto fmt = [](double v) { return formatValue(v, DisplayFormat{FormatKind::Auto, "#,0;△#,0;#,0"}); };
    EXPECT_TRUE(p2.contains(reporttest::plain("合　　　計")));
    EXPECT_TRUE(p2.contains(fmt(sumA))) << fmt(sumA).toStdString();
    EXPECT_TRUE(p2.contains(fmt(sumR))) << fmt(sumR).toStdString();
    EXPECT_TRUE(p3.contains(fmt(sumB)));
    EXPECT_TRUE(p3.contains("総件数 70 件")) << p3.toStdString();
    // The summary's debit total covers all 70 rows across both groups.
    EXPECT_TRUE(p3.contains("借方総計 " + fmt(sumA + sumB)));

    // Hidden zeros: row 0005's debit is zero and prints blank; its credit (not zero) prints.
    auto row5 = itemsWith(doc, 0, "0005");
    ASSERT_EQ(row5.size(), 1u);
    // Row 0005 is found by its code, and its top edge then picks out the other cells of the same
    // row.
    const double top = row5[0]->rect.top();
    int debitCells = 0;
    for (const Item& it : doc.pages[0].items) {
        if (it.kind == Item::Kind::Text && std::fabs(it.rect.top() - top) < 0.01 &&
            std::fabs(it.rect.left() - 110) < 0.01) {
            ++debitCells;
            EXPECT_TRUE(it.text.isEmpty()) << it.text.toStdString();
        }
    }
    // Exactly one cell is found, so a hidden zero still yields an empty text item rather than no
    // item.
    EXPECT_EQ(debitCells, 1);

    // The seal picture came from the BLOB field.
    bool picture = false;
    for (const Item& it : doc.pages[0].items)
        if (it.kind == Item::Kind::Image && !it.image.isNull()) picture = true;
    EXPECT_TRUE(picture);

    if (qEnvironmentVariableIsSet("PEL_KEEP_TEMP")) {
        // With PEL_KEEP_TEMP set, page 1 is rendered to PNG at 60 dpi next to the PDF in the
        // temporary folder, for looking at by eye.
        QProcess::execute("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, tmp.sub("page")});
    }
}

TEST(ReportEngine, RepeatedValuesAreSuppressedAndRowsStretch) {
    Ledger l(12, 0);
    Document doc;
    ASSERT_TRUE(l.report.prepare(doc));
    // 科目0 for rows 1-9, 科目1 for 10-12: each name prints once.
    EXPECT_EQ(itemsWith(doc, 0, "科目0").size(), 1u);
    EXPECT_EQ(itemsWith(doc, 0, "科目1").size(), 1u);
    // Every row moves down by the band's height (5 mm) plus the sub-report lines under it.
    auto r1 = itemsWith(doc, 0, "0001"), r2 = itemsWith(doc, 0, "0002"), r4 = itemsWith(doc, 0, "0004");
    ASSERT_FALSE(r1.empty());
    EXPECT_NEAR(r2[0]->rect.top() - r1[0]->rect.top(), 5.0, 0.01);
    // From row 1 to row 4 there are three band heights of 5 mm plus two sub-report lines of 4.5
    // mm: 15 + 9 = 24 mm.
    EXPECT_NEAR(r4[0]->rect.top() - r1[0]->rect.top(), 5.0 * 3 + 4.5 * 2, 0.01);
}

TEST(ReportEngine, ObjectsFoundIgnoringCaseAndHooksChangeThemPerRow) {
    Ledger l(20, 0);
    Report& r = l.report;
    // Lookup ignores case and returns the same object pointer for either spelling.
    EXPECT_EQ(r.object("shapecolor"), r.object("ShapeColor"));
    EXPECT_NE(r.band("masterdata1"), nullptr);
    r.setText("MEMOTITLE", "総勘定元帳　【現金】");

    // The shading script of the templates, as a hook: grey on total rows, white elsewhere.
    std::vector<int> pagesSeen;
    // The hook runs before each MasterData1 row, reads that row's FlgA and recolours the
    // ShapeColor rectangle, so the item printed for the row carries the colour chosen for it.
    r.onBeforePrint("MasterData1", [&] {
        Object* s = r.object("ShapeColor");
        s->color = r.value("frxDBDataset1", "FlgA").toInt() == 3 ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white);
        pagesSeen.push_back(r.pageNumber());
    });
    int afterCount = 0;
    r.onAfterPrint("GroupFooter1", [&] { ++afterCount; });
    Document doc;
    ASSERT_TRUE(r.prepare(doc));
    // Twenty calls for twenty rows: the before-print hook fires once per printed data row.
    EXPECT_EQ(pagesSeen.size(), 20u);
    // A single group-footer call shows that all 20 rows fall in one group.
    EXPECT_EQ(afterCount, 1);
    int grey = 0, white = 0;
    for (const Item& it : doc.pages[0].items)
        if (it.kind == Item::Kind::Shape && it.shape == ShapeKind::Rectangle) {
            if (it.color == QColor(0xE0, 0xE0, 0xE0)) ++grey;
            if (it.color == QColor(Qt::white)) ++white;
        }
    EXPECT_EQ(grey, 2);  // rows 10 and 20
    EXPECT_EQ(white, 18);
    EXPECT_EQ(itemsWith(doc, 0, "総勘定元帳　【現金】").size(), 1u);

    // A hidden band and a rebound data field take effect at the next prepare.
    r.setVisible("Child1", false);
    r.object("memoF2")->dataField = "Lkingaku";
    r.clearHooks();
    ASSERT_TRUE(r.prepare(doc));
    // Hiding Child1 removes the sub-report lines that carried the bank account names.
    EXPECT_TRUE(itemsWith(doc, 0, "普通預金Ａ").empty());
    int thousand = 0;
    // Exact text equality is used here, so each "1,000" counted is a whole cell.
    for (const Item& it : doc.pages[0].items) thousand += it.text == "1,000" ? 1 : 0;
    EXPECT_EQ(thousand, 2);  // row 1's debit, now in both columns
}

TEST(ReportEngine, StartPageOffsetAndTwoTemplatesNumberContinuously) {
    Ledger l;
    // The print screens write the start page into the page memo as an expression.
    l.report.setText("memoPage", "- [<page#>+5-1] -");
    Report labels;
    ASSERT_TRUE(labels.load(reporttest::fixture("labels.json")));
    auto ds = std::make_shared<MemoryTable>(QStringList{"name", "amount"});
    for (int i = 1; i <= 40; ++i) ds->addRow({QStringLiteral("宛名%1").arg(i), -1000.0 * i});
    labels.setDataSource("ds", ds);

    Document doc;
    ASSERT_TRUE(l.report.prepare(doc));
    // Passing true appends the label pages after the ledger's three, giving 3 + 2 = 5 pages
    // numbered continuously.
    ASSERT_TRUE(labels.prepare(doc, true));
    ASSERT_EQ(doc.pageCount(), 5);
    EXPECT_FALSE(itemsWith(doc, 0, "- 5 -").empty());
    // Page index 2 is the ledger's third page, so the memo gives 3 + 5 - 1 = 7.
    EXPECT_FALSE(itemsWith(doc, 2, "- 7 -").empty());
    EXPECT_FALSE(itemsWith(doc, 2, "1 of 1").empty());
    // The label pages print their position and the total across the whole document, not within
    // their own template.
    EXPECT_FALSE(itemsWith(doc, 3, "- 4 - / 5").empty()) << doc.pageText(3).toStdString();
    EXPECT_FALSE(itemsWith(doc, 4, "- 5 - / 5").empty());

    // A start page for the whole document moves [PAGE#] and [TOTALPAGES#] alike.
    doc.firstPageNumber = 10;
    // Changing firstPageNumber alone does not rewrite the texts; resolvePageNumbers applies it, so
    // page index 4 becomes 10 + 4 = 14 and the total follows as the last number, 14.
    doc.resolvePageNumbers();
    EXPECT_FALSE(itemsWith(doc, 4, "- 14 - / 14").empty());

    peltest::TempDir tmp;
    const QString pdf = tmp.sub("both.pdf");
    ASSERT_TRUE(doc.exportPdf(pdf));
    const QStringList pages = reporttest::pdfPages(pdf);
    ASSERT_EQ(pages.size(), 5);
    EXPECT_TRUE(reporttest::plain(pages[3]).contains("宛名ラベル"));
    // The exported PDF carries the renumbered text: page index 3 shows 13 of 14.
    EXPECT_TRUE(reporttest::plain(pages[3]).contains("- 13 - / 14"));
    EXPECT_TRUE(reporttest::plain(pages[4]).contains("宛名40"));
    // Amounts of -1000 × i put -40,000 on the last label, printed with the triangle sign.
    EXPECT_TRUE(reporttest::plain(pages[4]).contains("△40,000"));
}

TEST(ReportEngine, PageColumnsFillColumnByColumn) {
    Report labels;
    ASSERT_TRUE(labels.load(reporttest::fixture("labels.json")));
    auto ds = std::make_shared<MemoryTable>(QStringList{"name", "amount"});
    for (int i = 1; i <= 40; ++i) ds->addRow({QStringLiteral("宛名%1番").arg(i), 1000.0 * i});
    labels.setDataSource("ds", ds);
    Document doc;
    ASSERT_TRUE(labels.prepare(doc));
    ASSERT_EQ(doc.pageCount(), 2);
    // Body from 20 mm (below the title) to 279 mm (above the footer): 12 labels of 20 mm a
    // column; columns 65 mm apart ((190 - 2 × 5) / 3 + 5).
    auto at = [&](int page, int i) {
        auto v = itemsWith(doc, page, QStringLiteral("宛名%1番").arg(i));
        EXPECT_EQ(v.size(), 1u) << i;
        return v.empty() ? QPointF() : v[0]->rect.topLeft();
    };
    EXPECT_NEAR(at(0, 1).x(), 12, 0.01);
    // The first label's text sits 2 mm below the 20 mm body start.
    EXPECT_NEAR(at(0, 1).y(), 22, 0.01);
    EXPECT_NEAR(at(0, 12).x(), 12, 0.01);
    // Label 12 is the last of the first column: 22 + 11 × 20 = 242 mm.
    EXPECT_NEAR(at(0, 12).y(), 22 + 11 * 20, 0.01);
    // Label 13 starts the second column at the top: 12 + 65 = 77 mm.
    EXPECT_NEAR(at(0, 13).x(), 77, 0.01);
    EXPECT_NEAR(at(0, 13).y(), 22, 0.01);
    // Label 25 opens the third column at 12 + 2 × 65 = 142 mm; label 36 (3 × 12) is the page's
    // last.
    EXPECT_NEAR(at(0, 25).x(), 142, 0.01);
    EXPECT_NEAR(at(0, 36).y(), 22 + 11 * 20, 0.01);
    // The next page has no title: its first column starts at the top margin.
    EXPECT_NEAR(at(1, 37).x(), 12, 0.01);
    // A y of 12 with the same 2 mm offset puts the second page's body top at 10 mm.
    EXPECT_NEAR(at(1, 37).y(), 12, 0.01);
    // Vertical writing keeps its text; the export lays it out a character a line.
    EXPECT_FALSE(itemsWith(doc, 0, "縦書").empty());
}

TEST(ReportEngine, PaperSizesAndOrientation) {
    struct Case {
        const char* paper;
        const char* orientation;
        QSizeF mm;
    };
    const Case cases[] = {
        {"A4", "portrait", {210, 297}}, {"A3", "landscape", {420, 297}}, {"A5", "landscape", {210, 148}},
        {"B5", "landscape", {257, 182}}, {"custom", "portrait", {182, 257}},
    };
    for (const Case& c : cases) {
        Report r;
        // Every case passes width 182 and height 257, yet only "custom" yields those; the named
        // papers give their standard sizes, swapped for landscape.
        const QString json = QStringLiteral(
                                 "{\"pages\":[{\"paper\":\"%1\",\"orientation\":\"%2\",\"width\":182,\"height\":257,"
                                 "\"bands\":[{\"kind\":\"reportTitle\","
                                 "\"height\":10,\"objects\":[{\"name\":\"m\",\"width\":50,\"height\":5,\"text\":\"x\"}]}]}]}")
                                 .arg(c.paper, c.orientation);
        ASSERT_TRUE(r.loadJson(json.toUtf8()));
        Document doc;
        ASSERT_TRUE(r.prepare(doc));
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_NEAR(doc.pages[0].size.width(), c.mm.width(), 0.5) << c.paper;
        EXPECT_NEAR(doc.pages[0].size.height(), c.mm.height(), 0.5) << c.paper;
    }
    // "B5" maps to JIS B5 (182 × 257 mm), which is why the B5 landscape case expects 257 × 182.
    EXPECT_EQ(paperFromName("B5"), QPageSize::JisB5);
}

TEST(ReportEngine, MistakesAreReportedInJapanese) {
    Report r;
    QString err;
    EXPECT_FALSE(r.load(reporttest::fixture("no-such.json"), &err));
    EXPECT_TRUE(err.contains("開けません"));
    // An unknown band kind is rejected at load time with a message naming the band kind.
    EXPECT_FALSE(r.loadJson("{\"pages\":[{\"bands\":[{\"kind\":\"nonsense\"}]}]}", &err));
    EXPECT_TRUE(err.contains("帯の種類")) << err.toStdString();
    // Malformed JSON fails as well; its message is not checked here.
    EXPECT_FALSE(r.loadJson("{ not json", &err));

    // The bare ledger template is loaded without the frxDBDataset1 source, so prepare fails, names
    // that dataset and leaves doc with no pages.
    ASSERT_TRUE(r.load(reporttest::fixture("ledger.json")));
    Document doc;
    EXPECT_FALSE(r.prepare(doc, false, &err));
    EXPECT_TRUE(err.contains("frxDBDataset1")) << err.toStdString();
    EXPECT_EQ(doc.pageCount(), 0);
}

TEST(ReportEngine, EmptyDataPrintsHeadingsOnly) {
    Ledger l(0, 0);
    Document doc;
    // With no rows, the title, column headings and summary still print, the group total does not,
    // and the count reads zero.
    ASSERT_TRUE(l.report.prepare(doc));
    ASSERT_EQ(doc.pageCount(), 1);
    const QString t = doc.pageText(0);
    EXPECT_TRUE(t.contains("総勘定元帳"));
    EXPECT_TRUE(t.contains("勘　定　科　目"));
    EXPECT_FALSE(t.contains("合　　　計"));
    EXPECT_TRUE(t.contains("総件数 0 件"));
}

TEST(ReportEngine, PictureFromAFileAndRendering) {
    peltest::TempDir tmp;
    const QString png = tmp.sub("logo.png");
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reporttest::sealPng());
    f.close();
    Ledger l(3, 0);
    Object* pic = l.report.object("Picture1");
    // Clearing the data binding lets the picture come from the file path instead of the BLOB
    // field.
    pic->dataSet.clear();
    pic->dataField.clear();
    pic->file = png;
    Document doc;
    ASSERT_TRUE(l.report.prepare(doc));
    bool found = false;
    for (const Item& it : doc.pages[0].items)
        if (it.kind == Item::Kind::Image && it.image.width() == 64) found = true;
    EXPECT_TRUE(found);
    // The page renders: red seal ink where the picture stands.
    QImage img = doc.pageImage(0, 100);
    ASSERT_FALSE(img.isNull());
    const Item* seal = nullptr;
    for (const Item& it : doc.pages[0].items)
        if (it.kind == Item::Kind::Image) seal = &it;
    ASSERT_NE(seal, nullptr);
    bool red = false;
    // Millimetres convert to pixels at 100 dpi by / 25.4 × 100; a 25.4 mm side becomes 100 pixels.
    const QRect r(int(seal->rect.left() / 25.4 * 100), int(seal->rect.top() / 25.4 * 100),
                  int(seal->rect.width() / 25.4 * 100), int(seal->rect.height() / 25.4 * 100));
    for (int y = r.top(); y < r.bottom() && !red; ++y)
        for (int x = r.left(); x < r.right() && !red; ++x) {
            QColor c = img.pixelColor(x, y);
            // A pixel counts as seal ink when red is above 200 and green below 100.
            red = c.red() > 200 && c.green() < 100;
        }
    EXPECT_TRUE(red);
}

TEST(ReportEngine, FootersReadTheGroupsLastRow) {
    Ledger l(3, 2);
    // The group footer prints after the group's last row, and the data source still points at that
    // row, so fields show codes 0003 and 0005.
    l.report.setText("Memo30", "[frxDBDataset1.\"Bumonmei\"] [frxDBDataset1.\"code\"] 合計");
    QString seenInHook;
    // The footer's before-print hook sees the same last row as the footer's text.
    l.report.onBeforePrint("GroupFooter1", [&] { seenInHook += l.report.value("frxDBDataset1", "code").toString() + ";"; });
    Document doc;
    ASSERT_TRUE(l.report.prepare(doc));
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(itemsWith(doc, 0, "11110 0003 合計").size(), 1u) << doc.pageText(0).toStdString();
    EXPECT_EQ(itemsWith(doc, 1, "22220 0005 合計").size(), 1u);
    EXPECT_EQ(seenInHook, "0003;0005;");
}

TEST(ReportEngine, MemosGrowWithTheirTextAndBandsFollow) {
    Report r;
    const char* json = R"({"pages":[{"margins":[10,10,10,10],"bands":[
      {"kind":"masterData","name":"MasterData1","height":5,"dataset":"ds","stretch":true,"objects":[
        {"name":"note","x":0,"width":30,"height":5,"field":"note","stretch":"actual"},
        {"name":"side","x":30,"width":20,"height":5,"text":"右","stretch":"maxHeight","frame":"all"}]}]}]})";
    ASSERT_TRUE(r.loadJson(json));
    auto ds = std::make_shared<MemoryTable>(QStringList{"note"});
    ds->addRow({QStringLiteral("短い")});
    ds->addRow({QStringLiteral("学校法人の会計基準に従って作成した計算書類の注記事項を長く書いた文章")});
    ds->addRow({QStringLiteral("次")});
    r.setDataSource("ds", ds);
    Document doc;
    ASSERT_TRUE(r.prepare(doc));
    auto shortRow = itemsWith(doc, 0, "短い"), longRow = itemsWith(doc, 0, "学校法人"), next = itemsWith(doc, 0, "次");
    ASSERT_EQ(longRow.size(), 1u);
    EXPECT_NEAR(shortRow[0]->rect.height(), 5, 0.01);
    // More than twice the designed 5 mm shows the long note wrapped onto several lines.
    EXPECT_GT(longRow[0]->rect.height(), 10) << "the long note wraps onto several lines";
    EXPECT_NEAR(next[0]->rect.top(), longRow[0]->rect.bottom(), 0.01) << "the next row starts below the grown one";
    // The side memo stretches to the grown band's height.
    std::vector<const Item*> sides = itemsWith(doc, 0, "右");
    ASSERT_EQ(sides.size(), 3u);
    // Items keep row order, so sides[1] is the long row's side memo, stretched to that row's
    // height.
    EXPECT_NEAR(sides[1]->rect.height(), longRow[0]->rect.height(), 0.01);
}

TEST(ReportEngine, TemplatesLoadByName) {
    // The template folder is a static setting; it is reset at the end so other tests do not
    // inherit it.
    Report::setTemplateFolder(QStringLiteral(PEL_FIXTURES_DIR "/reports"));
    Report r;
    QString err;
    EXPECT_TRUE(r.loadNamed("labels", &err)) << err.toStdString();
    EXPECT_EQ(r.name(), "labels");
    EXPECT_NE(r.object("memoName"), nullptr);
    EXPECT_FALSE(r.loadNamed("no_such_report", &err));
    // loadNamed appends ".json" to the name, and the failure message quotes that file name.
    EXPECT_TRUE(err.contains("no_such_report.json"));
    Report::setTemplateFolder({});
}

TEST(ReportEngine, BandOptionsOfThePrints) {
    Report r;
    const char* json = R"({"pages":[{"margins":[10,10,10,10],"bands":[
      {"kind":"reportTitle","name":"ReportTitle1","height":10,"objects":[
        {"name":"memoStartEnd","width":80,"height":10,"text":"x"}]},
      {"kind":"pageHeader","name":"PageHeader1","height":6,"printOnFirstPage":false,"objects":[
        {"name":"cont","width":80,"height":6,"text":"続き"}]},
      {"kind":"header","name":"Header1","height":6,"reprintOnNewPage":true,"objects":[
        {"name":"head","width":80,"height":6,"text":"見出し"}]},
      {"kind":"masterData","name":"MasterData1","height":10,"dataset":"ds","objects":[
        {"name":"v","width":80,"height":10,"text":"行[ds.\"n\"]"}]},
      {"kind":"footer","name":"Footer1","height":6,"child":"Child2","objects":[
        {"name":"f","width":80,"height":6,"text":"計"}]},
      {"kind":"child","name":"Child2","height":6,"objects":[
        {"name":"c","width":80,"height":6,"text":"別紙"}]},
      {"kind":"summary","name":"Summary1","height":20,"objects":[
        {"name":"blank","width":80,"height":5,"text":"空行[LINE#]"}]},
      {"kind":"pageFooter","name":"PageFooter1","height":8,"printOnLastPage":false,"objects":[
        {"name":"pg","width":80,"height":6,"text":"p[PAGE#]"}]}]}]})";
    ASSERT_TRUE(r.loadJson(json));
    auto ds = std::make_shared<MemoryTable>(QStringList{"n"});
    for (int i = 1; i <= 60; ++i) ds->addRow({i});
    r.setDataSource("ds", ds);
    // The CRLF is stored as a plain "\n" in the printed text, as checked below.
    r.setText("memoStartEnd", "自 令和6年4月1日\r\n至 令和7年3月31日");
    // As the duplex option of the ledger does: the band after the footer starts a new page when
    // the footer ends on an odd page.
    r.onAfterPrint("Footer1", [&] { r.band("Child2")->startNewPage = r.pageNumber() % 2 == 1; });
    Document doc;
    ASSERT_TRUE(r.prepare(doc));
    ASSERT_EQ(doc.pageCount(), 4);
    EXPECT_EQ(itemsWith(doc, 0, "自 令和6年4月1日")[0]->text, "自 令和6年4月1日\n至 令和7年3月31日");
    // Body 10 to 279 mm (above the footer): 25 rows under the title and the heading, 25 under the
    // page header and the heading, 10 on the third page.
    EXPECT_EQ(itemsWith(doc, 0, "行").size(), 25u);
    EXPECT_EQ(itemsWith(doc, 1, "行").size(), 25u);
    EXPECT_EQ(itemsWith(doc, 2, "行").size(), 10u);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(itemsWith(doc, p, "見出し").size(), 1u) << p;
        // printOnFirstPage false keeps the page header off page 1 only.
        EXPECT_EQ(itemsWith(doc, p, "続き").size(), p == 0 ? 0u : 1u) << p;
        EXPECT_EQ(itemsWith(doc, p, QStringLiteral("p%1").arg(p + 1)).size(), 1u) << p;
    }
    EXPECT_EQ(itemsWith(doc, 2, "計").size(), 1u);
    EXPECT_EQ(itemsWith(doc, 3, "別紙").size(), 1u);
    EXPECT_TRUE(itemsWith(doc, 3, "見出し").empty()) << "the data heading ends with the data";
    // printOnLastPage false drops the page footer from page 4, the last page.
    EXPECT_TRUE(itemsWith(doc, 3, "p4").empty()) << "no page footer on the last page";
    // In the summary, [LINE#] still holds the last data row's number, 60.
    EXPECT_EQ(itemsWith(doc, 3, "空行60").size(), 1u);
}

TEST(ReportEngine, SubReportsSideBySideRunOverPages) {
    Report r;
    const char* json = R"({"pages":[{"margins":[10,10,10,10],"bands":[
      {"kind":"pageHeader","name":"PageHeader1","height":6,"objects":[
        {"name":"h","width":80,"height":6,"text":"勘定科目 期首繰越金"}]},
      {"kind":"masterData","name":"MasterData1","height":2,"objects":[
        {"kind":"subReport","name":"SubL","x":0,"y":2,"width":90,"height":5,"bands":[
          {"kind":"masterData","name":"masterData1","height":5,"dataset":"L","objects":[
            {"name":"memoL","width":60,"height":5,"text":"左[L.\"n\"]"}]},
          {"kind":"footer","name":"FooterL","height":5,"objects":[
            {"name":"sumL","width":60,"height":5,"text":"左計[SUM(<L.\"n\">)]"}]}]},
        {"kind":"subReport","name":"SubR","x":95,"y":2,"width":90,"height":5,"bands":[
          {"kind":"masterData","name":"masterData2","height":5,"dataset":"R","objects":[
            {"name":"memoR","width":60,"height":5,"text":"右[R.\"n\"]"}]}]}]},
      {"kind":"summary","name":"Summary1","height":6,"objects":[
        {"name":"end","width":80,"height":6,"text":"以上"}]},
      {"kind":"pageFooter","name":"PageFooter1","height":8,"objects":[
        {"name":"pg","width":80,"height":6,"text":"[PAGE#] / [TOTALPAGES#]"}]}]}]})";
    ASSERT_TRUE(r.loadJson(json));
    auto left = std::make_shared<MemoryTable>(QStringList{"n"}), right = std::make_shared<MemoryTable>(QStringList{"n"});
    for (int i = 1; i <= 70; ++i) left->addRow({i});
    for (int i = 1; i <= 30; ++i) right->addRow({i});
    r.setDataSource("L", left);
    r.setDataSource("R", right);
    Document doc;
    ASSERT_TRUE(r.prepare(doc));
    ASSERT_EQ(doc.pageCount(), 2);
    // Body 16 to 279 mm: the lists start at 18 mm, 52 rows of 5 mm on the first page.
    EXPECT_EQ(itemsWith(doc, 0, "左").size(), 52u);
    EXPECT_EQ(itemsWith(doc, 0, "右").size(), 30u);
    // 70 - 52 = 18 left rows carry over, followed by their total.
    EXPECT_EQ(itemsWith(doc, 1, "左").size(), 19u);  // 18 rows and the total
    EXPECT_TRUE(itemsWith(doc, 1, "右").empty());
    // The right list's x of 95 adds to the 10 mm margin, giving 105.
    EXPECT_NEAR(itemsWith(doc, 0, "右1")[0]->rect.left(), 105, 0.01);
    EXPECT_NEAR(itemsWith(doc, 0, "右1")[0]->rect.top(), itemsWith(doc, 0, "左1")[0]->rect.top(), 0.01);
    // On the continuation page the list starts at the body top, 16 mm, without the 2 mm offset.
    EXPECT_NEAR(itemsWith(doc, 1, "左53")[0]->rect.top(), 16, 0.01);
    // The footer sums 1 to 70: 70 × 71 / 2 = 2485.
    EXPECT_EQ(itemsWith(doc, 1, "左計2485").size(), 1u);
    // The flow goes on below the longer list.
    EXPECT_NEAR(itemsWith(doc, 1, "以上")[0]->rect.top(), itemsWith(doc, 1, "左計")[0]->rect.bottom(), 0.01);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(itemsWith(doc, p, "勘定科目").size(), 1u) << p;
        EXPECT_EQ(itemsWith(doc, p, QStringLiteral("%1 / 2").arg(p + 1)).size(), 1u) << p;
    }

    // The other way round: the right list is the longer one, and both lists are long.
    for (int rightRows : {70, 120}) {
        left->clear();
        right->clear();
        for (int i = 1; i <= 60; ++i) left->addRow({i});
        for (int i = 1; i <= rightRows; ++i) right->addRow({i});
        ASSERT_TRUE(r.prepare(doc));
        // With 120 right rows, pages take 52, then (279 - 16) / 5 → 52, then 16, so three pages;
        // with 70 rows, two.
        const int pages = rightRows == 70 ? 2 : 3;
        ASSERT_EQ(doc.pageCount(), pages) << rightRows;
        // 60 - 52 = 8 left rows carry over, plus the total.
        EXPECT_EQ(itemsWith(doc, 1, "左").size(), 9u);  // 8 rows and the total
        EXPECT_NEAR(itemsWith(doc, 1, "右53")[0]->rect.top(), 16, 0.01);
        EXPECT_NEAR(itemsWith(doc, 1, "左53")[0]->rect.top(), 16, 0.01);
        EXPECT_EQ(itemsWith(doc, pages - 1, "以上").size(), 1u);
        for (int p = 0; p < pages; ++p) {
            EXPECT_EQ(itemsWith(doc, p, "勘定科目").size(), 1u) << p;
            EXPECT_EQ(itemsWith(doc, p, QStringLiteral("%1 / %2").arg(p + 1).arg(pages)).size(), 1u) << p;
        }
    }
}

TEST(ReportEngine, OddTemplatesDoNotHang) {
    // A child chain that comes back on itself, and a page header taller than the page.
    Report r;
    // The header of 200 mm exceeds the 148 mm page of A5 landscape, and ChildB points back to
    // ChildA; the bounds only check that layout ends.
    const char* json = R"({"pages":[{"paper":"A5","orientation":"landscape","margins":[10,10,10,10],"bands":[
      {"kind":"pageHeader","name":"PageHeader1","height":200,"objects":[{"name":"h","width":50,"height":5,"text":"大"}]},
      {"kind":"masterData","name":"MasterData1","height":5,"dataset":"ds","child":"ChildA","objects":[
        {"name":"v","width":50,"height":5,"text":"[ds.\"n\"]"}]},
      {"kind":"child","name":"ChildA","height":5,"child":"ChildB","objects":[{"name":"a","width":50,"height":5,"text":"A"}]},
      {"kind":"child","name":"ChildB","height":5,"child":"ChildA","objects":[{"name":"b","width":50,"height":5,"text":"B"}]}
    ]}]})";
    ASSERT_TRUE(r.loadJson(json));
    auto ds = std::make_shared<MemoryTable>(QStringList{"n"});
    for (int i = 1; i <= 3; ++i) ds->addRow({i});
    r.setDataSource("ds", ds);
    Document doc;
    ASSERT_TRUE(r.prepare(doc));
    EXPECT_GE(doc.pageCount(), 3);
    EXPECT_LE(doc.pageCount(), 200);
}

// A name the template lacks is an error the caller sees, whatever it sets: a text, a field, a
// property through the object, a visibility or a hook. Options a template may lack on purpose
// are looked up with the find functions.
TEST(ReportEngine, NamesTheTemplateLacksAreErrors) {
    Ledger l(1, 0);
    Report& r = l.report;
    const QString lacks = QStringLiteral("帳票「ledger」にオブジェクト「memoNone」がありません。");
    // Each case should throw a ReportError whose message names the report and the missing object.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"setText", [&] { r.setText("memoNone", "x"); }},
        {"setField", [&] { r.setField("memoNone", "kamoku"); }},
        {"property", [&] { r.object("memoNone")->visible = false; }},
        {"setVisible", [&] { r.setVisible("memoNone", false); }},
        {"onBeforePrint", [&] { r.onBeforePrint("memoNone", [] {}); }},
    };
    for (const auto& [name, set] : cases) {
        SCOPED_TRACE(name);
        // Only ReportError is caught; any other exception escapes and fails the test.
        try {
            set();
            ADD_FAILURE() << "no error";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.message(), lacks);
        }
    }
    // Naming an object rather than a band in onAfterPrint throws as well.
    EXPECT_THROW(r.onAfterPrint("memoTitle", [] {}), ReportError) << "after-print hooks are for bands";
    EXPECT_THROW(r.band("Child9"), ReportError);
    EXPECT_THROW(r.page("page9"), ReportError);
    // findObject returns null instead of throwing, and it ignores case like object().
    EXPECT_EQ(r.findObject("memoNone"), nullptr);
    EXPECT_EQ(r.findObject("memotitle"), r.object("memoTitle"));

    // A field bound by name prints that field.
    r.setField("Memo10", "kamoku");
    Document doc;
    ASSERT_TRUE(r.prepare(doc));
    EXPECT_TRUE(doc.pageText(0).contains(QStringLiteral("科目0")));
}
