#include "journal/ui/JournalScreens.h"

#include "core/dm/DM.h"
#include "core/deptsel/ui/BumonChkDM.h"
#include "core/dm/ScopedFlag.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/EditScreenLock.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/TInput3Pform.h"
#include "journal/ui/Tinput4.h"
#include "journal/ui/ToolScreens.h"
#include "platform/db/Database.h"

#include <QLineEdit>

namespace pel::journal {

void registerJournalScreens()
{
    registerToolScreens();
    // The entry screen as the menu and the cash book open it.
    auto prepareEntry = [](core::TDM& dm, TInput3& screen) {
        screen.setDeptCheck([&dm, &screen](int code, bool inputOnly) {
            // The header and the lines choose one department: no member dialog.
            core::ScopedFlag quiet(dm.heigouShow, 1);
            return core::BumonChk(dm, code, inputOnly, &screen);
        });
        screen.refreshChartCopy = [&dm] { dm.WkamokuCopy(); };
        screen.refreshSubAccountCopy = [&dm] { dm.WkhojoCopy(); };
        // The print buttons first: the auxiliary tasks take their own command and pass the rest on.
        screen.openSubScreen = [&dm, &screen](const QString& command) {
            openVoucherPrint(dm, command, screen.numberField()->text(), &screen);
        };
        connectAuxTasks(screen, dm.AAA(), dm.WWW(), dm.HM(), dm.state());
    };
    core::ScreenRegistry::add(QStringLiteral("TInput3"), [prepareEntry](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        core::SharedState& st = dm.state();
        TInput3 screen(dm.AAA(), dm.WWW(), dm.HM(), st, c.parent);
        prepareEntry(dm, screen);
        // The entry screen writes the year's journal: it holds the editing lock while open, shared
        // with the other clerks entering vouchers, refused while a command changes the year.
        if (st.LockFlg != 1 && !core::holdEditLock(&screen, dm.AAA(), core::EditHold::Shared)) return 0;
        screen.exec();
        return 1;
    });
    core::ScreenRegistry::add(QStringLiteral("Tinput4"), [prepareEntry](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        core::SharedState& st = dm.state();
        Tinput4 screen(dm.AAA(), dm.WWW(), dm.HM(), st, c.parent);
        screen.deptCheck = [&dm, &screen](int code, bool inputOnly) {
            core::ScopedFlag quiet(dm.heigouShow, 1);
            return core::BumonChk(dm, code, inputOnly, &screen);
        };
        screen.refreshChartCopy = [&dm] {
            dm.WkamokuCopy();
            dm.WkhojoCopy();
        };
        // 振替仕訳画面へ: the entry screen inside the book, under the book's editing lock.
        screen.openEntry = [&dm, &st, &screen, prepareEntry] {
            TInput3 entry(dm.AAA(), dm.WWW(), dm.HM(), st, &screen);
            prepareEntry(dm, entry);
            entry.exec();
        };
        if (st.LockFlg != 1 && !core::holdEditLock(&screen, dm.AAA(), core::EditHold::Shared)) return 0;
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
