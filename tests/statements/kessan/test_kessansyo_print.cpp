// 決算書印刷 driven as a user would: the balance sheet by both depreciation methods, the funds
// statement's reserve line, the personnel statement, the kept options, the page numbers, the
// adjusting-voucher title and a bad row pitch.
#include "StatementYear.h"
#include "common/Waits.h"

#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/text/Cp932.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/kessan/StatementNotes.h"
#include "statements/kessan/StatementPrint.h"
#include "statements/ui/TkessansyoPForm.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

using namespace stmttest;
using namespace pel::statements;

namespace {

// A default QVariant is null; the fixture rows below use it for every column they leave empty.
const QVariant N;

// Blanks, full-width ones included, as one blank.
QString plain(QString s)
{
    s.replace(QChar(0x3000), QLatin1Char(' '));
    // Only runs of spaces and tabs are collapsed, never newlines, so text() can still be split
    // into lines; "建物   550\t700" reads "建物 550 700".
    return s.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

// StatementYear's year plus a small chart: balance-sheet accounts in kamoku, funds and personnel
// rows in kamoku2, a scripted prompt and a preview runner that records each document's key and
// page texts instead of showing them.
class KessansyoPForm : public StatementYear {
protected:
    void SetUp() override
    {
        StatementYear::SetUp();
        // Of the amounts near the end, the first is the previous year end, the second the current
        // one and the last their difference: 700 → 550 is −150.
        add("kamoku", {"10000", "固定資産", 3, 1, 0, N, N, N, N, N, 700, 550, N, -150});
        add("kamoku", {"12100", "建物", 0, 1, 0, N, N, N, N, N, 1000, 900, N, -100});
        // A negative balance: the direct method nets it into 建物, giving 900 − 350 = 550 and 1000 −
        // 300 = 700, the "建 物 550 700 △150" the test expects.
        add("kamoku", {"12110", "建物減価償却累計額", 0, 1, 0, N, N, N, N, N, -300, -350, N, -50});
        add("kamoku", {"21000", "長期借入金", 0, 1, 1, N, N, N, N, N, 100, 80, N, -20});
        add("kamoku", {"31000", "第１号基本金", 0, 1, 1, N, N, N, N, N, 600, 470, N, -130});
        // Its code begins with 9, so the balance sheet leaves it out, while the sub-account print
        // still lists it as "予備 5 5 0".
        add("kamoku", {"91000", "予備", 0, 1, 1, N, N, N, N, N, 5, 5, N, 0});
        add("kamoku2", {"41000", "学生生徒等納付金収入", 0, 2, 1, N, N, N, 800, 800, N, 700, N, -100, 1});
        add("kamoku2", {"42000", "前年度繰越支払資金", 0, 2, 1, N, 998, N, 100, 100, N, 100, N, 0, 2});
        add("kamoku2", {"51000", "人件費支出", 0, 2, 0, N, 500, N, 600, 600, N, 500, N, 100, 3});
        add("kamoku2", {"51100", "本務教員支出", 0, 2, 0, N, 502, N, 300, 300, N, 300, N, 0, 4});
        // The reserve row carries 991; 500000 budgeted against 380000 gives the "(120,000)" that
        // the funds test expects before "380,000".
        add("kamoku2", {"59100", "予備費", 0, 2, 0, N, 991, N, 380000, 500000, N, 0, N, N, 5});
        // The print copies are dropped so that each test starts without them; PrintAPrime asserts
        // that Wkamoku is absent before its first print.
        for (const char* t : {"Wkamoku", "Wkamoku2"}) www().exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(t));
        recreateWTBL(www());
        prompt = std::make_shared<pel::ui::ScriptedPrompt>();
        // The previous backend is kept so that TearDown can put it back.
        old = pel::ui::Prompt::install(prompt);
        // Pages are cleared on every preview, so text() always holds only the last document
        // printed.
        pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString& key) {
            previews << key;
            pages.clear();
            for (int p = 0; p < doc.pageCount(); ++p) pages << plain(doc.pageText(p));
        });
    }
    void TearDown() override
    {
        // The runner captures this fixture, so it is cleared before the fixture goes.
        pel::core::print::setPreviewRunner(nullptr);
        pel::ui::Prompt::install(old);
    }
    // Pages are joined with newlines, so a test can split the whole document into lines.
    QString text() const { return pages.join(QLatin1Char('\n')); }

    std::shared_ptr<pel::ui::ScriptedPrompt> prompt;
    std::shared_ptr<pel::ui::PromptBackend> old;
    QStringList previews, pages;
};

}  // namespace

