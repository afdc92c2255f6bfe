#pragma once
// Keyboard navigation shared by the entry controls: Enter, Up, Down and the wheel move the focus
// along the form's tab order, or to an explicit target when that can take the focus now.
class QWidget;

namespace pel::controls {

// True when w exists, is visible and enabled and accepts the focus from the keyboard.
bool canTakeFocus(const QWidget* w);

// Moves the focus from `from` to the next (or previous) control in its window's tab order.
void focusNeighbour(QWidget* from, bool next);

// A wheel notch of exactly one step (angle delta +-120): +1 forward, -1 backward, 0 otherwise.
int wheelNotch(int angleDeltaY);

// Beeps (and counts the beeps, so that tests can see a refused key or value).
void beep();
int beepCount();

}  // namespace pel::controls
