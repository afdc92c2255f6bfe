/*
 * Installs the menu's department check and registers the Thead year-settings screen under its
 * class name.
 */
#include "core/settings/ui/RegisterScreens.h"

#include "core/deptsel/ui/BumonChkDM.h"
#include "core/dm/DM.h"
#include "core/settings/ui/U_head.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/EditScreenLock.h"

#include <QApplication>

namespace pel::core {

void registerDeptselScreens() {
    setBumonChk([](int code, bool Bchk) { return BumonChk(DM(), code, Bchk, QApplication::activeWindow()); });
    ScreenRegistry::add(QStringLiteral("Thead"), [](const ScreenContext& c) {
        Thead screen(DM(), c.parent);
        // Returns 0 without showing the screen when holdEditLock refuses the data folder, and 1
        // once the modal dialog has closed.
        if (!holdEditLock(&screen, DM().AAA())) return 0;
        screen.exec();
        return 1;
    });
}

}  // namespace pel::core
