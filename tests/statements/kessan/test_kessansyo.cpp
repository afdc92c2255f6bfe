// The statements browser and what it rests on: the balance check, the print filter of each
// statement, the balance sheet of the direct method, the row marks of the prints and the notes.
#include "StatementYear.h"

#include "common/FileBytes.h"
#include "common/widgets/Modal.h"
#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/kessan/StatementData.h"
#include "statements/kessan/StatementNotes.h"
#include "statements/ui/StatementScreens.h"
#include "statements/ui/Tcyuki.h"
#include "statements/ui/Tkessansyo1.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

using namespace stmttest;
using namespace pel::statements;
using peltest::onModal;

namespace {

// Stands for NULL in the positional Row initialisers below.
const QVariant N;  // NULL

// An unreadable or missing file gives an empty array, so callers that must tell "empty" from
// "missing" check existence separately.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using peltest::writeBytes;

class StatementBalance : public StatementYear {};
class StatementWhereTest : public StatementYear {};
class StatementNotes : public StatementYear {};
class Kessansyo : public StatementYear {
protected:
    void SetUp() override
    {
        StatementYear::SetUp();
        // Registers the screens so that ScreenRegistry::open can find Tkessansyo1 by name.
        registerStatementScreens();
        // A balanced year: carry-forward lines equal, fund posting lines equal on both sides.
        add("kamoku", {"12100", "建物", 0, 1, 0, N, N, N, N, N, 1000, 900, 1000, -100});
        add("kamoku", {"12110", "建物減価償却累計額", 0, 1, 0, N, N, N, N, N, -300, -350, -300, -50});
        add("kamoku", {"12200", "構築物", 0, 1, 0, N, N, N, N, N, 0, 0, 0, 0});
        add("kamoku", {"39000", "翌年度繰越収支差額", 0, 1, 1, N, 110, N, N, N, 0, 550, 0, 550});
        add("kamoku", {"41000", "学生生徒等納付金", 0, 2, 1, N, N, N, 800, 800, 0, 700, 0, -100});
        add("kamoku", {"42000", "手数料", 0, 2, 1, N, N, N, 0, 0, 0, 0, 0, 0});
        add("kamoku", {"49000", "翌年度繰越収支差額", 0, 2, 1, N, 111, N, N, N, 0, 550, 0, 550});
        // Receipts (FlgC 1) sum to 700 + 0 and payments (FlgC 0, level 0) to 500 + 200. 51100 at
        // level 1 does not count, so both sides are 700.
        add("kamoku2", {"41000", "学生生徒等納付金収入", 0, 2, 1, N, N, N, 800, 800, N, 700, N, -100, 1});
        add("kamoku2", {"42000", "手数料収入", 0, 2, 1, N, N, N, 0, 0, N, 0, N, 0, 2});
        add("kamoku2", {"51000", "人件費支出", 0, 2, 0, N, 500, N, 600, 600, N, 500, N, 100, 3});
        add("kamoku2", {"51100", "教員人件費支出", 1, 2, 0, N, 501, N, 0, 0, N, 0, N, 0, 4});
        add("kamoku2", {"59000", "翌年度繰越支払資金", 0, 2, 0, N, N, N, 200, 200, N, 200, N, 0, 5});
    }
    static QStringList shownCodes(pel::controls::TLibXGrid* g)
    {
        QStringList out;
        const int c = g->columnOfField(QStringLiteral("code"));
        for (int r = 0; r < g->model()->rowCount(); ++r) out << g->model()->index(r, c).data().toString();
        return out;
    }
};

}  // namespace

