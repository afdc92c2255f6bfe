// The print conventions every print screen shares: pitch, page numbers, zero display, shading,
// the title suffix, saved options and the numbers typed into the option edits.
#include "core/print/PrintConventions.h"

#include "common/TempDir.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

using namespace pel::core::print;
using pel::report::Report;

namespace {

// A small template with the standard objects: title, page footer, one amount memo over a
// shading shape in the detail band.
const char* kTemplate = R"({ "name": "conv", "pages": [ { "name": "page1", "paper": "A4",
  "orientation": "portrait", "margins": [15, 10, 10, 10],
  "bands": [
    { "kind": "reportTitle", "name": "ReportTitle1", "height": 10, "objects": [
        { "kind": "memo", "name": "memoTitle", "x": 0, "y": 0, "width": 100, "height": 6, "text": "" } ] },
    { "kind": "masterData", "name": "MasterData1", "height": 5, "dataset": "frxDBDataset1", "stretch": true,
      "objects": [
        { "kind": "shape", "name": "ShapeColor", "x": 0, "y": 0, "width": 180, "height": 5 },
        { "kind": "memo", "name": "memoName", "x": 0, "y": 0, "width": 40, "height": 5, "field": "name" },
        { "kind": "memo", "name": "memoF1", "x": 50, "y": 0, "width": 30, "height": 5, "field": "kin",
          "format": "%2.0n" } ] },
    { "kind": "pageFooter", "name": "PageFooter1", "height": 8, "objects": [
        { "kind": "memo", "name": "memoPage", "x": 80, "y": 0, "width": 30, "height": 6, "text": "[PAGE#]" } ] }
  ] } ] })";

// What a test reads from a prepared report: the rendered document and how many shading shapes came
// out grey.
struct Printed {
    pel::report::Document doc;
    int greyShapes = 0;
    std::vector<QString> amountTexts;
};

// Prepares the document and fails the test with the report's error text if prepare returns false.
// It then counts the shapes painted in the shading grey (E0E0E0) across every page.
Printed print(Report& r, pel::report::MemoryTable& rows)
{
    r.setDataSource(QStringLiteral("frxDBDataset1"), &rows);
    Printed p;
    QString err;
    EXPECT_TRUE(r.prepare(p.doc, false, &err)) << err.toStdString();
    for (const auto& page : p.doc.pages)
        for (const auto& it : page.items) {
            if (it.kind == pel::report::Item::Kind::Shape && it.color == QColor(0xE0, 0xE0, 0xE0)) ++p.greyShapes;
        }
    return p;
}

pel::report::MemoryTable rowsOf(int n)
{
    pel::report::MemoryTable t({QStringLiteral("name"), QStringLiteral("FlgA"), QStringLiteral("kin")});
    // Every fourth row, starting at row 0, is a total (FlgA 3), and odd rows have the amount 0, so
    // both shading and zero hiding have rows to act on.
    for (int i = 0; i < n; ++i) t.addRow({QStringLiteral("科目%1").arg(i), i % 4 == 0 ? 3 : 0, i % 2 ? 0 : 1000});
    return t;
}

}  // namespace

TEST(PrintConventions, UnitsSuffixesAndWidths)
{
    // Pitches become whole report units, and 10 mm gives 37, not twice the 18 that 5 mm gives, so
    // the units do not scale from a rounded 5 mm value.
    struct Row { int mm; int units; } pitches[] = {{5, 18}, {4, 15}, {10, 37}, {0, 0}};
    for (const auto& p : pitches) EXPECT_EQ(rowPitchUnits(p.mm), p.units) << p.mm;

    EXPECT_EQ(seiriSuffix(0), QString());
    EXPECT_EQ(seiriSuffix(1), QStringLiteral(" 【整理伝票を除く】"));
    EXPECT_EQ(seiriSuffix(2), QStringLiteral(" 【整理伝票のみ】"));
    EXPECT_EQ(QStringLiteral("試算表（") + QStringLiteral("貸借対照表") + seiriSuffix(2) + QStringLiteral("）"),
              QStringLiteral("試算表（貸借対照表 【整理伝票のみ】）"));

    // The start page text goes into a page expression, so with start 5 the first page prints 5 and
    // the second 6.
    EXPECT_EQ(pageNumberText(QStringLiteral("5")), QStringLiteral("- [<page>+5-1] -"));
    // Landscape uses the paper's long side, so A3 portrait is as wide as A4 landscape.
    EXPECT_EQ(usableWidthMm(Paper::A4, false), 210);
    EXPECT_EQ(usableWidthMm(Paper::A4, true), 297);
    EXPECT_EQ(usableWidthMm(Paper::A3, false), 297);
    EXPECT_EQ(usableWidthMm(Paper::A3, true), 420);
}

