#include "migration/ui/ConvertScreens.h"

#include "core/dm/DM.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "migration/ui/TConvert.h"

#include <QDir>

namespace pel::migration {

void registerConvertScreens()
{
    core::ScreenRegistry::add(QStringLiteral("TConvert"), [](const core::ScreenContext& c) {
        core::TDM& dm = core::DM();
        core::SharedState& st = dm.state();
        TConvert screen(dm.AAA(), dm.WWW(), st, QDir(st.ProgramDir).filePath(QStringLiteral("Conv")), c.parent);
        screen.exec();
        return 1;
    });
}

}  // namespace pel::migration
