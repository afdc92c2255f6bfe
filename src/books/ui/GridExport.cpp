/*
 * Asks first, then copies every cell text of the table widget row by row. It writes them with the
 * given columns to a new time-stamped .xlsx file in the export folder and opens that file. The
 * written path comes back through the optional out-parameter, and only on success.
 */
#include "books/ui/GridExport.h"

#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "platform/ui/Prompt.h"

#include <QDateTime>
#include <QDir>
#include <QTableWidget>

namespace pel::books {

bool exportShownGrid(QTableWidget* g, const QList<pel::controls::GridSheetColumn>& columns, const QString& baseName,
                     const QString& sheetName, QWidget* parent, QString* path)
{
    if (!pel::ui::Prompt::yesNo(QStringLiteral("Excelに出力しますか？"), parent, pel::ui::Icon::Information)) return false;
    QList<QStringList> rows;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList row;
        // A cell that was never given an item comes out as an empty string, so every row keeps the
        // full column count.
        for (int c = 0; c < g->columnCount(); ++c) row << (g->item(r, c) ? g->item(r, c)->text() : QString());
        rows << row;
    }
    const QString folder = pel::controls::excelExportFolder();
    QDir().mkpath(folder);
    // The stamp runs to milliseconds, so two exports with the same base name made within one
    // second still get separate files.
    const QString file = QDir(folder).filePath(
        QStringLiteral("%1-%2.xlsx").arg(baseName, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"))));
    pel::controls::GridSheetStyle style;
    // Excel refuses sheet names longer than 31 characters, so the name is cut there.
    style.sheetName = sheetName.left(31);
    QString why;
    // A write failure and an open failure both show the same message, return false and leave *path
    // untouched.
    if (!pel::controls::writeGridSheet(file, columns, rows, style, &why) || !pel::controls::openDocument(file)) {
        pel::ui::Prompt::error(QStringLiteral("Excelを起動できません。"), parent);
        return false;
    }
    if (path) *path = file;
    return true;
}

}  // namespace pel::books
