// 資金収支元帳 on the books' fixture year: a total department's lines equal the sums of its
// members' (each apportioned line once, under either voucher numbering), and the screen driven
// as a user would — the picker on first activation, 期間変更 keeping the line, the spreadsheet.
#include "books/ui/Tmotocyou2.h"
#include "books/ui/Tmotocyou2_P.h"
#include "books/ui/TIndex.h"

#include "books/common/BooksYear.h"
#include "common/widgets/Modal.h"
#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "core/print/ui/ShowWithHead.h"
#include "engine/ui/RadioGroup.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/Calc5.h"
#include "engine/ui/Tkikan1B.h"
#include "masters/ui/Tkamoku2_SEL.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace pel::books;

namespace {

class FundsLedgerYear : public bookstest::BooksYear {
protected:
    void SetUp() override
    {
        BooksYear::SetUp();
        fundLedgerState() = FundLedgerState{};
    }
    LedgerSelection selection() const
    {
        auto& s = const_cast<FundsLedgerYear*>(this)->st();
        auto& dm = **const_cast<FundsLedgerYear*>(this)->dm;
        return LedgerSelection{s.InputBumon, false, false, s.HeadPM1, s.SeiriMode, s.MikessaiFlg,
                               dm.period().S, dm.period().E};
    }
    // Every fund line's total row as "debit|credit|balance" by line number.
    QMap<int, QString> lineTotals(int department)
    {
        run(department, 0, 0, QDate(2024, 4, 1), QDate(2025, 3, 31));
        MakeLedgerTable(www(), selection());
        FundLedgerState fs;
        fs.FundMode = 1;
        AddLedgerTotals(www(), fs);
        QMap<int, QString> out;
        for (const auto& r : www().rows(QStringLiteral("SELECT Code, Lkingaku, Rkingaku, zandaka FROM WTBL2B"
                                                       " WHERE tekiyou1 = ?"),
                                        {kLedgerTotalText}))
            out.insert(r[0].toInt(), QStringLiteral("%1|%2|%3").arg(r[1].toLongLong()).arg(r[2].toLongLong()).arg(r[3].toLongLong()));
        return out;
    }
    static QMap<int, QString> sum(const QMap<int, QString>& a, const QMap<int, QString>& b)
    {
        QMap<int, QString> out;
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            const QStringList x = it.value().split(QLatin1Char('|')), y = b.value(it.key()).split(QLatin1Char('|'));
            QStringList s;
            for (int i = 0; i < 3; ++i) s << QString::number(x[i].toLongLong() + y.value(i).toLongLong());
            out.insert(it.key(), s.join(QLatin1Char('|')));
        }
        return out;
    }
};

using MakeLedgerTableOnTheYear = FundsLedgerYear;

}  // namespace

TEST_F(MakeLedgerTableOnTheYear, TotalDepartmentEqualsItsMembersUnderEitherNumbering)
{
    for (int perDepartment : {1, 0}) {
        SCOPED_TRACE(perDepartment ? "numbering per department" : "one voucher series");
        if (perDepartment == 0) {
            // One series: the apportioned vouchers carry ordinary numbers.
            aaa().exec(QStringLiteral("UPDATE denpyou1 SET SNo = SNo - 990000 + 500 WHERE SNo > 990000"));
        }
        st().HeadPM1 = perDepartment;
        const QMap<int, QString> members = sum(lineTotals(2), lineTotals(3));
        const QMap<int, QString> total = lineTotals(1);
        EXPECT_EQ(total, members);
        // 教育研究経費支出: 20021 2,000 + 20022 1,500 + 20024 400 + 30010 800 + 990010 8,000 + 990002
        // 401 + 399 (the shares of 高校 and 中学) + 20020 3,000 of April.
        EXPECT_EQ(total.value(120), QStringLiteral("16500|0|16500"));
        // 学生生徒等納付金収入: 20001 6,000,000.
        EXPECT_EQ(total.value(10), QStringLiteral("0|6000000|6000000"));
    }
}

