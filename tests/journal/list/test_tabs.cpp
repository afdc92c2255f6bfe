// The line tabs of the entry screen driven as a user would: search and correct, open a voucher
// from a line, the day's list and its orders, the check.
#include "../entry/EntryFixture.h"

#include "controls/TLibGrid.h"
#include "core/schema/Catalogue.h"
#include "journal/JournalSearch.h"
#include "journal/OtherClerks.h"
#include "journal/Voucher.h"
#include "journal/ui/CheckTab.h"
#include "journal/ui/LineListTab.h"
#include "journal/ui/SearchTab.h"
#include "platform/db/Dataset.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace pel;
using namespace pel::journal;

class LineTabs : public entrytest::EntryTest {
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        QFile f(QStringLiteral(PEL_FIXTURES_DIR "/journal/lines.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        aaa.exec(QString::fromUtf8(f.readAll()));
        www.createTable(schema::table(schema::Folder::Work, "wdenpyo"));
    }
    SearchTab& searchTab(bool allDepts)
    {
        screen->tabs()->setCurrentIndex(2);
        SearchTab& s = *screen->searchTab();
        if (allDepts) s.allDepts()->click();
        s.field("from")->setText("2024/04/01");
        s.field("to")->setText("2025/03/31");
        s.button("検索実行")->click();
        return s;
    }
    void typeInGrid(controls::TLibGrid* g, const QString& text)
    {
        for (QChar ch : text) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : g, ch.toLatin1());
    }
    QStringList wdenpyo(int sno) { return rows(www, "SELECT Lcode, Lkingaku, Rkingaku, chkmdy FROM wdenpyo WHERE SNo = ?", {sno}); }
};

TEST_F(LineTabs, SearchAndCorrectASimpleLine)
{
    open(1, 2);
    SearchTab& s = searchTab(false);
    EXPECT_EQ(prompt->texts(), QStringList());
    EXPECT_EQ(s.countLabel()->text(), "4");
    EXPECT_EQ(s.debitLabel()->text(), "¥458,000");
    controls::TLibGrid* g = s.grid();

    // A compound line refuses editing.
    s.allDepts()->click();
    s.button("検索実行")->click();
    EXPECT_EQ(s.countLabel()->text(), "8");
    cell(g, 30002, 1, "Lkingaku");
    typeInGrid(g, "5");
    key(Qt::Key_Return);
    EXPECT_EQ(wdenpyo(30002), QStringList({"52200|12000|10000|0", "-|-|2000|0"}));

    // An unknown code with Enter cancels the row's change.
    cell(g, 20001, 1, "Lcode");
    typeInGrid(g, "99999");
    key(Qt::Key_Return);
    EXPECT_EQ(wdenpyo(20001), QStringList{"11100|50000|50000|0"});

    // The debit amount to 12000, confirmed with Yes on leaving the tab: both sides stored.
    cell(g, 20001, 1, "Lkingaku");
    typeInGrid(g, "12000");
    key(Qt::Key_Return);
    EXPECT_EQ(wdenpyo(20001), QStringList{"11100|12000|12000|1"});
    EXPECT_TRUE(s.button("変更を確定")->isEnabled());
    prompt->answer(ui::Answer::Yes);
    screen->tabs()->setCurrentIndex(3);
    EXPECT_EQ(prompt->texts(), QStringList{kMsgSaveChanges});
    EXPECT_EQ(rows(aaa, "SELECT Lkingaku, Rkingaku FROM denpyou1 WHERE SNo = 20001"), QStringList{"12000|12000"});
    EXPECT_FALSE(s.button("変更を確定")->isEnabled());
}

TEST_F(LineTabs, ChangedElsewhereIsNotWrittenAndTheListReloads)
{
    open(1, 2);
    SearchTab& s = searchTab(false);
    cell(s.grid(), 20002, 1, "Lkingaku");
    typeInGrid(s.grid(), "1");
    key(Qt::Key_Return);
    aaa.exec("UPDATE denpyou1 SET tekiyou1 = '他で変更' WHERE SNo = 20002");
    prompt->answer(ui::Answer::Yes);
    s.button("変更を確定")->click();
    EXPECT_EQ(prompt->texts(),
              QStringList({kMsgSaveChanges, otherClerksMessage({20002}, {}, kMsgEditNotWritten.arg("【20002】"))}));
    EXPECT_EQ(rows(aaa, "SELECT Lkingaku, tekiyou1 FROM denpyou1 WHERE SNo = 20002"), QStringList{"300000|他で変更"});
    EXPECT_EQ(rows(www, "SELECT Lkingaku, tekiyou1, chkmdy FROM wdenpyo WHERE SNo = 20002"), QStringList{"300000|他で変更|0"});
    EXPECT_FALSE(s.button("変更を確定")->isEnabled());
}

