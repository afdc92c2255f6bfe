/*
 * Drives a picker through real Qt events using QTest. It shows a dialog non-modally and processes
 * events, types keys, presses Return, and clicks then double-clicks a cell at its visual centre.
 * It reads a row's foreground colour or a column's texts back from the grid model.
 * accountPickerTyped chains positioning, showing and typing, and hands ownership of the dialog to
 * the caller.
 */
#include "PickerDriver.h"

#include "masters/ui/Tkamoku_SEL.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

namespace pickertest {

void showDialog(QDialog& dlg) {
    dlg.show();
    QApplication::processEvents();
}

void typeKeys(QWidget* w, const QString& keys) { QTest::keyClicks(w, keys); }

void pressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

void doubleClickRow(pel::controls::TLibGrid* grid, int row, int column) {
    const QModelIndex i = grid->model()->index(row, column);
    // Scrolling first keeps the cell's visualRect inside the viewport, so the click lands on the
    // row asked for.
    grid->scrollTo(i);
    const QPoint p = grid->visualRect(i).center();
    // The single click makes the cell current before the double-click reaches it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, p);
    QApplication::processEvents();
}

QColor rowInk(pel::controls::TLibGrid* grid, int row) {
    // When the model gives no ForegroundRole data, value<QColor>() is an invalid QColor.
    return grid->model()->index(row, 0).data(Qt::ForegroundRole).value<QColor>();
}

QStringList columnTexts(pel::controls::TLibGrid* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->cellText(r, column);
    return out;
}

std::unique_ptr<pel::masters::Tkamoku_SEL> accountPickerTyped(pel::db::Database& aaa, const QString& start,
                                                            const QString& typed) {
    auto dlg = std::make_unique<pel::masters::Tkamoku_SEL>(aaa);
    // Positioning happens before showing, so the dialog opens on that row.
    dlg->Table1.findNearest({start});
    showDialog(*dlg);
    typeKeys(dlg->DBGrid1, typed);
    return dlg;
}

}  // namespace pickertest