TEST_F(KessansyoPForm, BalanceSheetByBothDepreciationMethods)
{
    TkessansyoPForm form;
    form.show();
    form.setStatement(BalanceSheet);
    // The zero-rows option is set so that the accumulated-depreciation row and every other account
    // are printed.
    form.options()->setIndex(QStringLiteral("RadioGroup1"), 0);  // print zero rows
    form.options()->setIndex(QStringLiteral("RadioGroup6"), 1);  // 間接法
    ASSERT_TRUE(form.printA());
    EXPECT_EQ(previews.last(), QStringLiteral("kessansyoPForm_frxReport1"));
    // Kept as text because the same form prints again below with the other method.
    const QString indirect = text();
    for (const char* s : {"貸 借 対 照 表", "第七号様式（第35条関係）", "資 産 の 部", "負 債 の 部", "純 資 産 の 部",
                          "本 年 度 末", "建物減価償却累計額", "△350", "令和07年3月31日"})
        EXPECT_TRUE(indirect.contains(QString::fromUtf8(s))) << s << "\n" << indirect.toStdString();
    EXPECT_FALSE(indirect.contains(QStringLiteral("予備"))) << "codes beginning with 9 are not printed";

    form.options()->setIndex(QStringLiteral("RadioGroup6"), 0);  // 直接法
    // On a failed print, the prompt's last text tells why.
    ASSERT_TRUE(form.printA()) << prompt->lastText().toStdString();
    const QString direct = text();
    // No row of its own; the notes name the accumulated depreciation deducted (350).
    EXPECT_FALSE(direct.contains(QStringLiteral("建物減価償却累計額"))) << direct.toStdString();
    EXPECT_TRUE(direct.contains(QStringLiteral("減価償却額の累計額の合計額 350円"))) << direct.toStdString();
    // Either spacing of the account name is accepted; the amounts must match exactly.
    EXPECT_TRUE(direct.contains(QStringLiteral("建 物 550 700 △150")) || direct.contains(QStringLiteral("建物 550 700 △150")))
        << direct.toStdString();
    // The options were kept in row 1000.
    EXPECT_EQ(dm().HM().scalar(QStringLiteral("SELECT P6 FROM Regist WHERE ID = 1000")).toInt(), 0);
}

