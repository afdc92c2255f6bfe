// 勘定科目設定 of the main menu opens the chart editor (not the notice of a missing screen), and its
// close pushes the chart into the copies of the year's departments.
#include "core/startup/StartupFixture.h"

#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "masters/ui/MasterScreens.h"
#include "masters/ui/Tkamoku.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QPushButton>

using namespace pel;
using namespace startup_test;

// Sets up a program folder whose 2024 data folder has the extra account 41010 and points headM's
// PathName1 at it. It then logs in, runs startup, registers the master screens and runs the
// BtnKamoku command. The modal hook records that Tkamoku opened and closes it. The registry's
// missing-screen notice must not appear, and the close must have pushed 41010 into the department
// copies.
TEST(Tkamoku, MainMenuCommandOpensTheEditorOnTheYear) {
    ProgramFolder prog;
    makeDataFolder(prog.dir + QStringLiteral("/2024"));
    {
        db::Database d;
        d.open(prog.dir + QStringLiteral("/2024"));
        d.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES ('41010', '授業料', 0, 2, 1)"));
    }
    // PathName1 is relative, '2024/', so the year folder is found under the program folder.
    prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
    core::ScopedDM dm(prog.dir);
    ui::ScopedScript start;
    LoginAs login(kDefaultPassword);
    core::Tmain w(*dm);
    w.startSequence();
    masters::registerMasterScreens();

    ui::ScopedScript script;
    bool opened = false;
    onModal<masters::Tkamoku>([&](masters::Tkamoku* d) {
        opened = true;
        EXPECT_TRUE(d->windowTitle().startsWith(QStringLiteral("データパス名【")));
        d->CloseButton->click();
    });
    w.runCommand("BtnKamoku");
    EXPECT_TRUE(opened);
    EXPECT_FALSE(script->texts().contains(core::ScreenRegistry::notice(QStringLiteral("Tkamoku"))));
    const int departments = dm->AAA().scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON")).toInt();
    // The count is compared to the number of BUMON rows, so the check holds whatever the number of
    // departments in the fixture.
    EXPECT_EQ(dm->AAA().scalar(QStringLiteral("SELECT COUNT(*) FROM Mkamoku WHERE code = '41010'")).toInt(), departments + 2);
}
