// The department screen opened by name as the main menu opens it, on a new data folder: the
// user names the departments, adds one, chooses 経費一体型 and presses 実行.
#include "common/TempDir.h"
#include "core/dm/DM.h"
#include "core/schema/MakeTable.h"
#include "core/startup/ScreenRegistry.h"
#include "core/startup/StartupFixture.h"
#include "masters/chart/ChartTemplate.h"
#include "masters/ui/MasterScreens.h"
#include "masters/ui/TBumonM.h"
#include "controls/TLibGrid.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

using namespace pel;

namespace {

struct NewFolder {
    peltest::TempDir tmp;
    QString program;
    std::unique_ptr<core::ScopedDM> dm;
    NewFolder() {
        program = tmp.sub(QStringLiteral("prog"), true);
        for (const char* name : {"Data1", "Data2"}) {
            const QString to = program + QStringLiteral("/KM/") + QString::fromLatin1(name);
            QDir().mkpath(to);
            const QString from = QStringLiteral(PEL_SOURCE_DIR "/data/KM/") + QString::fromLatin1(name);
            for (const QString& f : QDir(from).entryList({QStringLiteral("*.csv")}, QDir::Files))
                QFile::copy(from + QLatin1Char('/') + f, to + QLatin1Char('/') + f);
        }
        chart::InstallChartTemplates(program);
        dm = std::make_unique<core::ScopedDM>(program);
        core::SharedState& st = (*dm)->state();
        st.ProgramDir = program;
        st.DataPathName = tmp.sub(QStringLiteral("data"), true) + QLatin1Char('/');
        (*dm)->DataPath();
        schema::MkTableA((*dm)->AAA());
        schema::MkTableW((*dm)->WWW(), (*dm)->AAA());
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
    d->DBGrid1->postEdits();
}

}  // namespace

TEST(TBumonM, NewFolderTakesTheChosenTemplate) {
    NewFolder f;
    ui::ScopedScript script;
    script->answer(ui::Answer::Yes);
    startup_test::onModal<masters::TBumonM>([](masters::TBumonM* d) {
        EXPECT_TRUE(d->RadioGroup1->isVisibleTo(d));
        EXPECT_FALSE(d->SwapPanel->isVisibleTo(d));
        typeRow(d, 0, QStringLiteral("法人本部"), 1);
        d->Button7->click();
        typeRow(d, 1, QStringLiteral("さくら幼稚園"), 2);
        d->Template2->setChecked(true);
        d->Button2->click();
    });
    EXPECT_EQ(core::ScreenRegistry::open(QStringLiteral("TBumonM")), 1);
    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("雛形科目の選択は間違いないですか。"),
                                            QStringLiteral("次に”勘定科目設定”の画面に入りますが、科目変更をしない場合はそのまま閉じてください。")}));
    EXPECT_TRUE(script->unexpected.isEmpty());
    EXPECT_EQ(f.aaa().rows(QStringLiteral("SELECT code, Bumonmei, F4, F1, F12, F3 FROM BUMON ORDER BY code")),
              (QList<QVariantList>{{0, QStringLiteral("合　計"), 0, QVariant(), 1, QVariant()},
                                   {1, QStringLiteral("法人本部"), 1, 1, 1, QVariant()},
                                   {2, QStringLiteral("さくら幼稚園"), 2, 1, 1, QVariant()}}));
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
    startup_test::onModal<masters::TBumonM>([](masters::TBumonM* d) {
        typeRow(d, 0, QStringLiteral("法人本部"), 1);
        d->Button7->click();
        typeRow(d, 1, QStringLiteral("さくら幼稚園"), QVariant());
        d->Button2->click();
        EXPECT_TRUE(d->isVisible());
        d->BitBtn1->setEnabled(true);
        d->BitBtn1->click();
    });
    EXPECT_EQ(core::ScreenRegistry::open(QStringLiteral("TBumonM")), 0);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("2 に部門区分がありません。")});
    EXPECT_EQ(f.aaa().rowCount(QStringLiteral("kamoku")), 0);
}
