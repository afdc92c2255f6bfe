#include "migration/ui/ConvertScreens.h"

#include "core/dm/DM.h"
#include "core/startup/ui/EditScreenLock.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "migration/ui/TConvert.h"
#include "platform/db/Database.h"

#include <QDir>

namespace pel::migration {

void registerConvertScreens()
{
    core::ScreenRegistry::add(QStringLiteral("TConvert"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        core::SharedState& st = dm.state();
        // The conversion replaces the year's chart and journal from the older program's files:
        // it has the year to itself, taken before the screen checks its links.
        core::EditLock hold;
        const bool locked = st.LockFlg == 1 || st.MirudakeFlg == 1 || dm.AAA().isReadOnly();
        if (!locked && !core::takeEditLock(hold, dm.AAA().folder(), core::EditHold::Exclusive, c.parent)) return 0;
        TConvert screen(dm.AAA(), dm.WWW(), st, QDir(st.ProgramDir).filePath(QStringLiteral("Conv")), c.parent);
        screen.exec();
        return 1;
    });
}

}  // namespace pel::migration
