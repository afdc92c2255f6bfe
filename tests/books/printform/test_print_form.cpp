// 試算表印刷 driven as a user would: options restored and kept in row 202, the buttons per view,
// a bad row pitch stopped before the preview, and a print reaching the preview.
#include "books/TrialBalance.h"
#include "books/ui/Tshisanhyou1PForm.h"
#include "books/ui/Tshisanhyou_CHK.h"
#include "books/ui/Tshisanhyou1.h"

#include "common/TempDir.h"
#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace pel::books;
using pel::core::ScopedDM;

namespace {

// Fixture for the print-options form and the trial-balance screens. It uses a throwaway data
// module, a scripted prompt that records messages instead of showing them, and a preview runner
// that records what would have been previewed.
class PrintForm : public ::testing::Test {
protected:
    // Order matters here: the data path must be set before DataPath() and the work tables must
    // exist before rows go in. The prompt and preview hooks are swapped in before any form is
    // built.
    void SetUp() override
    {
        // The data module lives under the temp directory. tmp is declared before dm, so dm is
        // destroyed first and the directory outlives every handle into it.
        dm = std::make_unique<ScopedDM>(tmp.path());
        (*dm)->state().DataPathName = QStringLiteral("2024");
        (*dm)->state().WorkPath.clear();
        (*dm)->DataPath();
        // regist() later reads the Regist table through HM, so the head master is built here
        // rather than per test.
        pel::schema::MkheadM((*dm)->HM());
        auto& www = (*dm)->WWW();
        for (const char* t : {"kamoku", "kamoku2", "hojokamoku", "head"})
            www.createTable(pel::schema::table(pel::schema::Folder::Work, QString::fromLatin1(t)));
        pel::engine::recreateWTBL7(www);
        www.exec(QStringLiteral("INSERT INTO head (\"法人名\", \"自期日\", \"至期日\") VALUES ('テスト学園', '2024-04-01', '2025-03-31')"));
        // 授業料 with a credit of 2,500 is the one account every test can rely on; the print test
        // looks for its name on the first preview page.
        www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, \"予算\", \"前残高\", \"借方\", "
                                "\"貸方\", \"残高合計\") VALUES ('04100', '授業料', 0, 2, 1, 3000, 0, 0, 2500, 2500)"));
        prompt = std::make_shared<pel::ui::ScriptedPrompt>();
        // install returns the backend it replaces; TearDown puts it back so later tests see the
        // normal prompt.
        old = pel::ui::Prompt::install(prompt);
        // The lambda captures this, so TearDown clears the runner before the fixture is destroyed.
        // Every preview request appends its report key, which lets a test count previews.
        pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString& key) {
            previews << key;
            // Only the first page's text is kept; a document with no pages leaves lastPage as it
            // was.
            if (doc.pageCount() > 0) lastPage = doc.pageText(0);
        });
    }
    void TearDown() override
    {
        pel::core::print::setPreviewRunner(nullptr);
        pel::ui::Prompt::install(old);
    }
    // The column name is spliced with arg, so only fixed literal names are passed in. A missing
    // row or NULL value reads as 0 through QVariant::toInt.
    int regist(const char* col)
    {
        return (*dm)->HM().scalar(QStringLiteral("SELECT %1 FROM Regist WHERE ID = 202").arg(QLatin1String(col))).toInt();
    }

    peltest::TempDir tmp;
    std::unique_ptr<ScopedDM> dm;
    std::shared_ptr<pel::ui::ScriptedPrompt> prompt;
    std::shared_ptr<pel::ui::PromptBackend> old;
    QStringList previews;
    QString lastPage;
};

}  // namespace

