// The ratio screen opened by name, driven as a user would: typing ratios, closing with and
// without balanced rows, a total department's column, the rebuild question and the marks CSV.
#include "common/FileBytes.h"
#include "common/widgets/Modal.h"
#include "common/TempDir.h"
#include "controls/TLibGrid.h"
#include "controls/TypedWork.h"
#include "core/dm/DM.h"
#include "core/schema/Catalogue.h"
#include "core/startup/EditLock.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/StartupFixture.h"
#include "masters/bumon/Ratios.h"
#include "masters/ui/MasterScreens.h"
#include "masters/ui/Tanbunsette.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace pel;
using masters::Tanbunsette;

namespace {

// Builds a year with four departments and three accounts. Department 0 is the 合計 row with F4 0.
// Departments 1 and 2 have F1 1. Department 3 has F1 NULL, and its bumon3 column is the one that
// takes no typing in the test of the total department's column. The kamoku rows are inserted
// before rebuildRatioTable, so anbunwari starts with one row per account and empty totals.
struct RatioScreen {
    // Declared before dm, so members are destroyed in reverse order: the DM is torn down before
    // the temporary folders are removed.
    peltest::TempDir tmp;
    std::unique_ptr<core::ScopedDM> dm;
    RatioScreen() {
        const QString program = tmp.sub(QStringLiteral("prog"), true);
        dm = std::make_unique<core::ScopedDM>(program);
        core::SharedState& st = (*dm)->state();
        st.ProgramDir = program;
        // DataPathName carries a trailing slash; DataPath() is called after both paths are set, so
        // AAA() below opens the database in the data folder.
        st.DataPathName = tmp.sub(QStringLiteral("data"), true) + QLatin1Char('/');
        (*dm)->DataPath();
        db::Database& a = aaa();
        // Only these three tables are created; each test adds what it needs to them through aaa().
        for (const char* t : {"BUMON", "kamoku", "anbunwari"})
            a.createTable(schema::table(schema::Folder::Data, QString::fromLatin1(t)));
        a.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4) VALUES (0, '合　計', NULL, 0), "
                              "(1, 'A', 1, 1), (2, 'B', 1, 1), (3, '計', NULL, 1)"));
        a.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC, A01) VALUES "
                              "('42200', '経費', 1, 2, 0, NULL), ('42210', '消耗品費', 0, 2, 0, 1), "
                              "('42220', '光熱水費', 0, 2, 0, NULL)"));
        // Must follow the kamoku inserts, since the ratio rows are made from the accounts present
        // at this point.
        masters::rebuildRatioTable(a);
        // Registration lets ScreenRegistry::open find the screen by the name "Tanbunsette".
        masters::registerMasterScreens();
    }
    db::Database& aaa() { return (*dm)->AAA(); }
};

// Types a ratio into the grid cell of account `code`, department column `field`.
void typeRatio(Tanbunsette* s, const QString& code, const QString& field, const QVariant& value) {
    // An ASSERT in this void helper ends only the helper. The calling lambda keeps running after a
    // failed locate.
    ASSERT_TRUE(s->Table1.locate(QStringLiteral("code"), {code}));
    QAbstractItemModel* m = s->DBGrid1->model();
    // recNo() counts from 1 and model rows from 0, so the first account (recNo 1) is model row 0.
    const int row = s->Table1.recNo() - 1;
    m->setData(m->index(row, s->DBGrid1->columnOfField(field)), value, Qt::EditRole);
    // Posts the edit to Table1 straight away, as leaving the cell would, so the close checks below
    // see the stored value.
    s->DBGrid1->postEdits();
}

}  // namespace

