/*
 * Shows a db::Dataset in a table through a DatasetModel and edits it cell by cell with TLibEdit
 * editors made by GridDelegate. The delegate writes an editor's value into the model on Enter, Up,
 * Down, PageUp or PageDown and then hands the key to the grid, which moves the cursor or appends,
 * inserts and deletes rows. Changing the current row posts a row in edit and moves the dataset's
 * record to the new row; syncing_ marks the grid's own cursor moves so they skip this, and
 * model_->busy is raised around each call that moves, posts, cancels or changes records. Column
 * settings are applied lazily through columnsDirty_, and an optional second view laid over the
 * left edge keeps the fixed columns in place while the rest scrolls.
 */
#include "controls/TLibGrid.h"
#include "controls/TypedWork.h"

#include "controls/FocusNav.h"
#include "controls/GridModel.h"
#include "controls/TLibEdit.h"
#include "platform/db/Dataset.h"
#include "platform/text/Cp932.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace pel::controls {

// Cell editor: an entry field of the column's kind; Enter, Escape, Up and Down belong to the grid.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TLibGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        // The editor moves no focus by itself on Enter, Up or Down; eventFilter takes those keys
        // for the grid.
        auto* e = new TLibEdit(parent);
        e->setFrame(false);
        e->EnterKeyNextField = false;
        e->NextPrevKey = false;
        DatasetModel* m = grid_->model_;
        db::Field* f = m->fieldOf(index.column());
        if (m->isNumericColumn(index.column())) {
            e->setEditType(TEditType::Numin);
            // Only a known field of a type other than Money or Float gets the format without
            // decimals; money, floating and unknown fields keep the amount format that
            // setEditType(Numin) sets.
            const bool whole = f && f->type() != db::FieldType::Money && f->type() != db::FieldType::Float;
            if (whole) e->setUsingText(QStringLiteral("##,###,###,##0"));
        } else if (f && f->def().isText()) {
            // A column that refuses an over-long text needs all of it to judge.
            if (std::as_const(*grid_).gridColumn(index.column()).tooLongMessage.isEmpty()) e->MaxBytes = f->size();
        }
        return e;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* e = static_cast<TLibEdit*>(editor);
        const QString value = grid_->model_->editText(index.row(), index.column());
        e->setText(value);
        // A number shows in its display form; an empty cell stays empty in its editor (its
        // display form would be 0, and a 0 typed then would read as nothing typed).
        if (!value.isEmpty()) e->dataChanged();
        // The value the editor shows on opening is kept on the editor under kOpenedWith;
        // setModelData compares against it to tell whether anything was typed.
        e->setProperty(kOpenedWith, openCellValue(e));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* e = static_cast<TLibEdit*>(editor);
        // std::as_const selects the const gridColumn, which reads the shown columns without
        // marking them changed as the non-const overload does.
        const GridColumn& col = std::as_const(*grid_).gridColumn(index.column());
        QString value = e->exitValue();
        if (db::Field* f = grid_->model_->fieldOf(index.column()); f && f->def().isText()) {
            // With a tooLongMessage set, the editor had no MaxBytes cap, so the whole text arrives
            // here. A text that is too long makes reportError count a refusal, and nothing is
            // written; commit then sees the changed count and keeps the key from moving the
            // cursor.
            if (!col.tooLongMessage.isEmpty() && f->size() > 0 && text::cp932Length(value) > f->size()) {
                grid_->reportError(col.tooLongMessage);
                return;
            }
            // exitValue trims trailing blanks, so a cell typed as "   " would reach the model as
            // ""; with keepBlank it is stored as a single space instead.
            if (col.keepBlank && value.isEmpty() && !e->text().isEmpty() && e->text().trimmed().isEmpty())
                value = QStringLiteral(" ");
        }
        // Nothing typed since the cell opened: the cell keeps what it held, as the typed-work
        // guard counts it. What was shown is compared with what is typed, not their readings: an
        // empty number cell and a typed 0 are different values.
        const bool emptyNumber = e->EditType() == TEditType::Numin && openCellValue(e).isEmpty();
        // When openCellValue gives an empty string for the editor, an empty string is compared
        // instead of the exitValue reading, so a number cell left blank writes nothing.
        if ((emptyNumber ? QString() : value) == e->property(kOpenedWith).toString()) return;
        model->setData(index, value, Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        // The editor covers the cell's rectangle exactly; its frame is off.
        editor->setGeometry(option.rect);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        auto* editor = qobject_cast<QWidget*>(obj);
        if (editor && ev->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(ev);
            // Only key presses on an editor are taken here. Enter commits and then runs the same
            // Enter step as the grid's own Enter key, and a refused commit swallows the key.
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (!commit(editor)) return true;
                grid_->afterEditorEnter();
                return true;
            case Qt::Key_Escape:
                // The typed text is dropped without being written, and the key is consumed, so
                // this Escape does not reach the form.
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: {
                // The grid gets a fresh key press, so that its keyPressEvent and moveCursor make
                // the move, including the append on Down at the last row.
                const int key = k->key();
                const Qt::KeyboardModifiers mods = k->modifiers();
                if (!commit(editor)) return true;
                QKeyEvent copy(QEvent::KeyPress, key, mods);
                QApplication::sendEvent(grid_, &copy);
                return true;
            }
            default:
                break;
            }
        }
        return QStyledItemDelegate::eventFilter(obj, ev);
    }

