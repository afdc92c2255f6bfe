// The department screen opened by name as the main menu opens it, on a new data folder: the
// user names the departments, adds one, chooses 経費一体型 and presses 実行.
#include "common/TempDir.h"
#include "core/dm/DM.h"
#include "core/schema/MakeTable.h"
#include "core/startup/DataLock.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/StartupFixture.h"
#include "masters/bumon/Departments.h"
#include "masters/chart/ChartTemplate.h"
#include "masters/ui/MasterScreens.h"
#include "controls/TypedWork.h"
#include "masters/ui/TBumonM.h"
#include "controls/TLibGrid.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace pel;

namespace {

// Makes a new data folder: the template CSVs from the source tree go under prog/KM/Data1 and
// Data2, the chart templates are installed, and the A and W tables are created. No departments are
// named and no chart is copied into the year.
struct NewFolder {
    peltest::TempDir tmp;
    QString program;
    std::unique_ptr<core::ScopedDM> dm;
    NewFolder() {
        program = tmp.sub(QStringLiteral("prog"), true);
        for (const char* name : {"Data1", "Data2"}) {
            const QString to = program + QStringLiteral("/KM/") + QString::fromLatin1(name);
            QDir().mkpath(to);
            // PEL_SOURCE_DIR is pasted as a string literal, so the source tree's data/KM folders
            // are read.
            const QString from = QStringLiteral(PEL_SOURCE_DIR "/data/KM/") + QString::fromLatin1(name);
            for (const QString& f : QDir(from).entryList({QStringLiteral("*.csv")}, QDir::Files))
                QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
        }
        chart::InstallChartTemplates(program);
        // The DM is made only after the template folders exist under the program folder.
        dm = std::make_unique<core::ScopedDM>(program);
        core::SharedState& st = (*dm)->state();
        st.ProgramDir = program;
        st.DataPathName = tmp.sub(QStringLiteral("data"), true) + QLatin1Char('/');
        (*dm)->DataPath();
        schema::MkTableA((*dm)->AAA());
        schema::MkTableW((*dm)->WWW(), (*dm)->AAA());
        // Registration lets ScreenRegistry::open find the screen by the name "TBumonM".
        masters::registerMasterScreens();
    }
    db::Database& aaa() { return (*dm)->AAA(); }
};

// Types a department's name, level and input flag into the grid row.
void typeRow(masters::TBumonM* d, int row, const QString& name, QVariant level) {
    QAbstractItemModel* m = d->DBGrid1->model();
    const auto cell = [&](const char* field) {
        return m->index(row, d->DBGrid1->columnOfField(QString::fromLatin1(field)));
    };
    m->setData(cell("Bumonmei"), name, Qt::EditRole);
    m->setData(cell("F4"), level, Qt::EditRole);
    m->setData(cell("F1"), 1, Qt::EditRole);
    // Commits the row before the next command, as leaving the row would.
    d->DBGrid1->postEdits();
}

}  // namespace

