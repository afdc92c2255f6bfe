// The monthly summary on the books' fixture year, computed after the real period run of the
// monthly dialog: both tables in full against the expected files for both views and with
// "増減＋繰越額", a bad sub-account and a too long period leaving the tables as they were.
#include "books/MonthlySummary.h"
#include "books/MonthlyPrint.h"
#include "books/ui/Ttukibetu.h"
#include "books/ui/TtukibetuPForm.h"
#include "common/ExpectedFile.h"
#include "common/widgets/Modal.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/report/ReportFixtures.h"
#include "platform/report/Template.h"
#include "controls/DocumentOpener.h"
#include "core/schema/MakeTable.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "engine/calc1/EngineYear.h"

#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "engine/WorkJournalStep.h"

#include <QCheckBox>
#include <QPushButton>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <QFile>

#include <gtest/gtest.h>

using namespace pel::books;

namespace {

// Joins a file name onto the books_year fixture folder, which also holds the expected/ files.
QString booksFile(const QString& name) { return QStringLiteral(PEL_FIXTURES_DIR "/books_year/") + name; }

class MonthlyYear : public enginetest::EngineYear {
protected:
    void SetUp() override
    {
        EngineYear::SetUp();
        // Loads the three named tables from their CSV files after the base year is set up, so
        // every test here sees the same vouchers.
        for (const char* t : {"hojokamoku", "Mhojokamoku", "denpyou1"})
            enginetest::loadTable(aaa(), QString::fromLatin1(t), booksFile(QString::fromLatin1(t) + QStringLiteral(".csv")));
    }
    // The monthly dialog's run for a department and period.
    void period(int department, const QDate& from, const QDate& to, int seiri = 0)
    {
        select(department);
        // Runs the period form for the chosen department. A nonzero seiri is what later makes
        // SeiriMode 1.
        runForm(pel::engine::PeriodForm::KikanD, from, to, seiri);
        // As the monthly screen does before it reads the work journal.
        EXPECT_TRUE(pel::engine::readyWorkJournal(**dm, (*dm)->period(), nullptr).ready());
    }
    // Both tables as text: every field, rows in table order.
    QString tablesText()
    {
        // Writes each table name, its field names, then every row ordered by the first field. The
        // stable order lets whole tables be compared with files or with an earlier snapshot.
        QString out;
        for (const char* t : {"Mtukibetu", "Mtukibetu2"}) {
            QStringList cols;
            for (const auto& f : www().fields(QString::fromLatin1(t))) cols << f.name;
            out += QString::fromLatin1(t) + QLatin1Char('\n') + cols.join(QLatin1Char(',')) + QLatin1Char('\n');
            for (const QStringList& row : enginetest::tableRows(www(), QString::fromLatin1(t), cols, cols.first()))
                out += row.join(QLatin1Char(',')) + QLatin1Char('\n');
        }
        return out;
    }
    void expectText(const QString& name, const QString& text, const QString& ext = QStringLiteral(".csv"))
    {
        // Compares the text with expected/<name> plus the extension, which is .csv unless a caller
        // passes .txt.
        peltest::expectFileText(booksFile(QStringLiteral("expected/") + name + ext), text);
    }
};

}  // namespace

TEST_F(MonthlyYear, CalcMonthlyTablesEqualTheExpectedFiles)
{
    // 高校 (2) over April to June, and the total of 高校 and 中学 (1) for the full year.
    struct Case {
        const char* name;
        int department;
        QDate to;
        int mode;
        bool zougen;
    } cases[] = {
        {"monthly_bumon2_change", 2, {2024, 6, 30}, 0, false},
        {"monthly_bumon2_running", 2, {2024, 6, 30}, 1, false},
        {"monthly_bumon2_zougen", 2, {2024, 6, 30}, 0, true},
        {"monthly_total1_change", 1, {2025, 3, 31}, 0, false},
    };
    // The four cases cover both views and the ticked option for department 2 over a quarter, and
    // the change view for the department 1 total over a full year.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        period(c.department, QDate(2024, 4, 1), c.to);
        // runMonthly takes the view (0 change, 1 running) and the "増減＋繰越額" tick, and fills both
        // tables.
        const MonthlyRunResult r = runMonthly(**dm, c.mode, c.zougen);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        // Every voucher in the fixture year must reach a fund line.
        EXPECT_TRUE(r.unplacedVouchers.isEmpty());
        // The summary is the selected department's: a total stays current after the run.
        EXPECT_EQ(st().CurBumonNo, c.department);
        EXPECT_EQ(st().CurBumonCode, QString::number(c.department));
        expectText(QString::fromLatin1(c.name), tablesText());
    }
}

