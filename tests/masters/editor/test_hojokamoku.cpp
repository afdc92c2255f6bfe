// The sub-account screens: the code rule of Hojokamoku with its notes and numbered set-up, and the
// department names of kamoku_hojo with the department choice that becomes current.
#include "EditorScreen.h"

#include "common/widgets/Modal.h"
#include "controls/TLibGrid.h"
#include "core/dm/SharedState.h"
#include "masters/editor/ChartPush.h"
#include "masters/editor/SubAccounts.h"
#include "masters/ui/THojokamoku.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace pel;
using namespace editortest;
using masters::THojokamoku;
using masters::Tkamoku_hojo;

namespace {

// Each row starts from a fresh folder and prompt script, appends a row at the end of account
// 11010's list, types the code, leaves the column, gives the row a name and tries to post. The
// test then compares four results: the post, whether the field was emptied, the prompts shown and
// the rows saved. For example, "1" fails the three-digit rule, so it is cleared on leaving the
// column, the rule message is the only prompt, the post fails and no '新' row exists.
TEST(Hojokamoku, CodesOutsideTheRuleAreClearedAndRefusedOnSave) {
    // One case: the code as typed, whether the named row must be saved, and the one prompt
    // expected, or none when null.
    struct Row {
        const char* typed;
        bool kept;
        const char* message;  // null: none
    };
    // "001" passes the code rule but is refused as already registered, so its code stays in the
    // field while saving still fails; "002" and "999" are both new and inside the rule.
    const Row rows[] = {
        {"1", false, "補助科目コードは001から999までの3桁で入力してください。"},
        {"000", false, "補助科目コードは001から999までの3桁で入力してください。"},
        {"1a2", false, "補助科目コードは001から999までの3桁で入力してください。"},
        {"001", false, "この補助科目コードは既に登録されています。"},
        {"002", true, nullptr},
        {"999", true, nullptr},
    };
    for (const Row& r : rows) {
        // Each case gets its own folder and script, so a row saved or a prompt shown in one case
        // cannot reach the next one's counts or texts.
        PushFolder f;
        ui::ScopedScript script;
        THojokamoku h(f.aaa, QStringLiteral("11010"), 10, false);
        h.show();
        h.DBGrid1->setFocus();
        // last() then append() puts the new record after the existing ones, so recNo() gives the
        // new row's place in the grid.
        h.Table1.last();
        h.Table1.append();
        QAbstractItemModel* m = h.DBGrid1->model();
        // recNo() counts from one and model rows count from zero.
        const int row = h.Table1.recNo() - 1;
        const int codeCol = h.DBGrid1->columnOfField(QStringLiteral("hojo_CD"));
        h.DBGrid1->setCurrentIndex(m->index(row, codeCol));
        m->setData(m->index(row, codeCol), QString::fromLatin1(r.typed), Qt::EditRole);
        // Leaving the column checks the code.
        h.DBGrid1->setCurrentIndex(m->index(row, h.DBGrid1->columnOfField(QStringLiteral("補助科目名"))));
        // The field is read after the column check and before a name is typed, so `shown` reflects
        // only what leaving the code column did.
        const QString shown = h.Table1.field(QStringLiteral("hojo_CD")).asString();
        m->setData(m->index(row, h.DBGrid1->columnOfField(QStringLiteral("補助科目名"))), QStringLiteral("新"), Qt::EditRole);
        EXPECT_EQ(h.DBGrid1->postEdits(), r.kept) << r.typed;
        // A refused post leaves the record being inserted; cancelling drops it before the count
        // and the close.
        if (!r.kept) h.Table1.cancel();
        // Whether the field must be empty follows the code rule alone: "1", "000" and "1a2" fail
        // chart::isSubAccountCode, while "001" passes it and keeps its text although saving it is
        // refused.
        const bool cleared = !chart::isSubAccountCode(QString::fromLatin1(r.typed));
        EXPECT_EQ(shown.isEmpty(), cleared) << r.typed;
        // The script must hold exactly the expected message, or nothing when the case has none.
        EXPECT_EQ(script->texts(), r.message ? QStringList{QString::fromUtf8(r.message)} : QStringList{}) << r.typed;
        // The name '新' marks this case's row, so the count is 1 only if the post really wrote the
        // row.
        EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM hojokamoku WHERE kamoku_CD = '11010' AND 補助科目名 = '新'"))
                      .toInt(),
                  r.kept ? 1 : 0)
            << r.typed;
        h.close();
    }
}

