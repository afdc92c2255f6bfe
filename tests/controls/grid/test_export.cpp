/*
 * Tests the export of a grid's visible columns to a UTF-16 tab-separated text file and to .xlsx
 * workbooks, and also the lower-level row-by-row sheet writer. Helpers read the results back:
 * fileBytes and utf16Lines read the text file, and unzipMember (through the external unzip
 * program) and sheetCells read the workbook XML. ExportFixture sets the program folder with its
 * CSV subfolder, shows the grid and adds a hidden column, so each export test also checks that
 * hidden columns are left out. Scripted prompts record the messages shown and answer questions,
 * and ScopedDocumentOpener captures the file that would be opened instead of opening it.
 */
#include <gtest/gtest.h>

#include "GridFixture.h"
#include "common/Waits.h"
#include "controls/DocumentOpener.h"
#include "controls/ExportProgress.h"
#include "controls/GridSheet.h"
#include "controls/GridToExcel.h"
#include "common/TempDir.h"
#include "platform/sheet/Workbook.h"
#include "platform/text/Progress.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QStringDecoder>
#include <QXmlStreamReader>

using namespace gridtest;
using namespace pel::controls;

namespace {

// An unreadable or missing file gives an empty array, so the size and line checks fail on content
// instead of throwing.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Skips the two-byte byte-order mark, which the tests check separately, decodes the rest as
// UTF-16LE and splits on CRLF; the empty piece after the final CRLF is dropped, so "a\r\nb\r\n"
// gives exactly ["a", "b"].
QStringList utf16Lines(const QByteArray& bytes) {
    QStringDecoder dec(QStringConverter::Utf16LE);
    QString s = dec.decode(bytes.mid(2));
    QStringList lines = s.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The cells of the first sheet of an .xlsx: reference -> (type, text or number, has formula).
struct Cell {
    // The c element's t attribute: "s" for a shared string, "inlineStr" or "str" for other text,
    // empty for a number.
    QString type;
    QString value;
    // Set when the cell has an f child, so text that looks like a formula can be told apart from a
    // real formula.
    bool formula = false;
};

// unzip -p writes the member to standard output; if unzip or the member is missing, the output is
// empty and the XML readers below find no elements.
QByteArray unzipMember(const QString& zip, const QString& member) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished(peltest::kWaitMs);
    return p.readAllStandardOutput();
}

// First pass: each si collects the text of all its t runs and is appended when it closes, so a
// list index equals the number a type-"s" cell stores. Second pass: fills one Cell per c element,
// keyed by its reference such as "B2".
QMap<QString, Cell> sheetCells(const QString& xlsx, int sheet = 1) {
    QStringList shared;
    QXmlStreamReader ss(unzipMember(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    while (!ss.atEnd()) {
        ss.readNext();
        // A shared string may be split into several t runs, so the text is reset only at the start
        // of each si.
        if (ss.isStartElement() && ss.name() == QLatin1String("si")) current.clear();
        if (ss.isStartElement() && ss.name() == QLatin1String("t")) current += ss.readElementText();
        if (ss.isEndElement() && ss.name() == QLatin1String("si")) shared << current;
    }
    QMap<QString, Cell> cells;
    QXmlStreamReader x(unzipMember(xlsx, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)));
    QString ref;
    while (!x.atEnd()) {
        x.readNext();
        // ref is kept until the next c, so the f, v and t elements read afterwards belong to the
        // cell opened last.
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            cells[ref].type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.isStartElement() && x.name() == QLatin1String("f")) {
            cells[ref].formula = true;
        } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            // For a shared-string cell, v holds an index, e.g. "3" gives shared[3]; an index out
            // of range gives an empty string, not a crash.
            cells[ref].value = cells[ref].type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (x.isStartElement() && x.name() == QLatin1String("t")) {
            // In the sheet XML a t element appears only inside an inline string's is element.
            cells[ref].value = x.readElementText();  // inline strings
        }
    }
    return cells;
}

// "str" is the type of a formula's string result, which is why the tests also check the formula
// flag separately.
bool isText(const Cell& c) { return c.type == QLatin1String("s") || c.type == QLatin1String("inlineStr") || c.type == QLatin1String("str"); }

// Returns null when no progress window is visible, which the tests use to check that none is left
// open after an export.
ExportProgress* progressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<ExportProgress*>(w); p && p->isVisible()) return p;
    return nullptr;
}

