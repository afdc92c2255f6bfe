#include "controls/GridSheet.h"

#include "platform/sheet/Workbook.h"
#include "platform/text/Cp932.h"

#include <QRegularExpression>

namespace pel::controls {

bool sheetNumber(const QString& text, double* value) {
    static const QRegularExpression re(QStringLiteral("^-?(\\d{1,3}(,\\d{3})*|\\d+)(\\.\\d+)?$"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch()) return false;
    bool ok = false;
    const double v = QString(t).remove(u',').toDouble(&ok);
    if (ok) *value = v;
    return ok;
}

bool writeGridSheet(const QString& path, const QList<GridSheetColumn>& columns,
                    const QList<QStringList>& rows, const GridSheetStyle& style, QString* error) {
    sheet::Workbook book;
    sheet::Worksheet& ws = book.addSheet(style.sheetName);

    sheet::CellFormat base;
    base.border = style.border;
    base.borderLine = style.borderLine;
    base.borderColor = style.borderColor;
    base.fill = style.cellColor;
    if (style.useFont) {
        base.fontName = style.font.family();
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
    for (const auto& c : columns) widths << (style.autoFit ? 4.0 : c.width);
    int r = 0;
    if (style.header) {
        for (int c = 0; c < columns.size(); ++c) {
            ws.writeText(0, c, columns[c].title, title);
            if (style.autoFit) widths[c] = qMax(4.0, double(text::cp932Length(columns[c].title)) + 2);
        }
        r = 1;
    }
    for (const QStringList& row : rows) {
        for (int c = 0; c < columns.size(); ++c) {
            const QString v = row.value(c);
            double number = 0;
            if (v.isEmpty()) {
                if (style.border || base.fill.isValid()) ws.writeBlank(r, c, base);
            } else if (columns[c].numeric && sheetNumber(v, &number)) {
                ws.writeNumber(r, c, number, number == qint64(number) ? whole : fraction);
            } else {
                ws.writeText(r, c, v, base);
            }
            if (style.autoFit)
                widths[c] = qMax(widths[c], qMin(80.0, double(text::cp932Length(v)) + 2));
        }
        ++r;
    }
    for (int c = 0; c < columns.size(); ++c) ws.setColumnWidth(c, widths[c]);
    ws.setLandscape(style.landscape);
    if (!style.pageHeader.isEmpty()) ws.setHeader(style.pageHeader);
    return book.save(path, error);
}

}  // namespace pel::controls