public:
    // Writes the editor's text into the row and closes the editor; false when the key that asked
    // for it must go no further. A refused value shows a box, and while it is open the rest of the
    // program runs: the editor may have been closed and freed meanwhile (a button that posts the
    // grid's edits), and then nothing more is done with it.
    bool commit(QWidget* editor) {
        // committing_ blocks re-entry: while a refusal's message box runs the event loop, a second
        // key in this editor, or postEdits, does nothing.
        if (grid_->committing_) return false;
        QPointer<QWidget> alive(editor);
        const int refusedBefore = grid_->refusals_;
        grid_->committing_ = true;
        emit commitData(editor);
        grid_->committing_ = false;
        // If the editor was freed during commitData, the key stops here.
        if (!alive) return false;
        // This is read before the editor closes. If commitData moved the current cell elsewhere,
        // the editor no longer sits at the current index, and the key is not forwarded.
        const bool stillCurrent = grid_->indexWidget(grid_->currentIndex()) == editor;
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        // A refused value keeps the cursor on its cell: the key goes no further.
        return stillCurrent && grid_->refusals_ == refusedBefore;
    }

private:
    TLibGrid* grid_;
};

TLibGrid::TLibGrid(QWidget* parent) : QTableView(parent) {
    model_ = new DatasetModel(this);
    delegate_ = new GridDelegate(this);
    setModel(model_);
    setItemDelegate(delegate_);
    // AnyKeyPressed opens an editor on the first typed key; keyPressEvent first refuses typing on
    // cells that cannot be edited.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(true);  // Tab moves between cells, as the list screens expect
    setWordWrap(false);
    // Rows are the font's height plus 6 pixels and cannot be resized; pageBy works out pages from
    // this height.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(14);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalScrollBar()->setSingleStep(8);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The pen paintEvent uses to draw the current-row line.
    SelectedLine = QPen(palette().color(QPalette::WindowText));
    // onFocusChanged posts a row in edit when the focus leaves the grid.
    connect(qApp, &QApplication::focusChanged, this, &TLibGrid::onFocusChanged);
    installKeyboardRule();
}

TLibGrid::~TLibGrid() {
    // The connection is cut before the base-class destructors run, so focus changes while the
    // children are torn down no longer reach onFocusChanged.
    disconnect(qApp, nullptr, this, nullptr);
}

void TLibGrid::setDataset(db::Dataset* ds) { model_->setDataset(ds); }

db::Dataset* TLibGrid::dataset() const { return model_->dataset(); }

