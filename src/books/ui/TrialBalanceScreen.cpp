/*
 * Registers the trial balance as Tshisanhyou1 and runs it modally. Its period button opens kikan1B
 * again, and once the screen closes, kikan1B's comparison panel is hidden.
 */
#include "books/ui/TrialBalanceScreen.h"

#include "books/ui/Tshisanhyou1.h"
#include "engine/ui/Tkikan1B.h"
#include "core/startup/ui/ScreenRegistry.h"

namespace pel::books {

void registerTrialBalanceScreen()
{
    Tshisanhyou1::setPeriodChange([](QWidget*) { pel::engine::kikan1B().showModal(); });
    pel::core::ScreenRegistry::add(QStringLiteral("Tshisanhyou1"), [](const pel::core::ScreenContext& c) {
        Tshisanhyou1 s(c.parent);
        s.exec();
        pel::engine::kikan1B().setComparisonVisible(false);
        return 0;
    });
}

}  // namespace pel::books
