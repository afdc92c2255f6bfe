// A whole voucher typed with keys only, as a new user would, with the pickers that open on the way
// answered by keys too.
#include "EntryFixture.h"
#include "core/startup/Today.h"

#include "common/widgets/Modal.h"
#include "journal/VoucherWrite.h"
#include "journal/ui/TWKTBL.h"
#include "journal/ui/Ttekiyou.h"
#include "masters/ui/TBumon_SEL.h"
#include "masters/ui/Thojo_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace pel;
using namespace pel::journal;
using namespace entrytest;
using F = DenpyoGrid;

namespace {

class TInput3Typed : public EntryTest {
protected:
    // Lines 1–3 as the walk-through types them; one series adds the department field.
    void typeVoucher(bool oneSeries)
    {
        const QDate today = pel::core::today();
        EXPECT_EQ(screen->yearField()->text(), QString::number(today.year()));
        EXPECT_EQ(screen->dayField()->text(), QString::number(today.day()));
        // The voucher date: a day of this fiscal year.
        screen->yearField()->setText("2024");
        screen->monthField()->setText("6");
        screen->dayField()->setText("15");
        ASSERT_EQ(at(), "day");
        key(Qt::Key_Return);
        ASSERT_EQ(at(), "1:LCode");

        // The first digits of an expense account: the account picker on the nearest code.
        type("521");
        peltest::onModal<masters::Tkamoku_SEL>([](masters::Tkamoku_SEL* p) {
            EXPECT_EQ(p->Table1.value("code").toString(), "52100");
            QTest::keyClick(p->DBGrid1, Qt::Key_Return);
        });
        key(Qt::Key_Return);
        EXPECT_EQ(grid().edit(1, F::LKamoku)->text(), "消耗品費");
        ASSERT_EQ(at(), "1:LAmt");
        type("12/");
        key(Qt::Key_Return);
        EXPECT_EQ(grid().lines()[0].Lkingaku, "12000");
        EXPECT_EQ(grid().edit(1, F::LTax)->text(), "1");
        EXPECT_EQ(grid().edit(1, F::LCap)->text(), "課税");
        ASSERT_EQ(at(), "1:LTax");
        key(Qt::Key_Return);
        ASSERT_EQ(at(), "1:RCode");
        EXPECT_EQ(grid().edit(1, F::LAmt)->text(), "12,000");
        type("11100");
        key(Qt::Key_Return);
        ASSERT_EQ(at(), "1:RAmt");
        key(Qt::Key_Return);  // empty: takes the debit amount
        EXPECT_EQ(grid().lines()[0].Rkingaku, "12000");
        ASSERT_EQ(at(), "1:T1");
        peltest::onModal<Ttekiyou>([](Ttekiyou* d) {
            d->list()->setFocus();
            QTest::keyClick(d->list(), Qt::Key_Down);
            QTest::keyClick(d->list(), Qt::Key_Return);
        });
        key(Qt::Key_Return);
        EXPECT_EQ(grid().edit(1, F::T1)->text(), "文具");
        ASSERT_EQ(at(), "1:T2");
        key(Qt::Key_Return);
        if (oneSeries) {
            ASSERT_EQ(at(), "1:Dept");
            EXPECT_EQ(grid().edit(1, F::Dept)->text(), "2");  // the current department
            key(Qt::Key_Return);
        }
        ASSERT_EQ(at(), "2:LCode");

        // Line 2: an account with sub-accounts.
        type("11200");
        key(Qt::Key_Return);
        ASSERT_EQ(at(), "2:LHCode");
        peltest::onModal<masters::Thojo_SEL>([](masters::Thojo_SEL* p) {
            QTest::keyClick(p->DBGrid1, Qt::Key_Down);
            QTest::keyClick(p->DBGrid1, Qt::Key_Return);
        });
        key(Qt::Key_Return);
        EXPECT_EQ(grid().edit(2, F::LHKamoku)->text(), "地方銀行");
        ASSERT_EQ(at(), "2:LAmt");
        type("5000");
        key(Qt::Key_Return);  // no default tax class: straight to the credit account
        ASSERT_EQ(at(), "2:RCode");
        type("41100");
        key(Qt::Key_Return);
        key(Qt::Key_Return);  // 5000 again; 授業料's default class 0
        ASSERT_EQ(at(), "2:RTax");
        EXPECT_EQ(grid().edit(2, F::RCap)->text(), "非課税");
        key(Qt::Key_Return);
        type("授業料");
        key(Qt::Key_Return);
        key(Qt::Key_Return);
        if (oneSeries) {
            // The department typed: empty opens the picker.
            QTest::keySequence(focus(), QKeySequence::SelectAll);
            QTest::keyClick(focus(), Qt::Key_Delete);
            peltest::onModal<masters::TBumon_SEL>([](masters::TBumon_SEL* p) {
                p->Table1.findKey({3});
                QTest::keyClick(p->DBGrid1, Qt::Key_Return);
            });
            key(Qt::Key_Return);
            EXPECT_EQ(grid().edit(2, F::DeptName)->text(), "中学校");
        }
        ASSERT_EQ(at(), "3:LCode");
        type("*");
        ASSERT_EQ(at(), "3:T1");
        EXPECT_EQ(screen->debitTotal()->text().trimmed(), "22,000");
        EXPECT_EQ(screen->difference()->text().trimmed(), "0");
    }
};

TEST_F(TInput3Typed, TypedByKeysPerDepartment)
{
    open(1, 2);
    EXPECT_TRUE(screen->deptSelector()->isVisible());
    EXPECT_EQ(screen->deptSelector()->currentText(), " 2 高等学校");
    EXPECT_EQ(screen->numberField()->text(), "20001");
    EXPECT_EQ(screen->modeLabel()->text(), "新規登録モード");
    typeVoucher(false);
    QTest::keyClick(focus(), Qt::Key_F7);
    EXPECT_EQ(prompt->texts(), QStringList{});
    EXPECT_EQ(rows(aaa, "SELECT Sub_No, hizuke, Lcode, LHcode, Lkingaku, LflgS, Rcode, Rkingaku, RflgS, tekiyou1, FlgT "
                        "FROM denpyou1 WHERE SNo = 20001 ORDER BY Sub_No"),
              (QStringList{"1|2024-06-15|52100|-|12000|1|11100|12000|-|文具|2",
                           "2|2024-06-15|11200|002|5000|-|41100|5000|0|授業料|2",
                           "3|2024-06-15|11200|002|5000|-|41100|5000|0|授業料|2"}));
    EXPECT_TRUE(screen->writtenLabel()->isVisible());
    EXPECT_EQ(screen->numberField()->text(), "20002");
    EXPECT_EQ(screen->dayField()->text(), "15");
    EXPECT_EQ(screen->monthField()->text(), "6");
    EXPECT_EQ(grid().lines()[0].LCode, "");
    // 書込完了 stays until the day field is left.
    screen->dayField()->setFocus();
    grid().focusField(1, F::LCode);
    EXPECT_FALSE(screen->writtenLabel()->isVisible());
    // What was used is learned.
    EXPECT_EQ(rows(www, "SELECT DISTINCT code1 FROM WKTBL0 ORDER BY code1"), (QStringList{"11200", "52100"}));
}

TEST_F(TInput3Typed, TypedByKeysOneSeriesWithDepartments)
{
    open(0, 2);
    EXPECT_FALSE(screen->deptSelector()->isVisible());
    typeVoucher(true);
    // Line 3 copied line 2, department 3 included; a total department and an unknown code are
    // refused in the department field.
    ASSERT_EQ(at(), "3:T1");
    grid().focusField(3, F::Dept);
    QTest::keySequence(focus(), QKeySequence::SelectAll);
    type("4");
    key(Qt::Key_Return);
    EXPECT_EQ(prompt->lastText(), "ここは入力部門ではないので、選択できません。");
    EXPECT_EQ(at(), "3:Dept");
    EXPECT_EQ(grid().edit(3, F::Dept)->text(), "");
    type("7");
    key(Qt::Key_Return);
    EXPECT_EQ(prompt->lastText(), "該当する部門がありません。");
    EXPECT_EQ(at(), "3:Dept");
    type("1");
    key(Qt::Key_Return);
    EXPECT_EQ(at(), "4:LCode");
    QTest::keyClick(focus(), Qt::Key_F7);
    EXPECT_EQ(rows(aaa, "SELECT Sub_No, FlgT FROM denpyou1 ORDER BY Sub_No"), (QStringList{"1|2", "2|3", "3|1"}));
    EXPECT_EQ(screen->numberField()->text(), "2");
}

// Dates typed as a clerk types them: whenever the cursor arrives in 年, 月 or 日 (by Enter, after
// a write, back by Shift+Tab) the field's text is selected, so the digits replace what it showed.
// The fields start as in December (two-digit month and day), where appended digits would be
// refused at the field's length and the voucher stored under the old date without a word. In
// `keys` "<" is Shift+Tab and "\n" Enter; every voucher is one line typed after its date.
TEST_F(TInput3Typed, TypedDatesReplaceWhatTheFieldsShowed)
{
    open(1, 2);
    screen->yearField()->setText("2025");
    screen->monthField()->setText("12");
    screen->dayField()->setText("14");
    struct Row {
        const char* name;
        const char* keys;
        int sno;
        const char* stored;
        QStringList said;
    };
    const QString nextYear = kMsgNextYearVoucher.arg("2025/04/01", "2025/03/31");
    const Row cases[] = {
        {"year, month and day by Enter", "<<2024\n05\n10\n", 20001, "2024-05-10", {}},
        {"the day after a write", "11\n", 20002, "2024-05-11", {}},
        {"after the year's last day: stored, and the clerk is told", "<<2025\n04\n01\n", 20003, "2025-04-01",
         {nextYear}},
    };
    for (const Row& r : cases) {
        SCOPED_TRACE(r.name);
        prompt->clear();
        ASSERT_EQ(at(), "day");
        for (const QChar ch : QString::fromUtf8(r.keys)) {
            if (ch == QLatin1Char('<')) key(Qt::Key_Backtab);
            else if (ch == QLatin1Char('\n')) key(Qt::Key_Return);
            else type(ch);
        }
        ASSERT_EQ(at(), "1:LCode");
        type("52100");
        key(Qt::Key_Return);
        type("1000");
        key(Qt::Key_Return);
        key(Qt::Key_Return);  // the tax class as proposed
        type("11100");
        key(Qt::Key_Return);
        key(Qt::Key_Return);  // the debit amount
        key(Qt::Key_F7);
        EXPECT_EQ(prompt->texts(), r.said);
        EXPECT_EQ(rows(aaa, "SELECT DISTINCT hizuke FROM denpyou1 WHERE SNo = ?", {r.sno}), QStringList{r.stored});
    }
    EXPECT_EQ(rows(aaa, "SELECT COUNT(*) FROM denpyou1"), QStringList{"3"});
}

}  // namespace
