// The two print screens driven as the entry screen opens them: options kept in Regist row 1,
// the department list, the journal each department prints from, and the journal book's filters
// and pages.
#include "PrintFixture.h"

#include "core/print/ui/PrintOptions.h"
#include "journal/print/JournalBook.h"
#include "journal/ui/TInput3Pform.h"
#include "journal/ui/TInput3Pform2.h"
#include "platform/report/ReportFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace pel::journal;
using printtest::PrintYear;

namespace {

int count(const QString& text, const QString& needle)
{
    return int(text.count(needle));
}

}  // namespace

class PrintScreens : public PrintYear {
protected:
    void SetUp() override
    {
        PrintYear::SetUp();
        st().CurBumonNo = 2;
        st().CurBumonCode = QStringLiteral("2");
    }
    // The kind-circled vouchers of May 1 to May toDay in `layout`, printed to the preview.
    void printKinds(TInput3Pform& f, int layout, int toDay)
    {
        f.options()->radio(QStringLiteral("RG1"), layout)->click();
        f.fromMonth()->setValue(5);
        f.fromDay()->setValue(1);
        f.toYear()->setValue(2024);
        f.toMonth()->setValue(5);
        f.toDay()->setValue(toDay);
        QTest::mouseClick(f.runButton(), Qt::LeftButton);
    }
    // The kinds circled on a page, from where its ellipses stand ("入金+振替", …).
    static QString circledKinds(const pel::report::PreparedPage& page)
    {
        QStringList words;
        for (const auto& item : page.items)
            if (item.kind == pel::report::Item::Kind::Shape && item.shape == pel::report::ShapeKind::Ellipse)
                words << QStringList{"入金", "出金", "振替"}.value(std::clamp(int((item.rect.left() - 13) / 21), 0, 2));
        return words.join(QLatin1Char('+'));
    }
    QVariant regist(const char* col)
    {
        return hm().scalar(QStringLiteral("SELECT %1 FROM Regist WHERE ID = 1").arg(QLatin1String(col)));
    }
    QStringList wtbl8Vouchers()
    {
        QStringList out;
        auto q = www().query(QStringLiteral("SELECT DISTINCT SNo FROM WTBL8 ORDER BY SNo"));
        while (q.next()) out << q.toString(0);
        return out;
    }
};