// The options are written to row 202 even when the form is closed with reject, and a new form on
// the same data module reads them back.
TEST_F(PrintForm, ClosingWithoutPrintingKeepsTheOptions)
{
    {
        Tshisanhyou1PForm f;
        // RG3 picks the view before show(); view() reports it back afterwards.
        f.RG3 = 2;
        f.show();
        EXPECT_EQ(f.view(), 2);
        // The fund statement offers print A only.
        EXPECT_FALSE(f.Button2->isVisible());
        EXPECT_FALSE(f.Button3->isVisible());
        // "大科目の0円" only while zero rows are not printed.
        EXPECT_TRUE(f.options()->control(QStringLiteral("RadioGroup1B"))->isVisible());
        // Choosing the first RadioGroup1 entry hides RadioGroup1B at once, without reopening the
        // form.
        f.options()->radio(QStringLiteral("RadioGroup1"), 0)->click();
        EXPECT_FALSE(f.options()->control(QStringLiteral("RadioGroup1B"))->isVisible());
        f.options()->radio(QStringLiteral("RadioGroup4"), 0)->click();
        f.options()->edit(QStringLiteral("Edit1"))->setText(QStringLiteral("7"));
        f.options()->edit(QStringLiteral("Edit4"))->setText(QString());
        // reject() is the path with no printing; leaving the block destroys the form before row
        // 202 is read.
        f.reject();
    }
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_EQ(regist("P1"), 0);
    EXPECT_EQ(regist("P4"), 0);
    EXPECT_EQ(regist("P7"), 1);

    // The second form is set to view 0 so that Button2 is shown, unlike view 2 above.
    Tshisanhyou1PForm again;
    again.RG3 = 0;
    again.show();
    EXPECT_TRUE(again.Button2->isVisible());
    EXPECT_EQ(again.options()->index(QStringLiteral("RadioGroup4")), 0);
    EXPECT_EQ(again.options()->text(QStringLiteral("Edit1")), QStringLiteral("7"));
    EXPECT_EQ(again.options()->text(QStringLiteral("Edit4")), QStringLiteral("15"));  // empty S4 keeps design
    again.reject();
}

// One valid print reaches the preview, and a second print with a non-numeric row pitch is stopped
// with a message.
TEST_F(PrintForm, PrintsIntoThePreviewOrStopsOnABadNumber)
{
    Tshisanhyou1PForm f;
    f.RG3 = 1;
    f.show();
    f.options()->edit(QStringLiteral("Edit4"))->setText(QStringLiteral("15"));
    // A real mouse event goes through the button's click handling rather than calling the slot
    // directly.
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    // View 1 prints under the report key frxReport7B, and only once.
    ASSERT_EQ(previews, QStringList{QStringLiteral("frxReport7B")});
    EXPECT_TRUE(lastPage.contains(QStringLiteral("試算表（事業活動収支計算書）"))) << lastPage.toStdString();
    EXPECT_TRUE(lastPage.contains(QStringLiteral("授業料")));
    EXPECT_TRUE(lastPage.contains(QStringLiteral("テスト学園")));
    EXPECT_EQ(f.options()->text(QStringLiteral("Edit4")), QStringLiteral("15"));
    EXPECT_TRUE(prompt->texts().isEmpty());

    // With "a" in Edit1 the click ends at validation: previews stays at one entry and exactly one
    // message quotes the bad text.
    f.options()->edit(QStringLiteral("Edit1"))->setText(QStringLiteral("a"));
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    EXPECT_EQ(previews.size(), 1);
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("「a」は正しい数値ではありません。")});
    f.reject();
}