// flgH decides whether the general code note is shown; the borrow note, four lines long, shows for
// each flgH tried. The numbered set-up is hidden until BlankLabel is double-clicked.
// Double-clicking the count edit runs the set-up: with 4, account 11010's list becomes 001 to 004
// with empty names. Afterwards the delete button removes only the current row of that account.
TEST(Hojokamoku, NotesFollowFlgHAndTheNumberedSetUpReplacesTheList) {
    const struct {
        int flgH;
        bool general;
    } notes[] = {{10, true}, {210, false}, {220, false}};
    // One folder serves the whole test: the note loop only constructs screens, and the set-up then
    // runs on the same folder.
    PushFolder f;
    for (const auto& n : notes) {
        THojokamoku h(f.aaa, QStringLiteral("11010"), n.flgH, false);
        // isVisibleTo(&h) checks visibility relative to the dialog, so the notes can be checked
        // without showing each screen.
        EXPECT_EQ(h.CodeNote->isVisibleTo(&h), n.general) << n.flgH;
        EXPECT_TRUE(h.BorrowNote->isVisibleTo(&h)) << n.flgH;
        EXPECT_EQ(h.BorrowNote->text().split(QLatin1Char('\n')).size(), 4);
    }
    ui::ScopedScript script;
    THojokamoku h(f.aaa, QStringLiteral("11010"), 10, false);
    h.show();
    // The count edit starts hidden and shows only after the double-click on BlankLabel.
    EXPECT_FALSE(h.CountEdit->isVisible());
    QTest::mouseDClick(h.BlankLabel, Qt::LeftButton);
    EXPECT_TRUE(h.CountEdit->isVisible());
    // 1000 is tried first; the single expected prompt and the four rows below show that it
    // produced neither a prompt nor rows.
    h.CountEdit->setText(QStringLiteral("1000"));
    QTest::mouseDClick(h.CountEdit, Qt::LeftButton);
    h.CountEdit->setText(QStringLiteral("4"));
    QTest::mouseDClick(h.CountEdit, Qt::LeftButton);
    // Across both double-clicks only the set-up message appears, once.
    EXPECT_EQ(script->texts(), QStringList{chart::numberedSetupMessage()});
    // The earlier rows of 11010 are gone: the list holds exactly 001 to 004, each with an empty
    // name.
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT hojo_CD, 補助科目名 FROM hojokamoku WHERE kamoku_CD = '11010' ORDER BY 1")),
              (QStringList{QStringLiteral("001|∅"), QStringLiteral("002|∅"), QStringLiteral("003|∅"), QStringLiteral("004|∅")}));
    // The open table is reloaded too, so it shows the four new rows.
    EXPECT_EQ(h.Table1.recordCount(), 4);
    // 削    除 takes the current one; the other account's rows stay.
    h.Table1.first();
    h.Button1->click();
    // Four rows minus the deleted first one leave 3.
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM hojokamoku WHERE kamoku_CD = '11010'")).toInt(), 3);
    // The single row of account 11020 shows that the deletion, like the set-up, is limited to
    // kamoku_CD 11010.
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM hojokamoku WHERE kamoku_CD = '11020'")).toInt(), 1);
}

