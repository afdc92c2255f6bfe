// The template screen driven as a user would: numbers typed in the head list, 登　録, 選　択,
// listing and amount choices kept between showings, 部門移動.
#include "AidsFixture.h"
#include "common/widgets/Modal.h"

#include "controls/TLibGrid.h"
#include "journal/ui/TShiwakeMem3.h"
#include "platform/db/Dataset.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace pel;
using namespace pel::journal;
using namespace aidstest;

namespace {

// Sends key presses only, with no releases, to the focused widget, falling back to w. A printable
// ASCII character's upper-case code equals its Qt key value; other characters go with key 0 and
// carry only their text.
void typeInto(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        const int key = c.unicode() < 0x80 && c.isPrint() ? c.toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &press);
    }
}

// Return goes to whatever has focus, as typeInto does, so it acts on the cell editor that typing
// opened.
void enter(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &press);
}

}  // namespace

class TShiwakeMem3Test : public AidsTest {
protected:
    void SetUp() override
    {
        AidsTest::SetUp();
        st.CurBumonNo = 3;
        st.CurBumonCode = "3";
        st.HeadPM1 = 1;
        st.MaxGyou = 20;
        www.exec("INSERT INTO DMemH (GID, ID, Name) VALUES (3, 30001, '文具'), (2, 20001, '光熱費');"
                 "INSERT INTO DMem (GID, SNo, Sub_No, Lcode, Lkingaku, Rcode, Rkingaku, tekiyou1, FlgT) VALUES"
                 " (3, 30001, 1, '52100', 500, '11100', 500, '文具', 3),"
                 " (3, 30001, 4, '52100', 70, '11100', 70, '消しゴム', 3)");
    }
    // Waiting for activation lets focusWidget find the grid's editor for typed keys.
    void open(TShiwakeMem3& d)
    {
        d.show();
        d.activateWindow();
        ASSERT_TRUE(peltest::waitActive(&d));
    }
    // Column 0 of each grid row, i.e. the head IDs in display order.
    QStringList ids(TShiwakeMem3& d)
    {
        QStringList out;
        for (int r = 0; r < d.grid()->model()->rowCount(); ++r) out << d.grid()->cellText(r, 0);
        return out;
    }
    VoucherState voucher;
};