// In kamoku, 04200 holds 300 against 250 in kamoku2, and X1 has no kamoku2 row. The grid lists
// 04100 and 04200, and X1 is reported by name instead.
TEST_F(PrintForm, CheckListHidesAgreeingRowsAndNamesUncheckableCodes)
{
    auto& www = (*dm)->WWW();
    www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, \"借方\", \"貸方\") VALUES "
                            "('04200', '手数料', 0, 2, 1, 0, 300), ('X1', '英字', 0, 2, 1, 0, 1)"));
    www.exec(QStringLiteral("INSERT INTO kamoku2 (SNo, code, \"科目名\", FlgA, FlgB, FlgC, \"借方\", \"貸方\") VALUES "
                            "(1, '04100', '授業料収入', 0, 2, 1, 0, 2500), (2, '04200', '手数料収入', 0, 2, 1, 0, 250)"));
    // The check runs while the screen is built, so the message is already recorded before any
    // click.
    pel::books::Tshisanhyou_CHK chk(www);
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("点検できない科目コードがあります：X1")});
    EXPECT_EQ(chk.grid()->rowCount(), 2);
    chk.CheckBox1->click();
    // Hiding agreeing rows leaves only 04200. Its difference, 300 − 250 = 50, shows in column 7.
    ASSERT_EQ(chk.grid()->rowCount(), 1);
    EXPECT_EQ(chk.grid()->item(0, 1)->text(), QStringLiteral("手数料"));
    EXPECT_EQ(chk.grid()->item(0, 7)->text(), QStringLiteral("50"));
    chk.CheckBox1->click();
    EXPECT_EQ(chk.grid()->rowCount(), 2);
}

// 01100 at 1,000 against 05900 at 999 leaves the two sides apart by one, so both mismatch messages
// appear on opening.
TEST_F(PrintForm, TrialBalanceChecksOnOpeningAndAfterThePeriodChange)
{
    auto& www = (*dm)->WWW();
    www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgG, \"前残高\", \"残高合計\", \"差異\") VALUES "
                            "('01100', '繰越収支差額', 3, 1, 1, 110, 0, 1000, 0), ('05900', '繰越収支差額', 3, 2, 1, 111, 0, 999, 0), "
                            "('01010', '普通預金', 0, 1, 0, NULL, 500, 0, 0), ('01020', '小口現金', 0, 1, 0, NULL, 0, 0, 0), "
                            "('01030', '仮払金', 0, 1, 0, 130, 70, 0, 5)"));
    www.exec(QStringLiteral("INSERT INTO kamoku2 (SNo, code, \"科目名\", FlgA, FlgB, FlgC, \"残高合計\") VALUES "
                            "(1, '04100', '授業料収入', 0, 2, 1, 2500)"));
    int periodRuns = 0;
    // The period-change hook is static, so it is reset at the end of the test to keep it from
    // reaching other tests.
    Tshisanhyou1::setPeriodChange([&](QWidget*) { ++periodRuns; });
    {
        Tshisanhyou1 s;
        s.show();
        const QStringList both{QStringLiteral("B/SとP/Lの画面下部の金額が一致していませんので、調べてください。"),
                               QStringLiteral("資金収支計算書の画面下部の金額が一致していませんので、調べてください。")};
        EXPECT_EQ(prompt->texts(), both);
        EXPECT_EQ(s.Edit1->text(), QStringLiteral("1,000"));
        EXPECT_EQ(s.Edit2->text(), QStringLiteral("999"));
        // Tab 2 relabels the totals as 借方合計 and refills both edits from that tab's figures.
        s.PageControl1->setCurrentIndex(2);
        EXPECT_EQ(s.Label2->text(), QStringLiteral("借方合計"));
        EXPECT_EQ(s.Edit1->text(), QStringLiteral("0"));
        EXPECT_EQ(s.Edit2->text(), QStringLiteral("2,500"));

        // The prompt is cleared so the messages after the period change are counted on their own.
        prompt->clear();
        s.BtnPeriod->click();
        EXPECT_EQ(periodRuns, 1);
        EXPECT_EQ(prompt->texts(), both);

        // Carried amounts of the 130 line show blank, and the work chart is not written for it.
        EXPECT_TRUE(www.scalar(pel::books::onShownChart(
                                   www, QStringLiteral("SELECT \"前残高\" FROM kamoku WHERE code = '01030'")))
                        .isNull());
        EXPECT_FALSE(www.scalar(QStringLiteral("SELECT \"前残高\" FROM kamoku WHERE code = '01030'")).isNull());
        // "しない" on the balance-sheet tab keeps the row with a carried 500 and drops the all-zero row.
        s.PageControl1->setCurrentIndex(0);
        // Lists the codes in column 0 of the balance-sheet grid, in display order.
        auto codes = [&] {
            QStringList c;
            for (int r = 0; r < s.grid(0)->rowCount(); ++r) c << s.grid(0)->item(r, 0)->text();
            return c;
        };
        EXPECT_EQ(codes(), (QStringList{"01010", "01020", "01030", "01100"}));
        s.ZeroHide->click();
        EXPECT_EQ(codes(), (QStringList{"01010", "01100"}));
        // After hiding, row 1 is 01100, which is drawn in blue.
        EXPECT_EQ(s.grid(0)->item(1, 0)->foreground().color(), QColor(Qt::blue));
        s.reject();
    }
    Tshisanhyou1::setPeriodChange(nullptr);
}

