// The line tabs of the entry screen driven as a user would: search and correct, open a voucher
// from a line, the day's list and its orders, the check.
#include "../entry/EntryFixture.h"

#include "controls/TLibGrid.h"
#include "core/schema/Catalogue.h"
#include "journal/JournalSearch.h"
#include "journal/OtherClerks.h"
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
