// The period dialogs driven as the main menu opens them (through the screen registry), dates typed
// by keys, choices and buttons clicked, messages answered by the scripted prompt.
#include "PeriodYear.h"

#include "common/widgets/Modal.h"
#include "core/schema/MakeTable.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/Monthly.h"
#include "engine/ui/TPeriodDialog.h"
#include "engine/ui/Tkikan.h"
#include "engine/ui/Tkikan1B.h"
#include "engine/ui/Tkikan3C.h"
#include "engine/ui/TkikanD.h"
#include "engine/ui/RadioGroup.h"
#include "platform/db/Database.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

using namespace enginetest;
using pel::core::PeriodDialogOptions;
using pel::core::ScreenRegistry;
using pel::engine::TPeriodDialog;

namespace {

const QDate kK(2024, 4, 1);
const QDate kEnd(2025, 3, 31);
const QString kBad = QStringLiteral("日付に誤りがあります。");

// Opens a registered dialog as the menu does and runs act on it; a dialog still open afterwards
// (refused) is cancelled so that the test goes on. Returns what the menu gets (1 OK, 0 Cancel).
template <class D>
int openDialog(const char* name, std::function<void(D*)> act, const pel::core::ScreenOptions& o = {})
{
    // The handler is registered before the screen opens and runs once the dialog is shown modally.
    // Clicking BitBtn2 on a dialog that is still visible lets open return instead of blocking the
    // test.
    peltest::onModal<D>([act](D* d) {
        act(d);
        if (d->isVisible()) d->BitBtn2->click();
    });
    return ScreenRegistry::open(QString::fromLatin1(name), nullptr, o);
}

// A whole run: the period typed, 実行 clicked.
std::function<void(TPeriodDialog*)> runFor(const QDate& from, const QDate& to, bool* stayedOpen = nullptr)
{
    // Dates are captured by value. stayedOpen is read right after the click, because a successful
    // run hides the dialog.
    return [=](TPeriodDialog* d) {
        typePeriod(d, from, to);
        d->BitBtn1->click();
        if (stayedOpen) *stayedOpen = d->isVisible();
    };
}

}  // namespace

class TkikanRun : public PeriodYear {};

