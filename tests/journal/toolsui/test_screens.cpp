// The screens of the auxiliary tasks, the voucher tools and the CSV exchange, driven by clicks and
// keys with scripted answers.
#include "journal/tools/ToolsFixture.h"

#include "common/ClerkPeer.h"
#include "core/schema/Catalogue.h"
#include "common/LockPeer.h"
#include "common/FileBytes.h"

#include "core/deptsel/BumonChk.h"
#include "core/dm/SharedState.h"
#include "core/startup/DataLock.h"
#include "core/startup/EditLock.h"
#include "core/startup/ui/EditScreenLock.h"
#include "journal/tools/AuxTasks.h"
#include "journal/tools/Renumbering.h"
#include "journal/tools/VoucherCsv.h"
#include "journal/tools/VoucherTools.h"
#include "journal/ui/TCSV_Out.h"
#include "journal/ui/TCSV_denpyo.h"
#include "journal/ui/TInput_Work2.h"
#include "journal/ui/Tdenpyo_Bhenkou.h"
#include "journal/ui/Tdenpyo_Load.h"
#include "journal/ui/TdenpyoReNo.h"
#include "journal/ui/TkingakuCH.h"
#include "platform/text/Cp932.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace pel;
using namespace pel::journal;
using namespace toolstest;
using ui::Answer;

namespace {

// Puts three vouchers in the journal: 5 (department 2, 04-03), 3 (department 3, 04-05, amount
// 100.5) and 8 (department 2, 04-06). All carry subcode 001 on both sides. The shared state gives
// the screens their department name, year start, lines per voucher and data path.
class ScreenTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        st.CurBumonMei = "高等学校";
        st.KisyuDate = QDate(2024, 4, 1);
        st.MaxGyou = 20;
        st.DataPathName = aaa.folder() + "/";
        add({{5, 1, "2024-04-03", "11200", "11300", "100", "a", 2}, {3, 1, "2024-04-05", "52100", "11100", "100.5", "b", 3},
             {8, 1, "2024-04-06", "52100", "11100", "100", "c", 2}});
        aaa.exec("UPDATE denpyou1 SET LHcode = '001', RHcode = '001'");
    }
    // Handed to every screen. The tests read HeadPM1 and CurBumonCode back from it after a run.
    core::SharedState st;
};

class TInput_Work2Test : public ScreenTest {};

TEST_F(TInput_Work2Test, RangeDeleteAndRenumbering)
{
    TInput_Work2 w(aaa, www, hm, st);
    EXPECT_EQ(w.windowTitle(), "高等学校");
    EXPECT_EQ(w.banner()->text(), kMsgAuxBanner);
    EXPECT_TRUE(w.oneSeries()->isChecked());

    // Item 1: a box that is no number runs nothing; Yes deletes, and the screen stays.
    QTest::keyClicks(w.rangeFrom(), "3");
    // "x" is no number, so the delete runs nothing and only kMsgCannotRun is shown. Answering No
    // then leaves all three vouchers. Yes deletes voucher 3, the only one in 3–4.
    QTest::keyClicks(w.rangeTo(), "x");
    w.button("伝票削除の実行")->click();
    EXPECT_EQ(prompt->texts(), QStringList{kMsgCannotRun});
    w.rangeTo()->setText("4");
    prompt->answer(Answer::No);
    w.button("伝票削除の実行")->click();
    EXPECT_EQ(aaa.rowCount("denpyou1"), 3);
    prompt->answer(Answer::Yes);
    w.button("伝票削除の実行")->click();
    EXPECT_EQ(rows(aaa, "SELECT SNo FROM denpyou1 ORDER BY SNo"), (QStringList{"5", "8"}));
    // A result of 0 means the dialog was neither accepted nor rejected: the screen stays open
    // after a delete.
    EXPECT_EQ(w.result(), 0);

    // Item 2: per department, after the question; the screen closes.
    w.perDepartment()->click();
    prompt->answer(Answer::Yes);
    w.button("伝票番号の付替え")->click();
    EXPECT_EQ(prompt->lastText(), kAskRenumber);
    // After the delete, vouchers 5 and 8 remain, both in department 2. By date they become 20001
    // and 20002. The mode reaches both the head and st.HeadPM1.
    EXPECT_EQ(rows(aaa, "SELECT SNo FROM denpyou1 ORDER BY SNo"), (QStringList{"20001", "20002"}));
    EXPECT_EQ(headNumberingMode(aaa), 1);
    EXPECT_EQ(st.HeadPM1, 1);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Every message shown was one the test had scripted.
    EXPECT_EQ(prompt->unexpected, QStringList{});
}