GridColumn& TLibGrid::addColumn(const QString& field, const QString& title, int width,
                                const QString& format) {
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.format = format;
    model_->columns << c;
    markColumnsChanged();
    // The returned reference points into model_->columns and may not outlive a later addition to
    // that list.
    return model_->columns.last();
}

void TLibGrid::setColumns(const QList<GridColumn>& columns) {
    model_->columns = columns;
    markColumnsChanged();
}

void TLibGrid::clearColumns() {
    model_->columns.clear();
    markColumnsChanged();
}

// Column settings take effect together: a change marks them, and they are applied before the grid
// is next shown, read or painted (or at once by applyColumns).
void TLibGrid::markColumnsChanged() {
    // While a rebuild is pending, further marks add nothing. One queued ensureColumns serves the
    // whole batch, and it finds nothing to do if applyColumns or a reader ran first.
    if (columnsDirty_) return;
    columnsDirty_ = true;
    QMetaObject::invokeMethod(this, [this] { ensureColumns(); }, Qt::QueuedConnection);
}

void TLibGrid::ensureColumns() const {
    if (!columnsDirty_) return;
    // Const readers rebuild too, so they never see stale columns.
    auto* self = const_cast<TLibGrid*>(this);
    self->columnsDirty_ = false;
    self->model_->rebuildColumns();
}

int TLibGrid::columnCountBound() const {
    ensureColumns();
    return static_cast<int>(model_->shown().size());
}

GridColumn& TLibGrid::gridColumn(int i) {
    ensureColumns();
    // With no columns set, the shown ones are copied in so that the returned column can be
    // changed; the mark makes that change apply at the next rebuild.
    if (model_->columns.isEmpty()) model_->columns = model_->shown();
    markColumnsChanged();
    return model_->columns[i];
}

const GridColumn& TLibGrid::gridColumn(int i) const {
    ensureColumns();
    // This indexes the shown columns and sets no mark, so reading leaves the settings untouched.
    return model_->shown()[i];
}

int TLibGrid::columnOfField(const QString& field) const {
    ensureColumns();
    const auto& cols = model_->shown();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TLibGrid::applyColumns() {
    // Rebuilds at once, leaving a queued ensureColumns nothing to do.
    columnsDirty_ = false;
    model_->rebuildColumns();
}

void TLibGrid::showEvent(QShowEvent* e) {
    ensureColumns();
    QTableView::showEvent(e);
}

int TLibGrid::pixelWidth(int chars) const {
    // Example: with '0' 7 pixels wide, 10 characters give 10 × 7 + 8 = 78 pixels; zero or a
    // negative count is taken as 1 character.
    return qMax(1, chars) * fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
}

void TLibGrid::applyColumnsToView() {
    const auto& cols = model_->shown();
    for (int i = 0; i < cols.size(); ++i) {
        // A negative width hides the column just as visible = false does, and a width of 0 gets 10
        // characters.
        setColumnHidden(i, !cols[i].visible || cols[i].width < 0);
        setColumnWidth(i, pixelWidth(cols[i].width > 0 ? cols[i].width : 10));
    }
    updateFrozen();
}

void TLibGrid::reportError(const QString& message) {
    // refusals_ counts every refusal; commit compares it before and after writing a cell.
    ++refusals_;
    beep();
    ui::Prompt::error(message, this);
}

void TLibGrid::setReadOnly(bool on) {
    // Pending edits are posted before the grid turns read-only; canInsert and deleteHere check
    // readOnly_.
    if (on) postEdits();
    readOnly_ = on;
    viewport()->update();
}

void TLibGrid::setRowSelect(bool on) {
    rowSelect_ = on;
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // A list of whole rows has no cells to step through: Tab goes on to the next control.
    setTabKeyNavigation(!on);
}

void TLibGrid::keyboardSearch(const QString& search) {
    // Only a list of whole rows finds a row by its first letters; in a grid of cells a typed
    // digit is an amount, and moving the cursor by it would put the rest on another row.
    if (rowSelect_) QTableView::keyboardSearch(search);
}

void TLibGrid::setRowColor2(const QColor& c) {
    rowColor2_ = c;
    viewport()->update();
}

void TLibGrid::setColumnDrag(bool on) {
    columnDrag_ = on;
    horizontalHeader()->setSectionsMovable(on);
}

void TLibGrid::setSelectLine(bool on) {
    selectLine_ = on;
    viewport()->update();
}

int TLibGrid::selectedColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

void TLibGrid::setSelectedColumn(int column) {
    // The row is the dataset's cursor row, or 0 when it has none; an out-of-range column or row
    // changes nothing.
    const int r = qMax(0, model_->cursorRow());
    if (column >= 0 && column < model_->columnCount() && r < model_->rowCount())
        setCurrentIndex(model_->index(r, column));
}

QList<int> TLibGrid::shownColumns() const {
    ensureColumns();
    QList<int> cols;
    const QHeaderView* h = horizontalHeader();
    // Walks the header's visual order, so moved columns come out in their shown place, and hidden
    // ones are left out.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (c >= 0 && c < model_->columnCount() && !isColumnHidden(c)) cols << c;
    }
    return cols;
}

