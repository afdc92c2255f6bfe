#pragma once
// What every picker shares: a modal list over one table (Table1) in a read-only grid.
//
// The contract with the caller: the caller creates the picker (usually once per screen and reuses
// it), positions Table1 (nearest key, key range or filter), shows the picker with exec() and, when
// it returns, reads the current row of Table1. However the picker was closed — Enter or a
// double-click on a row it accepts, Esc, or the window's close button — Table1 stays on the row
// under the cursor. accepted() tells the caller whether the picker was closed by a choice: true
// only when Enter or a double-click closed it on a row it accepts; Esc and the close button leave
// it false.
//
// Table1 is open from construction on, so that the caller can position it before exec().
#include "controls/TLibGrid.h"
#include "masters/chart/SelectableAccount.h"
#include "masters/pickers/PickerKeys.h"
#include "platform/db/Dataset.h"

#include <QDialog>

#include <functional>

class QLabel;
class QKeyEvent;
class QVBoxLayout;

namespace pel::masters {

class TPickerBase : public QDialog {
    Q_OBJECT
public:
    ~TPickerBase() override;

    db::Dataset Table1;
    controls::TLibGrid* DBGrid1 = nullptr;

    bool accepted() const { return accepted_; }

    // Enter or a double-click on the current row: closes the picker when it accepts the row,
    // otherwise refuses it (a picker may say why) and stays open.
    void choose();
    // Whether Enter or a double-click may close the picker on the current row.
    virtual bool rowAccepted() { return true; }

protected:
    TPickerBase(db::Database& db, const QString& table, const QString& caption, QWidget* parent);

    // The area above the grid, for headers, notes and fields.
    QVBoxLayout* header() const { return header_; }
    QLabel* addNote(const QString& text);

    // A key pressed in the grid; true when the picker used it (the grid never sees it).
    virtual bool gridKey(QKeyEvent* e);
    virtual void refused() {}
    virtual chart::RowInk rowInk(const controls::GridRow&) { return chart::RowInk::Normal; }

    // The typed-code keys of the pickers with a buffer; jump positions Table1 on the digits.
    bool typedKey(QKeyEvent* e, PickerKind kind, const std::function<void(const QString&)>& jump);
    void moveDown();
    // Table1 after the grid is on it: the cursor the user sees is the row the caller reads.
    void focusGrid();

    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QVBoxLayout* header_ = nullptr;
    bool accepted_ = false;
};

// The kind of a key for the typed-code rule; false when the key is not one the rule handles
// (navigation, Esc, Tab, modifiers alone, function keys), which the grid keeps.
bool pickerKeyOf(const QKeyEvent* e, PickerKey* key);

// The code and flags of a grid row over a chart table (NULL flags as 0).
chart::ChartRow gridChartRow(const controls::GridRow& r);

}  // namespace pel::masters
