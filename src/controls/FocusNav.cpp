#include "controls/FocusNav.h"

#include "controls/TLibBtBtn.h"
#include "controls/TLibGrid.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <QPointer>
#include <QTableView>
#include <atomic>

namespace pel::controls {
namespace {
std::atomic<int> beeps{0};

void selectText(QWidget* field) {
    if (auto* e = qobject_cast<QLineEdit*>(field)) e->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(field)) s->selectAll();
}

// Watches one field. inside_ tells a return from another window or a message box (the field kept
// the cursor of its form meanwhile) from an arrival.
class SelectOnEntry : public QObject {
public:
    explicit SelectOnEntry(QWidget* field) : QObject(field) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
            const bool back = inside_ && (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason);
            inside_ = true;
            if (!back && r != Qt::MouseFocusReason) selectText(static_cast<QWidget*>(watched));
        } else if (e->type() == QEvent::FocusOut) {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
            if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) inside_ = false;
        }
        return false;
    }

private:
    bool inside_ = false;
};

// Enter in a part of a date goes on to the next field instead of reaching the dialog.
class DatePartEnter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* spin = static_cast<QAbstractSpinBox*>(watched);
        spin->interpretText();
        focusNeighbour(spin, true);
        return true;
    }
};

// The grid or list a key was typed into (the view itself or its open cell editor).
QAbstractItemView* viewOf(QObject* receiver) {
    for (auto* w = qobject_cast<QWidget*>(receiver); w; w = w->parentWidget()) {
        if (auto* v = qobject_cast<QAbstractItemView*>(w)) return v;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// The first or last cell Tab can reach in a view (visible columns, in the order shown).
bool atTabEnd(QAbstractItemView* v, bool forward) {
    QAbstractItemModel* m = v->model();
    const QModelIndex cur = v->currentIndex();
    if (!m || !cur.isValid() || m->rowCount(v->rootIndex()) == 0) return true;
    int first = -1, last = -1;
    if (auto* t = qobject_cast<QTableView*>(v)) {
        QHeaderView* h = t->horizontalHeader();
        for (int i = 0; i < h->count(); ++i) {
            const int logical = h->logicalIndex(i);
            if (t->isColumnHidden(logical)) continue;
            if (first < 0) first = logical;
            last = logical;
        }
    } else {
        first = 0;
        last = m->columnCount(v->rootIndex()) - 1;
    }
    const int rows = m->rowCount(v->rootIndex());
    return forward ? cur.row() == rows - 1 && cur.column() == last : cur.row() == 0 && cur.column() == first;
}

class KeyboardRule : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        auto* w = static_cast<QWidget*>(watched);
        // The event reaches each parent in turn while it is not taken: only the focused control
        // decides.
        if (w != QApplication::focusWidget()) return false;
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            auto* b = qobject_cast<QPushButton*>(w);
            // TLibBtBtn presses itself (and may move on afterwards).
            if (!b || qobject_cast<TLibBtBtn*>(b) || !b->isEnabled()) return false;
            if (b->menu()) b->showMenu();
            else b->click();
            return true;
        }
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if (!tab) return false;
        const bool back = k->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        QAbstractItemView* v = viewOf(w);
        if (!v) return false;
        if (mods & Qt::ControlModifier) {
            if (mods & ~(Qt::ControlModifier | Qt::ShiftModifier)) return false;
            leave(v, !back);
            return true;
        }
        if (mods & ~Qt::ShiftModifier) return false;
        if (!v->tabKeyNavigation() || !atTabEnd(v, !back)) return false;
        leave(v, !back);
        return true;
    }

private:
    // An open cell editor is written first, as Enter writes it; a refused value keeps the cursor
    // on its cell.
    static void leave(QAbstractItemView* v, bool next) {
        if (auto* g = qobject_cast<TLibGrid*>(v); g && !g->commitCell()) return;
        focusNeighbour(v, next);
    }
};

}  // namespace

void installKeyboardRule() {
    static QPointer<KeyboardRule> rule;
    if (rule || !qApp) return;
    rule = new KeyboardRule(qApp);
    qApp->installEventFilter(rule);
}

void selectOnEntry(QWidget* field) {
    installKeyboardRule();
    static const char* const watchedMark = "pelSelectOnEntry";
    if (!field || field->property(watchedMark).toBool()) return;
    field->setProperty(watchedMark, true);
    field->installEventFilter(new SelectOnEntry(field));
}

QSpinBox* dateSpin(QWidget* parent, int lo, int hi, const QString& name) {
    auto* s = new QSpinBox(parent);
    s->setRange(lo, hi);
    if (!name.isEmpty()) s->setObjectName(name);
    selectOnEntry(s);
    s->installEventFilter(new DatePartEnter(s));
    return s;
}

void enterField(QWidget* field) {
    if (!field) return;
    field->setFocus(Qt::OtherFocusReason);
    selectText(field);
}

bool canTakeFocus(const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

void focusNeighbour(QWidget* from, bool next) {
    if (!from) return;
    QWidget* w = from;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return;
        // A control's own parts (a grid's open cell editor) are no neighbour of it.
        if (w->window() == from->window() && !w->focusProxy() && !from->isAncestorOf(w) && canTakeFocus(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

int wheelNotch(int angleDeltaY) {
    if (angleDeltaY == 120) return 1;
    if (angleDeltaY == -120) return -1;
    return 0;
}

void beep() {
    ++beeps;
    QApplication::beep();
}

int beepCount() { return beeps.load(); }

}  // namespace pel::controls
