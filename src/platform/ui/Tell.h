#pragma once
// Shows the messages that logic handed back, through Prompt (show, info, warning or error).
#include "platform/ui/Message.h"

class QWidget;

namespace pel::ui {

void tell(const Message& m, QWidget* parent = nullptr);
// One after the other, in order.
void tell(const Messages& ms, QWidget* parent = nullptr);

}  // namespace pel::ui
