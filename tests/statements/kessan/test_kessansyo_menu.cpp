// 決算書 from the main menu on the statements' fixture year, as a user runs it: the total 学校
// selected (its members confirmed), the period dialog run for the whole year, and the browser on
// the statements of the run: its caption, the zero filter of the first three tabs, and the four
// spreadsheets of "一括エクセル出力" holding the figures derived by hand as numbers. A locked
// folder opens the same browser without "決算書注記".
#include "StatementsGoldenYear.h"

#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "core/settings/ui/RegisterScreens.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/StartupFixture.h"
#include "engine/Calc1.h"
#include "engine/Calc5.h"
#include "engine/ui/PeriodScreens.h"
#include "engine/ui/Tkikan.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/ui/StatementScreens.h"
#include "statements/ui/Tkessansyo1.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace startup_test;
using pel::statements::Tkessansyo1;

namespace {

// The program folder with the fixture year as its data folder 2024/, the menu started on it.
struct MenuOnTheYear {
    ProgramFolder prog;
    std::unique_ptr<pel::core::ScopedDM> dm;
    std::unique_ptr<pel::core::Tmain> w;
    std::unique_ptr<pel::engine::TCalc1> calc1;
    std::unique_ptr<pel::engine::TCalc5> calc5;
    pel::engine::TCalc1* previous1 = nullptr;
    pel::engine::TCalc5* previous5 = nullptr;

    explicit MenuOnTheYear(bool locked)
    {
        const QString folder = prog.dir + QStringLiteral("/2024");
        DataFolderSetup setup;
        makeDataFolder(folder, setup);
        {
            pel::db::Database d;
            d.open(folder);
            // The fixture's departments and head settings replace the start-up fixture's.
            d.exec(QStringLiteral("DELETE FROM BUMON"));
            enginetest::loadEngineYear(d);
            d.exec(QStringLiteral("DELETE FROM head WHERE PassWord IS NULL"));
            stmttest::extendToStatementsYear(d);
            if (locked) lockDataFolder(d);  // filled first: a locked year takes no rows
        }
        prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
        dm = std::make_unique<pel::core::ScopedDM>(prog.dir);
        w = startMenu(**dm);
        calc1 = std::make_unique<pel::engine::TCalc1>(**dm);
        calc5 = std::make_unique<pel::engine::TCalc5>(**dm);
        previous1 = pel::engine::installCalc1(calc1.get());
        previous5 = pel::engine::installCalc5(calc5.get());
        pel::core::registerDeptselScreens();  // the department selection with its member dialog
        pel::engine::registerPeriodScreens();
        pel::statements::registerStatementScreens();
    }
    ~MenuOnTheYear()
    {
        pel::engine::releasePeriodDialogs();
        for (const char* n : {"kikan", "kikan1B", "kikan3C", "kikanD", "Tkessansyo1", "Thead"})
            pel::core::ScreenRegistry::remove(QString::fromLatin1(n));
        pel::core::setBumonChk({});
        w.reset();
        pel::engine::installCalc5(previous5);
        pel::engine::installCalc1(previous1);
    }
    // 決算書 on the total 学校: its members confirmed, the period dialog's 実行, then `browse` on
    // the browser, which it closes.
    void runKessan(const std::function<void(Tkessansyo1*)>& browse)
    {
        ASSERT_TRUE(w->locateBumon(1));
        onModal<pel::core::Theigou>([browse](pel::core::Theigou* members) {
            onModal<pel::engine::Tkikan>([browse](pel::engine::Tkikan* period) {
                onModal<Tkessansyo1>([browse](Tkessansyo1* b) {
                    browse(b);
                    b->BtnClose->click();
                });
                period->BitBtn1->click();
            });
            members->BtnJikkou->click();
        });
        w->runCommand(QStringLiteral("BtnKessan"));
    }
};

int rowCount(pel::controls::TLibXGrid* g) { return g->model()->rowCount(); }

}  // namespace

TEST(KessansyoMenu, TotalOfTheYearFromTheMenuThroughThePeriodDialog)
{
    MenuOnTheYear m(false);
    const QString out = m.prog.dir + QStringLiteral("/excel");
    pel::controls::setExcelExportFolder(out);
    QStringList opened;
    pel::controls::ScopedDocumentOpener opener([&](const QString& file) {
        opened << file;
        return true;
    });
    pel::ui::ScopedScript script;
    for (int i = 0; i < 4; ++i) script->answer(pel::ui::Answer::Yes);
    bool browsed = false;
    m.runKessan([&](Tkessansyo1* b) {
        browsed = true;
        const auto& st = m.dm->dm().state();
        EXPECT_EQ(b->windowTitle(), QStringLiteral("データパス名【") + st.DataPathName + QStringLiteral("】学校"));
        EXPECT_EQ(b->DBEdit1->text(), QStringLiteral("2024-04-01"));
        EXPECT_EQ(b->DBEdit2->text(), QStringLiteral("2025-03-31"));
        // Every row first (the headings and zero accounts too); "しない" leaves out the rows with
        // nothing on the first three tabs, never on the personnel tab.
        // The balance sheet's 繰越収支差額 carries its balance on to 翌年度繰越収支差額 below it.
        const int all[] = {13, 20, 18, 4};
        const int nonZero[] = {11, 15, 15, 4};
        for (int t = 0; t < 4; ++t) EXPECT_EQ(rowCount(b->grids[t]), all[t]) << t;
        b->zeroRows->button(1)->click();
        for (int t = 0; t < 4; ++t) EXPECT_EQ(rowCount(b->grids[t]), nonZero[t]) << t;
        b->PageControl1->setCurrentIndex(3);
        b->BtnExcelAll->click();
        EXPECT_EQ(b->PageControl1->currentIndex(), 0);
        EXPECT_TRUE(b->BtnCyuki->isEnabled());
    });
    pel::controls::setExcelExportFolder(QString());
    EXPECT_TRUE(browsed);
    // The year balances: no message but the four questions of the export.
    EXPECT_EQ(script->texts(), QStringList(4, QStringLiteral("Excelに出力しますか？")));
    EXPECT_EQ(script->pending(), 0);
    ASSERT_EQ(opened.size(), 4);
    // The figures of 学校 derived by hand (README), as numbers of each tab's sheet.
    const QList<qint64> figures[] = {
        {10782899, 8000000, 17282899, 15000000, -3500000, 1151600, 9131299, 2131299},
        {8000000, 5868701, -2888701, 2131299, 1238701, 9131299, -5761299, -30000},
        {16000000, -12630000, 3700000, 800601, 16500, 380000, 10782899, -10782899},
        {3700000, 3600000},
    };
    const char* labels[] = {"当年度末", "当年度決算", "注記", "決　　算"};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        const QString sheet = stmttest::xlsxMember(opened[t], QStringLiteral("xl/worksheets/sheet1.xml"));
        for (qint64 v : figures[t]) EXPECT_TRUE(stmttest::sheetHoldsNumber(sheet, v)) << v;
        EXPECT_TRUE(stmttest::xlsxMember(opened[t], QStringLiteral("xl/sharedStrings.xml")).contains(QString::fromUtf8(labels[t])));
    }
}

TEST(KessansyoMenu, LockedFolderOpensTheBrowserWithoutNotes)
{
    MenuOnTheYear m(true);
    pel::ui::ScopedScript script;
    bool browsed = false;
    m.runKessan([&](Tkessansyo1* b) {
        browsed = true;
        EXPECT_FALSE(b->BtnCyuki->isEnabled());
        EXPECT_EQ(rowCount(b->grids[0]), 13);
    });
    EXPECT_TRUE(browsed);
}
