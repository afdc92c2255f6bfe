#pragma once
// The report layer reports long work (preparing, exporting, printing many pages) through the
// program's one progress interface; pel::ui::DialogProgress shows it as a dialog.
#include "platform/text/Progress.h"

namespace pel::report {
using pel::cancelledMessage;
using pel::Progress;
}  // namespace pel::report