QString TLibGrid::cellText(int row, int column) const {
    ensureColumns();
    return model_->displayText(row, column);
}

void TLibGrid::refresh() {
    // Only an open dataset in Browse state is re-read, so a dataset in edit or insert is not. The
    // model reloads in every case, even after a failed re-read.
    if (db::Dataset* ds = dataset(); ds && ds->isActive() && ds->state() == db::Dataset::State::Browse) {
        model_->busy = true;
        try {
            ds->refresh();
        } catch (const db::DbError& e) {
            model_->busy = false;
            reportError(e.message());
        }
        model_->busy = false;
    }
    model_->reload();
}

// ---- the cursor -----------------------------------------------------------------------------

void TLibGrid::syncToDataset() {
    // Puts the current cell on the dataset's cursor row. The column is kept unless it is invalid
    // or hidden; then the first unhidden column is taken, or the last column if all are hidden.
    const int r = model_->cursorRow();
    if (r < 0 || r >= model_->rowCount() || model_->columnCount() == 0) return;
    int c = currentIndex().isValid() ? currentIndex().column() : -1;
    if (c < 0 || isColumnHidden(c)) {
        c = 0;
        while (c < model_->columnCount() - 1 && isColumnHidden(c)) ++c;
    }
    if (currentIndex().row() == r && currentIndex().column() == c) return;
    syncing_ = true;
    // syncing_ keeps currentChanged from moving the record for this move.
    setCurrentIndex(model_->index(r, c));
    syncing_ = false;
}

bool TLibGrid::postRow(int* newRow) {
    db::Dataset* ds = dataset();
    // Nothing in edit counts as posted.
    if (!ds || !model_->editing()) return true;
    // This is read before post or cancel changes the state.
    const bool inserting = ds->state() == db::Dataset::State::Insert;
    model_->busy = true;
    try {
        // A row appended and left without typing anything is dropped, not stored empty.
        if (inserting && !ds->modified()) ds->cancel();
        else ds->post();
    } catch (const db::DbError& e) {
        model_->busy = false;
        reportError(e.message());
        return false;
    }
    model_->busy = false;
    // A screen's before-post check that refused the row leaves it in edit (it said why itself).
    if (model_->editing()) return false;
    // Once the row is posted or dropped, the inserted-row marker is cleared and the rows are
    // re-read; newRow then gets the cursor row after the re-read.
    model_->insertRow = -1;
    model_->reload();
    if (newRow) *newRow = model_->cursorRow();
    return true;
}

void TLibGrid::cancelRow() {
    db::Dataset* ds = dataset();
    // Cancels the row in edit, clears the inserted-row marker and re-reads the rows; a failure
    // leaves the marker as it was.
    if (!ds || !model_->editing()) return;
    model_->busy = true;
    try {
        ds->cancel();
    } catch (const db::DbError& e) {
        model_->busy = false;
        reportError(e.message());
        return;
    }
    model_->busy = false;
    model_->insertRow = -1;
    model_->reload();
}

