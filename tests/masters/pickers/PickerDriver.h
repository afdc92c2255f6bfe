#pragma once
// Driving a picker as a user would: keys and double-clicks on its grid.
#include "controls/TLibGrid.h"

#include <QColor>
#include <QString>

#include <memory>

class QDialog;

namespace pel::db {
class Database;
}
namespace pel::masters {
class Tkamoku_SEL;
}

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

// The caller's round of the account picker up to the jump: positioned on the nearest code to
// `start`, shown, and `typed` typed in the grid (Enter not yet pressed).
std::unique_ptr<pel::masters::Tkamoku_SEL> accountPickerTyped(pel::db::Database& aaa, const QString& start,
                                                            const QString& typed);

}  // namespace pickertest