TEST_F(MonthlyYear, RefusalsLeaveTheTablesAsTheyWere)
{
    period(2, QDate(2024, 4, 1), QDate(2024, 6, 30));
    ASSERT_TRUE(runMonthly(**dm, 0, false).ok);
    // A snapshot of a successful change-view run. Each refused run below asks for the running
    // view, which would write different numbers, so an equal text shows nothing was written.
    const QString before = tablesText();

    // A sub-account code outside 921-926 on an account of role 11.
    aaa().exec(QStringLiteral("UPDATE Mkamoku SET FlgG = 11 WHERE code = '52000'"));
    MonthlyRunResult r = runMonthly(**dm, 1, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral(
        "補助科目コードに不正がありましたので、この処理を終了して伝票入力画面に入って\"伝票点検\"で確認してください。"));
    EXPECT_EQ(tablesText(), before);
    // Clears FlgG again so the period-length case fails only on its own cause.
    aaa().exec(QStringLiteral("UPDATE Mkamoku SET FlgG = NULL WHERE code = '52000'"));

    // Thirteen months in the period.
    pel::core::setWorkPeriod(**dm, (*dm)->period().S, QDate(2025, 4, 30));
    r = runMonthly(**dm, 1, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("月別集計の期間は12か月以内で指定してください。"));
    EXPECT_EQ(tablesText(), before);
}

namespace {

class TtukibetuScreen : public MonthlyYear {
protected:
    void SetUp() override
    {
        MonthlyYear::SetUp();
        // Creates the Regist table when it is absent, then fixes the three statement names the
        // screen and print titles use.
        if (!(*dm)->HM().tableExists(QStringLiteral("Regist"))) pel::schema::MkheadM((*dm)->HM());
        st().StmtName[0] = QStringLiteral("貸借対照表");
        st().StmtName[1] = QStringLiteral("事業活動収支計算書");
        st().StmtName[2] = QStringLiteral("資金収支計算書");
        // Installs a scripted prompt that records every message and supplies answers. TearDown
        // puts the previous one back.
        prompt = std::make_shared<pel::ui::ScriptedPrompt>();
        old = pel::ui::Prompt::install(prompt);
    }
    void TearDown() override
    {
        // Clears the preview runner first, because tests set lambdas that capture their own
        // locals.
        pel::core::print::setPreviewRunner(nullptr);
        pel::ui::Prompt::install(old);
        MonthlyYear::TearDown();
    }
    static QStringList column(QTableWidget* g, int c)
    {
        QStringList out;
        // A cell without an item reads as "", the same as a blank amount.
        for (int r = 0; r < g->rowCount(); ++r) out << (g->item(r, c) ? g->item(r, c)->text() : QString());
        return out;
    }
    std::shared_ptr<pel::ui::ScriptedPrompt> prompt;
    std::shared_ptr<pel::ui::PromptBackend> old;
};

}  // namespace

