// The main menu's commands open the period dialogs and, on OK only, the screen after them.
#include "core/startup/StartupFixture.h"

#include "books/ui/TrialBalanceScreen.h"
#include "books/ui/Tshisanhyou1.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "core/settings/ui/RegisterScreens.h"
#include "core/startup/ScreenOptions.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "engine/ui/PeriodScreens.h"
#include "engine/ui/Tkikan.h"
#include "engine/ui/Tkikan1B.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QPushButton>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

using namespace pel;
using namespace startup_test;

namespace {

// Sets up the main menu for each test: a program folder whose year points at a 2024 data folder, a
// main window started through login, and two calculators installed in place of the ones before
// them. The destructor takes the same steps back in reverse order.
struct Menu {
    ProgramFolder prog;
    std::unique_ptr<core::ScopedDM> dm;
    std::unique_ptr<core::Tmain> w;
    std::unique_ptr<engine::TCalc1> calc1;
    std::unique_ptr<engine::TCalc5> calc5;
    engine::TCalc1* previous1 = nullptr;
    engine::TCalc5* previous5 = nullptr;

    Menu()
    {
        // The year's data folder is made first. headM's PathName1 then names it, so the data
        // manager opened next finds it.
        makeDataFolder(prog.dir + QStringLiteral("/2024"));
        prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
        dm = std::make_unique<core::ScopedDM>(prog.dir);
        {
            // The startup script and the login last only through startSequence, so they have ended
            // before a test opens its own script.
            ui::ScopedScript start;
            LoginAs login(kDefaultPassword);
            w = std::make_unique<core::Tmain>(**dm);
            w->startSequence();
        }
        calc1 = std::make_unique<engine::TCalc1>(**dm);
        calc5 = std::make_unique<engine::TCalc5>(**dm);
        // installCalc1 and installCalc5 hand back the calculators installed before, which the
        // destructor puts back.
        previous1 = engine::installCalc1(calc1.get());
        previous5 = engine::installCalc5(calc5.get());
        engine::registerPeriodScreens();
    }
    ~Menu()
    {
        // The period dialogs are released and the screen names the tests use are removed, so the
        // next fixture registers them anew.
        engine::releasePeriodDialogs();
        for (const char* n : {"kikan", "kikan1B", "kikan3C", "kikanD", "Tkessansyo1", "Tshisanhyou1"})
            core::ScreenRegistry::remove(QString::fromLatin1(n));
        // The window goes before the earlier calculators are put back, in reverse of the set-up
        // order.
        w.reset();
        engine::installCalc5(previous5);
        engine::installCalc1(previous1);
    }
};

}  // namespace

TEST(TkikanMenu, StatementsScreenOpensOnlyAfterOK)
{
    Menu m;
    ui::ScopedScript script;
    int opened = 0;
    // A counter stands in for the statements screen, so that a test can count how often it opens.
    core::ScreenRegistry::add(QStringLiteral("Tkessansyo1"), [&](const core::ScreenContext&) {
        ++opened;
        return 0;
    });
    ASSERT_TRUE(m.w->locateBumon(1));
    struct Row {
        const char* name;
        bool run;
        int opened;
    };
    // The rows run in order and the count carries over: 実行 takes it from 0 to 1, and Cancel leaves
    // it at 1.
    for (const Row& r : {Row{"実行", true, 1}, Row{"Cancel", false, 1}}) {
        SCOPED_TRACE(r.name);
        // BitBtn1 is the dialog's OK and BitBtn2 its cancel.
        onModal<engine::Tkikan>([&](engine::Tkikan* d) { (r.run ? d->BitBtn1 : d->BitBtn2)->click(); });
        m.w->runCommand(QStringLiteral("BtnKessan"));
        EXPECT_EQ(opened, r.opened);
    }
    // Neither path shows any prompt text.
    EXPECT_EQ(script->texts(), QStringList{});
}

TEST(TkikanMenu, TrialBalanceKeepsThePanelWhileItIsOpen)
{
    Menu m;
    // The real trial balance screen is registered, so Tshisanhyou1 opens as a modal from the
    // dialog's OK.
    books::registerTrialBalanceScreen();
    ui::ScopedScript script;
    ASSERT_TRUE(m.w->locateBumon(1));
    bool panelInDialog = false, panelWhileScreen = false, screenOpened = false;
    // The screen's handler is armed inside the dialog's handler, so it catches the screen that the
    // OK click opens while the dialog still runs.
    onModal<engine::Tkikan1B>([&](engine::Tkikan1B* d) {
        panelInDialog = d->Panel2->isVisible();
        onModal<books::Tshisanhyou1>([&](books::Tshisanhyou1* s) {
            screenOpened = true;
            panelWhileScreen = engine::kikan1B().comparisonVisible();
            s->close();
        });
        d->BitBtn1->click();
    });
    m.w->runCommand(QStringLiteral("BtnShisan"));
    EXPECT_TRUE(panelInDialog);
    EXPECT_TRUE(screenOpened);
    EXPECT_TRUE(panelWhileScreen);
    // Once the command returns, the comparison panel is hidden and SeiriMode is back at 0.
    EXPECT_FALSE(engine::kikan1B().comparisonVisible()) << "hidden again after the command";
    EXPECT_EQ(m.dm->dm().state().SeiriMode, 0);
}

