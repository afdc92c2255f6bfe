#pragma once
// How the migration screens run a step: with the wait cursor; a refusal (journal::ToolError) or
// a database error is shown as an error box and answers false.
#include <functional>

class QWidget;

namespace pel::migration {

bool runStep(QWidget* parent, const std::function<void()>& run);

}  // namespace pel::migration
