#pragma once
// Shows the messages that logic handed back, through Prompt (show, info, warning or error).
#include "platform/ui/Message.h"

class QWidget;

namespace pel::ui {

void tell(const Message& m, QWidget* parent = nullptr);
// One after the other, in order.
void tell(const Messages& ms, QWidget* parent = nullptr);

// Runs step(notes), a logic step that notes what the user is to read as it goes, and shows the
// notes in order: also when the step then raises, so that they come before the caller's error
// box, as they would have had the step shown them itself. The exception goes on.
template <class Step>
void tellAsItGoes(QWidget* parent, Step&& step) {
    Messages notes;
    try {
        step(notes);
    } catch (...) {
        tell(notes, parent);
        throw;
    }
    tell(notes, parent);
}

}  // namespace pel::ui
