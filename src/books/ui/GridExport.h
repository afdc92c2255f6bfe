#pragma once
// エクセル出力 of a books screen: the rows of a grid as shown (its filter applied) into a new
// spreadsheet in the export folder, amounts as numbers, opened with the desktop's handler.
#include "controls/GridSheet.h"

#include <QList>
#include <QString>

class QTableWidget;
class QWidget;

namespace pel::books {

// Asks "Excelに出力しますか？" first; false when the user said No or the file could not be written
// or opened ("Excelを起動できません。" shown). *path gets the file written.
bool exportShownGrid(QTableWidget* grid, const QList<pel::controls::GridSheetColumn>& columns,
                     const QString& baseName, const QString& sheetName, QWidget* parent, QString* path);

}  // namespace pel::books
