#include "core/tools/ui/ToolScreens.h"

#include "core/dm/DM.h"
#include "core/startup/ScreenRegistry.h"
#include "core/tools/ui/TReIndex.h"
#include "core/tools/ui/TdataBackUpB.h"

namespace pel::core {

int openTdataBackUpB(QWidget* parent) {
    TDM& dm = DM();
    HeadMBackupStore store(dm.HM());
    TdataBackUpB f(dm.state().DataPathName, dm.state().ProgramDir, store, parent);
    return f.exec() == QDialog::Accepted ? 1 : 0;
}

int runTReIndex(QWidget* parent) {
    TDM& dm = DM();
    TReIndex f(parent);
    f.dataFolder = dm.state().DataPathName;
    f.workFolder = dm.state().WorkPath;
    f.closeData = [&dm] { dm.closeData(); };
    f.reopenData = [&dm] { dm.DataPath(); };
    f.Work();
    return 1;
}

void registerToolScreens() {
    ScreenRegistry::add(QStringLiteral("TdataBackUpB"),
                        [](const ScreenContext& c) { return openTdataBackUpB(c.parent); });
    ScreenRegistry::add(QStringLiteral("TReIndex"),
                        [](const ScreenContext& c) { return runTReIndex(c.parent); });
}

}  // namespace pel::core
