// The screens of the later subsystems, registered by class name for the main menu
// (pel::core::ScreenRegistry). A subsystem adds its registration call here when its screens land;
// until then the menu answers their commands with a one-line notice.
#include "books/ui/TotalsScreens.h"
#include "core/settings/ui/RegisterScreens.h"
#include "books/ui/TrialBalanceScreen.h"
#include "core/startup/ScreenRegistry.h"
#include "engine/ui/PeriodDialogs.h"
#include "core/tools/ui/ToolScreens.h"
#include "journal/ui/JournalScreens.h"
#include "masters/ui/MasterScreens.h"
#include "statements/ui/StatementScreens.h"

namespace pel::app {

void registerScreens() {
    pel::core::registerDeptselScreens();  // BumonChk, Thead
    pel::core::registerToolScreens();     // TdataBackUpB, TReIndex
    pel::masters::registerMasterScreens();  // TBumonM, Tanbunsette
    pel::journal::registerJournalScreens();  // TInput3
    pel::statements::registerStatementScreens();  // Tsyohizei, Tsyohizei2
    pel::books::registerBookScreens();  // the trial balance's breakdown screens
    pel::engine::registerPeriodScreens();  // kikan, kikan1B, kikan3C, kikanD
    pel::books::registerTrialBalanceScreen();     // Tshisanhyou1
}

}  // namespace pel::app