TEST(Hojokamoku, DepartmentNamesOfTheTotalAndTheMasterNameAfterTheNextClose) {
    PushFolder f;
    core::SharedState st;  // no department current yet
    ui::ScopedScript script;
    {
        Tkamoku_hojo names(f.aaa, st);
        names.kamoku_CD = QStringLiteral("11010");
        names.show();
        EXPECT_EQ(names.windowTitle(), QStringLiteral("kamoku_hojo"));
        // With no department current, showing the dialog picks department 1 and writes its code
        // and name into the shared state.
        EXPECT_EQ(st.CurBumonCode, QStringLiteral("1"));
        EXPECT_EQ(st.CurBumonMei, QStringLiteral("高等学校"));
        EXPECT_EQ(names.ComboBox1->currentIndex(), 1);
        EXPECT_EQ(names.Table1.recordCount(), 2);
        EXPECT_EQ(names.Memo1->text().split(QLatin1Char('\n')).size(), 8);
        // Names can be edited here, but no row can be added.
        EXPECT_FALSE(names.DBGrid1->AllowInsert);
        // 合　計 edits the names under B_ID 0 and becomes the program's department.
        // (another department is a deliberate choice: the list's activation, as Enter in it gives)
        names.ComboBox1->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the activation is emitted by hand; that
        // signal is what switches Table1 and the shared state.
        emit names.ComboBox1->activated(0);
        EXPECT_EQ(st.CurBumonNo, 0);
        EXPECT_EQ(st.CurBumonCode, QStringLiteral("0"));
        EXPECT_EQ(st.CurBumonMei, QStringLiteral("合　計"));
        QAbstractItemModel* m = names.DBGrid1->model();
        // locate moves Table1 to code 001, so recNo() - 1 is that record's model row.
        ASSERT_TRUE(names.Table1.locate(QStringLiteral("hojo_CD"), {QStringLiteral("001")}));
        const int nameCol = names.DBGrid1->columnOfField(QStringLiteral("補助科目名"));
        // The code column is not editable in this dialog; only names change.
        EXPECT_FALSE(m->flags(m->index(0, names.DBGrid1->columnOfField(QStringLiteral("hojo_CD")))) & Qt::ItemIsEditable);
        m->setData(m->index(names.Table1.recNo() - 1, nameCol), QStringLiteral("法人小口"), Qt::EditRole);
        ASSERT_TRUE(names.DBGrid1->postEdits());
        // Department 2 leaves its name empty, department 3 hides it with one blank.
        names.ComboBox1->setCurrentIndex(2);
        emit names.ComboBox1->activated(2);
        ASSERT_TRUE(names.Table1.locate(QStringLiteral("hojo_CD"), {QStringLiteral("001")}));
        // A null QString stands for a name erased to nothing.
        m->setData(m->index(names.Table1.recNo() - 1, nameCol), QString(), Qt::EditRole);
        ASSERT_TRUE(names.DBGrid1->postEdits());
        names.close();
    }
    // The name under B_ID 0 is written when the row is posted, before any push runs.
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT 補助科目名 FROM Mhojokamoku WHERE B_ID = 0 AND kamoku_CD = '11010'"
                                          " AND hojo_CD = '001'"))
                  .toString(),
              QStringLiteral("法人小口"));
    // After the Keep push, department 2's empty name becomes the master name 小口現金, department 3's
    // single blank stays, and B_ID 0 keeps 法人小口.
    chart::PushChartToDepartments(f.aaa, chart::DepartmentNames::Keep);
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT B_ID, 補助科目名 FROM Mhojokamoku WHERE kamoku_CD = '11010' AND hojo_CD = '001'"
                                         " AND B_ID IN (0, 2, 3) ORDER BY B_ID")),
              (QStringList{QStringLiteral("0|法人小口"), QStringLiteral("2|小口現金"), QStringLiteral("3| ")}));
}

// Department 2 loses every copy, a department with a null name is added, and a new master row 003
// is inserted, all before completion runs. Completion must then rebuild department 2's rows and
// add 003 everywhere without overwriting names already there.
TEST(Hojokamoku, CompletingTheDepartmentRowsBeforeTheNamesAreEdited) {
    PushFolder f;
    f.aaa.exec(QStringLiteral("DELETE FROM Mhojokamoku WHERE B_ID = 2; INSERT INTO BUMON (code, Bumonmei) VALUES (4, NULL);"
                              "INSERT INTO hojokamoku (kamoku_CD, hojo_CD, 補助科目名) VALUES ('11010', '003', '両替')"));
    // Afterwards each of B_ID 0 to 3 holds the same four rows.
    chart::completeDepartmentSubAccounts(f.aaa, 4);
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT B_ID, COUNT(*) FROM Mhojokamoku WHERE B_ID < 999 GROUP BY B_ID")),
              (QStringList{QStringLiteral("0|4"), QStringLiteral("1|4"), QStringLiteral("2|4"), QStringLiteral("3|4")}));
    // The empty name of department 2 was refilled, department 3's blank stays, department 1's own name too.
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT B_ID, 補助科目名 FROM Mhojokamoku WHERE kamoku_CD = '11010' AND hojo_CD = '001'"
                                         " AND B_ID < 999 ORDER BY B_ID")),
              (QStringList{QStringLiteral("0|小口現金"), QStringLiteral("1|高校小口"), QStringLiteral("2|小口現金"),
                           QStringLiteral("3| ")}));
}