namespace {

class Tmotocyou2Test : public FundsLedgerYear {
protected:
    void SetUp() override
    {
        FundsLedgerYear::SetUp();
        registerFundsLedgerScreen();
        programFolder();
        st().HoujinMei = QStringLiteral("学校法人テスト学園");
        run(1);
        calc5 = std::make_unique<pel::engine::TCalc5>(**dm);
        previousCalc5 = pel::engine::installCalc5(calc5.get());
    }
    void TearDown() override
    {
        pel::engine::installCalc5(previousCalc5);
        FundsLedgerYear::TearDown();
    }
    // Opens the screen through the registry; the line picker is answered with `sno`.
    void open(int sno, std::function<void(Tmotocyou2*)> act)
    {
        peltest::onModal<pel::masters::Tkamoku2_SEL>([this, sno](pel::masters::Tkamoku2_SEL* p) {
            ++pickerSeen;
            p->Table1.findNearest({sno});
            // A machine that stalls between the picker and the screen (another heavy job, a
            // moved clock): nothing runs meanwhile, the waits for the screen included.
            if (stallSeconds > 0) QThread::sleep(stallSeconds);
            p->choose();
        });
        peltest::onModal<Tmotocyou2>([act](Tmotocyou2* s) {
            act(s);
            s->accept();
        });
        pel::core::ScreenRegistry::open(QStringLiteral("Tmotocyou2"));
    }
    static QStringList column(Tmotocyou2* s, int c)
    {
        QStringList out;
        for (int r = 0; r < s->Grid->rowCount(); ++r) out << s->Grid->item(r, c)->text();
        return out;
    }
    int pickerSeen = 0;
    int stallSeconds = 0;
    std::unique_ptr<pel::engine::TCalc5> calc5;
    pel::engine::TCalc5* previousCalc5 = nullptr;
};

}  // namespace

TEST_F(Tmotocyou2Test, PickerOnFirstActivationThenPeriodChangeKeepsTheLine)
{
    pel::ui::ScopedScript script;
    bool ran = false;
    open(120, [&](Tmotocyou2* s) {
        ran = true;
        EXPECT_EQ(pickerSeen, 1);
        EXPECT_EQ(fundLedgerState().FundLineSNo, QStringLiteral("120"));
        EXPECT_EQ(fundLedgerState().FundLineFlgC, QStringLiteral("0"));
        EXPECT_EQ(s->KamokuName->text(), QStringLiteral("教育研究経費支出"));
        EXPECT_EQ(s->PeriodFrom->text(), QStringLiteral("2024/05/01"));
        EXPECT_EQ(s->PeriodTo->text(), QStringLiteral("2024/05/31"));
        // May of department 1: 2,000, 1,500 and 400 of 高校, 800 of 中学 (unsettled, kept), and the
        // apportioned 10,000 as its combined 8,000; the carried 3,000 of 30 April.
        EXPECT_EQ(column(s, 3), (QStringList{"繰り越し", "会議費", "O'Brien書店", "会議費／全体", "研修費", "会議費",
                                             ledgerMonthText(5), kLedgerTotalText}));
        EXPECT_EQ(column(s, 0), (QStringList{"", "20021", "20022", "990010", "20024", "30010", "", ""}));
        EXPECT_EQ(column(s, 2), (QStringList{"", "2024/05/02", "", "2024/05/10", "2024/05/20", "2024/05/25", "", ""}));
        EXPECT_EQ(column(s, 7), (QStringList{"3,000", "", "6,500", "14,500", "14,900", "15,700", "15,700", "15,700"}));
        EXPECT_EQ(s->Edit3->text(), QStringLiteral("5"));
        EXPECT_EQ(s->EditEx1->text(), QStringLiteral("12,700"));
        EXPECT_EQ(s->EditEx2->text(), QStringLiteral("0"));
        EXPECT_EQ(s->EditEx3->text(), QStringLiteral("15,700"));

        // 期間変更 to April – May: the same line, rebuilt for the new period; no picker.
        peltest::onModal<pel::engine::Tkikan1B>([](pel::engine::Tkikan1B* d) {
            d->SpinEdit1->setValue(2024);
            d->SpinEdit2->setValue(4);
            d->SpinEdit3->setValue(1);
            d->SpinEdit4->setValue(2024);
            d->SpinEdit5->setValue(5);
            d->SpinEdit6->setValue(31);
            d->BitBtn1->click();
        });
        s->BtnPeriod->click();
        EXPECT_EQ(pickerSeen, 1);
        EXPECT_EQ(fundLedgerState().FundLineSNo, QStringLiteral("120"));
        EXPECT_EQ(s->PeriodFrom->text(), QStringLiteral("2024/04/01"));
        EXPECT_EQ(s->Edit3->text(), QStringLiteral("6"));
        EXPECT_EQ(s->EditEx1->text(), QStringLiteral("15,700"));
        EXPECT_EQ(column(s, 3).at(2), ledgerMonthText(4));
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(script->unexpected, QStringList{});
}

TEST_F(Tmotocyou2Test, ExcelExportHoldsAmountsAsNumbers)
{
    pel::ui::ScopedScript script;
    pel::controls::setExcelExportFolder(tmp.path() + QStringLiteral("/excel"));
    QStringList opened;
    pel::controls::ScopedDocumentOpener opener([&](const QString& path) {
        opened << path;
        return true;
    });
    QString written;
    open(120, [&](Tmotocyou2* s) {
        script->answer(pel::ui::Answer::Yes);
        written = s->excelExport();
    });
    pel::controls::setExcelExportFolder(QString());
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("Excelに出力しますか？")});
    ASSERT_EQ(opened, QStringList{written});
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), written, QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished(peltest::kWaitMs);
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // The debit of voucher 20021 and the final balance are number cells.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>2000</v>"))) << sheet.left(2000).toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>15700</v>")));
}