struct ExportFixture : GridFixture {
    QString program;
    explicit ExportFixture(int rows) : GridFixture(rows) {
        // The CSV subfolder must exist for the default file name to lie inside it, as the first
        // test checks.
        program = tmp.sub(QStringLiteral("prog"), true);
        QDir(program).mkpath(QStringLiteral("CSV"));
        // Set before show(), which creates the grid, so the grid takes its file name from this
        // folder.
        setProgramFolder(program);
        show();
        // A hidden column that each export must leave out; applyColumns makes the added column
        // take effect.
        grid->addColumn(QStringLiteral("F1"), QStringLiteral("区分")).visible = false;
        grid->applyColumns();
    }
    // Cleared so that later tests do not use this temporary folder after it is deleted.
    ~ExportFixture() { setProgramFolder(QString()); }
};

}  // namespace

TEST(LibXGrid, CsvFileOfThreeVisibleColumnsAndTwoRecords) {
    ExportFixture f(2);
    pel::ui::ScopedScript script;
    EXPECT_EQ(f.grid->FCSVFileName, f.program + QStringLiteral("/CSV/TMP$$$.CSV"));
    // Moves away from the first record so the test can see that the export brings the dataset back
    // to it.
    f.ds->last();
    // Three lines are written: the heading and two records.
    EXPECT_EQ(f.grid->CopyCsvFile(), 3);
    const QByteArray bytes = fileBytes(f.grid->FCSVFileName);
    ASSERT_GE(bytes.size(), 2);
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
    // CR LF written as two UTF-16LE code units.
    EXPECT_TRUE(bytes.contains(QByteArray("\r\0\n\0", 4)));
    // The amount takes the column's #,##0.## format: 1000.5 gives "1,000.5", and 2 × 1000.5 = 2001
    // gives "2,001" with no decimal point.
    EXPECT_EQ(utf16Lines(bytes),
              (QStringList{QStringLiteral("\"コード\"\t\"部門の名称\"\t\"金額\""),
                           QStringLiteral("\"1\"\t\"部門1\"\t\"1,000.5\""),
                           QStringLiteral("\"2\"\t\"部門2\"\t\"2,001\"")}));
    EXPECT_EQ(f.ds->recNo(), 1);  // left on the first record
    EXPECT_EQ(f.grid->currentIndex().row(), 0);
    // A successful export shows no message, leaves no progress window and leaves the form enabled.
    EXPECT_TRUE(script->shown.isEmpty());
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_TRUE(f.form.isEnabled());

    // Without the CSV folder the file lies in the program folder itself.
    ASSERT_TRUE(QDir(f.program + QStringLiteral("/CSV")).removeRecursively());
    // A grid created after the CSV folder is removed falls back to the program folder itself.
    TLibXGrid other;
    EXPECT_EQ(other.FCSVFileName, f.program + QStringLiteral("/TMP$$$.CSV"));
}

TEST(LibXGrid, CancelAfterTwentyOfFiftyKeepsThoseLines) {
    ExportFixture f(50);
    pel::ui::ScopedScript script;
    // csvProgress reports each record written; at the twentieth record the Cancel button of the
    // progress window is clicked.
    QObject::connect(f.grid, &TLibXGrid::csvProgress, [&](int done, int) {
        if (done != 20) return;
        ExportProgress* p = progressWindow();
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(f.form.isEnabled());  // the form waits while the window is up
        QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
    });
    // A cancel gives a negative line count: -21 is the heading plus 20 records, all of which stay
    // in the file.
    EXPECT_EQ(f.grid->CopyCsvFile(), -21);
    const QStringList lines = utf16Lines(fileBytes(f.grid->FCSVFileName));
    ASSERT_EQ(lines.size(), 21);
    // 20 × 1000.5 = 20010, shown as "20,010".
    EXPECT_EQ(lines.last(), QStringLiteral("\"20\"\t\"部門20\"\t\"20,010\""));
    EXPECT_TRUE(f.form.isEnabled());
}

