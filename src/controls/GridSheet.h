#pragma once
// Writes rows of a grid to a new .xlsx file. A column of a number field gets number cells; every
// other column text cells, so that codes such as "00123" keep their zeros and a text starting
// with "=" is never taken for a formula.
#include "platform/sheet/Workbook.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace pel {
class Progress;
}

namespace pel::controls {

struct GridSheetColumn {
    QString title;
    double width = 10;    // characters
    bool numeric = false;  // cells that read as numbers become numbers
};

struct GridSheetStyle {
    QString sheetName;
    bool header = true;
    bool border = false;
    sheet::CellFormat::Line borderLine = sheet::CellFormat::Line::Thin;
    QColor borderColor;   // invalid: automatic
    QColor cellColor;
    QColor titleColor;
    QFont font;           // family empty: the default font
    bool useFont = false;
    QColor fontColor;
    bool autoFit = false;
    bool landscape = false;
    QString pageHeader;   // Excel header codes ("&C&A": the sheet name in the centre); empty: none
};

// rows: one text per column. False with a message for the user when the file cannot be written.
// Rows past a sheet's last row go on in another sheet named after the first ("name(2)", …) under
// the same heading row.
bool writeGridSheet(const QString& path, const QList<GridSheetColumn>& columns,
                    const QList<QStringList>& rows, const GridSheetStyle& style, QString* error);

// The same from rows read once, in order: next(row) fills the next row's texts and returns false
// after the last. Each row goes to the file as it comes (Workbook's rowByRow), so that rows of
// any number are never held. The progress, when given, counts the rows against `rows`, then
// stays with the packing of the file after the last row (its length unknown); either may stop
// the write: false with *error empty, nothing written.
bool writeGridSheetRows(const QString& path, const QList<GridSheetColumn>& columns,
                        const std::function<bool(QStringList* row)>& next, const GridSheetStyle& style,
                        QString* error, pel::Progress* progress = nullptr, qint64 rows = 0);

// Reads a number the way the grid shows it ("1,234", "-5.5"); false for anything else.
bool sheetNumber(const QString& text, double* value);

}  // namespace pel::controls
