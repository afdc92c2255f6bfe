/*
 * Runs a tool task under the wait cursor. A ToolError, DbError or Cancelled becomes a prompt and a
 * false result; any other exception passes on.
 */
#include "journal/ui/ToolRun.h"

#include "journal/tools/ToolError.h"
#include "platform/db/DbError.h"
#include "platform/text/Progress.h"
#include "platform/ui/Prompt.h"

#include <QApplication>

namespace pel::journal {

bool runTool(QWidget* parent, const std::function<void()>& task)
{
    // The guard's destructor runs while the exception unwinds, before the handler runs, so the
    // cursor is back before any prompt shows.
    struct WaitCursor {
        WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    };
    QString error, notice;
    try {
        WaitCursor wait;
        task();
        return true;
    } catch (const ToolError& e) {
        error = e.message();
    } catch (const db::DbError& e) {
        error = e.message();
    } catch (const Cancelled&) {
        notice = cancelledMessage();
    }
    // A cancel leaves error empty, so it gets the plain notice instead.
    if (!error.isEmpty()) ui::Prompt::error(error, parent);
    else ui::Prompt::show(notice, parent);
    return false;
}

}  // namespace pel::journal