TEST_F(KessansyoPForm, FundsStatementReserveLineAndNotes)
{
    // The notes text is written in CP932 with CRLF before the form opens; its line must appear in
    // the print.
    QFile f(StatementNotesFile(dm().state(), FundsStatement));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pel::text::toCp932(QStringLiteral("資金の注記\r\n")));
    f.close();
    TkessansyoPForm form;
    form.show();
    form.setStatement(FundsStatement);
    ASSERT_TRUE(form.printA());
    const QString t = text();
    for (const char* s : {"資 金 収 支 計 算 書", "第一号様式（第12条関係）", "収入の部", "支出の部", "(120,000)",
                          "380,000", "資金の注記"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // The unused reserve in parentheses precedes the amount used: 500,000 − 380,000 = 120,000.
    EXPECT_LT(t.indexOf(QStringLiteral("(120,000)")), t.indexOf(QStringLiteral("380,000")));
    // Only the funds statement's row is kept, ID 1002: the row IDs seen here are 1000 plus the
    // statement, as 1000 and 1001 are for the other two.
    EXPECT_EQ(dm().HM().rowCount(QStringLiteral("Regist")), 1);
    EXPECT_EQ(dm().HM().scalar(QStringLiteral("SELECT ID FROM Regist")).toInt(), 1002);
}

TEST_F(KessansyoPForm, PersonnelStatementTotalOnlyInTheFooter)
{
    TkessansyoPForm form;
    form.show();
    form.setStatement(PersonnelStatement);
    ASSERT_TRUE(form.printA());
    const QString t = text();
    // The accounts print with 支出 dropped from their names, and the total reaches only the footer's
    // 計 line.
    for (const char* s : {"人 件 費 支 出 内 訳 表", "第三号様式（第14条関係）", "本 務 教 員 300 300", "総 額",
                          "計 500 500"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // "員 支" would appear if a name kept its 支出 ending, as in "本 務 教 員 支 出".
    EXPECT_FALSE(t.contains(QStringLiteral("員 支")));
    EXPECT_FALSE(t.contains(QStringLiteral("人件費支出"))) << "the total is no row";
    // Exactly two occurrences: any other row or cell holding 500 would raise the count.
    EXPECT_EQ(t.count(QStringLiteral("500")), 2) << "only in the footer's two 計 cells";
}

TEST_F(KessansyoPForm, PageNumbersTitleSuffixAndBadNumbers)
{
    // Excluding adjusting vouchers adds the suffix 【整理伝票を除く】 to the title.
    dm().state().SeiriMode = 1;
    // Sixty one-yen accounts, codes 13000 to 13059, make the balance sheet run to at least two
    // pages.
    for (int i = 0; i < 60; ++i)
        add("kamoku", {QStringLiteral("1%1").arg(3000 + i), QStringLiteral("備品%1").arg(i), 0, 1, 0, N, N, N, N, N, 1, 1, N, 0});
    TkessansyoPForm form;
    form.show();
    form.setStatement(BalanceSheet);
    // Page numbers on, starting at 3, so the first two pages read "- 3 -" and "- 4 -".
    form.options()->setIndex(QStringLiteral("RadioGroup5"), 0);
    form.options()->setText(QStringLiteral("Edit3"), QStringLiteral("3"));
    ASSERT_TRUE(form.printA());
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("- 3 -")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("- 4 -")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("貸 借 対 照 表 【整理伝票を除く】")));

    // A non-number in Edit1 must stop the print with a message.
    form.options()->setText(QStringLiteral("Edit1"), QStringLiteral("a"));
    previews.clear();
    EXPECT_FALSE(form.printA());
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_EQ(prompt->lastText(), QStringLiteral("「a」は正しい数値ではありません。"));
    // S1 holds the bad "a", which shows that the options are saved before they are validated.
    EXPECT_EQ(dm().HM().scalar(QStringLiteral("SELECT S1 FROM Regist WHERE ID = 1000")).toString(), QStringLiteral("a"))
        << "the options are kept before the check";
}

TEST_F(KessansyoPForm, ChosenFontSetsTheSizeUntilShownAgain)
{
    TkessansyoPForm form;
    form.show();
    // The scripted answer is the font the double-click chooses; its size, 12, goes into Edit2.
    prompt->answer(QStringLiteral("IPAexGothic,12"));
    QTest::mouseDClick(form.FontCaption, Qt::LeftButton);
    EXPECT_EQ(form.options()->text(QStringLiteral("Edit2")), QStringLiteral("12"));
    QTest::mouseDClick(form.FontCaption, Qt::LeftButton);  // cancelled: no font any more
    // The second double-click finds no scripted answer, and the prompt records it as its one
    // unexpected question.
    EXPECT_EQ(prompt->unexpected.size(), 1);
}

namespace {

// The activity chart of the year: a section and a subsection heading, a short block of receipts,
// the reserve line, the carry line with a deficit, and the 999 rows of one input department and
// the total.
class ActivityStatementPrint : public KessansyoPForm {
protected:
    // The activity chart is added on top of the balance-sheet and funds rows, with a notes file
    // for this statement.
    void SetUp() override
    {
        KessansyoPForm::SetUp();
        add("kamoku", {"50000", "教育活動収支", 10, 2, 1, N, N, N, N, N, N, N, N, N});
        add("kamoku", {"50001", "事業活動収入の部", 9, 2, 1, N, N, N, N, N, N, N, N, N});
        add("kamoku", {"51001", "授業料", 0, 2, 1, N, N, N, 1000, 1000, N, 900, N, 100});
        add("kamoku", {"51002", "入学金", 0, 2, 1, N, N, N, 200, 200, N, 250, N, -50});
        add("kamoku", {"51999", "教育活動収入計", 4, 2, 1, N, N, N, 1200, 1200, N, 1150, N, 50});
        add("kamoku", {"52001", "人件費", 0, 2, 0, N, N, N, 400, 400, N, 380, N, 20});
        // A reserve with 991: 100 budgeted and 70 used print as "(30) 70".
        add("kamoku", {"52500", "予備費", 0, 2, 0, N, 991, N, 70, 100, N, N, N, N});
        add("kamoku", {"52999", "教育活動支出計", 4, 2, 0, N, N, N, 470, 500, N, 380, N, 90});
        // The 999 rows must not print; 87069 never appears, and 87070 shows only its result 770.
        add("kamoku", {"87069", "部門別差額", 0, 2, 0, N, 999, N, N, N, N, 11, N, N});
        add("kamoku", {"87070", "基本金組入前当年度収支差額", 0, 2, 0, N, 999, N, N, N, N, 770, N, N});
        // The carry row's −300 is a deficit; the test expects 100 on the receipts-excess line and
        // 300 on the next.
        add("kamoku", {"87118", "当年度収支差額", 0, 2, 0, N, 118, N, 100, 100, N, -300, N, 400});
        QFile f(StatementNotesFile(dm().state(), ActivityStatement));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file closes when f leaves scope, before any test opens the form.
        f.write(pel::text::toCp932(QStringLiteral("事業活動の注記\r\n")));
    }
};

}  // namespace

TEST_F(ActivityStatementPrint, PrintAShowsLabelsFillersCarryLinesReserveAndReference)
{
    TkessansyoPForm form;
    form.show();  // the carry-forward lines
    form.setStatement(ActivityStatement);
    ASSERT_TRUE(form.printA()) << prompt->lastText().toStdString();
    EXPECT_EQ(previews.last(), QStringLiteral("kessansyoPForm_frxReportPL2"));
    // Headings print down the left edge, one character per row, the heading rows taking their
    // own; five filler rows fill the receipts block; 87069 is left out, the carry lines show no
    // difference, the deficit moved to the line after; the reserve used is in parentheses.
    const QStringList expected{
        "第五号様式（第23条関係）",
        "事 業 活 動 収 支 計 算 書",
        "テスト学園 (自)令和06年 4月 1日",
        "(至)令和07年 3月31日",
        "本部",
        "（単位 : 円）",
        "科 目 予 算 決 算 差 異",
        "教 事 授 業 料 1,000 900 100",
        "育 業 入 学 金 200 250 △50",
        "活 活",
        "動 動",
        "収 収",
        "支 入",
        "の",
        "部 教育活動収入計 1,200 1,150 50",
        "人 件 費 400 380 20",
        "予 備 費 (30) 70",
        "教育活動支出計 470 380 90",
        "基本金組入前当年度収支差額 770",
        "当年度消費収入超過額 100",
        "当年度消費支出超過額 300",
        "（参考）",
        "科 目 予 算 決 算 差 異",
        "事業活動収入計 1,200 1,150 50",
        "事業活動支出計 540 380 90",
        "事業活動の注記",
    };
    // Lines are split, trimmed and emptied blanks removed, so only the order and content of the
    // printed lines are compared.
    QStringList got = text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : got) line = line.trimmed();
    got.removeAll(QString());
    EXPECT_EQ(got, expected) << text().toStdString();
    // The options shown were kept in row 1001.
    EXPECT_EQ(dm().HM().scalar(QStringLiteral("SELECT ID FROM Regist")).toInt(), 1001);

    // A second opening adds no carry line; a bad row pitch stops the print before anything.
    form.hide();
    form.show();
    // The codes under 871 are 87118 and the line added by the first show; a second show keeps the
    // count at 2.
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku WHERE code LIKE '871%'")).toInt(), 2);
    form.setStatement(ActivityStatement);
    // The row pitch "9a" is no number, so printA refuses before any preview.
    form.options()->setText(QStringLiteral("Edit2"), QStringLiteral("9a"));
    previews.clear();
    EXPECT_FALSE(form.printA());
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_EQ(prompt->lastText(), QStringLiteral("「9a」は正しい数値ではありません。"));
}