bool TLibGrid::postEdits() {
    // A cell is being written and its refusal is on the screen: that edit is not finished.
    if (committing_) return false;
    if (state() == QAbstractItemView::EditingState && currentIndex().isValid()) {
        // An open editor's value is written through commitData directly. The QPointer catches an
        // editor freed while a refusal box was open, and the result is postRow's alone.
        if (QPointer<QWidget> ed = indexWidget(currentIndex())) {
            committing_ = true;
            commitData(ed);
            committing_ = false;
            if (ed) closeEditor(ed, QAbstractItemDelegate::NoHint);
        }
    }
    return postRow(nullptr);
}

void TLibGrid::cancelEdits() {
    if (state() == QAbstractItemView::EditingState && currentIndex().isValid()) {
        // RevertModelCache closes the editor without writing its text; the row itself is then
        // cancelled.
        if (QWidget* ed = indexWidget(currentIndex())) closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
    }
    cancelRow();
}

bool TLibGrid::commitCell() {
    if (state() != QAbstractItemView::EditingState || !currentIndex().isValid()) return true;
    QWidget* ed = indexWidget(currentIndex());
    // No editor at the current cell counts as committed.
    return !ed || delegate_->commit(ed);
}

void TLibGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    viewport()->update();
    // The grid's own moves, and moves during dataset calls, stop here; within one row the record
    // does not change.
    if (syncing_ || model_->busy || !current.isValid()) return;
    db::Dataset* ds = dataset();
    if (!ds || !ds->isActive()) return;
    if (previous.isValid() && current.row() == previous.row()) return;

    int target = current.row();
    if (model_->editing()) {
        // Both are read before posting, which clears insertRow and may drop the row.
        const int oldInsert = model_->insertRow;
        const bool dropped = oldInsert >= 0 && !ds->modified();
        int posted = -1;
        if (!postRow(&posted)) {
            // The row stays in edit: the cursor stays on it.
            syncing_ = true;
            setCurrentIndex(previous);
            syncing_ = false;
            return;
        }
        // Example: an empty row inserted at 3 is dropped and the user moved to 5, so the rows
        // below close up and the target is 4; moving to 2 keeps 2. When a row is posted, the
        // target keeps its distance from the posted row's new place: row 3 posted to 7 with
        // current 4 gives 8.
        if (dropped) target = current.row() > oldInsert ? current.row() - 1 : current.row();
        else if (posted >= 0 && previous.isValid()) target = posted + (current.row() - previous.row());
        // The target is clamped to the rows left after posting.
        target = qBound(0, target, qMax(0, model_->rowCount() - 1));
    }
    if (model_->rowCount() == 0) return;
    model_->busy = true;
    try {
        // setRecNo counts from 1.
        ds->setRecNo(target + 1);
    } catch (const db::DbError& e) {
        model_->busy = false;
        reportError(e.message());
        return;
    }
    model_->busy = false;
    // Posting re-read the rows and may have put the view back on the posted row: go to the target.
    if (currentIndex().row() != target || currentIndex().column() != current.column()) {
        syncing_ = true;
        setCurrentIndex(model_->index(target, current.column()));
        syncing_ = false;
    }
    // The vertical header is re-read for every row.
    emit model_->headerDataChanged(Qt::Vertical, 0, model_->rowCount() - 1);
}

void TLibGrid::onFocusChanged(QWidget* old, QWidget* now) {
    // Leaving the grid for another control of its window posts the row, as leaving the row does.
    if (!old || !now || now->window() != window()) return;
    // Editors are children of the grid, so moving between the grid and its editor is not leaving
    // it.
    const bool wasIn = old == this || isAncestorOf(old);
    const bool isIn = now == this || isAncestorOf(now);
    // The post happens only on leaving, and only with a row in edit.
    if (wasIn && !isIn && model_->editing()) postEdits();
}

// ---- keys and wheel -------------------------------------------------------------------------

