#pragma once
// The data grid of the list screens: a table view over a dataset, whose current row follows the
// dataset's cursor. Putting one on a form:
//
//   auto* grid = new pel::controls::TLibXGrid(this);
//   grid->setDataset(&bumon);                      // an open or later opened pel::db::Dataset
//   grid->addColumn("code").readOnly = true;       // title and width from the field
//   grid->addColumn("Bumonmei", "部門の名称", 30);
//   grid->addColumn("F12", "集計=1").visible = false;
//   grid->setReadOnly(LockFlg == 1);
//
// Typing edits the current row in place; leaving the row (arrow keys, click, Enter on the last
// column in NextRow mode, the focus leaving the grid) posts it, Escape cancels the cell and a
// second Escape the row. Down on the last row appends a row and Insert inserts one, Ctrl+Delete
// deletes the current row after a question; screens refuse them with AllowInsert/AllowDelete or
// the dataset's before-hooks. setReadOnly(true) turns the whole grid read-only at run time (the
// data lock). Ctrl+Tab (Ctrl+Shift+Tab) leaves the grid for the next (previous) control, as Tab
// does from the last cell (FocusNav's keyboard rule).
#include <QColor>
#include <QPen>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>

namespace pel::db {
class Dataset;
}

namespace pel::controls {

class DatasetModel;
class GridDelegate;

// One column of the grid, bound to a field of the dataset.
struct GridColumn {
    QString field;
    QString title;      // empty: the field's display label
    int width = 0;      // in characters; 0: the field's display width
    QString format;     // display format ("#,#", "yy/mm/dd"); empty: the field's display format
    bool visible = true;
    bool readOnly = false;
    QColor color;       // background of the whole column (invalid: none)
    QColor titleColor;  // background of the column's heading (invalid: none)
    Qt::Alignment alignment = {};  // empty: numbers right, the rest left
    // A text of blanks only is stored as one blank instead of being emptied (a blank that means
    // "show nothing" where an empty value means "the common text").
    bool keepBlank = false;
    // Non-empty: a typed text longer than the field is refused with this message instead of
    // being cut to the field's length (a code cut short would name another record).
    QString tooLongMessage;
};

// What a row looks like, as a screen may decide it from the row's values.
struct CellParams {
    QColor background;  // invalid: the grid's choice
    QColor foreground;
    bool bold = false;
};

// The values of one row for the screen's callbacks (all fields, visible or not).
class GridRow {
public:
    QVariant value(const QString& field) const;
    int asInteger(const QString& field) const { return value(field).toInt(); }
    QString asString(const QString& field) const { return value(field).toString(); }
    int row() const { return row_; }

private:
    friend class DatasetModel;
    const QStringList* names_ = nullptr;
    const QVariantList* values_ = nullptr;
    int row_ = -1;
};

class TLibGrid : public QTableView {
    Q_OBJECT
public:
    enum class EnterMode { None, NextColumn, NextColumnThenRow, NextRow };

    explicit TLibGrid(QWidget* parent = nullptr);
    ~TLibGrid() override;

    // ---- binding --------------------------------------------------------------------------------
    void setDataset(db::Dataset* ds);
    db::Dataset* dataset() const;
    // Columns in order; without any, every visible field of the dataset is shown.
    GridColumn& addColumn(const QString& field, const QString& title = {}, int width = 0,
                          const QString& format = {});
    void setColumns(const QList<GridColumn>& columns);
    void clearColumns();
    int columnCountBound() const;
    GridColumn& gridColumn(int i);
    const GridColumn& gridColumn(int i) const;
    // -1 when the field has no column.
    int columnOfField(const QString& field) const;
    // Column settings changed through addColumn/gridColumn apply by themselves before the grid is
    // next shown or read; applyColumns applies them at once.
    void applyColumns();
    void ensureColumns() const;

    // ---- behaviour -----------------------------------------------------------------------------
    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    bool AllowInsert = true;
    bool AllowDelete = true;
    EnterMode enterMode() const { return enterMode_; }
    void setEnterMode(EnterMode m) { enterMode_ = m; }
    // Whole-row selection (the list screens; Tab leaves them, typed letters find a row); cells
    // otherwise (Tab steps through the cells and leaves after the last; typed text never moves
    // the cursor, and on a cell that cannot be edited it changes nothing but a beep).
    void setRowSelect(bool on);
    bool rowSelect() const { return rowSelect_; }
    // Columns at the left that stay in view while scrolling sideways.
    void setFixedCols(int n);
    int fixedCols() const { return fixedCols_; }
    // Colour of every second row (invalid: none).
    void setRowColor2(const QColor& c);
    QColor RowColor2() const { return rowColor2_; }
    // Columns may be dragged to new positions only when true.
    bool ColumnDrag() const { return columnDrag_; }
    void setColumnDrag(bool on);
    // A line under the current row, drawn with SelectedLine.
    bool SelectLine() const { return selectLine_; }
    void setSelectLine(bool on);
    QPen SelectedLine;

    // Screens decide colours and read-only rows from a row's values.
    std::function<void(const GridRow&, const GridColumn&, CellParams&)> OnGetCellParams;
    std::function<bool(const GridRow&)> RowReadOnly;
    // Enter pressed (after the cell was written); return true when the screen moved on itself.
    std::function<bool(TLibGrid&)> OnEnter;
    // A value typed into a cell, before it goes into the row: a non-empty answer refuses it with
    // that message, the cell keeps what it had and the cursor stays on it.
    std::function<QString(const GridColumn&, const QVariant& typed)> CellRefusal;

    // ---- cursor ---------------------------------------------------------------------------------
    // The view's current field column (-1 none) and moving it.
    int selectedColumn() const;
    void setSelectedColumn(int column);
    // Writes an open cell editor and posts a row being edited; false (message shown) when the
    // dataset refused it and the row stays in edit.
    bool postEdits();
    // Drops an open cell editor and the pending edit of the row (the navigator's cancel).
    void cancelEdits();
    // Writes an open cell editor into the row and closes it, as Enter does, without moving on;
    // false when the value was refused (the cursor stays on the cell). True with no editor open.
    bool commitCell();
    // Re-reads the rows (after the screen changed the table by SQL).
    void refresh();
    // The columns the user sees, in the order shown (hidden ones left out).
    QList<int> shownColumns() const;
    // The text a cell shows (row 0-based, column of the bound columns).
    QString cellText(int row, int column) const;
    DatasetModel* datasetModel() const { return model_; }

signals:
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyboardSearch(const QString& search) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* e) override;

private:
    friend class DatasetModel;
    friend class GridDelegate;
    void syncToDataset();
    void markColumnsChanged();
    void applyColumnsToView();
    void reportError(const QString& message);
    void onFocusChanged(QWidget* old, QWidget* now);
    void afterEditorEnter();
    bool typingRefused() const;
    void moveOnAfterEnter();
    bool appendAtEnd();
    bool insertHere();
    void deleteHere();
    bool canInsert() const;
    bool postRow(int* newRow);
    void cancelRow();
    void pageBy(int pages);
    void updateFrozen();
    int pixelWidth(int chars) const;

    DatasetModel* model_;
    GridDelegate* delegate_;
    QTableView* frozen_ = nullptr;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    bool columnDrag_ = false;
    bool selectLine_ = false;
    int fixedCols_ = 0;
    QColor rowColor2_;
    EnterMode enterMode_ = EnterMode::NextColumnThenRow;
    bool syncing_ = false;
    bool columnsDirty_ = false;
    bool committing_ = false;  // a cell's text is being written into the row
    int refusals_ = 0;         // values and rows refused with a message, counted
};

}  // namespace pel::controls