TEST(TBumonM, NewFolderTakesTheChosenTemplate) {
    NewFolder f;
    ui::ScopedScript script;
    // Answers the template confirmation that 実行 raises. The notice that follows needs no answer.
    script->answer(ui::Answer::Yes);
    startup_test::onModal<masters::TBumonM>([](masters::TBumonM* d) {
        EXPECT_TRUE(d->RadioGroup1->isVisibleTo(d));
        EXPECT_FALSE(d->SwapPanel->isVisibleTo(d));
        EXPECT_FALSE(d->Panel8->isEnabled());  // no help address installed
        typeRow(d, 0, QStringLiteral("法人本部"), 1);
        // Button7 adds a department, making grid row 1 available for typing.
        d->Button7->click();
        typeRow(d, 1, QStringLiteral("さくら幼稚園"), 2);
        d->Template2->setChecked(true);
        d->Button2->click();
    });
    // The screen returns 1 when 実行 has finished.
    EXPECT_EQ(core::ScreenRegistry::open(QStringLiteral("TBumonM")), 1);
    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("雛形科目の選択は間違いないですか。"),
                                            QStringLiteral("次に”勘定科目設定”の画面に入りますが、科目変更をしない場合はそのまま閉じてください。")}));
    EXPECT_TRUE(script->unexpected.isEmpty());
    // The 合計 row keeps F4 0 and an empty F1; every department gets F12 1 and an empty F3.
    EXPECT_EQ(f.aaa().rows(QStringLiteral("SELECT code, Bumonmei, F4, F1, F12, F3 FROM BUMON ORDER BY code")),
              (QList<QVariantList>{{0, QStringLiteral("合　計"), 0, QVariant(), 1, QVariant()},
                                   {1, QStringLiteral("法人本部"), 1, 1, 1, QVariant()},
                                   {2, QStringLiteral("さくら幼稚園"), 2, 1, 1, QVariant()}}));
    // Opens the Data2 template copied under the program folder, so the year's chart tables can be
    // compared with the template's row for row.
    db::Database tpl;
    tpl.open(f.program + QStringLiteral("/KM/Data2"));
    for (const char* t : {"kamoku", "kamoku2", "kamoku3"}) {
        EXPECT_EQ(f.aaa().rowCount(QString::fromLatin1(t)), tpl.rowCount(QString::fromLatin1(t))) << t;
    }
    EXPECT_EQ(f.aaa().rows(QStringLiteral("SELECT code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH FROM kamoku ORDER BY code")),
              tpl.rows(QStringLiteral("SELECT code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH FROM kamoku ORDER BY code")));
}

TEST(TBumonM, DepartmentWithoutLevelStopsTheFinish) {
    NewFolder f;
    ui::ScopedScript script;
    startup_test::onModal<masters::TBumonM>([&script](masters::TBumonM* d) {
        typeRow(d, 0, QStringLiteral("法人本部"), 1);
        d->Button7->click();
        // No level is typed for department 2, so 実行 must stop on it.
        typeRow(d, 1, QStringLiteral("さくら幼稚園"), QVariant());
        d->Button2->click();
        EXPECT_TRUE(d->isVisible());
        // Enabled first, because click() does nothing on a disabled button.
        d->BitBtn1->setEnabled(true);
        // The name typed since the department was added is typed work: キャンセル asks; いいえ.
        script->answer(ui::Answer::No);
        d->BitBtn1->click();
    });
    // Leaving through キャンセル returns 0.
    EXPECT_EQ(core::ScreenRegistry::open(QStringLiteral("TBumonM")), 0);
    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("2 に部門区分がありません。"), masters::depttext::KeepChanges}));
    // No chart was copied, since the stopped 実行 got no further.
    EXPECT_EQ(f.aaa().rowCount(QStringLiteral("kamoku")), 0);
}

namespace {

// A working folder: the chart of template 1 and departments 1-3 with their chart copies, one row
// each (the copies a department added takes are put aside for the one row).
void makeWorking(NewFolder& f) {
    chart::CopyTemplateChart(f.program + QStringLiteral("/KM/Data1"), f.aaa());
    // DeptContext takes the year's database, and the department count starts from openDepartments.
    masters::DeptContext ctx{f.aaa(), {}, 0, 0};
    masters::openDepartments(ctx);
    // Two additions make departments 1 to 3.
    masters::addDepartment(ctx);
    masters::addDepartment(ctx);
    // Names the departments D1, D2 and D3 and gives each F1 1 and F4 1, so the grid holds complete
    // rows.
    f.aaa().exec(QStringLiteral("UPDATE BUMON SET Bumonmei = 'D' || code, F1 = 1, F4 = 1 WHERE code > 0"));
    // Empties the department chart copies so that each B_ID can be given exactly one row below.
    for (const char* t : {"Mkamoku", "Mkamoku2", "Mhojokamoku"}) f.aaa().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    // B_ID 0 to 3 cover the 合計 row and the three departments.
    for (int k = 0; k <= 3; ++k)
        f.aaa().exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, 科目名) VALUES (?, '41010', '授業料')"), {k});
}

}  // namespace