bool TLibGrid::canInsert() const {
    db::Dataset* ds = dataset();
    // The grid's flags and the dataset's state must both allow a new row.
    return AllowInsert && !readOnly_ && ds && ds->isActive() && !ds->isReadOnly();
}

bool TLibGrid::appendAtEnd() {
    db::Dataset* ds = dataset();
    if (!canInsert()) return false;
    // The row appended last is still empty: stay on it.
    if (model_->insertRow >= 0 && !ds->modified()) return false;
    if (!postRow(nullptr)) return false;
    // The new row opens in the current column, or in the first when there is none.
    const int col = qMax(0, selectedColumn());
    model_->busy = true;
    try {
        ds->append();
    } catch (const db::DbError& e) {
        model_->busy = false;
        reportError(e.message());
        return false;
    }
    model_->busy = false;
    if (ds->state() != db::Dataset::State::Insert) return false;  // refused by the screen
    // The new row takes index rowCount, one past the last. The model is told of it at that index
    // before the cursor goes there, under syncing_ so no record move is made.
    const int at = model_->rowCount();
    model_->addInsertedRow(at);
    syncing_ = true;
    setCurrentIndex(model_->index(at, col));
    syncing_ = false;
    return true;
}

bool TLibGrid::insertHere() {
    db::Dataset* ds = dataset();
    if (!canInsert()) return false;
    if (!postRow(nullptr)) return false;
    // The row is inserted at the cursor row, or at 0 when there is none.
    const int at = qMax(0, model_->cursorRow());
    const int col = qMax(0, selectedColumn());
    model_->busy = true;
    try {
        ds->insert();
    } catch (const db::DbError& e) {
        model_->busy = false;
        reportError(e.message());
        return false;
    }
    model_->busy = false;
    if (ds->state() != db::Dataset::State::Insert) return false;
    model_->addInsertedRow(at);
    syncing_ = true;
    setCurrentIndex(model_->index(at, col));
    syncing_ = false;
    return true;
}

void TLibGrid::deleteHere() {
    db::Dataset* ds = dataset();
    if (!AllowDelete || readOnly_ || !ds || !ds->isActive() || ds->isReadOnly()) return;
    // An inserted row not yet posted is cancelled without asking, not deleted.
    if (model_->insertRow >= 0) {
        cancelRow();
        return;
    }
    if (ds->isEmpty()) return;
    // Asks first, with No as the default answer.
    if (!ui::Prompt::yesNo(QStringLiteral("レコードを削除しますか？"), this, ui::Icon::Question,
                           ui::Answer::No))
        return;
    model_->busy = true;
    try {
        // A row in edit has its edits cancelled before the record is deleted.
        if (model_->editing()) ds->cancel();
        ds->deleteRecord();
    } catch (const db::DbError& e) {
        model_->busy = false;
        reportError(e.message());
        return;
    }
    model_->busy = false;
    model_->reload();
}

void TLibGrid::afterEditorEnter() {
    // Shared by the editor's Enter and the grid's own Enter.
    emit enterPressed();
    moveOnAfterEnter();
}

void TLibGrid::moveOnAfterEnter() {
    // An OnEnter that returns true has handled the key itself, and no move follows.
    if (OnEnter && OnEnter(*this)) return;
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) return;
    auto nextVisible = [this](int from) {
        QHeaderView* h = horizontalHeader();
        // Searches the visual order after the current column, skipping hidden columns, and gives
        // -1 past the end.
        for (int v = h->visualIndex(from) + 1; v < h->count(); ++v) {
            const int logical = h->logicalIndex(v);
            if (!isColumnHidden(logical)) return logical;
        }
        return -1;
    };
    auto firstVisible = [this] {
        QHeaderView* h = horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (!isColumnHidden(h->logicalIndex(v))) return h->logicalIndex(v);
        // Gives 0 when every column is hidden.
        return 0;
    };
    const int lastRow = model_->rowCount() - 1;
    switch (enterMode_) {
    case EnterMode::None:
        return;
    case EnterMode::NextColumn:
        if (const int c = nextVisible(cur.column()); c >= 0) setCurrentIndex(model_->index(cur.row(), c));
        return;
    case EnterMode::NextColumnThenRow:
        if (const int c = nextVisible(cur.column()); c >= 0) {
            setCurrentIndex(model_->index(cur.row(), c));
        } else if (cur.row() < lastRow) {
            setCurrentIndex(model_->index(cur.row() + 1, firstVisible()));
        } else {
            // At the last cell of the last row, the row is posted and the cursor stays.
            postRow(nullptr);
        }
        return;
    case EnterMode::NextRow:
        if (cur.row() < lastRow) setCurrentIndex(model_->index(cur.row() + 1, cur.column()));
        else postRow(nullptr);
        return;
    }
}

