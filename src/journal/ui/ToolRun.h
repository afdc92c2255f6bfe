#pragma once
// How the tool screens run a task: with the wait cursor; a refusal (ToolError), a database error
// (a locked year, a failed write) or a stop through the progress is shown and answers false.
#include <functional>

class QWidget;

namespace pel::journal {

bool runTool(QWidget* parent, const std::function<void()>& task);

}  // namespace pel::journal