// Types a text into a grid cell through the cell editor, as the keyboard would, and leaves it.
void typeIntoCell(controls::TLibGrid* g, const QModelIndex& index, const QString& text) {
    // The cell is made current before edit() so the delegate opens its editor on that cell.
    g->setCurrentIndex(index);
    g->edit(index);
    // indexWidget returns the open editor of the cell, which for a text column is a QLineEdit.
    auto* e = qobject_cast<QLineEdit*>(g->indexWidget(index));
    // ASSERT in a void helper returns only from the helper; the calling test then fails on its own
    // later checks.
    ASSERT_TRUE(e) << "no cell editor";
    e->setText(text);
    // commitData makes the view write the editor's text into the model through the delegate;
    // closeEditor then ends editing, as leaving the cell would.
    emit g->itemDelegate()->commitData(e);
    emit g->itemDelegate()->closeEditor(e);
}

// Department names typed into kamoku_hojo: one blank (or several) stays one blank through the
// chart editor's next close, an empty name takes the master name again.
TEST(Hojokamoku, DepartmentNameTypedAsBlanksStaysHidden) {
    const struct {
        const char* typed;
        const char* afterClose;
    } cases[] = {{" ", " "}, {"   ", " "}, {"", "小口現金"}, {"現金箱", "現金箱"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PushFolder f;
        core::SharedState st;
        // Department 2 is made current beforehand, so the dialog opens on its names instead of
        // picking department 1.
        st.CurBumonCode = QStringLiteral("2");
        st.CurBumonNo = 2;
        ui::ScopedScript script;
        {
            Tkamoku_hojo names(f.aaa, st);
            names.kamoku_CD = QStringLiteral("11010");
            names.show();
            ASSERT_TRUE(names.Table1.locate(QStringLiteral("hojo_CD"), {QStringLiteral("001")}));
            const int nameCol = names.DBGrid1->columnOfField(QStringLiteral("補助科目名"));
            // The name goes through the cell editor rather than setData, so the blanks take the
            // same path as keyboard input.
            typeIntoCell(names.DBGrid1, names.DBGrid1->model()->index(names.Table1.recNo() - 1, nameCol),
                         QString::fromUtf8(c.typed));
            ASSERT_TRUE(names.DBGrid1->postEdits());
            names.close();
        }
        chart::PushChartToDepartments(f.aaa, chart::DepartmentNames::Keep);
        EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT 補助科目名 FROM Mhojokamoku WHERE B_ID = 2 AND kamoku_CD = '11010'"
                                              " AND hojo_CD = '001'"))
                      .toString(),
                  QString::fromUtf8(c.afterClose));
        // None of the four cases shows a prompt.
        EXPECT_TRUE(script->texts().isEmpty());
    }
}

// A code longer than three characters typed into Hojokamoku is refused with the code rule's
// message; it is never cut to another code.
TEST(Hojokamoku, OverlongCodeTypedIsRefusedNotCut) {
    PushFolder f;
    ui::ScopedScript script;
    // The count is taken before the screen opens, so it can show at the end that no row was added.
    const int before = f.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM hojokamoku WHERE kamoku_CD = '11010'")).toInt();
    THojokamoku h(f.aaa, QStringLiteral("11010"), 10, false);
    h.show();
    h.DBGrid1->setFocus();
    h.Table1.last();
    h.Table1.append();
    const int row = h.Table1.recNo() - 1;
    const int codeCol = h.DBGrid1->columnOfField(QStringLiteral("hojo_CD"));
    // The four characters go through the cell editor, where the code check refuses them with the
    // rule's message.
    typeIntoCell(h.DBGrid1, h.DBGrid1->model()->index(row, codeCol), QStringLiteral("1000"));
    EXPECT_EQ(script->texts(), QStringList{chart::subAccountCodeMessage()});
    // The refusal can leave the table in insert or edit state; cancel runs only then, and discards
    // the record before the close.
    if (h.Table1.state() != db::Dataset::State::Browse) h.Table1.cancel();
    h.close();
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM hojokamoku WHERE kamoku_CD = '11010'")).toInt(), before);
    // "100" is the first three characters of "1000"; no row with that code in either table shows
    // the text was not cut into a valid code.
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM hojokamoku WHERE hojo_CD = '100'")).toInt(), 0);
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM Mhojokamoku WHERE hojo_CD = '100'")).toInt(), 0);
}

}  // namespace
