// Making a department current, the work head it refreshes, and the member dialog.
#include "DeptselFixture.h"

#include "controls/TLibEdit.h"
#include "core/deptsel/BumonChk.h"
#include "core/deptsel/ui/BumonChkDM.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

using namespace pel::core;
using depttest::Folders;

namespace {

// Puts the year's record into the data folder's head table; the seal image is bound as a parameter
// so it is stored as bytes. Later checks expect 港太郎, 2024-04-01, the two seal names and "BMseal"
// from this row.
void setYearHead(Folders& f) {
    f.aaa.exec(QStringLiteral(
                   "INSERT INTO head (\"法人名\", \"代表者\", PM1, PM2, \"会計期首\", \"職印１\", \"職印２\", image1) "
                   "VALUES ('学校法人みなと学園', '港太郎', 1, 1, '2024-04-01', '理事長', '経理', ?)"),
               {QByteArray("BMseal")});
}

}  // namespace

TEST(BumonChk, RefusesATotalWhereAnInputDepartmentIsNeeded) {
    Folders f;
    f.addBumon(depttest::sampleTree());
    pel::ui::ScopedScript script;
    // A current department is set beforehand so the test can show that a refused choice leaves it
    // untouched.
    f.st.CurBumonNo = 21;
    f.st.CurBumonCode = QStringLiteral("21");
    // The step tells the refusal; the screen's selection shows it.
    EXPECT_EQ(selectBumon(f.aaa, f.st, 20, true, 0), BumonChoice::NotInput);
    // The overload without the last argument only reports the refusal and shows no message.
    EXPECT_TRUE(script->texts().isEmpty());
    // Passing nullptr selects the overload that also tells the user: it returns false, and the
    // scripted prompt records the refusal text once.
    EXPECT_FALSE(selectBumon(f.aaa, f.st, 20, true, 0, nullptr));
    EXPECT_EQ(script->texts(), QStringList{kNotInputBumonMessage});
    EXPECT_EQ(kNotInputBumonMessage, QStringLiteral("ここは入力部門ではないので、選択できません。"));
    EXPECT_EQ(f.st.CurBumonNo, 21);  // nothing else changes
    EXPECT_EQ(f.st.CurBumonCode, QStringLiteral("21"));

    // The same total is accepted when the command takes totals.
    EXPECT_EQ(selectBumon(f.aaa, f.st, 20, false, 0), BumonChoice::Selected);
    EXPECT_EQ(f.st.CurBumonNo, 20);
    // Choosing the total 20 gives InputBumon 0 and BumonF4 2, and BumonCount 11 counts the sample
    // tree, the same 11 rows the member dialog later lists.
    EXPECT_EQ(f.st.InputBumon, 0);
    EXPECT_EQ(f.st.BumonF4, 2);
    EXPECT_EQ(f.st.BumonCount, 11);
}

TEST(BumonChk, CurrentDepartmentGlobals) {
    // Each case gives a code, the JA argument, the InputBumon expected and the name expected; JA 1
    // on department 21 gives kInputBumonAuto and 自動按分 instead of the department's own name.
    struct Case {
        const char* name;
        int code;
        int JA;
        int input;
        QString mei;
    };
    const Case cases[] = {
        {"input department, blanks normalised", 21, 0, 1, QStringLiteral("高校 普通科")},
        {"automatic apportionment", 21, 1, kInputBumonAuto, QStringLiteral("自動按分")},
        {"department 0", 0, 0, 0, QStringLiteral("法人全体")},
    };
    // All cases share one Folders, so each selection must overwrite every global the previous case
    // set for these checks to hold.
    Folders f;
    f.addBumon(depttest::sampleTree());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectBumon(f.aaa, f.st, c.code, false, c.JA), BumonChoice::Selected);
        EXPECT_EQ(f.st.CurBumonNo, c.code);
        EXPECT_EQ(f.st.SelBumonNo, c.code);
        // CurBumonCode is the code as decimal text, "0" for department 0.
        EXPECT_EQ(f.st.CurBumonCode, QString::number(c.code));
        EXPECT_EQ(f.st.InputBumon, c.input);
        EXPECT_EQ(f.st.CurBumonMei, c.mei);
    }
}

TEST(BumonChk, EmptyDepartmentListReadsAsDepartmentZero) {
    Folders f;
    // With no department rows at all, choosing 0 still succeeds and leaves the counters at 0.
    EXPECT_EQ(selectBumon(f.aaa, f.st, 0, false, 0), BumonChoice::Selected);
    EXPECT_EQ(f.st.CurBumonNo, 0);
    EXPECT_EQ(f.st.InputBumon, 0);
    EXPECT_EQ(f.st.BumonCount, 0);
}

