// The cash and deposit book typed as a user would: keys, pickers and the dictionary; the panel;
// locked folders; a refused write on a period change; a second clerk in another process.
#include "../entry/EntryFixture.h"
#include "core/startup/Today.h"

#include "common/widgets/Modal.h"
#include "controls/TLibGrid.h"
#include "core/schema/Catalogue.h"
#include "core/startup/DataLock.h"
#include "journal/CashBook.h"
#include "journal/VoucherWrite.h"
#include "journal/ui/Tinput4.h"
#include "journal/ui/Ttekiyou.h"
#include "masters/ui/Tkamoku_SEL.h"
#include "platform/db/Dataset.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace pel;
using namespace pel::journal;

class Tinput4Test : public entrytest::EntryTest {
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        aaa.exec("UPDATE kamoku SET FlgG = 1 WHERE code IN ('11100', '11200')");
        www.createTable(schema::table(schema::Folder::Work, "InputMoto"));
        st.HeadPM1 = 1;
        st.CurBumonNo = 2;
        st.CurBumonCode = "2";
    }
    Tinput4& openBook()
    {
        book = std::make_unique<Tinput4>(aaa, www, hm, st);
        book->show();
        book->activateWindow();
        EXPECT_TRUE(peltest::waitActive(book.get()));
        return *book;
    }
    void typeKeys(const QString& text)
    {
        for (QChar ch : text) QTest::keyClick(target(), ch.toLatin1());
    }
    void press(int k)
    {
        QTest::keyClick(target(), Qt::Key(k));
    }
    // The widget with the focus (the grid's cell editor while one is open).
    QWidget* target() const
    {
        // A picker that just closed: the book gets the activation back first.
        if (!book->isActiveWindow()) {
            EXPECT_TRUE(peltest::waitActive(book.get()));
        }
        QWidget* w = QApplication::focusWidget();
        EXPECT_NE(w, nullptr);
        return w ? w : book->grid();
    }
    int column() const { return book->grid()->selectedColumn(); }
    // 収入, 支出, 繰越金, 残高 as the panel shows them.
    QString figures() const
    {
        QStringList out;
        for (const char* c : {"収入", "支出", "繰越金", "残高"}) out << book->figure(c)->text();
        return out.join(" / ");
    }
    void TearDown() override
    {
        if (book) book->hide();
        book.reset();
        EntryTest::TearDown();
    }
    std::unique_ptr<Tinput4> book;
};