TEST_F(LineTabs, DoubleClickOpensTheVoucherInItsDepartment)
{
    open(1, 2);
    SearchTab& s = searchTab(true);
    controls::TLibGrid* g = s.grid();
    cell(g, 30001, 1, "Lkingaku");
    const QModelIndex at = g->currentIndex();
    g->scrollTo(at);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
    QApplication::processEvents();
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);
    EXPECT_EQ(screen->numberField()->text(), "30001");
    EXPECT_EQ(screen->deptSelector()->currentData().toInt(), 3);
    EXPECT_EQ(st.CurBumonNo, 3);
}

TEST_F(LineTabs, DayListAndOrders)
{
    open(0);
    screen->yearField()->setText("2024");
    screen->monthField()->setText("5");
    screen->dayField()->setText("3");
    screen->tabs()->setCurrentIndex(1);
    LineListTab& l = *screen->listTab();
    controls::TLibGrid* g = l.grid();
    auto lines = [&] {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r) out << g->cellText(r, 0) + "-" + g->cellText(r, 1);
        return out;
    };
    EXPECT_EQ(lines(), QStringList({"30002-1", "30002-2"}));
    EXPECT_EQ(g->model()->headerData(3, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(g->model()->headerData(6, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(g->cellText(0, 2), "24/05/03");

    // By date: back on the line the cursor was on.
    g->dataset()->last();
    l.byDate()->click();
    EXPECT_EQ(g->model()->rowCount(), 8);
    EXPECT_EQ(lines().first(), "20001-1");
    EXPECT_EQ(g->dataset()->field("SNo").asInteger(), 30002);
    EXPECT_EQ(g->dataset()->field("Sub_No").asInteger(), 2);
    EXPECT_EQ(st.OpenDenpyoNo, "30002");

    // By number, the line gone: the first line of the header date.
    aaa.exec("DELETE FROM denpyou1 WHERE SNo = 30002");
    screen->dayField()->setText("2");
    l.byNumber()->click();
    EXPECT_EQ(lines().last(), "990001-1");
    EXPECT_EQ(g->dataset()->field("SNo").asInteger(), 30001);
    l.button("当日絞込")->click();
    EXPECT_EQ(lines(), QStringList{"30001-1"});
    EXPECT_FALSE(l.byNumber()->isChecked());
}

TEST_F(LineTabs, CheckCleanThenLocked)
{
    open(1, 2);
    screen->tabs()->setCurrentIndex(3);
    CheckTab& c = *screen->checkTab();
    st.OpenDenpyoNo = "20001";
    c.check();
    EXPECT_EQ(prompt->texts(), QStringList{kMsgCheckClean});
    EXPECT_EQ(st.OpenDenpyoNo, "");
    EXPECT_EQ(c.grid()->model()->rowCount(), 0);

    prompt->clear();
    st.LockFlg = 1;
    aaa.exec("UPDATE denpyou1 SET Rcode = '99999', LflgS = 1 WHERE SNo = 20001");
    c.check();
    EXPECT_EQ(prompt->texts(), QStringList());
    EXPECT_EQ(c.grid()->model()->rowCount(), 1);
    EXPECT_EQ(c.grid()->cellText(0, 5), "99999(?\?)");
    EXPECT_EQ(st.OpenDenpyoNo, "20001");
    EXPECT_EQ(rows(aaa, "SELECT LflgS FROM denpyou1 WHERE SNo = 20001"), QStringList{"1"});
}

TEST_F(LineTabs, SearchCriteriaEnterRules)
{
    open(1, 2);
    screen->tabs()->setCurrentIndex(2);
    SearchTab& s = *screen->searchTab();
    struct Case {
        const char* name;
        const char* field;
        QString typed;
        QString shown;      // the name beside the field afterwards
        const char* next;   // the field with the focus afterwards
    };
    const std::vector<Case> cases = {
        {"a debit account", "Lcode", "11100", "現金", "Rcode"},
        {"not in the chart: the focus stays", "Lcode", "99999", "該当なし", "Lcode"},
        {"empty clears the name", "Lcode", "", "", "Rcode"},
        {"a credit account moves on to the description", "Rcode", "41100", "授業料", "tekiyou"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QLineEdit* f = s.field(k.field);
        f->setFocus();
        f->setText(k.typed);
        QTest::keyClick(f, Qt::Key_Return);
        EXPECT_EQ(s.nameOf(k.field)->text(), k.shown);
        EXPECT_EQ(QApplication::focusWidget(), s.field(k.next));
    }
    // Description → lower amount → upper amount.
    s.field("tekiyou")->setFocus();
    QTest::keyClick(s.field("tekiyou"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s.field("lower"));
    QTest::keyClick(s.field("lower"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), s.field("upper"));
    // The period: Enter in 自 puts the cursor in 至 with its date selected, so the date typed
    // replaces the one it showed.
    s.field("from")->setFocus();
    QTest::keyClick(s.field("from"), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), s.field("to"));
    QTest::keyClicks(s.field("to"), "2024/09/30");
    EXPECT_EQ(s.field("to")->text(), "2024/09/30");
}

// A voucher chosen in 仕訳一覧表, 仕訳検索 or 仕訳点検 after another clerk's program changed the year: one
// deleted and its number taken by a new voucher, or the vouchers renumbered so that the number
// holds another one, is told and the list read again, the voucher now under the number not
// opened; one another clerk left alone opens though the year changed beside it.
TEST_F(LineTabs, AVoucherChosenInAListOpensOnlyWhenItStandsAsListed)
{
    const QString deleted = otherClerksMessage({}, {20004}, {});
    const QString renumbered = kMsgRenumberedOrChanged.arg("【20001】") + "\n" + kMsgReloading;
    struct Case {
        const char* name;
        int tab;  // 1 仕訳一覧表, 2 仕訳検索, 3 仕訳点検
        int sno;  // the line chosen (Sub_No 1)
        std::function<bool(entrytest::OtherClerk&)> other;
        QString told;       // empty: the entry tab opens on sno
        QString nowListed;  // tekiyou1 under sno once the list was read again
    };
    const auto deleteAndReuse = [](entrytest::OtherClerk& o) {
        return o.remove(20004) && o.add(QDate(2024, 6, 3), "51100", "11100", "66", "Taxi2");
    };
    const auto addFirstAndRenumber = [](entrytest::OtherClerk& o) {
        return o.add(QDate(2024, 4, 1), "51100", "11100", "250", "Bus") && o.renumber();
    };
    const auto addOne = [](entrytest::OtherClerk& o) {
        return o.add(QDate(2024, 6, 3), "51100", "11100", "120", "Pens");
    };
    // Another program's correction of one field of 20001, the voucher shown under its number.
    const QString changed = kMsgRenumberedOrChanged.arg("【20001】") + "\n" + kMsgReloading;
    const auto alter = [](const char* sql) {
        return [sql](entrytest::OtherClerk& o) { return o.alter(QString::fromUtf8(sql)); };
    };
    const auto amount = alter("UPDATE denpyou1 SET Lkingaku = 60000, Rkingaku = 60000 WHERE SNo = 20001");
    const auto redate = alter("UPDATE denpyou1 SET hizuke = '2024-04-06' WHERE SNo = 20001");
    const auto adjusting = alter("UPDATE denpyou1 SET FlgU = 1 WHERE SNo = 20001");
    const Case cases[] = {
        {"list: the amount corrected", 1, 20001, amount, changed, "授業料４月"},
        {"search: the date corrected", 2, 20001, redate, changed, "授業料４月"},
        {"list: marked adjusting", 1, 20001, adjusting, changed, "授業料４月"},
        {"list: deleted, its number taken", 1, 20004, deleteAndReuse, deleted, "Taxi2"},
        {"list: renumbered", 1, 20001, addFirstAndRenumber, renumbered, "Bus"},
        {"list: another voucher added", 1, 20004, addOne, {}, {}},
        {"search: deleted, its number taken", 2, 20004, deleteAndReuse, deleted, "Taxi2"},
        {"search: renumbered", 2, 20001, addFirstAndRenumber, renumbered, "Bus"},
        {"search: another voucher added", 2, 20004, addOne, {}, {}},
        {"check: deleted, its number taken", 3, 20004, deleteAndReuse, deleted, {}},
        {"check: renumbered", 3, 20001, addFirstAndRenumber, renumbered, {}},
        {"check: another voucher added", 3, 20004, addOne, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh year: the fixture's journal, two of department 2's lines no longer fitting the chart.
        aaa.exec("DELETE FROM denpyou1");
        if (aaa.tableExists("SakujoDenpyou")) aaa.exec("DELETE FROM SakujoDenpyou");
        QFile f(QStringLiteral(PEL_FIXTURES_DIR "/journal/lines.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        aaa.exec(QString::fromUtf8(f.readAll()));
        aaa.exec("UPDATE denpyou1 SET Rcode = '99999' WHERE SNo IN (20001, 20004)");
        prompt->clear();
        // Opened from the menu: on a new voucher.
        st.DenpyoFlg = 1;
        st.OpenDenpyoNo.clear();
        open(1, 2);
        screen->yearField()->setText("2024");
        screen->monthField()->setText("4");
        screen->dayField()->setText("5");
        controls::TLibGrid* g = nullptr;
        QString key = "SNo;Sub_No";
        if (c.tab == 1) {
            screen->tabs()->setCurrentIndex(1);
            screen->listTab()->byNumber()->click();
            g = screen->listTab()->grid();
        } else if (c.tab == 2) {
            g = searchTab(false).grid();
        } else {
            screen->tabs()->setCurrentIndex(3);
            for (QPushButton* b : screen->checkTab()->findChildren<QPushButton*>())
                if (b->text() == "仕訳の点検") b->click();
            g = screen->checkTab()->grid();
            key = "denpyoNo;denpyoSub";
        }
        ASSERT_TRUE(g->dataset()->locate(key, {c.sno, 1}));
        ASSERT_EQ(st.OpenDenpyoNo, QString::number(c.sno));
        ASSERT_EQ(entrytest::inAnotherProcess([&] {
                      entrytest::OtherClerk other(aaa.folder(), 2);
                      return c.other(other) ? 0 : 1;
                  }),
                  0);
        screen->tabs()->setCurrentIndex(0);
        if (c.told.isEmpty()) {
            EXPECT_EQ(prompt->texts(), QStringList());
            EXPECT_EQ(screen->tabs()->currentIndex(), 0);
            EXPECT_EQ(screen->numberField()->text(), QString::number(c.sno));
        } else {
            EXPECT_EQ(prompt->texts(), QStringList{c.told});
            // Still on the list, read again: the line under the number is the voucher now there.
            EXPECT_EQ(screen->tabs()->currentIndex(), c.tab);
            if (c.tab != 3) {
                ASSERT_TRUE(g->dataset()->locate(key, {c.sno, 1}));
                EXPECT_EQ(g->dataset()->field("tekiyou1").asString(), c.nowListed);
            } else {
                // The voucher now under the number fits the chart: the check no longer lists it.
                EXPECT_FALSE(g->dataset()->locate(key, {c.sno, 1}));
            }
        }
        close();
    }
}

// The clerk's own work in the entry tab (here a voucher deleted and its number taken by the next
// one, through the screen's connection) while 仕訳一覧表 keeps its ordered list: back on the list,
// it shows the year as it now is, and the voucher under the number opens without a word.
TEST_F(LineTabs, TheKeptListIsReadAgainAfterTheClerksOwnWork)
{
    open(1, 2);
    screen->yearField()->setText("2024");
    screen->monthField()->setText("4");
    screen->dayField()->setText("5");
    screen->tabs()->setCurrentIndex(1);
    LineListTab& l = *screen->listTab();
    l.byNumber()->click();
    screen->tabs()->setCurrentIndex(0);
    {
        db::Transaction tx(aaa);
        aaa.exec("DELETE FROM denpyou1 WHERE SNo = 20004");
        countVoucherDeletion(aaa, 20004);
        aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT) "
                 "VALUES (20004, 1, '2024-06-03', '51100', '11100', 66, 66, 'Mine', 2)");
        tx.commit();
    }
    screen->tabs()->setCurrentIndex(1);
    EXPECT_TRUE(l.byNumber()->isChecked());
    ASSERT_TRUE(l.grid()->dataset()->locate("SNo;Sub_No", {20004, 1}));
    EXPECT_EQ(l.grid()->dataset()->field("tekiyou1").asString(), "Mine");
    screen->tabs()->setCurrentIndex(0);
    EXPECT_EQ(prompt->texts(), QStringList());
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);
    EXPECT_EQ(screen->numberField()->text(), "20004");
}
