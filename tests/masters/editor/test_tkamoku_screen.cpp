// 勘定科目の設定 opened through the registry on the chart_push fixture, driven as a user would:
// opening, grid keys and refusals, the sub-account double-click, the fund-line jump, the close
// with its push and work copy, a failing push, a locked folder, template mode and the CSV files.
#include "EditorScreen.h"

#include "common/FileBytes.h"
#include "common/widgets/Modal.h"
#include "controls/GaugeView.h"
#include "controls/TLibGrid.h"
#include "core/startup/DataLock.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "masters/chart/ChartFlags.h"
#include "masters/editor/ChartPush.h"
#include "masters/ui/MasterScreens.h"
#include "masters/ui/THojokamoku.h"
#include "masters/ui/Tkamoku.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace pel;
using namespace editortest;
using masters::Tkamoku;
using peltest::onModal;

namespace {

// Types `value` into the cell of `field` on the current row and posts the row.
bool typeCell(controls::TLibGrid* grid, db::Dataset& table, const QString& field, const QVariant& value) {
    // Writes through the model and then posts; false means the grid refused the post, for example
    // with a prompt.
    QAbstractItemModel* m = grid->model();
    const int row = table.recNo() - 1;
    m->setData(m->index(row, grid->columnOfField(field)), value, Qt::EditRole);
    return grid->postEdits();
}

// The hook is set before ScreenRegistry::open, so `act` runs on the Tkamoku dialog the open brings
// up; each action ends with CloseButton.
void openEditor(const std::function<void(Tkamoku*)>& act, const core::ScreenOptions& options = {}) {
    onModal<Tkamoku>([act](Tkamoku* d) { act(d); });
    core::ScreenRegistry::open(QStringLiteral("Tkamoku"), nullptr, options);
}

// Each row sets the tax method and optionally stores P2 under Regist ID 151 before opening. The
// test checks that the tax memo shows for methods 0 and 1 and has the same third line for both. It
// also checks that only a stored P2 of 0 checks NamesOwn and shows BtnHojoName. The static memo
// lines are then checked without a screen.
TEST(Tkamoku, OpeningShowsTheFolderTheSavedOptionAndTheTaxMemoOfTheYear) {
    struct Row {
        int taxMethod;
        QVariant savedP2;  // invalid: no Regist row
        bool memoShown;
        QString thirdLine;
        bool ownNames;
    };
    const Row rows[] = {
        {0, 0, true, QStringLiteral("０　非課税科目"), true},
        {1, QVariant(QMetaType::fromType<int>()), true, QStringLiteral("０　非課税科目"), false},
        {2, QVariant(), false, QString(), false},
    };
    for (const Row& r : rows) {
        EditorScreen f;
        f.st().SyohizeiMode = r.taxMethod;
        if (r.savedP2.isValid()) f.hm().exec(QStringLiteral("INSERT INTO Regist (ID, P2) VALUES (151, ?)"), {r.savedP2});
        ui::ScopedScript script;
        openEditor([&](Tkamoku* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("データパス名【") + f.st().DataPathName + QStringLiteral("】　勘定科目設定"));
            EXPECT_EQ(d->PageControl1->tabText(0), QStringLiteral("勘定科目(B/S,P/L)"));
            EXPECT_EQ(d->PageControl1->tabText(1), QStringLiteral("資金収支の科目(C/F)"));
            EXPECT_EQ(d->TaxMemo->isVisibleTo(d), r.memoShown) << r.taxMethod;
            const QStringList memo = d->TaxMemo->text().split(QLatin1Char('\n'));
            if (r.memoShown) {
                // value(2) returns an empty string when the memo has fewer lines, so a short memo
                // fails the comparison instead of crashing.
                EXPECT_EQ(memo.value(2), r.thirdLine);
            }
            EXPECT_EQ(d->NamesOwn->isChecked(), r.ownNames) << r.taxMethod;
            EXPECT_EQ(!d->BtnHojoName->isHidden(), r.ownNames);
            d->CloseButton->click();
        });
    }
    // Method 0 has 22 memo lines, ending with the note for entries not tied to taxable purchases.
    EXPECT_EQ(Tkamoku::taxMemoLines(0).size(), 22);
    EXPECT_EQ(Tkamoku::taxMemoLines(0).last(), QStringLiteral("課税仕入に係らないものは空白"));
    EXPECT_EQ(Tkamoku::taxMemoLines(1).value(3), QStringLiteral("1　みなし仕入率90％(8%)"));
    EXPECT_EQ(Tkamoku::taxMemoLines(1).last(), QStringLiteral("12　みなし仕入率40％(10%)"));
}