TEST_F(TShiwakeMem3Test, NumbersTypedForNewHeads)
{
    struct Case {
        const char* name;
        bool byDepartment;
        QString typed;
        QString stored;
    };
    // By department, idBase is 3, so a typed 7 is stored as 30007 while a five-digit 10500 is
    // kept; across all, idBase is 0 and 7 stays 7. GID is 3 in every case.
    const Case cases[] = {{"部門別: 7 becomes 30007", true, "7", "3|30007|新規"},
                          {"部門別: 10500 stays", true, "10500", "3|10500|新規"},
                          {"全体: 7 stays 7", false, "7", "3|7|新規"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the head stored by the previous case so each expects exactly one row.
        www.exec("DELETE FROM DMemH WHERE Name = '新規'");
        // The options are written to the program folder before construction, because the screen
        // reads them when it opens.
        writeTemplateOptions(hm, {c.byDepartment ? TemplateListing::ByDepartment : TemplateListing::All,
                                  TemplateAmounts::Copy});
        TShiwakeMem3 d(www, hm, st, voucher);
        d.shinki = 0;
        open(d);
        EXPECT_EQ(d.idBase(), c.byDepartment ? 3 : 0);
        d.AddHead();
        typeInto(d.grid(), c.typed);
        enter(d.grid());
        typeInto(d.grid(), "新規");
        enter(d.grid());
        EXPECT_EQ(d.cancelButton()->text(), "キャンセル");
        // The new head is typed work: キャンセル asks, はい writes it.
        prompt->clear();
        prompt->answer(ui::Answer::Yes);
        d.cancelButton()->click();
        EXPECT_EQ(prompt->texts(), QStringList{controls::kMsgAskSave});
        EXPECT_EQ(rows(www, "SELECT GID, ID, Name FROM DMemH WHERE Name = '新規'"), QStringList{c.stored});
    }
}

TEST_F(TShiwakeMem3Test, RegisterAndSelect)
{
    // Registering: the voucher's line 2 is empty.
    voucher.DenpyoLines[1].LCode = "51100";
    voucher.DenpyoLines[1].Lkingaku = "1000";
    voucher.DenpyoLines[1].RCode = "11100";
    voucher.DenpyoLines[1].Rkingaku = "1000";
    voucher.DenpyoLines[3].tekiyou1 = "給与";
    {
        TShiwakeMem3 d(www, hm, st, voucher);
        d.shinki = 0;
        open(d);
        EXPECT_TRUE(d.registerButton()->isVisible());
        EXPECT_FALSE(d.selectButton()->isVisible());
        EXPECT_FALSE(d.amountBox()->isVisible());
        ASSERT_EQ(ids(d), (QStringList{"20001", "30001"}));
        // The IDs sort as 20001, 30001, so last() puts the cursor on head 30001.
        d.heads()->last();
        d.registerButton()->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(st.HinagataFlg, 1);
    }
    EXPECT_EQ(rows(www, "SELECT Sub_No, Lcode, tekiyou1 FROM DMem WHERE SNo = 30001 ORDER BY Sub_No"),
              (QStringList{"1|51100|-", "3|-|給与"}));

    // Selecting with amounts left at zero: lines 1 and 2 filled, the rest emptied.
    for (int i = 1; i <= 20; ++i) voucher.DenpyoLines[i].tekiyou2 = "古い";
    TShiwakeMem3 d(www, hm, st, voucher);
    d.shinki = 1;
    open(d);
    EXPECT_FALSE(d.registerButton()->isVisible());
    // With shinki 1 the screen selects, so AddHead adds no row.
    d.AddHead();  // refused while selecting
    EXPECT_EQ(ids(d).size(), 2);
    d.amountsZero()->setChecked(true);
    d.heads()->last();
    d.selectButton()->click();
    EXPECT_EQ(st.HinagataFlg, 1);
    EXPECT_EQ(voucher.DenpyoLines[1].LCode, "51100");
    EXPECT_EQ(voucher.DenpyoLines[1].Lkingaku, "");
    EXPECT_EQ(voucher.DenpyoLines[2].tekiyou1, "給与");
    EXPECT_EQ(voucher.DenpyoLines[3].tekiyou1, "");
    EXPECT_EQ(voucher.DenpyoLines[3].tekiyou2, "");
    // The amount choice is saved to the program folder for the next showing.
    EXPECT_EQ(readTemplateOptions(hm).amounts, TemplateAmounts::Zero);
}

TEST_F(TShiwakeMem3Test, ListingChoiceKeptAndOneSeries)
{
    {
        TShiwakeMem3 d(www, hm, st, voucher);
        open(d);
        EXPECT_TRUE(d.listingBox()->isVisible());
        EXPECT_EQ(ids(d).size(), 2);
        d.listDept()->setChecked(true);
        // Listing by department keeps only heads whose GID is the current department, 3.
        EXPECT_EQ(ids(d), QStringList{"30001"});
        d.cancelButton()->click();
        EXPECT_EQ(st.HinagataFlg, 0);
    }
    {
        TShiwakeMem3 d(www, hm, st, voucher);
        open(d);
        // The second showing restores the department listing saved by the first.
        EXPECT_TRUE(d.listDept()->isChecked());
        EXPECT_EQ(ids(d), QStringList{"30001"});
        d.reject();
    }
    // With HeadPM1 at 0 the listing choice is hidden and ignored, so both heads show even though
    // department was saved.
    st.HeadPM1 = 0;
    TShiwakeMem3 d(www, hm, st, voucher);
    open(d);
    EXPECT_FALSE(d.listingBox()->isVisible());
    EXPECT_EQ(ids(d).size(), 2);
}

TEST_F(TShiwakeMem3Test, MoveToAnotherDepartment)
{
    TShiwakeMem3 d(www, hm, st, voucher);
    // Set before showing, since the panel's visibility is checked once the screen is open.
    d.showMovePanel = true;
    open(d);
    EXPECT_TRUE(d.movePanel()->isVisible());
    d.heads()->last();
    d.moveTo()->setText("4");
    prompt->answer(ui::Answer::Yes);
    d.moveButton()->click();
    // Only after the はい answer are the head and all its lines moved to GID 4.
    EXPECT_EQ(prompt->texts(), QStringList{"部門区分の変更を実行します。"});
    EXPECT_EQ(rows(www, "SELECT GID FROM DMemH WHERE ID = 30001"), QStringList{"4"});
    EXPECT_EQ(rows(www, "SELECT DISTINCT GID FROM DMem WHERE SNo = 30001"), QStringList{"4"});
}

// The navigator's edit opens the name of the head under the cursor; its cancel drops what was
// typed, its post writes it. While selecting, the list cannot be edited.
TEST_F(TShiwakeMem3Test, NavigatorEditPostAndCancel)
{
    // Finds a navigator button by its caption, or null.
    auto navButton = [](TShiwakeMem3& d, const QString& caption) -> QToolButton* {
        for (QToolButton* b : d.findChildren<QToolButton*>())
            if (b->text() == caption) return b;
        return nullptr;
    };
    struct Case {
        const char* name;
        int shinki;
        const char* typed;
        const char* finish;  // the navigator button pressed after typing
        const char* stored;
    };
    // The cases share one database and run in order: the second stores 事務用品, so the third expects
    // it unchanged when selecting opens no editor.
    const Case cases[] = {{"cancel drops the typing", 0, "事務用品", "✕", "文具"},
                          {"post writes it", 0, "事務用品", "✓", "事務用品"},
                          {"selecting: nothing opens", 1, "備品", "✓", "事務用品"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShiwakeMem3 d(www, hm, st, voucher);
        d.shinki = c.shinki;
        open(d);
        d.heads()->last();
        QToolButton* edit = navButton(d, "▲");
        QToolButton* finish = navButton(d, QString::fromUtf8(c.finish));
        ASSERT_TRUE(edit && finish);
        edit->click();
        typeInto(d.grid(), QString::fromUtf8(c.typed));
        finish->click();
        EXPECT_EQ(rows(www, "SELECT Name FROM DMemH WHERE ID = 30001"), QStringList{QString::fromUtf8(c.stored)});
        // Grid row 1 is head 30001, which sorts after 20001, and column 1 is its name, so the
        // screen must show what was stored.
        EXPECT_EQ(d.grid()->cellText(1, 1), QString::fromUtf8(c.stored));
        d.reject();
    }
}