TEST_F(PrintScreens, TInput3PformTanpyoOpensOnTheVoucherNumber)
{
    hm().exec(QStringLiteral("INSERT INTO Regist (ID, P1, P2, S1, S2) VALUES (1, 3, 0, '1', '9')"));
    TInput3Pform f(dm());
    f.TanpyoF = true;
    f.TanpyoNo = QStringLiteral("4");
    f.show();
    EXPECT_EQ(f.options()->index(QStringLiteral("RG2")), 1);
    EXPECT_EQ(f.fromNo()->text(), QStringLiteral("4"));
    EXPECT_EQ(f.toNo()->text(), QStringLiteral("4"));
    EXPECT_TRUE(f.numberRange()->isVisible());
    EXPECT_FALSE(f.dateRange()->isVisible());
    EXPECT_EQ(f.options()->index(QStringLiteral("RG1")), 3);
    QTest::mouseClick(f.runButton(), Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(wtbl8Vouchers(), QStringList{QStringLiteral("4")});
    f.reject();
}

TEST_F(PrintScreens, TInput3PformVisibilityByLayoutAndOrder)
{
    TInput3Pform f(dm());
    f.show();
    struct Row {
        int layout;
        bool aite, receipt, kind, ukagai;
    } rows[] = {{0, false, false, true, false}, {2, false, true, true, false}, {5, false, false, true, false},
                {6, true, false, false, false}, {9, false, false, false, true}, {10, false, false, false, false}};
    for (const Row& r : rows) {
        f.options()->radio(QStringLiteral("RG1"), r.layout)->click();
        EXPECT_EQ(f.options()->control(QStringLiteral("RG4"))->isVisible(), r.aite) << r.layout;
        EXPECT_EQ(f.options()->control(QStringLiteral("RG9"))->isVisible(), r.receipt) << r.layout;
        EXPECT_EQ(f.options()->control(QStringLiteral("RG10"))->isVisible(), r.kind) << r.layout;
        EXPECT_EQ(f.blankUkagai()->isVisible(), r.ukagai) << r.layout;
    }
    // 仕訳印刷について opens nothing without the installation's address.
    const auto helps = f.findChildren<QLabel*>();
    auto help = std::find_if(helps.begin(), helps.end(),
                             [](QLabel* l) { return l->text().contains(QStringLiteral("仕訳印刷について")); });
    ASSERT_NE(help, helps.end());
    EXPECT_FALSE((*help)->isEnabled());
    // An input department does not offer 自動按分表示.
    EXPECT_FALSE(f.options()->control(QStringLiteral("RG11"))->isVisible());
    f.options()->radio(QStringLiteral("RG2"), 1)->click();
    EXPECT_TRUE(f.numberRange()->isVisible());
    EXPECT_FALSE(f.dateRange()->isVisible());
    f.reject();
}

TEST_F(PrintScreens, TInput3PformApportionmentPrintsTheDataFoldersVouchers)
{
    st().CurBumonNo = 0;
    st().CurBumonCode = QStringLiteral("0");
    TInput3Pform f(dm());
    f.show();
    EXPECT_EQ(f.departments()->currentIndex(), 0);
    EXPECT_EQ(f.departments()->currentText(), QStringLiteral("自動按分"));
    EXPECT_EQ(st().InputBumon, pel::core::kInputBumonAuto);
    EXPECT_TRUE(f.options()->control(QStringLiteral("RG11"))->isVisible());
    f.fromMonth()->setValue(5);
    f.fromDay()->setValue(1);
    QTest::mouseClick(f.runButton(), Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(wtbl8Vouchers(), QStringList{QStringLiteral("990001")});
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT Lkingaku FROM WTBL8 WHERE SNo = 990001")).toDouble(), 8000.0);
    const QString t = text(previews.front());
    EXPECT_TRUE(t.contains(QStringLiteral("8,000"))) << t.toStdString();
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT Bumonmei FROM WTBL8 WHERE SNo = 990001")).toString(),
              QStringLiteral("自動按分"));
    // The period typed is written into the work head.
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT \"自期日\" FROM head")).toDate(), QDate(2024, 5, 1));
    f.reject();
}

TEST_F(PrintScreens, TInput3PformTotalChoosesMembersThenBuildsTheirJournal)
{
    aaa().exec(QStringLiteral("UPDATE BUMON SET F11 = 1 WHERE code IN (2, 3, 4)"));
    aaa().exec(QStringLiteral("UPDATE BUMON SET F12 = 1 WHERE code IN (2, 3)"));
    TInput3Pform f(dm());
    f.show();
    int chosen = 0;
    f.chooser().chooseMembers = [&] {
        ++chosen;
        // The member choice leaves its marks on BUMON; the journal is built after it.
        EXPECT_EQ(www().scalar(QStringLiteral("SELECT COUNT(*) FROM denpyou1 WHERE FlgT = 3")).toInt(), 0);
    };
    www().exec(QStringLiteral("DELETE FROM denpyou1"));
    f.departments()->setCurrentIndex(5);  // code 4: 学校合計
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(st().InputBumon, 0);
    EXPECT_EQ(st().CurBumonNo, 0);
    EXPECT_GT(www().scalar(QStringLiteral("SELECT COUNT(*) FROM denpyou1 WHERE FlgT = 3")).toInt(), 0);
    EXPECT_GT(www().scalar(QStringLiteral("SELECT COUNT(*) FROM denpyou1 WHERE FlgT = 2")).toInt(), 0);
    EXPECT_TRUE(f.options()->control(QStringLiteral("RG11"))->isVisible());
    f.fromMonth()->setValue(5);
    f.fromDay()->setValue(1);
    QTest::mouseClick(f.runButton(), Qt::LeftButton);
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_TRUE(wtbl8Vouchers().contains(QStringLiteral("3")));
    EXPECT_TRUE(wtbl8Vouchers().contains(QStringLiteral("1")));
    f.reject();
}

