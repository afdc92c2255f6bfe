/*
 * Decides whether a screen holds unsaved typed work and asks before it is dropped. holdsTypedRows
 * compares a grid's open editor with the value noted when it opened, then re-reads the current row
 * from its table to compare field by field. holdsTypedCell compares a plain table's open editor
 * with its model. TypedWork combines these with the screen's shows or differs callbacks: loaded()
 * takes the reading that typed() compares against, and settle() asks and runs write or discard.
 * watch and watchCells also install a TypedRowsGuard per view, which catches Escape before the
 * cell editor drops its text.
 */
#include "controls/TypedWork.h"

#include "controls/TLibEdit.h"
#include "controls/TLibGrid.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace pel::controls {

QString openCellValue(const TLibEdit* editor)
{
    // An empty number cell gives an empty string rather than the exit reading, so an empty cell
    // opened and left empty matches its noted value.
    if (editor->EditType() == TEditType::Numin && editor->text().trimmed().isEmpty()) return QString();
    return editor->exitValue();
}

TypedWorkChoice askTypedWork(const QString& question, QWidget* parent)
{
    // Cancel and any answer other than Yes or No stay.
    switch (ui::Prompt::yesNoCancel(question, parent, ui::Icon::Warning)) {
    case ui::Answer::Yes:
        return TypedWorkChoice::Write;
    case ui::Answer::No:
        return TypedWorkChoice::Discard;
    default:
        return TypedWorkChoice::Stay;
    }
}

namespace {

// Whether the row `ds` is editing differs from the row as stored: a field set to another value (a
// value typed again as it was is none); a row being added, any value set.
bool rowDiffersFromStored(db::Dataset& ds)
{
    using S = db::Dataset::State;
    // A new row counts once any field was set; the stored row is not consulted.
    if (ds.state() == S::Insert) return ds.modified();
    if (ds.state() != S::Edit || !ds.modified()) return false;
    db::Database* base = ds.database();
    // Without a database or table there is nothing to compare with, so a modified row counts as
    // differing.
    if (!base || ds.tableName().isEmpty()) return true;
    QStringList names;
    QList<db::Field*> fields;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        db::Field& f = ds.field(i);
        if (f.isCalculated()) continue;
        names << db::Database::quoteIdent(f.name());
        fields << &f;
    }
    // Reads the stored row by its bookmark as rowid, with columns in the order of fields, so index
    // i matches on both sides; a row no longer stored counts as differing.
    const QList<QVariantList> stored =
        base->rows(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                       .arg(names.join(QLatin1Char(',')), db::Database::quoteIdent(ds.tableName())),
                   {ds.bookmark()});
    if (stored.isEmpty()) return true;
    // Both sides go through toStorage for the field's definition, so values that store alike
    // compare equal even when held in different forms.
    for (int i = 0; i < fields.size(); ++i)
        if (db::Database::toStorage(fields[i]->def(), fields[i]->value()) !=
            db::Database::toStorage(fields[i]->def(), stored.front().value(i)))
            return true;
    return false;
}

}  // namespace

bool holdsTypedRows(const TLibGrid* grid)
{
    if (!grid) return false;
    // The open cell: what it shows against what it opened with (GridDelegate notes that).
    if (const auto* editor = qobject_cast<TLibEdit*>(grid->indexWidget(grid->currentIndex())))
        if (openCellValue(editor) != editor->property(kOpenedWith).toString()) return true;
    db::Dataset* ds = grid->dataset();
    return ds && ds->isActive() && rowDiffersFromStored(*ds);
}

namespace {

// The open cell editor of a plain table, when it is one-line text.
QLineEdit* openCellOf(const QAbstractItemView* view)
{
    return view ? qobject_cast<QLineEdit*>(view->indexWidget(view->currentIndex())) : nullptr;
}

// Commits (or, when not `keep`, drops) the open cell of a plain table.
void closeCell(QAbstractItemView* view, bool keep)
{
    QLineEdit* editor = openCellOf(view);
    if (!editor) return;
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(view->currentIndex());
    // commitData comes before closeEditor so the typed text reaches the model. Dropping sends only
    // closeEditor with RevertModelCache.
    if (keep) emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, keep ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
}

}  // namespace

bool holdsTypedCell(const QAbstractItemView* view)
{
    const QLineEdit* editor = openCellOf(view);
    return editor && editor->text() != view->model()->data(view->currentIndex(), Qt::EditRole).toString();
}