// Ratios 600 and 300 add up to 900 and the close is refused. Raising bumon2 to 400 makes 600 + 400
// = 1000, and the second close goes through.
TEST(Tanbunsette, ClosingWithBalancedAndUnbalancedRows) {
    RatioScreen f;
    ui::ScopedScript script;
    bool stayedOpen = false;
    // The callback runs while open() below shows the modal screen, so everything captured by
    // reference is set by the time open() returns.
    startup_test::onModal<Tanbunsette>([&](Tanbunsette* s) {
        typeRatio(s, QStringLiteral("42210"), QStringLiteral("bumon1"), 600);
        typeRatio(s, QStringLiteral("42210"), QStringLiteral("bumon2"), 300);
        s->CloseButton->click();
        // Read straight after the first click: the refused close must leave the dialog shown.
        stayedOpen = s->isVisible();
        // The cursor stays on the row that failed the check.
        EXPECT_EQ(s->Table1.field(QStringLiteral("code")).asString(), QStringLiteral("42210"));
        typeRatio(s, QStringLiteral("42210"), QStringLiteral("bumon2"), 400);
        s->CloseButton->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tanbunsette"));
    EXPECT_TRUE(stayedOpen);
    // Exactly one message is expected, so the second, balanced close asks nothing.
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("42210は按分合計が1000になっていませんので、再設定してください。")});
    EXPECT_EQ(f.aaa().rows(QStringLiteral("SELECT 合計, bumon1, bumon2 FROM anbunwari WHERE code = '42210'")),
              (QList<QVariantList>{{1000, 600, 400}}));
}

// A ratio typed by keys and still open in its cell, then each way out of the screen: the question;
// はい writes it, いいえ leaves the row as stored, キャンセル keeps the typed text and the cursor in
// the cell. Escape belongs to the cell first: はい and いいえ end the cell and the screen stays;
// closing recalculates the row's 合計 where it differs (an empty 合計 of ratios adding to 0 stays
// empty). Shown: 合計|bumon1 of the row as stored.
TEST(Tanbunsette, EveryWayOutOfATypedRatioAsks) {
    using A = ui::Answer;
    // Each way out has the expected result for はい and for いいえ, written as stored 合計|bumon1, then
    // open or closed, then the cell's state.
    const struct {
        const char* way;
        std::function<void(Tanbunsette*)> take;
        const char* yes;
        const char* no;
    } ways[] = {
        {"Escape", [](Tanbunsette*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }, "|1000, open, cell shut",
         "|, open, cell shut"},
        {"閉じる", [](Tanbunsette* s) { QTest::keyClick(s->CloseButton, Qt::Key_Space); }, "1000|1000, closed", "|, closed"},
        {"the window's close", [](Tanbunsette* s) { s->close(); }, "1000|1000, closed", "|, closed"},
    };
    // Nine runs: three ways times three answers, each on a fresh fixture and script, so no stored
    // ratio carries over between runs.
    for (const auto& w : ways)
        for (A answer : {A::Yes, A::No, A::Cancel}) {
            // キャンセル expects the same outcome for every way: nothing stored, screen open, the typed
            // 1000 still in the editor.
            const char* expected = answer == A::Yes ? w.yes : answer == A::No ? w.no : "|, open, cell shows 1000";
            SCOPED_TRACE(std::string(w.way) + " " + expected);
            RatioScreen f;
            ui::ScopedScript script;
            QString result;
            QStringList boxes;
            startup_test::onModal<Tanbunsette>([&](Tanbunsette* s) {
                ASSERT_TRUE(s->Table1.locate(QStringLiteral("code"), {QStringLiteral("42210")}));
                s->DBGrid1->setSelectedColumn(s->DBGrid1->columnOfField(QStringLiteral("bumon1")));
                // The window must be active before keys are sent; otherwise the key clicks would
                // not reach the grid.
                QApplication::setActiveWindow(s);
                ASSERT_TRUE(peltest::waitActive(s));
                s->DBGrid1->setFocus();
                // Typing one key at a time opens an in-cell editor on the first key. The focus
                // widget after the loop is that editor.
                for (QChar c : QStringLiteral("1000")) QTest::keyClicks(QApplication::focusWidget(), QString(c));
                QWidget* cell = QApplication::focusWidget();
                // Queued before the way is taken, so the one question the way raises gets this
                // answer.
                script->answer(answer);
                w.take(s);
                const QList<QVariantList> row =
                    f.aaa().rows(QStringLiteral("SELECT 合計, bumon1 FROM anbunwari WHERE code = '42210'"));
                // QList::value returns an empty value when no row exists, so a missing row reads
                // as "|".
                result = row.value(0).value(0).toString() + QLatin1Char('|') + row.value(0).value(1).toString();
                // Snapshot taken before the cleanup close below, so a question raised by that
                // close is not part of `boxes`.
                boxes = script->texts();
                result += s->isVisible() ? QStringLiteral(", open") : QStringLiteral(", closed");
                if (s->isVisible()) {
                    auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                    // "cell shows" needs both a QLineEdit in focus and the same widget as before
                    // the way was taken. Any other focus counts as the cell being shut.
                    result += e && QApplication::focusWidget() == cell ? QStringLiteral(", cell shows ") + e->text()
                                                                       : QStringLiteral(", cell shut");
                    // The cleanup reject may ask again; いいえ lets the screen close without storing
                    // anything, so open() returns.
                    script->answer(A::No);
                    s->reject();
                }
            });
            core::ScreenRegistry::open(QStringLiteral("Tanbunsette"));
            EXPECT_EQ(result.toStdString(), expected);
            // Every way and answer must raise exactly one question, and it must be kMsgAskSave.
            EXPECT_EQ(boxes.join(QLatin1Char('/')).toStdString(), controls::kMsgAskSave.toStdString());
        }
}