TEST_F(ActivityStatementPrint, PrintAPrimeHeadsTheSectionsAndNumbersFromTheStartPage)
{
    TkessansyoPForm form;
    form.show();
    form.setStatement(ActivityStatement);
    // The second print button is shown only for this statement.
    ASSERT_TRUE(form.Button1b->isVisibleTo(&form));
    form.options()->setIndex(QStringLiteral("RadioGroup5"), 0);
    form.options()->setText(QStringLiteral("Edit3"), QStringLiteral("2"));
    // One section; receipts and payments each their own subsection.
    www().exec(QStringLiteral("UPDATE kamoku SET FlgK = 1, FlgL = FlgC WHERE FlgB = 2"));
    // No print made the print copy before: it is created from the chart's layout.
    ASSERT_FALSE(www().tableExists(QStringLiteral("Wkamoku")));
    // The click goes through the button, as a user would, and not through a method.
    QTest::mouseClick(form.Button1b, Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1) << prompt->lastText().toStdString();
    EXPECT_EQ(previews.last(), QStringLiteral("kessansyoPForm_frxReport2"));
    const QString t = text();
    for (const char* s : {"第五号様式（第23条関係）", "教育活動収支", "事業活動収入の部", "事業活動支出の部",
                          "授 業 料 1,000 900 100", "予 備 費 (30) 70", "当年度消費支出超過額 300", "（参考）",
                          "事業活動の注記", "- 2 -"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("部門別差額")));
    EXPECT_LT(t.indexOf(QStringLiteral("事業活動収入計")), t.indexOf(QStringLiteral("事業活動支出計")));
    // Unlike printA, this print keeps no options: Regist stays empty.
    EXPECT_EQ(dm().HM().rowCount(QStringLiteral("Regist")), 0) << "the options are not kept";
}

