// The screens of the later subsystems, registered by class name for the main menu
// (pel::core::ScreenRegistry). A subsystem adds its registration call here when its screens land;
// until then the menu answers their commands with a one-line notice.
#include "app/Screens.h"

#include "books/ui/Tbumonbetu.h"
#include "books/ui/TotalsScreens.h"
#include "core/settings/ui/RegisterScreens.h"
#include "books/ui/TrialBalanceScreen.h"
#include "books/ui/Tmotocyou.h"
#include "books/ui/Ttukibetu.h"
#include "engine/ui/PeriodScreens.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/tools/ui/ToolScreens.h"
#include "journal/ui/JournalScreens.h"
#include "masters/ui/MasterScreens.h"
#include "migration/ui/TransferScreens.h"
#include "migration/ui/MigrationScreens.h"
#include "migration/ui/ConvertScreens.h"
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
    pel::migration::registerTransferScreens();  // TBumonInOut, TLinkD
    pel::migration::registerMigrationScreens();  // TShinnendo, Tkurikoshi, Tzenjitu
    pel::migration::registerConvertScreens();  // TConvert
    pel::books::registerLedgerScreens();          // Tmotocyou
    pel::books::registerMonthlyScreen();          // Ttukibetu
    pel::books::registerBreakdownScreen();        // Tbumonbetu
}

}  // namespace pel::app
