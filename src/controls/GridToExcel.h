#pragma once
// Exports any grid's rows to a new spreadsheet and opens it with the desktop's default handler,
// after asking "Excelに出力しますか？".
#include <QString>

namespace pel::controls {

class TLibGrid;

void GridToExcel(TLibGrid* grid);

// Where GridToExcel writes its files (one new file per export); by default a folder under the
// system's temporary folder.
void setExcelExportFolder(const QString& folder);
QString excelExportFolder();

}  // namespace pel::controls