// The renumbering replaces the whole journal: it runs while only this clerk's own entry screen
// holds the year (its shared hold turns exclusive for the run and back after), and waits while
// another clerk holds it.
TEST_F(TInput_Work2Test, RenumberingWaitsForTheOtherClerks)
{
    const QString refused = QStringLiteral("他のユーザーが編集中なので実行できません。");
    const QStringList before = rows(aaa, "SELECT SNo FROM denpyou1 ORDER BY SNo");
    const struct {
        const char* name;
        bool otherClerk;
    } cases[] = {{"another clerk enters vouchers", true}, {"only this clerk's screen", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog entry;
        // The entry dialog takes a shared hold on the year. Passing it to TInput_Work2 lets the
        // renumbering use that hold instead of being blocked by it.
        ASSERT_TRUE(core::holdEditLock(&entry, aaa, core::EditHold::Shared));
        entry.show();
        core::EditLock other;
        if (c.otherClerk) {
            // A second shared hold stands for another clerk entering vouchers.
            ASSERT_TRUE(other.tryAcquire(aaa.folder(), core::EditHold::Shared));
        }
        bool ran = false;
        {
            TInput_Work2 w(aaa, www, hm, st, &entry);
            prompt->clear();
            prompt->answer(Answer::Yes);
            w.button("伝票番号の付替え")->click();
            ran = w.result() == QDialog::Accepted;
        }
        if (c.otherClerk) {
            // Refused before the question: nobody is asked to agree to what then cannot run.
            EXPECT_EQ(prompt->texts(), QStringList{refused});
            EXPECT_EQ(rows(aaa, "SELECT SNo FROM denpyou1 ORDER BY SNo"), before);
            EXPECT_FALSE(ran);
        } else {
            EXPECT_EQ(prompt->texts(), QStringList{kAskRenumber});
            // In one series by date: 5 (04-03) becomes 1, 3 (04-05) becomes 2 and 8 (04-06)
            // becomes 3.
            EXPECT_EQ(rows(aaa, "SELECT SNo FROM denpyou1 ORDER BY SNo"), (QStringList{"1", "2", "3"}));
            EXPECT_TRUE(ran);
        }
        // The entry screen's hold is shared again: another clerk may come, a year-wide command not.
        core::EditLock later;
        // An exclusive hold fails while a shared one succeeds, so the entry screen's hold is
        // shared again after the run.
        EXPECT_FALSE(later.tryAcquire(aaa.folder(), core::EditHold::Exclusive));
        EXPECT_TRUE(later.tryAcquire(aaa.folder(), core::EditHold::Shared));
        entry.close();
    }
}

// Every task of 補助作業 and every tool behind it that deletes, renumbers or rewrites vouchers
// across the journal is refused while a clerk of another program enters vouchers (it would save
// its loaded voucher over lines that moved under it), before anything is asked, and writes
// nothing; once that clerk has left, each runs beside this clerk's own entry screen.
// (The cases run in this order on one journal: each still finds lines to change.)
TEST_F(TInput_Work2Test, BulkVoucherCommandsWaitForAClerkOfAnotherProgram)
{
    const QString refused = QStringLiteral("他のユーザーが編集中なので実行できません。");
    aaa.exec("UPDATE denpyou1 SET LflgS = 1");
    const QString csv = tmp.sub("Denpyo.CSV");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // An export of vouchers 1–9 serves as the file for the CSV import case.
        f.write(exportVoucherCsv(aaa, 1, 9));
    }
    const QString customer = tmp.sub("customer.CSV");
    {
        QFile f(customer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file in the customer layout, CP932-encoded: a header line, then one line for
        // department 3.
        f.write(text::toCp932("h\r\n3,中学,2024/05/01,51100,,100,11100,,100,x,\r\n"));
    }
    db::Database src, srcW, srcH;
    openFolders(tmp.sub("src", true), src, srcW, srcH);
    addLines(src, {{1, 1, "2024-05-02", "51100", "11100", "100", "loaded", 2}});

    QDialog entry;  // this clerk's voucher entry, which opened 補助作業
    ASSERT_TRUE(core::holdEditLock(&entry, aaa, core::EditHold::Shared));
    entry.show();
    // Each case builds a fresh 補助作業 screen, owned by the entry dialog, so each run goes through
    // the entry screen's hold.
    auto aux = [&](const std::function<void(TInput_Work2&)>& act) {
        TInput_Work2 w(aaa, www, hm, st, &entry);
        act(w);
    };
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"伝票削除の実行", [&] { aux([&](TInput_Work2& w) {
             w.rangeFrom()->setText("3");
             w.rangeTo()->setText("4");
             prompt->answer(Answer::Yes);
             w.button("伝票削除の実行")->click();
         }); }},
        {"伝票番号の付替え", [&] { aux([&](TInput_Work2& w) {
             prompt->answer(Answer::Yes);
             w.button("伝票番号の付替え")->click();
         }); }},
        {"伝票の部門変更", [&] {
             Tdenpyo_Bhenkou m(aaa, st, 0, &entry);
             m.rangeFrom()->setText("1");
             m.rangeTo()->setText("9");
             m.sourceList()->setCurrentIndex(3);
             m.targetList()->setCurrentIndex(4);
             prompt->answer(Answer::Yes);
             m.execute();
         }},
        {"一括変更の実行", [&] { aux([&](TInput_Work2& w) {
             w.oldCode()->setText("1");
             w.newCode()->setText("2");
             prompt->answer(Answer::Yes);
             w.button("一括変更の実行")->click();
         }); }},
        {"一括設定の実行", [&] { aux([&](TInput_Work2& w) {
             w.taxChoice(2)->click();
             prompt->answer(Answer::Yes);
             w.button("一括設定の実行")->click();
         }); }},
        {"補助コードの削除", [&] { aux([&](TInput_Work2& w) {
             w.subCodeAccount()->setText("52100");
             QTest::keyClick(w.subCodeAccount(), Qt::Key_Return);
             prompt->answer(Answer::Yes);
             w.button("補助コードの削除")->click();
         }); }},
        {"科目コードの付け替え", [&] {
             TdenpyoReNo r(aaa, www, &entry);
             r.setPair(0, "52100", "52200");
             prompt->answer(Answer::Yes);
             r.execute();
         }},
        {"ＣＳＶ入力", [&] {
             TCSV_Out c(aaa, hm, st, &entry);
             c.appendMode()->click();
             prompt->answer(csv).answer(Answer::Yes);
             c.importFile();
         }},
        {"期間指定した伝票の読込", [&] {
             Tdenpyo_Load l(aaa, hm, st, &entry);
             l.folderBox()->setText(src.folder());
             l.fromDate()->setDate(QDate(2024, 5, 1));
             l.toDate()->setDate(QDate(2024, 5, 31));
             prompt->answer(Answer::Yes);
             l.execute();
         }},
        {"CSV伝票入力", [&] {
             TCSV_denpyo c(aaa, hm, st, &entry);
             c.departments()->setCurrentIndex(3);
             prompt->answer(customer);
             c.execute();
         }},
    };

    {
        // While this object is in scope, a clerk of another program holds the folder. Every case
        // must then show exactly the refusal and leave the dump unchanged.
        peltest::ClerkInVoucherEntry clerk(aaa.folder());
        ASSERT_TRUE(clerk.holding()) << clerk.said();
        const QStringList before = dump(aaa);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            prompt->clear();
            c.run();
            EXPECT_EQ(prompt->texts(), QStringList{refused});
            EXPECT_EQ(dump(aaa), before);
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = dump(aaa);
        prompt->clear();
        c.run();
        EXPECT_FALSE(prompt->texts().contains(refused)) << prompt->texts().join('|').toStdString();
        // Once that clerk is gone, each command must change the journal, so the dump differs after
        // every case.
        EXPECT_NE(dump(aaa), before);
        // This clerk's entry screen holds the year shared again: another clerk may come in.
        core::EditLock other;
        EXPECT_TRUE(other.tryAcquire(aaa.folder(), core::EditHold::Shared));
    }
}

