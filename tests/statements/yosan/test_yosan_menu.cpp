// 予算設定 from the main menu's button: typing a budget and Enter on an open folder, and a locked
// folder that the screen shows without writing.
#include "core/startup/StartupFixture.h"
#include "common/widgets/Modal.h"

#include "common/FileBytes.h"

#include "controls/TLibXGrid.h"
#include "core/startup/EditLock.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/ui/StatementScreens.h"
#include "statements/ui/Tyosan.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace startup_test;
using pel::statements::Tyosan;

namespace {

struct MenuCase {
    const char* name;
    bool locked;
    const char* budgetAfter;  // 予算 of account 4100 in department 1 after the screen closed
};

class YosanFromMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(YosanFromMenu, TypesOrLeavesTheFolderAlone)
{
    const MenuCase& c = GetParam();
    ProgramFolder prog;
    DataFolderSetup setup;
    makeDataFolder(prog.dir + "/2024", setup);
    {
        pel::db::Database d;
        d.open(prog.dir + "/2024");
        for (int b : {0, 1, 2})
            d.exec("INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC, \"当初予算\") VALUES "
                   "(?, '4000', '収入計', 3, 2, 1, NULL), (?, '4100', '学生納付金', 0, 2, 1, 100)",
                   {b, b});
        if (c.locked) lockDataFolder(d);  // filled first: a locked year takes no rows
    }
    prog.exec("UPDATE headM SET PathName1 = '2024/'");
    pel::core::ScopedDM dm(prog.dir);
    std::unique_ptr<pel::core::Tmain> w = startMenu(*dm);
    pel::statements::registerStatementScreens();
    pel::db::Database& aaa = dm->AAA();
    const auto chart = [&] { return aaa.rows("SELECT * FROM Mkamoku ORDER BY B_ID, code"); };
    const auto before = chart();
    ASSERT_TRUE(w->locateBumon(1));

