#include "journal/ui/JournalScreens.h"

#include "core/dm/DM.h"
#include "core/deptsel/BumonChk.h"
#include "core/dm/ScopedFlag.h"
#include "core/startup/ScreenRegistry.h"
#include "core/startup/ui/EditScreenLock.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/TInput3Pform.h"
#include "journal/ui/ToolScreens.h"
#include "platform/db/Database.h"

#include <QLineEdit>

namespace pel::journal {

void registerJournalScreens()
{
    registerToolScreens();
    core::ScreenRegistry::add(QStringLiteral("TInput3"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        core::SharedState& st = dm.state();
        TInput3 screen(dm.AAA(), dm.WWW(), dm.HM(), st, c.parent);
        screen.setDeptCheck([&dm, &screen](int code, bool inputOnly) {
            // The header and the lines choose one department: no member dialog.
            core::ScopedFlag quiet(dm.heigouShow, 1);
            return core::BumonChk(dm, code, inputOnly, &screen);
        });
        screen.refreshChartCopy = [&dm] { dm.WkamokuCopy(); };
        screen.refreshSubAccountCopy = [&dm] { dm.WkhojoCopy(); };
        screen.openSubScreen = [&dm, &screen](const QString& command) {
            openVoucherPrint(dm, command, screen.numberField()->text(), &screen);
        };
        connectAuxTasks(screen, dm.AAA(), dm.WWW(), dm.HM(), st);
        // The entry screen writes the year's journal: it holds the editing lock while open.
        if (st.LockFlg != 1 && !core::holdEditLock(&screen, dm.AAA())) return 0;
        screen.exec();
        return 1;
    });
}

int openVoucherCorrection(int sno, QWidget* parent)
{
    core::SharedState& st = core::DM().state();
    st.DenpyoFlg = 0;
    st.OpenDenpyoNo = QString::number(sno);
    return core::ScreenRegistry::open(QStringLiteral("TInput3"), parent);
}

}  // namespace pel::journal
