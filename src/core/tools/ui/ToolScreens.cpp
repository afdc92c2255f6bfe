#include "core/tools/ui/ToolScreens.h"

#include "core/dm/DM.h"
#include "core/startup/DataPaths.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/EditScreenLock.h"
#include "core/tools/ui/TReIndex.h"
#include "core/tools/ui/TdataBackUpB.h"

#include <QFileInfo>

namespace pel::core {

int openTdataBackUpB(QWidget* parent) {
    TDM& dm = DM();
    HeadMBackupStore store(dm.HM());
    TdataBackUpB f(dm.state().DataPathName, dm.state().ProgramDir, store, parent);
    return f.exec() == QDialog::Accepted ? 1 : 0;
}

int runTReIndex(QWidget* parent) {
    TDM& dm = DM();
    // Nobody enters vouchers or changes the year while its files are rebuilt (a folder that is
    // not there has nobody to wait for).
    const QString folder = resolveDataPath(dm.state().DataPathName, dm.state().ProgramDir);
    EditLock hold;
    if (QFileInfo(folder).isDir() && !takeEditLock(hold, folder, EditHold::Exclusive, parent)) return 0;
    TReIndex f(parent);
    f.dataFolder = folder;
    f.workFolder = dm.state().WorkPath;
    f.closeData = [&dm] { dm.closeData(); };
    // The data module binds the resolved folder; the menu keeps the path as stored (its title
    // shows it, the settings hold it).
    f.reopenData = [&dm] {
        const QString stored = dm.state().DataPathName;
        dm.DataPath();
        dm.state().DataPathName = stored;
    };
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
