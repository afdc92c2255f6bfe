// The departmental breakdown on the books' fixture year after the breakdown period dialog's real
// run: the screen opened the way the main menu's 内訳表 opens it (kikan3C answered, then
// Tbumonbetu), its columns, zero filter and export; the print screen's options; and the PDF text
// of the prints against tests/fixtures/books_year/expected/.
#include "books/BreakdownPrint.h"
#include "books/ui/TBumonPForm.h"
#include "books/ui/Tbumonbetu.h"
#include "PeriodYear.h"
#include "common/ExpectedFile.h"
#include "common/widgets/Modal.h"
#include "controls/DocumentOpener.h"
#include "controls/GridModel.h"
#include "controls/GridToExcel.h"
#include "controls/TLibGrid.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "engine/ui/Tkikan3C.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/report/ReportFixtures.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace pel::books;

namespace {

// Builds the path of a file in the books_year fixture folder.
QString booksFile(const QString& name) { return QStringLiteral(PEL_FIXTURES_DIR "/books_year/") + name; }

// The whole fixture year. It is used both as the work period and as the period typed into the
// dialog.
const QDate kK(2024, 4, 1);
const QDate kEnd(2025, 3, 31);

// Adds to the engine's period-year fixture the books' subsidiary accounts and vouchers, a
// corporate name, the breakdown screen and an Excel folder under the temp dir. TearDown undoes
// these in reverse before the base fixture's teardown.
class BreakdownYear : public enginetest::PeriodYear {
protected:
    void SetUp() override
    {
        PeriodYear::SetUp();
        for (const char* t : {"hojokamoku", "Mhojokamoku", "denpyou1"})
            enginetest::loadTable(aaa(), QString::fromLatin1(t), booksFile(QString::fromLatin1(t) + QStringLiteral(".csv")));
        st().HoujinMei = QStringLiteral("学校法人テスト学園");
        registerBreakdownScreen();
        pel::controls::setExcelExportFolder(tmp.sub(QStringLiteral("excel"), true));
    }
    void TearDown() override
    {
        // The preview runner and export folder are process-wide settings, so they are cleared
        // here, or a later suite would reuse this one's lambdas and folder.
        pel::core::print::setPreviewRunner(nullptr);
        pel::controls::setExcelExportFolder(QString());
        pel::core::ScreenRegistry::remove(QStringLiteral("Tbumonbetu"));
        PeriodYear::TearDown();
    }
    // 内訳表 of a total department: the period dialog answered with the whole year and 実行.
    void runBreakdown(int total)
    {
        select(total);
        setWorkPeriod(kK, kEnd);
        peltest::onModal<pel::engine::Tkikan3C>([](pel::engine::Tkikan3C* d) {
            enginetest::typePeriod(d, kK, kEnd);
            d->BitBtn1->click();
        });
        ASSERT_EQ(pel::core::ScreenRegistry::open(QStringLiteral("kikan3C")), 1);
    }
    // Collects the display text of one column for every row.
    static QStringList column(pel::controls::TLibGrid* g, int c)
    {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r) out << g->cellText(r, c);
        return out;
    }
    // Collects the horizontal header text of every column.
    static QStringList titles(pel::controls::TLibGrid* g)
    {
        QStringList out;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            out << g->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return out;
    }
    // Compares the text with the expected file of the same name plus .txt.
    void expectText(const QString& name, const QString& text)
    {
        peltest::expectFileText(booksFile(QStringLiteral("expected/") + name + QStringLiteral(".txt")), text);
    }
};

// The suites are named after the screen or routine they drive.
class TbumonbetuYear : public BreakdownYear {};
class TBumonPFormYear : public BreakdownYear {};
class SetupBreakdownReportYear : public BreakdownYear {};

}  // namespace