TEST_F(Tinput4Test, ADayOfCashTypedByKeys)
{
    Tinput4& b = openBook();
    EXPECT_EQ(b.scope().fund, "11100");
    const QString today = pel::core::today().toString(Qt::ISODate);
    // Shown at once: department 2's opening cash.
    EXPECT_EQ(figures(), "0 / 0 / 1,000,000 / 1,000,000");

    b.button("新規伝票")->click();
    EXPECT_EQ(b.rows().field("SNo").asInteger(), 20001);
    EXPECT_EQ(column(), 2);
    press(Qt::Key_Return);
    ASSERT_EQ(column(), 3);
    // The first digits of an expense: the account picker on the nearest code; a payment.
    typeKeys("521");
    peltest::onModal<masters::Tkamoku_SEL>([](masters::Tkamoku_SEL* p) {
        EXPECT_EQ(p->Table1.value("code").toString(), "52100");
        QTest::keyClick(p->DBGrid1, Qt::Key_Return);
    });
    press(Qt::Key_Return);
    ASSERT_EQ(column(), 8);
    typeKeys("3000");
    press(Qt::Key_Return);
    ASSERT_EQ(column(), 9);
    EXPECT_EQ(figures(), "0 / 3,000 / 1,000,000 / 997,000");
    // The dictionary of the pair (expense, cash).
    peltest::onModal<Ttekiyou>([](Ttekiyou* d) {
        d->list()->setFocus();
        QTest::keyClick(d->list(), Qt::Key_Down);
        QTest::keyClick(d->list(), Qt::Key_Return);
    });
    press(Qt::Key_Return);
    ASSERT_EQ(column(), 10);
    press(Qt::Key_Return);
    EXPECT_EQ(column(), 0);

    // A second line of the voucher: a receipt.
    b.button("枝番追加")->click();
    EXPECT_EQ(b.rows().field("Sub_No").asInteger(), 2);
    ASSERT_EQ(column(), 3);
    typeKeys("41100");
    press(Qt::Key_Return);
    ASSERT_EQ(column(), 7);
    typeKeys("500");
    press(Qt::Key_Return);
    EXPECT_EQ(figures(), "500 / 3,000 / 1,000,000 / 997,500");
    // Closing on a line typed and not written asks; はい writes it.
    prompt->answer(ui::Answer::Yes);
    b.close();
    EXPECT_FALSE(b.isVisible());
    // Today lies past the fixture year's end: each write that stores such a line says so.
    const QString nextYear = kMsgNextYearVoucher.arg(pel::core::today().toString("yyyy/MM/dd"), "2025/03/31");
    EXPECT_EQ(prompt->texts(), QStringList({nextYear, kMsgAskStoreLines, nextYear}));
    // Each side with its account's default tax class, as 振替仕訳入力 stores the same lines
    // (消耗品費 1, 授業料 0, cash none); no voucher marks; FlgW…FlgZ 0.
    EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT, LflgS, RflgS, "
                        "FlgU, FlgV, FlgW, FlgX, FlgY, FlgZ FROM denpyou1 ORDER BY SNo, Sub_No"),
              QStringList({"20001|1|" + today + "|52100|11100|3000|3000|文具|2|1|-|-|-|0|0|0|0",
                           "20001|2|" + today + "|11100|41100|500|500|-|2|-|0|-|-|0|0|0|0"}));
}

// The date of a new line is typed over the one the book proposes, as the clerk types it: the
// cell's text is selected when its editor opens, so the digits replace it. A line dated after the
// year's last day is stored all the same, and the clerk is told it belongs to the next year.
TEST_F(Tinput4Test, ADateTypedOverTheProposedOne)
{
    struct Row {
        const char* typed;
        const char* stored;
        QStringList told;
    };
    const Row cases[] = {
        {"2024/05/10", "2024-05-10", {}},
        {"2025/04/01", "2025-04-01", {kMsgNextYearVoucher.arg("2025/04/01", "2025/03/31")}},
    };
    for (const Row& c : cases) {
        SCOPED_TRACE(c.typed);
        aaa.exec("DELETE FROM denpyou1");
        prompt->clear();
        Tinput4& b = openBook();
        b.button("新規伝票")->click();
        ASSERT_EQ(column(), 2);
        typeKeys(c.typed);
        press(Qt::Key_Return);
        ASSERT_EQ(column(), 3);
        typeKeys("52100");
        press(Qt::Key_Return);
        typeKeys("3000");
        press(Qt::Key_Return);
        prompt->answer(ui::Answer::Yes);
        b.close();
        EXPECT_EQ(prompt->texts(), QStringList{kMsgAskStoreLines} + c.told);
        EXPECT_EQ(rows(aaa, "SELECT SNo, hizuke, Lcode, Lkingaku FROM denpyou1"),
                  QStringList{QString("20001|%1|52100|3000").arg(c.stored)});
    }
}

// 振替仕訳入力 in another process: 20003 corrected from 2,000 to 2,500 and 20004 deleted through
// the entry screen's write routine. Its exit code: 0 when both are stored.
int correctAndDelete(const QString& folder)
{
    entrytest::OtherClerk other(folder, 2);
    if (!other.correct(20003, [](std::vector<TDenpyou3>& g) { g[0].Lkingaku = g[0].Rkingaku = "2500"; })) return 3;
    return other.remove(20004) ? 0 : 4;
}

