// The main menu's 内訳表 opens the breakdown period dialog and, after its run, the breakdown screen.
#include "core/startup/StartupFixture.h"

#include "books/ui/Tbumonbetu.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "core/settings/ui/RegisterScreens.h"
#include "controls/TLibGrid.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/ui/PeriodScreens.h"
#include "engine/ui/Tkikan3C.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QAbstractItemModel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pel;
using namespace startup_test;

// Two runs of the 内訳表 command in order, キャンセル first and 実行 second; opened is shared by both, so
// the second expectation of 1 also shows that the cancelled run opened nothing.
TEST(Tbumonbetu, MainMenuOpensItAfterTheBreakdownDialogOnly)
{
    ProgramFolder prog;
    makeDataFolder(prog.dir + QStringLiteral("/2024"));
    prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
    auto dm = std::make_unique<core::ScopedDM>(prog.dir);
    auto w = startMenu(**dm);
    engine::TCalc1 calc1(**dm);
    engine::TCalc5 calc5(**dm);
    engine::TCalc1* previous1 = engine::installCalc1(&calc1);
    engine::TCalc5* previous5 = engine::installCalc5(&calc5);
    core::registerDeptselScreens();  // the department selection with its member dialog
    engine::registerPeriodScreens();
    books::registerBreakdownScreen();
    ui::ScopedScript script;

    // The command is run with department 0 located in the main menu, and the rest is meaningless
    // if it cannot be found.
    ASSERT_TRUE(w->locateBumon(0));
    struct Row {
        const char* name;
        bool run;
        int opened;
    };
    int opened = 0;
    QStringList titles;
    for (const Row& r : {Row{"キャンセル", false, 0}, Row{"実行", true, 1}}) {
        SCOPED_TRACE(r.name);
        // The department dialog is answered with BtnJikkou on both runs, so only the period
        // dialog's answer separates the two.
        peltest::onModal<core::Theigou>([](core::Theigou* d) { d->BtnJikkou->click(); });
        // The handler for the breakdown screen is queued from inside the period dialog's handler,
        // before its button is clicked, and only on the 実行 row.
        peltest::onModal<engine::Tkikan3C>([&](engine::Tkikan3C* d) {
            if (r.run)
                peltest::onModal<books::Tbumonbetu>([&](books::Tbumonbetu* s) {
                    ++opened;
                    // The column titles are read from the first grid's model while the screen is
                    // still up, before accept closes it.
                    auto* m = s->grid(0)->model();
                    for (int c = 0; c < m->columnCount(); ++c)
                        titles << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                    s->accept();
                });
            (r.run ? d->BitBtn1 : d->BitBtn2)->click();
        });
        w->runCommand(QStringLiteral("BtnUtiwake"));
        EXPECT_EQ(opened, r.opened);
    }
    // The data folder's departments: 0 the total, 1 and 2 its input members.
    ASSERT_EQ(titles.size(), 5) << titles.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(titles.last(), QStringLiteral("総額"));
    // No prompt may appear on either run.
    EXPECT_EQ(script->texts(), QStringList{});

    // Clean-up runs in reverse: the period dialogs and the registered screens go first, then the
    // menu window, and only then are the engines that were installed before restored.
    engine::releasePeriodDialogs();
    for (const char* n : {"kikan", "kikan1B", "kikan3C", "kikanD", "Tbumonbetu"})
        core::ScreenRegistry::remove(QString::fromLatin1(n));
    w.reset();
    engine::installCalc5(previous5);
    engine::installCalc1(previous1);
}
