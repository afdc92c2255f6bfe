// 部門登録 from the main menu on a data folder without departments or chart: the department
// screen creates the total and department 1, the user names them, adds one, chooses 経費一体型 and
// presses 実行; the menu then opens the data folder again and goes on to the chart editor.
#include "core/startup/StartupFixture.h"

#include "controls/TLibGrid.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "masters/chart/ChartTemplate.h"
#include "masters/ui/MasterScreens.h"
#include "masters/ui/TBumonM.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using namespace pel;
using namespace startup_test;

TEST(TBumonM, FromTheMainMenuOnANewDataFolder) {
    ProgramFolder prog;
    // Data1 and Data2 chart templates are copied from the repository's CSV files into the program
    // folder's KM folder. The kamoku comparison further down reads Data2, the folder that choosing
    // Template2 copies from.
    for (const char* name : {"Data1", "Data2"}) {
        const QString to = prog.dir + QStringLiteral("/KM/") + QString::fromLatin1(name);
        QDir().mkpath(to);
        const QString from = QStringLiteral(PEL_SOURCE_DIR "/data/KM/") + QString::fromLatin1(name);
        for (const QString& f : QDir(from).entryList({QStringLiteral("*.csv")}, QDir::Files))
            QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
    }
    chart::InstallChartTemplates(prog.dir);
    // The new data folder gets its tables and then loses every BUMON row. The department screen
    // therefore finds no departments and treats the folder as new.
    makeDataFolder(prog.dir + QStringLiteral("/2024"));
    {
        db::Database d;
        d.open(prog.dir + QStringLiteral("/2024"));
        d.exec(QStringLiteral("DELETE FROM BUMON"));
    }
    // Pointing PathName1 of headM at the new folder makes the main menu open it as the current
    // data folder.
    prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
    core::ScopedDM dm(prog.dir);
    std::unique_ptr<core::Tmain> w = startMenu(*dm);
    masters::registerMasterScreens();
    int chartEditor = 0;
    // The chart editor is replaced by a counter, so going on to it after 実行 raises chartEditor
    // instead of opening a screen. The entry is removed after the command because the lambda holds
    // a reference to a local.
    core::ScreenRegistry::add(QStringLiteral("Tkamoku"), [&](const core::ScreenContext&) { return ++chartEditor; });

    ui::ScopedScript script;
    // Only one answer is queued, for the template confirmation; the script still records the text
    // of both prompts.
    script->answer(ui::Answer::Yes);
    onModal<masters::TBumonM>([](masters::TBumonM* d) {
        QAbstractItemModel* m = d->DBGrid1->model();
        ASSERT_EQ(m->rowCount(), 1);  // department 1; the total is not listed
        auto type = [&](int row, const QString& name, int level) {
            m->setData(m->index(row, d->DBGrid1->columnOfField(QStringLiteral("Bumonmei"))), name, Qt::EditRole);
            m->setData(m->index(row, d->DBGrid1->columnOfField(QStringLiteral("F4"))), level, Qt::EditRole);
            m->setData(m->index(row, d->DBGrid1->columnOfField(QStringLiteral("F1"))), 1, Qt::EditRole);
            // postEdits pushes the typed cells into the table before any button reads it.
            d->DBGrid1->postEdits();
        };
        type(0, QStringLiteral("法人本部"), 1);
        // Button7 adds a department, which the grid shows as the second row, typed into next.
        d->Button7->click();
        type(1, QStringLiteral("ひかり幼稚園"), 1);
        d->Template2->setChecked(true);
        d->Button2->click();
    });
    // The modal handler and the script must be in place before this call, since the department
    // screen runs modally inside it.
    w->runCommand(QStringLiteral("BtnBumon"));
    core::ScreenRegistry::remove(QStringLiteral("Tkamoku"));

    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("雛形科目の選択は間違いないですか。"),
                                            QStringLiteral("次に”勘定科目設定”の画面に入りますが、科目変更をしない場合はそのまま閉じてください。")}));
    EXPECT_EQ(chartEditor, 1);
    db::Database& aaa = dm->AAA();
    // After 実行, every row, the total included, has F12 set to 1 and F3 empty. The total keeps
    // level 0 and no F1.
    EXPECT_EQ(aaa.rows(QStringLiteral("SELECT code, Bumonmei, F4, F1, F12, F3 FROM BUMON ORDER BY code")),
              (QList<QVariantList>{{0, QStringLiteral("合　計"), 0, QVariant(), 1, QVariant()},
                                   {1, QStringLiteral("法人本部"), 1, 1, 1, QVariant()},
                                   {2, QStringLiteral("ひかり幼稚園"), 1, 1, 1, QVariant()}}));
    db::Database tpl;
    tpl.open(prog.dir + QStringLiteral("/KM/Data2"));
    const QString cols = QStringLiteral("code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH");
    EXPECT_EQ(aaa.rows(QStringLiteral("SELECT %1 FROM kamoku ORDER BY code").arg(cols)),
              tpl.rows(QStringLiteral("SELECT %1 FROM kamoku ORDER BY code").arg(cols)));
    EXPECT_EQ(aaa.rowCount(QStringLiteral("kamoku2")), tpl.rowCount(QStringLiteral("kamoku2")));
    EXPECT_EQ(aaa.rowCount(QStringLiteral("kamoku3")), tpl.rowCount(QStringLiteral("kamoku3")));
    // CurBumonNo is 0 once the data folder has been opened again.
    EXPECT_EQ(dm->state().CurBumonNo, 0);
}
