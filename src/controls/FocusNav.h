#pragma once
// Keyboard navigation shared by the entry controls: Enter, Up, Down and the wheel move the focus
// along the form's tab order, or to an explicit target when that can take the focus now.
#include <QString>

class QSpinBox;
class QWidget;

namespace pel::controls {

// True when w exists, is visible and enabled and accepts the focus from the keyboard.
bool canTakeFocus(const QWidget* w);

// Moves the focus from `from` to the next (or previous) control in its window's tab order.
void focusNeighbour(QWidget* from, bool next);

// A wheel notch of exactly one step (angle delta +-120): +1 forward, -1 backward, 0 otherwise.
int wheelNotch(int angleDeltaY);

// Short fields whose value is typed anew as a whole (the year, month and day of a date; a QLineEdit
// or a spin box): whenever the cursor arrives in one, by Enter, by the program or by Tab, its text
// is selected, so that the digits typed replace the value instead of being refused at the field's
// length. A click keeps the caret where it was put; coming back from another window or a message
// box is no arrival.
void selectOnEntry(QWidget* field);
// Puts the cursor in `field` and selects its text, also when the cursor is in it already (a field
// whose text the program has just replaced).
void enterField(QWidget* field);
// The year, month or day of a date typed in a dialog: a spin box over lo..hi, selected on entry.
// Enter moves on to the next field (year → month → day → the field after the date); it never
// presses the dialog's default button, so a command runs only once the whole date is typed.
QSpinBox* dateSpin(QWidget* parent, int lo, int hi, const QString& name = {});

// The keyboard rule every window follows, watched for the whole program (installed once; the
// shared controls install it when they are made, the program at its start):
// - Enter on a focused push button presses it, as Space does;
// - Ctrl+Tab and Ctrl+Shift+Tab leave any grid or list for the next (previous) control, and so
//   do Tab from a grid's last cell and Shift+Tab from its first where Tab moves between cells;
//   a cell being typed is written first (a refused value keeps the cursor on its cell).
void installKeyboardRule();

// Beeps (and counts the beeps, so that tests can see a refused key or value).
void beep();
int beepCount();

}  // namespace pel::controls