// In the order the script records them, the test covers the Enter step, the FlgF refusal, a fund
// line without 連番 and a sub-account refusal. The order of the three expected messages is the order
// of these actions. FlgF 15 is saved, 16 is not, and kamoku2 keeps its three lines. On the heading
// 11000 the sub-account panel stays hidden and nothing opens. On 11010 a real double-click opens
// THojokamoku with two records.
TEST(Tkamoku, GridKeysRefusalsAndTheSubAccountDoubleClick) {
    EditorScreen f;
    ui::ScopedScript script;
    bool hojoOpened = false;
    openEditor([&](Tkamoku* d) {
        // Enter on 消費税 goes to the next row's code.
        d->DBGrid1->setFocus();
        ASSERT_TRUE(d->Table1.locate(QStringLiteral("code"), {QStringLiteral("11010")}));
        const int row = d->Table1.recNo() - 1;
        d->DBGrid1->setCurrentIndex(d->DBGrid1->model()->index(row, d->DBGrid1->columnOfField(QStringLiteral("FlgF"))));
        QTest::keyClick(d->DBGrid1, Qt::Key_Return);
        EXPECT_EQ(d->DBGrid1->currentIndex().row(), row + 1);
        EXPECT_EQ(d->DBGrid1->currentIndex().column(), d->DBGrid1->columnOfField(QStringLiteral("code")));

        // 消費税 16 is refused, 15 taken.
        ASSERT_TRUE(d->Table1.locate(QStringLiteral("code"), {QStringLiteral("41010")}));
        EXPECT_FALSE(typeCell(d->DBGrid1, d->Table1, QStringLiteral("FlgF"), 16));
        // The refused edit is cancelled so the next value starts from the stored row.
        d->Table1.cancel();
        EXPECT_TRUE(typeCell(d->DBGrid1, d->Table1, QStringLiteral("FlgF"), 15));

        // A fund line without 連番 is not saved.
        d->PageControl1->setCurrentIndex(1);
        d->Table2.append();
        d->Table2.field(QStringLiteral("科目名")).setValue(QStringLiteral("雑収入"));
        EXPECT_FALSE(d->DBGrid2->postEdits());
        d->Table2.cancel();
        d->PageControl1->setCurrentIndex(0);

        // Sub-accounts: refused on a heading, opened on an account with FlgD 1.
        ASSERT_TRUE(d->Table1.locate(QStringLiteral("code"), {QStringLiteral("11000")}));
        // The handler is called directly on the heading; the real mouse route is tried below on
        // 11010.
        d->DBGrid1DblClick();
        EXPECT_FALSE(d->HojoPanel->isVisibleTo(d));
        // The hook is set before the double-click that brings up THojokamoku.
        onModal<masters::THojokamoku>([&](masters::THojokamoku* h) {
            hojoOpened = true;
            EXPECT_EQ(h->windowTitle(), QStringLiteral("補助科目の設定"));
            EXPECT_EQ(h->Table1.recordCount(), 2);
            h->CloseButton->click();
        });
        ASSERT_TRUE(d->Table1.locate(QStringLiteral("code"), {QStringLiteral("11010")}));
        EXPECT_TRUE(d->HojoPanel->isVisibleTo(d));
        // Column 1 of 11010's row is clicked, then double-clicked, at the centre of its visible
        // rectangle.
        const QModelIndex cell = d->DBGrid1->model()->index(d->Table1.recNo() - 1, 1);
        const QPoint p = d->DBGrid1->visualRect(cell).center();
        QTest::mouseClick(d->DBGrid1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(d->DBGrid1->viewport(), Qt::LeftButton, {}, p);
        d->CloseButton->click();
    });
    EXPECT_TRUE(hojoOpened);
    EXPECT_EQ(script->texts(), (QStringList{Tkamoku::taxCodeRangeMessage(), Tkamoku::noLineNumberMessage(),
                                            Tkamoku::subAccountRefusal()}));
    EXPECT_EQ(f.aaa().scalar(QStringLiteral("SELECT FlgF FROM kamoku WHERE code = '41010'")).toInt(), 15);
    EXPECT_EQ(f.aaa().scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku2")).toInt(), 3);
}

// A second fund line, 150, is added for 41010, so the code has two lines to step through. Button6
// goes forward: 100, 150, then stays at 150. Button5 goes back: 100, then stays at 100. From the
// account tab, Button5 starts at the last line, 150.
TEST(Tkamoku, FundLineJumpStepsThroughTheLinesOfTheCodeAndStaysAtTheEnds) {
    EditorScreen f;
    f.aaa().exec(QStringLiteral("INSERT INTO kamoku2 (SNo, code, 科目名, FlgA, FlgC) VALUES (150, '41010', '授業料返還支出', 0, 0)"));
    ui::ScopedScript script;
    QList<int> seen;
    openEditor([&](Tkamoku* d) {
        ASSERT_TRUE(d->Table1.locate(QStringLiteral("code"), {QStringLiteral("41010")}));
        const auto press = [&](QPushButton* b) {
            b->click();
            // -1 records a press that left the account tab showing; none is expected, so each jump
            // switches to the fund tab.
            seen.append(d->PageControl1->currentIndex() == 1 ? d->Table2.field(QStringLiteral("SNo")).asInteger() : -1);
        };
        press(d->Button6);  // 後方検索
        press(d->Button6);
        press(d->Button6);
        press(d->Button5);  // 前方検索
        press(d->Button5);
        d->PageControl1->setCurrentIndex(0);
        press(d->Button5);  // from the account tab: backwards from the last line
        d->CloseButton->click();
    });
    EXPECT_EQ(seen, (QList<int>{100, 150, 150, 100, 100, 150}));
}

// Renaming 41010 and checking NamesOwn, then closing, must show no prompt. The new name goes into
// each copy with a non-null 予算, and P2 is stored as 0. The progress form runs to its end and
// hides. The work chart equals department 1's copy, and the current department is again 2.
TEST(Tkamoku, CloseFromTheMainMenuPushesRefreshesTheWorkCopyAndRestoresTheDepartment) {
    EditorScreen f;
    ui::ScopedScript script;
    openEditor([&](Tkamoku* d) {
        ASSERT_TRUE(d->Table1.locate(QStringLiteral("code"), {QStringLiteral("41010")}));
        EXPECT_TRUE(typeCell(d->DBGrid1, d->Table1, QStringLiteral("科目名"), QStringLiteral("授業料等")));
        d->NamesOwn->setChecked(true);
        d->CloseButton->click();
    });
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('\n')).toStdString();
    // DISTINCT gives one row only if every copy of 41010 has the same name and a non-null 予算.
    EXPECT_EQ(dump(f.aaa(), QStringLiteral("SELECT DISTINCT 科目名, 予算 IS NOT NULL FROM Mkamoku WHERE code = '41010'")),
              QStringList{QStringLiteral("授業料等|1")});
    EXPECT_EQ(f.aaa().scalar(QStringLiteral("SELECT COUNT(*) FROM Mkamoku WHERE code = '41010'")).toInt(), 6);
    EXPECT_EQ(f.hm().scalar(QStringLiteral("SELECT P2 FROM Regist WHERE ID = 151")).toInt(), 0);
    // The shared progress form went through the N + 1 steps and is gone again.
    EXPECT_EQ(controls::gaugeView().Gauge->maximum(), 5);
    EXPECT_EQ(controls::gaugeView().Gauge->value(), 5);
    EXPECT_FALSE(controls::gaugeView().isVisible());
    // The work chart is department 1's; the current department is the one before.
    EXPECT_EQ(dump((*f.dm)->WWW(), QStringLiteral("SELECT code, 予算 FROM kamoku ORDER BY code")),
              dump(f.aaa(), QStringLiteral("SELECT code, 予算 FROM Mkamoku WHERE B_ID = 1 ORDER BY code")));
    EXPECT_EQ(f.st().CurBumonCode, QStringLiteral("2"));
    EXPECT_EQ(f.st().CurBumonNo, 2);
}

// Closing with nothing typed writes nothing, though a copy's name lags its master (renewed by the
// push of a change); a department added since lacks its copies, and the closing makes them.
TEST(Tkamoku, ClosingWithNothingChangedWritesNothingUnlessADepartmentLacksItsCopies) {
    EditorScreen f;
    f.aaa().exec(QStringLiteral("UPDATE Mkamoku SET 科目名 = '旧名' WHERE code = '41010' AND B_ID = 1"));
    // Raw file bytes are compared, so any write is caught, even one that leaves the same rows.
    const QByteArray before = peltest::bytesOf(f.aaa().filePath());
    ui::ScopedScript script;
    openEditor([](Tkamoku* d) { d->CloseButton->click(); });
    EXPECT_EQ(peltest::bytesOf(f.aaa().filePath()), before);
    // A new department with no copies: this close must create its copies, one for each master
    // account.
    f.aaa().exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4) VALUES (4, 'D4', 1, 1)"));
    openEditor([](Tkamoku* d) { d->CloseButton->click(); });
    EXPECT_EQ(f.aaa().scalar(QStringLiteral("SELECT COUNT(*) FROM Mkamoku WHERE B_ID = 4")),
              f.aaa().scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku")));
    // The push on this second close also renews the copy that still had 旧名.
    EXPECT_EQ(dump(f.aaa(), QStringLiteral("SELECT DISTINCT 科目名 FROM Mkamoku WHERE code = '41010'")),
              QStringList{QStringLiteral("授業料")});
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('\n')).toStdString();
}