TEST(TkikanMenu, GeneralLedgerOfATotalShowsApportionedLinesTogether)
{
    Menu m;
    ui::ScopedScript script;
    int motocyoFlgInScreen = -1;
    // The stub reads MotocyoFlg as the ledger screen would see it while it is open.
    core::ScreenRegistry::add(QStringLiteral("Tmotocyou"), [&](const core::ScreenContext&) {
        motocyoFlgInScreen = m.dm->dm().state().MotocyoFlg;
        return 0;
    });
    ASSERT_TRUE(m.w->locateBumon(0));
    EXPECT_FALSE(engine::kikan1B().ZAhyoji);
    bool panel = true;
    onModal<engine::Tkikan1B>([&](engine::Tkikan1B* d) {
        panel = d->Panel2->isVisible();
        d->BitBtn1->click();
    });
    m.w->runCommand(QStringLiteral("BtnMotocyou"));
    // For a total the comparison panel is hidden in the dialog, unlike department 1's trial
    // balance.
    EXPECT_FALSE(panel);
    EXPECT_TRUE(engine::kikan1B().ZAhyoji);
    // MotocyoFlg is 1 only while the screen is open. Afterwards it is 0, and the cursor and
    // current department stay on the total 0.
    EXPECT_EQ(motocyoFlgInScreen, 1);
    const core::SharedState& st = m.dm->dm().state();
    EXPECT_EQ(st.MotocyoFlg, 0);
    EXPECT_EQ(st.CurBumonNo, 0);
    EXPECT_EQ(st.CurBumonCode, QStringLiteral("0"));
    EXPECT_EQ(m.w->cursorBumonCode(), 0);
    // Tmotocyou is not in the fixture's list, so the test removes it itself.
    core::ScreenRegistry::remove(QStringLiteral("Tmotocyou"));
}

// A total's trial balance as the menu opens it: the member dialog ended with 実行 and the choice
// unchanged, then the period dialog. The second opening runs no stage: neither dialog writes what
// the year or the work folder holds already, so both change marks stay as the first run left
// them. A changed choice is written, and then the run is a full one.
TEST(TkikanMenu, ATotalsTrialBalanceOpenedTwiceThroughTheMemberDialogRunsOnce)
{
    Menu m;
    core::registerDeptselScreens();  // the department selection with its member dialog
    books::registerTrialBalanceScreen();
    ui::ScopedScript script;
    core::TDM& dm = m.dm->dm();
    ASSERT_TRUE(m.w->locateBumon(0));
    // Opens the trial balance; whether the run was the last one's tables taken up.
    auto open = [&](const std::function<void(core::Theigou*)>& choose = {}) {
        int members = 0, screens = 0;
        // periodRunsReused is read before the command. The lambda returns true when the command
        // raised it.
        const int reused = engine::periodRunsReused;
        onModal<core::Theigou>([&](core::Theigou* d) {
            ++members;
            if (choose) choose(d);
            d->BtnJikkou->click();
        });
        onModal<engine::Tkikan1B>([&](engine::Tkikan1B* d) {
            onModal<books::Tshisanhyou1>([&](books::Tshisanhyou1* s) {
                ++screens;
                s->close();
            });
            d->BitBtn1->click();
        });
        m.w->runCommand(QStringLiteral("BtnShisan"));
        // Each opening passes through each dialog exactly once.
        EXPECT_EQ(members, 1);
        EXPECT_EQ(screens, 1);
        return engine::periodRunsReused != reused;
    };
    EXPECT_FALSE(open());
    // The marks are taken after the first, full run, so later openings can be checked against
    // them.
    const QString data = dm.AAA().changeMark(), work = dm.WWW().changeMark();
    const QStringList shown = script->texts();
    ASSERT_FALSE(data.isEmpty());
    ASSERT_FALSE(work.isEmpty());
    EXPECT_TRUE(open());
    EXPECT_EQ(dm.AAA().changeMark(), data);
    EXPECT_EQ(dm.WWW().changeMark(), work);
    EXPECT_TRUE(open()) << "and again";
    // Each opening shows the same texts as the first, so three openings show three times as many.
    EXPECT_EQ(script->texts().size(), shown.size() * 3);

    // Department 2 taken out of the total: written, and the run is a full one.
    EXPECT_FALSE(open([](core::Theigou* d) {
        auto* model = qobject_cast<core::HeigouModel*>(d->FixDBGrid1->model());
        ASSERT_NE(model, nullptr);
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->rows()[size_t(r)].code == 2)
                model->setData(model->index(r, core::HeigouModel::ColF12), QStringLiteral("0"));
    }));
    EXPECT_NE(dm.AAA().changeMark(), data);
    EXPECT_EQ(dm.AAA().scalar(QStringLiteral("SELECT F12 FROM BUMON WHERE code = 2")).toInt(), 0);
    EXPECT_TRUE(open());
    // The department check that the choice left behind is cleared.
    core::setBumonChk({});
}
