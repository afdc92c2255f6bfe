#pragma once
// Controls that a clerk working by keys must be able to reach and use as a mouse user does, on the
// keyboard rule of FocusNav:
// - a label that acts on a double click (a help text) is reached by Tab and acts on Space or Enter;
// - a list whose choice reloads the screen (a department, an account) changes only by a deliberate
//   choice: Alt+Down, F4 or Space opens it and Enter in it chooses; the arrows, the wheel and typed
//   letters on the closed list change nothing, so that passing over it never reloads the screen.
#include <functional>

class QComboBox;
class QLabel;
class QWidget;

namespace pel::controls {

// `label` acts (runs `act`) on a double click, and on Space or Enter once Tab has put the cursor
// on it; it is painted kFocusColor while it has the cursor. A click does not take the cursor.
void actAsButton(QLabel* label, std::function<void()> act);

// `list` changes its choice only through its opened list (see above).
void chooseDeliberately(QComboBox* list);

// Enter in `field` (a one-line field of a dialog, the first of a range) moves on to the next
// control in the Tab order, as Enter in a date does: it never runs the dialog's command before the
// rest is typed.
void enterMovesOn(QWidget* field);

}  // namespace pel::controls