TEST_F(KessansyoPForm, SubAccountPrintListsEverySubAccountUnderItsAccount)
{
    // 構築物 and its one sub-account are all zero, so the statement's filter drops both.
    add("kamoku", {"12200", "構築物", 0, 1, 0, N, N, N, N, N, 0, 0, N, 0});
    const QString ins = QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\", \"残高合計\", "
                                       "\"前残高\", \"差異\") VALUES (?,?,?,?,?,?)");
    // Sub-account amounts are current year end, previous year end, then difference; 900 − 1000 =
    // −100.
    www().exec(ins, {QStringLiteral("12100"), QStringLiteral("001"), QStringLiteral("本館"), 900, 1000, -100});
    www().exec(ins, {QStringLiteral("12100"), QStringLiteral("002"), QStringLiteral("別館"), 0, 0, 0});
    www().exec(ins, {QStringLiteral("12200"), QStringLiteral("001"), QStringLiteral("門"), 0, 0, 0});
    TkessansyoPForm form;
    form.show();
    form.setStatement(BalanceSheet);
    ASSERT_TRUE(form.Button2->isVisibleTo(&form));
    form.options()->setText(QStringLiteral("Edit4"), QStringLiteral("x"));  // no number: 0 mm
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1) << prompt->lastText().toStdString();
    EXPECT_EQ(previews.last(), QStringLiteral("kessansyoPForm_frxReport5a"));
    // Accounts filtered as the statement (構築物 and its sub-account are zero), sub-accounts all
    // listed, zeros printed.
    QStringList got = text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : got) line = line.trimmed();
    const QStringList expected{
        "貸借対照表（補助科目集計）", "令和07年3月31日", "テスト学園", "（単位 : 円）",
        "勘 定 科 目 当年度末 前年度末 増 減", "固定資産 550 700 △150", "建物 900 1,000 △100",
        "* 本館 900 1,000 -100", "* 別館 0 0 0", "建物減価償却累計額 △350 △300 △50",
        "長期借入金 80 100 △20", "第１号基本金 470 600 △130", "予備 5 5 0",
    };
    EXPECT_EQ(got, expected) << text().toStdString();
    EXPECT_TRUE(prompt->unexpected.isEmpty());
}