TEST_F(TInput_Work2Test, TaxAndSubCodeItems)
{
    TInput_Work2 w(aaa, www, hm, st);
    // Item 9 without codes, item 8 with a code that is no number.
    w.button("一括変更の実行")->click();
    w.taxLo()->setText("1");
    w.taxHi()->setText("a");
    w.button("一括設定の実行")->click();
    EXPECT_EQ(prompt->texts(), (QStringList{kMsgNoTaxCode, kMsgEnterNumber}));

    // Item 11: none typed; an account with sub-accounts; then one without.
    prompt->clear();
    w.button("補助コードの削除")->click();
    w.subCodeAccount()->setText("11200");
    // Return looks the account up and shows its name. 11200 has sub-accounts, so its deletion is
    // refused.
    QTest::keyClick(w.subCodeAccount(), Qt::Key_Return);
    EXPECT_EQ(w.subCodeName()->text(), "普通預金");
    w.button("補助コードの削除")->click();
    EXPECT_EQ(prompt->texts(), (QStringList{kMsgNoAccount, kMsgHasSubAccounts}));
    w.subCodeAccount()->setText("52100");
    QTest::keyClick(w.subCodeAccount(), Qt::Key_Return);
    prompt->answer(Answer::Yes);
    w.button("補助コードの削除")->click();
    EXPECT_EQ(prompt->lastText(), "消耗品費の補助コードをすべて削除します。");
    // Only sides whose account is 52100 lose their subcode. Vouchers 3 and 8 have 52100 on the
    // left, so their LHcode becomes NULL. Voucher 5 and every right side keep 001.
    EXPECT_EQ(rows(aaa, "SELECT SNo, LHcode, RHcode FROM denpyou1 ORDER BY SNo"),
              (QStringList{"3|-|001", "5|001|001", "8|-|001"}));
    EXPECT_EQ(w.result(), 0);

    // Item 6 is stored when the screen closes.
    w.descriptionsPerDepartment()->click();
    // The per-department choice reaches hm only when the screen closes, here through reject.
    w.reject();
    EXPECT_EQ(descriptionsMode(hm), 1);
}

