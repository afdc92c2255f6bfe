/*
 * Runs one migration step under the wait cursor and turns its refusals and database errors into an
 * error box.
 */
#include "migration/ui/MigrationRun.h"

#include "journal/tools/ToolError.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"

#include <QApplication>

namespace pel::migration {

bool runStep(QWidget* parent, const std::function<void()>& run)
{
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        run();
    } catch (const journal::ToolError& e) {
        error = e.message();
    } catch (const db::DbError& e) {
        error = e.message();
    }
    // Restored before the box appears, so the box shows the normal cursor.
    QApplication::restoreOverrideCursor();
    if (error.isEmpty()) return true;
    ui::Prompt::error(error, parent);
    return false;
}

}  // namespace pel::migration
