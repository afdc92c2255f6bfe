// The line grid: the key matrix, the account rules and the line commands.
#include "EntryFixture.h"

#include "common/widgets/Modal.h"
#include "journal/ui/TInput_Work3.h"
#include "masters/ui/Tkamoku_SEL.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace pel;
using namespace pel::journal;
using namespace entrytest;
using F = DenpyoGrid;

namespace {

// Runs the grid's key, account and line-command rules on a screen opened by each test.
class DenpyoGridTest : public EntryTest {
protected:
    // Line 2 holds codes, sub-accounts, amounts and taxes (so "holds a value" cells apply); line
    // 3 is empty.
    void fill()
    {
        std::vector<TDenpyou3> lines(20);
        TDenpyou3& l = lines[1];
        l.LCode = "11200"; l.LHCode = "001"; l.Lkingaku = "100"; l.LflgS = "1";
        l.RCode = "11300"; l.RHCode = "001"; l.Rkingaku = "100"; l.RflgS = "1";
        lines[0] = l;
        // setLines replaces everything the grid holds.
        grid().setLines(lines);
    }
};

TEST_F(DenpyoGridTest, KeyMatrix)
{
    struct Case {
        F::Field from;
        int key;
        bool filled;  // line 2 holds values
        QString to;
    };
    // A code field's Down goes to its sub-account field when the line holds values and to the same
    // field on the next line when it is empty: LCode gives "2:LHCode" filled and "3:LCode" empty;
    // amounts behave the same with their tax field.
    const std::vector<Case> cases = {
        {F::LCode, Qt::Key_Up, true, "1:LCode"},      {F::LCode, Qt::Key_Down, true, "2:LHCode"},
        {F::LCode, Qt::Key_Down, false, "3:LCode"},   {F::LCode, Qt::Key_Right, true, "2:LAmt"},
        {F::LHCode, Qt::Key_Up, true, "2:LCode"},     {F::LHCode, Qt::Key_Down, true, "3:LCode"},
        {F::LHCode, Qt::Key_Left, true, "2:LCode"},   {F::LHCode, Qt::Key_Right, true, "2:LAmt"},
        {F::LAmt, Qt::Key_Up, true, "1:LAmt"},        {F::LAmt, Qt::Key_Down, true, "2:LTax"},
        {F::LAmt, Qt::Key_Down, false, "3:LAmt"},     {F::LAmt, Qt::Key_Left, true, "2:LCode"},
        {F::LAmt, Qt::Key_Right, true, "2:RCode"},    {F::LTax, Qt::Key_Up, true, "2:LAmt"},
        {F::LTax, Qt::Key_Down, true, "3:LAmt"},      {F::LTax, Qt::Key_Left, true, "2:LAmt"},
        {F::LTax, Qt::Key_Right, true, "2:RCode"},    {F::LTax, Qt::Key_Return, true, "2:RCode"},
        {F::RCode, Qt::Key_Up, true, "1:RCode"},      {F::RCode, Qt::Key_Down, true, "2:RHCode"},
        {F::RCode, Qt::Key_Down, false, "3:RCode"},   {F::RCode, Qt::Key_Left, true, "2:LAmt"},
        {F::RCode, Qt::Key_Right, true, "2:RAmt"},    {F::RHCode, Qt::Key_Up, true, "2:RCode"},
        {F::RHCode, Qt::Key_Down, true, "3:RCode"},   {F::RHCode, Qt::Key_Left, true, "2:RCode"},
        {F::RHCode, Qt::Key_Right, true, "2:RAmt"},   {F::RAmt, Qt::Key_Up, true, "1:RAmt"},
        {F::RAmt, Qt::Key_Down, true, "2:RTax"},      {F::RAmt, Qt::Key_Down, false, "3:RAmt"},
        {F::RAmt, Qt::Key_Left, true, "2:RCode"},     {F::RAmt, Qt::Key_Right, true, "2:T1"},
        {F::RTax, Qt::Key_Up, true, "2:RAmt"},        {F::RTax, Qt::Key_Down, true, "3:RAmt"},
        {F::RTax, Qt::Key_Left, true, "2:RAmt"},      {F::RTax, Qt::Key_Right, true, "2:T1"},
        {F::RTax, Qt::Key_Return, true, "2:T1"},      {F::T1, Qt::Key_Up, true, "1:T1"},
        {F::T1, Qt::Key_Down, true, "2:T2"},          {F::T1, Qt::Key_Left, true, "2:RAmt"},
        {F::T1, Qt::Key_Right, true, "2:Dept"},       {F::T2, Qt::Key_Up, true, "2:T1"},
        {F::T2, Qt::Key_Down, true, "3:T1"},          {F::T2, Qt::Key_Left, true, "2:RAmt"},
        {F::T2, Qt::Key_Right, true, "2:Dept"},       {F::T2, Qt::Key_Return, true, "2:Dept"},
        {F::Kisai, Qt::Key_Up, true, "2:T1"},         {F::Kisai, Qt::Key_Down, true, "3:T1"},
        {F::Kisai, Qt::Key_Left, true, "2:RAmt"},     {F::Dept, Qt::Key_Up, true, "1:Dept"},
        {F::Dept, Qt::Key_Down, true, "3:Dept"},      {F::Dept, Qt::Key_Left, true, "2:T1"},
        // Read-only fields pass the focus on.
        {F::LKamoku, 0, true, "2:LAmt"},              {F::LCap, 0, true, "2:LAmt"},
        {F::RHKamoku, 0, true, "2:RAmt"},             {F::DeptName, 0, true, "2:RAmt"},
    };
    // Opened with headPM1 0, one series; the per-department differences are checked after the
    // reopen below.
    open(0);
    for (const Case& c : cases) {
        SCOPED_TRACE((fieldName(c.from) + " key " + QString::number(c.key, 16) + (c.filled ? " filled" : " empty"))
                         .toStdString());
        // Every case starts from fresh lines, so no edit from an earlier case carries over.
        if (c.filled) fill();
        else grid().setLines({});
        grid().focusField(2, c.from);
        // Key 0 sends nothing: focusing a read-only field must be enough to move the focus on.
        if (c.key) QTest::keyClick(focus(), Qt::Key(c.key));
        EXPECT_EQ(at(), c.to);
    }
    // Up from line 1's debit code goes to the day field; per department, Enter in description 2
    // goes to the next line's debit code and Right stays.
    grid().focusField(1, F::LCode);
    key(Qt::Key_Up);
    EXPECT_EQ(at(), "day");
    // In series mode, Enter in description 2 is expected to go to the department field; per
    // department it goes to the next line instead.
    close();
    open(1);
    grid().focusField(2, F::T2);
    key(Qt::Key_Return);
    EXPECT_EQ(at(), "3:LCode");
    grid().focusField(2, F::T2);
    key(Qt::Key_Right);
    EXPECT_EQ(at(), "2:T2");
}

TEST_F(DenpyoGridTest, AccountChoice)
{
    struct Case {
        QString name;
        QString typed;
        QString code;   // what the field shows afterwards
        QString focus;
        QString tax;    // after Enter on an amount of 100
    };
    // 10000 comes from the chart file, 61100 and 61200 from SetUp; every refusal leaves the field
    // empty with the focus on it.
    const std::vector<Case> cases = {
        {"heading FlgA 1 refused silently", "10000", "", "1:LCode", ""},
        {"FlgB 2 with FlgH 25 refused", "61100", "", "1:LCode", ""},
        {"FlgB 2 with FlgH 80 accepted", "61200", "61200", "1:LAmt", ""},
        {"unknown code", "99999", "", "1:LCode", ""},
        {"sub-accounts: the sub-account field", "11200", "11200", "1:LHCode", ""},
        {"default tax class 1", "52200", "52200", "1:LAmt", "1"},
    };
    // The cases share one screen, and the prompt is not cleared between them.
    open(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        grid().setLines({});
        grid().focusField(1, F::LCode);
        type(c.typed);
        key(Qt::Key_Return);
        EXPECT_EQ(grid().edit(1, F::LCode)->text(), c.code);
        EXPECT_EQ(at(), c.focus);
        // Since the prompt texts are never cleared here, this checks that no case has raised any
        // message so far.
        EXPECT_EQ(prompt->texts(), QStringList{});
        if (c.focus == "1:LAmt") {
            type("100");
            key(Qt::Key_Return);
            EXPECT_EQ(grid().edit(1, F::LTax)->text(), c.tax);
            // An empty tax class sends Enter past the tax field straight to the credit code.
            EXPECT_EQ(at(), c.tax.isEmpty() ? "1:RCode" : "1:LTax");
        }
    }
    // A sub-account code the account does not have is emptied without a message; the focus stays.
    grid().setLines({});
    grid().focusField(1, F::LCode);
    type("11200");
    key(Qt::Key_Return);
    type("999");
    // Sub-account 999 is unknown for 11200, so both the code and the name are cleared.
    key(Qt::Key_Return);
    EXPECT_EQ(grid().edit(1, F::LHCode)->text() + "|" + grid().edit(1, F::LHKamoku)->text(), "|");
    EXPECT_EQ(at(), "1:LHCode");
    EXPECT_EQ(prompt->texts(), QStringList{});
    // An account without sub-accounts clears a sub-account typed before.
    grid().setLines({});
    grid().focusField(1, F::LHCode);
    // The sub-account is typed before any account, then 52100 is chosen, which has no
    // sub-accounts.
    type("001");
    grid().focusField(1, F::LCode);
    type("52100");
    key(Qt::Key_Return);
    EXPECT_EQ(grid().edit(1, F::LHCode)->text(), "");
    // Enter on an empty debit code with an empty learning list: the picker from the top; closed
    // without a choice the field stays empty and keeps the focus.
    www.exec("DELETE FROM WKTBL0");
    grid().setLines({});
    grid().focusField(1, F::LCode);
    QString first;
    // The handler is registered before the key because the picker runs modally and blocks until it
    // is closed.
    peltest::onModal<masters::Tkamoku_SEL>([&first](masters::Tkamoku_SEL* p) {
        first = p->Table1.value("code").toString();
        QTest::keyClick(p->DBGrid1, Qt::Key_Escape);
    });
    key(Qt::Key_Return);
    // The picker's first row is account 10000.
    EXPECT_EQ(first, "10000");
    EXPECT_EQ(grid().edit(1, F::LCode)->text(), "");
    EXPECT_EQ(at(), "1:LCode");
}

TEST_F(DenpyoGridTest, AmountKeysAndDefaults)
{
    open(1);
    // "." ignored, "/" appends 000.
    grid().focusField(1, F::LAmt);
    // "." is dropped, giving "12", and "/" then makes it "12000".
    type("1.2/");
    EXPECT_EQ(grid().edit(1, F::LAmt)->text(), "12000");
    // The tax default only when the account was changed in this visit: a category typed over
    // stays; an account kept from before gives no default.
    grid().setLines({});
    grid().focusField(1, F::LCode);
    type("52100");
    key(Qt::Key_Return);
    type("500");
    key(Qt::Key_Return);
    EXPECT_EQ(grid().edit(1, F::LTax)->text(), "1");
    // Select-all, so the typed 2 replaces the default 1 rather than being added to it.
    QTest::keySequence(focus(), QKeySequence::SelectAll);
    type("2");
    key(Qt::Key_Return);
    // Going back to the amount and pressing Enter without changing the account must leave the
    // typed 2 in place.
    grid().focusField(1, F::LAmt);
    key(Qt::Key_Return);
    EXPECT_EQ(grid().edit(1, F::LTax)->text(), "2");
    // Department 0: a compound line is noticed when the credit amount is left.
    close();
    // Department 0.
    open(1, 0);
    grid().focusField(1, F::LAmt);
    type("700");
    grid().focusField(1, F::RAmt);
    type("300");
    // The message appears only once the focus leaves the credit amount, with 700 and 300 on the
    // two sides.
    grid().focusField(1, F::T1);
    EXPECT_EQ(prompt->lastText(), "自動按分仕訳では複合仕訳は出来ません。単一仕訳にしてください。");
}

TEST_F(DenpyoGridTest, LineCommands)
{
    open(1);
    // The debit codes joined with commas, trailing empty lines trimmed, so inserts and deletes
    // show as shifts.
    auto codes = [this] {
        QStringList out;
        for (const TDenpyou3& l : grid().lines()) out << l.LCode;
        while (!out.isEmpty() && out.back().isEmpty()) out.removeLast();
        return out.join(',');
    };
    std::vector<TDenpyou3> lines(20);
    for (int k = 0; k < 5; ++k) lines[size_t(k)].LCode = QString::number(11100 + k);
    lines[2].flgX = 3;
    grid().setLines(lines);

    struct Case {
        QString name;
        int line;
        QString action;  // insert, delete, delete-no, star
        QString codes;
        QString message;
    };
    const std::vector<Case> cases = {
        {"insert before line 2", 2, "insert", "11100,,11101,11102,11103,11104", ""},
        {"delete line 2 again", 2, "delete", "11100,11101,11102,11103,11104", "  枝番号2  を削除しても良いですか？"},
        {"delete answered No", 4, "delete-no", "11100,11101,11102,11103,11104", "  枝番号4  を削除しても良いですか？"},
        {"delete line 4", 4, "delete", "11100,11101,11102,11104", "  枝番号4  を削除しても良いですか？"},
        {"insert on the last line refused", 20, "insert", "11100,11101,11102,11104", "これ以上の挿入は出来ません。"},
        {"* on line 4 copies line 3 but not its recording exception", 4, "star", "11100,11101,11102,11102", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        prompt->clear();
        grid().focusField(c.line, F::LCode);
        // The answer is queued before deleteLine because the delete asks for confirmation.
        if (c.action == "insert") grid().insertLine();
        else if (c.action == "delete") { prompt->answer(ui::Answer::Yes); grid().deleteLine(); }
        else if (c.action == "delete-no") { prompt->answer(ui::Answer::No); grid().deleteLine(); }
        else type("*");
        EXPECT_EQ(codes(), c.codes);
        EXPECT_EQ(prompt->lastText(), c.message);
        // Inserting and deleting never change the count of 20 lines.
        EXPECT_EQ(int(grid().lines().size()), 20);
    }
    EXPECT_EQ(grid().lines()[2].flgX, 3);
    EXPECT_EQ(grid().lines()[3].flgX, 0);
    // Sub_No is renumbered 1 to 20 after the inserts and deletes.
    for (int k = 0; k < 20; ++k) EXPECT_EQ(grid().lines()[size_t(k)].SuB_No, k + 1);
    // A last line with a code: refused from any line.
    std::vector<TDenpyou3> full(20);
    full[19].RCode = "11100";
    grid().setLines(full);
    grid().focusField(3, F::LCode);
    grid().insertLine();
    EXPECT_EQ(prompt->lastText(), "これ以上の挿入は出来ません。");
}

}  // namespace

namespace {

TEST_F(DenpyoGridTest, FocusColourFontAndBudgetPopup)
{
    open(1);
    grid().focusField(1, F::LCode);
    // The edit with the focus gets a coloured base; the field it leaves goes back to white.
    EXPECT_EQ(grid().edit(1, F::LCode)->palette().color(QPalette::Base), QColor(250, 190, 211));
    grid().focusField(1, F::LAmt);
    EXPECT_EQ(grid().edit(1, F::LCode)->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(grid().edit(1, F::LAmt)->palette().color(QPalette::Base), QColor(250, 190, 211));

    // The small-font box changes name and description fields to 8 points and leaves amounts alone;
    // unchecking sets 11 points.
    screen->smallBox()->setChecked(true);
    EXPECT_EQ(grid().edit(3, F::LKamoku)->font().pointSize(), 8);
    EXPECT_EQ(grid().edit(3, F::T2)->font().pointSize(), 8);
    EXPECT_NE(grid().edit(3, F::LAmt)->font().pointSize(), 8);
    screen->smallBox()->setChecked(false);
    EXPECT_EQ(grid().edit(3, F::RHKamoku)->font().pointSize(), 11);
    // The tax classes' tooltip: one class a line, no stray carriage returns.
    EXPECT_TRUE(grid().edit(1, F::LTax)->toolTip().startsWith(QStringLiteral("0　非課税\n1　課　税\n2　免　税\n")));
    EXPECT_FALSE(grid().edit(1, F::RTax)->toolTip().contains(QLatin1Char('\r')));

    // 予算表示: the pop-up after the account choice, and on a double-click on the name.
    screen->budgetBox()->setChecked(true);
    QStringList shown;
    // Registers a handler that records the pop-up's keyCode and closes it with Esc; it is called
    // before each action because the pop-up is modal.
    auto answer = [&shown] {
        peltest::onModal<TInput_Work3>([&shown](TInput_Work3* p) {
            shown << p->keyCode;
            QTest::keyClick(p, Qt::Key_Escape);
        });
    };
    grid().focusField(1, F::LCode);
    answer();
    type("51100");
    key(Qt::Key_Return);
    // After the pop-up closes, the focus still goes on to the amount.
    EXPECT_EQ(at(), "1:LAmt");
    answer();
    QTest::mouseDClick(grid().edit(1, F::LKamoku), Qt::LeftButton);
    // The account choice and the double-click on the name each open the pop-up once, both for
    // 51100.
    EXPECT_EQ(shown, (QStringList{"51100", "51100"}));
}

}  // namespace
