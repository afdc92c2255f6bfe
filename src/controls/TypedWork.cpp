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

namespace {

// Watches the application's key presses for Escape inside one grid: the grid's cell editor gets
// the key before the grid does (and drops its text there), so the question has to come first.
class TypedRowsGuard : public QObject {
public:
    TypedRowsGuard(TLibGrid* grid, QString question, std::function<bool()> write)
        : QObject(grid), grid_(grid), question_(std::move(question)), write_(std::move(write))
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
        if (!cellTyped() && !rowTyped()) return false;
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
            grid_->cancelEdits();
            break;
        case TypedWorkChoice::Stay:
            break;
        }
        return true;
    }

private:
    // The open cell holds text the clerk typed (an editor only opened shows the stored value).
    bool cellTyped() const
    {
        const auto* editor = qobject_cast<QLineEdit*>(grid_->indexWidget(grid_->currentIndex()));
        return editor && editor->isModified();
    }
    bool rowTyped() const
    {
        db::Dataset* ds = grid_->dataset();
        if (!ds || !ds->isActive()) return false;
        const db::Dataset::State s = ds->state();
        return (s == db::Dataset::State::Edit || s == db::Dataset::State::Insert) && ds->modified();
    }

    QPointer<TLibGrid> grid_;
    QString question_;
    std::function<bool()> write_;
    bool asking_ = false;
};

}  // namespace

void guardTypedRows(TLibGrid* grid, const QString& question, std::function<bool()> write)
{
    if (grid) new TypedRowsGuard(grid, question, std::move(write));
}

}  // namespace pel::controls
