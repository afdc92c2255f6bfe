// The learning-list pickers driven by keys: the highlighted row, typed digits through the account
// picker, Esc and Cancel, removal.
#include "AidsFixture.h"

#include "common/widgets/Modal.h"

#include "journal/LearningLists.h"
#include "journal/ui/TWKTBL.h"
#include "masters/ui/Tkamoku_SEL.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

using namespace pel;
using namespace pel::journal;
using namespace aidstest;

namespace {

// Runs `act` on the account picker once it is shown modally.
void onAccountPicker(std::function<void(masters::Tkamoku_SEL&)> act)
{
    // The handler must be registered before the action that opens the picker, because the modal
    // picker blocks the call that shows it.
    peltest::onModal<masters::Tkamoku_SEL>([act](masters::Tkamoku_SEL* picker) { act(*picker); });
}

}  // namespace

// Credit list for 52100: 21100 is newest at row 0, then 11100. Debit list: 52100 on top. The "old"
// values show which fields each dialog writes.
class LearnPickers : public AidsTest {
protected:
    void SetUp() override
    {
        AidsTest::SetUp();
        learnCredit(www, "52100", "11100");
        learnCredit(www, "52100", "21100");
        learnCredit(www, "51100", "11200");
        learnDebit(www, "51100");
        learnDebit(www, "52100");
        // CurLcode chooses which debit account's credit list the credit dialog shows.
        st.CurLcode = "52100";
        st.CurRcode = st.CurRkamoku = st.CurLkamoku = "old";
    }
};

TEST_F(LearnPickers, CreditListKeys)
{
    struct Case {
        const char* name;
        std::function<void(TWKTBL1&)> act;
        QString code, kamoku;
        bool accepted;
    };
    // Traced: Down then Return takes row 1, 11100. Typed "412" opens the account picker on the
    // first chart code after it, 51100, since "41100" sorts below "412". A picker closed with Esc
    // still accepts the dialog, with empty fields. 科目一覧 opens on the highlighted 21100, and Down
    // moves it to 41100.
    const Case cases[] = {
        {"Enter takes the highlighted row", [](TWKTBL1& d) {
             QTest::keyClick(d.list(), Qt::Key_Down);
             QTest::keyClick(d.list(), Qt::Key_Return);
         }, "11100", "現金", true},
        {"double-click takes the row", [](TWKTBL1& d) {
             emit d.list()->cellDoubleClicked(0, 1);
         }, "21100", "未払金", true},
        {"digits and Enter: the account picker on the nearest code", [](TWKTBL1& d) {
             QTest::keyClicks(d.list(), "412");
             EXPECT_EQ(d.typedDigits(), "412");
             onAccountPicker([](masters::Tkamoku_SEL& p) {
                 EXPECT_EQ(p.Table1.value("code").toString(), "51100");
                 QTest::keyClick(p.DBGrid1, Qt::Key_Return);
             });
             QTest::keyClick(d.list(), Qt::Key_Return);
         }, "51100", "教員給与", true},
        {"account picker closed without a choice: empty", [](TWKTBL1& d) {
             QTest::keyClicks(d.list(), "4");
             onAccountPicker([](masters::Tkamoku_SEL& p) { QTest::keyClick(p.DBGrid1, Qt::Key_Escape); });
             QTest::keyClick(d.list(), Qt::Key_Return);
         }, "", "", true},
        {"科目一覧 near the highlighted code", [](TWKTBL1& d) {
             onAccountPicker([](masters::Tkamoku_SEL& p) {
                 EXPECT_EQ(p.Table1.value("code").toString(), "21100");
                 QTest::keyClick(p.DBGrid1, Qt::Key_Down);
                 QTest::keyClick(p.DBGrid1, Qt::Key_Return);
             });
             d.kamokuButton()->click();
         }, "41100", "授業料", true},
        {"Esc: empty", [](TWKTBL1& d) { QTest::keyClick(d.list(), Qt::Key_Escape); }, "", "", false},
        {"キャンセル: empty", [](TWKTBL1& d) {
             EXPECT_EQ(d.cancelButton()->text(), "キャンセル");
             d.cancelButton()->click();
         }, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case, because accepted cases overwrite these two fields.
        st.CurRcode = st.CurRkamoku = "old";
        TWKTBL1 dlg(www, aaa, st);
        dlg.show();
        ASSERT_EQ(dlg.list()->rowCount(), 2);
        EXPECT_EQ(dlg.list()->item(0, 0)->text(), "21100");
        c.act(dlg);
        // Every case closes the dialog; only Esc and キャンセル reject it.
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(st.CurRcode, c.code);
        EXPECT_EQ(st.CurRkamoku, c.kamoku);
        // The credit dialog writes only the credit fields; the debit code and name keep their
        // values.
        EXPECT_EQ(st.CurLcode, "52100");
        EXPECT_EQ(st.CurLkamoku, "old");
    }
}

TEST_F(LearnPickers, DebitListAndRemoval)
{
    // Rows are 52100 then 51100; the delete button removes the highlighted first row from both the
    // grid and WKTBL0.
    TWKTBL0 dlg(www, aaa, st);
    dlg.show();
    ASSERT_EQ(dlg.list()->rowCount(), 2);
    EXPECT_EQ(dlg.list()->horizontalHeaderItem(0)->text(), "科目ｺｰﾄﾞ");
    dlg.deleteButton()->click();
    EXPECT_EQ(dlg.list()->rowCount(), 1);
    EXPECT_EQ(debitList(www).size(), 1u);
    EXPECT_EQ(debitList(www)[0].code, "51100");
    // Return takes the one remaining row into the debit fields only.
    QTest::keyClick(dlg.list(), Qt::Key_Return);
    EXPECT_EQ(st.CurLcode, "51100");
    EXPECT_EQ(st.CurLkamoku, "教員給与");
    EXPECT_EQ(st.CurRcode, "old");
}