TEST(TBumonM, WorkingFolderAsksBeforeRenumbering) {
    NewFolder f;
    makeWorking(f);
    const QString backup = QStringLiteral("\n\nこの処理を実行する前に必ずデータのバックアップコピーをしてデータを保全してください。");
    ui::ScopedScript script;
    // Answers in order: いいえ to the first insert, はい to the move question, はい to the second insert.
    script->answer(ui::Answer::No).answer(ui::Answer::Yes).answer(ui::Answer::Yes);
    startup_test::onModal<masters::TBumonM>([](masters::TBumonM* d) {
        EXPECT_FALSE(d->RadioGroup1->isVisibleTo(d));
        EXPECT_TRUE(d->SwapPanel->isVisibleTo(d));
        d->Button6->click();  // declined
        d->Bum1->setText(QStringLiteral("7"));
        d->Bum2->setText(QStringLiteral("2"));
        // The move asks first; department 7 does not exist, so the refusal comes only after the
        // question.
        d->SwapButton->click();  // refused after the question
        d->Button6->click();     // at department 1
        d->reject();
    });
    EXPECT_EQ(core::ScreenRegistry::open(QStringLiteral("TBumonM")), 0);
    EXPECT_EQ(script->texts(),
              (QStringList{QStringLiteral("カーソル行に部門を挿入できるようにします。実行してもいいですか。") + backup,
                           QStringLiteral("部門移動をします。実行してもいいですか。") + backup,
                           QStringLiteral("この部門間の移動は出来ません。"),
                           QStringLiteral("カーソル行に部門を挿入できるようにします。実行してもいいですか。") + backup}));
    // After inserting at department 1, that code has an empty name, and D1 to D3 have moved up to
    // codes 2 to 4.
    EXPECT_EQ(f.aaa().rows(QStringLiteral("SELECT code, Bumonmei FROM BUMON ORDER BY code")),
              (QList<QVariantList>{{0, QStringLiteral("合　計")}, {1, QVariant()}, {2, QStringLiteral("D1")},
                                   {3, QStringLiteral("D2")}, {4, QStringLiteral("D3")}}));
    // The department inserted at 1 has its copy of the whole chart; the others moved up by one.
    EXPECT_EQ(f.aaa().rows(QStringLiteral("SELECT B_ID, count(*) = (SELECT count(*) FROM kamoku) FROM Mkamoku "
                                          "GROUP BY B_ID ORDER BY B_ID")),
              (QList<QVariantList>{{0, 0}, {1, 1}, {2, 0}, {3, 0}, {4, 0}}));
}