TEST_F(StatementBalance, CarryForwardLinesAndFundSides)
{
    struct Case {
        const char* name;
        QVariant bs, pl;              // 残高合計 of the FlgG 110 and 111 rows (NULL: no row)
        QVariant receipts, payments;  // posting-line sums of FlgC 1 and FlgC 0 (NULL: no line)
        QVariant nullSide;            // a posting line with no side
        bool balanced;
    };
    // Balanced requires both conditions: the FlgG 110 and 111 results equal, and the FlgC 1 and
    // FlgC 0 posting sums equal. The cases show that a missing carry pair counts as equal. A
    // missing side counts as 0 (900 against nothing fails, 0 against nothing passes). A NULL side
    // counts with the payments.
    const Case cases[] = {
        {"balanced", 500, 500, 900, 900, N, true},
        {"carry-forward lines differ", 500, 400, 900, 900, N, false},
        {"fund sums differ", 500, 500, 900, 800, N, false},
        {"both differ: still one answer", 500, 400, 900, 800, N, false},
        {"no carry-forward rows, funds balanced", N, N, 900, 900, N, true},
        {"posting lines on one side only", N, N, 900, N, N, false},
        {"one side only, summing to nothing", N, N, 0, N, N, true},
        {"a line without a side counts as the payments side", 500, 500, 900, N, 900, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        www().exec(QStringLiteral("DELETE FROM kamoku"));
        www().exec(QStringLiteral("DELETE FROM kamoku2"));
        if (!c.bs.isNull()) add("kamoku", {"39000", "繰越", 0, 1, 1, N, 110, N, N, N, N, c.bs, N, N});
        if (!c.pl.isNull()) add("kamoku", {"49000", "繰越", 0, 2, 1, N, 111, N, N, N, N, c.pl, N, N});
        int sno = 0;
        if (!c.receipts.isNull()) add("kamoku2", {"41000", "収入", 0, 2, 1, N, N, N, N, N, N, c.receipts, N, N, ++sno});
        if (!c.payments.isNull()) add("kamoku2", {"51000", "支出", 0, 2, 0, N, N, N, N, N, N, c.payments, N, N, ++sno});
        if (!c.nullSide.isNull()) add("kamoku2", {"52000", "支出", 0, 2, N, N, N, N, N, N, N, c.nullSide, N, N, ++sno});
        // Totals (FlgA 1) never take part.
        add("kamoku2", {"40000", "収入の部合計", 1, 2, 1, N, N, N, N, N, N, 123456, N, N, ++sno});
        EXPECT_EQ(CheckStatementBalance(www()), c.balanced);
    }
}

TEST_F(StatementWhereTest, RowsEachStatementPrints)
{
    // Fund lines: a zero posting line, a zero level-2 total, a level-3 total, a small account
    // (FlgE 1), the reserve line with and without an initial budget, lines keyed by FlgG.
    add("kamoku2", {"41000", "納付金", 0, 2, 1, N, N, N, 100, N, 0, 90, N, N, 1});
    add("kamoku2", {"41100", "ゼロ科目", 0, 2, 1, N, N, N, 0, N, 0, 0, N, N, 2});
    add("kamoku2", {"41200", "小科目", 0, 2, 1, 1, N, N, 10, N, 0, 10, N, N, 3});
    add("kamoku2", {"40000", "ゼロ準大科目", 2, 2, 1, N, N, N, 0, N, 0, 0, N, N, 4});
    add("kamoku2", {"40001", "ゼロ大科目", 3, 2, 1, N, N, N, 0, N, 0, 0, N, N, 5});
    add("kamoku2", {"59100", "予備費", 0, 2, 0, N, 991, N, 0, 500, N, 0, N, N, 6});
    add("kamoku2", {"59200", "予備費2", 0, 2, 0, N, 991, N, 0, 0, N, 0, N, N, 7});
    add("kamoku2", {"51000", "人件費", 0, 2, 0, N, 510, N, 0, N, 0, 50, N, N, 8});
    add("kamoku2", {"59999", "無階層", N, 2, 0, N, N, N, 0, N, 0, 70, N, N, 9});
    struct Case {
        const char* name;
        int statement;
        StatementFilterOptions o;
        const char* codes;
    };
    // Read from the case names: the first option drops zero rows while keeping zero totals of
    // level 2 and up, and the reserve stays regardless. The third option chooses which zero major
    // totals remain (1 both, 0 level 3 only, 2 none). A last option of 1 keeps a reserve only with
    // an initial budget, so 59200 goes. A second option of 1 drops the FlgE 1 account and the FlgG
    // 510 line; 2 or 3 keeps levels from that number up. 59999 has no level and never appears.
    const Case cases[] = {
        {"print zero rows: everything with a level", 2, {0, 0, 1, 0}, "41000 41100 41200 40000 40001 59100 59200 51000"},
        {"zero rows left out, totals of level 2 up stay, reserve always", 2, {1, 0, 1, 0}, "41000 41200 40000 40001 59100 59200 51000"},
        {"major zero: only level 3", 2, {1, 0, 0, 0}, "41000 41200 40001 59100 59200 51000"},
        {"major zero: none", 2, {1, 0, 2, 0}, "41000 41200 59100 59200 51000"},
        {"reserve only with an initial budget", 2, {1, 0, 1, 1}, "41000 41200 40000 40001 59100 51000"},
        {"no small accounts (and no FlgG 510)", 2, {0, 1, 1, 0}, "41000 41100 40000 40001 59100 59200"},
        {"level 2 and up", 2, {0, 2, 1, 1}, "40000 40001 59100"},
        {"level 3 and up", 2, {0, 3, 1, 1}, "40001 59100"},
        {"personnel: only the result counts, no reserve", 3, {1, 0, 2, 0}, "41000 41200 51000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ORDER BY SNo returns rows in insertion order, so the expected strings read in the order
        // the rows were added.
        EXPECT_EQ(codes(QStringLiteral("SELECT code FROM kamoku2 WHERE ") + StatementWhere(c.statement, c.o) +
                        QStringLiteral(" ORDER BY SNo"))
                      .join(QLatin1Char(' ')),
                  QString::fromLatin1(c.codes));
    }
    // The activity statement keeps the carry-forward lines and those above 991 whatever the filter.
    add("kamoku", {"49000", "繰越", N, 2, 1, N, 111, N, 0, N, 0, 0, N, N});
    add("kamoku", {"49900", "その他", N, 2, 1, N, 995, N, 0, N, 0, 0, N, N});
    add("kamoku", {"41100", "ゼロ", 0, 2, 1, N, N, N, 0, N, 0, 0, N, N});
    // 49000 (FlgG 111) and 49900 (FlgG 995) survive although zero and without a level, while the
    // zero 41100 is dropped.
    EXPECT_EQ(codes(QStringLiteral("SELECT code FROM kamoku WHERE ") + StatementWhere(1, {1, 0, 1, 0}) +
                    QStringLiteral(" ORDER BY code")),
              (QStringList{QStringLiteral("49000"), QStringLiteral("49900")}));
}

TEST_F(StatementYear, DirectMethodNetsAccumulatedDepreciationIntoItsAsset)
{
    // Trace: 12100 nets with 12110 to 1000 - 300 = 700 and 900 - 350 = 550. Its difference stays
    // -100 because 12110's NULL adds nothing. 12200's NULL prior becomes 0 and 40 - 15 = 25. 13020
    // takes the allowance: 400 - 100 = 300 and -100 - 100 = -200. The three deduction rows
    // themselves leave WTBL.
    add("kamoku", {"12100", "建物", 0, 1, 0, N, N, N, N, N, 1000, 900, N, -100});
    add("kamoku", {"12110", "建物減価償却累計額", 0, 1, 0, N, N, N, N, N, -300, -350, N, N});
    add("kamoku", {"12200", "構築物", 0, 1, 0, N, N, N, N, N, N, 40, N, N});
    add("kamoku", {"12210", "構築物減価償却累計額", 0, 1, 0, N, N, N, N, N, N, -15, N, N});
    // The allowance for uncollectible receivables is deducted from the receivables before it.
    add("kamoku", {"13020", "未収入金", 0, 1, 0, N, N, N, N, N, 500, 400, N, -100});
    add("kamoku", {"13021", "徴収不能引当金", 0, 1, 0, N, N, N, N, N, N, -100, N, -100});
    // A heading keeps its empty amounts: it prints blank, not as zeros.
    add("kamoku", {"12000", "固定資産", 9, 1, 0, N, N, 800, N, N, N, N, N, N});
    // WTBL is rebuilt before MakeBSTable writes into it.
    recreateWTBL(www());
    const DeductedTotals deducted = MakeBSTable(www());
    EXPECT_EQ(www().rows(QStringLiteral("SELECT code, \"前残高\", \"残高合計\", \"差異\" FROM WTBL ORDER BY code")),
              (QList<QVariantList>{{QStringLiteral("12000"), QVariant(), QVariant(), QVariant()},
                                   {QStringLiteral("12100"), 700.0, 550.0, -100.0},
                                   {QStringLiteral("12200"), 0.0, 25.0, 0.0},
                                   {QStringLiteral("13020"), 500.0, 300.0, -200.0}}));
    // What was deducted at the end of the period, for the notes: 350 + 15 and 100.
    EXPECT_EQ(deducted.depreciation, Currency::fromYen(365));
    EXPECT_EQ(deducted.allowance, Currency::fromYen(100));
    EXPECT_EQ(deductedNotes(deducted), (QStringList{QStringLiteral("減価償却額の累計額の合計額　　365円"),
                                                    QStringLiteral("徴収不能引当金の合計額　　100円")}));
    // Empty totals yield no note lines at all.
    EXPECT_EQ(deductedNotes({}), QStringList());
}

TEST(StatementRows, WhatEachPrintedRowShows)
{
    // Builds a field lookup from a hash; missing fields give an invalid QVariant.
    auto rowOf = [](QVariantHash h) { return [h](const QString& f) { return h.value(f); }; };
    // The funds statement's reserve line without a FlgH 990 line: the reserve used (initial budget
    // less budget) above the budget left, no result.
    FundsRow r = Query2CalcFields(rowOf({{"科目名", "予備費"}, {"FlgG", 991}, {"FlgA", 0}, {"FlgC", 0}, {"予算", 380000},
                                 {"当初予算", 500000}, {"残高合計", 0}}),
                          false, std::nullopt);
    EXPECT_TRUE(r.reserveLine);
    EXPECT_EQ(r.kin4, Currency::fromYen(120000));
    EXPECT_EQ(r.kin1, Currency::fromYen(380000));
    EXPECT_FALSE(r.kin2);
    // A FlgH 990 line's amount wins.
    r = Query2CalcFields(rowOf({{"FlgG", 991}, {"予算", 380000}, {"当初予算", 500000}}), false, Currency::fromYen(-7));
    EXPECT_EQ(r.kin4, Currency::fromYen(-7));
    // The 998 receipt line with no difference: diagonal, zeros hidden.
    r = Query2CalcFields(rowOf({{"FlgG", 998}, {"FlgC", 1}, {"FlgA", 0}, {"差異", 0}, {"残高合計", 0}}), false, std::nullopt);
    EXPECT_TRUE(r.diagonalDifference && r.hideZeroDifference && r.hideZeroResult);
    EXPECT_EQ(r.groupLabel, QStringLiteral("収入の部"));
    // FlgH 800 empties the amounts but keeps the row; FlgA 5 without it hides the row.
    r = Query2CalcFields(rowOf({{"FlgH", 800}, {"FlgA", 5}, {"予算", 1}}), false, std::nullopt);
    EXPECT_TRUE(r.visible);
    EXPECT_FALSE(r.kin1);
    EXPECT_FALSE(Query2CalcFields(rowOf({{"FlgA", 5}}), false, std::nullopt).visible);
    // FlgG 150 and a level-0 999 line are both hidden from the funds print.
    EXPECT_FALSE(Query2CalcFields(rowOf({{"FlgA", 0}, {"FlgG", 150}}), false, std::nullopt).visible);
    EXPECT_FALSE(Query2CalcFields(rowOf({{"FlgA", 0}, {"FlgG", 999}, {"予算", 1}}), false, std::nullopt).visible);

    // Balance sheet: sections by code, 9-codes nowhere, labels of rows without a section.
    struct Bs {
        const char* code;
        QVariant total, prior;
        const char* label;
    };
    // Codes from 1 are assets, and so is 99910. 2 is liabilities and 3 is net assets. A 41000 row
    // is labelled by its amounts: a positive result gives 収入; a negative result gives 収入（支出） with
    // a prior of 3 and 支出 with a prior of 0.
    for (const Bs& b : {Bs{"12100", 1, 1, "資 産 の 部"}, Bs{"99910", 1, 1, "資 産 の 部"}, Bs{"21000", 1, 1, "負 債 の 部"},
                        Bs{"31000", 1, 1, "純 資 産 の 部"}, Bs{"41000", 5, 0, "収入"}, Bs{"41000", -5, 3, "収入（支出）"},
                        Bs{"41000", -5, 0, "支出"}}) {
        SCOPED_TRACE(b.code);
        EXPECT_EQ(BSQryCalcFields(rowOf({{"code", b.code}, {"残高合計", b.total}, {"前残高", b.prior}}), false).groupLabel,
                  QString::fromUtf8(b.label));
    }
    EXPECT_FALSE(BSQryCalcFields(rowOf({{"FlgH", 999}}), false).visible);
    EXPECT_FALSE(BSQryCalcFields(rowOf({{"FlgA", 9}}), false).visible);
    // FlgH 800 brings back a level-9 row that would otherwise be hidden.
    EXPECT_TRUE(BSQryCalcFields(rowOf({{"FlgA", 9}, {"FlgH", 800}}), false).visible);

    // Personnel: "支出" dropped from level 0 and 1 names, the 500 total only in the footer.
    PersonnelRow p = Query3CalcFields(rowOf({{"科目名", "本務教員支出"}, {"FlgA", 0}, {"FlgG", 502}}), false);
    EXPECT_EQ(p.name, QStringLiteral("本務教員"));
    EXPECT_TRUE(p.visible);
    EXPECT_EQ(Query3CalcFields(rowOf({{"科目名", "教員人件費支出"}, {"FlgA", 2}, {"FlgG", 501}}), false).name,
              QStringLiteral("教員人件費支出"));
    p = Query3CalcFields(rowOf({{"FlgA", 3}, {"FlgG", 500}}), false);
    // The FlgG 500 total is flagged and shaded but hidden from the body.
    EXPECT_TRUE(p.total && !p.visible && p.shaded);
}

TEST_F(StatementNotes, EditorStartsFromTheProgramFolderAndAlwaysWrites)
{
    auto& st = dm().state();
    st.ProgramDir = tmp.path();
    // Index 0, 1 and 2 map to three files in the data folder, not the program folder.
    EXPECT_EQ(StatementNotesFile(st, 0), st.DataPathName + QStringLiteral("cyuki2.txt"));
    EXPECT_EQ(StatementNotesFile(st, 1), st.DataPathName + QStringLiteral("cyuki2_2.txt"));
    EXPECT_EQ(StatementNotesFile(st, 2), st.DataPathName + QStringLiteral("cyuki3_2.txt"));
    // The starting text sits in the program folder in CP932 with CRLF line ends.
    writeBytes(tmp.path() + QStringLiteral("/cyuki.txt"), pel::text::toCp932(QStringLiteral("１．重要な会計方針\r\n")));

    // First use of BS添付注記 for department 2: the starting text, written to the data folder in CP932.
    onModal<Tcyuki2>([](Tcyuki2* menu) {
        onModal<Tcyuki>([](Tcyuki* ed) {
            EXPECT_EQ(ed->Label1->text(), QStringLiteral("貸借対照表の注記"));
            EXPECT_EQ(ed->Memo1->toPlainText(), QStringLiteral("１．重要な会計方針"));
            ed->Memo1->appendPlainText(QStringLiteral("２．減価償却額の累計額"));
            ed->BtnClose->click();
        });
        menu->Button2->click();
        // Closing without typing still writes: the activity notes start empty.
        onModal<Tcyuki>([](Tcyuki* ed) { ed->BtnClose->click(); });
        menu->Button3->click();
        menu->BtnClose->click();
    });
    Tcyuki2 menu;
    menu.exec();
    // Written back in CP932 with a CRLF after every line, including the last.
    EXPECT_EQ(fileBytes(StatementNotesFile(st, 0)),
              pel::text::toCp932(QStringLiteral("１．重要な会計方針\r\n２．減価償却額の累計額\r\n")));
    EXPECT_TRUE(QFile::exists(StatementNotesFile(st, 1)));
    EXPECT_EQ(fileBytes(StatementNotesFile(st, 1)), QByteArray());

    QString text;
    // Lines come back joined by \n with no trailing newline. False is returned for an empty or
    // missing file, but a file of blank lines still prints.
    EXPECT_TRUE(notesPrintText(StatementNotesFile(st, 0), &text));
    EXPECT_EQ(text, QStringLiteral("１．重要な会計方針\n２．減価償却額の累計額"));
    EXPECT_FALSE(notesPrintText(StatementNotesFile(st, 1), &text)) << "an empty file hides the notes band";
    EXPECT_FALSE(notesPrintText(StatementNotesFile(st, 2), &text)) << "so does a missing one";
    writeBytes(StatementNotesFile(st, 2), "\r\n\r\n");
    EXPECT_TRUE(notesPrintText(StatementNotesFile(st, 2), &text)) << "empty lines print";
}

TEST_F(StatementNotes, FileWithAByteOrderMarkKeepsItsEncoding)
{
    const QString path = tmp.path() + QStringLiteral("/n.txt");
    // A UTF-8 file with a byte order mark is read without the mark and written back with it,
    // keeping CRLF endings.
    writeBytes(path, QByteArray("\xEF\xBB\xBF") + QStringLiteral("注記ａ\r\n").toUtf8());
    NotesText t;
    ASSERT_TRUE(readNotesText(path, &t));
    EXPECT_EQ(t.lines, QStringList{QStringLiteral("注記ａ")});
    t.lines << QStringLiteral("追加");
    ASSERT_TRUE(writeNotesText(path, t));
    EXPECT_EQ(fileBytes(path), QByteArray("\xEF\xBB\xBF") + QStringLiteral("注記ａ\r\n追加\r\n").toUtf8());
}

TEST_F(StatementNotes, FileThatCannotBeWrittenIsNamed)
{
    // ScopedScript records shown messages instead of displaying them.
    pel::ui::ScopedScript script;
    // The folder does not exist, so the write after closing the editor must fail.
    const QString path = tmp.path() + QStringLiteral("/no/such/folder/cyuki2.txt");
    onModal<Tcyuki>([](Tcyuki* ed) { ed->BtnClose->click(); });
    EXPECT_FALSE(editNotesText(nullptr, QStringLiteral("貸借対照表の注記"), path));
    ASSERT_EQ(script->shown.size(), 1);
    // The message names the path in native separators.
    EXPECT_TRUE(script->lastText().contains(QDir::toNativeSeparators(path)));
}

TEST_F(Kessansyo, BrowserShowsTheStatementsAndFiltersZeroRows)
{
    pel::ui::ScopedScript script;
    onModal<Tkessansyo1>([&](Tkessansyo1* b) {
        // The title is built from DataPathName and the CurBumonMei set in SetUp. The date field
        // shows the head row's 自期日.
        EXPECT_EQ(b->windowTitle(), QStringLiteral("データパス名【") + dm().state().DataPathName +
                                        QStringLiteral("】高等学校"));
        EXPECT_EQ(b->DBEdit1->text(), QStringLiteral("2024-04-01"));
        EXPECT_EQ(shownCodes(b->grids[0]), (QStringList{"12100", "12110", "12200", "39000"}));
        EXPECT_EQ(shownCodes(b->grids[3]), (QStringList{"51000", "51100"}));
        b->zeroRows->button(1)->click();  // しない
        // Button 1 hides zero rows: 12200 goes from the balance sheet, 42000 from the activity
        // tab, and 42000 and level-1 51100 from the funds tab.
        EXPECT_EQ(shownCodes(b->grids[0]), (QStringList{"12100", "12110", "39000"}));
        EXPECT_EQ(shownCodes(b->grids[1]), (QStringList{"41000", "49000"}));
        EXPECT_EQ(shownCodes(b->grids[2]), (QStringList{"41000", "51000", "59000"}));
        EXPECT_EQ(shownCodes(b->grids[3]), (QStringList{"51000", "51100"})) << "the personnel tab is never filtered";
        b->zeroRows->button(0)->click();
        EXPECT_EQ(shownCodes(b->grids[1]), (QStringList{"41000", "42000", "49000"}));
        EXPECT_TRUE(b->BtnCyuki->isEnabled());
        b->BtnClose->click();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tkessansyo1"));
    EXPECT_TRUE(script->shown.isEmpty()) << "a balanced year shows no message";
    // Opening the browser leaves WTBL behind in the work database.
    EXPECT_TRUE(www().tableExists(QStringLiteral("WTBL")));
}

TEST_F(Kessansyo, UnbalancedYearWarnsOnceAndLockedFolderHasNoNotes)
{
    www().exec(QStringLiteral("UPDATE kamoku SET \"残高合計\" = 1 WHERE FlgG = 110"));
    www().exec(QStringLiteral("UPDATE kamoku2 SET \"残高合計\" = 1 WHERE code = '59000'"));
    // A locked folder disables the notes button while Excel export stays available.
    dm().state().LockFlg = 1;
    pel::ui::ScopedScript script;
    onModal<Tkessansyo1>([&](Tkessansyo1* b) {
        EXPECT_FALSE(b->BtnCyuki->isEnabled());
        EXPECT_TRUE(b->BtnExcel->isEnabled());
        b->BtnClose->click();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tkessansyo1"));
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("この決算書は正しくありません。\n試算表などで調べてください。")});
}

TEST_F(Kessansyo, BatchExportWritesFourSheetsHeadedByTheLabels)
{
    const QString out = tmp.path() + QStringLiteral("/excel");
    // Exports go to a temporary folder, which is cleared after the run so the setting does not
    // carry into other tests.
    pel::controls::setExcelExportFolder(out);
    QStringList opened;
    pel::controls::ScopedDocumentOpener opener([&](const QString& t) {
        opened << t;
        return true;
    });
    pel::ui::ScopedScript script;
    // Four Yes answers are queued for the export prompts; pending() at 0 later proves all four
    // were used.
    for (int i = 0; i < 4; ++i) script->answer(pel::ui::Answer::Yes);
    onModal<Tkessansyo1>([&](Tkessansyo1* b) {
        // Starting on tab 2 checks that the batch export leaves the first tab selected.
        b->PageControl1->setCurrentIndex(2);
        b->BtnExcelAll->click();
        EXPECT_EQ(b->PageControl1->currentIndex(), 0);
        b->BtnClose->click();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tkessansyo1"));
    pel::controls::setExcelExportFolder(QString());
    EXPECT_EQ(script->pending(), 0);
    ASSERT_EQ(opened.size(), 4);
    // Headings are text cells, so they are looked for in the shared strings rather than in the
    // sheets.
    auto strings = [](const QString& xlsx) {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
        p.waitForFinished(peltest::kWaitMs);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // The balance sheet export carries the year-end and change headings but not the 期    末
    // heading.
    EXPECT_TRUE(strings(opened[0]).contains(QStringLiteral("当年度末")));
    EXPECT_TRUE(strings(opened[0]).contains(QStringLiteral("増減額")));
    EXPECT_FALSE(strings(opened[0]).contains(QStringLiteral("期    末")));
    EXPECT_TRUE(strings(opened[1]).contains(QStringLiteral("当年度決算")));
    EXPECT_TRUE(strings(opened[2]).contains(QStringLiteral("注記")));
}