    pel::ui::ScopedScript script;
    bool opened = false;
    onModal<Tyosan>([&](Tyosan* d) {
        opened = true;
        EXPECT_EQ(d->Button2->isEnabled(), !c.locked);
        EXPECT_EQ(d->DBCheckBox[0]->isEnabled(), !c.locked);
        auto* g = d->FixDBGrid[0];
        d->activateWindow();
        EXPECT_TRUE(peltest::waitActive(d));
        g->setFocus();
        g->setCurrentIndex(g->model()->index(1, g->columnOfField("当初予算")));
        // The grid opens its editor on the first key; later keys and Enter go to the widget
        // with the focus.
        const auto focused = [g] { return QApplication::focusWidget() ? QApplication::focusWidget() : g; };
        for (QChar ch : QStringLiteral("1000")) QTest::keyClick(focused(), ch.toLatin1());
        QTest::keyClick(focused(), Qt::Key_Return);
        if (!c.locked) {
            EXPECT_EQ(d->EditEx2->text(), "1,000");
        }
        d->reject();
    });
    w->runCommand("BtnYosan");
    EXPECT_TRUE(opened);
    EXPECT_EQ(aaa.scalar("SELECT \"予算\" FROM Mkamoku WHERE B_ID=1 AND code='4100'").toString(), c.budgetAfter);
    if (c.locked) {
        EXPECT_EQ(chart(), before);
    }
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Yosan, YosanFromMenu,
                         ::testing::Values(MenuCase{"Open", false, "1000"}, MenuCase{"Locked", true, ""}),
                         [](const auto& i) { return std::string(i.param.name); });

// The budget screen holds the year exclusively while it is open: a clerk's voucher entry, a
// second budget screen and the other year-wide commands wait for it; and it is refused while
// either of them holds the year.
TEST(YosanHold, HoldsTheYearWhileOpenAndWaitsForOtherHolders)
{
    ProgramFolder prog;
    makeDataFolder(prog.dir + "/2024");
    prog.exec("UPDATE headM SET PathName1 = '2024/'");
    pel::core::ScopedDM dm(prog.dir);
    std::unique_ptr<pel::core::Tmain> w = startMenu(*dm);
    pel::statements::registerStatementScreens();
    const QString folder = dm->AAA().folder();
    const QString refused = QStringLiteral("他のユーザーが編集中なので実行できません。");
    ASSERT_TRUE(w->locateBumon(1));

    const struct {
        const char* name;
        pel::core::EditHold hold;
    } others[] = {{"a clerk's voucher entry", pel::core::EditHold::Shared},
                  {"another budget screen", pel::core::EditHold::Exclusive}};
    for (const auto& o : others) {
        SCOPED_TRACE(o.name);
        pel::core::EditLock other;
        ASSERT_TRUE(other.tryAcquire(folder, o.hold));
        pel::ui::ScopedScript script;
        w->runCommand("BtnYosan");
        EXPECT_EQ(script->texts(), QStringList{refused});
    }

    pel::ui::ScopedScript script;
    bool opened = false, clerk = true, yearWide = true;
    int second = -1;
    QStringList secondTexts;
    onModal<Tyosan>([&](Tyosan* d) {
        opened = true;
        pel::core::EditLock other;
        clerk = other.tryAcquire(folder, pel::core::EditHold::Shared);
        yearWide = other.tryAcquire(folder, pel::core::EditHold::Exclusive);
        {
            pel::ui::ScopedScript inner;
            second = pel::core::ScreenRegistry::open("Tyosan", d);
            secondTexts = inner->texts();
        }
        d->reject();
    });
    w->runCommand("BtnYosan");
    EXPECT_TRUE(opened);
    EXPECT_FALSE(clerk);
    EXPECT_FALSE(yearWide);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(secondTexts, QStringList{refused});
    // Closed: the year is free again.
    EXPECT_TRUE(pel::core::EditLock::isFree(folder));
}

// 予算設定 opened from the menu and closed without a key typed: the year's file stays byte for
// byte (SHA-256), whether the budget is as the screen last left it, was never worked out (its
// amounts and revision checks empty), or is a total department's sums of its members.
struct LookCase {
    const char* name;
    bool fresh;      // amounts and checks empty, as a new year has them
    int department;  // the department the menu stands on
};

class YosanLookedAt : public ::testing::TestWithParam<LookCase> {};

TEST_P(YosanLookedAt, LeavesTheYearsFileByteForByte)
{
    const LookCase& c = GetParam();
    ProgramFolder prog;
    makeDataFolder(prog.dir + "/2024");
    {
        pel::db::Database d;
        d.open(prog.dir + "/2024");
        for (int b : {0, 1, 2}) {
            const QVariant amount = c.fresh ? QVariant() : QVariant(100 * (b + 1));
            d.exec("INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC, \"当初予算\", \"補正額１\") VALUES "
                   "(?, '4000', '収入計', 3, 2, 1, NULL, NULL), (?, '4100', '学生納付金', 0, 2, 1, ?, ?), "
                   "(?, '4200', '寄付金', 0, 2, 1, ?, NULL)",
                   {b, b, amount, amount, b, amount});
            d.exec("INSERT INTO Mkamoku2 (B_ID, SNo, code, 科目名, FlgA, FlgB, FlgC, \"当初予算\") VALUES "
                   "(?, 1, '4100', '学生納付金収入', 0, 2, 1, ?), (?, 2, '#0020', '翌年度繰越支払資金', 0, 2, 0, NULL)",
                   {b, amount, b});
        }
        if (!c.fresh) d.exec("UPDATE Head SET chk1 = 0, chk2 = 1, chk3 = 1, chk4 = 1");
    }
    prog.exec("UPDATE headM SET PathName1 = '2024/'");
    pel::core::ScopedDM dm(prog.dir);
    std::unique_ptr<pel::core::Tmain> w = startMenu(*dm);
    pel::statements::registerStatementScreens();
    ASSERT_TRUE(w->locateBumon(c.department));
    const QString file = QDir(dm->AAA().folder()).filePath(QString::fromLatin1(pel::db::Database::FileName));
    const auto sha = [&] { return QCryptographicHash::hash(peltest::bytesOf(file), QCryptographicHash::Sha256).toHex(); };
    pel::ui::ScopedScript script;
    const auto lookAndClose = [&] {
        bool opened = false;
        onModal<Tyosan>([&](Tyosan* d) {
            opened = true;
            d->reject();
        });
        w->runCommand("BtnYosan");
        return opened;
    };
    // A budget typed before and not yet worked out: the screen works it out and stores it.
    if (!c.fresh) {
        const QByteArray typed = sha();
        ASSERT_TRUE(lookAndClose());
        ASSERT_NE(sha(), typed);
    }
    const QByteArray before = sha();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(lookAndClose());
    EXPECT_EQ(sha(), before);
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Yosan, YosanLookedAt,
                         ::testing::Values(LookCase{"AsLastLeft", false, 1}, LookCase{"NeverWorkedOut", true, 1},
                                           LookCase{"TotalDepartment", false, 0},
                                           LookCase{"TotalDepartmentNeverWorkedOut", true, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
