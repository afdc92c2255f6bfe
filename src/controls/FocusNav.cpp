#include "controls/FocusNav.h"
#include "controls/FocusPaint.h"
#include "controls/KeyAccess.h"

#include "controls/TLibBtBtn.h"
#include "controls/TLibGrid.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTextEdit>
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
    void paint(QWidget* field, bool on) { look_.paint(field, on); }

    bool inside_ = false;
    bool clicked_ = false;
    FocusPaint look_{QPalette::Base};
};

// The mark of a panel that Ctrl+Tab leaves as a whole (keyboardGrid).
class PanelMark : public QObject {
public:
    PanelMark(QWidget* panel, std::function<bool()> mayLeave) : QObject(panel), mayLeave(std::move(mayLeave)) {}
    std::function<bool()> mayLeave;
};

// Enter in a field (a part of a date among them) goes on to the next field instead of reaching
// the dialog; a spin box takes its typed text first.
class EnterGoesOn : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(watched)) spin->interpretText();
        focusNeighbour(static_cast<QWidget*>(watched), true);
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

// The date field with a calendar that a key was typed into (the field or its text part).
QDateTimeEdit* dateWithCalendar(QWidget* w) {
    for (int up = 0; w && up < 2; ++up, w = w->parentWidget())
        if (auto* d = qobject_cast<QDateTimeEdit*>(w)) return d->calendarPopup() ? d : nullptr;
    return nullptr;
}

// Opens the calendar of a date field as a click on its arrow does (the field offers no other way).
void openCalendar(QDateTimeEdit* d) {
    QStyleOptionComboBox opt;
    opt.initFrom(d);
    opt.editable = true;
    opt.frame = true;
    opt.subControls = QStyle::SC_All;
    const QPoint at = d->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, d).center();
    const QPointF local(at), global(d->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(d, &release);
}

class KeyboardRule : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        // A button is pressed by Enter only when it has the cursor (above): Enter in a field
        // never reaches a button the cursor merely passed over.
        if (e->type() == QEvent::Polish) {
            if (auto* b = qobject_cast<QPushButton*>(watched)) b->setAutoDefault(false);
            // Tab leaves a field of several lines as it leaves any other field: a tab character
            // in a note is never what the clerk meant, and without this Tab is a dead end there.
            else if (auto* p = qobject_cast<QPlainTextEdit*>(watched)) p->setTabChangesFocus(true);
            else if (auto* t = qobject_cast<QTextEdit*>(watched)) t->setTabChangesFocus(true);
            return false;
        }
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        auto* w = static_cast<QWidget*>(watched);
        // The event reaches each parent in turn while it is not taken: only the focused control
        // decides.
        if (w != QApplication::focusWidget()) return false;
        // Alt+Down and F4 open a date's calendar, as they open a list (the arrows alone step the
        // part under the cursor).
        if ((k->key() == Qt::Key_Down && mods == Qt::AltModifier) || (k->key() == Qt::Key_F4 && mods == Qt::NoModifier)) {
            if (QDateTimeEdit* d = dateWithCalendar(w)) {
                if (!d->isReadOnly()) openCalendar(d);
                return true;
            }
        }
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
        if (PanelMark* panel = panelOf(w)) {
            // Tab moves between the panel's fields by the window's own order.
            if (!(mods & Qt::ControlModifier) || (mods & ~(Qt::ControlModifier | Qt::ShiftModifier))) return false;
            if (panel->mayLeave && !panel->mayLeave()) return true;
            leavePanel(static_cast<QWidget*>(panel->parent()), !back);
            return true;
        }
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
    s->installEventFilter(new EnterGoesOn(s));
    return s;
}

void enterMovesOn(QWidget* field) {
    if (!field) return;
    installKeyboardRule();
    field->installEventFilter(new EnterGoesOn(field));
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