TEST(LibXGrid, NothingToExportOrNowhereToWrite) {
    ExportFixture f(2);
    pel::ui::ScopedScript script;
    // With the dataset in edit the export writes nothing and shows the no-data message.
    f.ds->edit();  // a row being edited
    EXPECT_EQ(f.grid->CopyCsvFile(), 0);
    EXPECT_FALSE(QFile::exists(f.grid->FCSVFileName));
    f.ds->cancel();

    // A folder that does not exist makes the file impossible to create, which shows the second
    // message.
    f.grid->FCSVFileName = f.tmp.sub(QStringLiteral("missing/TMP$$$.CSV"));
    EXPECT_EQ(f.grid->CopyCsvFile(), 0);
    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("出力するデータがありません。"),
                                            QStringLiteral("ＣＳＶファイルが作成できません。")}));
    // With error dialogs off the export still returns 0, but no third message is recorded.
    f.grid->FShowErrDlg = false;
    EXPECT_EQ(f.grid->CopyCsvFile(), 0);
    EXPECT_EQ(script->shown.size(), 2);
}

// Codes keep their zeros and texts stay texts; amounts are numbers.
TEST(GridToExcel, WritesTextCellsAndOpensTheFile) {
    ExportFixture f(3);
    // Text that starts with "=" must reach the sheet as text, not as a formula, as the checks on
    // C4 show.
    f.db.exec(QStringLiteral("UPDATE BUMON SET Bumonmei='=SUM(A1:A2)' WHERE code=3"));
    f.grid->refresh();
    // The columns are replaced so the sheet has code, Ccode, name, amount and a hidden F1, in that
    // order.
    f.grid->clearColumns();
    f.grid->addColumn(QStringLiteral("code"), QStringLiteral("コード"));
    f.grid->addColumn(QStringLiteral("Ccode"), QStringLiteral("科目コード"));
    f.grid->addColumn(QStringLiteral("Bumonmei"), QStringLiteral("部門の名称"));
    f.grid->addColumn(QStringLiteral("Kingaku"), QStringLiteral("金額"));
    f.grid->addColumn(QStringLiteral("F1")).visible = false;
    f.grid->applyColumns();
    setExcelExportFolder(f.tmp.sub(QStringLiteral("xl"), true));
    QStringList opened;
    // Records the path and reports success, so nothing is launched during the test.
    ScopedDocumentOpener opener([&](const QString& p) {
        opened << p;
        return true;
    });
    pel::ui::ScopedScript script;
    script->answer(pel::ui::Answer::Yes);
    GridToExcel(f.grid);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("Excelに出力しますか？")});
    // Row 1 holds the headings and rows 2 to 4 the records, so C4 is code 3's name.
    const auto cells = sheetCells(opened.first());
    EXPECT_EQ(cells.value("A1").value, QStringLiteral("コード"));
    EXPECT_EQ(cells.value("D1").value, QStringLiteral("金額"));
    EXPECT_FALSE(cells.contains("E1"));  // the hidden column is left out
    EXPECT_TRUE(isText(cells.value("B2")));
    // Ccode is stored as text, so the zero-padded "00001" keeps its leading zeros.
    EXPECT_EQ(cells.value("B2").value, QStringLiteral("00001"));
    EXPECT_EQ(cells.value("C2").value, QStringLiteral("部門1"));
    EXPECT_TRUE(isText(cells.value("C4")));
    EXPECT_EQ(cells.value("C4").value, QStringLiteral("=SUM(A1:A2)"));
    EXPECT_FALSE(cells.value("C4").formula);
    EXPECT_FALSE(isText(cells.value("D2")));
    EXPECT_DOUBLE_EQ(cells.value("D2").value.toDouble(), 1000.5);
    EXPECT_EQ(f.ds->recNo(), 1);

    // No: nothing is written. A file that cannot be opened: the message.
    script->clear();
    script->answer(pel::ui::Answer::No);
    // Answering No writes nothing and opens nothing, so the opened list stays at one file.
    GridToExcel(f.grid);
    EXPECT_EQ(opened.size(), 1);
    {
        // An opener that fails leads to the can't-start-Excel message after the confirmation.
        ScopedDocumentOpener failing([](const QString&) { return false; });
        script->answer(pel::ui::Answer::Yes);
        GridToExcel(f.grid);
    }
    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("Excelに出力しますか？"),
                                            QStringLiteral("Excelに出力しますか？"),
                                            QStringLiteral("Excelを起動できません。")}));
    setExcelExportFolder(QString());
}