TEST_F(ActivityStatementPrint, BatchPrintNumbersAllFourStatementsFromOneAndRestoresTheSelection)
{
    TkessansyoPForm form;
    form.show();
    // A saved row for every statement: page numbers on, start pages that the batch ignores, and
    // the department name left off only on the balance sheet.
    for (int s = BalanceSheet; s <= PersonnelStatement; ++s) {
        form.setStatement(s);
        form.options()->setIndex(QStringLiteral("RadioGroup5"), 0);
        form.options()->setText(QStringLiteral("Edit3"), QString::number(5 + s));
        form.options()->setIndex(QStringLiteral("RadioGroup12"), s == BalanceSheet ? 1 : 0);
        // The save button keeps each statement's options without printing.
        QTest::mouseClick(form.BtnSave, Qt::LeftButton);
    }
    form.setStatement(FundsStatement);
    form.options()->setText(QStringLiteral("Edit3"), QStringLiteral("9"));  // unsaved: lost
    // The batch document exported as a spreadsheet holds all four statements, amounts as numbers.
    QString strings, sheets;
    // This runner also exports the batch document and reads two members back; the wildcard lets
    // unzip print every worksheet at once.
    pel::core::print::setPreviewRunner([&](const pel::report::Document& doc, const QString& key) {
        previews << key;
        pages.clear();
        for (int p = 0; p < doc.pageCount(); ++p) pages << plain(doc.pageText(p));
        const QString xlsx = tmp.path() + QStringLiteral("/batch.xlsx");
        ASSERT_TRUE(doc.exportXlsx(xlsx));
        auto unzip = [&](const QString& member) {
            QProcess p;
            p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
            // Waits at most kWaitMs; an unfinished unzip leaves the strings empty and the checks
            // fail.
            p.waitForFinished(peltest::kWaitMs);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        strings = unzip(QStringLiteral("xl/sharedStrings.xml"));
        sheets = unzip(QStringLiteral("xl/worksheets/*.xml"));
    });
    // The batch button prints all four statements as one document.
    QTest::mouseClick(form.Button3, Qt::LeftButton);
    for (const char* title : {"貸 借 対 照 表", "事 業 活 動 収 支 計 算 書", "資 金 収 支 計 算 書", "人 件 費 支 出 内 訳 表"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(title))) << title;
    EXPECT_TRUE(sheets.contains(QStringLiteral("<v>900</v>"))) << "建物 as a number";
    ASSERT_EQ(previews.size(), 1) << prompt->lastText().toStdString();
    ASSERT_GE(pages.size(), 4);
    // Pages run from 1 without a break, whatever start pages were saved.
    for (int p = 0; p < pages.size(); ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("- %1 -").arg(p + 1))) << p << "\n" << pages[p].toStdString();
    const QString t = text();
    const QStringList titles{"貸 借 対 照 表", "事 業 活 動 収 支 計 算 書", "資 金 収 支 計 算 書", "人 件 費 支 出 内 訳 表"};
    qsizetype at = -1;
    for (const QString& title : titles) {
        const qsizetype next = t.indexOf(title);
        // Each title must come after the one before it, so the order is balance sheet, activity,
        // funds, personnel.
        EXPECT_GT(next, at) << title.toStdString();
        at = next;
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("貸 借 対 照 表")));
    // The balance sheet's row had RadioGroup12 at 1, so its page has no department name while the
    // next page has one.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("本部"))) << "each statement prints with its own options";
    EXPECT_TRUE(pages[1].contains(QStringLiteral("本部")));
    EXPECT_TRUE(t.contains(QStringLiteral("教 事 授 業 料"))) << t.toStdString();
    EXPECT_EQ(form.statement(), FundsStatement);
    // The saved funds row is reloaded: 5 + FundsStatement gives 7, and the unsaved 9 is lost.
    EXPECT_EQ(form.options()->text(QStringLiteral("Edit3")), QStringLiteral("7"));
}
