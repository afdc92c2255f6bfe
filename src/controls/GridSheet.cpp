/*
 * Turns grid rows of text into a worksheet file. writeSheets builds its cell formats once from the
 * style, writes a heading row on each new sheet, and pulls rows one at a time through `next`. It
 * starts a fresh sheet whenever the current one reaches sheet::kSheetRows rows. Only after the
 * last row does it apply the column widths and page setup to every sheet and save, since autoFit
 * widths are known only then. writeGridSheet feeds it a list held in memory; writeGridSheetRows
 * feeds it a stream and a progress; sheetNumber decides which texts of a numeric column become
 * number cells.
 */
#include "controls/GridSheet.h"

#include "platform/sheet/Workbook.h"
#include "platform/text/Cp932.h"
#include "platform/text/Progress.h"

#include <QRegularExpression>

#include <vector>

namespace pel::controls {

bool sheetNumber(const QString& text, double* value) {
    // Accepts an optional minus, then either comma groups of three ("1,234,567") or plain digits
    // ("1234567"), then an optional fraction. So "12,34", "+5" and ".5" are refused and stay text.
    static const QRegularExpression re(QStringLiteral("^-?(\\d{1,3}(,\\d{3})*|\\d+)(\\.\\d+)?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return false;
    bool ok = false;
    // Commas go before the conversion: "1,234.5" gives 1234.5. On false, *value is left untouched.
    const double v = QString(t).remove(u',').toDouble(&ok);
    if (ok) *value = v;
    return ok;
}

namespace {

bool writeSheets(sheet::Workbook& book, const QString& path, const QList<GridSheetColumn>& columns,
                 const std::function<bool(QStringList*)>& next, const GridSheetStyle& style, QString* error,
                 pel::Progress* progress, qint64 rowsExpected) {
    // The title, whole-number and fraction formats are copies of this base, so borders, fill and
    // font are set in one place.
    sheet::CellFormat base;
    base.border = style.border;
    base.borderLine = style.borderLine;
    base.borderColor = style.borderColor;
    base.fill = style.cellColor;
    if (style.useFont) {
        base.fontName = style.font.family();
        // A font with no point size (pointSizeF not above zero) leaves the format's own size.
        if (style.font.pointSizeF() > 0) base.fontSize = style.font.pointSizeF();
        base.bold = style.font.bold();
        base.italic = style.font.italic();
        base.strikeOut = style.font.strikeOut();
    }
    base.fontColor = style.fontColor;
    sheet::CellFormat title = base;
    if (style.titleColor.isValid()) title.fill = style.titleColor;
    sheet::CellFormat whole = base;
    whole.numberFormat = QStringLiteral("#,##0");
    sheet::CellFormat fraction = base;
    fraction.numberFormat = QStringLiteral("#,##0.0###");

    QList<double> widths;
    // With autoFit, each width starts at 4 and only grows with the texts; otherwise the column's
    // own width is used as it stands.
    for (const auto& c : columns) widths << (style.autoFit ? 4.0 : c.width);
    std::vector<sheet::Worksheet*> sheets;
    int r = 0;
    // A sheet with its heading row; the row to write next in r.
    auto newSheet = [&] {
        sheets.push_back(&book.addSheet(style.sheetName));
        r = 0;
        if (!style.header) return;
        for (int c = 0; c < columns.size(); ++c) {
            sheets.back()->writeText(0, c, columns[c].title, title);
            // The heading sets the starting width: a 6-unit title gives max(4, 8) = 8. The widths
            // list is shared by all sheets.
            if (style.autoFit) widths[c] = qMax(4.0, double(text::cp932Length(columns[c].title)) + 2);
        }
        r = 1;
    };
    newSheet();
    pel::ProgressScope scope(progress, QStringLiteral("Excelに出力しています"), rowsExpected);
    QStringList row;
    for (qint64 n = 0; next(&row); ++n) {
        // The progress is asked on row 0 and then every 1024 rows. A stop returns false with an
        // empty error, and the book is never saved.
        if (n % 1024 == 0 && !scope.step(n)) {
            if (error) error->clear();
            return false;
        }
        // A full sheet (r has reached the row limit) makes a new sheet with the heading repeated
        // before this row is written.
        if (r == sheet::kSheetRows) newSheet();
        sheet::Worksheet& ws = *sheets.back();
        for (int c = 0; c < columns.size(); ++c) {
            // value() gives an empty text for a row shorter than the columns, so short rows are
            // safe.
            const QString v = row.value(c);
            double number = 0;
            if (v.isEmpty()) {
                // An empty cell is written only when a border or fill would make it visible;
                // otherwise it is left out.
                if (style.border || base.fill.isValid()) ws.writeBlank(r, c, base);
            } else if (columns[c].numeric && sheetNumber(v, &number)) {
                // 1500 gets "#,##0"; 0.5 fails the integral test and gets "#,##0.0###".
                ws.writeNumber(r, c, number, number == qint64(number) ? whole : fraction);
            } else {
                ws.writeText(r, c, v, base);
            }
            if (style.autoFit)
                widths[c] = qMax(widths[c], qMin(80.0, double(text::cp932Length(v)) + 2));
        }
        ++r;
    }
    for (sheet::Worksheet* ws : sheets) {
        for (int c = 0; c < columns.size(); ++c) ws->setColumnWidth(c, widths[c]);
        ws->setLandscape(style.landscape);
        if (!style.pageHeader.isEmpty()) ws->setHeader(style.pageHeader);
    }
    if (!progress) return book.save(path, error);
    // Packing a long book into its file takes seconds after the last row: a progress of its own,
    // which keeps the window alive and may stop the save (nothing written).
    pel::ProgressScope saving(progress, QStringLiteral("Excelファイルを保存しています"), 0);
    // The save calls this back; a false from the step stops the packing.
    return book.save(path, error, [&] { return saving.step(0); });
}

}  // namespace

bool writeGridSheet(const QString& path, const QList<GridSheetColumn>& columns,
                    const QList<QStringList>& rows, const GridSheetStyle& style, QString* error) {
    sheet::Workbook book;
    qsizetype i = 0;
    return writeSheets(book, path, columns,
                       [&](QStringList* row) {
                           // Hands the held rows out in order and answers false once all have been
                           // given.
                           if (i == rows.size()) return false;
                           *row = rows[i++];
                           return true;
                       },
                       style, error, nullptr, 0);
}

bool writeGridSheetRows(const QString& path, const QList<GridSheetColumn>& columns,
                        const std::function<bool(QStringList*)>& next, const GridSheetStyle& style,
                        QString* error, pel::Progress* progress, qint64 rows) {
    // The row-by-row book that the header names, so streamed rows are written as they come.
    sheet::Workbook book(true);
    return writeSheets(book, path, columns, next, style, error, progress, rows);
}

}  // namespace pel::controls