TEST(PrintConventions, NumbersTypedIntoEdits)
{
    // Surrounding spaces are ignored and a minus sign is accepted, but empty text, letters and
    // decimals are not whole numbers.
    struct Row { const char* text; bool ok; int value; } rows[] = {
        {"5", true, 5}, {" 12 ", true, 12}, {"a", false, 0}, {"", false, 0}, {"1.5", false, 0}, {"-3", true, -3}};
    for (const auto& r : rows) {
        const QString t = QString::fromUtf8(r.text);
        if (r.ok) {
            EXPECT_EQ(wholeNumber(t), r.value) << r.text;
            EXPECT_EQ(wholeNumberOr(t, 99), r.value);
        } else {
            // wholeNumber reports bad text by throwing NotANumber, whose message quotes the text
            // as typed.
            try {
                wholeNumber(t);
                ADD_FAILURE() << "no error for " << r.text;
            } catch (const NotANumber& e) {
                EXPECT_EQ(e.message(), QStringLiteral("「%1」は正しい数値ではありません。").arg(t));
            }
            // wholeNumberOr does not throw; it gives the fallback for every text that wholeNumber
            // rejects in these cases.
            EXPECT_EQ(wholeNumberOr(t, 99), 99);
        }
    }
    EXPECT_EQ(NotANumber(QStringLiteral("a")).message(), QStringLiteral("「a」は正しい数値ではありません。"));
}