// CopyExcel goes through the text file; a title ending in "." keeps its column as text, and the
// page and frames follow the grid's settings.
TEST(LibXGrid, CopyExcelKeepsTextColumnsAndSetsUpThePage) {
    ExportFixture f(2);
    // A title ending in "." makes its column text; the title itself keeps the dot in A1.
    f.grid->gridColumn(0).title = QStringLiteral("コード.");
    f.grid->applyColumns();
    f.grid->FSheetName = QStringLiteral("部門");
    f.grid->FPageOrientation = TPageOrientation::xlLandscape;
    f.grid->FCellBorderWeight = 4;
    f.grid->FCellBorderColor = QColor(0, 0, 255);
    QStringList opened;
    ScopedDocumentOpener opener([&](const QString& p) {
        opened << p;
        return true;
    });
    pel::ui::ScopedScript script;
    EXPECT_TRUE(f.grid->CopyExcel());
    // Three lines: the heading and two records.
    EXPECT_EQ(f.grid->FCSVRecmax, 3);
    ASSERT_EQ(opened, QStringList{f.grid->excelFileName()});
    const auto cells = sheetCells(opened.first());
    EXPECT_EQ(cells.value("A1").value, QStringLiteral("コード."));
    EXPECT_TRUE(isText(cells.value("A2")));
    EXPECT_EQ(cells.value("A2").value, QStringLiteral("1"));
    EXPECT_FALSE(isText(cells.value("C3")));
    EXPECT_DOUBLE_EQ(cells.value("C3").value.toDouble(), 2001);
    EXPECT_TRUE(script->shown.isEmpty());
    // Printed across the page with the sheet's name on top; thick blue frames.
    const QString sheet = QString::fromUtf8(unzipMember(opened.first(), QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("orientation=\"landscape\""))) << sheet.toStdString();
    // In a SpreadsheetML header, &C is the centre section and &A the sheet's name.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<oddHeader>&amp;C&amp;A</oddHeader>")));
    EXPECT_TRUE(QString::fromUtf8(unzipMember(opened.first(), QStringLiteral("xl/workbook.xml")))
                    .contains(QStringLiteral("name=\"部門\"")));
    const QString styles = QString::fromUtf8(unzipMember(opened.first(), QStringLiteral("xl/styles.xml")));
    // Border weight 4 becomes a thick line, and blue is written as ARGB FF0000FF.
    EXPECT_TRUE(styles.contains(QStringLiteral("<left style=\"thick\"><color rgb=\"FF0000FF\"/></left>")))
        << styles.toStdString();

    // Defaults otherwise: portrait, no header without a sheet name, no frame at weight 0.
    f.grid->FSheetName.clear();
    f.grid->FPageOrientation = TPageOrientation::xlPortrait;
    f.grid->FCellBorderWeight = 0;
    EXPECT_TRUE(f.grid->CopyExcel());
    ASSERT_EQ(opened.size(), 2);
    const QString plain = QString::fromUtf8(unzipMember(opened.last(), QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_FALSE(plain.contains(QStringLiteral("landscape")));
    EXPECT_FALSE(plain.contains(QStringLiteral("oddHeader")));
    EXPECT_FALSE(QString::fromUtf8(unzipMember(opened.last(), QStringLiteral("xl/styles.xml")))
                     .contains(QStringLiteral("<left style=")));
}

// A row that cannot be read stops the export with the error shown: no sheet of the rows read so
// far is written or opened as if it were the whole grid.
TEST(GridToExcel, ARowThatCannotBeReadWritesNoFile) {
    struct Case {
        const char* name;
        int failingCode;
    };
    // Covers a failure in the middle of the rows and on the last one, where a partial sheet could
    // otherwise pass for the whole grid.
    const Case cases[] = {{"the second of three rows", 2}, {"the last row", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportFixture f(3);
        // One failing read of the row, as a damaged page or a lost connection gives it.
        int failures = 0;
        // The dataset is closed so the calculated field can be added; onCalcFields runs as each
        // record is read and throws once for the chosen code.
        f.ds->close();
        f.ds->addCalculatedField(pel::db::Small(QStringLiteral("Calc")));
        f.ds->onCalcFields = [&](pel::db::Dataset& ds) {
            if (failures > 0 && ds.field(QStringLiteral("code")).asInteger() == c.failingCode) {
                --failures;
                throw pel::db::DbError(QStringLiteral("読めない行（%1）").arg(c.failingCode));
            }
        };
        f.ds->open();
        f.grid->refresh();
        const QString folder = f.tmp.sub(QStringLiteral("xl"), true);
        setExcelExportFolder(folder);
        QStringList opened;
        ScopedDocumentOpener opener([&](const QString& p) {
            opened << p;
            return true;
        });
        pel::ui::ScopedScript script;
        script->answer(pel::ui::Answer::Yes);
        // Armed only after open and refresh have read the rows, so the single throw happens during
        // the export.
        failures = 1;
        GridToExcel(f.grid);
        // The read error's text is followed by the line saying the export was stopped.
        EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("Excelに出力しますか？"),
                                                QStringLiteral("読めない行（%1）\nExcelへの出力を中止しました。")
                                                    .arg(c.failingCode)}));
        EXPECT_TRUE(opened.isEmpty());
        // The export folder stays empty: no partial workbook is left behind.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
        setExcelExportFolder(QString());
    }
}

