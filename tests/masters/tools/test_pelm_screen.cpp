// 活動区分資金科目の設定 from the main menu: the empty statement table is filled from the
// template, double-clicks tie the fund lines, the IDs are renumbered with the ties following, and
// the close numbers the sections and gives the department copies their ties; a view-only login
// writes nothing.
#include "core/startup/StartupFixture.h"

#include "controls/TLibGrid.h"
#include "core/startup/ui/U_main.h"
#include "masters/chart/ChartFixture.h"
#include "masters/chart/ChartTemplate.h"
#include "masters/tools/ToolsFixture.h"
#include "masters/ui/MasterScreens.h"
#include "masters/ui/Tkamoku_Pelm.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

using namespace pel;
using namespace startup_test;
using toolstest::dump;

namespace {

// Builds a program folder from the Data1 template with a 2024 data folder and starts the main
// window on it. The screen's tables are left with four untied fund lines and an empty kamoku3.
struct Menu {
    ProgramFolder prog;
    std::unique_ptr<core::ScopedDM> dm;
    std::unique_ptr<core::Tmain> w;

    Menu() {
        charttest::copyTemplateCsv(QStringLiteral("Data1"), prog.dir);
        chart::InstallChartTemplates(prog.dir);
        makeDataFolder(prog.dir + QStringLiteral("/2024"));
        {
            db::Database d;
            d.open(prog.dir + QStringLiteral("/2024"));
            // The template's fund lines are replaced by four known ones, with a copy for each
            // BUMON code above 0.
            d.exec(QStringLiteral("DELETE FROM kamoku2; DELETE FROM Mkamoku2;"));
            // Receipt lines: a heading, two detail lines and a total; copies for departments 1 and 2.
            d.exec(QStringLiteral(
                "INSERT INTO kamoku2 (SNo, 科目名, FlgA, FlgC, FlgM) VALUES (100, '収入の部', 3, 1, 0),"
                " (200, '手数料収入', 0, 1, 0), (300, '雑収入', 0, 1, 0), (400, '人件費支出', 0, 0, 0);"
                "INSERT INTO Mkamoku2 (B_ID, SNo, FlgM) SELECT b.code, k.SNo, 0 FROM kamoku2 k, BUMON b"
                " WHERE b.code > 0;"));
        }
        // headM must point at the new year before ScopedDM opens the program folder.
        prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
        dm = std::make_unique<core::ScopedDM>(prog.dir);
        // Prompts during start-up are scripted and end with this scope.
        ui::ScopedScript start;
        LoginAs login(kDefaultPassword);
        w = std::make_unique<core::Tmain>(**dm);
        w->startSequence();
        masters::registerMasterScreens();
        // The opening of the year creates the statement table; the screen starts on an empty one.
        aaa().exec(QStringLiteral("DELETE FROM kamoku3"));
    }
    db::Database& aaa() { return (*dm)->AAA(); }
};

// recNo counts from 1, hence the minus one. Column 1 of the row is clicked once and then
// double-clicked at its centre.
void doubleClickLine(masters::Tkamoku_Pelm* d, int id) {
    ASSERT_TRUE(d->Table2.locate(QStringLiteral("ID"), {id}));
    const QModelIndex at = d->DBGrid2->model()->index(d->Table2.recNo() - 1, 1);
    const QPoint p = d->DBGrid2->visualRect(at).center();
    QTest::mouseClick(d->DBGrid2->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(d->DBGrid2->viewport(), Qt::LeftButton, {}, p);
}

TEST(Tkamoku_Pelm, TiesRenumbersAndClosesFromTheMainMenu) {
    Menu m;
    db::Database tpl;
    tpl.open(m.prog.dir + QStringLiteral("/KM/Data1"));
    const QStringList templateLines = dump(tpl, QStringLiteral("SELECT ID, 科目名 FROM kamoku3 ORDER BY ID"));

    // The Yes answers the one prompt, the renumbering notice, which is checked after the screen
    // closes.
    ui::ScopedScript script;
    script->answer(ui::Answer::Yes);
    onModal<masters::Tkamoku_Pelm>([&](masters::Tkamoku_Pelm* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("活動区分資金収支計算書の科目連結"));
        // Opening on an empty kamoku3 copies the template's statement lines into it.
        EXPECT_EQ(dump(m.aaa(), QStringLiteral("SELECT ID, 科目名 FROM kamoku3 ORDER BY ID")), templateLines);
        ASSERT_TRUE(d->Table1.locate(QStringLiteral("SNo"), {200}));
        doubleClickLine(d, 40);   // 手数料収入: 200 tied, on to 300
        EXPECT_EQ(d->Table1.field(QStringLiteral("SNo")).asInteger(), 300);
        doubleClickLine(d, 20);   // a heading: 300 saved unchanged, on to 400
        EXPECT_EQ(d->Table1.field(QStringLiteral("SNo")).asInteger(), 400);
        EXPECT_EQ(d->focusWidget(), d->DBGrid1);
        doubleClickLine(d, 90);   // 雑収入 tied to 400
        EXPECT_EQ(dump(m.aaa(), QStringLiteral("SELECT SNo, FlgM FROM kamoku2 ORDER BY SNo")),
                  (QStringList{"100|0", "200|40", "300|0", "400|90"}));
        // Renumbering from 10 keeps the template's 10-step IDs; shift them first to see ties follow.
        m.aaa().exec(QStringLiteral("UPDATE kamoku3 SET ID = ID + 5 WHERE ID >= 40;"
                                    "UPDATE kamoku2 SET FlgM = FlgM + 5 WHERE FlgM >= 40"));
        // Button1 renumbers from 10 in steps of 10 and moves each tie with its ID, so 45 and 95
        // return to 40 and 90.
        d->Button1->click();
        d->CloseButton->click();
    });
    // The command opens the screen, and the body above runs while the screen is shown.
    m.w->runCommand(QStringLiteral("BtnKatudo"));

    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("ID番号が10刻みでリナンバーされます。")});
    // After renumbering, kamoku3 matches the template again, and each tie still joins to the name
    // it was given.
    EXPECT_EQ(dump(m.aaa(), QStringLiteral("SELECT ID, 科目名 FROM kamoku3 ORDER BY ID")), templateLines);
    EXPECT_EQ(dump(m.aaa(), QStringLiteral("SELECT k2.SNo, k3.科目名 FROM kamoku2 k2 JOIN kamoku3 k3 ON k2.FlgM = k3.ID"
                                           " ORDER BY k2.SNo")),
              (QStringList{"200|手数料収入", "400|雑収入"}));
    // The close copies each line's tie to all its department copies; DISTINCT folds the
    // departments into one row per line.
    EXPECT_EQ(dump(m.aaa(), QStringLiteral("SELECT DISTINCT m.SNo, m.FlgM FROM Mkamoku2 m ORDER BY m.SNo")),
              (QStringList{"100|0", "200|40", "300|0", "400|90"}));
    // The close leaves FlgK set on every row from ID 10 on.
    EXPECT_EQ(m.aaa().scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku3 WHERE FlgK IS NULL AND ID >= 10")).toInt(), 0);
}