// The master is changed, with a rename and the new account 41030, so the close must push. A
// temporary trigger aborts inserts of B_ID 3 into Mkamoku, so the push fails partway. The dialog
// must stay open with its grid still on Table1 and every copy as before. The single prompt is
// pushFailedMessage, a newline and the database's error text. After the trigger is dropped, a
// second close pushes 41030 into its six copies.
TEST(Tkamoku, AFailingPushLeavesTheCopiesAndKeepsTheEditorOpen) {
    EditorScreen f;
    f.aaa().exec(QStringLiteral("UPDATE kamoku SET 科目名 = '授業料等' WHERE code = '41010';"
                                "INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC) VALUES ('41030', '検定料', 0, 2, 1)"));
    const QStringList before = dumpAccountCopies(f.aaa()) + dumpLineCopies(f.aaa()) + dumpSubAccountCopies(f.aaa());
    // A TEMP trigger exists only on this connection; it is dropped through the temp schema once
    // the failure has been seen.
    f.aaa().exec(QStringLiteral("CREATE TEMP TRIGGER fail_push BEFORE INSERT ON main.Mkamoku WHEN NEW.B_ID = 3"
                                " BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    ui::ScopedScript script;
    bool stayedOpen = false;
    QStringList during;
    openEditor([&](Tkamoku* d) {
        d->CloseButton->click();
        stayedOpen = d->isVisible();
        // The copies are read while the dialog is still open after the failed close.
        during = dumpAccountCopies(f.aaa()) + dumpLineCopies(f.aaa()) + dumpSubAccountCopies(f.aaa());
        EXPECT_EQ(d->DBGrid1->dataset(), &d->Table1);
        f.aaa().exec(QStringLiteral("DROP TRIGGER temp.fail_push"));
        d->CloseButton->click();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(during, before);
    ASSERT_EQ(script->texts().size(), 1);
    EXPECT_TRUE(script->texts().first().startsWith(chart::pushFailedMessage() + QLatin1Char('\n')));
    EXPECT_TRUE(script->texts().first().contains(QStringLiteral("disk full")));
    EXPECT_EQ(f.aaa().scalar(QStringLiteral("SELECT COUNT(*) FROM Mkamoku WHERE code = '41030'")).toInt(), 6);
}

// With LockFlg 1 the grid is read-only, and the navigator's writing buttons are disabled while
// moving stays enabled. Revealing the hidden buttons gives the usual warning, and CSV input is
// refused with the lock message. The close leaves the copies as they were, although the master
// name was changed.
TEST(Tkamoku, LockedFolderRefusesTheWritingCommandsAndPushesNothing) {
    EditorScreen f;
    f.st().LockFlg = 1;
    f.aaa().exec(QStringLiteral("UPDATE kamoku SET 科目名 = '授業料等' WHERE code = '41010'"));
    const QStringList before = dumpAccountCopies(f.aaa());
    ui::ScopedScript script;
    openEditor([&](Tkamoku* d) {
        EXPECT_TRUE(d->DBGrid1->isReadOnly());
        // The navigator's writing buttons (＋ − ▲ ✓) go with the grid's typing.
        for (QPushButton* b : {d->NavInsert, d->NavDelete, d->NavEdit, d->NavPost}) EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(d->NavNext->isEnabled());
        d->HiddenSpotDblClick();
        d->BtnCsvIn->click();
        d->CloseButton->click();
    });
    EXPECT_EQ(script->texts(), (QStringList{Tkamoku::hiddenWarning(), QStringLiteral("このデータはロックされていますので、変更できません。（勘定科目）")}));
    EXPECT_EQ(dumpAccountCopies(f.aaa()), before);
    EXPECT_EQ(f.hm().scalar(QStringLiteral("SELECT P2 FROM Regist WHERE ID = 151")).toInt(), 1);
}

// The hidden buttons appear after a double-click on HiddenSpot, with the warning as the first
// prompt. Export writes kamoku.CSV, kamoku2.CSV and the sub-accounts. The tables are scrambled,
// and importing must give back the original three tables. A non-numeric line number is then
// appended to kamoku2.CSV, and a second import must change nothing. Even kamoku, whose file is
// sound, must keep its changed names; the last prompt names kamoku2.CSV.
TEST(Tkamoku, CsvOutputThenInputGivesTheTablesBackAndABadNumberChangesNothing) {
    EditorScreen f;
    const auto tables = [&] {
        return dump(f.aaa(), QStringLiteral("SELECT * FROM kamoku ORDER BY code")) +
               dump(f.aaa(), QStringLiteral("SELECT * FROM kamoku2 ORDER BY SNo")) +
               dump(f.aaa(), QStringLiteral("SELECT * FROM hojokamoku ORDER BY kamoku_CD, hojo_CD"));
    };
    // Rows are dumped in a fixed order, so the comparison does not depend on the order of
    // insertion.
    const QStringList original = tables();
    const QString folder = f.dataFolder();
    ui::ScopedScript script;
    QStringList afterRoundTrip;
    QStringList afterBadFile;
    openEditor([&](Tkamoku* d) {
        EXPECT_FALSE(d->HiddenButtons->isVisibleTo(d));
        QTest::mouseDClick(d->HiddenSpot, Qt::LeftButton);
        EXPECT_TRUE(d->HiddenButtons->isVisibleTo(d));
        d->BtnCsvOut->click();
        d->BtnHojoOut->click();
        f.aaa().exec(QStringLiteral("UPDATE kamoku SET 科目名 = 'x', FlgF = 9; DELETE FROM kamoku2 WHERE SNo = 100;"
                                    " DELETE FROM hojokamoku"));
        d->BtnCsvIn->click();
        afterRoundTrip = tables();
        // A line number that is no number in the second file: the first file's table stays too.
        QFile h(folder + QStringLiteral("/kamoku2.CSV"));
        ASSERT_TRUE(h.open(QIODevice::Append));
        h.write("9x9,\"abc\"\r\n");
        h.close();
        // The names are changed once more so that an import of kamoku.CSV alone would show in the
        // comparison.
        f.aaa().exec(QStringLiteral("UPDATE kamoku SET 科目名 = 'changed'"));
        const QStringList changed = tables();
        d->BtnCsvIn->click();
        afterBadFile = tables();
        EXPECT_EQ(afterBadFile, changed);
        d->CloseButton->click();
    });
    EXPECT_EQ(afterRoundTrip, original);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/kamoku.CSV")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/kamoku2.CSV")));
    const QStringList texts = script->texts();
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts[0], Tkamoku::hiddenWarning());
    EXPECT_EQ(texts[1], f.st().DataPathName);
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("kamoku2.CSV："))) << texts.last().toStdString();
}