TEST(TBumonM, TemplateEditingOpensTheChartEditorOnTheUpgradedTemplate) {
    NewFolder f;
    const QString data2 = f.program + QStringLiteral("/KM/Data2");
    {
        db::Database tpl;
        tpl.open(data2);
        tpl.setFormatVersion(QStringLiteral("kamoku"), QString::fromLatin1(db::Database::OlderFormat));
    }
    masters::ChartEditorOptions seen;
    // Replaces the chart editor with a stub that records the options it was opened with and
    // returns 1.
    core::ScreenRegistry::add(QStringLiteral("Tkamoku"), [&](const core::ScreenContext& c) {
        seen = c.options.get<masters::ChartEditorOptions>();
        return 1;
    });
    ui::ScopedScript script;
    startup_test::onModal<masters::TBumonM>([](masters::TBumonM* d) {
        EXPECT_FALSE(d->EditTemplate->isVisibleTo(d));
        // The double-click shows the template editing command in place of Button7.
        QTest::mouseDClick(d->TopPanel, Qt::LeftButton);
        EXPECT_TRUE(d->EditTemplate->isVisibleTo(d));
        EXPECT_FALSE(d->Button7->isVisibleTo(d));
        d->Template2->setChecked(true);
        d->EditTemplate->click();
        d->reject();
    });
    core::ScreenRegistry::open(QStringLiteral("TBumonM"));
    // Removes the stub so later opens of "Tkamoku" do not reach a lambda whose captures are gone.
    core::ScreenRegistry::remove(QStringLiteral("Tkamoku"));
    // templateDir names the chosen template folder with a trailing slash.
    EXPECT_EQ(seen.templateDir, f.program + QStringLiteral("/KM/Data2/"));
    db::Database tpl;
    tpl.open(data2);
    // Opening the editor on the template upgraded its kamoku format from older to current and kept
    // its rows.
    EXPECT_EQ(tpl.formatVersion(QStringLiteral("kamoku")), QString::fromLatin1(db::Database::CurrentFormat));
    EXPECT_GT(tpl.rowCount(QStringLiteral("kamoku")), 100);
    EXPECT_TRUE(script->texts().isEmpty());
}

TEST(TBumonM, RenumberingWaitsForTheExclusiveUseOfTheYear) {
    NewFolder f;
    makeWorking(f);
    db::Database other;
    // A second connection on the same data folder takes the exclusive "head" lock. `held` keeps it
    // for the whole test.
    other.open((*f.dm)->state().DataPathName);
    db::ExclusiveLock held = other.locks().tryExclusive(QStringLiteral("head"));
    ASSERT_TRUE(held);
    ui::ScopedScript script;
    startup_test::onModal<masters::TBumonM>([](masters::TBumonM* d) {
        // No answers are queued: each command is refused before it asks anything, giving three
        // refusals and no question.
        d->Button6->click();
        d->Button5->click();
        d->Bum1->setText(QStringLiteral("1"));
        d->Bum2->setText(QStringLiteral("2"));
        d->SwapButton->click();
        d->reject();
    });
    core::ScreenRegistry::open(QStringLiteral("TBumonM"));
    EXPECT_EQ(script->texts(), QStringList(3, QStringLiteral("他のユーザーが編集中なので実行できません。")));
    // BUMON still holds its four rows, codes 0 to 3.
    EXPECT_EQ(f.aaa().scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON")).toInt(), 4);
}

// A locked year shows its departments only: the grid takes no typing and the commands that would
// add, insert, delete or move departments are disabled, so that nothing asks a question it must
// then refuse; the departments stay as stored.
TEST(TBumonM, LockedFolderDisablesTheWritingCommands) {
    NewFolder f;
    makeWorking(f);
    // The year is locked at the database with the date, and LockFlg marks the shared state;
    // applyLockGuard then applies the lock to the database.
    ASSERT_EQ(core::writeLock(f.aaa(), QDate(2025, 3, 31)), core::LockResult::Locked);
    (*f.dm)->state().LockFlg = 1;
    core::applyLockGuard(f.aaa(), true);
    const QList<QVariantList> before = f.aaa().rows(QStringLiteral("SELECT * FROM BUMON ORDER BY code"));
    ui::ScopedScript script;
    startup_test::onModal<masters::TBumonM>([](masters::TBumonM* d) {
        EXPECT_TRUE(d->DBGrid1->isReadOnly());
        for (QPushButton* b : {d->Button7, d->Button6, d->Button5, d->SwapButton, d->Button2})
            EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        // Clicks on the disabled buttons do nothing, so no question or message is raised.
        d->Button7->click();
        d->Button2->click();
        d->Button6->click();
        d->reject();
    });
    core::ScreenRegistry::open(QStringLiteral("TBumonM"));
    EXPECT_EQ(script->texts(), QStringList());
    EXPECT_EQ(f.aaa().rows(QStringLiteral("SELECT * FROM BUMON ORDER BY code")), before);
}
