#include "controls/TypedWork.h"

#include "controls/TLibGrid.h"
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

bool settleTypedWork(bool typed, const QString& question, const std::function<bool()>& write, QWidget* parent)
{
    if (!typed) return true;
    switch (askTypedWork(question, parent)) {
    case TypedWorkChoice::Write:
        return write();
    case TypedWorkChoice::Discard:
        return true;
    case TypedWorkChoice::Stay:
        return false;
    }
    return false;
}

bool holdsTypedRows(const TLibGrid* grid)
{
    if (!grid) return false;
    // The open cell holds text the clerk typed (an editor only opened shows the stored value).
    const auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    if (editor && editor->isModified()) return true;
    db::Dataset* ds = grid->dataset();
    if (!ds || !ds->isActive()) return false;
    const db::Dataset::State s = ds->state();
    return (s == db::Dataset::State::Edit || s == db::Dataset::State::Insert) && ds->modified();
}

bool settleTypedRows(TLibGrid* grid, const QString& question, QWidget* parent)
{
    if (!grid) return true;
    if (!holdsTypedRows(grid)) return grid->postEdits();
    switch (askTypedWork(question, parent)) {
    case TypedWorkChoice::Write:
        return grid->postEdits();
    case TypedWorkChoice::Discard:
        grid->cancelEdits();
        return true;
    case TypedWorkChoice::Stay:
        return false;
    }
    return false;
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

}  // namespace

void guardTypedRows(TLibGrid* grid, const QString& question, std::function<bool()> write,
                    std::function<void()> discard)
{
    if (grid) new TypedRowsGuard(grid, question, std::move(write), std::move(discard));
}

}  // namespace pel::controls
