#include "masters/ui/MasterScreens.h"

#include "core/deptsel/DepartmentReader.h"
#include "core/dm/DM.h"
#include "core/startup/DataLock.h"
#include "core/startup/InstallSettings.h"
#include "masters/chart/ChartTemplate.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "masters/ui/TBumonM.h"
#include "masters/ui/Tanbunsette.h"
#include "masters/ui/THojokamoku.h"
#include "masters/ui/Tkamoku.h"
#include "masters/ui/Tkamoku_Pelm.h"
#include "core/startup/ui/EditScreenLock.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <algorithm>

namespace pel::masters {

namespace {

// 勘定科目の設定: on the data folder with the push on close, or on a template folder given by the
// department screen. A view-only login or a locked folder opens it read-only.
int openChartEditor(const core::ScreenContext& c) {
    core::TDM& dm = core::DM();
    core::SharedState& st = dm.state();
    const ChartEditorOptions options = c.options.get<ChartEditorOptions>();
    TkamokuContext ctx;
    ctx.programDir = st.ProgramDir;
    ctx.taxMethod = st.SyohizeiMode;
    ctx.work = &dm.WWW();
    if (!options.templateDir.isEmpty()) {
        db::Database tpl;
        try {
            tpl.open(options.templateDir, db::OpenOptions{.create = false});
        } catch (const db::DbError& e) {
            ui::Prompt::error(e.message(), c.parent);
            return 0;
        }
        ctx.templateMode = true;
        ctx.folder = options.templateDir;
        Tkamoku screen(tpl, ctx, c.parent);
        screen.exec();
        return 1;
    }
    ctx.folder = st.DataPathName;
    ctx.hm = &dm.HM();
    ctx.locked = st.LockFlg == 1 || st.MirudakeFlg == 1 || dm.AAA().isReadOnly();
    ctx.bumonCount = std::max(st.BumonCount, core::DepartmentReader(dm.AAA()).highestCode());
    // The work copy is refreshed for department 1 and the current department restored.
    ctx.refreshWorkCopy = [&dm, &st] {
        const QString code = st.CurBumonCode;
        const int no = st.CurBumonNo;
        st.CurBumonCode = QStringLiteral("1");
        st.CurBumonNo = 1;
        try {
            dm.WkamokuCopy();
        } catch (...) {
            st.CurBumonCode = code;
            st.CurBumonNo = no;
            throw;
        }
        st.CurBumonCode = code;
        st.CurBumonNo = no;
    };
    const bool locked = ctx.locked;
    ctx.openDepartmentNames = [&dm, &st, locked](const QString& code, QWidget* parent) {
        Tkamoku_hojo names(dm.AAA(), st, parent, locked);
        names.kamoku_CD = code;
        names.exec();
    };
    Tkamoku screen(dm.AAA(), ctx, c.parent);
    if (!locked && !core::holdEditLock(&screen, dm.AAA())) return 0;
    screen.exec();
    return 1;
}

}  // namespace

void registerMasterScreens() {
    core::ScreenRegistry::add(QStringLiteral("Tkamoku"), openChartEditor);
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
        // Inserting or deleting a department renumbers every department's rows under the clerks'
        // loaded vouchers: the year is this screen's alone while it is open.
        if (!locked && !core::holdEditLock(&screen, dm.AAA())) return 0;
        screen.exec();
        return screen.flg ? 1 : 0;
    });
    core::ScreenRegistry::add(QStringLiteral("Tanbunsette"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        core::SharedState& st = dm.state();
        const bool locked = st.LockFlg == 1 || st.MirudakeFlg == 1 || dm.AAA().isReadOnly();
        Tanbunsette screen(dm.AAA(), st.DataPathName, st.ProgramDir, locked, c.parent);
        if (!locked && !core::holdEditLock(&screen, dm.AAA())) return 0;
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