TEST_F(PrintScreens, BothScreensKeepTheirOptionsInRegistRowOne)
{
    {
        TInput3Pform f(dm());
        f.show();
        f.options()->radio(QStringLiteral("RG1"), 7)->click();
        f.options()->radio(QStringLiteral("RG2"), 1)->click();
        f.options()->radio(QStringLiteral("RG4"), 0)->click();
        f.options()->radio(QStringLiteral("RG5"), 0)->click();
        f.options()->radio(QStringLiteral("RG8"), 1)->click();
        f.options()->radio(QStringLiteral("RG9"), 0)->click();
        f.options()->radio(QStringLiteral("RG10"), 1)->click();
        f.options()->radio(QStringLiteral("RG11"), 1)->click();
        f.fromNo()->setText(QStringLiteral("12"));
        f.toNo()->setText(QStringLiteral("abc"));
        f.reject();
    }
    EXPECT_EQ(regist("P1").toInt(), 7);
    EXPECT_EQ(regist("P2").toInt(), 1);
    EXPECT_EQ(regist("P10").toInt(), 1);
    EXPECT_EQ(regist("S2").toString(), QStringLiteral("abc"));
    {
        TInput3Pform f(dm());
        f.show();
        for (auto [name, want] : {std::pair{"RG1", 7}, {"RG2", 1}, {"RG4", 0}, {"RG5", 0}, {"RG8", 1}, {"RG9", 0},
                                  {"RG10", 1}, {"RG11", 1}})
            EXPECT_EQ(f.options()->index(QString::fromLatin1(name)), want) << name;
        EXPECT_EQ(f.fromNo()->text(), QStringLiteral("12"));
        EXPECT_EQ(f.toNo()->text(), QStringLiteral("abc"));
        f.reject();
    }
    {
        // The journal book shares slot P2 (its 部門名の表示) and keeps P3, P6, P7.
        TInput3Pform2 b(dm());
        b.show();
        EXPECT_EQ(b.options()->index(QStringLiteral("RG2")), 1);
        b.options()->radio(QStringLiteral("RG2"), 0)->click();
        b.options()->radio(QStringLiteral("RG3"), 0)->click();
        b.options()->radio(QStringLiteral("RG6"), 1)->click();
        b.options()->radio(QStringLiteral("RG7"), 1)->click();
        b.reject();
    }
    EXPECT_EQ(regist("P2").toInt(), 0);
    EXPECT_EQ(regist("P3").toInt(), 0);
    EXPECT_EQ(regist("P6").toInt(), 1);
    EXPECT_EQ(regist("P7").toInt(), 1);
    EXPECT_EQ(regist("P1").toInt(), 7);
    // A stored index beyond a group's items selects its last item; NULL reads as 0.
    hm().exec(QStringLiteral("UPDATE Regist SET P1 = 40, P4 = NULL WHERE ID = 1"));
    TInput3Pform f(dm());
    f.show();
    EXPECT_EQ(f.options()->index(QStringLiteral("RG1")), 10);
    EXPECT_EQ(f.options()->index(QStringLiteral("RG2")), 0);
    EXPECT_EQ(f.options()->index(QStringLiteral("RG4")), 0);
    f.reject();
}

TEST_F(PrintScreens, ABadDatePrintsNothing)
{
    TInput3Pform f(dm());
    f.show();
    f.fromMonth()->setValue(2);
    f.fromDay()->setValue(30);
    f.fromYear()->setValue(2024);
    QTest::mouseClick(f.runButton(), Qt::LeftButton);
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(prompt->texts(), QStringList{QStringLiteral("「2024/02/30」は正しい日付ではありません。")});
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT \"自期日\" FROM head")).toDate(), QDate(2024, 4, 1));
    f.reject();
    EXPECT_EQ(www().scalar(QStringLiteral("SELECT \"自期日\" FROM head")).toDate(), QDate(2024, 4, 1));

    TInput3Pform2 b(dm());
    b.show();
    b.spin(5)->setValue(31);
    b.spin(4)->setValue(4);
    QTest::mouseClick(b.runButton(), Qt::LeftButton);
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(prompt->texts().last(), QStringLiteral("「2025/04/31」は正しい日付ではありません。"));
    b.reject();
}