TEST_F(TkikanRun, StatementsOfADepartmentWithTheChosenPeriodState)
{
    struct Row {
        const char* name;
        int seiri, mikessai;
    };
    // seiri and mikessai are the button indexes clicked in RadioGroup1 and RadioGroup2.
    const Row rows[] = {{"everything included", 0, 0}, {"adjusting and unsettled left out", 1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        select(2);
        setWorkPeriod(QDate(2024, 5, 1), QDate(2024, 5, 31));
        // Set to 1 beforehand so the check after the run shows that the run resets it to 0.
        st().TaxInclFlg = 1;
        QWidget* focusAfterTyping = nullptr;
        const int result = openDialog<pel::engine::Tkikan>("kikan", [&](pel::engine::Tkikan* d) {
            d->RadioGroup1->button(r.seiri)->click();
            d->RadioGroup2->button(r.mikessai)->click();
            typePeriod(d, kK, kEnd);
            focusAfterTyping = d->focusWidget();
            d->BitBtn1->click();
        });
        EXPECT_EQ(result, 1);
        // Enter in the last spin box, the 至 day, must move focus to the 実行 button.
        EXPECT_EQ(focusAfterTyping, pel::engine::kikan().BitBtn1) << "Enter moves on from the 至 day box";
        EXPECT_EQ(workPeriod(), qMakePair(kK, kEnd));
        // The run's period as the value the screens and prints take.
        const pel::core::Period& p = (*dm)->period();
        EXPECT_EQ(qMakePair(p.S, p.E), qMakePair(kK, kEnd));
        EXPECT_TRUE(p.ran);
        EXPECT_EQ(p.form, pel::core::PeriodForm::Kikan);
        EXPECT_EQ(p.bumonNo, 2);
        EXPECT_EQ(p.choices.seiri, r.seiri);
        EXPECT_EQ(p.choices.mikessai, r.mikessai);
        EXPECT_EQ(st().SeiriMode, r.seiri);
        EXPECT_EQ(st().MikessaiFlg, r.mikessai);
        EXPECT_EQ(st().TaxInclFlg, 0);
        EXPECT_EQ(st().CurBumonNo, 2);
        // The balance is only checked when adjusting vouchers are included.
        if (r.seiri == 0) {
            EXPECT_EQ(kamokuValue(QStringLiteral("11100"), QStringLiteral("残高合計")), QStringLiteral("9799598"));
        }
        EXPECT_EQ(prompt().texts(), QStringList{});
    }
    // After the loop, the shared kikan dialog still shows the fiscal-year start in its label.
    EXPECT_EQ(pel::engine::kikan().Label4->text(), QStringLiteral("会計期首　2024/04/01"));
}

TEST_F(TkikanRun, TotalDepartmentIsCurrentAgainAfterEveryDialog)
{
    // Each of the four dialogs is run from department 0, and afterwards the current number and
    // code must be 0 again.
    for (const char* name : {"kikan", "kikan1B", "kikanD", "kikan3C"}) {
        SCOPED_TRACE(name);
        select(0);
        ASSERT_EQ(st().CurBumonNo, 0);
        EXPECT_EQ(openDialog<TPeriodDialog>(name, runFor(kK, kEnd)), 1);
        EXPECT_EQ(st().CurBumonNo, 0);
        EXPECT_EQ(st().CurBumonCode, QStringLiteral("0"));
    }
    EXPECT_EQ(prompt().texts(), QStringList{});
}

TEST_F(TkikanRun, StatementsOfTheTotalWithoutInternalTransactions)
{
    struct Row {
        const char* name;
        QVariant P3;
        const char* k53000;
        const char* k59900;
    };
    // Slot 3 of Regist row 3759 is written as 0 for the null row. With 1 stored, account 53000
    // drops from 500000 to 0, while 59900 is the same in both rows.
    const Row rows[] = {{"internal transactions included", QVariant(), "500000", "6649000"},
                        {"内部取引仕訳 除く (stored P3 1)", 1, "0", "6649000"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        pel::engine::writeRegist((*dm)->HM(), 3759, {{3, r.P3.isNull() ? 0 : r.P3.toInt()}});
        select(0);
        EXPECT_EQ(openDialog<TPeriodDialog>("kikan", runFor(kK, kEnd)), 1);
        EXPECT_EQ(kamokuValue(QStringLiteral("53000"), QStringLiteral("残高合計")), QString::fromLatin1(r.k53000));
        EXPECT_EQ(kamokuValue(QStringLiteral("59900"), QStringLiteral("残高合計")), QString::fromLatin1(r.k59900));
    }
}

class TkikanDates : public PeriodYear {};

TEST_F(TkikanDates, ImpossibleDatesRefuseTheRunWithNothingWritten)
{
    struct Row {
        const char* name;
        const char* dialog;
        QList<int> parts;
        int focusBox;            // 1: 自 year, 6: 至 day
        bool saidWhileTyping;    // the monthly dialog answers as soon as the day box changes
    };
    // focusBox is the box that gets the cursor back: box 1 when the 自 date is impossible, box 6
    // when the 至 date is.
    const Row rows[] = {
        {"statements, 2月30日 in 自", "kikan", {2025, 2, 30, 2025, 3, 31}, 1, false},
        {"statements, 31 in a 30-day 至 month", "kikan", {2024, 4, 1, 2024, 6, 31}, 6, false},
        {"ledgers, 2月30日 in 自", "kikan1B", {2025, 2, 30, 2025, 3, 31}, 1, false},
        {"ledgers, 31 in a 30-day 至 month", "kikan1B", {2024, 4, 1, 2024, 9, 31}, 6, false},
        {"breakdown, 31 in a 30-day 至 month", "kikan3C", {2024, 4, 1, 2024, 11, 31}, 6, false},
        {"monthly, 2月30日 in 自", "kikanD", {2025, 2, 30, 2025, 3, 31}, 1, true},
        {"monthly, 31 in a 30-day 至 month", "kikanD", {2024, 4, 1, 2024, 6, 31}, 6, true},
    };
    const QDate s(2024, 5, 1), e(2024, 5, 31);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        select(2);
        setWorkPeriod(s, e);
        prompt().clear();
        int beforeRun = -1;
        bool stayedOpen = false;
        QWidget* focus = nullptr;
        QWidget* expectedFocus = nullptr;
        openDialog<TPeriodDialog>(r.dialog, [&](TPeriodDialog* d) {
            typeParts(d, r.parts);
            // Counts the messages already shown before 実行. The monthly dialog has shown at least
            // one while the day was being typed.
            beforeRun = int(prompt().shown.size());
            d->BitBtn1->click();
            stayedOpen = d->isVisible();
            focus = d->focusWidget();
            expectedFocus = r.focusBox == 1 ? d->SpinEdit1 : d->SpinEdit6;
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(focus, expectedFocus) << (focus ? focus->objectName().toStdString() : "none");
        EXPECT_EQ(prompt().lastText(), kBad);
        if (r.saidWhileTyping) {
            EXPECT_GE(beforeRun, 1);
        }
        // However many messages appear, each one is the date error.
        for (const QString& t : prompt().texts()) EXPECT_EQ(t, kBad);
        // A refused run must leave the work head's period untouched.
        EXPECT_EQ(workPeriod(), qMakePair(s, e));
    }
}

// After a refused date the dialog puts the cursor back in the box to mend, its value selected: the
// day typed there replaces the impossible one, and the run goes on with it.
TEST_F(TkikanDates, TheBoxOfARefusedDateTakesTheDayTypedAnew)
{
    select(2);
    setWorkPeriod(QDate(2024, 5, 1), QDate(2024, 5, 31));
    EXPECT_EQ(openDialog<TPeriodDialog>("kikan", [](TPeriodDialog* d) {
                  // The cursor is put back only in a window that has it: wait until the dialog is active.
                  d->activateWindow();
                  ASSERT_TRUE(peltest::waitActive(d));
                  typeParts(d, {2024, 4, 1, 2024, 6, 31});
                  d->BitBtn1->click();
                  ASSERT_EQ(d->focusWidget(), d->SpinEdit6);
                  // The 31 is still selected, so typing 30 replaces it. 2024-06-30 is valid, and
                  // the second click runs.
                  QTest::keyClicks(d->SpinEdit6, QStringLiteral("30"));
                  d->BitBtn1->click();
              }),
              1);
    // Only the first, refused click produced a message.
    EXPECT_EQ(prompt().texts(), QStringList{kBad});
    EXPECT_EQ(workPeriod(), qMakePair(kK, QDate(2024, 6, 30)));
}

class TkikanOptions : public PeriodYear {};

// Cancel still stores the clicked choices in slots P1 and P2 of row 3759, while P3 stays 0. The
// period and the shared state keep their old values.
TEST_F(TkikanOptions, CancelSavesTheChoicesAndChangesNoPeriod)
{
    select(2);
    const QDate s(2024, 5, 1), e(2024, 5, 31);
    setWorkPeriod(s, e);
    st().SeiriMode = 0;
    st().MikessaiFlg = 0;
    EXPECT_EQ(openDialog<pel::engine::Tkikan>("kikan", [](pel::engine::Tkikan* d) {
                  d->RadioGroup1->button(1)->click();
                  d->RadioGroup2->button(1)->click();
                  typePeriod(d, kK, kEnd);
                  d->BitBtn2->click();
              }),
              0);
    EXPECT_EQ(regist(3759, QStringLiteral("P1")).toInt(), 1);
    EXPECT_EQ(regist(3759, QStringLiteral("P2")).toInt(), 1);
    EXPECT_EQ(regist(3759, QStringLiteral("P3")).toInt(), 0);
    EXPECT_EQ(workPeriod(), qMakePair(s, e));
    EXPECT_EQ(st().SeiriMode, 0);
    EXPECT_EQ(st().MikessaiFlg, 0);

    // The breakdown dialog keeps its own row, with the dates as typed.
    EXPECT_EQ(openDialog<pel::engine::Tkikan3C>("kikan3C", [](pel::engine::Tkikan3C* d) {
                  d->RadioGroup3->button(1)->click();
                  d->RadioGroup5->button(1)->click();
                  typeParts(d, {2024, 6, 1, 2024, 8, 31});
                  d->close();
              }),
              0);
    QList<int> stored;
    for (const char* p : {"P1", "P2", "P3", "P5", "P11", "P12", "P13", "P14", "P15", "P16"})
        stored << regist(7352, QString::fromLatin1(p)).toInt();
    // Expected slot values: P1 0, P2 0, P3 1, P5 1, then 2024, 6, 1, 2024, 8, 31 as typed.
    EXPECT_EQ(stored, (QList<int>{0, 0, 1, 1, 2024, 6, 1, 2024, 8, 31}));
    EXPECT_EQ(workPeriod(), qMakePair(s, e));
}

TEST_F(TkikanOptions, StoredIndexesBeyondAGroupSelectItsLastItem)
{
    select(2);
    // 2 and 5 are past the last button of the two-item groups in Tkikan. Each group selects its
    // last item, and the value written back is 1.
    pel::engine::writeRegist((*dm)->HM(), 3759, {{1, 2}, {2, 5}});
    QString seiri, mikessai;
    openDialog<pel::engine::Tkikan>("kikan", [&](pel::engine::Tkikan* d) {
        seiri = d->RadioGroup1->button(d->RadioGroup1->itemIndex())->text();
        mikessai = d->RadioGroup2->button(d->RadioGroup2->itemIndex())->text();
        EXPECT_FALSE(d->RadioGroup3->isVisible());
        // RadioGroup3 is hidden in Tkikan, and the null slot 3 reads as index 0.
        EXPECT_EQ(d->RadioGroup3->itemIndex(), 0) << "NULL reads 0";
    });
    EXPECT_EQ(seiri, QStringLiteral("整理伝票は除く"));
    EXPECT_EQ(mikessai, QStringLiteral("未決済伝票は除く"));
    EXPECT_EQ(regist(3759, QStringLiteral("P1")).toInt(), 1);
    EXPECT_EQ(regist(3759, QStringLiteral("P2")).toInt(), 1);

    // The ledger dialog has the third item and shows a stored 2 as it is.
    pel::engine::writeRegist((*dm)->HM(), 3759, {{1, 2}});
    QString ledger;
    openDialog<pel::engine::Tkikan1B>("kikan1B", [&](pel::engine::Tkikan1B* d) {
        ledger = d->RadioGroup1->button(d->RadioGroup1->itemIndex())->text();
    });
    EXPECT_EQ(ledger, QStringLiteral("整理伝票のみ"));
}

TEST_F(TkikanOptions, ViewOnlyLoginSavesNothing)
{
    select(2);
    st().MirudakeFlg = 1;
    openDialog<pel::engine::Tkikan>("kikan", [](pel::engine::Tkikan* d) { d->RadioGroup1->button(1)->click(); });
    EXPECT_TRUE(regist(3759, QStringLiteral("ID")).isNull());
    EXPECT_EQ(prompt().texts(), QStringList{});
}

class Tkikan1BPanel : public PeriodYear {};

TEST_F(Tkikan1BPanel, PanelOnlyForTheTrialBalanceAndItsFolderSavedOnlyThen)
{
    struct Row {
        const char* name;
        bool comparison;
        int height;
        QVariant P5;
        QString S1;
    };
    // Without the comparison panel the dialog is 335 high and keeps S1 as old/. With the panel it
    // is 450 high and saves the folder typed into Edit1.
    const Row rows[] = {
        {"総勘定元帳 / 資金収支元帳", false, 335, 1, QStringLiteral("old/")},
        {"試算表", true, 450, 1, QStringLiteral("2023/")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        select(2);
        setWorkPeriod(kK, kEnd);
        // Both rows start from P5 = 1 and S1 = "old/".
        pel::engine::writeRegist((*dm)->HM(), 3759, {{5, 1}}, {{1, QStringLiteral("old/")}});
        PeriodDialogOptions o;
        o.comparisonVisible = r.comparison;
        int height = 0;
        bool panel = false, folderShown = false;
        QString example;
        openDialog<pel::engine::Tkikan1B>("kikan1B", [&](pel::engine::Tkikan1B* d) {
            height = d->height();
            panel = d->Panel2->isVisible();
            if (panel) {
                folderShown = d->Edit1->isVisible();
                example = d->Label5->text();
                d->Edit1->clear();
                QTest::keyClicks(d->Edit1, QStringLiteral("2023/"));
            }
        }, o);
        EXPECT_EQ(height, r.height);
        EXPECT_EQ(panel, r.comparison);
        EXPECT_EQ(regist(3759, QStringLiteral("P5")), r.P5);
        EXPECT_EQ(regist(3759, QStringLiteral("S1")).toString(), r.S1);
        if (r.comparison) {
            EXPECT_TRUE(folderShown) << "過年度の同期間比較 shows the folder";
            EXPECT_EQ(example, QStringLiteral("同期間比較をする過年度のデータパス名を入れてください。（例）　2023/"));
        }
    }
}

TEST_F(Tkikan1BPanel, AWrongPastYearFolderRefusesAndAnEmptyOneTurnsTheComparisonOff)
{
    select(2);
    const QDate s(2024, 5, 1), e(2024, 5, 31);
    setWorkPeriod(s, e);
    PeriodDialogOptions o;
    o.comparisonVisible = true;
    bool stayedOpen = false;
    openDialog<pel::engine::Tkikan1B>("kikan1B", [&](pel::engine::Tkikan1B* d) {
        // Button 1 of RadioGroup4 turns the comparison on. A folder that does not exist must
        // refuse the run and leave the past year unbound.
        d->RadioGroup4->button(1)->click();
        QTest::keyClicks(d->Edit1, QStringLiteral("nowhere/"));
        typePeriod(d, kK, kEnd);
        d->BitBtn1->click();
        stayedOpen = d->isVisible();
    }, o);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(prompt().texts(), QStringList{QStringLiteral("過年度のデータパス名が間違っていますので、実行できません。")});
    EXPECT_EQ(workPeriod(), qMakePair(s, e));
    EXPECT_FALSE((*dm)->isPastYearBound());

    prompt().clear();
    int comparison = -1;
    // Second open: with Edit1 emptied, the run goes ahead with no message and resets RadioGroup4
    // to 0.
    EXPECT_EQ(openDialog<pel::engine::Tkikan1B>("kikan1B", [&](pel::engine::Tkikan1B* d) {
                  d->RadioGroup4->button(1)->click();
                  d->Edit1->clear();
                  d->BitBtn1->click();
                  comparison = d->RadioGroup4->itemIndex();
              }, o),
              1);
    EXPECT_EQ(comparison, 0);
    EXPECT_EQ(prompt().texts(), QStringList{});
}

TEST_F(Tkikan1BPanel, LedgerFieldsNaitoriFAndZAhyoji)
{
    select(2);
    // kikan1B() returns the same dialog the registry opens, so its fields can be checked before
    // and after the run.
    auto& d = pel::engine::kikan1B();
    EXPECT_FALSE(d.ZAhyoji) << "False before the handler first ran";
    pel::engine::writeRegist((*dm)->HM(), 3759, {{3, 1}});
    PeriodDialogOptions o;
    o.runJidouAnbunHandler = true;  // 総勘定元帳 for a total department
    o.naitoriVisible = true;
    o.jidouAnbunVisible = true;
    bool hiddenGroups = true;
    EXPECT_EQ(openDialog<TPeriodDialog>("kikan1B", [&](TPeriodDialog* p) {
                  auto* k = static_cast<pel::engine::Tkikan1B*>(p);
                  // Groups 3 and 5 are hidden in this setup.
                  hiddenGroups = !k->RadioGroup3->isVisible() && !k->RadioGroup5->isVisible();
                  typePeriod(p, kK, kEnd);
                  p->BitBtn1->click();
              }, o),
              1);
    EXPECT_TRUE(hiddenGroups);
    // Both flags are set by the run, made with slot 3 stored as 1 and the handler option on.
    EXPECT_TRUE(d.ZAhyoji);
    EXPECT_TRUE(d.naitoriF);
}

class TkikanDMonthly : public PeriodYear {};

TEST_F(TkikanDMonthly, OpensAtTheFiscalYearStartAndRefusesThirteenMonths)
{
    select(2);
    setWorkPeriod(QDate(2024, 6, 1), QDate(2024, 8, 31));
    QDate shownFrom, shownTo;
    bool refusedOpen = false;
    // The dialog opens at the fiscal-year start rather than the work start of June 1, and ends at
    // the work end. April 2024 to April 2025 is 13 months and refused. Retyping the period to
    // March 2025 runs.
    int result = openDialog<pel::engine::TkikanD>("kikanD", [&](pel::engine::TkikanD* d) {
        shownFrom = d->from();
        shownTo = d->to();
        typePeriod(d, kK, QDate(2025, 4, 30));
        d->BitBtn1->click();
        refusedOpen = d->isVisible();
        typePeriod(d, kK, kEnd);
        d->BitBtn1->click();
    });
    EXPECT_EQ(shownFrom, kK);
    EXPECT_EQ(shownTo, QDate(2024, 8, 31));
    EXPECT_TRUE(refusedOpen);
    EXPECT_EQ(prompt().texts(), QStringList{QStringLiteral("月別集計の期間は12か月以内で指定してください。")});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(workPeriod(), qMakePair(kK, kEnd));
    const QList<pel::db::FieldDef> f = www().fields(QStringLiteral("Mtukibetu"));
    // A twelve-month run gives 18+12+1 = 31 fields: April at position 18 and March at 29.
    ASSERT_EQ(f.size(), 31);
    EXPECT_EQ(f[18].name, pel::engine::monthColumnName(4));
    EXPECT_EQ(f[29].name, pel::engine::monthColumnName(3));
}

class Tkikan3CBreakdown : public PeriodYear {};

TEST_F(Tkikan3CBreakdown, OpensOnTheWorkPeriodAndFillsTheBreakdown)
{
    select(0);
    // Slots 11 to 16 store 2000-01-01 to 2000-01-02. The dialog ignores them and shows the work
    // period.
    pel::engine::writeRegist((*dm)->HM(), 7352, {{11, 2000}, {12, 1}, {13, 1}, {14, 2000}, {15, 1}, {16, 2}});
    setWorkPeriod(QDate(2024, 5, 1), QDate(2024, 7, 31));
    QDate shownFrom, shownTo;
    EXPECT_EQ(openDialog<pel::engine::Tkikan3C>("kikan3C", [&](pel::engine::Tkikan3C* d) {
                  shownFrom = d->from();
                  shownTo = d->to();
                  typePeriod(d, kK, kEnd);
                  d->BitBtn1->click();
              }),
              1);
    EXPECT_EQ(shownFrom, QDate(2024, 5, 1));
    EXPECT_EQ(shownTo, QDate(2024, 7, 31));
    // The default choice in RadioGroup5 leaves Flg999Out true.
    EXPECT_TRUE(st().Flg999Out);
    EXPECT_EQ(prompt().texts(), QStringList{});
    // The corporation total's breakdown as derived for the fixture year.
    const QStringList cols = expectedColumns(QStringLiteral("expected_utiwake_total0.csv"));
    QStringList quoted;
    for (const QString& c : cols) quoted << pel::db::Database::quoteIdent(c);
    QList<QStringList> actualRows;
    // The column list comes from the expected CSV and is quoted for the SELECT. Only kubun = 1
    // rows are compared, in code order.
    pel::db::Query q = www().query(QStringLiteral("SELECT %1 FROM utiwake WHERE kubun=1 ORDER BY code").arg(quoted.join(',')));
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.columnCount(); ++i)
            row << (i == 0 || i + 1 == q.columnCount() ? q.toString(i) : q.toCurrency(i).toString());
        actualRows << row;
    }
    EXPECT_EQ(actualRows, expected(QStringLiteral("expected_utiwake_total0.csv")));

    // FlgH=999の科目の出力 しない reaches the shared state.
    EXPECT_EQ(openDialog<pel::engine::Tkikan3C>("kikan3C", [&](pel::engine::Tkikan3C* d) {
                  d->RadioGroup5->button(1)->click();
                  d->BitBtn1->click();
              }),
              1);
    EXPECT_FALSE(st().Flg999Out);
    EXPECT_EQ(st().CurBumonNo, 0);
}

class TkikanFailure : public PeriodYear {};

TEST_F(TkikanFailure, AFailingStageLeavesTheDialogUsable)
{
    select(0);
    // A section heading whose code is no number stops the work chart's set-up.
    for (int b : {0, 1, 2, 3, 4})
        aaa().exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC) VALUES (?, '41A00', '見出し', 10, 2, 1)"), {b});
    QString failure;
    bool stayedOpen = false, runEnabled = false;
    int noAfterFailure = -1;
    QString codeAfterFailure;
    bool periodRanAfterFailure = true;
    const int result = openDialog<pel::engine::Tkikan>("kikan", [&](pel::engine::Tkikan* d) {
        typePeriod(d, kK, kEnd);
        d->BitBtn1->click();
        // Read inside the callback, because the dialog stays open after the failure and the second
        // click closes it.
        failure = prompt().lastText();
        stayedOpen = d->isVisible();
        runEnabled = d->BitBtn1->isEnabled();
        noAfterFailure = st().CurBumonNo;
        codeAfterFailure = st().CurBumonCode;
        // The dates are set, but no run made the work tables of this period.
        periodRanAfterFailure = (*dm)->period().ran;
        // Once the offending row is removed, the same dialog runs successfully, which is why the
        // result is 1.
        aaa().exec(QStringLiteral("DELETE FROM Mkamoku WHERE code = '41A00'"));
        d->BitBtn1->click();
    });
    EXPECT_TRUE(failure.startsWith(QStringLiteral("集計できませんでした。\n"))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("41A00"))) << failure.toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(runEnabled);
    EXPECT_EQ(noAfterFailure, 0);
    EXPECT_EQ(codeAfterFailure, QStringLiteral("0"));
    EXPECT_FALSE(periodRanAfterFailure);
    EXPECT_TRUE((*dm)->period().ran);
    EXPECT_EQ(result, 1);
    // The failed run must not leave a wait cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Tkikan1BPanel, SamePeriodOfThePastYear)
{
    // The fixture year a year earlier, in the folder "2023" beside the year's "2024".
    {
        // The past database lives in a scope, so it is closed before the dialog opens it.
        pel::db::Database past;
        past.open(tmp.sub(QStringLiteral("2023"), true));
        pel::schema::TMakeTable::MakeTableA(past);
        for (int k = 1; k <= 4; ++k)
            past.addColumn(QStringLiteral("anbunwari"), pel::db::Int(QStringLiteral("bumon%1").arg(k)));
        for (const char* t : {"BUMON", "Head", "kamoku", "kamoku2", "hojokamoku", "Mkamoku", "Mkamoku2",
                              "Mhojokamoku", "anbunwari", "denpyou1"})
            loadTable(past, QString::fromLatin1(t), yearFile(QString::fromLatin1(t) + ".csv"));
        // SQLite's date() moves the fiscal start, the period and every voucher date back one year.
        past.exec(QStringLiteral("UPDATE head SET 会計期首 = date(会計期首, '-1 year'), 自期日 = date(自期日, '-1 year'), "
                                 "至期日 = date(至期日, '-1 year')"));
        past.exec(QStringLiteral("UPDATE denpyou1 SET hizuke = date(hizuke, '-1 year')"));
    }
    select(2);
    PeriodDialogOptions o;
    o.comparisonVisible = true;
    // The scripted folder chooser returns an absolute path, and the dialog stores it as "2023/".
    prompt().answer(tmp.path() + QStringLiteral("/2023"));
    QString chosen;
    EXPECT_EQ(openDialog<pel::engine::Tkikan1B>("kikan1B", [&](pel::engine::Tkikan1B* d) {
                  d->RadioGroup4->button(1)->click();
                  d->Button1->click();
                  chosen = d->Edit1->text();
                  typePeriod(d, kK, kEnd);
                  d->BitBtn1->click();
              }, o),
              1);
    EXPECT_EQ(prompt().choosers, QStringList{QStringLiteral("フォルダ参照")});
    EXPECT_EQ(chosen, QStringLiteral("2023/")) << "a folder inside the program folder is kept relative";
    // 前年実績 is filled from the past year's vouchers through the saved folder.
    EXPECT_EQ(kamokuValue(QStringLiteral("41000"), QStringLiteral("前年実績")), QStringLiteral("6000000"));
    EXPECT_EQ(regist(3759, QStringLiteral("S1")).toString(), QStringLiteral("2023/"));
}

TEST_F(TkikanRun, FindingsOfThePostingShownOnceThenOK)
{
    // 22500 is linked by FlgH 37, which no fund line carries: its vouchers have no fund line.
    aaa().exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC, FlgH) VALUES (2, '22500', '預り金', 0, 1, 1, 37)"));
    for (int sno : {50002, 50001})
        aaa().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, FlgT) "
                                  "VALUES (?, 1, '2024-05-10', '22500', '11100', 100, 100, 2)"),
                   {sno});
    select(2);
    EXPECT_EQ(openDialog<TPeriodDialog>("kikan", runFor(kK, kEnd)), 1);
    ASSERT_EQ(prompt().shown.size(), 1);
    EXPECT_EQ(prompt().shown[0].icon, pel::ui::Icon::Warning);
    EXPECT_EQ(prompt().shown[0].text,
              QStringLiteral("伝票番号50001枝番1には不正な伝票が含まれていますので、資金収支の集計がうまくできません。\n"
                             "伝票番号50002枝番1には不正な伝票が含まれていますので、資金収支の集計がうまくできません。"));
}

