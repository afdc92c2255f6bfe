// The budget pop-up and the recording-exception picker, driven headless.
#include "JournalFixture.h"
#include "common/widgets/Modal.h"

#include "controls/TLibGrid.h"
#include "journal/RecordingExceptions.h"
#include "journal/ui/TInput_Work3.h"
#include "journal/ui/Tsyohizeiset.h"
#include "platform/db/Dataset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>

using namespace pel;
using namespace pel::journal;
using namespace journaltest;

namespace {

// One journal line for storeJournal: debit code, credit code, one amount for both sides, and a
// department that may be a null QVariant.
struct Line {
    const char* lcode;
    const char* rcode;
    int amount;
    QVariant dept;
};

// Replaces the whole of denpyou1 with one single-line voucher per Line, numbered 1, 2, 3 in the
// order given.
void storeJournal(db::Database& aaa, const std::vector<Line>& lines)
{
    aaa.exec(QStringLiteral("DELETE FROM denpyou1"));
    int sno = 0;
    for (const Line& l : lines)
        aaa.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, Lcode, Rcode, Lkingaku, Rkingaku, FlgT) "
                                "VALUES (?, 1, ?, ?, ?, ?, ?)"),
                 {++sno, QString::fromLatin1(l.lcode), QString::fromLatin1(l.rcode), l.amount, l.amount, l.dept});
}

}  // namespace

// Gives the dialog tests JournalTest's data folder with the chart loaded.
class TInput_Work3Test : public JournalTest {};

TEST_F(TInput_Work3Test, FiguresAndCaptions)
{
    struct Case {
        const char* name;
        int bumon;
        const char* code;
        std::vector<Line> lines;
        QString kamoku, bumonLabel;
        QStringList captions, amounts;
    };
    // Caption sets for the two layouts: budget, executed and difference, or opening balance,
    // change and total.
    const QStringList budget{"予　　　算", "執　行　額", "差　　　異"};
    const QStringList balance{"期首繰越", "増 減 額", "残高合計"};
    // The first case gives 1,000,000 opening + 300,000 − 100,000 = 200,000 change and a total of
    // 1,200,000, and the 99 of department 3 is ignored. The department-0 case counts only the
    // 7,000 line, not the NULL or department-2 lines, and 50,000 − 7,000 = 43,000.
    const Case cases[] = {
        {"debit balance-sheet account: debit 300000, credit 100000", 2, "11100",
         {{"11100", "41100", 300000, 2}, {"51100", "11100", 100000, 2}, {"11100", "41100", 99, 3}},
         "11100 現金", "  2 高等学校", balance, {"1,000,000", "200,000", "1,200,000"}},
        {"credit account: credit 500000, debit 20000", 2, "41100",
         {{"11100", "41100", 500000, 2}, {"41100", "11100", 20000, 2}},
         "41100 授業料収入", "  2 高等学校", budget, {"2,000,000", "480,000", "1,520,000"}},
        {"balance-sheet account gone down by 200000", 2, "11100", {{"51100", "11100", 200000, 2}},
         "11100 現金", "  2 高等学校", balance, {"1,000,000", "-200,000", "800,000"}},
        {"revenue budget 2000000, executed 1500000", 2, "41100", {{"11100", "41100", 1500000, 2}},
         "41100 授業料収入", "  2 高等学校", budget, {"2,000,000", "1,500,000", "500,000"}},
        {"department 0 counts only lines of department 0", 0, "52100",
         {{"52100", "11100", 7000, 0}, {"52100", "11100", 5, QVariant()}, {"52100", "11100", 900, 2}},
         "52100 消耗品費", "  0 法人", budget, {"50,000", "7,000", "43,000"}},
        {"no chart row: budget captions, no name, zeros", 3, "11100", {{"11100", "41100", 10, 3}},
         "11100 ", "  3 中学校", budget, {"0", "0", "0"}},
    };
    // One dialog serves all cases; before each show, BumonNo and keyCode are set and that case's
    // journal is stored.
    TInput_Work3 dlg(nullptr, &aaa);
    EXPECT_EQ(dlg.windowTitle(), "予算・累計額等の情報");
    EXPECT_EQ(dlg.size(), QSize(510, 310));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeJournal(aaa, c.lines);
        dlg.BumonNo = c.bumon;
        dlg.keyCode = c.code;
        dlg.show();
        EXPECT_EQ(dlg.kamokuText(), c.kamoku);
        EXPECT_EQ(dlg.bumonText(), c.bumonLabel);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dlg.captionText(i), c.captions[i]);
            EXPECT_EQ(dlg.amountText(i), c.amounts[i]);
        }
        // Space closes the dialog, so each case starts with it hidden.
        QTest::keyClick(&dlg, Qt::Key_Space);
        EXPECT_FALSE(dlg.isVisible());
    }
}

