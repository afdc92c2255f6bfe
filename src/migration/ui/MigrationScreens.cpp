#include "migration/ui/MigrationScreens.h"

#include "core/dm/DM.h"
#include "core/startup/ScreenRegistry.h"
#include "engine/Calc1.h"
#include "migration/ui/TShinnendo.h"

namespace pel::migration {

void registerMigrationScreens() {
    core::ScreenRegistry::add(QStringLiteral("TShinnendo"), [](const core::ScreenContext& c) {
        TShinnendo f(core::DM(), engine::Calc1(), c.parent);
        return f.exec() == QDialog::Accepted ? 1 : 0;
    });
}

}  // namespace pel::migration