// Journal lines each within the currency whose sums are not: the run stops with the account named
// and shows no wrapped figure.
class TkikanMoneyRange : public PeriodYear {};

TEST_F(TkikanMoneyRange, TotalsBeyondTheCurrencyStopTheRunNamingTheAccount)
{
    struct Line {
        int SNo, Sub_No;
        const char* Lcode;
        const char* Rcode;
        double amount;
    };
    struct Row {
        const char* name;
        std::vector<Line> lines;
        const char* account;  // named in the message
    };
    // Each line is within the ±922,337,203,685,477 limit. Two lines at 900 trillion already sum
    // past it, and two accounts at 600 trillion each pass it only in the expense total.
    const double trillion900 = 900e12, trillion600 = 600e12;
    std::vector<Line> twoVouchers;
    for (int sno : {20101, 20102})
        for (int sub = 1; sub <= 10; ++sub) twoVouchers.push_back({sno, sub, "52000", "21100", trillion900});
    const Row rows[] = {
        {"two vouchers of ten lines at 900 trillion: the account's own sum", twoVouchers, "52000 教育研究経費"},
        {"two accounts of 600 trillion each: the expense total over them",
         {{20101, 1, "51000", "21100", trillion600}, {20101, 2, "52000", "42000", trillion600}}, "51000 人件費"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Removes the previous row's vouchers, so each row is summed alone.
        aaa().exec(QStringLiteral("DELETE FROM denpyou1 WHERE SNo IN (20101, 20102)"));
        for (const Line& l : r.lines)
            aaa().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, "
                                      "tekiyou1, FlgT) VALUES (?, ?, '2024-06-01', ?, ?, ?, ?, '大口', 2)"),
                       {l.SNo, l.Sub_No, QString::fromLatin1(l.Lcode), QString::fromLatin1(l.Rcode), l.amount, l.amount});
        select(2);
        prompt().clear();
        bool stayedOpen = false;
        openDialog<pel::engine::Tkikan>("kikan", runFor(kK, kEnd, &stayedOpen));
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(prompt().texts(),
                  QStringList{QStringLiteral("集計できませんでした。\n科目【%1】の金額が扱える範囲（±922,337,203,685,477円）"
                                             "を超えますので、計算を中止しました。")
                                  .arg(QString::fromUtf8(r.account))});
        // Checks that no wrapped, negative or huge figure was written to kamoku before the run
        // stopped.
        EXPECT_EQ(www().scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku WHERE \"借方\" < 0 OR \"貸方\" < 0 "
                                              "OR \"残高合計\" < -1e12")).toInt(),
                  0);
    }
}