namespace {

// Watches the application's key presses for Escape inside one grid: the grid's cell editor gets
// the key before the grid does (and drops its text there), so the question has to come first.
class TypedRowsGuard : public QObject {
public:
    // The guard is parented to the view, so it is destroyed with it and the filter is removed. The
    // filter is application-wide because the key reaches the cell editor before the view.
    TypedRowsGuard(QAbstractItemView* grid, std::function<bool()> holds, QString question, std::function<bool()> write,
                   std::function<void()> discard)
        : QObject(grid), grid_(grid), holds_(std::move(holds)), question_(std::move(question)), write_(std::move(write)),
          discard_(std::move(discard))
    {
        qApp->installEventFilter(this);
    }
    ~TypedRowsGuard() override
    {
        if (qApp) qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // asking_ lets keys through while the question is open, so the box's own Escape is not
        // caught again.
        if (e->type() != QEvent::KeyPress || asking_) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Keypad Escape counts; Escape with Shift, Ctrl or Alt passes on untouched.
        if (k->key() != Qt::Key_Escape || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!grid_ || !w || (w != grid_ && !grid_->isAncestorOf(w))) return false;
        if (!holds_()) return false;
        asking_ = true;
        const TypedWorkChoice choice = askTypedWork(question_, grid_);
        asking_ = false;
        // The view may be gone once the box closes; the key is still consumed.
        if (!grid_) return true;
        switch (choice) {
        case TypedWorkChoice::Write:
            write_();
            break;
        case TypedWorkChoice::Discard:
            discard_();
            break;
        case TypedWorkChoice::Stay:
            break;
        }
        // The key is consumed on every choice, so the editor never sees it.
        return true;
    }

private:
    QPointer<QAbstractItemView> grid_;
    std::function<bool()> holds_;
    QString question_;
    std::function<bool()> write_;
    std::function<void()> discard_;
    bool asking_ = false;
};

// Escape on `grid` with typed work asks first (TypedWork::watch). The guard lives as long as the grid.
void guardTypedRows(TLibGrid* grid, const QString& question, std::function<bool()> write,
                    std::function<void()> discard)
{
    if (!grid) return;
    QPointer<TLibGrid> g(grid);
    // Without a given write or discard, the grid's own postEdits and cancelEdits run, if the grid
    // still exists.
    if (!write) write = [g] { return g && g->postEdits(); };
    if (!discard) discard = [g] { if (g) g->cancelEdits(); };
    new TypedRowsGuard(grid, [g] { return holdsTypedRows(g); }, question, std::move(write), std::move(discard));
}

}  // namespace

TypedWork::TypedWork(QWidget* screen, QString question) : screen_(screen), question_(std::move(question)) {}

void TypedWork::watch(TLibGrid* grid, std::function<bool()> rowWrite, std::function<void()> rowDiscard)
{
    if (!grid) return;
    grids_.append(grid);
    guardTypedRows(grid, question_, std::move(rowWrite), std::move(rowDiscard));
}

void TypedWork::watchCells(QAbstractItemView* view, std::function<bool()> cellWrite, std::function<void()> cellDiscard)
{
    if (!view) return;
    tables_.append(view);
    QPointer<QAbstractItemView> v(view);
    // Writing commits the open cell first, then runs cellWrite, which counts as true when absent.
    new TypedRowsGuard(
        view, [v] { return holdsTypedCell(v); }, question_,
        [v, cellWrite] {
            closeCell(v, true);
            return cellWrite ? cellWrite() : true;
        },
        [v, cellDiscard] {
            closeCell(v, false);
            if (cellDiscard) cellDiscard();
        });
}

void TypedWork::loaded()
{
    asLoaded_ = shows ? shows() : QStringList();
}

bool TypedWork::typed() const
{
    // Checks stop at the first that finds typed work: grids, tables, differs, then shows.
    for (const QPointer<TLibGrid>& g : grids_)
        if (holdsTypedRows(g)) return true;
    for (const QPointer<QAbstractItemView>& t : tables_)
        if (holdsTypedCell(t)) return true;
    if (differs && differs()) return true;
    return shows && shows() != asLoaded_;
}

bool TypedWork::settle()
{
    if (!typed()) return true;
    switch (askTypedWork(question_, screen_)) {
    case TypedWorkChoice::Write:
        // Open table cells are committed before write runs, so write sees their text.
        for (const QPointer<QAbstractItemView>& t : tables_) closeCell(t, true);
        return write ? write() : true;
    case TypedWorkChoice::Discard:
        // Grid edits and open table cells are dropped before discard runs.
        for (const QPointer<TLibGrid>& g : grids_)
            if (g) g->cancelEdits();
        for (const QPointer<QAbstractItemView>& t : tables_) closeCell(t, false);
        if (discard) discard();
        return true;
    case TypedWorkChoice::Stay:
        return false;
    }
    return false;
}

}  // namespace pel::controls
