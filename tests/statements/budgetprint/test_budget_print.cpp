// 予算書印刷 on the budget fixture: the row filter over its options, every print read back from PDF,
// the filler rows and vertical labels of print Ａ', the comparison columns, the kept options and
// the screen opened from 予算設定 on the active tab's statement.
#include "BudgetYear.h"

#include "common/widgets/Modal.h"
#include "core/print/ui/PrintOptions.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/report/Report.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/budget/BudgetPrint.h"
#include "statements/kessan/ActivityStatement.h"
#include "statements/ui/StatementScreens.h"
#include "statements/ui/Tyosan.h"
#include "statements/ui/TyosanPForm.h"
#include "statements/ui/TyosanPForm2.h"
#include "statements/budget/RevisedBudgetPrint.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

using namespace budgettest;
using namespace pel::statements;
using peltest::onModal;

namespace {

class BudgetPrint : public BudgetYear {};

QStringList split(const char* s) { return QString::fromUtf8(s).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

}  // namespace

TEST_F(BudgetPrint, FilterKeepsTheRowsOfEachOptionAndKind)
{
    struct Case {
        const char* name;
        int item, zeroRows, majors, level;
        const char* codes;
    } cases[] = {
        {"all rows", BudgetActivity, 0, 0, 0,
         "40000 40100 41000 42000 43000 49000 50000 51000 51100 51200 51300 52000 52500 53000 54000 59000 59500 "
         "59800 59900 59910 59920 59930 59990"},
        // Zero rows left out: the zero major total 管理経費 stays while majors print; the reserve line
        // stays on its 当初予算; 基本金組入額合計 and the 111/112/992 lines stay although zero.
        {"zero rows, majors", BudgetActivity, 1, 0, 0,
         "40000 40100 41000 43000 49000 50000 51000 51100 52000 54000 59000 59500 59800 59900 59910 59920 59930 "
         "59990"},
        {"zero rows, no zero majors", BudgetActivity, 1, 1, 0,
         "40000 40100 41000 43000 49000 50000 51000 51100 52000 59000 59500 59800 59900 59910 59920 59930 59990"},
        // Next year compares 次年度予算: 補助金 has none either.
        {"zero rows, next year", BudgetActivityNext, 1, 1, 0,
         "40000 40100 41000 43000 49000 50000 51000 51100 52000 59000 59500 59800 59900 59910 59920 59930 59990"},
        {"without minor accounts", BudgetActivity, 0, 0, 1,
         "40000 40100 41000 42000 43000 49000 50000 51000 51100 51300 52000 52500 53000 54000 59000 59500 59800 "
         "59900 59910 59920 59930 59990"},
        // The level filter drops the reserve line's level, but the reserve line comes back after
        // the unbracketed "or".
        {"semi-major and up", BudgetActivity, 0, 0, 2, "40000 40100 49000 50000 54000 59000 59500 59900 59920"},
        {"majors and up, zero rows", BudgetActivity, 1, 1, 3, "40000 40100 49000 50000 59000 59500 59900 59920"},
        // The funds statement of this year adds its FlgG 112 line at every level; next year's does not.
        {"funds, majors and up", BudgetFunds, 0, 0, 3, "85 90 104 170 190"},
        {"funds next, majors and up", BudgetFundsNext, 0, 0, 3, "90 104 170 190"},
        {"funds, zero rows", BudgetFunds, 1, 1, 0, "10 30 80 85 90 104 105 110 111 120 150 170 190"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BudgetFilterOptions f{c.zeroRows, c.majors, c.level};
        const bool fundsChart = c.item == BudgetFunds || c.item == BudgetFundsNext;
        EXPECT_EQ(keys(budgetStatementSql(c.item, f), fundsChart ? "SNo" : "code"), split(c.codes));
    }
    // The reserve line with 当初予算 and no 予算 prints; with neither 当初予算 nor the comparison
    // amount it is left out.
    const auto reserve = [&](const char* set) {
        aaa().exec(QStringLiteral("UPDATE Mkamoku SET %1 WHERE B_ID = 2 AND code = '59500'").arg(QString::fromUtf8(set)));
        return keys(budgetStatementSql(BudgetActivity, {1, 0, 0})).contains(QStringLiteral("59500"));
    };
    EXPECT_TRUE(reserve("\"当初予算\" = 500, \"予算\" = 0"));
    EXPECT_FALSE(reserve("\"当初予算\" = 0, \"前年度予算\" = 0"));
    EXPECT_TRUE(reserve("\"前年度予算\" = 10"));
}

TEST_F(BudgetPrint, EveryPrintReadsBackAsExpected)
{
    TyosanPForm form;
    form.show();
    struct Case {
        const char* name;
        int item;
        bool (TyosanPForm::*print)();
        const char* key;
    } cases[] = {
        {"A0", BudgetActivity, &TyosanPForm::printA, "yosanPForm_frxReport1"},
        {"A1", BudgetFunds, &TyosanPForm::printA, "yosanPForm_frxReportCF"},
        {"A2", BudgetActivityNext, &TyosanPForm::printA, "yosanPForm_frxReport1"},
        {"A3", BudgetFundsNext, &TyosanPForm::printA, "yosanPForm_frxReportCF"},
        {"A4", BudgetPersonnel, &TyosanPForm::printA, "yosanPForm_frxReport4"},
        {"A5", BudgetPersonnelNext, &TyosanPForm::printA, "yosanPForm_frxReport4"},
        {"B0", BudgetActivity, &TyosanPForm::printB, "yosanPForm_frxReport3"},
        {"B1", BudgetFunds, &TyosanPForm::printB, "yosanPForm_frxReport3"},
        {"A'0", BudgetActivity, &TyosanPForm::printA2, "yosanPForm_frxReportPL2"},
        {"A'2", BudgetActivityNext, &TyosanPForm::printA2, "yosanPForm_frxReportPL2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.setStatement(c.item);
        // Item 2 with its notes; the others without.
        form.options()->setIndex(QStringLiteral("P10"), c.item == BudgetActivityNext ? 0 : 1);
        form.options()->setIndex(QStringLiteral("P7"), c.item == BudgetFunds ? 1 : 0);
        ASSERT_TRUE((form.*c.print)());
        EXPECT_EQ(previews.last(), QString::fromLatin1(c.key));
        expectText(QStringLiteral("yosanPForm_") + QString::fromUtf8(c.name).replace(QLatin1Char('\''), QLatin1Char('x')),
                   texts.last());
    }
    // pdftotext guesses the blanks of the spaced titles; the document holds them as printed.
    EXPECT_TRUE(docTexts[6].startsWith(QStringLiteral(" 事 業 活 動 収 支 予 算 書(案)\n"))) << docTexts[6].toStdString();
    EXPECT_TRUE(docTexts[7].startsWith(QStringLiteral(" 資 金 収 支 予 算 書\n"))) << docTexts[7].toStdString();
    // The personnel total is only the 計 line.
    EXPECT_TRUE(texts[4].contains(QStringLiteral("\n科 目\n本 務 教 員 2,500,000 2,500,000\n兼 務 教 員 0 0\n"
                                                 "計 2,500,000 2,500,000\n")));
    EXPECT_FALSE(texts[4].contains(QStringLiteral("教員人件費")));
}

TEST_F(BudgetPrint, HidingThePriorYearBlanksTheComparisonColumns)
{
    exportXlsx = true;
    TyosanPForm form;
    form.show();
    form.CheckBox1->setChecked(true);
    form.setStatement(BudgetActivity);
    ASSERT_TRUE(form.printA());
    // This year: the second and third columns are blank, in the summary too.
    EXPECT_TRUE(texts.last().contains(QStringLiteral("\n学生生徒等納付金 6,500,000\n")));
    EXPECT_TRUE(texts.last().contains(QStringLiteral("\n事業活動収入計 6,800,000\n事業活動支出計 3,430,000\n")));
    // The spreadsheet export holds the amounts as numbers (no shared-string cell).
    EXPECT_TRUE(sheets.last().contains(QRegularExpression(QStringLiteral("<c r=\"[A-Z]+[0-9]+\"( s=\"[0-9]+\")?><v>6500000</v>"))))
        << sheets.last().left(2000).toStdString();
    form.setStatement(BudgetActivityNext);
    ASSERT_TRUE(form.printA());
    // Next year: the statement's columns are blank, the summary keeps them.
    EXPECT_TRUE(texts.last().contains(QStringLiteral("\n学生生徒等納付金 6,600,000\n")));
    EXPECT_TRUE(texts.last().contains(QStringLiteral("\n事業活動収入計 6,900,000 6,800,000 100,000\n")));
    ASSERT_TRUE(form.printA2());
    EXPECT_TRUE(texts.last().contains(QStringLiteral("\n事業活動支出計 3,650,000 3,430,000 220,000\n")));
}

TEST_F(BudgetPrint, PrintTableHasFillerRowsAndVerticalLabels)
{
    TyosanPForm form;
    form.show();
    form.setStatement(BudgetActivity);
    ASSERT_TRUE(form.printA2());
    // Three accounts above 収入計: four filler rows; eight lines above 支出計: none.
    const auto rows = www().rows(QStringLiteral("SELECT code, FlgA FROM \"$$wk\" ORDER BY ID"));
    QStringList order;
    for (const auto& r : rows) order << (r.value(1).toInt() == -1 ? QStringLiteral("-") : r.value(0).toString());
    EXPECT_EQ(order.mid(0, 10), split("40000 40100 41000 42000 43000 - - - - 49000"));
    EXPECT_EQ(order.mid(10, 11), split("50000 51000 51100 51200 51300 52000 52500 53000 54000 59000 59500"));
    // The six-character section name runs down from the third row: two blanks first, the first
    // on the hidden heading row.
    const VerticalLabelMap labels = verticalLabelsOf(www(), kActivityPrintTable);
    QString column;
    for (qint64 id = 1; id <= 9; ++id) column += labels.value(id).first.isEmpty() ? QStringLiteral("・") : labels.value(id).first;
    EXPECT_EQ(column, QStringLiteral("　　事業活動収支・"));
}

TEST_F(BudgetPrint, PageNumbersNamesAndPageBreaks)
{
    TyosanPForm form;
    form.show();
    form.setStatement(BudgetFunds);
    form.options()->setIndex(QStringLiteral("P9"), 0);  // page numbers
    form.options()->setText(QStringLiteral("StartPage"), QStringLiteral("3"));
    form.options()->setIndex(QStringLiteral("P12"), 1);  // no department name
    form.options()->setIndex(QStringLiteral("P6"), 0);   // the print date
    form.DateTimePicker1->setDate(QDate(2025, 2, 14));
    ASSERT_TRUE(form.printA());
    EXPECT_EQ(pageCounts.last(), 1);
    EXPECT_TRUE(docTexts.last().contains(QStringLiteral("\n- 3 -"))) << docTexts.last().toStdString();
    EXPECT_TRUE(texts.last().contains(QStringLiteral("2025/02/14")));
    EXPECT_FALSE(texts.last().contains(QStringLiteral("高等学校")));
    // "改ページ(資金収支)": receipts and payments on pages of their own, numbered on.
    form.options()->setIndex(QStringLiteral("P5"), 0);
    ASSERT_TRUE(form.printA());
    EXPECT_EQ(pageCounts.last(), 2);
    EXPECT_TRUE(docTexts.last().contains(QStringLiteral("\n- 4 -")));
    // The activity statement ignores it.
    form.setStatement(BudgetActivity);
    ASSERT_TRUE(form.printA());
    EXPECT_EQ(pageCounts.last(), 1);
}

TEST_F(BudgetPrint, NumbersThatAreNoNumbers)
{
    pel::ui::ScopedScript script;
    TyosanPForm form;
    form.show();
    form.options()->setText(QStringLiteral("S1"), QStringLiteral("a"));
    EXPECT_FALSE(form.printA());
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("「a」は正しい数値ではありません。")});
    EXPECT_TRUE(previews.isEmpty());
    // A left margin that is no number prints with 0 mm.
    pel::core::print::OptionValues o(budgetPrintOptions());
    o.setText(QStringLiteral("S4"), QStringLiteral("x"));
    auto job = setupBudgetPrintA({BudgetFunds, false, QDate(2025, 1, 1)}, o, tdm());
    ASSERT_TRUE(job);
    EXPECT_EQ(job->report->page(QStringLiteral("page1"))->leftMargin, 0);
    // A font size that is no number stops print Ａ' before $$wk is written.
    o.setText(QStringLiteral("S2"), QStringLiteral("9.5"));
    EXPECT_THROW(setupBudgetPrintA2({BudgetActivity, false, {}}, o, tdm()), pel::core::print::NotANumber);
    EXPECT_FALSE(www().tableExists(QStringLiteral("$$wk")));
}

TEST_F(BudgetPrint, OptionsAreKeptInRow203AndShownAtTheNextOpening)
{
    {
        TyosanPForm form;
        form.show();
        EXPECT_EQ(form.options()->index(QStringLiteral("P6")), -1);  // no print-date choice at first
        EXPECT_FALSE(form.options()->control(QStringLiteral("P3"))->isVisible());
        form.options()->setIndex(QStringLiteral("P1"), 1);
        form.options()->radio(QStringLiteral("P1"), 1)->click();
        EXPECT_TRUE(form.options()->control(QStringLiteral("P3"))->isVisible());
        form.options()->setIndex(QStringLiteral("P13"), 1);
        form.options()->setText(QStringLiteral("S1"), QStringLiteral("6"));
        form.options()->setText(QStringLiteral("S4"), QString());
        form.reject();
    }
    EXPECT_EQ(tdm().HM().rows("SELECT P1, P13, S1, S4 FROM Regist WHERE ID = 203"),
              (QList<QVariantList>{{1, 1, "6", ""}}));
    TyosanPForm again;
    again.show();
    EXPECT_EQ(again.options()->index(QStringLiteral("P1")), 1);
    EXPECT_EQ(again.options()->index(QStringLiteral("P13")), 1);
    EXPECT_EQ(again.options()->text(QStringLiteral("S1")), QStringLiteral("6"));
    EXPECT_EQ(again.options()->text(QStringLiteral("S4")), QString());  // an empty slot leaves the edit empty
    EXPECT_TRUE(again.options()->control(QStringLiteral("P3"))->isVisible());
    // Personnel items: no print Ｂ or Ａ', the statement options disabled.
    again.setStatement(BudgetPersonnel);
    EXPECT_FALSE(again.Button2->isVisible());
    EXPECT_FALSE(again.Button3->isVisible());
    EXPECT_FALSE(again.options()->control(QStringLiteral("P10"))->isEnabled());
    again.setStatement(BudgetActivityNext);
    EXPECT_FALSE(again.Button2->isVisible());
    EXPECT_TRUE(again.Button3->isVisible());
}

TEST_F(BudgetPrint, BudgetScreenOpensBothPrintsOnTheActiveTabsStatement)
{
    pel::core::setBumonChk([](int, bool) { return true; });
    registerStatementScreens();
    pel::ui::ScopedScript script;
    int shown = -1, revised = -1;
    onModal<Tyosan>([&](Tyosan* d) {
        d->PageControl1->setCurrentIndex(3);
        onModal<TyosanPForm>([&](TyosanPForm* p) {
            shown = p->statement();
            p->reject();
        });
        d->Button1->click();
        d->PageControl1->setCurrentIndex(1);
        onModal<pel::statements::TyosanPForm2>([&](pel::statements::TyosanPForm2* p) {
            revised = p->statement();
            p->reject();
        });
        d->Button7->click();
        d->reject();
    });
    pel::core::ScreenRegistry::open(QStringLiteral("Tyosan"));
    pel::core::setBumonChk(nullptr);
    EXPECT_EQ(shown, BudgetFundsNext);
    EXPECT_EQ(revised, pel::statements::RevisedFunds);
}

TEST_F(BudgetPrint, ADepartmentWithoutRowsPrintsItsHeadingsOnly)
{
    // No department 99 in the year.
    tdm().state().CurBumonCode = QStringLiteral("99");
    tdm().state().CurBumonNo = 99;
    TyosanPForm form;
    form.show();
    form.setStatement(BudgetActivity);
    ASSERT_TRUE(form.printA2());
    EXPECT_EQ(www().rowCount(QStringLiteral("$$wk")), 0);  // no filler rows either
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("事業活動収支予算書(案)\n")));
    EXPECT_FALSE(texts.last().contains(QStringLiteral("学生生徒等納付金")));
    form.setStatement(BudgetPersonnel);
    ASSERT_TRUE(form.printA());
    EXPECT_TRUE(texts.last().contains(QStringLiteral("人件費支出内訳表(案)")));
    EXPECT_EQ(previews.size(), 2);
}