TEST(BumonChk, RefreshesTheWorkHead) {
    Folders f;
    setYearHead(f);
    // The work head keeps what it has, except the seals, the names and the fiscal start.
    f.www.exec(QStringLiteral("INSERT INTO head (\"代表者\", \"職印１\", \"職印３\", \"会計期首\", \"自期日\") "
                              "VALUES ('別人', '旧', '消える', '2020-04-01', '2024-05-01')"));
    f.st.HoujinMei = QStringLiteral("学校法人みなと学園");
    // Full-width spaces surround the name; 施設名 is expected trimmed to 高等学校計.
    f.st.CurBumonMei = QStringLiteral("　高等学校計　");
    refreshWorkHead(f.aaa, f.www, f.st);

    EXPECT_EQ(f.workHead(QStringLiteral("法人名")).toString(), QStringLiteral("学校法人みなと学園"));
    EXPECT_EQ(f.workHead(QStringLiteral("施設名")).toString(), QStringLiteral("高等学校計"));
    // The work row's 代表者 is kept although the year's row says 港太郎.
    EXPECT_EQ(f.workHead(QStringLiteral("代表者")).toString(), QStringLiteral("別人"));
    EXPECT_EQ(f.workHead(QStringLiteral("自期日")).toString(), QStringLiteral("2024-05-01"));
    // 会計期首 is replaced by the year's 2024-04-01, while 自期日 keeps the work value.
    EXPECT_EQ(f.workHead(QStringLiteral("会計期首")).toString(), QStringLiteral("2024-04-01"));
    EXPECT_EQ(f.workHead(QStringLiteral("職印１")).toString(), QStringLiteral("理事長"));
    EXPECT_EQ(f.workHead(QStringLiteral("職印２")).toString(), QStringLiteral("経理"));
    // 職印３ had a value only in the work row and comes back NULL after the refresh.
    EXPECT_TRUE(f.workHead(QStringLiteral("職印３")).isNull());
    EXPECT_EQ(f.workHead(QStringLiteral("image1")).toByteArray(), QByteArray("BMseal"));
    EXPECT_EQ(f.workHead(QStringLiteral("PM1")).toInt(), 1);  // empty: taken from the year
    EXPECT_EQ(f.st.HeadPM1, 1);
    EXPECT_EQ(f.st.WarekiFlg, 1);
    // The refresh also sets the state from the year's row: HeadPM1 and WarekiFlg 1, and KisyuDate
    // from 会計期首.
    EXPECT_EQ(f.st.KisyuDate, QDate(2024, 4, 1));
    // The existing work row is updated in place, not joined by a second one.
    EXPECT_EQ(f.www.rowCount(QStringLiteral("head")), 1);
}

TEST(BumonChk, RefreshCreatesAMissingWorkRow) {
    Folders f;
    setYearHead(f);
    f.st.CurBumonMei = QStringLiteral("幼稚園");
    // With the work head empty, one row is created and 代表者 is taken from the year's row.
    refreshWorkHead(f.aaa, f.www, f.st);
    EXPECT_EQ(f.www.rowCount(QStringLiteral("head")), 1);
    EXPECT_EQ(f.workHead(QStringLiteral("施設名")).toString(), QStringLiteral("幼稚園"));
    EXPECT_EQ(f.workHead(QStringLiteral("代表者")).toString(), QStringLiteral("港太郎"));
}

// ---- the member dialog ------------------------------------------------------------------------

class HeigouTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.addBumon(depttest::sampleTree());
        setYearHead(f);
        // SetUp makes the total 20 current and refreshes the work head before the dialog is built.
        // The department dump is taken only after that, so tests can prove that opening and
        // cancelling write nothing.
        ASSERT_EQ(selectBumon(f.aaa, f.st, 20, false, 0), BumonChoice::Selected);
        refreshWorkHead(f.aaa, f.www, f.st);
        before = f.bumonDump();
        dlg = std::make_unique<Theigou>(f.aaa, f.www, f.st);
        dlg->show();
        QApplication::processEvents();
    }
    int rowOf(int code) {
        // Linear search of the model's rows by department code; an absent code gives -1 and so an
        // invalid index.
        for (int i = 0; i < dlg->model->rowCount(); ++i)
            if (dlg->model->rows()[size_t(i)].code == code) return i;
        return -1;
    }
    bool red(int code) {
        // A row counts as a member when column 0's background is kMemberRowColor.
        return dlg->model->index(rowOf(code), 0).data(Qt::BackgroundRole).value<QColor>() == kMemberRowColor;
    }
    void type(int code, const QString& value) {
        // Writes through setData as an edit would, and fails the test at once if the model refuses
        // the value.
        ASSERT_TRUE(dlg->model->setData(dlg->model->index(rowOf(code), HeigouModel::ColF12), value));
    }

    Folders f;
    QStringList before;
    std::unique_ptr<Theigou> dlg;
    pel::ui::ScopedScript script;
};

