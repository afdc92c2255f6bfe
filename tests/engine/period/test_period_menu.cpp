// The main menu's commands open the period dialogs and, on OK only, the screen after them.
#include "core/startup/StartupFixture.h"

#include "books/ui/TrialBalanceScreen.h"
#include "books/ui/Tshisanhyou1.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/ui/PeriodScreens.h"
#include "engine/ui/Tkikan.h"
#include "engine/ui/Tkikan1B.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pel;
using namespace startup_test;

namespace {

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
        makeDataFolder(prog.dir + QStringLiteral("/2024"));
        prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
        dm = std::make_unique<core::ScopedDM>(prog.dir);
        {
            ui::ScopedScript start;
            LoginAs login(kDefaultPassword);
            w = std::make_unique<core::Tmain>(**dm);
            w->startSequence();
        }
        calc1 = std::make_unique<engine::TCalc1>(**dm);
        calc5 = std::make_unique<engine::TCalc5>(**dm);
        previous1 = engine::installCalc1(calc1.get());
        previous5 = engine::installCalc5(calc5.get());
        engine::registerPeriodScreens();
    }
    ~Menu()
    {
        engine::releasePeriodDialogs();
        for (const char* n : {"kikan", "kikan1B", "kikan3C", "kikanD", "Tkessansyo1", "Tshisanhyou1"})
            core::ScreenRegistry::remove(QString::fromLatin1(n));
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
    for (const Row& r : {Row{"実行", true, 1}, Row{"Cancel", false, 1}}) {
        SCOPED_TRACE(r.name);
        onModal<engine::Tkikan>([&](engine::Tkikan* d) { (r.run ? d->BitBtn1 : d->BitBtn2)->click(); });
        m.w->runCommand(QStringLiteral("BtnKessan"));
        EXPECT_EQ(opened, r.opened);
    }
    EXPECT_EQ(script->texts(), QStringList{});
}

TEST(TkikanMenu, TrialBalanceKeepsThePanelWhileItIsOpen)
{
    Menu m;
    books::registerTrialBalanceScreen();
    ui::ScopedScript script;
    ASSERT_TRUE(m.w->locateBumon(1));
    bool panelInDialog = false, panelWhileScreen = false, screenOpened = false;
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
    EXPECT_FALSE(engine::kikan1B().comparisonVisible()) << "hidden again after the command";
    EXPECT_EQ(m.dm->dm().state().SeiriMode, 0);
}

TEST(TkikanMenu, GeneralLedgerOfATotalShowsApportionedLinesTogether)
{
    Menu m;
    ui::ScopedScript script;
    int motocyoFlgInScreen = -1;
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
    EXPECT_FALSE(panel);
    EXPECT_TRUE(engine::kikan1B().ZAhyoji);
    EXPECT_EQ(motocyoFlgInScreen, 1);
    const core::SharedState& st = m.dm->dm().state();
    EXPECT_EQ(st.MotocyoFlg, 0);
    EXPECT_EQ(st.CurBumonNo, 0);
    EXPECT_EQ(st.CurBumonCode, QStringLiteral("0"));
    EXPECT_EQ(m.w->cursorBumonCode(), 0);
    core::ScreenRegistry::remove(QStringLiteral("Tmotocyou"));
}
