// The entry screen: opening, moving between vouchers, the commands around the write, and the
// question about unsaved lines.
#include "EntryFixture.h"

#include "core/startup/ui/ScreenRegistry.h"
#include "common/widgets/Modal.h"
#include "journal/ui/JournalScreens.h"
#include "journal/ui/TShiwakeMem3.h"
#include "platform/db/Dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace pel;
using namespace pel::journal;
using namespace entrytest;
using F = DenpyoGrid;

namespace {

class TInput3Test : public EntryTest {
protected:
    QStringList listed() const
    {
        QStringList out;
        for (int n : screen->voucherListNumbers()) out << QString::number(n);
        return out;
    }
    // Line 1 typed as a clerk types it: 51100 at 900 against 11100, the line left by its ends.
    void typeOneLine()
    {
        grid().focusField(1, F::LCode);
        type("51100");
        key(Qt::Key_Return);
        type("900");
        key(Qt::Key_Return);
        type("11100");
        key(Qt::Key_Return);
        key(Qt::Key_Return);
    }
    // A voucher date inside the fixture's year (the screen opens on today's date).
    void dateInYear()
    {
        screen->yearField()->setText("2024");
        screen->monthField()->setText("5");
        screen->dayField()->setText("10");
    }
    void typeCreditOnly()
    {
        grid().focusField(1, F::RCode);
        type("11100");
        key(Qt::Key_Return);
        type("800");
        grid().focusField(1, F::T1);
    }
};

TEST_F(TInput3Test, OpensOnAnApportionedVoucher)
{
    store(990001, "2024-05-01", {"52100||100|11100||100"});
    store(990003, "2024-05-02", {"52200||300|11100||300"});
    store(20001, "2024-05-03", {"51100||500|11100||500||2"});
    st.DenpyoFlg = 0;
    st.OpenDenpyoNo = "990003";
    open(1, 2);
    EXPECT_EQ(screen->deptSelector()->currentText(), " 0 自動按分");
    EXPECT_EQ(listed(), (QStringList{"990001", "990003"}));
    EXPECT_EQ(screen->numberField()->text(), "990003");
    EXPECT_EQ(screen->countField()->text(), "2");
    EXPECT_EQ(screen->modeLabel()->text(), "訂正モード");
    EXPECT_EQ(grid().edit(1, F::LKamoku)->text(), "光熱水費");
    EXPECT_EQ(screen->debitTotal()->text().trimmed(), "300");
    EXPECT_EQ(st.InputBumon, 999);
}

TEST_F(TInput3Test, MovingBetweenVouchers)
{
    store(20001, "2024-05-01", {"51100||100|11100||100||2"});
    store(20002, "2024-05-02",
          {"51100||1|11100||1|a|2|1", "51100||2|11100||2|b|2|2", "51100||5|11100||5|e|2|5"});
    st.DenpyoFlg = 0;
    st.OpenDenpyoNo = "20002";
    open(1, 2);
    // Lines 1, 2, 5 load into 1, 2, 3.
    EXPECT_EQ(grid().edit(3, F::T1)->text(), "e");
    EXPECT_EQ(grid().lines()[2].SuB_No, 3);
    EXPECT_EQ(screen->dayField()->text(), "2");
    // PageDown on the last voucher stays there; PageUp goes back.
    QTest::keyClick(focus(), Qt::Key_PageDown);
    EXPECT_EQ(screen->numberField()->text(), "20002");
    QTest::keyClick(focus(), Qt::Key_PageUp);
    EXPECT_EQ(screen->numberField()->text(), "20001");
    // 伝票番号検索: a number that is not stored is said so, and the voucher shown stays.
    screen->searchNumber()->setText("20001");
    screen->searchEnter();
    EXPECT_EQ(screen->numberField()->text(), "20001");
    screen->searchNumber()->setText("777");
    screen->searchEnter();
    EXPECT_EQ(prompt->lastText(), "伝票番号【777】はありません。");
    EXPECT_EQ(screen->numberField()->text(), "20001");
    EXPECT_EQ(grid().edit(1, F::LAmt)->text(), "100");
    // A department without vouchers shows a new one of that department.
    screen->deptSelector()->setCurrentIndex(screen->deptSelector()->findData(3));
    screen->deptChanged();
    EXPECT_EQ(screen->numberField()->text(), "30001");
    EXPECT_EQ(screen->modeLabel()->text(), "新規登録モード");
    // A total department is refused and the selector returns.
    screen->deptSelector()->setCurrentIndex(screen->deptSelector()->findData(4));
    screen->deptChanged();
    EXPECT_EQ(prompt->lastText(), "ここは入力部門ではないので、選択できません。");
    EXPECT_EQ(screen->deptSelector()->currentData().toInt(), 3);
    // F5 from a stored voucher: a new voucher.
    screen->navigate(3);
    EXPECT_EQ(screen->modeLabel()->text(), "新規登録モード");  // no voucher of department 3 yet
    // 伝票番号検索 of another department's voucher: shown under its own department.
    screen->searchNumber()->setText("20002");
    screen->searchEnter();
    EXPECT_EQ(screen->numberField()->text(), "20002");
    EXPECT_EQ(screen->deptSelector()->currentData().toInt(), 2);
    EXPECT_EQ(screen->modeLabel()->text(), "訂正モード");
}

TEST_F(TInput3Test, OneSeriesListsEveryDepartment)
{
    store(5, "2024-05-01", {"51100||100|11100||100||2"});
    store(6, "2024-05-01", {"51100||100|11100||100||3"});
    st.DenpyoFlg = 0;
    st.OpenDenpyoNo = "42";  // not in the list: a new voucher
    open(0, 2);
    EXPECT_FALSE(screen->deptSelector()->isVisible());
    EXPECT_EQ(listed(), (QStringList{"5", "6"}));
    EXPECT_EQ(screen->numberField()->text(), "7");
    EXPECT_EQ(screen->modeLabel()->text(), "新規登録モード");
    screen->navigate(0);
    EXPECT_EQ(screen->numberField()->text(), "6");  // from a new voucher: the last
    screen->navigate(0);
    EXPECT_EQ(screen->numberField()->text(), "5");
}

TEST_F(TInput3Test, CopyDeleteAndRevert)
{
    store(30012, "2024-05-01", {"51100||100|11100||100|給与|3"});
    store(30015, "2024-05-02", {"51100||150|11100||150||3"});
    store(30020, "2024-05-03", {"51100||200|11100||200||3"});
    st.DenpyoFlg = 0;
    st.OpenDenpyoNo = "30012";
    open(1, 3);
    prompt->answer(ui::Answer::Yes);
    screen->copyVoucher();
    EXPECT_EQ(prompt->lastText(), "この伝票を新規データとして複写します。");
    EXPECT_EQ(screen->numberField()->text(), "30021");
    EXPECT_EQ(screen->modeLabel()->text(), "新規登録モード");
    EXPECT_EQ(grid().edit(1, F::T1)->text(), "給与");
    EXPECT_EQ(screen->dayField()->text(), "1");
    ASSERT_TRUE(screen->writeVoucher());
    EXPECT_EQ(rows(aaa, "SELECT SNo, Lkingaku, tekiyou1 FROM denpyou1 WHERE SNo = 30021"),
              QStringList{"30021|100|給与"});

    // 編集前に戻す drops edits; 伝票削除 shows the voucher that followed.
    screen->searchNumber()->setText("30015");
    screen->searchEnter();
    grid().focusField(1, F::T1);
    type("変更");
    screen->revert();
    EXPECT_EQ(grid().edit(1, F::T1)->text(), "");
    prompt->answer(ui::Answer::Yes);
    screen->deleteVoucher();
    EXPECT_EQ(screen->numberField()->text(), "30020");
    EXPECT_EQ(aaa.scalar("SELECT COUNT(*) FROM denpyou1 WHERE SNo = 30015").toInt(), 0);
}

// A sub-account belongs to the account of its own line and side: changed on a loaded line after
// another line chose other accounts, it is looked up under that line's account; typed on a side
// without an account, it is refused.
TEST_F(TInput3Test, SubAccountIsLookedUpUnderItsOwnLinesAccount)
{
    store(20001, "2024-05-01", {"11200|001|100|11300|001|100||2"});
    st.DenpyoFlg = 0;
    st.OpenDenpyoNo = "20001";
    open(1, 2);
    // Line 2 chooses 51100 and 11300/001: the accounts chosen last are these.
    grid().focusField(2, F::LCode);
    type("51100");
    key(Qt::Key_Return);
    type("50");
    key(Qt::Key_Return);
    type("11300");
    key(Qt::Key_Return);
    ASSERT_EQ(at(), "2:RHCode");
    type("001");
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    ASSERT_EQ(at(), "2:T1");
    // Line 3 has no credit account: its credit sub-account is refused.
    grid().focusField(3, F::RHCode);
    type("001");
    key(Qt::Key_Return);
    EXPECT_EQ(grid().edit(3, F::RHCode)->text() + "|" + grid().edit(3, F::RHKamoku)->text(), "|");
    EXPECT_EQ(at(), "3:RCode");
    // Line 1's debit sub-account 001 -> 002 of its own 11200.
    grid().focusField(1, F::LHCode);
    grid().edit(1, F::LHCode)->selectAll();
    type("002");
    key(Qt::Key_Return);
    EXPECT_EQ(grid().edit(1, F::LHCode)->text() + "|" + grid().edit(1, F::LHKamoku)->text(), "002|地方銀行");
    EXPECT_EQ(at(), "1:LAmt");
    ASSERT_TRUE(screen->writeVoucher());
    EXPECT_EQ(prompt->texts(), QStringList{});
    EXPECT_EQ(rows(aaa, "SELECT Sub_No, Lcode, LHcode, Rcode, RHcode FROM denpyou1 WHERE SNo = 20001 ORDER BY Sub_No"),
              (QStringList{"1|11200|002|11300|001", "2|51100|-|11300|001"}));
}

TEST_F(TInput3Test, LockedFolderWritesNothing)
{
    st.LockFlg = 1;
    open(1, 2);
    for (const char* c : {"新規(F5)", "複写", "書込（F7)", "伝票削除", "行挿入", "行削除", "編集前に戻す"})
        EXPECT_FALSE(screen->button(QString::fromUtf8(c))->isEnabled()) << c;
    typeCreditOnly();
    QTest::keyClick(focus(), Qt::Key_F7);
    screen->tabs()->setCurrentIndex(1);
    EXPECT_EQ(prompt->texts(), QStringList{});
    EXPECT_EQ(aaa.scalar("SELECT COUNT(*) FROM denpyou1").toInt(), 0);
}

TEST_F(TInput3Test, AskSaveUnsavedOnEveryWayOut)
{
    const QString ask = "入力されたデータはまだ保存されていませんので、保存します。";
    const QString stored = "20010|1|51100|11100|500";
    // A template of department 2 for 雛型読出.
    www.exec("INSERT INTO DMemH (GID, ID, Name) VALUES (2, 20001, '光熱費');"
             "INSERT INTO DMem (GID, SNo, Sub_No, Lcode, Lkingaku, Rcode, Rkingaku, tekiyou1, FlgT) VALUES"
             " (2, 20001, 1, '52200', 300, '11100', 300, '電気代', 2)");
    auto typeSide = [this](F::Field code, const char* account, const char* amount) {
        grid().focusField(1, code);
        type(account);
        key(Qt::Key_Return);
        grid().focusField(1, code == F::LCode ? F::LAmt : F::RAmt);
        type(amount);
        key(Qt::Key_Return);
        grid().focusField(1, F::T1);
    };
    auto debit = [=] { typeSide(F::LCode, "51100", "800"); };
    auto readTemplate = [this](bool zeroAmounts) {
        peltest::onModal<TShiwakeMem3>([zeroAmounts](TShiwakeMem3* d) {
            (zeroAmounts ? d->amountsZero() : d->amountsCopy())->setChecked(true);
            d->heads()->last();
            d->selectButton()->click();
        });
        screen->templateClick();
    };
    auto toSearchTab = [this] { screen->tabs()->setCurrentIndex(2); };
    struct Case {
        const char* name;
        std::function<void()> typed;
        std::function<void()> act;
        QStringList texts;   // every box shown (a question is answered Yes)
        QStringList added;   // denpyou1 rows written besides the stored voucher
        int tab;             // the tab afterwards; -1: the screen closed
        QString shown;       // "number|debit total" on the entry tab afterwards
    };
    const std::vector<Case> cases = {
        // Typed work is what the voucher shows against the empty voucher it opened as, whichever
        // side: a credit side alone, or a template read with its amounts set to zero, asks too.
        {"credit side only: asked; the write refuses, the lines stay", [=] { typeSide(F::RCode, "11100", "800"); },
         toSearchTab, {ask, "伝票が不備ですから登録できません。"}, {}, 0, "20011|0"},
        {"template read with zero amounts: asked", [=] { readTemplate(true); }, toSearchTab, {ask, "伝票が不備ですから登録できません。"}, {}, 0,
         "20011|0"},
        {"template read with its amounts", [=] { readTemplate(false); }, toSearchTab, {ask},
         {"20011|1|52200|11100|300"}, 2, "20011|300"},
        {"debit side only: the write refuses, the lines stay", debit, toSearchTab,
         {ask, "伝票が不備ですから登録できません。"}, {}, 0, "20011|800"},
        {"balanced",
         [=] {
             debit();
             typeSide(F::RCode, "11100", "800");
         },
         toSearchTab, {ask}, {"20011|1|51100|11100|800"}, 2, "20011|800"},
        // Closing asks too (はい writes: refused here, so the screen stays on the lines).
        {"closing asks before dropping the lines", debit, [this] { screen->close(); },
         {ask, "伝票が不備ですから登録できません。"}, {}, 0, "20011|800"},
        // So do F5 and the navigator: no way of leaving the typed lines drops them unasked.
        {"F5 asks before dropping the lines", debit, [this] { QTest::keyClick(focus(), Qt::Key_F5); },
         {ask, "伝票が不備ですから登録できません。"}, {}, 0, "20011|800"},
        {"the navigator asks before dropping the lines", debit, [this] { screen->navigate(0); },
         {ask, "伝票が不備ですから登録できません。"}, {}, 0, "20011|800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close();
        aaa.exec("DELETE FROM denpyou1");
        store(20010, "2024-05-01", {"51100||500|11100||500||2"});
        open(1, 2);
        dateInYear();
        c.typed();
        prompt->clear();
        prompt->answer(ui::Answer::Yes);
        c.act();
        EXPECT_EQ(prompt->texts(), c.texts);
        EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, Lcode, Rcode, Lkingaku FROM denpyou1 ORDER BY SNo, Sub_No"),
                  QStringList{stored} + c.added);
        if (c.tab < 0) {
            EXPECT_FALSE(screen->isVisible());
            continue;
        }
        EXPECT_EQ(screen->tabs()->currentIndex(), c.tab);
        // Back on the entry tab from another one, the list's last voucher shows in correction mode.
        if (c.tab != 0) screen->tabs()->setCurrentIndex(0);
        EXPECT_EQ(screen->numberField()->text() + "|" + screen->debitTotal()->text().trimmed(), c.shown);
    }
}

TEST_F(TInput3Test, SearchTabBarShowsItsTwoNotes)
{
    open(1, 2);
    const QStringList notes = {"複合仕訳がある場合は、検索条件により\n借方合計＝貸方合計にならない場合もあります。",
                               "単一仕訳は、この画面でも編集できます。\n複合仕訳（青色）の場合は、ダブルクリックして\n"
                               "「仕訳入力」画面で編集してください。"};
    for (int tab : {1, 2, 3, 0}) {
        SCOPED_TRACE(tab);
        screen->tabs()->setCurrentIndex(tab);
        QStringList shown;
        for (QLabel* l : screen->searchNotes()->findChildren<QLabel*>())
            if (l->isVisible()) shown << l->text();
        EXPECT_EQ(shown, tab == 2 ? notes : QStringList{});
        EXPECT_EQ(screen->button("雛型読出")->isVisible(), tab == 0);
    }
}

TEST_F(TInput3Test, FailedWriteKeepsTheTypedLines)
{
    aaa.exec("CREATE TRIGGER fail AFTER INSERT ON denpyou1 BEGIN SELECT RAISE(ABORT, 'injected'); END");
    open(1, 2);
    dateInYear();
    typeOneLine();
    EXPECT_FALSE(screen->writeVoucher());
    EXPECT_EQ(prompt->lastText(), "書込み時のエラーB　　ヴェルタにご連絡ください。");
    EXPECT_EQ(grid().edit(1, F::LCode)->text(), "51100");
    EXPECT_EQ(grid().lines()[0].Rkingaku, "900");
    EXPECT_FALSE(screen->writtenLabel()->isVisible());
    EXPECT_EQ(screen->modeLabel()->text(), "新規登録モード");
}

TEST_F(TInput3Test, DatesBeforeTheFiscalYearAreRefusedAndTheNextYearsAreStored)
{
    // The year runs from 2024/04/01 to 2025/03/31: a voucher on either end is stored, one a day
    // before its start is refused and nothing is written. A voucher of the next year is stored:
    // clerks type April's vouchers before the year is closed, and the new-year update carries them;
    // the clerk is told so at the write.
    struct Case {
        const char *year, *month, *day;
        bool stored;
        QString message;  // "" when nothing is said
    };
    const Case cases[] = {
        {"2024", "3", "31", false, "会計期首よりも古い年月日になっていますので、訂正してください。"},
        {"2025", "4", "1", true,
         "伝票の日付 2025/04/01 は今年度の期末 2025/03/31 より後ですので、次年度の伝票として登録しました。"
         "新年度更新処理で次年度へ引き継がれます。"},
        {"2024", "4", "1", true, ""},
        {"2025", "3", "31", true, ""},
    };
    open(1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.year, c.month, c.day).toStdString());
        prompt->clear();
        aaa.exec("DELETE FROM denpyou1");
        screen->yearField()->setText(c.year);
        screen->monthField()->setText(c.month);
        screen->dayField()->setText(c.day);
        typeOneLine();
        const bool stored = c.stored;
        EXPECT_EQ(screen->writeVoucher(), stored);
        EXPECT_EQ(prompt->texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        const QString day = QStringLiteral("%1-%2-%3")
                                .arg(c.year)
                                .arg(QString::fromLatin1(c.month).toInt(), 2, 10, QLatin1Char('0'))
                                .arg(QString::fromLatin1(c.day).toInt(), 2, 10, QLatin1Char('0'));
        EXPECT_EQ(rows(aaa, "SELECT hizuke, Lcode, Lkingaku FROM denpyou1"),
                  stored ? QStringList{day + "|51100|900"} : QStringList{});
        if (!stored) {
            EXPECT_EQ(grid().lines()[0].LCode, "51100");  // the typed voucher stays to be mended
        }
        screen->newVoucher();
    }
}

