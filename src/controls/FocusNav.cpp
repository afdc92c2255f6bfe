#include "controls/FocusNav.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>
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

}  // namespace

void selectOnEntry(QWidget* field) {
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
