/*
 * Tests the spreadsheet writer by building workbooks through Workbook and its sheets, saving them,
 * and reading parts of the saved package back with the unzip tool. unzipPart pulls out one package
 * part and cellXml pulls one cell element out of a sheet's XML; each test then checks strings in
 * the sheet, shared-strings, styles and workbook parts. The cases cover text versus numbers and
 * dates, sheet name cleanup, failed and stopped saves, warnings for cells that cannot be written,
 * and page set-up with borders.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "common/TempDir.h"
#include "common/Waits.h"
#include "platform/sheet/Workbook.h"

using pel::sheet::CellFormat;
using pel::sheet::Workbook;

namespace {

// One part of the saved package, read back with unzip.
QString unzipPart(const QString& xlsx, const QString& part) {
    // "-p" sends the part to standard output; a missing tool or part gives an empty string, which
    // the callers check for with ASSERT_FALSE(xml.isEmpty()).
    QProcess p;
    p.start("unzip", {"-p", xlsx, part});
    p.waitForFinished(peltest::kWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The XML of one cell (<c r="B2" ...>...</c>) from a sheet's XML.
QString cellXml(const QString& sheetXml, const QString& ref) {
    // The quote after the reference keeps "A1" from matching "A10"; the lazy ".*?" stops at the
    // first closing tag, and "/>" covers a cell written with no value.
    QRegularExpression re(QStringLiteral("<c r=\"%1\"[^>]*(/>|>.*?</c>)").arg(ref));
    auto m = re.match(sheetXml);
    // An empty result means no cell element at all, which is how the empty date is shown to leave
    // its cell out.
    return m.hasMatch() ? m.captured(0) : QString();
}

}  // namespace

TEST(SheetWorkbook, TextStaysTextAndNumbersStayNumbers) {
    peltest::TempDir tmp;
    // A non-ASCII file name checks that the save path is passed through intact.
    const QString path = tmp.sub("元帳.xlsx");
    {
        Workbook book;
        auto& ws = book.addSheet("総勘定元帳");
        // "0012", "=SUM(A1:A3)" and "+81-3" would be read as a number, a formula or an expression
        // if stored raw, so each must end up as a shared string.
        ws.writeText(0, 0, "0012", CellFormat::boldText());
        ws.writeText(0, 1, "=SUM(A1:A3)");
        ws.writeText(0, 2, "+81-3");
        ws.writeNumber(1, 0, 1234567, CellFormat::number("#,##0"));
        // A two-section format whose second section applies to negatives; the whole format string
        // is expected verbatim in styles.xml.
        ws.writeNumber(1, 1, -2500.5, CellFormat::number("#,##0;△#,##0"));
        ws.writeText(1, 2, "学校法人　会計");
        ws.writeDate(2, 0, QDate(2025, 3, 31));
        // QDate() is invalid, so this write is expected to produce no cell.
        ws.writeDate(2, 1, QDate());
        ws.setColumnWidth(0, 12);
        // Only the single-column width of 12 is checked below.
        ws.setColumnWidth(1, 3, 20);
        QString err;
        ASSERT_TRUE(book.save(path, &err)) << err.toStdString();
        // An empty first warning means none of these writes was refused.
        EXPECT_TRUE(book.firstWarning().isEmpty());
    }
    const QString xml = unzipPart(path, "xl/worksheets/sheet1.xml");
    const QString strings = unzipPart(path, "xl/sharedStrings.xml");
    ASSERT_FALSE(xml.isEmpty());
    // "<f>" is the formula element of the sheet XML, so its absence shows "=SUM(A1:A3)" stayed
    // text.
    EXPECT_FALSE(xml.contains("<f>")) << "no cell may become a formula";
    for (const char* ref : {"A1", "B1", "C1", "C2"})
        EXPECT_TRUE(cellXml(xml, ref).contains("t=\"s\"")) << ref << " must be a shared string";
    EXPECT_TRUE(strings.contains("<t>0012</t>"));
    EXPECT_TRUE(strings.contains("<t>=SUM(A1:A3)</t>"));
    EXPECT_TRUE(strings.contains("学校法人　会計"));
    EXPECT_TRUE(cellXml(xml, "A2").contains("<v>1234567</v>"));
    // A number cell carries no t="s", so 1234567 is stored as a numeric value.
    EXPECT_FALSE(cellXml(xml, "A2").contains("t=\"s\""));
    EXPECT_TRUE(cellXml(xml, "B2").contains("<v>-2500.5</v>"));
    EXPECT_TRUE(xml.contains("width=\"12"));
    // A date is stored as a day serial with the "yyyy/mm/dd" format; 2025-03-31 is expected as
    // 45747.
    EXPECT_TRUE(cellXml(xml, "A3").contains("<v>45747</v>")) << "2025-03-31 as a date serial";
    EXPECT_TRUE(cellXml(xml, "B3").isEmpty()) << "an empty date leaves the cell empty";
    const QString styles = unzipPart(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("#,##0;△#,##0"));
    EXPECT_TRUE(styles.contains("yyyy/mm/dd"));
    EXPECT_TRUE(unzipPart(path, "xl/workbook.xml").contains("総勘定元帳"));
}

// "/" and ":" become "_"; "A_B_C" then clashes with "a_b_c" regardless of case and gets "(2)"; 40
// characters are cut to 31; an unnamed sheet is numbered by position, here the fourth.
TEST(SheetWorkbook, SheetNamesAreMadeValidAndUnique) {
    peltest::TempDir tmp;
    Workbook book;
    EXPECT_EQ(book.addSheet("a/b:c").name(), "a_b_c");
    EXPECT_EQ(book.addSheet("A_B_C").name(), "A_B_C(2)");
    EXPECT_EQ(book.addSheet(QString(40, 'x')).name().size(), 31);
    EXPECT_EQ(book.addSheet().name(), "Sheet4");
    ASSERT_TRUE(book.save(tmp.sub("n.xlsx")));
}

TEST(SheetWorkbook, SaveFailureIsReportedAndKeepsNoFile) {
    peltest::TempDir tmp;
    Workbook book;
    book.addSheet("x").writeText(0, 0, "a");
    // The parent folder does not exist, so no file can be created there.
    const QString bad = tmp.sub("no-such-folder/out.xlsx");
    QString err;
    EXPECT_FALSE(book.save(bad, &err));
    EXPECT_TRUE(err.contains("保存できませんでした")) << err.toStdString();
    // A failed save leaves no partial file behind.
    EXPECT_FALSE(QFile::exists(bad));
    // A workbook is written once.
    EXPECT_FALSE(book.save(tmp.sub("again.xlsx"), &err));
}

// The caller is asked to wait while a book is packed and copied; stopped there, the save writes
// nothing and leaves a file of the same name as it was; let go on, the book is written whole.
TEST(SheetWorkbook, SaveWaitsThroughTheCallerAndMayBeStopped) {
    peltest::TempDir tmp;
    const QString path = tmp.sub("w.xlsx");
    {
        // The pre-existing "kept" file shows whether a stopped save touched it.
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("kept");
    }
    // false runs first: if true ran first, the stopped case would find the new book instead of
    // "kept".
    for (const bool go : {false, true}) {
        SCOPED_TRACE(go);
        Workbook book(true);
        auto& ws = book.addSheet("元帳");
        for (int r = 0; r < 2000; ++r) {
            ws.writeNumber(r, 0, r, CellFormat::number("#,##0"));
            ws.writeText(r, 1, QStringLiteral("摘要%1").arg(r));
        }
        int asked = 0;
        // Preset so that an empty error after stopping shows save cleared it rather than left it
        // alone.
        QString err = "unchanged";
        // The callback's answer is save's result: stopping gives false, going on gives true.
        EXPECT_EQ(book.save(path, &err, [&] {
            ++asked;
            return go;
        }), go);
        EXPECT_GE(asked, 1);
        if (!go) {
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("kept"));
        } else {
            const QString xml = unzipPart(path, "xl/worksheets/sheet1.xml");
            // The last row, index 1999, is present as number and text, so the book was written to
            // the end.
            EXPECT_TRUE(xml.contains("<v>1999</v>")) << xml.left(200).toStdString();
            EXPECT_TRUE(xml.contains("摘要1999"));
        }
    }
}

TEST(SheetWorkbook, OutOfRangeCellIsAWarningNotAFailure) {
    peltest::TempDir tmp;
    Workbook book;
    auto& ws = book.addSheet("x");
    // Row -1 lies outside the sheet; the 40000-character text is longer than a cell can hold.
    ws.writeText(-1, 0, "a");
    ws.writeText(0, 0, QString(40000, QChar(0x3042)));
    EXPECT_FALSE(book.firstWarning().isEmpty());
    // Only a warning is expected: the save still succeeds.
    EXPECT_TRUE(book.save(tmp.sub("w.xlsx")));
    EXPECT_EQ(pel::sheet::columnName(0), "A");
    // Zero-based: 26 is "AA", so 27 is "AB"; 16383 is the last column, "XFD".
    EXPECT_EQ(pel::sheet::columnName(27), "AB");
    EXPECT_EQ(pel::sheet::columnName(16383), "XFD");
}

// Page set-up and frames reach the package as Excel reads them.
TEST(SheetWorkbook, OrientationHeaderAndFrames) {
    peltest::TempDir tmp;
    const QString path = tmp.sub("p.xlsx");
    {
        Workbook book;
        auto& across = book.addSheet("横");
        across.setLandscape(true);
        // "&C&A" is a header code string; the ampersands must be escaped as "&amp;" in the XML.
        across.setHeader("&C&A");
        CellFormat red;
        red.border = true;
        red.borderLine = CellFormat::Line::Medium;
        red.borderColor = QColor(255, 0, 0);
        red.strikeOut = true;
        across.writeText(0, 0, "a", red);
        // A border with no line or colour set is expected as a thin line with automatic colour.
        CellFormat plain;
        plain.border = true;
        across.writeText(0, 1, "b", plain);
        auto& down = book.addSheet("縦");
        // Turning landscape on and then off must leave the second sheet without the attribute.
        down.setLandscape(true);
        down.setLandscape(false);
        down.setHeader(QString(300, 'x'));  // too long: left out, with a warning
        // The over-long header warns at once, before the save.
        EXPECT_FALSE(book.firstWarning().isEmpty());
        ASSERT_TRUE(book.save(path));
    }
    const QString first = unzipPart(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(first.contains("orientation=\"landscape\"")) << first.toStdString();
    EXPECT_TRUE(first.contains("<oddHeader>&amp;C&amp;A</oddHeader>"));
    const QString second = unzipPart(path, "xl/worksheets/sheet2.xml");
    EXPECT_FALSE(second.contains("landscape"));
    EXPECT_FALSE(second.contains("oddHeader"));
    const QString styles = unzipPart(path, "xl/styles.xml");
    // QColor(255, 0, 0) is written as ARGB with full alpha, "FFFF0000".
    EXPECT_TRUE(styles.contains("<left style=\"medium\"><color rgb=\"FFFF0000\"/></left>"))
        << styles.toStdString();
    EXPECT_TRUE(styles.contains("<left style=\"thin\"><color auto=\"1\"/></left>"));
    EXPECT_TRUE(styles.contains("<strike/>"));
}
