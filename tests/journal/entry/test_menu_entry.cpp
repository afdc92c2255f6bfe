// 振替仕訳入力 from the main menu opens the entry screen on a new voucher of the chosen department.
#include "core/startup/StartupFixture.h"

#include "core/startup/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "journal/Voucher.h"
#include "journal/ui/JournalScreens.h"
#include "journal/ui/TInput3.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

using namespace pel;
using namespace startup_test;

TEST(TInput3Menu, OpensFromTheMainMenu)
{
    ProgramFolder prog;
    makeDataFolder(prog.dir + QStringLiteral("/2024"));
    prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
    core::ScopedDM dm(prog.dir);
    std::unique_ptr<core::Tmain> w = startMenu(*dm);
    journal::registerJournalScreens();
    ui::ScopedScript script;
    ASSERT_TRUE(w->locateBumon(1));
    QString number, mode, caption;
    onModal<journal::TInput3>([&](journal::TInput3* s) {
        number = s->numberField()->text();
        mode = s->modeLabel()->text();
        caption = s->windowTitle();
        s->close();
    });
    w->runCommand(QStringLiteral("BtnInput3"));
    EXPECT_EQ(script->texts(), QStringList{});
    EXPECT_EQ(mode, QStringLiteral("新規登録モード"));
    EXPECT_EQ(number, QString::number(journal::NextDenpyoNo(dm->AAA(), 1, dm->state().HeadPM1)));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("データパス名【")));
    core::ScreenRegistry::remove(QStringLiteral("TInput3"));
}
