/*
 * A push button that Enter clicks and that can then hand the focus to a chosen widget; Up, Down
 * and the mouse wheel call focusNeighbour instead of acting on the button.
 */
#include "controls/TLibBtBtn.h"

#include "controls/FocusNav.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace pel::controls {

TLibBtBtn::TLibBtBtn(QWidget* parent) : QPushButton(parent) {
    setOriginalStyle(true);
    installKeyboardRule();
}

TLibBtBtn::TLibBtBtn(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setOriginalStyle(true);
    installKeyboardRule();
}

void TLibBtBtn::setOriginalStyle(bool on) {
    originalStyle_ = on;
    if (!on) return;
    setDefault(false);
    setAutoDefault(false);
    setFixedHeight(24);
    // The bold caption font gives way to the parent's font.
    setFont(QFont());
    // setFont marks the font as set; clearing the attribute lets the parent's font reach the
    // button again.
    setAttribute(Qt::WA_SetFont, false);
}

void TLibBtBtn::moveOn(bool next, QWidget* target) {
    // The neighbour step comes first, and a target that can take the focus then wins; a null or
    // refusing target leaves the neighbour step in place.
    focusNeighbour(this, next);
    if (target && canTakeFocus(target)) target->setFocus(Qt::TabFocusReason);
}

void TLibBtBtn::keyPressEvent(QKeyEvent* e) {
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // With no Enter stop, Enter only clicks and the focus stays on the button.
        if (!TabStopEnter) {
            e->accept();
            click();
            return;
        }
        if (canTakeFocus(TabStopEnter)) {
            e->accept();
            // The click may run handlers that free the target; the QPointer then turns null, and
            // only the neighbour step happens.
            QPointer<QWidget> target = TabStopEnter;
            click();
            moveOn(true, target);
            return;
        }
        // A stop that cannot take the focus leaves Enter to QPushButton.
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (mods == Qt::NoModifier) {
            e->accept();
            const bool down = e->key() == Qt::Key_Down;
            moveOn(down, down ? TabStopDown : TabStopUp);
            return;
        }
        break;
    default:
        break;
    }
    QPushButton::keyPressEvent(e);
}

void TLibBtBtn::wheelEvent(QWheelEvent* e) {
    // A negative notch count moves to the next widget, a positive one to the previous.
    if (const int n = wheelNotch(e->angleDelta().y()); n != 0) focusNeighbour(this, n < 0);
    QPushButton::wheelEvent(e);
}

}  // namespace pel::controls
