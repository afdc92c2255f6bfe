// BumonChk on a data module: the member dialog shown or skipped, and its result.
#include "DeptselFixture.h"

#include "common/FileBytes.h"
#include "common/widgets/Modal.h"

#include "controls/TLibEdit.h"
#include "core/deptsel/BumonChk.h"
#include "core/deptsel/ui/BumonChkDM.h"
#include "core/deptsel/BumonHierarchy.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "core/dm/DM.h"
#include "core/schema/MakeTable.h"
#include "core/startup/DataLock.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include <functional>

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
        peltest::onModal<Theigou>([run, this](Theigou* d) {
            seen = true;
            (run ? d->BtnJikkou : d->BtnCancel)->click();
        });
    }

    peltest::TempDir tmp;
    std::unique_ptr<ScopedDM> dm;
    pel::ui::ScopedScript script;
    bool seen = false;
};

}  // namespace

// A total chosen as stored writes nothing: its runs read its members from marks built afresh, so
// that departments changed since (by another clerk, without a new choice) are read as they are. A
// changed choice is stored, with the marks built from it.
TEST_F(BumonChkDM, TotalDepartmentAsksForMembers) {
    pel::db::Database& aaa = (*dm)->AAA();
    const QByteArray before = peltest::bytesOf(aaa.filePath());
    answerDialog(true);
    EXPECT_TRUE(BumonChk(**dm, 20, false));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(peltest::bytesOf(aaa.filePath()) == before) << "written by a choice as stored";
    EXPECT_EQ(pel::core::deptsel::memberCodes(aaa), (std::vector<int>{21, 22}));
    EXPECT_EQ((*dm)->state().CurBumonNo, 20);
    EXPECT_EQ((*dm)->state().KisyuDate, QDate(2024, 4, 1));
    EXPECT_EQ((*dm)->WWW().scalar(QStringLiteral("SELECT \"施設名\" FROM head")).toString(), QStringLiteral("高等学校計"));

    // Another clerk includes 高校寮 and adds 高校専攻科 under 高等学校計: read with the next run.
    aaa.exec(QStringLiteral("UPDATE BUMON SET F12 = 1 WHERE code = 23"));
    aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4, F12) VALUES (24, '高校専攻科', 1, 3, 1)"));
    EXPECT_EQ(pel::core::deptsel::memberCodes(aaa), (std::vector<int>{21, 22, 23, 24}));

    // 高校専攻科 taken out in the dialog: the choice is stored, with the marks.
    peltest::onModal<Theigou>([](Theigou* d) {
        for (int i = 0; i < d->model->rowCount(); ++i)
            if (d->model->rows()[size_t(i)].code == 24)
                d->model->setData(d->model->index(i, HeigouModel::ColF12), QString());
        d->BtnJikkou->click();
    });
    EXPECT_TRUE(BumonChk(**dm, 20, false));
    EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT group_concat(code) FROM BUMON WHERE F11 = 1 AND F1 = 1")).toString(),
              QStringLiteral("21,22,23"));
    EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM BUMON WHERE code = 24 AND COALESCE(F12, 0) = 0")).toInt(), 1);
    EXPECT_EQ(pel::core::deptsel::memberCodes(aaa), (std::vector<int>{21, 22, 23}));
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

// The lock freezes the figures, not the reports: on a locked year a total department is chosen
// with its members as stored, or with 集計対象 and 非表示 changed for this program's runs (held in
// memory, the file's bytes kept); only a change of the total's name is refused, the dialog staying
// open with the change undone.
TEST_F(BumonChkDM, LockedYearTotalDepartmentUsesTheStoredMembers) {
    pel::db::Database& aaa = (*dm)->AAA();
    pel::core::deptsel::buildHierarchy(aaa, 20);  // the total chosen before the year was locked
    aaa.exec(QStringLiteral("INSERT INTO LockF (Fkey, Fdate) VALUES (1844, '2025-05-31')"));
    applyLockGuard(aaa, true);
    const QString choices = QStringLiteral("SELECT group_concat(code || ':' || Bumonmei || ':' || "
                                           "COALESCE(F12, 0) || ':' || COALESCE(F3, 0), ',') FROM BUMON");
    const QString before = aaa.scalar(choices).toString();

    answerDialog(true);
    EXPECT_TRUE(BumonChk(**dm, 10, false));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
    EXPECT_EQ(pel::core::deptsel::memberCodes(aaa), (std::vector<int>{21, 22, 31}));
    EXPECT_EQ((*dm)->WWW().scalar(QStringLiteral("SELECT \"施設名\" FROM head")).toString(),
              QStringLiteral("学校法人本部計"));
    EXPECT_EQ(aaa.scalar(choices).toString(), before);

    const QByteArray lockedBytes = peltest::bytesOf(aaa.filePath());
    const struct {
        const char* name;
        std::function<void(Theigou*)> change;
        std::vector<int> members;
    } held[] = {
        {"a member added", [](Theigou* d) {
             for (int i = 0; i < d->model->rowCount(); ++i)
                 if (d->model->rows()[size_t(i)].code == 23)
                     d->model->setData(d->model->index(i, HeigouModel::ColF12), QStringLiteral("1"));
         }, {21, 22, 23, 31}},
        {"a member taken out", [](Theigou* d) {
             for (int i = 0; i < d->model->rowCount(); ++i)
                 if (d->model->rows()[size_t(i)].code == 31)
                     d->model->setData(d->model->index(i, HeigouModel::ColF12), QString());
         }, {21, 22, 23}},
    };
    for (const auto& c : held) {
        SCOPED_TRACE(c.name);
        script->clear();
        peltest::onModal<Theigou>([&](Theigou* d) {
            c.change(d);
            EXPECT_TRUE(d->BtnJikkouClick());
        });
        EXPECT_TRUE(BumonChk(**dm, 10, false));
        EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
        EXPECT_EQ(pel::core::deptsel::memberCodes(aaa), c.members);
        EXPECT_EQ(aaa.scalar(choices).toString(), before);
        EXPECT_TRUE(peltest::bytesOf(aaa.filePath()) == lockedBytes);
    }
    const struct {
        const char* name;
        std::function<void(Theigou*)> change;
    } refused[] = {
        {"the total renamed", [](Theigou* d) { d->Edit1->setText(QStringLiteral("本部合計")); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        script->clear();
        QStringList shown;
        bool stillOpen = false, undone = false;
        peltest::onModal<Theigou>([&](Theigou* d) {
            const auto rowsBefore = d->model->rows();
            const QString nameBefore = d->Edit1->text();
            c.change(d);
            EXPECT_FALSE(d->BtnJikkouClick());
            stillOpen = d->isVisible();
            undone = d->model->rows() == rowsBefore && d->Edit1->text() == nameBefore;
            d->BtnCancel->click();
        });
        EXPECT_FALSE(BumonChk(**dm, 10, false));
        EXPECT_EQ(script->texts(),
                  QStringList{QStringLiteral("このデータはロックされていますので、変更できません。（部門）")});
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(undone);
        EXPECT_EQ(aaa.scalar(choices).toString(), before);
    }
    // Nothing but the marks passed the lock.
    EXPECT_THROW(aaa.exec(QStringLiteral("UPDATE BUMON SET F12 = 1")), pel::db::DbError);
}
