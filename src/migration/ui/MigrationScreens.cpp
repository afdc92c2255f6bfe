#include "migration/ui/MigrationScreens.h"

#include "core/deptsel/ui/BumonChkDM.h"
#include "core/dm/DM.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/EditScreenLock.h"
#include "core/startup/ui/U_main.h"
#include "engine/Calc1.h"
#include "migration/ui/TShinnendo.h"
#include "migration/ui/Tkurikoshi.h"
#include "migration/ui/Tzenjitu.h"
#include "platform/db/Database.h"

#include <QDir>

namespace pel::migration {

namespace {

// The department under the main menu's cursor becomes current, without asking for the members of
// a total department.
void takeMenuDepartment(const core::ScreenContext& c) {
    core::TDM& dm = core::DM();
    if (auto* menu = qobject_cast<core::Tmain*>(c.parent))
        core::selectBumon(dm.AAA(), dm.state(), menu->cursorBumonCode(), false, 0, c.parent);
}

bool folderLocked() {
    core::TDM& dm = core::DM();
    const core::SharedState& st = dm.state();
    return st.LockFlg == 1 || st.MirudakeFlg == 1 || dm.AAA().isReadOnly();
}

}  // namespace

void registerMigrationScreens() {
    core::ScreenRegistry::add(QStringLiteral("TShinnendo"), [](const core::ScreenContext& c) {
        TShinnendo f(core::DM(), engine::Calc1(), c.parent);
        // The old year is held against voucher entry and the other year-wide commands; what
        // opens the folder at all is refused by the run itself.
        if (!core::holdEditLock(&f, core::DM().AAA())) return 0;
        return f.exec() == QDialog::Accepted ? 1 : 0;
    });
    // The openings and the prior year's actuals are the year's, as the budget is: nobody enters
    // vouchers against them or edits them meanwhile. The hold comes before the department is
    // made current, so that a refusal changes nothing.
    core::ScreenRegistry::add(QStringLiteral("Tkurikoshi"), [](const core::ScreenContext& c) {
        core::EditLock hold;
        if (!folderLocked() && !core::takeEditLock(hold, core::DM().AAA().folder(), core::EditHold::Exclusive, c.parent))
            return 0;
        takeMenuDepartment(c);
        Tkurikoshi screen(core::DM(), folderLocked(), c.parent);
        screen.setWindowState(Qt::WindowMaximized);
        screen.exec();
        QDir::setCurrent(core::DM().state().ProgramDir);
        return 1;
    });
    core::ScreenRegistry::add(QStringLiteral("Tzenjitu"), [](const core::ScreenContext& c) {
        core::EditLock hold;
        if (!folderLocked() && !core::takeEditLock(hold, core::DM().AAA().folder(), core::EditHold::Exclusive, c.parent))
            return 0;
        takeMenuDepartment(c);
        Tzenjitu screen(core::DM(), folderLocked(), c.parent);
        screen.setWindowState(Qt::WindowMaximized);
        screen.exec();
        QDir::setCurrent(core::DM().state().ProgramDir);
        return 1;
    });
}

}  // namespace pel::migration