TEST_F(TInput_Work2Test, LockedYearShowsTheLockMessage)
{
    // With the Regist row and a lock written and guarded, both commands still ask their question.
    // Each answered Yes is followed by an error. That makes four messages: a question then an
    // error, twice, and the errors sit at 1 and 3.
    hm.exec("INSERT INTO Regist (ID) VALUES (1)");
    core::writeLock(aaa, QDate(2025, 5, 31));
    core::applyLockGuard(aaa, true);
    const QStringList before = dump(aaa);
    TInput_Work2 w(aaa, www, hm, st);
    w.rangeFrom()->setText("1");
    w.rangeTo()->setText("9");
    prompt->answer(Answer::Yes);
    w.button("伝票削除の実行")->click();
    prompt->answer(Answer::Yes);
    w.button("伝票番号の付替え")->click();
    ASSERT_EQ(prompt->shown.size(), 4);
    for (int i : {1, 3}) {
        EXPECT_EQ(prompt->shown[i].icon, ui::Icon::Error);
        EXPECT_TRUE(prompt->shown[i].text.startsWith("このデータはロックされていますので、変更できません。"));
    }
    EXPECT_EQ(dump(aaa), before);
    EXPECT_EQ(w.result(), 0);
}

// A year the program already knows is locked (LockFlg), locked by another program or left with a
// lock row that cannot be read: the 補助作業 commands that write it are not offered; the CSV
// imports refuse at once, in the clerk's words (a lock that cannot be read is not called a lock),
// before they ask their question or open their file chooser; the file keeps its bytes.
TEST_F(TInput_Work2Test, AYearKnownLockedRefusesBeforeAnyQuestion)
{
    hm.exec("INSERT INTO Regist (ID) VALUES (1)");
    const struct {
        const char* name;
        peltest::LockLeft how;
        QString refusal;
    } states[] = {
        {"locked", peltest::LockLeft::Locked, "このデータはロックされていますので、変更できません。（伝票）"},
        {"lock unreadable", peltest::LockLeft::Unreadable, db::Database::unreadableLockMessage()},
        {"a row of another key alone", peltest::LockLeft::StrayRowAlone, db::Database::unreadableLockMessage()},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        {
            db::Database fix;
            // Each state starts from a freshly created, empty LockF. Opening with pastDataLock
            // lets the table be replaced even though the year may still be locked from the state
            // before.
            fix.open(aaa.folder(), db::OpenOptions{.pastDataLock = true});
            fix.dropTable("LockF");
            fix.createTable(schema::table(schema::Folder::Data, "LockF"));
        }
        // Leaves the year in this state as another program would, then has the guard read it.
        // st.LockFlg says the program already knows of a lock.
        ASSERT_TRUE(peltest::lockInAnotherProgram(aaa.folder(), state.how));
        core::applyLockGuard(aaa, true);
        st.LockFlg = 1;
        const QString file = aaa.folder() + "/" + db::Database::FileName;
        const QByteArray before = peltest::bytesOf(file);
        TInput_Work2 w(aaa, www, hm, st);
        w.rangeFrom()->setText("1");
        w.rangeTo()->setText("9");
        TCSV_Out csv(aaa, hm, st);
        TCSV_denpyo customer(aaa, hm, st);
        // Clicks the first button whose caption matches, and fails the test if there is none.
        const auto click = [](QWidget& screen, const char* caption) {
            for (QPushButton* b : screen.findChildren<QPushButton*>())
                if (b->text() == QString::fromUtf8(caption)) return b->click();
            ADD_FAILURE() << "no button " << caption;
        };
        // All nine writing commands must be disabled, while the CSV exchange, the learning-box
        // rebuild and Close stay enabled.
        for (const char* caption : {"伝票削除の実行", "伝票番号の付替え", "科目コードの付け替え", "伝票の部門変更",
                                    "一括設定の実行", "一括変更の実行", "期間指定した伝票の読込", "補助コードの削除",
                                    "CSV伝票入力"}) {
            QPushButton* b = w.button(QString::fromUtf8(caption));
            ASSERT_NE(b, nullptr) << caption;
            EXPECT_FALSE(b->isEnabled()) << caption;
        }
        for (const char* caption : {"ＣＳＶ入力・出力", "学習箱の再編成", "閉じる"})
            EXPECT_TRUE(w.button(QString::fromUtf8(caption))->isEnabled()) << caption;
        const struct {
            const char* name;
            std::function<void()> run;
        } cases[] = {
            {"ＣＳＶ入力", [&] { click(csv, "ＣＳＶ入力"); }},
            {"CSV伝票入力", [&] { customer.execute(); }},
        };
        // Each import must show only the state's refusal, open no chooser, and leave the data
        // file's bytes as they were.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            prompt->clear();
            c.run();
            EXPECT_EQ(prompt->texts(), QStringList{state.refusal});
            EXPECT_TRUE(prompt->choosers.isEmpty());
            EXPECT_TRUE(peltest::bytesOf(file) == before);
        }
    }
}