TEST_F(TtukibetuScreen, ViewSwitchRecomputesAndKeepsTheZeroFilter)
{
    period(2, QDate(2024, 4, 1), QDate(2024, 6, 30));
    pel::books::Ttukibetu s;
    ASSERT_TRUE(s.openSummary());
    QTableWidget* bs = s.grid(0);
    // code, name, three months and 計; zero shown blank.
    ASSERT_EQ(bs->columnCount(), 6);
    EXPECT_EQ(bs->horizontalHeaderItem(2)->text(), QStringLiteral("　4月"));
    EXPECT_EQ(bs->horizontalHeaderItem(5)->text(), QStringLiteral("計"));
    EXPECT_EQ(column(bs, 0), (QStringList{"11100", "19000", "21100", "29000", "31000", "39000"}));
    // April on the balance-sheet grid, with thousands separators and negatives, in code order.
    EXPECT_EQ(column(bs, 3), (QStringList{"-8,500", "-8,500", "1,600", "1,600", "-10,100", "-8,500"}));
    EXPECT_EQ(bs->item(0, 0)->foreground().color(), QColor(Qt::red));  // FlgD 1
    // The fund grid's code column is 50 wide.
    EXPECT_EQ(s.grid(2)->columnWidth(0), 50);

    // The zero filter hides the activity rows without amounts (and the heading stays).
    s.ZeroHide->click();
    // The filter keeps only the activity rows with amounts, together with the heading.
    EXPECT_EQ(column(s.grid(1), 0), (QStringList{"41000", "49000", "51000", "52000", "59000", "59900"}));
    // Running total: recomputed, filter kept, 計 blank.
    s.ViewRunning->click();
    EXPECT_EQ(column(s.grid(1), 0), (QStringList{"41000", "49000", "51000", "52000", "59000", "59900"}));
    // The May running total for 11100 is 10,488,499, and 計 is blank in the running view.
    EXPECT_EQ(column(s.grid(0), 4).first(), QStringLiteral("10,488,499"));
    EXPECT_EQ(column(s.grid(0), 5).first(), QString());
    // Neither the filter nor the view switch raises any message.
    EXPECT_TRUE(prompt->texts().isEmpty());
}

TEST_F(TtukibetuScreen, CheckBoxFollowsTabAndViewAndTickingRecomputes)
{
    period(2, QDate(2024, 4, 1), QDate(2024, 6, 30));
    pel::books::Ttukibetu s;
    ASSERT_TRUE(s.openSummary());
    s.show();
    struct Step {
        const char* name;
        int tab;
        bool running;
        bool visible;
    } steps[] = {
        {"balance sheet", 0, false, false}, {"activity, change", 1, false, true},
        {"activity, running", 1, true, false}, {"fund, change", 2, false, false}, {"activity again", 1, false, true},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.name);
        s.PageControl1->setCurrentIndex(st.tab);
        (st.running ? s.ViewRunning : s.ViewChange)->click();
        // The check box shows only on the activity tab in the change view, and whichever tab was
        // shown last decides.
        EXPECT_EQ(s.CheckBox1->isVisible(), st.visible);
    }
    // Ticking recomputes at once: the work table is rewritten (its running total is gone again).
    s.ViewRunning->click();
    s.PageControl1->setCurrentIndex(1);
    s.CheckBox1->setChecked(true);  // hidden: the tick is kept and recomputes the running view
    EXPECT_TRUE(s.CheckBox1->isChecked());
    s.ViewChange->click();
    EXPECT_TRUE(s.CheckBox1->isVisible());
    EXPECT_TRUE(s.CheckBox1->isChecked());
    // After switching back, 計 of 11100 in Mtukibetu is 5,488,499 again. It is filled, as it never
    // is in the running view.
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT \"計\" FROM Mtukibetu WHERE code='11100'")).toInt(), 5488499);
}