TEST_F(HeigouTest, OpensWithTheCurrentMembersMarked) {
    EXPECT_EQ(dlg->Edit1->text(), QStringLiteral("高等学校計"));
    EXPECT_TRUE(red(21));
    EXPECT_TRUE(red(22));
    EXPECT_FALSE(red(23));
    // Row 20 is the total itself and is not painted.
    EXPECT_FALSE(red(20));  // the total itself is not painted
    EXPECT_FALSE(red(31));
    // All 11 rows of the sample tree are listed, the total included.
    EXPECT_EQ(dlg->model->rowCount(), 11);
    // Only 集計対象 and 非表示 can be edited.
    for (int c = 0; c < HeigouModel::ColumnCount; ++c) {
        const bool editable = dlg->model->flags(dlg->model->index(0, c)) & Qt::ItemIsEditable;
        EXPECT_EQ(editable, c == HeigouModel::ColF12 || c == HeigouModel::ColF3) << c;
    }
    // Opening writes nothing.
    EXPECT_EQ(f.bumonDump(), before);
}

TEST_F(HeigouTest, RunWritesTheChoiceAndTheName) {
    type(23, QStringLiteral("1"));
    EXPECT_TRUE(red(23));  // marked as soon as it is typed
    type(22, QString());
    EXPECT_FALSE(red(22));
    // "x" is refused; the cell takes only empty, 0 or 1.
    EXPECT_FALSE(dlg->model->setData(dlg->model->index(rowOf(21), HeigouModel::ColF12), QStringLiteral("x")));
    // 非表示 takes a value as well.
    ASSERT_TRUE(dlg->model->setData(dlg->model->index(rowOf(21), HeigouModel::ColF3), QStringLiteral("1")));
    dlg->Edit1->setText(QStringLiteral("高校合計"));
    ASSERT_TRUE(dlg->BtnJikkouClick());

    // HeigouC is 0 after a run, and 1 after a cancel or a refused run.
    EXPECT_EQ(dlg->HeigouC, 0);
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(f.bumon(23, QStringLiteral("F11")).toInt(), 1);
    EXPECT_EQ(f.bumon(23, QStringLiteral("F12")).toInt(), 1);
    // 22 had its 集計対象 emptied, so F11 is NULL and F12 is written as 0.
    EXPECT_TRUE(f.bumon(22, QStringLiteral("F11")).isNull());
    EXPECT_EQ(f.bumon(22, QStringLiteral("F12")).toInt(), 0);
    EXPECT_EQ(f.bumon(21, QStringLiteral("F3")).toInt(), 1);
    // F6 of a member holds the code of its total, here 20.
    EXPECT_EQ(f.bumon(21, QStringLiteral("F6")).toInt(), 20);
    EXPECT_EQ(f.bumon(20, QStringLiteral("Bumonmei")).toString(), QStringLiteral("高校合計"));
    EXPECT_EQ(f.st.CurBumonMei, QStringLiteral("高校合計"));
    // The new name reaches the BUMON row, the state and the work head's 施設名.
    EXPECT_EQ(f.workHead(QStringLiteral("施設名")).toString(), QStringLiteral("高校合計"));
    EXPECT_TRUE(script->texts().isEmpty());
}

TEST_F(HeigouTest, CancelLeavesTheDepartmentsUnchanged) {
    type(23, QStringLiteral("1"));
    dlg->Edit1->setText(QStringLiteral("別の名前"));
    dlg->BtnCancel->click();
    EXPECT_EQ(dlg->HeigouC, 1);
    // The typed member and the new name are both dropped; the department dump matches the one
    // taken in SetUp.
    EXPECT_EQ(f.bumonDump(), before);
    EXPECT_EQ(f.st.CurBumonMei, QStringLiteral("高等学校計"));
    EXPECT_EQ(f.workHead(QStringLiteral("施設名")).toString(), QStringLiteral("高等学校計"));
}