// Opens the screen the way the menu does after the dialog, and reads its caption, period fields,
// column titles, header colours, the first balance sheet row and the tab count.
TEST_F(TbumonbetuYear, ThroughTheMenuOrderShowsTheMembersAndTotal)
{
    runBreakdown(0);
    EXPECT_EQ(prompt().texts(), QStringList{});
    // Listed 0 (the total), 1 学校 (a total of level 1), 2 高校 and 3 中学 (level 2), 4 本部 (level 1).
    ASSERT_EQ(st().BumonColCount, 5);
    QStringList shownTitles, bs11100;
    QList<QColor> colours;
    QString caption, from, to;
    peltest::onModal<Tbumonbetu>([&](Tbumonbetu* s) {
        caption = s->windowTitle();
        from = s->PeriodFrom->text();
        to = s->PeriodTo->text();
        EXPECT_TRUE(s->PeriodFrom->isReadOnly());
        auto* g = s->grid(0);
        shownTitles = titles(g);
        // Header colours are read from the first department column on: level-1 totals 学校 and 本部
        // are pale red, the level-2 members 高校 and 中学 are pale blue, and 総額 has none.
        for (int c = 2; c < g->model()->columnCount(); ++c)
            colours << g->model()->headerData(c, Qt::Horizontal, Qt::BackgroundRole).value<QColor>();
        for (int c = 0; c < g->model()->columnCount(); ++c) bs11100 << g->cellText(0, c);
        EXPECT_EQ(s->PageControl1->count(), 10);
        EXPECT_EQ(s->PageControl1->tabText(9), QStringLiteral("次年度人件費予算内訳表"));
        s->accept();
    });
    // The registry's open returns 1 for a screen that was shown.
    EXPECT_EQ(pel::core::ScreenRegistry::open(QStringLiteral("Tbumonbetu")), 1);
    EXPECT_EQ(prompt().texts(), QStringList{}) << "a year whose funds agree opens without a warning";
    EXPECT_EQ(caption, QStringLiteral("データパス名【") + st().DataPathName + QStringLiteral("】") + st().CurBumonMei);
    EXPECT_EQ(from, QStringLiteral("2024/04/01"));
    EXPECT_EQ(to, QStringLiteral("2025/03/31"));
    // Department columns in code order, then 総額; naitori, kei and the flags hidden.
    EXPECT_EQ(shownTitles, (QStringList{"code", "科目名", "学校", "高校", "中学", "本部", "総額"}));
    EXPECT_EQ(st().BumonColName[4], QStringLiteral("総額"));
    // The pale blue of 高校 and 中学 follows from the levels listed above.
    EXPECT_EQ(colours, (QList<QColor>{QColor(0xFF, 0xDF, 0xDF), QColor(0xDF, 0xEE, 0xFF), QColor(0xDF, 0xEE, 0xFF),
                                      QColor(0xFF, 0xDF, 0xDF), QColor()}));
    // "#,###" from position 8: the engine year's cash less the books year's payments in cash
    // (高校 7,500 and 4,000 of the apportioned 10,000; 中学 800 unsettled and 4,000; 本部 2,000).
    EXPECT_EQ(bs11100.join(QLatin1Char('|')),
              QStringLiteral("11100|現金預金|14,482,899|9,788,098|4,694,801|2,297,801|16,780,700"));
    // Closing the screen leaves the current department at 0.
    EXPECT_EQ(st().CurBumonNo, 0);
}