TEST_F(TtukibetuScreen, RefusedRunShowsTheMessageAndTheMenuDoesNotOpenTheScreen)
{
    // The bad code is in the year the period was run from (a change after the run is refused
    // before the summary looks at it).
    aaa().exec(QStringLiteral("UPDATE Mkamoku SET FlgG = 11 WHERE code = '52000'"));
    period(2, QDate(2024, 4, 1), QDate(2024, 6, 30));
    // Registers the screen so ScreenRegistry::open can find it by name.
    pel::books::registerMonthlyScreen();
    bool shown = false;
    const int result = pel::core::ScreenRegistry::open(QStringLiteral("Ttukibetu"));
    // A result of 0 means the registry did not open the screen.
    shown = result != 0;
    EXPECT_FALSE(shown);
    // The refusal shows exactly one message, the sub-account text, and nothing else.
    EXPECT_EQ(prompt->texts(), QStringList{kMsgMonthlySubAccount});
}

TEST_F(TtukibetuScreen, ExportWritesAmountsAsNumbers)
{
    period(2, QDate(2024, 4, 1), QDate(2024, 6, 30));
    pel::books::Ttukibetu s;
    ASSERT_TRUE(s.openSummary());
    // The opener stub returns true without starting any program. The prompt's Yes answers the
    // question the export asks.
    pel::controls::ScopedDocumentOpener opener([](const QString&) { return true; });
    prompt->answer(pel::ui::Answer::Yes);
    ASSERT_TRUE(s.exportTab(2));
    QProcess unzip;
    // Reads the first sheet's XML straight out of the xlsx archive with unzip -p.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), s.lastExport(), QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(peltest::kWaitMs);
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // An amount stored as a <v> number, not as text, proves the cells were written as numbers.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>6000000</v>"))) << sheet.left(400).toStdString();
    QFile::remove(s.lastExport());
}

TEST(MakeWhere2, FilterTexts)
{
    struct Case {
        int zero, major, range;
        const char* where;
    } cases[] = {
        {0, 1, 0, ""},
        {1, 1, 0, " and kubun=1 "},
        {1, 0, 0, " and ((kubun=1) or (FlgA>=3))  "},
        {0, 0, 1, " and (FlgE<>1) "},
        {1, 1, 2, " and kubun=1  and ((FlgA>=2) or (FlgG=999) or (FlgG=112) ) "},
        {0, 1, 3, " and ((FlgA>=3) or (FlgG=999) or (FlgG=112) ) "},
    };
    // The texts are compared exactly, spaces included. zero adds kubun=1. major 0 also keeps rows
    // with FlgA of 3 or more. range 1 drops FlgE 1, while ranges 2 and 3 keep levels from 2 or 3
    // plus FlgG 999 and 112.
    for (const auto& c : cases) EXPECT_EQ(MakeWhere2(c.zero, c.major, c.range), QString::fromUtf8(c.where));
    EXPECT_EQ(monthlyPrintSql(0, QStringLiteral(" and kubun=1 ")),
              QStringLiteral("Select * From Mtukibetu where FlgB=1  and kubun=1  Order By FlgC,code"));
    // A4 landscape (297 mm) with margin 15 and four columns gives 50 mm columns. Portrait with
    // thirteen columns gives 10.
    EXPECT_EQ(monthColumnWidthMm(297, 15, 4), 50);
    EXPECT_EQ(monthColumnWidthMm(210, 0, 13), 10);
}