TEST_F(HeigouTest, AnEmptyNameIsRefused) {
    // A full-width and a half-width space together count as an empty name.
    dlg->Edit1->setText(QStringLiteral("　 "));
    EXPECT_FALSE(dlg->BtnJikkouClick());
    EXPECT_EQ(script->texts(), QStringList{Theigou::kEmptyNameMessage});
    // The refused dialog stays open, with HeigouC still 1 and nothing written.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->HeigouC, 1);
    EXPECT_EQ(f.bumonDump(), before);
}

TEST_F(HeigouTest, EnterMovesToTheNextRow) {
    dlg->FixDBGrid1->setFocus();
    dlg->FixDBGrid1->setCurrentIndex(dlg->model->index(rowOf(21), HeigouModel::ColF12));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg->FixDBGrid1, &enter);
    // Enter with no editor open only moves down one row, from 21 to 22.
    EXPECT_EQ(dlg->FixDBGrid1->currentIndex().row(), rowOf(22));

    // Typing into 集計対象 and pressing Enter stores the value, marks the row and moves on.
    dlg->activateWindow();
    dlg->FixDBGrid1->setFocus();
    dlg->FixDBGrid1->setCurrentIndex(dlg->model->index(rowOf(23), HeigouModel::ColF12));
    // Typing a digit opens the cell editor, so focus leaves the grid.
    QTest::keyClick(dlg->FixDBGrid1, Qt::Key_1);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, dlg->FixDBGrid1);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(dlg->model->rows()[size_t(rowOf(23))].F12, 1);
    EXPECT_TRUE(red(23));
    // After the edit is committed, the cursor moves on to the next row, the one for department 30.
    EXPECT_EQ(dlg->FixDBGrid1->currentIndex().row(), rowOf(30));
}

// The note says "外す場合は１をとってエンターキーを押してください。": emptying 集計対象 (or typing 0)
// and pressing Enter takes the member out; the cell takes nothing but empty, 0 or 1.
TEST_F(HeigouTest, EmptyingOrZeroTakesAMemberOut) {
    struct Row {
        const char* name;
        int code;
        // Keys typed after F2; Backspace removes a member's existing 1.
        QList<int> keys;  // typed into the cell editor opened with F2, then Enter
        int f12;          // stored after 実行
        bool member;
    };
    const Row rows[] = {
        {"emptied", 21, {Qt::Key_Backspace}, 0, false},
        {"zero typed", 22, {Qt::Key_Backspace, Qt::Key_0}, 0, false},
        {"letters and 2 refused", 23, {Qt::Key_A, Qt::Key_2, Qt::Key_1}, 1, true},
    };
    dlg->activateWindow();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        dlg->FixDBGrid1->setFocus();
        dlg->FixDBGrid1->setCurrentIndex(dlg->model->index(rowOf(r.code), HeigouModel::ColF12));
        // F2 opens the editor on the cell's current text.
        QTest::keyClick(dlg->FixDBGrid1, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        for (int k : r.keys) QTest::keyClick(editor, Qt::Key(k));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(red(r.code), r.member);
    }
    ASSERT_TRUE(dlg->BtnJikkouClick());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // F12 is never NULL after the run, even when emptied; toInt reads a NULL F11 as 0, so the
        // F11 check does not tell NULL from 0.
        EXPECT_FALSE(f.bumon(r.code, QStringLiteral("F12")).isNull());
        EXPECT_EQ(f.bumon(r.code, QStringLiteral("F12")).toInt(), r.f12);
        EXPECT_EQ(f.bumon(r.code, QStringLiteral("F11")).toInt(), r.member ? 1 : 0);
    }
}

// The dialog as the user sees it; written to PEL_SCREENSHOT_DIR when it is set.
TEST_F(HeigouTest, Screenshot) {
    // Grabbing the widget renders it without needing a visible desktop; a null pixmap would fail
    // the test before anything is saved.
    const QPixmap shot = dlg->grab();
    ASSERT_FALSE(shot.isNull());
    const QString dir = qEnvironmentVariable("PEL_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/Theigou.png")));
    }
    EXPECT_TRUE(dlg->FixDBGrid1->isVisible());
    EXPECT_TRUE(dlg->Edit1->isVisible());
    EXPECT_TRUE(dlg->BtnJikkou->isVisible());
}