void TLibGrid::keyPressEvent(QKeyEvent* e) {
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter without an open editor runs the same step as Enter in an editor.
        if (state() != QAbstractItemView::EditingState) {
            e->accept();
            afterEditorEnter();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (model_->editing()) {
            e->accept();
            cancelRow();
            return;
        }
        // With nothing in edit, Escape is left to the window.
        e->ignore();
        return;
    case Qt::Key_Down:
        if (mods == Qt::NoModifier && currentIndex().row() == model_->rowCount() - 1) {
            e->accept();
            // Down on the last row appends a row; when no row is appended, the row is posted.
            // Trace: on an appended row still empty, appendAtEnd declines, and postRow then
            // cancels that row because it holds nothing.
            if (!appendAtEnd()) postRow(nullptr);
            return;
        }
        break;
    case Qt::Key_Insert:
        if (mods == Qt::NoModifier) {
            e->accept();
            insertHere();
            return;
        }
        break;
    case Qt::Key_Delete:
        if (mods == Qt::ControlModifier) {
            e->accept();
            deleteHere();
            return;
        }
        break;
    default:
        break;
    }
    // Typing on a cell that cannot be edited (a heading row, a worked-out column) changes nothing
    // and leaves the cursor where it is.
    if (!e->text().isEmpty() && e->text().at(0).isPrint() &&
        !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && typingRefused()) {
        e->accept();
        beep();
        return;
    }
    QTableView::keyPressEvent(e);
}

bool TLibGrid::typingRefused() const {
    // Lists of whole rows and open editors never refuse; otherwise having no current cell, or a
    // cell that cannot be edited, refuses.
    if (rowSelect_ || state() == QAbstractItemView::EditingState) return false;
    const QModelIndex cur = currentIndex();
    return !cur.isValid() || !(model_->flags(cur) & Qt::ItemIsEditable);
}

void TLibGrid::inputMethodEvent(QInputMethodEvent* e) {
    // Text from the input method is typing as keys are: on a cell that cannot be edited it changes
    // nothing (the view would otherwise search the rows for it and move the cursor).
    if ((!e->commitString().isEmpty() || !e->preeditString().isEmpty()) && typingRefused()) {
        e->accept();
        // Pre-edit text is swallowed silently; only committed text beeps.
        if (!e->commitString().isEmpty()) beep();
        return;
    }
    QTableView::inputMethodEvent(e);
}

void TLibGrid::pageBy(int pages) {
    const int rows = model_->rowCount();
    if (rows == 0) return;
    const int rowH = qMax(1, verticalHeader()->defaultSectionSize());
    // Example: a 200-pixel viewport with 20-pixel rows shows 10 rows and gives a page of 9, so one
    // row of the old page stays in view; a page is never less than 1.
    const int page = qMax(1, viewport()->height() / rowH - 1);
    const QModelIndex cur = currentIndex();
    const int from = cur.isValid() ? cur.row() : 0;
    const int to = qBound(0, from + pages * page, rows - 1);
    // Clamped at the first or last row; no move when already there.
    if (to == from) return;
    setCurrentIndex(model_->index(to, cur.isValid() ? cur.column() : 0));
    scrollTo(currentIndex());
}

