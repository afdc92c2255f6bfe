#include "statements/ui/StatementScreens.h"

#include "engine/ui/WorkJournalReady.h"
#include "core/dm/DM.h"
#include "core/dm/ScopedFlag.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/EditScreenLock.h"
#include "statements/ui/TkatudoShikin.h"
#include "statements/ui/Tkariiremeisai.h"
#include "statements/ui/Tkessansyo1.h"
#include "statements/ui/Tkihonmeisai.h"
#include "statements/ui/Tkoteimeisai.h"
#include "statements/ui/Tzaisan.h"
#include "statements/ui/U_syohizei.h"
#include "statements/ui/U_syohizei2.h"
#include "statements/ui/Tyosan.h"
#include "statements/ui/TyosanPForm.h"
#include "statements/ui/TyosanPForm2.h"
#include "statements/budget/RevisedBudgetPrint.h"

namespace pel::statements {

void registerStatementScreens()
{
    core::ScreenRegistry::add(QStringLiteral("Tkessansyo1"), [](const core::ScreenContext& c) {
        Tkessansyo1 d(c.parent);
        d.exec();
        return 0;
    });
    core::ScreenRegistry::add(QStringLiteral("Tyosan"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        const core::SharedState& st = dm.state();
        // No member choice is asked when the department changes on the screen.
        core::ScopedFlag heigou(dm.heigouShow, 1);
        const bool locked = st.LockFlg == 1 || st.MirudakeFlg == 1;
        Tyosan d(dm, locked, c.parent);
        // The budget is the year's: nobody enters vouchers against it or edits it meanwhile.
        if (!locked && !core::holdEditLock(&d, dm.AAA())) return 0;
        d.exec();
        return 1;
    });
    // The budget screen's prints, opened on the statement of its active tab (0 to 3).
    core::ScreenRegistry::add(QStringLiteral("TyosanPForm"), [](const core::ScreenContext& c) {
        TyosanPForm d(c.parent);
        d.setStatement(c.options.get<int>());
        d.exec();
        return 0;
    });
    core::ScreenRegistry::add(QStringLiteral("TyosanPForm2"), [](const core::ScreenContext& c) {
        TyosanPForm2 d(c.parent);
        // The activity tabs (0, 2) open the activity statement, the funds tabs (1, 3) the funds one.
        d.setStatement(c.options.get<int>() % 2 == 0 ? RevisedActivity : RevisedFunds);
        d.exec();
        return 0;
    });
    core::ScreenRegistry::add(QStringLiteral("TkatudoShikin"), [](const core::ScreenContext& c) {
        TkatudoShikin d(c.parent);
        d.exec();
        return 0;
    });
    core::ScreenRegistry::add(QStringLiteral("Tzaisan"), [](const core::ScreenContext& c) {
        Tzaisan d(c.parent);
        d.exec();
        return 0;
    });
    core::ScreenRegistry::add(QStringLiteral("Tkoteimeisai"), [](const core::ScreenContext& c) {
        Tkoteimeisai d(c.parent);
        d.exec();
        return 0;
    });
    // The schedules are built from the period's work journal when they open.
    core::ScreenRegistry::add(QStringLiteral("Tkariiremeisai"), [](const core::ScreenContext& c) {
        if (!engine::workJournalReady(c.parent)) return 0;
        Tkariiremeisai d(c.parent);
        d.exec();
        return 0;
    });
    core::ScreenRegistry::add(QStringLiteral("Tkihonmeisai"), [](const core::ScreenContext& c) {
        if (!engine::workJournalReady(c.parent)) return 0;
        Tkihonmeisai d(c.parent);
        d.exec();
        return 0;
    });
    core::ScreenRegistry::add(QStringLiteral("Tsyohizei"), [](const core::ScreenContext& c) {
        Tsyohizei d(c.parent);
        return d.exec() == QDialog::Accepted ? 1 : 0;
    });
    core::ScreenRegistry::add(QStringLiteral("Tsyohizei2"), [](const core::ScreenContext& c) {
        Tsyohizei2 d(c.parent);
        return d.exec() == QDialog::Accepted ? 1 : 0;
    });
}

}  // namespace pel::statements
