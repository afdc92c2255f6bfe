/*
 * Routes each message to the Prompt call that matches its box kind, and a list of messages one by
 * one in order.
 */
#include "platform/ui/Tell.h"

#include "platform/ui/Prompt.h"

namespace pel::ui {

void tell(const Message& m, QWidget* parent) {
    switch (m.box) {
    case Message::Box::Plain: Prompt::show(m.text, parent); break;
    case Message::Box::Information: Prompt::info(m.text, parent); break;
    case Message::Box::Warning: Prompt::warning(m.text, parent); break;
    case Message::Box::Error: Prompt::error(m.text, parent); break;
    }
}

void tell(const Messages& ms, QWidget* parent) {
    for (const Message& m : ms) tell(m, parent);
}

}  // namespace pel::ui