TEST_F(PrintForm, TotalsButtonsFollowTheCurrentRow)
{
    auto& www = (*dm)->WWW();
    www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgD, \"残高合計\") VALUES "
                            "('01000', '現金預金', 3, 1, 0, NULL, 0), ('01010', '普通預金', 0, 1, 0, 1, 0), "
                            "('01020', '小口現金', 0, 1, 0, NULL, 0)"));
    QStringList opened;
    // Each hook records what would be opened, so the test can compare the calls made for each
    // selected row.
    Tshisanhyou1::setSubAccountTotals([&](QWidget*, const QString& code) { opened << "hojo " + code; });
    Tshisanhyou1::setDescriptionTotals(
        [&](QWidget*, const QString& code, const QString& name) { opened << "tekiyou " + code + " " + name; });
    Tshisanhyou1::setWageLedger([&](QWidget*) { opened << QStringLiteral("kintai"); });
    {
        Tshisanhyou1 s;
        s.show();
        // 01000 is a total with FlgA 3. 01010 has FlgD set and passes its own code to the
        // sub-account totals. 01020 has no FlgD and passes 00000.
        struct Row { int row; QStringList want; } rows[] = {
            {0, {"hojo 00000"}},                              // a total: nothing for descriptions
            {1, {"hojo 01010", "tekiyou 01010 普通預金"}},    // sub-accounts and a posting account
            {2, {"hojo 00000", "tekiyou 01020 小口現金"}},
        };
        for (const auto& r : rows) {
            // Cleared per row, so each expectation holds only the two clicks on that row.
            opened.clear();
            s.grid(0)->setCurrentCell(r.row, 0);
            s.BtnHojo->click();
            s.BtnTekiyou->click();
            EXPECT_EQ(opened, r.want) << r.row;
        }
        // The fund tab hides both buttons.
        s.PageControl1->setCurrentIndex(2);
        EXPECT_FALSE(s.BtnTekiyou->isVisible());
        s.PageControl1->setCurrentIndex(0);
        EXPECT_TRUE(s.BtnTekiyou->isVisible());

        EXPECT_FALSE(s.BtnKintai->isVisible());
        // A double-click on Label1 is what reveals BtnKintai.
        QTest::mouseDClick(s.Label1, Qt::LeftButton);
        EXPECT_TRUE(s.BtnKintai->isVisible());
        opened.clear();
        s.BtnKintai->click();
        EXPECT_EQ(opened, QStringList{QStringLiteral("kintai")});
        EXPECT_FALSE(s.Panel8->isEnabled());  // no help address installed
        s.reject();
    }
    // Resets all three static hooks so that no lambda capturing this test's locals outlives them.
    Tshisanhyou1::setSubAccountTotals(nullptr);
    Tshisanhyou1::setDescriptionTotals(nullptr);
    Tshisanhyou1::setWageLedger(nullptr);
}