namespace {

// The print through the screen: the dialog answered by `choose`, the prepared document kept.
class Tmotocyou2Print : public Tmotocyou2Test {
protected:
    void SetUp() override
    {
        Tmotocyou2Test::SetUp();
        pel::core::print::setPreviewRunner([this](const pel::report::Document& d, const QString& key) {
            keys << key;
            doc = std::make_unique<pel::report::Document>(d);
        });
    }
    void TearDown() override
    {
        pel::core::print::setPreviewRunner(nullptr);
        Tmotocyou2Test::TearDown();
    }
    // Prints from the screen on line `sno`; `choose` fills the dialog and returns whether to press
    // 印刷実行. After a range or all-lines print the line picker is answered with `sno` again.
    void print(int sno, std::function<bool(Tmotocyou2_P*)> choose)
    {
        open(sno, [&](Tmotocyou2* s) {
            peltest::onModal<Tmotocyou2_P>([&](Tmotocyou2_P* d) {
                dialogCaption = d->windowTitle();
                if (!choose(d)) {
                    d->BitBtn2->click();
                    return;
                }
                if (d->options().range != 0)
                    peltest::onModal<pel::masters::Tkamoku2_SEL>([this, sno](pel::masters::Tkamoku2_SEL* p) {
                        ++pickerSeen;
                        p->Table1.findNearest({sno});
                        p->choose();
                    });
                d->BitBtn1->click();
            });
            s->BtnPrint->click();
            afterPrint = s->KamokuName->text();
        });
    }
    // Picks fund line `sno` with the dialog's button.
    static void pickWith(QPushButton* b, int sno)
    {
        peltest::onModal<pel::masters::Tkamoku2_SEL>([sno](pel::masters::Tkamoku2_SEL* p) {
            p->Table1.findNearest({sno});
            p->choose();
        });
        b->click();
    }
    QStringList pages() const
    {
        QStringList out;
        for (int p = 0; doc && p < doc->pageCount(); ++p) out << doc->pageText(p);
        return out;
    }
    QStringList keys;
    std::unique_ptr<pel::report::Document> doc;
    QString dialogCaption, afterPrint;
};

}  // namespace

TEST_F(Tmotocyou2Print, RangePrintGivesEachPostingLineWithRowsItsPagesThenThePicker)
{
    pel::ui::ScopedScript script;
    print(120, [](Tmotocyou2_P* d) {
        EXPECT_FALSE(d->Panel1->isVisible());
        EXPECT_FALSE(d->RadioGroup3->isVisible());
        // The range buttons do nothing until a range is chosen.
        d->Button1->click();
        EXPECT_TRUE(d->Label1->text().isEmpty());
        d->RadioGroup2->button(1)->click();
        EXPECT_TRUE(d->Panel1->isVisible());
        EXPECT_TRUE(d->RadioGroup3->isVisible());
        pickWith(d->Button1, 10);
        pickWith(d->Button2, 140);
        EXPECT_EQ(d->Label1->text(), QStringLiteral("10"));
        EXPECT_EQ(d->Label4->text(), QStringLiteral("未払金支払支出"));
        return true;
    });
    EXPECT_EQ(dialogCaption, QStringLiteral("資金収支元帳の印刷"));
    EXPECT_EQ(keys, QStringList{QStringLiteral("motocyou2_frxReport1")});
    // May of department 1 moves 補助金収入 (中学's 2,000,000), 人件費支出 (研修費／講師 600) and
    // 教育研究経費支出; the other posting lines have no row, 収入の部合計 is a heading.
    const QStringList p = pages();
    ASSERT_EQ(p.size(), 3);
    EXPECT_TRUE(p[0].contains(QStringLiteral("科目コード (20)")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("資金収支元帳　【")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("2,000,000")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("科目コード (110)")));
    EXPECT_TRUE(p[1].contains(QStringLiteral("研修費／講師")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("科目コード (120)")));
    EXPECT_TRUE(p[2].contains(QStringLiteral("O'Brien書店")));
    for (const QString& page : p) {
        EXPECT_FALSE(page.contains(QStringLiteral("合計】")));
        EXPECT_TRUE(page.contains(QStringLiteral("1 of 1")));
    }
    // The picker opened again (answered with 120), and the screen shows that line alone.
    EXPECT_EQ(pickerSeen, 2);
    EXPECT_EQ(afterPrint, QStringLiteral("教育研究経費支出"));
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT COUNT(DISTINCT Code) FROM WTBL2B")).toInt(), 1);
    EXPECT_EQ(script->unexpected, QStringList{});
}

