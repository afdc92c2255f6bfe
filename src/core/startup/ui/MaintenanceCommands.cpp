/*
 * Puts a yes/no question before each of the two maintenance commands. A no returns at once; a
 * failed Outcome has its message told to the clerk.
 */
#include "core/startup/ui/MaintenanceCommands.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/Tell.h"

namespace pel::core {

bool runVersionUp(const MaintenanceAddresses& a, const QString& programDir, QWidget* parent) {
    if (!ui::Prompt::yesNo(kAskVersionUp, parent, ui::Icon::Information)) return false;
    // The Outcome is false on failure; only then is its message shown.
    const ui::Outcome o = versionUp(a, programDir);
    if (!o) ui::tell(o.message, parent);
    return bool(o);
}

void runRemoteMaintenance(const MaintenanceAddresses& a, const QString& programDir, QWidget* parent) {
    if (!ui::Prompt::yesNo(kAskRemoteMaintenance, parent, ui::Icon::Information)) return;
    if (const ui::Outcome o = remoteMaintenance(a, programDir); !o) ui::tell(o.message, parent);
}

}  // namespace pel::core
