// The description dictionary picker driven by keys.
#include "AidsFixture.h"
#include "common/widgets/Modal.h"

#include "journal/Dictionary.h"
#include "journal/ui/Ttekiyou.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace pel;
using namespace pel::journal;
using namespace aidstest;

namespace {

// Returns the widget that holds the application's focus, or fallback when none does, so key events
// follow the focus as it moves from the list to a cell editor or to the search box.
QWidget* focused(QWidget* fallback)
{
    return QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
}

// Keys as typed: the first opens the cell editor with it, the rest go where the focus is.
void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        // Printable ASCII gets its upper-case code as the key, since Qt's letter key codes equal
        // upper-case ASCII, so "x" sends key 0x58 with text "x"; any other character, such as '水',
        // gets key 0 and travels only as the event's text.
        const int key = c.unicode() < 0x80 && c.isPrint() ? c.toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // Only a press is sent, with no release, and the focus is looked up for each character
        // because the first one moves it into the cell editor.
        QApplication::sendEvent(focused(w), &press);
    }
}

void key(QWidget* w, int k)
{
    // A press with no text, for navigation keys such as Return, Up and Down.
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(focused(w), &press);
}

}  // namespace

// Each test starts from the three seeded entries of the pair 52200/11100, with department 2
// current.
class TtekiyouTest : public AidsTest {
protected:
    void SetUp() override
    {
        AidsTest::SetUp();
        seed();
        // CurLcode and CurRcode match the seeded rows' code1 and code2, so the picker lists those
        // three entries.
        st.CurLcode = "52200";
        st.CurRcode = "11100";
        // The seeded entries carry BMNFlg 2 or 3; with PM15 set to 1 the department test expects
        // only the entry whose BMNFlg matches the current department.
        st.CurBumonCode = "2";
        st.CurBumonNo = 2;
    }
    void seed()
    {
        // Replaces the whole table, so every call restores the same three rows with RenNo 1 to 3,
        // and only 水道代／ has BMNFlg 3.
        www.exec(QStringLiteral(
            "DELETE FROM TEKIYOU;"
            "INSERT INTO TEKIYOU (code1, code2, RenNo, 摘要名, BMNFlg) VALUES "
            "('52200', '11100', 1, '電気代', 2), ('52200', '11100', 2, '水道代／', 3), "
            "('52200', '11100', 3, 'ガス代', 2)"));
    }
    void open(Ttekiyou& d)
    {
        // Cleared before showing, so an Esc is seen as an empty choice and no choice from an
        // earlier case is carried over.
        st.TekiyouChoice.clear();
        d.show();
        d.activateWindow();
        // An ASSERT in a helper returns only from open, not from the test, so a failed activation
        // still lets the test go on.
        ASSERT_TRUE(peltest::waitActive(&d));
        // The list takes the focus, so the key helpers' fallback and the real focus start on the
        // same widget.
        d.list()->setFocus();
    }
    // The stored entries of one code1 as "RenNo|name|BMNFlg" strings in RenNo order, which shows
    // where an entry was moved or put.
    QStringList stored(const QString& code1 = "52200")
    {
        return rows(www, "SELECT RenNo, 摘要名, BMNFlg FROM TEKIYOU WHERE code1 = ? ORDER BY RenNo", {code1});
    }
};