TEST_F(Tmotocyou2Print, CancelledDialogPrintsNothingAndKeepsTheScreen)
{
    print(120, [](Tmotocyou2_P* d) {
        d->RadioGroup2->button(2)->click();
        return false;
    });
    EXPECT_TRUE(keys.isEmpty());
    EXPECT_EQ(pickerSeen, 1);
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT COUNT(*) FROM WTBL2B")).toInt(), 8);
}

TEST_F(Tmotocyou2Print, AllLinesPrintReadsBackAsExpected)
{
    print(120, [](Tmotocyou2_P* d) {
        d->RadioGroup2->button(2)->click();
        EXPECT_FALSE(d->Panel1->isVisible());
        EXPECT_TRUE(d->RadioGroup3->isVisible());
        d->RadioGroup3->button(0)->click();  // lines without a movement but with a balance too
        return true;
    });
    QString sheet;
    expectText(QStringLiteral("motocyou2_frxReport1_all"), pdfText(*doc, QStringLiteral("all"), &sheet));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>2000000</v>"))) << sheet.left(3000).toStdString();
}

TEST_F(Tmotocyou2Print, SingleLineOfTheAdjustingVouchersCarriesTheirMark)
{
    run(1, 2, 0, QDate(2025, 3, 1), QDate(2025, 3, 31));
    print(140, [](Tmotocyou2_P* d) {
        d->RadioGroup1->button(1)->click();  // no page number
        return true;
    });
    ASSERT_TRUE(doc);
    const QString page = doc->pageText(0);
    EXPECT_TRUE(page.startsWith(QStringLiteral("決算整理 資金収支元帳　【未払金支払支出】"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("法人名　学校法人テスト学園")));
    EXPECT_TRUE(page.contains(QStringLiteral("区分名　学校")));
    EXPECT_TRUE(page.contains(QStringLiteral("20004-1")));
    EXPECT_FALSE(page.contains(QStringLiteral(" of ")));
    const QString text = pdfText(*doc, QStringLiteral("seiri"));
    expectText(QStringLiteral("motocyou2_frxReport1_seiri2"), text);
}

TEST_F(Tmotocyou2Print, RangeWithoutLinesPreviewsOneEmptyPage)
{
    print(120, [](Tmotocyou2_P* d) {
        d->RadioGroup2->button(1)->click();  // no line picked: the range is empty
        return true;
    });
    EXPECT_EQ(keys, QStringList{QStringLiteral("motocyou2_frxReport1")});
    ASSERT_EQ(pages().size(), 1);
    EXPECT_FALSE(pages().first().contains(QStringLiteral("資金収支元帳")));
    EXPECT_EQ(pickerSeen, 2);
}

// The screen's print, with the screen opening ten seconds after the waits for it were armed: the
// test waits for the window, not for a number of milliseconds, and ends as on a fast machine.
TEST_F(Tmotocyou2Print, AScreenThatOpensTenSecondsLateIsStillDriven)
{
    stallSeconds = 10;
    print(120, [](Tmotocyou2_P* d) {
        d->RadioGroup2->button(1)->click();
        return true;
    });
    EXPECT_EQ(keys, QStringList{QStringLiteral("motocyou2_frxReport1")});
    EXPECT_EQ(pickerSeen, 2);
}

TEST_F(Tmotocyou2Test, IndexLabelsOfTheFundLines)
{
    bool seen = false;
    open(120, [&](Tmotocyou2* s) {
        peltest::onModal<TIndex>([&](TIndex* index) {
            seen = true;
            EXPECT_EQ(index->CF, 1);
            EXPECT_FALSE(index->CheckBox1->isVisible());
            EXPECT_FALSE(index->CheckBox1->isChecked());
            EXPECT_FALSE(index->CheckBox2->isVisible());
            EXPECT_FALSE(index->CheckBox2->isChecked());
            EXPECT_TRUE(index->CheckBox3->isVisible());
            index->reject();
        });
        s->BtnIndex->click();
    });
    EXPECT_TRUE(seen);
}