// A payment from the cash to an account that feeds no fund line (a retirement benefit paid out of
// the provision, with the provision not linked): the funds breakdown's carry line is the cash, so
// its two parts differ by the payment and opening warns as the statements screen does.
TEST_F(TbumonbetuYear, AMissedFundLineShowsAsADifferenceAndAWarning)
{
    // The provision account is added to the chart and to each department's chart (B_ID 0 to 4).
    // The voucher then pays 300,000 from cash 11100 into it.
    aaa().exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC) VALUES ('21200', '退職給与引当金', 0, 1, 1)"));
    for (int b = 0; b <= 4; ++b)
        aaa().exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, \"科目名\", FlgA, FlgB, FlgC) "
                                  "VALUES (?, '21200', '退職給与引当金', 0, 1, 1)"),
                   {b});
    aaa().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, RHcode, Lkingaku, Rkingaku, "
                              "tekiyou1, FlgT) VALUES (20030, 1, '2024-09-30', '21200', '11100', '001', 300000, 300000, "
                              "'退職金', 2)"));
    runBreakdown(0);
    // Prompts from the dialog run are cleared, so only what opening the screen shows is compared.
    prompt().clear();
    QStringList cash, receipts, payments;
    peltest::onModal<Tbumonbetu>([&](Tbumonbetu* s) {
        auto* g = s->grid(2);
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 2; c < g->model()->columnCount(); ++c) cells << g->cellText(r, c);
            const QString code = g->cellText(r, 0);
            // The funds tab's carry line is found by its code #0020; the two section totals are
            // found by their trimmed names.
            if (code == QLatin1String("#0020")) cash = cells;
            else if (g->cellText(r, 1).trimmed() == QStringLiteral("収入の部合計")) receipts = cells;
            else if (g->cellText(r, 1).trimmed() == QStringLiteral("支出の部合計")) payments = cells;
        }
        s->accept();
    });
    EXPECT_EQ(pel::core::ScreenRegistry::open(QStringLiteral("Tbumonbetu")), 1);
    EXPECT_EQ(prompt().texts(), QStringList{QStringLiteral("この決算書は正しくありません。\n試算表などで調べてください。")});
    // The year's cash (学校, 高校, 中学, 本部, 総額) less the 300,000 of 高校: the same as the balance
    // sheet's 現金預金, not the balancing figure.
    EXPECT_EQ(cash, (QStringList{"14,182,899", "9,488,098", "4,694,801", "2,297,801", "16,480,700"}));
    ASSERT_EQ(receipts.size(), 5);
    ASSERT_EQ(payments.size(), 5);
    // Receipts less payments per column: 学校, 高校 and 総額 are 300,000 apart, the amount of the
    // payment, while 中学 and 本部 agree.
    const QList<qint64> differ{300000, 300000, 0, 0, 300000};
    for (int c = 0; c < 5; ++c) {
        // Removes the thousands separators before turning the cell text into yen.
        auto yen = [](QString t) { return t.remove(QLatin1Char(',')).toLongLong(); };
        EXPECT_EQ(yen(receipts[c]) - yen(payments[c]), differ[c]) << c;
    }
}

TEST_F(TbumonbetuYear, ZeroFilterOnEveryTabAndTheTenthTabExportsItsGrid)
{
    runBreakdown(0);
    // A next year's personnel line with an amount, and one without, so the tenth tab has both.
    www().exec(QStringLiteral("UPDATE utiwake2 SET FlgG=501, chk=1, \"部門2\"=700 WHERE kubun=3 AND SNo=110"));
    www().exec(QStringLiteral("UPDATE utiwake2 SET FlgG=502, chk=0 WHERE kubun=3 AND SNo=120"));
    // The fixture's chart has no subsection heading: its section heading stands in for one (FlgA 9,
    // marked by the engine with chk 1 and no amounts).
    www().exec(QStringLiteral("UPDATE utiwake SET FlgA=9, chk=1 WHERE code='40000'"));
    Tbumonbetu s;
    QList<int> before;
    // Row counts with zero rows shown. After ZeroShow each tab must be back to these.
    for (int t = 0; t < kBreakdownTabs; ++t) before << s.query(t)->recordCount();
    s.ZeroHide->click();
    for (int t = 0; t < kBreakdownTabs; ++t) {
        SCOPED_TRACE(t);
        // The expected count is the tab's own SQL wrapped as a subquery and filtered on chk=1, so
        // the filter must keep exactly the chk 1 rows on every tab.
        const int expected = www().scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) WHERE chk=1")
                                              .arg(breakdownTabSql(www(), t).replace(QStringLiteral("Order By"), QStringLiteral("ORDER BY"))))
                                 .toInt();
        EXPECT_EQ(s.query(t)->recordCount(), expected);
        EXPECT_EQ(s.grid(t)->model()->rowCount(), expected);
    }
    // The activity tab keeps the subsection heading and the rows with amounts.
    EXPECT_EQ(column(s.grid(1), 0),
              (QStringList{"40000", "41000", "42000", "43000", "49000", "51000", "52000", "53000", "59000", "59900"}));
    EXPECT_EQ(column(s.grid(4), 0).first(), QStringLiteral("40000"));
    // Only the SNo 110 line is left on the tenth tab.
    EXPECT_EQ(column(s.grid(9), 0).size(), 1);
    s.ZeroShow->click();
    for (int t = 0; t < kBreakdownTabs; ++t) EXPECT_EQ(s.query(t)->recordCount(), before[t]);

    // Export of the tenth tab: its own rows.
    s.PageControl1->setCurrentIndex(9);
    s.ZeroHide->click();
    QStringList opened;
    // The opener captures the written file's path instead of opening it, and returns true as if it
    // had been opened.
    pel::controls::ScopedDocumentOpener opener([&](const QString& path) {
        opened << path;
        return true;
    });
    // The queued Yes answers the export's confirmation, whose text is checked at the end.
    prompt().answer(pel::ui::Answer::Yes);
    s.Button2->click();
    ASSERT_EQ(opened.size(), 1);
    QProcess unzip;
    // sheet1.xml is read straight out of the xlsx with unzip -p.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), opened[0], QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(peltest::kWaitMs);
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>700</v>"))) << sheet.left(600).toStdString();
    // Two rows in the sheet: the title row and the personnel line with 700.
    EXPECT_EQ(sheet.count(QStringLiteral("<row ")), 2) << "title row and the one personnel line";
    EXPECT_EQ(prompt().texts(), QStringList{QStringLiteral("Excelに出力しますか？")});
}

