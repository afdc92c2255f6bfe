/*
 * Wires the voucher tools into the program. The entry screen's 補助作業 command opens the auxiliary
 * tasks dialog for the voucher's department, and TkingakuCH is registered as a screen that runs
 * modally.
 */
#include "journal/ui/ToolScreens.h"

#include "core/dm/DM.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/TInput_Work2.h"
#include "journal/ui/TkingakuCH.h"

namespace pel::journal {

void connectAuxTasks(TInput3& screen, db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st)
{
    // The hook already there is captured, so other commands still reach it. If there was none,
    // they do nothing.
    auto previous = screen.openSubScreen;
    screen.openSubScreen = [previous, &screen, &aaa, &www, &hm, &st](const QString& command) {
        if (command != kAuxCommand) {
            if (previous) previous(command);
            return;
        }
        // The dialog gets the department code, number and name of the voucher open on the entry
        // screen.
        TInput_Work2 aux(aaa, www, hm, st, &screen);
        aux.aBID = screen.voucher().DenpyoBumonCode;
        aux.aBBID = screen.voucher().DenpyoBumonNo;
        aux.aBumonmei = screen.voucher().DenpyoBumonMei;
        aux.exec();
    };
}

void registerToolScreens()
{
    core::ScreenRegistry::add(QStringLiteral("TkingakuCH"), [](const core::ScreenContext& c) {
        TkingakuCH screen(core::DM().AAA(), c.parent);
        screen.exec();
        return 1;
    });
}

}  // namespace pel::journal
