#pragma once
// Keyboard navigation shared by the entry controls: Enter, Up, Down and the wheel move the focus
// along the form's tab order, or to an explicit target when that can take the focus now.
#include <QColor>
#include <QString>

#include <functional>

class QSpinBox;
class QWidget;

namespace pel::controls {

// The colour of the field that has the cursor, on every screen.
inline const QColor kFocusColor{250, 190, 211};

// True when w exists, is visible and enabled and accepts the focus from the keyboard.
bool canTakeFocus(const QWidget* w);

// Moves the focus from `from` to the next (or previous) control in its window's tab order.
void focusNeighbour(QWidget* from, bool next);

// A wheel notch of exactly one step (angle delta +-120): +1 forward, -1 backward, 0 otherwise.
int wheelNotch(int angleDeltaY);

// Short fields whose value is typed anew as a whole (the year, month and day of a date, an amount,
// a code; a QLineEdit or a spin box): whenever the cursor arrives in one, by Enter, by the program,
// by Tab or by a click, its text is selected, so that the digits typed replace the value instead of
// being refused at the field's length or inserted where the mouse happened to land (a click that
// drags a selection keeps it). Coming back from another window or a message box is no arrival.
// The field is painted kFocusColor while it has the cursor.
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
// - Enter on a focused push button presses it, as Space does; Enter elsewhere never presses a
//   button merely because the cursor passed over it (no push button is a dialog's automatic
//   default: a screen that wants one names it with setDefault);
// - Ctrl+Tab and Ctrl+Shift+Tab leave any grid or list for the next (previous) control, and so
//   do Tab from a grid's last cell and Shift+Tab from its first where Tab moves between cells.
void installKeyboardRule();

// A panel of fields that works as one grid (a line per row, a field per cell): Ctrl+Tab and
// Ctrl+Shift+Tab leave it as a whole for the control after (before) it, as they leave a grid.
// `mayLeave`, when given, is asked first: false keeps the cursor where it is (the panel refused
// the value under the cursor and said why).
void keyboardGrid(QWidget* panel, std::function<bool()> mayLeave = {});

// Beeps (and counts the beeps, so that tests can see a refused key or value).
void beep();
int beepCount();

}  // namespace pel::controls