TEST_F(TBumonPFormYear, OpensOnTheTabWithItsOptionsAndKeepsThem)
{
    runBreakdown(0);
    (*dm)->HM().exec(QStringLiteral("INSERT INTO Regist (ID, P2, P10, S1, S4) VALUES (205, 3, 1, '6', '')"));
    Tbumonbetu s;
    struct Seen {
        int choice = -1;
        bool majorZero = false, pageBreak = false, printA = false;
        int range = -1, orientation = -1;
        QString margin, spacing;
    };
    // Selects a tab, queues a handler that records what the print dialog shows, runs more, then
    // rejects, and clicks Button1 to open the dialog.
    auto open = [&](int tab, const std::function<void(TBumonPForm*)>& more = {}) {
        Seen seen;
        s.PageControl1->setCurrentIndex(tab);
        peltest::onModal<TBumonPForm>([&](TBumonPForm* f) {
            auto* o = f->options();
            seen.choice = f->choice();
            seen.majorZero = o->control(QStringLiteral("RadioGroup1B"))->isVisible();
            seen.pageBreak = o->control(QStringLiteral("RadioGroup14"))->isVisible();
            seen.printA = f->Button4->isVisible();
            seen.range = o->index(QStringLiteral("RadioGroup2"));
            seen.orientation = o->index(QStringLiteral("RadioGroup10"));
            seen.margin = o->text(QStringLiteral("Edit4"));
            seen.spacing = o->text(QStringLiteral("Edit1"));
            if (more) more(f);
            f->reject();
        });
        s.Button1->click();
        return seen;
    };
    struct Row {
        int tab;
        bool pageBreak, printA;
    } rows[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, false, false}, {4, false, true},
                {5, true, false}, {7, false, true}, {8, true, false}, {9, false, false}};
    // Each listed tab opens the print dialog with its own choice. Page break shows on the fund
    // tabs 2, 5 and 8, and print A' on the activity tabs 1, 4 and 7.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tab);
        const Seen seen = open(r.tab);
        EXPECT_EQ(seen.choice, r.tab);
        EXPECT_TRUE(seen.majorZero);  // "０円の科目" starts at 印刷しない
        EXPECT_EQ(seen.pageBreak, r.pageBreak);
        EXPECT_EQ(seen.printA, r.printA);
        // Saved values restored; an empty saved margin keeps 15.
        EXPECT_EQ(seen.range, 3);
        EXPECT_EQ(seen.orientation, 1);
        EXPECT_EQ(seen.margin, QStringLiteral("15"));
        EXPECT_EQ(seen.spacing, QStringLiteral("6"));
    }
    // Changes are kept on closing, printed or not; "大科目の0円" only while zero rows are left out.
    const Seen changed = open(0, [](TBumonPForm* f) {
        auto* o = f->options();
        o->radio(QStringLiteral("RadioGroup1"), 0)->click();
        EXPECT_FALSE(o->control(QStringLiteral("RadioGroup1B"))->isVisible());
        o->radio(QStringLiteral("RadioGroup11"), 1)->click();
        o->edit(QStringLiteral("Edit4"))->setText(QStringLiteral("20"));
        o->radio(QStringLiteral("RadioGroup14"), 0)->click();  // not kept
    });
    EXPECT_EQ(changed.choice, 0);
    // The changes are saved as P1 0, P11 1 and S4 "20", and P14 stays NULL because the page break
    // choice is not saved.
    const QList<QVariantList> saved = (*dm)->HM().rows(QStringLiteral("SELECT P1, P11, S4, P14 FROM Regist WHERE ID=205"));
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0][0].toInt(), 0);
    EXPECT_EQ(saved[0][1].toInt(), 1);
    EXPECT_EQ(saved[0][2].toString(), QStringLiteral("20"));
    EXPECT_TRUE(saved[0][3].isNull());
    EXPECT_EQ(prompt().texts(), QStringList{});
}

