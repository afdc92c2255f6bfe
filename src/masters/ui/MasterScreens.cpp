#include "masters/ui/MasterScreens.h"

#include "core/dm/DM.h"
#include "core/startup/DataLock.h"
#include "core/startup/InstallSettings.h"
#include "masters/chart/ChartTemplate.h"
#include "core/startup/ScreenRegistry.h"
#include "masters/ui/TBumonM.h"
#include "masters/ui/Tanbunsette.h"
#include "masters/ui/Tkamoku_Pelm.h"
#include "core/startup/ui/EditScreenLock.h"
#include "platform/db/Database.h"

namespace pel::masters {

void registerMasterScreens() {
    core::ScreenRegistry::add(QStringLiteral("TBumonM"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        core::SharedState& st = dm.state();
        const bool locked = st.LockFlg == 1 || st.MirudakeFlg == 1 || dm.AAA().isReadOnly();
        QString templateUrl;
        try {
            templateUrl = core::readSetting(dm.HM(), QString::fromLatin1(chart::TemplateUrlSetting));
        } catch (const db::DbError&) {
            // No settings database: no template server.
        }
        TBumonM screen(dm.AAA(), dm.WWW().folder(), st.ProgramDir, st.HeadPM1, st.NaitoriMode, locked, c.parent,
                       templateUrl);
        screen.exec();
        return screen.flg ? 1 : 0;
    });
    core::ScreenRegistry::add(QStringLiteral("Tanbunsette"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        core::SharedState& st = dm.state();
        const bool locked = st.LockFlg == 1 || st.MirudakeFlg == 1 || dm.AAA().isReadOnly();
        Tanbunsette screen(dm.AAA(), st.DataPathName, st.ProgramDir, locked, c.parent);
        screen.exec();
        return 1;
    });
    // 活動区分資金科目の設定: a view-only login or a locked folder opens it read-only.
    core::ScreenRegistry::add(QStringLiteral("Tkamoku_Pelm"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        core::SharedState& st = dm.state();
        const bool locked = st.LockFlg == 1 || st.MirudakeFlg == 1 || dm.AAA().isReadOnly();
        Tkamoku_Pelm screen(dm.AAA(), st.ProgramDir, locked, c.parent);
        if (!locked && !core::holdEditLock(&screen, dm.AAA())) return 0;
        screen.exec();
        return 1;
    });
}

}  // namespace pel::masters