TEST_F(PrintScreens, TInput3Pform2FiltersOfAdjustingAndUnsettledVouchers)
{
    // Department 2 in May: 1, 2 and its share of 990001 ordinary (flags empty), 4 adjusting (整理),
    // 5 unsettled (未決済).
    struct Row {
        int seiri, mikessai;
        QStringList vouchers;
    } rows[] = {
        {0, 0, {"1", "2", "4", "5", "990001"}}, {1, 0, {"1", "2", "5", "990001"}}, {2, 0, {"4"}},
        {0, 1, {"1", "2", "4", "990001"}},      {0, 2, {"5"}},                     {1, 1, {"1", "2", "990001"}},
        {2, 2, {"4", "5"}},                     {2, 1, {"4"}},                     {1, 2, {"5"}},
    };
    workJournalOf(2);
    for (const Row& r : rows) {
        pel::journal::print::JournalFilter f{pel::journal::print::JournalFilter::Department, 2,
                                             pel::journal::print::journalBookConditions(r.seiri, r.mikessai)};
        pel::journal::print::VoucherRange range;
        range.from = QDate(2024, 5, 1);
        range.to = QDate(2024, 5, 31);
        QStringList got;
        for (const auto& l : pel::journal::print::selectLines(www(), aaa(), f, range))
            if (!got.contains(QString::number(l.SNo))) got << QString::number(l.SNo);
        EXPECT_EQ(got, r.vouchers) << r.seiri << "/" << r.mikessai;
    }
}

TEST_F(PrintScreens, TInput3Pform2DailyPagesAndContinuousPrint)
{
    for (int daily : {0, 1}) {
        SCOPED_TRACE(daily);
        previews.clear();
        www().exec(QStringLiteral("UPDATE head SET \"施設名\" = '高 等　学 校'"));
        TInput3Pform2 b(dm());
        b.show();
        b.spin(1)->setValue(5);
        b.spin(2)->setValue(1);
        b.spin(4)->setValue(5);
        b.spin(5)->setValue(31);
        b.options()->radio(QStringLiteral("RG3"), daily)->click();
        QTest::mouseClick(b.runButton(), Qt::LeftButton);
        ASSERT_EQ(previews.size(), 1u);
        const auto& doc = previews.front();
        const QString all = text(doc);
        // Four dates of department 2, each closed by its daily total; the grand total once.
        EXPECT_EQ(count(all, QStringLiteral("日　合　計")), 4);
        EXPECT_EQ(count(all, QStringLiteral("合　 　 計")), 1);
        EXPECT_EQ(doc.pageCount(), daily == 0 ? 4 : 1);
        if (daily == 0) {
            for (int p = 0; p < doc.pageCount(); ++p)
                EXPECT_EQ(count(doc.pageText(p), QStringLiteral("日　合　計")), 1) << p;
        }
        EXPECT_TRUE(all.contains(QStringLiteral("仕訳日記帳（仕訳伝票）")));
        EXPECT_TRUE(all.contains(QStringLiteral("2024/05/12")));  // dates as every print has them
        EXPECT_TRUE(all.contains(QStringLiteral("45,000")));  // the nine lines of voucher 2
        EXPECT_TRUE(all.contains(QStringLiteral("/ %1").arg(doc.pageCount())));
        EXPECT_EQ(www().scalar(QStringLiteral("SELECT \"施設名\" FROM head")).toString(), QStringLiteral("高等学校"));
        b.reject();
    }
}