// Each refusal shows exactly one message and print returns false, so the preview runner is never
// called.
TEST_F(TBumonPFormYear, RefusalsShowTheirMessageAndNoPreview)
{
    runBreakdown(0);
    int previews = 0;
    pel::core::print::setPreviewRunner([&](const pel::report::Document&, const QString&) { ++previews; });
    struct Case {
        const char* name;
        const char* sql;      // on the data folder before the print
        const char* spacing;  // 行間隔
        const char* margin;
        QString message;
    } cases[] = {
        {"line spacing no whole number", "", "5.", "15", QStringLiteral("「5.」は正しい数値ではありません。")},
        {"every department hidden", "UPDATE BUMON SET F3=1", "5", "15", kMsgNoDeptColumn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty sql runs nothing; the hiding of every department stays in place until F3 is
        // reset after the loop.
        if (*c.sql) aaa().exec(QString::fromUtf8(c.sql));
        prompt().clear();
        TBumonPForm f;
        f.setChoice(1);
        f.options()->setText(QStringLiteral("Edit1"), QString::fromUtf8(c.spacing));
        f.options()->setText(QStringLiteral("Edit4"), QString::fromUtf8(c.margin));
        EXPECT_FALSE(f.print(false));
        EXPECT_EQ(prompt().texts(), QStringList{c.message});
    }
    EXPECT_EQ(previews, 0);
    // The departments are shown again before the width and fallback checks.
    aaa().exec(QStringLiteral("UPDATE BUMON SET F3=NULL"));
    // A margin wider than the paper leaves no width (the edit takes two characters, a setting
    // written elsewhere may hold more); nothing is written to the print copies.
    www().exec(QStringLiteral("DROP TABLE IF EXISTS Wutiwake"));
    {
        pel::core::print::OptionValues wide(breakdownPrintOptions());
        wide.setText(QStringLiteral("Edit4"), QStringLiteral("150"));
        try {
            setupBreakdownPrint(1, false, wide, **dm);
            ADD_FAILURE() << "not refused";
        } catch (const BreakdownRefused& e) {
            EXPECT_EQ(e.message(), kMsgDeptColumnsTooWide);
        }
        EXPECT_FALSE(www().tableExists(QStringLiteral("Wutiwake")));
    }
    // Font size and margin that are no numbers fall back to 9 and 0.
    pel::core::print::OptionValues o(breakdownPrintOptions());
    // Font size "x" falls back to 9 and margin "y" falls back to 0. The start page "1]+[x" is read
    // only as the whole number 1.
    o.setText(QStringLiteral("Edit2"), QStringLiteral("x"));
    o.setText(QStringLiteral("Edit4"), QStringLiteral("y"));
    o.setText(QStringLiteral("Edit5"), QStringLiteral("1]+[x"));
    BreakdownPrintJob job = setupBreakdownPrint(0, false, o, **dm);
    EXPECT_EQ(job.report->band(QStringLiteral("MasterData1"))->font.size, 9);
    // The start page is taken only as a whole number: typed text never reaches the expression.
    EXPECT_EQ(job.report->object(QStringLiteral("MemoPage"))->text, QStringLiteral("- [<page>+1-1] -"));
    o.setText(QStringLiteral("Edit5"), QStringLiteral("5"));
    EXPECT_EQ(setupBreakdownPrint(0, false, o, **dm).report->object(QStringLiteral("MemoPage"))->text,
              QStringLiteral("- [<page>+5-1] -"));
    // Margin 0 gives a page left margin of 0 and Wc = (210 − 80) ÷ 5 = 26.
    EXPECT_EQ(job.report->findPage(QStringLiteral("page1"))->leftMargin, 0);
    EXPECT_EQ(job.layout.Wc, (210 - 80) / 5);
}

TEST_F(SetupBreakdownReportYear, LaysTheColumnsOut)
{
    runBreakdown(0);
    // Constructing the screen is needed for the total's caption, as the comment says.
    Tbumonbetu screen;  // the print is opened from the screen, which captions the total 総額
    pel::core::print::OptionValues o(breakdownPrintOptions());  // A4 portrait, margin 15
    {
        // All five listed departments print on the activity statement with A4 portrait and margin
        // 15, Wc 23.
        BreakdownPrintJob job = setupBreakdownPrint(1, false, o, **dm);
        EXPECT_EQ(job.printed, (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(job.layout.Wc, 23);
        auto& r = *job.report;
        // Each department has a header memo and two amount memos. The first sits at X 70 and the
        // fifth at 70 + 4 × 23 = 162; the sixth of each run is hidden.
        struct Memo {
            const char* name;
            bool visible;
            double x;
            const char* text;
            const char* field;
        } memos[] = {{"Memo3", true, 70, "学校", ""},  {"Memo7", true, 162, "総額", ""}, {"Memo8", false, 0, "", ""},
                     {"Memo34", true, 70, "", "部門1"}, {"Memo38", true, 162, "", "部門0"}, {"Memo39", false, 0, "", ""},
                     {"Memo65", true, 70, "", "部門1"}, {"Memo69", true, 162, "", "部門0"}, {"Memo70", false, 0, "", ""}};
        for (const auto& m : memos) {
            SCOPED_TRACE(m.name);
            auto* obj = r.object(QString::fromLatin1(m.name));
            EXPECT_EQ(obj->visible, m.visible);
            if (!m.visible) continue;
            EXPECT_EQ(obj->x, m.x);
            EXPECT_EQ(obj->width, 23);
            EXPECT_EQ(obj->text, QString::fromUtf8(m.text));
            EXPECT_EQ(obj->dataField, QString::fromUtf8(m.field));
        }
        // Amounts print with separators, with △ in front of negatives, and zeros hidden.
        EXPECT_EQ(r.object(QStringLiteral("Memo34"))->format.pattern, QStringLiteral("#,0;△#,0;#,0"));
        EXPECT_TRUE(r.object(QStringLiteral("Memo34"))->hideZeros);
        // The right edge X = 23 × 5 + 70 = 185.
        EXPECT_EQ(r.object(QStringLiteral("Shape1"))->width, 185);
        EXPECT_EQ(r.object(QStringLiteral("Line2"))->x, 185);
        EXPECT_EQ(r.object(QStringLiteral("Memo_G1"))->width, 185);
        // The narrower objects are 5 and 10 less than the right edge of 185.
        EXPECT_EQ(r.object(QStringLiteral("Memo_G2"))->width, 180);
        EXPECT_EQ(r.object(QStringLiteral("L5"))->width, 185);
        EXPECT_EQ(r.object(QStringLiteral("L7"))->width, 180);
        EXPECT_EQ(r.object(QStringLiteral("ShapeColor"))->width, 175);
        EXPECT_NEAR(r.object(QStringLiteral("ShapeColor"))->height, 18 / 3.7795, 1e-9);
        EXPECT_EQ(r.findPage(QStringLiteral("page1"))->topMargin, 10);
    }
    // 本部 hidden in breakdowns: no column, the other four widen to Trunc(115 ÷ 4) = 28.
    aaa().exec(QStringLiteral("UPDATE BUMON SET F3=1 WHERE code=4"));
    // The same options with 本部 hidden: the balance sheet prints indices 0, 1, 2 and 4, so the
    // fourth memo slots take 総額 and 部門0.
    BreakdownPrintJob job = setupBreakdownPrint(0, false, o, **dm);
    EXPECT_EQ(job.printed, (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(job.layout.Wc, 28);
    EXPECT_EQ(job.report->object(QStringLiteral("Memo6"))->text, QStringLiteral("総額"));
    EXPECT_EQ(job.report->object(QStringLiteral("Memo37"))->dataField, QStringLiteral("部門0"));
}

// The balance sheet (choice 0) shows the end date followed by " 現在" and no end; choice 1 shows the
// books year; choices 7 to 9 show the next year.
TEST_F(TBumonPFormYear, PeriodCaptionsAtDateAndNextYear)
{
    runBreakdown(0);
    pel::core::print::OptionValues o(breakdownPrintOptions());
    struct Case {
        int choice;
        const char* start;
        const char* end;
    } cases[] = {
        {0, "2025/03/31", ""},
        {1, "2024/04/01", "2025/03/31"},
        {7, "2025/04/01", "2026/03/31"},
        {8, "2025/04/01", "2026/03/31"},
        {9, "2025/04/01", "2026/03/31"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const BreakdownPeriod p = breakdownPeriod(c.choice, kK, kEnd, **dm);
        const QString start = QString::fromUtf8(c.start), end = QString::fromUtf8(c.end);
        // The start date is shown with dspDate style 1, the end with style 2 and the at-date with
        // style 0.
        EXPECT_EQ(p.start, c.choice == 0 ? (*dm)->dspDate(kEnd, 0) + QStringLiteral(" 現在") : (*dm)->dspDate(
                                                                                               QDate::fromString(start, QStringLiteral("yyyy/MM/dd")), 1));
        EXPECT_EQ(p.end, end.isEmpty() ? QString() : (*dm)->dspDate(QDate::fromString(end, QStringLiteral("yyyy/MM/dd")), 2));
        BreakdownPrintJob job = setupBreakdownPrint(c.choice, false, o, **dm);
        // MemoEnd holds the start and end captions joined by a newline.
        EXPECT_EQ(job.report->object(QStringLiteral("MemoEnd"))->text, p.start + QLatin1Char('\n') + p.end);
    }
    EXPECT_TRUE(breakdownPeriod(0, kK, kEnd, **dm).start.endsWith(QStringLiteral(" 現在")));
}

TEST_F(TBumonPFormYear, PrintsReadBackAsExpected)
{
    runBreakdown(0);
    Tbumonbetu screen;
    // The fixture's chart has no personnel roles: the payment line 110 (人件費支出) becomes one and
    // the payments' total 190 their total (FlgG 500), so that the personnel print has rows.
    www().exec(QStringLiteral("UPDATE utiwake2 SET FlgG=501 WHERE SNo=110"));
    www().exec(QStringLiteral("UPDATE utiwake2 SET FlgG=500 WHERE SNo=190"));
    pel::core::print::OptionValues o(breakdownPrintOptions());
    // RadioGroup12 at 0 turns on the form number, so the PDF text includes it.
    o.setIndex(QStringLiteral("RadioGroup12"), 0);  // 様式の表示 する
    struct Case {
        const char* name;
        int choice;
        bool printA;
    } cases[] = {{"BumonPForm_0", 0, false}, {"BumonPForm_1", 1, false}, {"BumonPForm_1A", 1, true},
                 {"BumonPForm_2", 2, false}, {"BumonPForm_3", 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BreakdownPrintJob job = setupBreakdownPrint(c.choice, c.printA, o, **dm);
        QString pdfPath;
        // Each case puts its own preview runner in place before ShowWithHead, which writes the
        // preview's document to a PDF named after the case.
        pel::core::print::setPreviewRunner([&](const pel::report::Document& doc, const QString&) {
            pdfPath = tmp.path() + QStringLiteral("/%1.pdf").arg(QString::fromLatin1(c.name));
            QString err;
            EXPECT_TRUE(doc.exportPdf(pdfPath, &err)) << err.toStdString();
        });
        ASSERT_TRUE(pel::core::print::ShowWithHead(*job.report, job.query.get()));
        // The text is read back from the PDF and compared with the expected file of the same name.
        expectText(QString::fromLatin1(c.name), reporttest::pdfText(pdfPath));
    }
    // Print A' wrote no row of its own into the print copy.
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT COUNT(*) FROM Wutiwake WHERE FlgA=-1")).toInt(), 0);
}

// A3 landscape with margin 15 gives Wc = (420 − 95) ÷ 5 = 65.
TEST_F(TBumonPFormYear, A3LandscapeExportHasAmountsAsNumbers)
{
    runBreakdown(0);
    pel::core::print::OptionValues o(breakdownPrintOptions());
    o.setIndex(QStringLiteral("RadioGroup10"), 1);
    o.setIndex(QStringLiteral("RadioGroup11"), 1);
    BreakdownPrintJob job = setupBreakdownPrint(0, false, o, **dm);
    EXPECT_EQ(job.layout.Wc, (420 - 95) / 5);
    QString xlsx;
    // The preview checks the paper and orientation of the first page, and exports it to xlsx.
    pel::core::print::setPreviewRunner([&](const pel::report::Document& doc, const QString&) {
        xlsx = tmp.path() + QStringLiteral("/bs.xlsx");
        QString err;
        EXPECT_TRUE(doc.exportXlsx(xlsx, &err)) << err.toStdString();
        EXPECT_EQ(doc.pages.at(0).paper, QPageSize::A3);
        EXPECT_EQ(doc.pages.at(0).orientation, pel::report::Orientation::Landscape);
    });
    ASSERT_TRUE(pel::core::print::ShowWithHead(*job.report, job.query.get()));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(peltest::kWaitMs);
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // The total 16,780,700 is written as a number value with no separators.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>16780700</v>"))) << sheet.left(600).toStdString();
}

// Prints every statement under each row range, with RadioGroup1 switching between 0 and 1 as the
// range goes up and the page break on. The runner keeps each page's text so that the page split
// can be checked.
TEST_F(TBumonPFormYear, EveryStatementPrintsUnderEveryRangeOfRows)
{
    runBreakdown(0);
    Tbumonbetu screen;
    QString text;
    QStringList pages;
    pel::core::print::setPreviewRunner([&](const pel::report::Document& doc, const QString&) {
        text.clear();
        pages.clear();
        for (int p = 0; p < doc.pageCount(); ++p) pages << doc.pageText(p);
        text = pages.join(QLatin1Char('\n'));
    });
    for (int range = 0; range < 4; ++range) {
        pel::core::print::OptionValues o(breakdownPrintOptions());
        o.setIndex(QStringLiteral("RadioGroup2"), range);
        o.setIndex(QStringLiteral("RadioGroup1"), range % 2);
        o.setIndex(QStringLiteral("RadioGroup14"), 0);  // 改ページ する
        for (int c = 0; c < kBreakdownChoices; ++c)
            for (bool printA : {false, true}) {
                // Print A' is tried only for the activity choices.
                if (printA && !isActivityChoice(c)) continue;
                SCOPED_TRACE(QStringLiteral("range %1 choice %2%3").arg(range).arg(c).arg(printA ? "A'" : "").toStdString());
                BreakdownPrintJob job = setupBreakdownPrint(c, printA, o, **dm);
                ASSERT_TRUE(pel::core::print::ShowWithHead(*job.report, job.query.get()));
                EXPECT_TRUE(text.contains(breakdownTitle(c))) << text.left(200).toStdString();
                // The actual activity statement prints its closing line under every range.
                if (c == BdActivity) {
                    EXPECT_TRUE(text.contains(QStringLiteral("当年度収支差額")));
                }
                // 改ページ: the fund statement's payments start a page of their own, the receipts
                // stay on the first.
                if (c == BdFunds) {
                    // The fund statement comes out as exactly two pages: receipts on the first,
                    // payments on the second.
                    ASSERT_EQ(pages.size(), 2);
                    EXPECT_TRUE(pages[0].contains(QStringLiteral("収入の部合計")));
                    EXPECT_TRUE(pages[1].contains(QStringLiteral("支出の部合計")));
                }
            }
    }
    // No combination of range, choice and print A' may show a prompt.
    EXPECT_EQ(prompt().texts(), QStringList{});
}

TEST_F(TbumonbetuYear, WithoutTheBreakdownTablesSaysSoAndOpensNothing)
{
    // Without the period dialog run and with utiwake2 dropped, opening returns 0 and shows only
    // the missing-tables message.
    select(0);
    www().dropTable(QStringLiteral("utiwake2"));
    EXPECT_EQ(pel::core::ScreenRegistry::open(QStringLiteral("Tbumonbetu")), 0);
    EXPECT_EQ(prompt().texts(), QStringList{kMsgNoBreakdownTables});
}