TEST(Tkamoku_Pelm, ViewOnlyWritesNothing) {
    Menu m;
    // The two rows make kamoku3 non-empty, so the screen starts on them.
    m.aaa().exec(QStringLiteral("INSERT INTO kamoku3 (ID, 科目名, FlgA) VALUES (10, '見出し', 10), (20, '行', 0)"));
    (*m.dm)->state().MirudakeFlg = 1;
    const QStringList before = dump(m.aaa(), QStringLiteral("SELECT * FROM kamoku2 ORDER BY SNo")) +
                               dump(m.aaa(), QStringLiteral("SELECT * FROM kamoku3 ORDER BY ID")) +
                               dump(m.aaa(), QStringLiteral("SELECT * FROM Mkamoku2 ORDER BY B_ID, SNo"));
    ui::ScopedScript script;
    onModal<masters::Tkamoku_Pelm>([&](masters::Tkamoku_Pelm* d) {
        // With MirudakeFlg 1 the renumbering button is disabled, and the double-click below must
        // not tie anything.
        EXPECT_FALSE(d->Button1->isEnabled());
        ASSERT_TRUE(d->Table1.locate(QStringLiteral("SNo"), {200}));
        doubleClickLine(d, 20);
        d->CloseButton->click();
    });
    m.w->runCommand(QStringLiteral("BtnKatudo"));
    EXPECT_EQ(dump(m.aaa(), QStringLiteral("SELECT * FROM kamoku2 ORDER BY SNo")) +
                  dump(m.aaa(), QStringLiteral("SELECT * FROM kamoku3 ORDER BY ID")) +
                  dump(m.aaa(), QStringLiteral("SELECT * FROM Mkamoku2 ORDER BY B_ID, SNo")),
              before);
    // No prompt was shown at all.
    EXPECT_TRUE(script->texts().isEmpty());
}

}  // namespace