class TsyohizeisetTest : public JournalTest {};

TEST_F(TsyohizeisetTest, SeedsNineRowsOnce)
{
    // The seed returns true only when it filled the table; the second call returns false and the
    // count stays 9.
    EXPECT_TRUE(seedRecordingExceptions(aaa));
    EXPECT_FALSE(seedRecordingExceptions(aaa));
    EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM syohizeiset"), 9);
    EXPECT_EQ(recordingExceptionName(aaa, 1), "３万円未満の公共交通");
    EXPECT_EQ(recordingExceptionName(aaa, 9), "従業員等の出張旅費等");
    // Id 0 has no row and gives an empty name.
    EXPECT_EQ(recordingExceptionName(aaa, 0), "");

    // A table with any row stays as it is.
    aaa.exec(QStringLiteral("DELETE FROM syohizeiset WHERE SkisaiID <> 4"));
    Tsyohizeiset dlg(nullptr, &aaa);
    dlg.show();
    EXPECT_EQ(count(aaa, "SELECT COUNT(*) FROM syohizeiset"), 1);
    EXPECT_EQ(dlg.grid()->cellText(0, 1).trimmed(), "質物の取得");
    // Registering returns the current row's SkisaiID, here 4 from the one remaining row.
    dlg.registerButton()->click();
    EXPECT_EQ(dlg.gFlgX, 4);
}

TEST_F(TsyohizeisetTest, ChoosingAndClosing)
{
    Tsyohizeiset dlg(nullptr, &aaa);
    EXPECT_EQ(dlg.windowTitle(), "syohizeiset");

    // Each case makes a row current and closes the dialog one way. A choice gives the row index +
    // 1 (row 2 gives 3, row 6 gives 7), and the close button gives 0.
    struct Case {
        const char* name;
        int row;  // grid row made current
        std::function<void(Tsyohizeiset&, int)> act;
        int expected;
    };
    const Case cases[] = {
        {"伝票に登録", 2, [](Tsyohizeiset& d, int) { d.registerButton()->click(); }, 3},
        {"double-click on a row", 6,
         [](Tsyohizeiset& d, int row) {
             auto* g = d.grid();
             const QRect r = g->visualRect(g->model()->index(row, 0));
             // The single click makes that row current before the double-click chooses it.
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
             QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
         },
         7},
        {"close button after a choice", 8, [](Tsyohizeiset& d, int) { d.closeButton()->click(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg.show();
        ASSERT_EQ(count(aaa, "SELECT COUNT(*) FROM syohizeiset"), 9);
        // Set to 5 beforehand so that every expected value shows the dialog overwrote it.
        dlg.gFlgX = 5;
        dlg.grid()->setCurrentIndex(dlg.grid()->model()->index(c.row, 1));
        c.act(dlg, c.row);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.gFlgX, c.expected);
        // The table is closed however the dialog is left.
        EXPECT_FALSE(dlg.table()->isActive());
    }
}

TEST_F(TsyohizeisetTest, NamesCanBeChanged)
{
    Tsyohizeiset dlg(nullptr, &aaa);
    dlg.show();
    dlg.activateWindow();
    // The key events go to the focus widget, so the dialog must be active first.
    ASSERT_TRUE(peltest::waitActive(&dlg));
    auto* g = dlg.grid();
    g->setFocus();
    g->setCurrentIndex(g->model()->index(1, 1));
    // The first key opens the cell editor with it; the rest go to the editor.
    for (QChar c : QStringLiteral("jouseiken")) {
        // A letter's Qt key code is its upper-case Unicode value, while the event text carries the
        // lower-case letter typed.
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    // Enter on the last column went on to the next row, which wrote the name: nothing is asked.
    dlg.closeButton()->click();
    // The name was already written, so closing asks nothing.
    EXPECT_EQ(prompt->texts(), QStringList{});
    EXPECT_EQ(recordingExceptionName(aaa, 2), "jouseiken");

    // A name still being typed is not written unasked: the close asks, いいえ drops it.
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    g->setFocus();
    g->setCurrentIndex(g->model()->index(2, 1));
    for (QChar c : QStringLiteral("kobutsu")) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    // The scripted answer to the save question is No.
    prompt->answer(pel::ui::Answer::No);
    dlg.closeButton()->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(prompt->texts(), QStringList{pel::controls::kMsgAskSave});
    // Row 3 keeps its seeded name.
    EXPECT_EQ(recordingExceptionName(aaa, 3), "古物の購入");
}