TEST_F(TInput3Test, TooManyLinesOpensReadOnly)
{
    QStringList lines;
    for (int k = 1; k <= 21; ++k) lines << QString("51100||%1|11100||%1||2|%1").arg(k);
    store(20001, "2024-05-01", lines);
    st.DenpyoFlg = 0;
    st.OpenDenpyoNo = "20001";
    open(1, 2);
    EXPECT_TRUE(screen->readOnlyVoucher());
    EXPECT_EQ(prompt->lastText(), "この伝票は１伝票の行数を超えていますので、この画面では訂正できません。");
    EXPECT_EQ(grid().edit(20, F::LAmt)->text(), "20");
    EXPECT_FALSE(screen->button("書込（F7)")->isEnabled());
    EXPECT_FALSE(screen->button("行挿入")->isEnabled());
    EXPECT_TRUE(screen->button("伝票削除")->isEnabled());
    prompt->answer(ui::Answer::Yes);
    screen->deleteVoucher();
    EXPECT_EQ(aaa.scalar("SELECT COUNT(*) FROM denpyou1").toInt(), 0);
}

TEST_F(TInput3Test, HeaderFieldsAndSavedOptions)
{
    open(1, 2);
    EXPECT_EQ(screen->windowTitle(), "データパス名【" + st.DataPathName + "】　振替仕訳入力");
    EXPECT_EQ(screen->legend()->text().split('\n').size(), 28);
    EXPECT_EQ(aaa.scalar("SELECT 1").toInt(), 1);
    EXPECT_EQ(rows(hm, "SELECT ID FROM Regist WHERE ID = 1"), QStringList{"1"});
    struct Case {
        QLineEdit* field;
        QString typed;
        QString message;
    };
    const std::vector<Case> cases = {
        {screen->yearField(), "3001", "このシステムでは入力できませんのでバージョンアップして下さい。"},
        {screen->monthField(), "13", "もう一度,入れ直してください。"},
        {screen->monthField(), "0", "もう一度,入れ直してください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        prompt->clear();
        c.field->setFocus();
        c.field->setText(c.typed);
        key(Qt::Key_Return);
        EXPECT_EQ(prompt->lastText(), c.message);
        EXPECT_EQ(c.field->text(), "");
        EXPECT_EQ(focus(), c.field);
    }
    // 予算表示 survives closing and opening.
    screen->budgetBox()->setChecked(true);
    screen->monthField()->setText("6");
    screen->close();
    close();
    open(1, 2);
    EXPECT_TRUE(screen->budgetBox()->isChecked());
    EXPECT_EQ(TInput3::legendLines(1).size(), 15);
    EXPECT_TRUE(TInput3::legendLines(2).isEmpty());
}

TEST(JournalScreens, RegistersTheEntryScreen)
{
    core::ScreenRegistry::remove("TInput3");
    registerJournalScreens();
    EXPECT_TRUE(core::ScreenRegistry::has("TInput3"));
    core::ScreenRegistry::remove("TInput3");
}

}  // namespace