TEST_F(TInput_Work2Test, HiddenDoorToTheCustomerImport)
{
    TInput_Work2 w(aaa, www, hm, st);
    w.show();
    // The customer import button stays hidden until toggleCustomerButton shows it.
    EXPECT_FALSE(w.button("CSV伝票入力")->isVisible());
    w.toggleCustomerButton();
    EXPECT_TRUE(w.button("CSV伝票入力")->isVisible());
}

class Tdenpyo_BhenkouTest : public ScreenTest {};

TEST_F(Tdenpyo_BhenkouTest, RequiresWhatTheNumberingNeeds)
{
    // Mode 0 shows the source list. The 0 passed here is the numbering mode, matching the
    // per-department screen below that passes 1.
    Tdenpyo_Bhenkou m(aaa, st, 0);
    m.show();
    EXPECT_EQ(m.windowTitle(), "データパス名【" + st.DataPathName + "】　伝票の部門一括変更");
    EXPECT_TRUE(m.sourceShown());
    EXPECT_EQ(m.targetList()->itemText(0), "クリックして選択");
    // A total cannot be chosen.
    m.targetList()->setCurrentIndex(5);
    // Entry 5 is a subtotal: activating it shows kMsgSubtotal and resets the choice to entry 0.
    emit m.targetList()->activated(5);
    EXPECT_EQ(prompt->lastText(), kMsgSubtotal);
    EXPECT_EQ(m.targetList()->currentIndex(), 0);
    // Without a source department nothing moves.
    m.rangeFrom()->setText("1");
    m.rangeTo()->setText("9");
    m.targetList()->setCurrentIndex(4);
    prompt->answer(Answer::Yes);
    for (QPushButton* b : m.findChildren<QPushButton*>())
        if (b->text() == "部門変更の実行") b->click();
    // Without a source department the move reports kMsgMoveIncomplete and Gflg stays false.
    EXPECT_EQ(prompt->lastText(), kMsgMoveIncomplete);
    EXPECT_FALSE(m.Gflg);
    m.sourceList()->setCurrentIndex(3);
    prompt->answer(Answer::Yes);
    m.execute();
    EXPECT_TRUE(m.Gflg);
    // With a source chosen, all three vouchers end in department 3 and are renumbered in one
    // series by date: 5 becomes 1, 3 becomes 2 and 8 becomes 3.
    EXPECT_EQ(rows(aaa, "SELECT SNo, FlgT FROM denpyou1 ORDER BY SNo"), (QStringList{"1|3", "2|3", "3|3"}));

    aaa.exec("UPDATE head SET PM1 = 1");
    // With the head's PM1 at 1 and mode 1, the screen offers no source list.
    Tdenpyo_Bhenkou per(aaa, st, 1);
    EXPECT_FALSE(per.sourceShown());
}

class TCSV_OutTest : public ScreenTest {};

