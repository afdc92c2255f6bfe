// The cash and deposit book typed as a user would: keys, pickers and the dictionary; locked
// folders; a refused write on a period change.
#include "../entry/EntryFixture.h"

#include "common/widgets/Modal.h"
#include "controls/TLibGrid.h"
#include "core/schema/Catalogue.h"
#include "core/startup/DataLock.h"
#include "journal/CashBook.h"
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
        EXPECT_TRUE(QTest::qWaitForWindowActive(book.get()));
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
            EXPECT_TRUE(QTest::qWaitForWindowActive(book.get()));
        }
        QWidget* w = QApplication::focusWidget();
        EXPECT_NE(w, nullptr);
        return w ? w : book->grid();
    }
    int column() const { return book->grid()->selectedColumn(); }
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
    const QString today = QDate::currentDate().toString(Qt::ISODate);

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
    b.close();
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(prompt->texts(), QStringList());
    EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1, FlgT, LflgS FROM denpyou1 "
                        "ORDER BY SNo, Sub_No"),
              QStringList({"20001|1|" + today + "|52100|11100|3000|3000|文具|2|-",
                           "20001|2|" + today + "|11100|41100|500|500|-|2|-"}));
}

TEST_F(Tinput4Test, PeriodChangeWithAnIncompleteRowPutsTheDateBack)
{
    Tinput4& b = openBook();
    b.button("新規伝票")->click();
    b.rows().edit();
    b.rows().field("BCode").setValue("41100");
    b.rows().post();
    const QDate from = b.fromDate()->date();
    b.fromDate()->setDate(from.addDays(-1));
    EXPECT_EQ(prompt->texts(), QStringList{"20001-1" + kMsgRowIncomplete});
    EXPECT_EQ(b.fromDate()->date(), from);
    EXPECT_EQ(b.scope().from, from);
    // Closing fails the same way and keeps the screen open.
    prompt->clear();
    b.close();
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(prompt->texts(), QStringList{"20001-1" + kMsgRowIncomplete});
    EXPECT_EQ(rows(aaa, "SELECT COUNT(*) FROM denpyou1"), QStringList{"0"});
    // With its amount the row is written and the screen closes.
    b.rows().edit();
    b.rows().field("Ikingaku").setValue(0);
    b.rows().post();
    b.close();
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(rows(aaa, "SELECT SNo, Lcode, Rcode, Lkingaku FROM denpyou1"), QStringList{"20001|11100|41100|0"});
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
    const QString today = QDate::currentDate().toString(Qt::ISODate);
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