TEST_F(Tinput4Test, AnotherClerksCorrectionSurvivesTheClose)
{
    const QString today = pel::core::today().toString(Qt::ISODate);
    struct Case {
        const char* name;
        bool typed;  // the first clerk changes 20002 and 20003 before the other acts
        QString told;
    };
    const QString changed = "伝票番号【20003】は他のユーザーが訂正しました。\n伝票番号【20004】は他のユーザーが削除しました。\n";
    const Case cases[] = {
        {"nothing typed", false, {}},
        {"typed", true,
         changed + "この画面で変更した伝票番号【20003】の内容は書き込んでいませんので、もう一度入力してください。\n"
                   "最新の内容を読み込み直します。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt->clear();
        aaa.exec("DELETE FROM denpyou1");
        store(20002, today, {"11100||1000|41100||1000|授業料|2"});
        store(20003, today, {"52100||2000|11100||2000|文具|2"});
        store(20004, today, {"52300||330|11100||330|Taxi|2"});
        aaa.exec("UPDATE denpyou1 SET LflgS = 1 WHERE SNo IN (20003, 20004)");
        aaa.exec("UPDATE denpyou1 SET RflgS = 0 WHERE SNo = 20002");

        Tinput4& b = openBook();
        EXPECT_EQ(figures(), "1,000 / 2,330 / 1,000,000 / 998,670");
        if (c.typed) {
            for (const auto& [sno, field, value] : {std::tuple{20002, "tekiyou1", QVariant("授業料５月")},
                                                    std::tuple{20003, "Okingaku", QVariant(2100)}}) {
                ASSERT_TRUE(b.rows().locate("SNo;Sub_No", {sno, 1}));
                b.rows().edit();
                b.rows().field(field).setValue(value);
                b.rows().post();
            }
            EXPECT_EQ(figures(), "1,000 / 2,430 / 1,000,000 / 998,570");
        }

        ASSERT_EQ(entrytest::inAnotherProcess([&] { return correctAndDelete(aaa.folder()); }), 0);
        // Their voucher as the entry stores it: the tax class kept, FlgW…FlgZ 0; 20004 gone.
        ASSERT_EQ(rows(aaa, "SELECT SNo, Lkingaku, Rkingaku, LflgS, FlgW, FlgX, FlgY, FlgZ FROM denpyou1 WHERE SNo > 20002"),
                  QStringList{"20003|2500|2500|1|0|0|0|0"});
        if (c.typed) aaa.exec("UPDATE denpyou1 SET tekiyou1 = '授業料５月' WHERE SNo = 20002");
        const QStringList expected = rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No");
        if (c.typed) aaa.exec("UPDATE denpyou1 SET tekiyou1 = '授業料' WHERE SNo = 20002");

        // Nothing typed: the book closes without writing, and the other clerk's work stands.
        if (!c.typed) {
            b.button("閉じる")->click();
            EXPECT_FALSE(b.isVisible());
            EXPECT_EQ(prompt->texts(), QStringList());
            EXPECT_EQ(rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No"), expected);
            book.reset();
            continue;
        }
        // Typed: the close asks; はい tells the clerk, writes only the clerk's untouched-elsewhere
        // change, and shows the journal as it now is.
        prompt->answer(ui::Answer::Yes);
        b.button("閉じる")->click();
        EXPECT_EQ(prompt->texts(), QStringList({kMsgAskStoreLines, c.told}));
        EXPECT_TRUE(b.isVisible());
        EXPECT_EQ(rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No"), expected);
        EXPECT_EQ(rows(www, "SELECT SNo, Ikingaku, Okingaku, tekiyou1 FROM InputMoto ORDER BY SNo"),
                  QStringList({QString("20002|1000|-|") + (c.typed ? "授業料５月" : "授業料"), "20003|-|2500|文具"}));
        EXPECT_EQ(figures(), "1,000 / 2,500 / 1,000,000 / 998,500");
        // Closed again, nothing is left to say or write.
        b.button("閉じる")->click();
        EXPECT_FALSE(b.isVisible());
        EXPECT_EQ(prompt->texts().size(), 2);
        EXPECT_EQ(rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No"), expected);
        book.reset();
    }
}

TEST_F(Tinput4Test, PeriodChangeWithAnIncompleteRowPutsTheDateBack)
{
    Tinput4& b = openBook();
    b.button("新規伝票")->click();
    b.rows().edit();
    b.rows().field("BCode").setValue("41100");
    b.rows().post();
    const QDate from = b.fromDate()->date();
    // The period is a way out of the typed line: はい tries to write it.
    prompt->answer(ui::Answer::Yes);
    b.fromDate()->setDate(from.addDays(-1));
    EXPECT_EQ(prompt->texts(), QStringList({kMsgAskStoreLines, "20001-1" + kMsgRowIncomplete}));
    EXPECT_EQ(b.fromDate()->date(), from);
    EXPECT_EQ(b.scope().from, from);
    // Closing fails the same way and keeps the screen open.
    prompt->clear();
    prompt->answer(ui::Answer::Yes);
    b.close();
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(prompt->texts(), QStringList({kMsgAskStoreLines, "20001-1" + kMsgRowIncomplete}));
    EXPECT_EQ(rows(aaa, "SELECT COUNT(*) FROM denpyou1"), QStringList{"0"});
    // With its amount the row is written and the screen closes.
    b.rows().edit();
    b.rows().field("Ikingaku").setValue(0);
    b.rows().post();
    prompt->answer(ui::Answer::Yes);
    b.close();
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(rows(aaa, "SELECT SNo, Lcode, Rcode, Lkingaku FROM denpyou1"), QStringList{"20001|11100|41100|0"});
}

TEST_F(Tinput4Test, ThePanelNamesTheLinesItCountsButTheGridLeavesOut)
{
    // Gas of 12,000 paid 10,000 in cash and 2,000 left payable: the cash line's sides differ, so
    // the book shows no row for it, while its 支出 counts the 10,000.
    const QString today = pel::core::today().toString(Qt::ISODate);
    store(20001, today, {"11100||5000|41100||5000|授業料|2", "52200||12000|11100||10000|ガス代|2",
                         "|||21100||2000|未払分|2"});
    Tinput4& b = openBook();
    EXPECT_EQ(b.figure("件数")->text(), "1");
    EXPECT_EQ(figures(), "5,000 / 10,000 / 1,000,000 / 995,000");
    EXPECT_TRUE(b.leftOutNote()->isVisible());
    EXPECT_EQ(b.leftOutNote()->text(), kMsgUnequalLeftOut.arg("20001-2"));
}

TEST_F(Tinput4Test, LockedFolderDisablesEditing)
{
    store(20001, "2024-06-01", {"11100||100|41100||100|授業料|2"});
    st.LockFlg = 1;
    Tinput4& b = openBook();
    for (const char* c : {"新規伝票", "削　除", "枝番追加", "データ書込"}) EXPECT_FALSE(b.button(c)->isEnabled()) << c;
    EXPECT_TRUE(b.grid()->isReadOnly());
    EXPECT_TRUE(b.button("再  計  算")->isEnabled());
}

TEST_F(Tinput4Test, LockedOrViewOnlyYearClosesWithoutWriting)
{
    const QString today = pel::core::today().toString(Qt::ISODate);
    store(20001, today, {"11100||100|41100||100|授業料|2"});
    const QStringList journal = rows(aaa, "SELECT * FROM denpyou1");
    struct Case {
        const char* name;
        bool viewOnly;
        bool escape;
    };
    const Case cases[] = {{"locked, 閉じる", false, false},
                          {"locked, Escape", false, true},
                          {"view-only, 閉じる", true, false},
                          {"view-only, Escape", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt->clear();
        if (c.viewOnly) {
            st.MirudakeFlg = 1;
            aaa.setReadOnly(true);
        } else {
            st.LockFlg = 1;
            core::applyLockGuard(aaa, true);
        }
        Tinput4& b = openBook();
        ASSERT_EQ(b.figure("件数")->text(), "1");  // the period shows the stored line
        if (c.escape) press(Qt::Key_Escape);
        else b.button("閉じる")->click();
        EXPECT_FALSE(b.isVisible());
        EXPECT_EQ(prompt->texts(), QStringList());
        EXPECT_EQ(rows(aaa, "SELECT * FROM denpyou1"), journal);
        book.reset();
        st.MirudakeFlg = 0;
        st.LockFlg = -1;
        aaa.setReadOnly(false);
        core::applyLockGuard(aaa, false);
    }
}