// A separate template folder gets the same tables and fixture rows, and the editor is opened on it
// through ChartEditorOptions. The title shows that folder, and 11010 shows no sub-account panel. A
// name typed in the editor lands in the template's kamoku, and the CSV goes to the template
// folder. No copy changes in either database, and no Regist 151 row is written.
TEST(Tkamoku, TemplateModeWritesNoCopyAndKeepsItsCsvFilesInTheTemplateFolder) {
    EditorScreen f;
    db::Database tpl;
    const QString tplDir = f.tmp.sub(QStringLiteral("KM/Data1"), true);
    createDataTables(tpl, tplDir);
    runFixtureSql(tpl, QStringLiteral("folder.sql"));
    const QStringList tplCopies = dumpAccountCopies(tpl);
    const QStringList dataCopies = dumpAccountCopies(f.aaa());
    // The template connection is closed while the editor works on the folder and is reopened
    // afterwards to read the result.
    tpl.close();
    ui::ScopedScript script;
    openEditor(
        [&](Tkamoku* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("データパス名【") + tplDir + QStringLiteral("】　勘定科目設定"));
            ASSERT_TRUE(d->Table1.locate(QStringLiteral("code"), {QStringLiteral("11010")}));
            EXPECT_FALSE(d->HojoPanel->isVisibleTo(d));
            EXPECT_TRUE(typeCell(d->DBGrid1, d->Table1, QStringLiteral("科目名"), QStringLiteral("手元現金")));
            d->HiddenSpotDblClick();
            d->BtnCsvOut->click();
            d->CloseButton->click();
        },
        masters::ChartEditorOptions{tplDir});
    tpl.open(tplDir);
    EXPECT_EQ(tpl.scalar(QStringLiteral("SELECT 科目名 FROM kamoku WHERE code = '11010'")).toString(), QStringLiteral("手元現金"));
    EXPECT_EQ(dumpAccountCopies(tpl), tplCopies);
    EXPECT_EQ(dumpAccountCopies(f.aaa()), dataCopies);
    EXPECT_TRUE(QFile::exists(tplDir + QStringLiteral("/kamoku.CSV")));
    // The data folder gets no kamoku.CSV, so template mode writes its files only into the template
    // folder.
    EXPECT_FALSE(QFile::exists(f.dataFolder() + QStringLiteral("/kamoku.CSV")));
    EXPECT_FALSE(f.hm().scalar(QStringLiteral("SELECT COUNT(*) FROM Regist WHERE ID = 151")).toInt());
}

}  // namespace
