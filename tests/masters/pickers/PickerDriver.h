#pragma once
// Driving a picker as a user would: keys and double-clicks on its grid.
#include "controls/TLibGrid.h"

#include <QColor>
#include <QString>

class QDialog;

namespace pickertest {

// Shows the dialog (not modal) and lets it lay itself out.
void showDialog(QDialog& dlg);
void typeKeys(QWidget* w, const QString& keys);
void pressEnter(QWidget* w);
void doubleClickRow(pel::controls::TLibGrid* grid, int row, int column = 0);
// The text colour the grid draws a row with (invalid: the grid's own).
QColor rowInk(pel::controls::TLibGrid* grid, int row);
// The rows the grid shows, one column's texts.
QStringList columnTexts(pel::controls::TLibGrid* grid, int column);

}  // namespace pickertest