void TLibGrid::wheelEvent(QWheelEvent* e) {
    // One notch is one page; the wheel never moves row by row, and finer steps are ignored.
    e->accept();
    // A positive notch count pages up and a negative one pages down; the event is accepted in
    // every case, so the view never scrolls by itself.
    if (const int n = wheelNotch(e->angleDelta().y()); n != 0) pageBy(-n);
}

// ---- painting and the fixed columns ---------------------------------------------------------

void TLibGrid::paintEvent(QPaintEvent* e) {
    QTableView::paintEvent(e);
    if (!selectLine_ || !currentIndex().isValid()) return;
    const QRect r = visualRect(currentIndex());
    if (!r.isValid()) return;
    QPainter p(viewport());
    p.setPen(SelectedLine);
    // The line runs from the viewport's left edge to the current cell's right edge, along the
    // cell's bottom.
    p.drawLine(0, r.bottom(), r.right(), r.bottom());
}

void TLibGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // The current-row line follows: repaint everything, not just the uncovered strip.
    if (selectLine_) viewport()->update();
}

void TLibGrid::focusOutEvent(QFocusEvent* e) { QTableView::focusOutEvent(e); }

void TLibGrid::setFixedCols(int n) {
    // Negative counts are taken as 0.
    fixedCols_ = qMax(0, n);
    if (fixedCols_ > 0 && !frozen_) {
        // The overlay is made once; later calls only update it, and a count of 0 hides it.
        frozen_ = new QTableView(this);
        frozen_->setModel(model_);
        // It shares the model, the selection and the delegate, so the current cell shows in both
        // views; with no focus and no edit triggers, editing happens only in the grid.
        frozen_->setSelectionModel(selectionModel());
        frozen_->setItemDelegate(delegate_);
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        frozen_->verticalHeader()->hide();
        frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollMode(verticalScrollMode());
        frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
        // The viewport goes under the overlay, so the fixed columns are drawn on top.
        viewport()->stackUnder(frozen_);
        // The scroll bars follow each other both ways; QAbstractSlider emits valueChanged only
        // when the value changes, so the pair settles.
        connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        // A model reset re-applies the overlay's columns and size.
        connect(model_, &QAbstractItemModel::modelReset, this, [this] { updateFrozen(); });
        // Clicks on the fixed columns are the grid's own.
        connect(frozen_, &QAbstractItemView::clicked, this, &QAbstractItemView::clicked);
        connect(frozen_, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
    }
    updateFrozen();
}

void TLibGrid::updateFrozen() {
    if (!frozen_) return;
    frozen_->setVisible(fixedCols_ > 0);
    int width = 0;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const bool fixed = c < fixedCols_;
        // Only fixed columns that are also shown in the grid appear in the overlay, at the grid's
        // widths; the overlay is as wide as those columns together.
        frozen_->setColumnHidden(c, !fixed || isColumnHidden(c));
        if (fixed) {
            frozen_->setColumnWidth(c, columnWidth(c));
            if (!isColumnHidden(c)) width += columnWidth(c);
        }
    }
    frozen_->setSelectionBehavior(selectionBehavior());
    // Placed just right of the vertical header inside the frame, and tall enough for the header
    // row and the viewport.
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), width,
                         viewport()->height() + horizontalHeader()->height());
    // Brings the overlay to the grid's scroll position at once.
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TLibGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    updateFrozen();
}

void TLibGrid::updateGeometries() {
    QTableView::updateGeometries();
    updateFrozen();
}

QModelIndex TLibGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Only a move left onto a column hidden under the overlay scrolls.
    if (frozen_ && fixedCols_ > 0 && action == MoveLeft && current.column() >= fixedCols_) {
        int frozenWidth = 0;
        for (int c = 0; c < fixedCols_; ++c)
            if (!isColumnHidden(c)) frozenWidth += columnWidth(c);
        const int x = visualRect(current).topLeft().x();
        // Example: with the overlay 120 pixels wide and the cell starting at x = 40, the view
        // scrolls left by 80, so the cell starts at the overlay's edge.
        if (x < frozenWidth) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - frozenWidth);
    }
    return current;
}

}  // namespace pel::controls
