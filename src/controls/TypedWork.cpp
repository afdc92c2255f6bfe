#include "controls/TypedWork.h"

#include "controls/TLibEdit.h"
#include "controls/TLibGrid.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace pel::controls {

TypedWorkChoice askTypedWork(const QString& question, QWidget* parent)
{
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
    if (ds.state() == S::Insert) return ds.modified();
    if (ds.state() != S::Edit || !ds.modified()) return false;
    db::Database* base = ds.database();
    if (!base || ds.tableName().isEmpty()) return true;
    QStringList names;
    QList<db::Field*> fields;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        db::Field& f = ds.field(i);
        if (f.isCalculated()) continue;
        names << db::Database::quoteIdent(f.name());
        fields << &f;
    }
    const QList<QVariantList> stored =
        base->rows(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                       .arg(names.join(QLatin1Char(',')), db::Database::quoteIdent(ds.tableName())),
                   {ds.bookmark()});
    if (stored.isEmpty()) return true;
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
        if (editor->exitValue() != editor->property(kOpenedWith).toString()) return true;
    db::Dataset* ds = grid->dataset();
    return ds && ds->isActive() && rowDiffersFromStored(*ds);
}

namespace {

// Watches the application's key presses for Escape inside one grid: the grid's cell editor gets
// the key before the grid does (and drops its text there), so the question has to come first.
class TypedRowsGuard : public QObject {
public:
    TypedRowsGuard(TLibGrid* grid, QString question, std::function<bool()> write, std::function<void()> discard)
        : QObject(grid), grid_(grid), question_(std::move(question)), write_(std::move(write)), discard_(std::move(discard))
    {
        qApp->installEventFilter(this);
    }
    ~TypedRowsGuard() override
    {
        if (qApp) qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || asking_) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Escape || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!grid_ || !w || (w != grid_ && !grid_->isAncestorOf(w))) return false;
        if (!holdsTypedRows(grid_)) return false;
        asking_ = true;
        const TypedWorkChoice choice = askTypedWork(question_, grid_);
        asking_ = false;
        if (!grid_) return true;
        switch (choice) {
        case TypedWorkChoice::Write:
            if (write_) write_();
            else grid_->postEdits();
            break;
        case TypedWorkChoice::Discard:
            if (discard_) discard_();
            else grid_->cancelEdits();
            break;
        case TypedWorkChoice::Stay:
            break;
        }
        return true;
    }

private:
    QPointer<TLibGrid> grid_;
    QString question_;
    std::function<bool()> write_;
    std::function<void()> discard_;
    bool asking_ = false;
};

// Escape on `grid` with typed work asks first (TypedWork::watch). The guard lives as long as the grid.
void guardTypedRows(TLibGrid* grid, const QString& question, std::function<bool()> write,
                    std::function<void()> discard)
{
    if (grid) new TypedRowsGuard(grid, question, std::move(write), std::move(discard));
}

}  // namespace

TypedWork::TypedWork(QWidget* screen, QString question) : screen_(screen), question_(std::move(question)) {}

void TypedWork::watch(TLibGrid* grid, std::function<bool()> rowWrite, std::function<void()> rowDiscard)
{
    if (!grid) return;
    grids_.append(grid);
    guardTypedRows(grid, question_, std::move(rowWrite), std::move(rowDiscard));
}

void TypedWork::loaded()
{
    asLoaded_ = shows ? shows() : QStringList();
}

bool TypedWork::typed() const
{
    for (const QPointer<TLibGrid>& g : grids_)
        if (holdsTypedRows(g)) return true;
    if (differs && differs()) return true;
    return shows && shows() != asLoaded_;
}

bool TypedWork::settle()
{
    if (!typed()) return true;
    switch (askTypedWork(question_, screen_)) {
    case TypedWorkChoice::Write:
        return write ? write() : true;
    case TypedWorkChoice::Discard:
        for (const QPointer<TLibGrid>& g : grids_)
            if (g) g->cancelEdits();
        if (discard) discard();
        return true;
    case TypedWorkChoice::Stay:
        return false;
    }
    return false;
}

}  // namespace pel::controls