TEST_F(TCSV_OutTest, ExportAndImportThroughTheChoosers)
{
    const QString path = tmp.sub("Denpyo.CSV");
    TCSV_Out csv(aaa, hm, st);
    csv.aBID = "2";
    csv.aBBID = 2;
    csv.aBumonmei = "高等学校";
    csv.show();
    EXPECT_TRUE(csv.overwriteMode()->isChecked());
    EXPECT_FALSE(csv.departmentBox()->isVisible());

    csv.fromBox()->setText("1");
    csv.toBox()->setText("5");
    // A cancelled chooser writes nothing and shows no message.
    prompt->cancelNextChooser();
    csv.exportFile();
    EXPECT_TRUE(prompt->texts().isEmpty());
    prompt->answer(path);
    csv.exportFile();
    EXPECT_EQ(prompt->texts(), QStringList{kMsgCsvDone});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_EQ(bytes, exportVoucherCsv(aaa, 1, 5));
    // Only vouchers 3 and 5 fall in 1–5, so a header plus two lines gives three CRLF line ends.
    EXPECT_EQ(text::fromCp932(bytes).count("\r\n"), 3);

    // Appended as new vouchers after the last one.
    csv.appendMode()->click();
    prompt->clear();
    prompt->answer(path).answer(Answer::Yes);
    csv.importFile();
    // Asked first, naming the file and what the mode does; then told what was read.
    EXPECT_EQ(prompt->texts(), (QStringList{kAskCsvImport.arg(path, kCsvAppendMode), " 2 件の仕訳を読込見ました。"}));
    // Answered いいえ, nothing is read.
    const QStringList unchanged = rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No");
    prompt->answer(path).answer(Answer::No);
    csv.importFile();
    EXPECT_EQ(rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No"), unchanged);
    EXPECT_EQ(prompt->lastText(), kAskCsvImport.arg(path, kCsvAppendMode));
    // Append mode adds the file's vouchers after the last number 8, in file order: 9 from voucher
    // 3 (b) and 10 from voucher 5 (a). The No answer above added nothing.
    EXPECT_EQ(rows(aaa, "SELECT SNo, tekiyou1 FROM denpyou1 WHERE SNo > 8 ORDER BY SNo"), (QStringList{"9|b", "10|a"}));

    // A broken file is refused with its line.
    QFile bad(tmp.sub("bad.CSV"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The added line is the file's fourth: header, two exported lines, then this one with month
    // 13.
    bad.write(bytes + "1,1,\"2024-13-01\",\"51100\",\"11100\",\"\",\"\",1,1,\"\",\"\",,,2,,,,\r\n");
    bad.close();
    prompt->answer(tmp.sub("bad.CSV")).answer(Answer::Yes);
    csv.importFile();
    EXPECT_EQ(prompt->lastText(), badCsvLineMessage(4, "日付"));

    // An amount written "1,000" without quotes splits its line: the file is refused naming it.
    QFile split(tmp.sub("split.CSV"));
    ASSERT_TRUE(split.open(QIODevice::WriteOnly));
    split.write(text::toCp932(voucherCsvLabels().join(",") + "\r\n"
                              "1,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1000,1000,\"whole\",\"\",,,2,,,,\r\n"
                              "2,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1,000,1,000,\"split\",\"\",,,2,,,,\r\n"));
    split.close();
    prompt->answer(tmp.sub("split.CSV")).answer(Answer::Yes);
    csv.importFile();
    EXPECT_EQ(prompt->lastText(), badCsvLineMessage(3, "列数"));
    EXPECT_EQ(rows(aaa, "SELECT tekiyou1 FROM denpyou1 WHERE tekiyou1 IN ('whole', 'split')"), QStringList{});

    // A blank line is skipped, and the message names it.
    QFile blank(tmp.sub("blank.CSV"));
    ASSERT_TRUE(blank.open(QIODevice::WriteOnly));
    blank.write(text::toCp932("1,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1,1,\"before\",\"\",,,2,,,,\r\n\r\n"
                              "1,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1,1,\"after\",\"\",,,2,,,,\r\n"));
    blank.close();
    prompt->answer(tmp.sub("blank.CSV")).answer(Answer::Yes);
    csv.importFile();
    // The empty second line is skipped and named; the lines before and after it are both stored.
    EXPECT_EQ(prompt->lastText(), " 2 件の仕訳を読込見ました。\n次の行は読み込みませんでした：2行目（空白行）");
    EXPECT_EQ(rows(aaa, "SELECT tekiyou1 FROM denpyou1 WHERE tekiyou1 IN ('before', 'after')"), (QStringList{"before", "after"}));

    // Something that is no file, chosen as one, is refused with the reason.
    const QStringList before = rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No");
    // A folder is chosen in place of a file. It is refused with the reason and nothing is stored.
    prompt->answer(tmp.path()).answer(Answer::Yes);
    csv.importFile();
    EXPECT_EQ(prompt->lastText(), "ファイル【" + tmp.path() + "】を読み込めませんでした。\n"
                                  "通常のファイルではありません（名前付きパイプ、装置、フォルダーなど）。");
    EXPECT_EQ(rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No"), before);
    csv.reject();
    // The append choice is kept in hm when the screen closes.
    EXPECT_EQ(readCsvImportMode(hm), CsvImportMode::Append);
}

TEST_F(TCSV_OutTest, CharactersTheCodePageLacksAreReported)
{
    aaa.exec("UPDATE denpyou1 SET tekiyou1 = 'smile 😀 3−1' WHERE SNo = 5");
    TCSV_Out csv(aaa, hm, st);
    csv.fromBox()->setText("1");
    csv.toBox()->setText("9");
    prompt->answer(tmp.sub("lossy.CSV"));
    csv.exportFile();
    ASSERT_EQ(prompt->shown.size(), 2);
    EXPECT_EQ(prompt->shown[0].icon, ui::Icon::Warning);
    // File line 3 holds voucher 5; the warning says what each character became, as the file
    // holds it.
    EXPECT_EQ(prompt->shown[0].text, "次の行にはシフトJISで表せない文字があるため、その文字を「→」の右の文字にして書き出しました。\n"
                                     "　3 行目：😀→?、−→－");
    EXPECT_EQ(prompt->shown[1].text, kMsgCsvDone);
    QFile f(tmp.sub("lossy.CSV"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text::fromCp932(f.readAll()).contains("smile ? 3－1"));
    f.close();

    // Read from a UTF-8 file, such characters are stored as they are and named.
    QFile utf8(tmp.sub("utf8.CSV"));
    ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
    // The leading bytes are the UTF-8 byte order mark, which makes the file read as UTF-8. The
    // snowman, absent from Shift_JIS, is stored unchanged and named in the message.
    utf8.write("\xEF\xBB\xBF" + QString("1,1,\"2024/05/01\",\"51100\",\"11100\",\"\",\"\",1,1,\"雪☃\",\"\",,,2,,,,\r\n").toUtf8());
    utf8.close();
    prompt->clear();
    csv.appendMode()->click();
    prompt->answer(tmp.sub("utf8.CSV")).answer(Answer::Yes);
    csv.importFile();
    EXPECT_EQ(prompt->lastText(), " 1 件の仕訳を読込見ました。\n次の行にはシフトJISで表せない文字があります。そのまま取り込みましたが、"
                                  "印刷やCSV出力では正しく表せません。\n　1 行目：☃");
    EXPECT_EQ(rows(aaa, "SELECT COUNT(*) FROM denpyou1 WHERE tekiyou1 = '雪☃'"), QStringList{"1"});
}

class TCSV_denpyoTest : public ScreenTest {};

TEST_F(TCSV_denpyoTest, ChosenDepartmentAndTheFile)
{
    st.CurBumonCode = "4";
    st.HeadPM1 = 1;
    st.HoujinMei = "学校法人 テスト";
    TCSV_denpyo c(aaa, hm, st);
    // The list opens on the current department, 4. That department takes no input, so executing
    // shows kNotInputBumonMessage.
    EXPECT_EQ(c.departments()->currentIndex(), 4);
    // Department 3 continues after its voucher 3, moved into its block.
    c.execute();
    EXPECT_EQ(prompt->lastText(), core::kNotInputBumonMessage);

    const QString path = tmp.sub("customer.CSV");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second line's 読込列 marks it read already: it is not written.
    f.write(text::toCp932("h\r\n3,中学,2024/05/01,51100,,100,11100,,100,x,\r\n3,中学,2024/05/01,51100,,1,11100,,1,y,1\r\n"
                          "3,中学,2024/05/02,51100,,\"1,000\",11100,,1000,z,\r\n"));
    f.close();
    c.departments()->setCurrentIndex(3);
    prompt->answer(path);
    c.execute();
    EXPECT_EQ(prompt->lastText(), "仕訳件数【3】のデータ読込が完了しました。");
    EXPECT_EQ(st.CurBumonCode, "3");
    // Line y, marked as read, is skipped, and the quoted "1,000" of line z is accepted. Voucher 3
    // of department 3 first moves into its block as 30003, so x and z follow as 30004 and 30005.
    // The chosen department becomes current.
    EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, tekiyou1 FROM denpyou1 WHERE SNo > 30000"), (QStringList{"30004|1|x", "30005|1|z"}));
    EXPECT_EQ(c.result(), QDialog::Accepted);
}

class TkingakuCHTest : public ScreenTest {};

TEST_F(TkingakuCHTest, OneMessagePerFraction)
{
    TkingakuCH k(aaa);
    k.show();
    EXPECT_EQ(k.countBox()->text(), "3");
    for (QPushButton* b : k.findChildren<QPushButton*>()) b->click();
    EXPECT_EQ(prompt->texts(), (QStringList{"3-1", "3-1"}));
}

class Tdenpyo_LoadTest : public ScreenTest {};

TEST_F(Tdenpyo_LoadTest, LoadsAndKeepsItsOptions)
{
    db::Database src, srcW, srcH;
    openFolders(tmp.sub("src", true), src, srcW, srcH);
    addLines(src, {{1, 1, "2024-05-02", "51100", "11100", "100", "loaded", 2}});
    {
        Tdenpyo_Load l(aaa, hm, st);
        prompt->answer(src.folder());
        l.browse();
        // Browse opens one folder chooser and puts the answered folder in the box.
        EXPECT_EQ(prompt->choosers, QStringList{"フォルダ参照"});
        EXPECT_EQ(l.folderBox()->text(), src.folder());
        l.fromDate()->setDate(QDate(2024, 5, 1));
        l.toDate()->setDate(QDate(2024, 5, 31));
        prompt->answer(Answer::Yes);
        l.execute();
        EXPECT_EQ(prompt->lastText(), "1件の仕訳の読み込みが完了しました。\n二度読み込みをすると、重複読込になりますのでご注意ください。");
        // The loaded line becomes voucher 9, after the journal's last number 8.
        EXPECT_EQ(rows(aaa, "SELECT SNo, tekiyou1 FROM denpyou1 WHERE SNo = 9"), QStringList{"9|loaded"});
    }
    Tdenpyo_Load again(aaa, hm, st);
    // A new screen reads back the folder and dates that the run stored in hm.
    EXPECT_EQ(again.folderBox()->text(), src.folder());
    EXPECT_EQ(again.fromDate()->date(), QDate(2024, 5, 1));
}

// The code mapper's record navigator: insert, type, move, delete and post the pairs.
TEST_F(ScreenTest, CodeMapperNavigator)
{
    TdenpyoReNo w(aaa, www);
    w.show();
    QTableWidget* g = w.pairs();
    // Navigator buttons are found by object name. A missing one fails the test.
    auto nav = [&](const char* name) {
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        b->click();
    };
    // For each of the two cells of the current row: NavEdit opens the cell editor, the code is
    // typed into it, and NavPost commits it.
    auto type = [&](const QString& oldCode, const QString& newCode) {
        for (int c = 0; c < 2; ++c) {
            g->setCurrentCell(g->currentRow(), c);
            nav("NavEdit");
            auto* e = qobject_cast<QLineEdit*>(g->indexWidget(g->currentIndex()));
            ASSERT_TRUE(e) << "no cell editor";
            e->setText(c == 0 ? oldCode : newCode);
            nav("NavPost");
        }
    };
    nav("NavFirst");
    EXPECT_EQ(g->currentRow(), 0);
    type("51100", "52100");
    // NavInsert adds the new row before the current one. So 11100 lands above 51100, and 41100
    // above that.
    nav("NavInsert");  // before the current row
    type("11100", "11200");
    nav("NavInsert");
    type("41100", "41200");
    // Rows now 41100, 11100, 51100.
    nav("NavLast");
    EXPECT_EQ(g->currentRow(), 2);
    nav("NavPrior");
    EXPECT_EQ(g->currentRow(), 1);
    // Deleting row 1 removes the 11100 pair.
    nav("NavDelete");
    nav("NavFirst");
    EXPECT_EQ(g->currentRow(), 0);
    nav("NavNext");
    EXPECT_EQ(g->currentRow(), 1);
    nav("NavNext");  // stays on the last row
    EXPECT_EQ(g->currentRow(), 1);
    ASSERT_EQ(g->rowCount(), 2);
    ASSERT_TRUE(g->item(1, 0));
    EXPECT_EQ(g->item(1, 0)->text(), "51100");
    // Posting writes the remaining rows to Conv$$ without any message.
    nav("NavPost");
    EXPECT_EQ(rows(www, "SELECT OldCode, NewCode FROM \"Conv$$\" ORDER BY OldCode"),
              (QStringList{"41100|41200", "51100|52100"}));
    EXPECT_TRUE(prompt->texts().isEmpty());
}

}  // namespace
