/*
 * Exports a grid to a new spreadsheet and opens it. The flow asks first, then checks for an active
 * dataset and posts any pending edit. It builds the sheet columns from the grid's shown columns,
 * then reads every record by walking the dataset's cursor from the first. During the walk,
 * controls are disabled and the model is marked busy. Afterwards it puts the cursor back on the
 * first record and reloads the model. Numeric texts are trimmed before a timestamp-named file is
 * written into the export folder and opened. folderRef holds the folder shared by
 * setExcelExportFolder and excelExportFolder.
 */
#include "controls/GridToExcel.h"

#include "controls/DocumentOpener.h"
#include "controls/GridModel.h"
#include "controls/GridSheet.h"
#include "controls/TLibGrid.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"

#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <utility>

namespace pel::controls {
namespace {
// A function-local static, empty until a folder is set.
QString& folderRef() {
    static QString folder;
    return folder;
}
}  // namespace

void setExcelExportFolder(const QString& folder) { folderRef() = folder; }

QString excelExportFolder() {
    // Checked on each call, so clearing the setting returns to the temporary-folder default.
    return folderRef().isEmpty() ? QDir::temp().filePath(QStringLiteral("pelmora-excel")) : folderRef();
}

void GridToExcel(TLibGrid* grid) {
    if (!grid) return;
    if (!ui::Prompt::yesNo(QStringLiteral("Excelに出力しますか？"), grid, ui::Icon::Information))
        return;
    const QString cannot = QStringLiteral("Excelを起動できません。");
    db::Dataset* ds = grid->dataset();
    DatasetModel* m = grid->datasetModel();
    if (!ds || !ds->isActive()) {
        ui::Prompt::error(cannot, grid);
        return;
    }
    // A row the table refuses stays in edit with its message shown; nothing is exported then.
    if (!grid->postEdits()) return;

    const QList<int> cols = grid->shownColumns();
    QList<GridSheetColumn> columns;
    for (int c : cols) {
        GridSheetColumn sc;
        // A field's own display label heads its sheet column; the grid's title stands in for it
        // where the screen only titled the column.
        db::Field* f = m->fieldOf(c);
        sc.title = f && f->hasDisplayLabel() ? f->displayLabel()
                                              : m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        sc.width = qMax(1, std::as_const(*grid).gridColumn(c).width);
        sc.numeric = m->isNumericColumn(c);
        columns << sc;
    }

    // A row that cannot be read stops the export: a sheet without it would look whole.
    QList<QStringList> rows;
    QString failure;
    // Disabling controls and setting busy keep the other controls and the model from following the
    // cursor walk. Both are undone below, even after an exception, because the catches sit inside.
    ds->disableControls();
    m->busy = true;
    try {
        // The walk always starts at the first record and leaves the cursor on the first, not where
        // the user stood.
        ds->first();
        while (!ds->isEmpty() && !ds->eof()) {
            QStringList row;
            try {
                for (int c : cols) {
                    db::Field* f = m->fieldOf(c);
                    // A non-null number is written with four fixed decimals (1500 becomes
                    // "1500.0000") and trimmed later. A null number takes asString like any other
                    // field.
                    row << (f ? (f->def().isNumeric() && !f->isNull() ? QString::number(f->asFloat(), 'f', 4)
                                                                     : f->asString())
                              : QString());
                }
            } catch (const std::exception&) {
                // The failing row is identified by its first shown column. If even that read
                // throws, the id stays empty.
                db::Field* first = cols.isEmpty() ? nullptr : m->fieldOf(cols.first());
                QString id;
                try {
                    id = first ? first->asString() : QString();
                } catch (const std::exception&) {
                }
                failure = QStringLiteral("エラー発生　レコードID ") + id;
                break;
            }
            rows << row;
            ds->next();
        }
        ds->first();
    } catch (const db::DbError& e) {
        // A message already set by a failing row wins over the exception raised afterwards.
        if (failure.isEmpty()) failure = e.message();
    } catch (const std::exception& e) {
        if (failure.isEmpty()) failure = QString::fromUtf8(e.what());
    }
    m->busy = false;
    ds->enableControls();
    // The cursor walk leaves the model's cached window stale, so it is read again.
    m->reload();
    if (!failure.isEmpty()) {
        ui::Prompt::error(failure + QStringLiteral("\nExcelへの出力を中止しました。"), grid);
        return;
    }

    // Plain numbers in their shortest form ("1500", "0.5").
    for (QStringList& row : rows)
        for (int i = 0; i < row.size() && i < columns.size(); ++i)
            if (columns[i].numeric && row[i].contains(u'.')) {
                while (row[i].endsWith(u'0')) row[i].chop(1);
                // "1500.0000" loses its zeros down to "1500." and then the point, giving "1500";
                // "0.5000" gives "0.5". Texts without a point keep their zeros.
                if (row[i].endsWith(u'.')) row[i].chop(1);
            }

    QDir().mkpath(excelExportFolder());
    // The name carries the time down to milliseconds, so each export makes a new file.
    const QString path = QDir(excelExportFolder())
                             .filePath(QStringLiteral("grid-%1.xlsx")
                                           .arg(QDateTime::currentDateTime().toString(
                                               QStringLiteral("yyyyMMdd-HHmmsszzz"))));
    GridSheetStyle style;
    QString why;
    // A failure to write and a failure to open give the same message; the detail in `why` is not
    // shown.
    if (!writeGridSheet(path, columns, rows, style, &why) || !openDocument(path)) {
        ui::Prompt::error(cannot, grid);
        return;
    }
}

}  // namespace pel::controls