// Each case reseeds, builds a new picker for its code1, acts on it and then checks visibility, the
// returned choice and the stored order.
TEST_F(TtekiyouTest, ChoosingAndEntering)
{
    struct Case {
        const char* name;
        QString code1;
        std::function<void(Ttekiyou&)> act;
        QString choice;
        QStringList stored;
        bool closed;
    };
    // The expected rows show that a chosen or new entry goes to RenNo 1 and the others move down
    // in their old order: choosing ガス代 (RenNo 3) gives 1 ガス代, 2 電気代, 3 水道代／.
    const Case cases[] = {
        {"the third row", "52200",
         [](Ttekiyou& d) {
             // Two Downs from row 0 reach row 2, the third entry.
             key(d.list(), Qt::Key_Down);
             key(d.list(), Qt::Key_Down);
             key(d.list(), Qt::Key_Return);
         },
         "ガス代", {"1|ガス代|2", "2|電気代|2", "3|水道代／|3"}, true},
        {"typed on the blank row: the whole text returned, the head kept", "52200",
         [](Ttekiyou& d) {
             // Row 3 is the blank row that follows the three entries.
             d.list()->setCurrentCell(3, 0);
             // The typed text begins with the existing entry's name; the choice is the whole text,
             // while the expected rows store only that head again, as a new RenNo 1 with BMNFlg 2,
             // next to the old one with BMNFlg 3.
             typeText(d.list(), "水道代／６月分");
             key(d.list(), Qt::Key_Return);
         },
         "水道代／６月分", {"1|水道代／|2", "2|電気代|2", "3|水道代／|3", "4|ガス代|2"}, true},
        {"a pair without entries: Enter starts one", "51100",
         [](Ttekiyou& d) {
             // The pair 51100/11100 has no entries, so only the blank row is listed and typing
             // goes straight into it.
             ASSERT_EQ(d.list()->rowCount(), 1);
             typeText(d.list(), "4月分給与");
             key(d.list(), Qt::Key_Return);
         },
         "4月分給与", {"1|4月分給与|2"}, true},
        {"挿　　入 then typing", "52200",
         [](Ttekiyou& d) {
             // The insert button opens a row at the top, so the typed entry is stored as RenNo 1
             // and the three others become 2 to 4.
             d.insertButton()->click();
             typeText(d.list(), "灯油代");
             key(d.list(), Qt::Key_Return);
         },
         "灯油代", {"1|灯油代|2", "2|電気代|2", "3|水道代／|3", "4|ガス代|2"}, true},
        {"Esc", "52200", [](Ttekiyou& d) { QTest::keyClick(&d, Qt::Key_Escape); }, "",
         {"1|電気代|2", "2|水道代／|3", "3|ガス代|2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reseeded for each case, since every case except Esc rewrites the table.
        seed();
        // Only code1 varies; code2 stays 11100 from SetUp.
        st.CurLcode = c.code1;
        // The picker lives on the stack, so each case ends with it destroyed.
        Ttekiyou d(www, hm, st);
        open(d);
        c.act(d);
        EXPECT_EQ(!d.isVisible(), c.closed);
        EXPECT_EQ(st.TekiyouChoice, c.choice);
        EXPECT_EQ(stored(c.code1), c.stored);
    }
}

// Department filtering and focus moves between the list and the search box, then a search whose
// edited result is written back.
TEST_F(TtekiyouTest, DepartmentsSearchAndArrows)
{
    // With PM15 set to 1 and department 3, only the entry with BMNFlg 3 is expected.
    hm.exec("UPDATE HeadM SET PM15 = 1");
    st.CurBumonCode = "3";
    Ttekiyou d(www, hm, st);
    open(d);
    ASSERT_EQ(d.list()->rowCount(), 2);  // its one row and the blank row
    EXPECT_EQ(d.list()->item(0, 0)->text(), "水道代／");

    // Up from the first row to the search box, Down back.
    key(d.list(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), d.searchBox());
    key(d.searchBox(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), d.list());

    // PM15 is reset and FormShow reloads, so the search runs over all three entries.
    hm.exec("UPDATE HeadM SET PM15 = 0");
    d.FormShow();
    d.searchBox()->setText("代");
    d.SearchEnter();
    EXPECT_TRUE(d.showingSearch());
    // Each of the three names contains 代, so the search view holds three rows and no blank row.
    ASSERT_EQ(d.list()->rowCount(), 3);
    // An edited result row is written back.
    d.list()->item(2, 0)->setText("都市ガス代");
    // The edit is stored at once, with RenNo unchanged, and it also becomes the current choice.
    EXPECT_EQ(stored(), (QStringList{"1|電気代|2", "2|水道代／|3", "3|都市ガス代|2"}));
    EXPECT_EQ(st.TekiyouChoice, "都市ガス代");
    d.list()->setCurrentCell(2, 0);
    key(d.list(), Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(st.TekiyouChoice, "都市ガス代");
    // Choosing by Enter moves the edited entry to RenNo 1, as a choice from the plain list does.
    EXPECT_EQ(stored(), (QStringList{"1|都市ガス代|2", "2|電気代|2", "3|水道代／|3"}));
}

TEST_F(TtekiyouTest, RemovalAndRefusal)
{
    Ttekiyou d(www, hm, st);
    open(d);
    // Row 1 is the second entry, so 水道代／ is removed and the two others are renumbered 1 and 2.
    d.list()->setCurrentCell(1, 0);
    d.deleteButton()->click();
    EXPECT_EQ(stored(), (QStringList{"1|電気代|2", "2|ガス代|2"}));

    // With both codes empty there is no pair to store a typed entry under.
    st.CurLcode = st.CurRcode = "";
    Ttekiyou empty(www, hm, st);
    open(empty);
    typeText(empty.list(), "x");
    key(empty.list(), Qt::Key_Return);
    // The picker stays open, shows exactly the one prompt expected, and stores nothing under an
    // empty code1.
    EXPECT_TRUE(empty.isVisible());
    EXPECT_EQ(prompt->texts(), QStringList{"エンターキーを押してください。"});
    EXPECT_EQ(rows(www, "SELECT COUNT(*) FROM TEKIYOU WHERE code1 = ''"), QStringList{"0"});
}
