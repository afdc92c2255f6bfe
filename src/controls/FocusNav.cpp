#include "controls/FocusNav.h"

#include <QApplication>
#include <QWidget>
#include <atomic>

namespace pel::controls {
namespace {
std::atomic<int> beeps{0};
}  // namespace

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