// Rows read one at a time go to the file as they come; the rows a sheet cannot hold go on in a
// second sheet under the same heading, none lost.
TEST(GridSheet, RowsPastASheetsLastGoOnInAnotherUnderTheHeading) {
    peltest::TempDir tmp;
    const QString file = tmp.sub(QStringLiteral("rows.xlsx"));
    const QList<GridSheetColumn> columns{{QStringLiteral("番号"), 10, true}, {QStringLiteral("摘要"), 20, false}};
    GridSheetStyle style;
    style.sheetName = QStringLiteral("元帳");
    // A sheet holds kSheetRows rows including its heading, so the first sheet takes kSheetRows - 1
    // records and the last two go on to the second sheet.
    const qint64 rows = pel::sheet::kSheetRows + 1;  // the heading and these: two rows past the first sheet
    qint64 n = 0;
    QString error;
    ASSERT_TRUE(writeGridSheetRows(
        file, columns,
        [&](QStringList* row) {
            // The row source returns false when it has no more rows, and otherwise fills the row
            // through the pointer.
            if (n == rows) return false;
            ++n;
            // Empty rows between the first and the last few: a sheet's worth of rows, quickly.
            row->clear();
            // Only the first two and last four rows get values; the last two are marked with a
            // second-column text.
            if (n <= 2 || n >= rows - 3) *row = QStringList{QString::number(n), n > rows - 2 ? QStringLiteral("末尾") : QString()};
            return true;
        },
        style, &error))
        << error.toStdString();
    const QString book = QString::fromUtf8(unzipMember(file, QStringLiteral("xl/workbook.xml")));
    EXPECT_TRUE(book.contains(QStringLiteral("name=\"元帳\"")));
    // The next sheet takes the first sheet's name with "(2)" appended.
    EXPECT_TRUE(book.contains(QStringLiteral("name=\"元帳(2)\"")));
    const auto second = sheetCells(file, 2);
    EXPECT_EQ(second.value("A1").value, QStringLiteral("番号"));
    EXPECT_EQ(second.value("A2").value.toLongLong(), rows - 1);
    EXPECT_EQ(second.value("B2").value, QStringLiteral("末尾"));
    EXPECT_EQ(second.value("A3").value.toLongLong(), rows);
    EXPECT_FALSE(second.contains("A4"));
    // The first sheet ends with the row before them.
    const QByteArray first = unzipMember(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    const qsizetype last = first.indexOf("r=\"A1048576\"");
    ASSERT_GE(last, 0);
    // Takes the text from the last row's A cell to its closing tag, which must hold the value rows
    // - 2.
    EXPECT_TRUE(first.mid(last, first.indexOf("</c>", last) - last).contains(QByteArray("<v>") + QByteArray::number(rows - 2)))
        << first.mid(last, 80).toStdString();

    // A progress that says stop: nothing is written, and nothing said.
    const QString stopped = tmp.sub(QStringLiteral("stopped.xlsx"));
    // A progress that returns false asks the writer to stop.
    pel::FunctionProgress stop([](qint64, qint64) { return false; });
    n = 0;
    EXPECT_FALSE(writeGridSheetRows(
        stopped, columns,
        [&](QStringList* row) {
            *row = QStringList{QString::number(++n)};
            return n < 10;
        },
        style, &error, &stop, 10));
    // Stopping is not an error: no message is set and no file is created.
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(stopped));
}
