/*
 * Registers the two data-transfer screens under their names with the screen registry. Each factory
 * builds its dialog from the shared data module. The factories return 0 when the edit lock is not
 * obtained, and otherwise 1, or for TBumonInOut the dialog's accepted state.
 */
#include "migration/ui/TransferScreens.h"

#include "core/dm/DM.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/EditScreenLock.h"
#include "migration/ui/TBumonInOut.h"
#include "migration/ui/TLinkD.h"
#include "platform/db/Database.h"

namespace pel::migration {

void registerTransferScreens()
{
    core::ScreenRegistry::add(QStringLiteral("TBumonInOut"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        TBumonInOut screen(dm.AAA(), dm.HM(), dm.state(), c.parent);
        // Without the edit lock the screen is never shown.
        if (!core::holdEditLock(&screen, dm.AAA())) return 0;
        return screen.exec() == QDialog::Accepted ? 1 : 0;
    });
    core::ScreenRegistry::add(QStringLiteral("TLinkD"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        const core::SharedState& st = dm.state();
        // The import adds accounts and vouchers to the year: it has the year to itself, taken
        // before the screen prepares its tables.
        core::EditLock hold;
        // Locked, view-only or read-only years open without a lock; otherwise hold keeps the
        // exclusive lock until this lambda returns, after the dialog closes.
        const bool locked = st.LockFlg == 1 || st.MirudakeFlg == 1 || dm.AAA().isReadOnly();
        if (!locked && !core::takeEditLock(hold, dm.AAA().folder(), core::EditHold::Exclusive, c.parent)) return 0;
        TLinkD screen(dm.AAA(), dm.WWW(), dm.HM(), dm.state(), c.parent);
        screen.exec();
        // Returns 1 whether the dialog was accepted or cancelled.
        return 1;
    });
}

}  // namespace pel::migration