TEST_F(TtukibetuScreen, PrintFromTheFundTabTitlesAndLaysOutTheMonths)
{
    period(2, QDate(2024, 4, 1), QDate(2024, 6, 30), 1);
    ASSERT_EQ(st().SeiriMode, 1);
    pel::books::registerMonthlyScreen();
    pel::books::Ttukibetu s;
    ASSERT_TRUE(s.openSummary());
    s.PageControl1->setCurrentIndex(2);
    QStringList pages;
    // Captures the first page's text of each preview instead of showing it.
    pel::core::print::setPreviewRunner([&](const pel::report::Document& doc, const QString&) {
        pages << (doc.pageCount() > 0 ? doc.pageText(0) : QString());
    });
    int preselected = -1;
    // The form opens from the fund tab, so it must preselect table 2. Button2 prints and reject
    // closes the modal.
    peltest::onModal<pel::books::TtukibetuPForm>([&](pel::books::TtukibetuPForm* f) {
        preselected = f->table();
        f->options()->setIndex(QStringLiteral("RadioGroup10"), 1);  // 横置
        f->Button2->click();
        f->reject();
    });
    s.Button2->click();
    EXPECT_EQ(preselected, 2);
    ASSERT_EQ(pages.size(), 1);
    // SeiriMode 1, from the period run with seiri 1, adds the 【整理伝票を除く】 suffix to the title.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("資金収支計算書の月別増減 【整理伝票を除く】"))) << pages[0].toStdString();

    // Three months and 計 on A4 landscape with the left margin 15: 50 mm each from 70 mm.
    pel::core::print::OptionValues o(monthlyPrintOptions());
    o.setIndex(QStringLiteral("RadioGroup10"), 1);
    MonthlyPrintJob job = setupMonthlyPrint(0, 0, o, **dm);
    EXPECT_EQ(job.columns, 4);
    EXPECT_EQ(job.widthMm, 50);
    struct Memo {
        const char* name;
        bool visible;
        double x;
        const char* text;
    } memos[] = {{"Memo3", true, 70, "4月"}, {"Memo6", true, 220, "計"}, {"Memo7", false, 0, ""},
                 {"Memo34", true, 70, ""}, {"Memo37", true, 220, ""}, {"Memo38", false, 0, ""}};
    // Month columns start at 70 mm and step by 50, so 計, the fourth column, sits at 70 + 3 × 50 =
    // 220. Memo7 and Memo38, beyond the used columns, are hidden.
    for (const auto& m : memos) {
        SCOPED_TRACE(m.name);
        auto* obj = job.report->findObject(QString::fromLatin1(m.name));
        ASSERT_TRUE(obj);
        EXPECT_EQ(obj->visible, m.visible);
        if (!m.visible) continue;
        EXPECT_EQ(obj->x, m.x);
        EXPECT_EQ(obj->width, 50);
        if (*m.text) {
            EXPECT_EQ(obj->text, QString::fromUtf8(m.text));
        }
    }
    EXPECT_EQ(job.report->findObject(QStringLiteral("Memo37"))->dataField, QStringLiteral("計"));
    EXPECT_EQ(job.report->findObject(QStringLiteral("Shape1"))->width, 270);
    EXPECT_TRUE(job.report->findObject(QStringLiteral("Line4"))->visible);
    EXPECT_EQ(job.report->findPage(QStringLiteral("page1"))->leftMargin, 15);
}

TEST_F(TtukibetuScreen, PrintsReadBackAsExpected)
{
    period(2, QDate(2024, 4, 1), QDate(2024, 6, 30));
    ASSERT_TRUE(runMonthly(**dm, 0, false).ok);
    // A fixed corporation name keeps the printed heading the same as the expected files.
    st().HoujinMei = QStringLiteral("学校法人テスト学園");
    for (int table : {0, 2}) {
        SCOPED_TRACE(table);
        pel::core::print::OptionValues o(monthlyPrintOptions());
        o.setIndex(QStringLiteral("RadioGroup10"), 1);
        MonthlyPrintJob job = setupMonthlyPrint(table, 0, o, **dm);
        QString pdfPath;
        // Each preview is saved as a PDF in the temporary folder, and its text is compared with
        // the expected .txt for that table.
        pel::core::print::setPreviewRunner([&](const pel::report::Document& doc, const QString&) {
            pdfPath = tmp.path() + QStringLiteral("/monthly%1.pdf").arg(table);
            QString err;
            EXPECT_TRUE(doc.exportPdf(pdfPath, &err)) << err.toStdString();
        });
        ASSERT_TRUE(pel::core::print::ShowWithHead(*job.report, job.query.get()));
        expectText(QStringLiteral("tukibetuPForm_frxReport2_%1").arg(table), reporttest::pdfText(pdfPath),
                   QStringLiteral(".txt"));
    }
}