TEST(PrintConventions, TemplateObjectsFollowTheOptions)
{
    struct Case {
        const char* name;
        bool hideZeros;
        bool shading;
        bool pageNumbers;
        QString start;
    } cases[] = {
        {"zeros hidden, shaded, from page 5", true, true, true, QStringLiteral("5")},
        {"zeros shown, plain, no page numbers", false, false, false, QStringLiteral("1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Report r;
        // Each case loads a fresh template, so options set in one case cannot carry into the next.
        ASSERT_TRUE(r.loadJson(kTemplate));
        auto rows = rowsOf(90);  // two pages
        SetHideZeros(r, 3, c.hideZeros);  // a count beyond the template's memos is harmless
        PageSetup s;
        s.leftMarginMm = 19;
        s.rowPitchMm = 5;
        s.fontSize = 11;
        s.title = QStringLiteral("試算表（貸借対照表") + seiriSuffix(2) + QStringLiteral("）");
        s.pageNumbers = c.pageNumbers;
        s.startPage = c.start;
        // SetupTitleAndPeriod applies the margin, pitch, font, title and page-number settings; the
        // checks below show the shading shape takes the pitch's height, 5 mm being 18 units.
        SetupTitleAndPeriod(r, s);
        SetShading(r, c.shading);
        // installShading ties the grey shapes to the named dataset's rows; with SetShading off,
        // none are drawn.
        installShading(r, QStringLiteral("frxDBDataset1"));

        EXPECT_DOUBLE_EQ(r.page(QStringLiteral("page1"))->leftMargin, 19);
        EXPECT_NEAR(r.object(QStringLiteral("ShapeColor"))->height * kReportUnitsPerMm, 18, 1e-9);
        EXPECT_EQ(r.band(QStringLiteral("masterData1"))->font.size, 11);

        Printed p = print(r, rows);
        ASSERT_GE(p.doc.pageCount(), 2);
        const QString first = p.doc.pageText(0), second = p.doc.pageText(1);
        EXPECT_TRUE(first.contains(QStringLiteral("試算表（貸借対照表 【整理伝票のみ】）")));
        if (c.pageNumbers) {
            EXPECT_TRUE(first.contains(QStringLiteral("- 5 -"))) << first.toStdString();
            EXPECT_TRUE(second.contains(QStringLiteral("- 6 -"))) << second.toStdString();
        } else {
            EXPECT_FALSE(first.contains(QStringLiteral("- 1 -")));
        }
        // Rows 0, 4, 8, … are totals (FlgA 3): only they are grey, and only with shading on.
        int totalsPrinted = 0;
        // Counts rows 0, 4, …, 88, that is 23 total rows over all pages.
        for (int i = 0; i < 90; i += 4) ++totalsPrinted;
        EXPECT_EQ(p.greyShapes, c.shading ? totalsPrinted : 0);
        // Row 1 has the amount 0: blank with zeros hidden, "0" otherwise.
        int zeroCells = 0;
        // Only the first page is searched; it already holds rows with the amount 0.
        for (const auto& it : p.doc.pages[0].items)
            if (it.kind == pel::report::Item::Kind::Text && it.text.trimmed() == QStringLiteral("0")) ++zeroCells;
        if (c.hideZeros) EXPECT_EQ(zeroCells, 0);
        else EXPECT_GT(zeroCells, 0);
    }
}

TEST(PrintConventions, OptionsKeptInTheirRegistRow)
{
    peltest::TempDir tmp;
    pel::db::Database hm;
    hm.open(tmp.path());
    QStringList cols{QStringLiteral("ID INTEGER PRIMARY KEY")};
    for (int i = 1; i <= 10; ++i) cols << QStringLiteral("S%1 VARCHAR(100)").arg(i);
    for (int i = 1; i <= 20; ++i) cols << QStringLiteral("P%1 INTEGER").arg(i);
    // ID selects the row for one screen (202 here), the S columns hold texts and the P columns
    // hold choice indexes.
    hm.exec(QStringLiteral("CREATE TABLE Regist (%1)").arg(cols.join(QStringLiteral(", "))));

    // RG1 is a choice with design index 1 whose index is saved in P1, and EditPitch's text is
    // saved in S2; RGfree has slot 0 and is not saved.
    const std::vector<OptionSpec> specs = {
        {OptionSpec::Choice, QStringLiteral("RG1"), QStringLiteral("０円表示"), {}, {QStringLiteral("する"), QStringLiteral("しない")}, 1, {}, 1},
        {OptionSpec::Edit, QStringLiteral("EditPitch"), QStringLiteral("行間隔"), QStringLiteral("(標準　5)"), {}, 0, QStringLiteral("5"), 2, 2},
        {OptionSpec::Edit, QStringLiteral("EditMargin"), QStringLiteral("左余白"), {}, {}, 0, QStringLiteral("15"), 4, 2, true},
        {OptionSpec::Choice, QStringLiteral("RGfree"), QStringLiteral("印刷範囲"), {}, {QStringLiteral("全ての科目"), QStringLiteral("大科目以上を表示")}, 0, {}, 0},
    };

    // No row: design values stay.
    OptionValues v(specs);
    // With no row for ID 202, load leaves every value at its design setting.
    v.load(hm, 202);
    EXPECT_EQ(v.index(QStringLiteral("RG1")), 1);
    EXPECT_EQ(v.text(QStringLiteral("RG1")), QStringLiteral("しない"));
    EXPECT_EQ(v.text(QStringLiteral("EditPitch")), QStringLiteral("5"));

    // Saving appends the row; a second save edits it.
    v.setIndex(QStringLiteral("RG1"), 0);
    v.setText(QStringLiteral("EditPitch"), QStringLiteral("7"));
    v.setText(QStringLiteral("EditMargin"), QString());
    v.setIndex(QStringLiteral("RGfree"), 1);  // not kept
    // The first save inserts the row for 202 and the second updates it, so the count below is 1.
    v.save(hm, 202);
    v.save(hm, 202);
    EXPECT_EQ(hm.scalar(QStringLiteral("SELECT COUNT(*) FROM Regist WHERE ID = 202")).toInt(), 1);
    EXPECT_EQ(hm.scalar(QStringLiteral("SELECT P1 FROM Regist WHERE ID = 202")).toInt(), 0);
    EXPECT_EQ(hm.scalar(QStringLiteral("SELECT S2 FROM Regist WHERE ID = 202")).toString(), QStringLiteral("7"));

    // A fresh OptionValues reads the saved row back; RGfree returns to its design index because it
    // was never saved.
    OptionValues back(specs);
    back.load(hm, 202);
    EXPECT_EQ(back.index(QStringLiteral("RG1")), 0);
    EXPECT_EQ(back.text(QStringLiteral("EditPitch")), QStringLiteral("7"));
    EXPECT_EQ(back.text(QStringLiteral("EditMargin")), QStringLiteral("15"));  // empty slot keeps design
    EXPECT_EQ(back.index(QStringLiteral("RGfree")), 0);

    // An index the items do not have keeps the design value.
    hm.exec(QStringLiteral("UPDATE Regist SET P1 = 9 WHERE ID = 202"));
    // P1 = 9 is past RG1's two items, so load keeps the design index rather than selecting a
    // missing item.
    OptionValues odd(specs);
    odd.load(hm, 202);
    EXPECT_EQ(odd.index(QStringLiteral("RG1")), 1);
}
