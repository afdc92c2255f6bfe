#include "controls/FocusNav.h"

#include "controls/TLibBtBtn.h"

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
#include <QPalette>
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

bool hasSelection(QWidget* field) {
    if (auto* e = qobject_cast<QLineEdit*>(field)) return e->hasSelectedText();
    return false;
}

// Watches one field. inside_ tells a return from another window or a message box (the field kept
// the cursor of its form meanwhile) from an arrival; clicked_ an arrival by the mouse, whose
// press puts the caret down after the focus came, so that the selection follows the release.
class SelectOnEntry : public QObject {
public:
    explicit SelectOnEntry(QWidget* field) : QObject(field) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        auto* field = static_cast<QWidget*>(watched);
        switch (e->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
            const bool back = inside_ && (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason);
            inside_ = true;
            paint(field, true);
            if (back) break;
            if (r == Qt::MouseFocusReason) clicked_ = true;
            else selectText(field);
            break;
        }
        case QEvent::FocusOut: {
            const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
            if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) break;
            inside_ = false;
            clicked_ = false;
            paint(field, false);
            break;
        }
        case QEvent::MouseButtonRelease:
            if (clicked_) {
                clicked_ = false;
                if (!hasSelection(field)) selectText(field);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void paint(QWidget* field, bool on) {
        if (on == painted_) return;
        painted_ = on;
        if (!on) {
            field->setPalette(before_);
            return;
        }
        before_ = field->palette();
        QPalette p = before_;
        p.setColor(QPalette::Active, QPalette::Base, kFocusColor);
        p.setColor(QPalette::Inactive, QPalette::Base, kFocusColor);
        field->setPalette(p);
    }

    bool inside_ = false;
    bool clicked_ = false;
    bool painted_ = false;
    QPalette before_;
};

// The mark of a panel that Ctrl+Tab leaves as a whole (keyboardGrid).
class PanelMark : public QObject {
public:
    PanelMark(QWidget* panel, std::function<bool()> mayLeave) : QObject(panel), mayLeave(std::move(mayLeave)) {}
    std::function<bool()> mayLeave;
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

// The marked panel a key was typed into.
PanelMark* panelOf(QObject* receiver) {
    for (auto* w = qobject_cast<QWidget*>(receiver); w; w = w->parentWidget()) {
        for (QObject* c : w->children())
            if (auto* m = dynamic_cast<PanelMark*>(c)) return m;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// The control after (before) `panel` in its window's tab order, none of the panel's own fields.
void leavePanel(QWidget* panel, bool next) {
    for (QWidget* w = panel;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == panel) return;
        if (panel->isAncestorOf(w)) continue;
        if (w->window() == panel->window() && !w->focusProxy() && canTakeFocus(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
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
        // A button is pressed by Enter only when it has the cursor (above): Enter in a field
        // never reaches a button the cursor merely passed over.
        if (e->type() == QEvent::Polish) {
            if (auto* b = qobject_cast<QPushButton*>(watched)) b->setAutoDefault(false);
            return false;
        }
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
        if (PanelMark* panel = panelOf(w)) {
            // Tab moves between the panel's fields by the window's own order.
            if (!(mods & Qt::ControlModifier) || (mods & ~(Qt::ControlModifier | Qt::ShiftModifier))) return false;
            if (panel->mayLeave && !panel->mayLeave()) return true;
            leavePanel(static_cast<QWidget*>(panel->parent()), !(k->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier)));
            return true;
        }
        QAbstractItemView* v = viewOf(w);
        if (!v) return false;
        const bool back = k->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
        if (mods & Qt::ControlModifier) {
            if (mods & ~(Qt::ControlModifier | Qt::ShiftModifier)) return false;
            focusNeighbour(v, !back);
            return true;
        }
        if (mods & ~Qt::ShiftModifier) return false;
        if (!v->tabKeyNavigation() || !atTabEnd(v, !back)) return false;
        focusNeighbour(v, !back);
        return true;
    }
};

}  // namespace

void installKeyboardRule() {
    static QPointer<KeyboardRule> rule;
    if (rule || !qApp) return;
    rule = new KeyboardRule(qApp);
    qApp->installEventFilter(rule);
}

void keyboardGrid(QWidget* panel, std::function<bool()> mayLeave) {
    installKeyboardRule();
    if (panel) new PanelMark(panel, std::move(mayLeave));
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
        if (w->window() == from->window() && !w->focusProxy() && canTakeFocus(w)) {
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