// The kind-circled vouchers in 日付順: one page per voucher in date order (numbers read back from
// the PDF), and one word circled on each from where its fund accounts stand (the page's drawing).
TEST_F(PrintScreens, KindVouchersCircleByFundAccountsInDateOrder)
{
    // Two vouchers typed late and dated early: land bought on credit and travel left payable
    // move no cash.
    line(6, 1, "2024-05-11", "12100", "21100", 900000, 2, "土地", "");
    line(7, 1, "2024-05-09", "52301", "21100", 3000, 2, "出張", "");
    // A salary paid net of the withholding: 教員給与 350,000 against cash 315,000, and a line
    // with only the credit 預り金 35,000.
    line(8, 1, "2024-05-13", "51100", "11100", 350000, 2, "給与", "");
    line(8, 2, "2024-05-13", "", "21200", 35000, 2, "源泉税", "");
    aaa().exec(QStringLiteral("UPDATE denpyou1 SET Rkingaku = 315000 WHERE SNo = 8 AND Sub_No = 1;"
                              "UPDATE denpyou1 SET Lcode = NULL, Lkingaku = NULL WHERE SNo = 8 AND Sub_No = 2"));
    for (int layout : {6, 8}) {
        SCOPED_TRACE(layout);
        previews.clear();
        TInput3Pform f(dm());
        f.show();
        f.options()->radio(QStringLiteral("RG2"), 0)->click();  // 日付順
        printKinds(f, layout, 16);
        ASSERT_EQ(previews.size(), 1u);
        const pel::report::Document& doc = previews.front();
        const QString pdf = tmp.path() + QStringLiteral("/order%1.pdf").arg(layout);
        ASSERT_TRUE(doc.exportPdf(pdf));
        const QStringList pages = reporttest::pdfPages(pdf);
        ASSERT_EQ(pages.size(), doc.pageCount());
        QStringList order;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("伝票番号\\s*(\\d+)")).match(printtest::plain(pages[p]));
            if (!m.hasMatch()) continue;  // the budget table's page
            order << m.captured(1) + QLatin1Char(':') + circledKinds(doc.pages[size_t(p)]);
        }
        // 7 (05-09) travel / payable; 1 (05-10) cash / tuition; 6 (05-11) land / payable; 2 (05-12)
        // travel / cash; 8 (05-13) the salary, cash only credited; 4 (05-16) cash / fees, then a
        // transfer line (the fund only debited); 5 (05-16) power / bank.
        EXPECT_EQ(order, (QStringList{"7:振替", "1:入金", "6:振替", "2:出金", "8:出金", "4:入金", "5:出金"}));
        f.reject();
    }
}

// Both kind-circled layouts head each voucher with its department, also when the lines carry
// their departments (摘要欄の部門名表示 あり), read back from the PDF.
TEST_F(PrintScreens, KindVouchersHeadEachVoucherWithItsDepartment)
{
    for (int layout : {6, 8}) {
        SCOPED_TRACE(layout);
        previews.clear();
        TInput3Pform f(dm());
        f.show();
        f.options()->radio(QStringLiteral("RG5"), 0)->click();  // 摘要欄の部門名表示: あり
        printKinds(f, layout, 12);
        ASSERT_EQ(previews.size(), 1u);
        const QString pdf = tmp.path() + QStringLiteral("/heading%1.pdf").arg(layout);
        ASSERT_TRUE(previews.front().exportPdf(pdf));
        int vouchers = 0;
        for (const QString& page : reporttest::pdfPages(pdf)) {
            const QString text = printtest::plain(page);
            if (!text.contains(QStringLiteral("伝票番号"))) continue;  // the budget table's page
            ++vouchers;
            EXPECT_TRUE(text.contains(QStringLiteral("高等学校"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("合 計"))) << text.toStdString();
        }
        EXPECT_EQ(vouchers, 2);  // 1 and 2, of May 10 and 12
        f.reject();
    }
}

// The kind-circled vouchers as the entry screen prints them after a program start, when the work
// folder's chart copy is empty: each code is printed with its account name and each voucher's
// kinds are circled, read back from the PDF (names) and from the page's drawing (circles).
TEST_F(PrintScreens, KindVouchersNameAndCircleAfterAStart)
{
    www().exec(QStringLiteral("DELETE FROM kamoku"));
    www().exec(QStringLiteral("DELETE FROM hojokamoku"));
    for (int layout : {6, 8}) {
        SCOPED_TRACE(layout);
        previews.clear();
        TInput3Pform f(dm());
        f.show();
        printKinds(f, layout, 12);
        ASSERT_EQ(previews.size(), 1u);
        const pel::report::Document& doc = previews.front();
        const QString pdf = tmp.path() + QStringLiteral("/kind%1.pdf").arg(layout);
        ASSERT_TRUE(doc.exportPdf(pdf));
        const QString printed = printtest::plain(reporttest::pdfPages(pdf).join(QLatin1Char('\f')));
        // 1: cash received for tuition; 2: travel paid in cash.
        for (const char* named : {"11100 現金", "41100 授業料", "52301 出張旅費"})
            EXPECT_TRUE(printed.contains(QString::fromUtf8(named))) << named << "\n" << printed.toStdString();
        QStringList circled;
        for (int p = 0; p < doc.pageCount(); ++p) {
            const QString words = circledKinds(doc.pages[size_t(p)]);
            if (!words.isEmpty()) circled << words;
        }
        EXPECT_EQ(circled, (QStringList{"入金", "出金"}));
        f.reject();
    }
}
