// BumonChk on a data module: the member dialog shown or skipped, and its result.
#include "DeptselFixture.h"

#include "core/deptsel/BumonChk.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "core/dm/DM.h"
#include "core/schema/MakeTable.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

using namespace pel::core;

namespace {

class BumonChkDM : public ::testing::Test {
protected:
    void SetUp() override {
        dm = std::make_unique<ScopedDM>(tmp.path());
        SharedState& st = (*dm)->state();
        st.DataPathName = tmp.sub(QStringLiteral("data"), true) + QLatin1Char('/');
        st.WorkPath = tmp.sub(QStringLiteral("WKData"), true) + QLatin1Char('/');
        (*dm)->DataPath();
        pel::schema::TMakeTable::MakeTableA((*dm)->AAA());
        pel::schema::TMakeTable::MakeTableW((*dm)->WWW());
        for (const depttest::Dept& d : depttest::sampleTree())
            (*dm)->AAA().exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4, F12) VALUES (?, ?, ?, ?, ?)"),
                              {d.code, d.name, d.F1 ? QVariant(*d.F1) : QVariant(), d.F4,
                               d.F12 ? QVariant(*d.F12) : QVariant()});
        (*dm)->AAA().exec(QStringLiteral("INSERT INTO head (PM1, PM2, \"会計期首\") VALUES (1, 0, '2024-04-01')"));
    }
    // Presses a button of the member dialog once it is shown.
    void answerDialog(bool run) {
        QTimer::singleShot(0, [run, this] {
            auto* d = qobject_cast<Theigou*>(QApplication::activeModalWidget());
            if (!d) {
                noDialog = true;
                return;
            }
            seen = true;
            (run ? d->BtnJikkou : d->BtnCancel)->click();
        });
    }

    peltest::TempDir tmp;
    std::unique_ptr<ScopedDM> dm;
    pel::ui::ScopedScript script;
    bool seen = false;
    bool noDialog = false;
};

}  // namespace

TEST_F(BumonChkDM, TotalDepartmentAsksForMembers) {
    answerDialog(true);
    EXPECT_TRUE(BumonChk(**dm, 20, false));
    EXPECT_TRUE(seen);
    EXPECT_EQ((*dm)->AAA().scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON WHERE F11 = 1 AND F1 = 1")).toInt(), 2);
    EXPECT_EQ((*dm)->state().CurBumonNo, 20);
    EXPECT_EQ((*dm)->state().KisyuDate, QDate(2024, 4, 1));
    EXPECT_EQ((*dm)->WWW().scalar(QStringLiteral("SELECT \"施設名\" FROM head")).toString(), QStringLiteral("高等学校計"));
}

TEST_F(BumonChkDM, CancelledDialogRefusesButKeepsTheGlobals) {
    answerDialog(false);
    EXPECT_FALSE(BumonChk(**dm, 30, false));
    EXPECT_TRUE(seen);
    EXPECT_EQ((*dm)->state().CurBumonNo, 30);
    EXPECT_EQ((*dm)->state().InputBumon, 0);
    EXPECT_EQ((*dm)->AAA().scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON WHERE F11 = 1")).toInt(), 0);
}

TEST_F(BumonChkDM, NoDialogWhenAskedForNone) {
    (*dm)->heigouShow = 1;
    EXPECT_TRUE(BumonChk(**dm, 20, false));
    EXPECT_EQ((*dm)->state().CurBumonNo, 20);
    // An input department and a refusal never show it either.
    (*dm)->heigouShow = 0;
    EXPECT_TRUE(BumonChk(**dm, 21, true));
    EXPECT_FALSE(BumonChk(**dm, 10, true));
    EXPECT_EQ(script->texts(), QStringList{kNotInputBumonMessage});
    EXPECT_EQ((*dm)->state().CurBumonNo, 21);
}