TEST(Tanbunsette, TotalDepartmentColumnAndTotalRowsTakeNoTyping) {
    RatioScreen f;
    ui::ScopedScript script;
    startup_test::onModal<Tanbunsette>([&](Tanbunsette* s) {
        EXPECT_FALSE(s->Panel8->isEnabled());  // no help address installed
        QAbstractItemModel* m = s->DBGrid1->model();
        ASSERT_TRUE(s->Table1.locate(QStringLiteral("code"), {QStringLiteral("42210")}));
        const int row = s->Table1.recNo() - 1;
        // bumon3 belongs to department 3, whose F1 is NULL; its cell in an account row carries no
        // ItemIsEditable flag.
        EXPECT_FALSE(m->flags(m->index(row, s->DBGrid1->columnOfField(QStringLiteral("bumon3")))) & Qt::ItemIsEditable);
        EXPECT_TRUE(m->flags(m->index(row, s->DBGrid1->columnOfField(QStringLiteral("bumon1")))) & Qt::ItemIsEditable);
        s->CloseButton->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tanbunsette"));
    // Closing without typing raises no message.
    EXPECT_TRUE(script->texts().isEmpty());
}

TEST(Tanbunsette, RebuildOnlyOnYesAndMarksRoundTrip) {
    RatioScreen f;
    // Stores a balanced row (1000 in bumon1 and in 合計) to see whether the rebuild keeps it.
    f.aaa().exec(QStringLiteral("UPDATE anbunwari SET bumon1 = 1000, 合計 = 1000 WHERE code = '42210'"));
    const QString csv = f.tmp.path() + QStringLiteral("/marks.CSV");
    ui::ScopedScript script;
    // The answers are taken in order: いいえ for Button3's rebuild question, then the CSV path for
    // Button4's file prompt.
    script->answer(ui::Answer::No).answer(csv);
    startup_test::onModal<Tanbunsette>([&](Tanbunsette* s) {
        s->Button3->click();  // declined: ratios stay
        s->Button4->click();  // marks written
        s->CloseButton->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tanbunsette"));
    // The declined rebuild kept bumon1 at 1000.
    EXPECT_EQ(f.aaa().scalar(QStringLiteral("SELECT bumon1 FROM anbunwari WHERE code = '42210'")).toInt(), 1000);

    // Clears every A01 so the only way 42210's A01 can be 1 again (as the fixture set it) is the
    // read-back from the CSV.
    f.aaa().exec(QStringLiteral("UPDATE kamoku SET A01 = NULL"));
    // Empties the script before the second round's answers are queued.
    script->clear();
    script->answer(ui::Answer::Yes).answer(csv);
    startup_test::onModal<Tanbunsette>([&](Tanbunsette* s) {
        s->Button3->click();  // accepted: ratios lost
        s->Button5->click();  // marks read back
        s->CloseButton->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tanbunsette"));
    // The accepted rebuild emptied the stored ratio.
    EXPECT_TRUE(f.aaa().scalar(QStringLiteral("SELECT bumon1 FROM anbunwari WHERE code = '42210'")).isNull());
    EXPECT_EQ(f.aaa().scalar(QStringLiteral("SELECT A01 FROM kamoku WHERE code = '42210'")).toInt(), 1);
    // Prints the entries of script->unexpected if there are any.
    EXPECT_TRUE(script->unexpected.isEmpty()) << script->unexpected.join(QLatin1Char('|')).toStdString();
}

TEST(Tanbunsette, LockedFolderWritesNothingAndClosesWithoutTheCheck) {
    RatioScreen f;
    f.aaa().exec(QStringLiteral("UPDATE anbunwari SET bumon1 = 600, 合計 = 600 WHERE code = '42210'"));
    (*f.dm)->state().LockFlg = 1;
    ui::ScopedScript script;
    // Byte snapshot of the year's file. Any write, even one that rewrites the same values, would
    // show as a difference.
    const QByteArray before = peltest::bytesOf(f.aaa().filePath());
    startup_test::onModal<Tanbunsette>([&](Tanbunsette* s) {
        // The commands that write are not offered; CSV出力 only reads.
        for (QPushButton* b : {s->Button1, s->Button3, s->Button2, s->Button5}) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        EXPECT_TRUE(s->Button4->isEnabled());
        // QAbstractButton::click() does nothing on a disabled button, so 再計算 must leave the file
        // alone.
        s->Button1->click();
        s->CloseButton->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tanbunsette"));
    // The 42210 row adds up to 600, not 1000, yet closing raises no message on a locked year.
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
    EXPECT_EQ(peltest::bytesOf(f.aaa().filePath()), before);
    EXPECT_EQ(f.aaa().scalar(QStringLiteral("SELECT 合計 FROM anbunwari WHERE code = '42210'")).toInt(), 600);
}

// The ratios hold the year exclusively while the screen is open: a clerk's voucher entry waits,
// and the screen waits for one.
TEST(Tanbunsette, HoldsTheYearWhileOpenAndWaitsForAClerk) {
    RatioScreen f;
    f.aaa().exec(QStringLiteral("UPDATE anbunwari SET bumon1 = 1000, 合計 = 1000 WHERE code = '42210'"));
    const QString folder = f.aaa().folder();
    // The message expected whenever the hold is refused, in either direction.
    const QString refused = QStringLiteral("他のユーザーが編集中なので実行できません。");
    {
        // Scoped block: the clerk's shared hold is released when `clerk` goes out of scope at the
        // closing brace.
        core::EditLock clerk;
        ASSERT_TRUE(clerk.tryAcquire(folder, core::EditHold::Shared));
        ui::ScopedScript script;
        // With a shared hold already taken, open() returns 0 and the screen never shows.
        EXPECT_EQ(core::ScreenRegistry::open(QStringLiteral("Tanbunsette")), 0);
        EXPECT_EQ(script->texts(), QStringList{refused});
    }
    ui::ScopedScript script;
    bool clerkWhileOpen = true;
    startup_test::onModal<Tanbunsette>([&](Tanbunsette* s) {
        core::EditLock clerk;
        // Tried inside the modal callback, while the screen holds the year.
        clerkWhileOpen = clerk.tryAcquire(folder, core::EditHold::Shared);
        s->CloseButton->click();
    });
    core::ScreenRegistry::open(QStringLiteral("Tanbunsette"));
    EXPECT_FALSE(clerkWhileOpen);
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('|')).toStdString();
    // Closing releases the screen's hold on the folder.
    EXPECT_TRUE(core::EditLock::isFree(folder));
}

namespace {

// The rows the grid shows, as code|科目名|合計.
QStringList shownRows(Tanbunsette* s) {
    QStringList out;
    // Walks Table1 from its first record, which moves the grid's cursor. Callers that need a
    // position must locate again.
    s->Table1.first();
    while (!s->Table1.eof()) {
        out << s->Table1.field(QStringLiteral("code")).asString() + QLatin1Char('|') +
                   s->Table1.field(QStringLiteral("科目名")).asString() + QLatin1Char('|') +
                   s->Table1.field(QStringLiteral("合計")).asString();
        s->Table1.next();
    }
    return out;
}

}  // namespace

// Opening and closing the screen with nothing typed leaves the year's file as it was, whatever the
// stored table lacks: the rows the chart asks for are shown from memory, read-only, and written by
// the clerk's first command that writes (再計算 here).
TEST(Tanbunsette, OpeningAndClosingWriteNothing) {
    const QStringList chartRows = {QStringLiteral("42200|経費|"), QStringLiteral("42210|消耗品費|"),
                                   QStringLiteral("42220|光熱水費|")};
    // Each case sets up a state with SQL, then gives the rows expected on opening and whether they
    // come from memory.
    const struct {
        const char* name;
        const char* before;      // SQL making the state the clerk opens the screen in
        QStringList shown;       // what the grid shows on opening
        bool fromMemory;         // shown from memory (the note, the grid read-only)
    } cases[] = {
        {"a table never filled", "DELETE FROM anbunwari", chartRows, true},
        {"an account added and one renamed since",
         "INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES ('42230', '旅費交通費', 0, 2, 0); "
         "UPDATE kamoku SET 科目名 = '水道光熱費' WHERE code = '42220'",
         {QStringLiteral("42200|経費|"), QStringLiteral("42210|消耗品費|"), QStringLiteral("42220|水道光熱費|"),
          QStringLiteral("42230|旅費交通費|")},
         true},
        {"in step, totals still empty", "", chartRows, false},
        {"in step, an account apportioned",
         "UPDATE anbunwari SET bumon1 = 600, bumon2 = 400, 合計 = 1000 WHERE code = '42210'; "
         "UPDATE anbunwari SET 合計 = 0 WHERE code = '42220'",
         {QStringLiteral("42200|経費|"), QStringLiteral("42210|消耗品費|1000"), QStringLiteral("42220|光熱水費|0")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RatioScreen f;
        // An empty `before` runs no SQL, leaving the fixture's rebuilt table as it is.
        if (*c.before) f.aaa().exec(QString::fromUtf8(c.before));
        const QByteArray before = peltest::bytesOf(f.aaa().filePath());
        ui::ScopedScript script;
        startup_test::onModal<Tanbunsette>([&](Tanbunsette* s) {
            EXPECT_EQ(shownRows(s), c.shown);
            EXPECT_EQ(s->FillNote->isVisible(), c.fromMemory);
            EXPECT_EQ(s->DBGrid1->isReadOnly(), c.fromMemory);
            s->CloseButton->click();
        });
        core::ScreenRegistry::open(QStringLiteral("Tanbunsette"));
        EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
        // Byte equality proves that opening and closing wrote nothing, even in the cases shown
        // from memory.
        EXPECT_TRUE(peltest::bytesOf(f.aaa().filePath()) == before);
        // Only the cases shown from memory go on to the 再計算 round.
        if (!c.fromMemory) continue;

        // 再計算 writes the rows shown, and the grid takes ratios.
        startup_test::onModal<Tanbunsette>([&](Tanbunsette* s) {
            s->Button1->click();
            EXPECT_FALSE(s->FillNote->isVisible());
            EXPECT_FALSE(s->DBGrid1->isReadOnly());
            typeRatio(s, QStringLiteral("42210"), QStringLiteral("bumon1"), 1000);
            s->CloseButton->click();
        });
        core::ScreenRegistry::open(QStringLiteral("Tanbunsette"));
        QStringList stored;
        // Keeps code|科目名 of each shown row, dropping the 合計 that was shown on opening.
        for (const QString& r : c.shown) stored << r.section(QLatin1Char('|'), 0, 1);
        QStringList rows;
        for (const QVariantList& r : f.aaa().rows(QStringLiteral("SELECT code, 科目名, 合計, bumon1 FROM anbunwari ORDER BY code")))
            rows << r[0].toString() + QLatin1Char('|') + r[1].toString() + QLatin1Char('|') + r[2].toString() +
                        QLatin1Char('|') + r[3].toString();
        QStringList expected;
        // 42200 is stored with empty 合計 and bumon1, 42210 with 1000|1000 from the typed ratio, and
        // every other account with 合計 0 and an empty bumon1. For example, 42220 becomes
        // "42220|水道光熱費|0|".
        for (const QString& r : stored)
            expected << r + (r.startsWith(QStringLiteral("42200")) ? QStringLiteral("||")
                             : r.startsWith(QStringLiteral("42210")) ? QStringLiteral("|1000|1000")
                                                                      : QStringLiteral("|0|"));
        // Also checks that 再計算 stored every row shown, in code order, including an account added
        // to the chart since.
        EXPECT_EQ(rows, expected);
    }
}
