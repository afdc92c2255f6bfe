#include "migration/ui/TransferScreens.h"

#include "core/dm/DM.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/EditScreenLock.h"
#include "migration/ui/TBumonInOut.h"
#include "migration/ui/TLinkD.h"

namespace pel::migration {

void registerTransferScreens()
{
    core::ScreenRegistry::add(QStringLiteral("TBumonInOut"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        TBumonInOut screen(dm.AAA(), dm.HM(), dm.state(), c.parent);
        if (!core::holdEditLock(&screen, dm.AAA())) return 0;
        return screen.exec() == QDialog::Accepted ? 1 : 0;
    });
    core::ScreenRegistry::add(QStringLiteral("TLinkD"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        TLinkD screen(dm.AAA(), dm.WWW(), dm.HM(), dm.state(), c.parent);
        screen.exec();
        return 1;
    });
}

}  // namespace pel::migration
