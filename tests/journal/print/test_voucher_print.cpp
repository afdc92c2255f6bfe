// The voucher print run from the journal to the prepared report: the selection of each journal,
// WTBL8 as written, and each layout's print exported to PDF and xlsx.
#include "PrintFixture.h"

#include "journal/print/BudgetVoucher.h"
#include "journal/print/JournalBook.h"
#include "journal/print/VoucherPrint.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"


using namespace pel::journal::print;
using printtest::PrintYear;
using printtest::plain;


class VoucherPrint : public PrintYear {
protected:
    // Lines of department 2 in May from its work journal, laid out and printed in one layout.
    pel::report::Document print(VoucherPrintOptions o, JournalFilter filter = {JournalFilter::Department, 2, {}},
                                bool dataFolder = false)
    {
        if (!dataFolder) workJournalOf(2);
        VoucherRange range;
        range.from = QDate(2024, 5, 1);
        range.to = QDate(2024, 5, 31);
        const auto lines = selectLines(dataFolder ? aaa() : www(), aaa(), filter, range);
        buildVoucherForms(www(), aaa(), lines, o);
        auto job = setupVoucherPrint(o, www(), aaa());
        pel::report::DatasetSource head(dm().DispHead());
        dm().DispHead().open();
        job.report->setDataSource(QStringLiteral("frxDBDatasetHead"), &head);
        pel::report::Document doc;
        QString err;
        EXPECT_TRUE(job.report->prepare(doc, false, &err)) << err.toStdString();
        dm().DispHead().close();
        return doc;
    }
    QStringList rowsOfWTBL8()
    {
        QStringList out;
        auto q = www().query(QStringLiteral("SELECT SNo1, SNo2, SNo, Sub_No, FlgC, Bumonmei FROM WTBL8 ORDER BY SNo1, SNo2"));
        while (q.next())
            out << QStringLiteral("%1.%2 %3-%4 %5 %6")
                       .arg(q.toInt(0)).arg(q.toInt(1)).arg(q.toInt(2))
                       .arg(q.isNull(3) ? QStringLiteral("*") : q.toString(3))
                       .arg(q.isNull(4) ? QStringLiteral("-") : q.toString(4), q.toString(5));
        return out;
    }
};

TEST_F(VoucherPrint, GoldenEachLayoutToPdfAndXlsx)
{
    struct Case {
        int layout;
        int pages;
    } cases[] = {{0, 6}, {1, 3}, {2, 5}, {3, 6}, {4, 6}, {5, 14}, {6, 5}, {7, 3}, {8, 10}, {9, 14}, {10, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        VoucherPrintOptions o;
        o.layout = c.layout;
        o.kindByAccounts = true;
        o.receipt = true;
        o.lineDepartment = true;
        o.departmentName = QStringLiteral("高等学校");
        o.kisyuDate = QDate(2024, 4, 1);
        const pel::report::Document doc = print(o);
        EXPECT_EQ(doc.pageCount(), c.pages);
        golden(doc, QStringLiteral("layout%1").arg(c.layout));
    }
}

TEST_F(VoucherPrint, KindCircledVoucherShowsItsEllipsesAndSeals)
{
    VoucherPrintOptions o;
    o.layout = 6;
    o.aiteHyouji = 0;
    o.departmentName = QStringLiteral("高等学校");
    const pel::report::Document doc = print(o);
    ASSERT_EQ(doc.pageCount(), 5);
    // Which words are circled on each voucher's page, by the ellipse's place over the word.
    auto circled = [&](int page) {
        QStringList words;
        const char* names[] = {"入金", "出金", "振替"};
        for (const auto& item : doc.pages[size_t(page)].items) {
            if (item.kind != pel::report::Item::Kind::Shape || item.shape != pel::report::ShapeKind::Ellipse) continue;
            const int slot = int((item.rect.left() - 13) / 21);
            words << QString::fromUtf8(names[std::clamp(slot, 0, 2)]);
        }
        return words;
    };
    EXPECT_EQ(circled(0), QStringList{"入金"});          // 1: cash against income
    EXPECT_EQ(circled(1), QStringList{"出金"});          // 2: travel paid in cash
    EXPECT_EQ(circled(2), QStringList{"入金"});          // 4: cash received, then a transfer: the fund only debited
    EXPECT_EQ(circled(3), QStringList{"出金"});          // 5: paid from the bank
    // 摘要名上段: the first line's first description is the 摘要, the second the 相手方.
    const QString first = plain(doc.pageText(0));
    EXPECT_TRUE(first.contains(QStringLiteral("摘要 授業料"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("相手方 ４月分"))) << first.toStdString();
    int images = 0;
    for (const auto& item : doc.pages[0].items) images += item.kind == pel::report::Item::Kind::Image && !item.image.isNull();
    EXPECT_EQ(images, 2);  // the two seal images of the work head
}

TEST_F(VoucherPrint, OptionsMaskTheNumberAndHideNames)
{
    VoucherPrintOptions o;
    o.layout = 0;
    o.maskNumber = true;
    o.corporationName = false;
    o.lineDepartment = false;
    o.departmentName = QStringLiteral("高等学校");
    const QString t = text(print(o));
    EXPECT_FALSE(t.contains(QStringLiteral("学校法人")));
    // The department stays in the heading, not on the lines.
    EXPECT_EQ(t.count(QStringLiteral("高等学校")), 6);
    // Without kinds by accounts every form is a transfer voucher.
    EXPECT_EQ(t.count(QStringLiteral("振替伝票")), 6);
    // The receipt footer of layout 2 only with 領収書表示 = あり.
    for (bool receipt : {true, false}) {
        VoucherPrintOptions r;
        r.layout = 2;
        r.receipt = receipt;
        EXPECT_EQ(text(print(r)).contains(QStringLiteral("領　収　書")), receipt);
    }
    const pel::report::Document doc = print(o);
    bool masked = false;
    for (const auto& item : doc.pages[0].items)
        masked |= item.kind == pel::report::Item::Kind::Text && item.fill == QColor(Qt::white) && item.text.isEmpty();
    EXPECT_TRUE(masked);
}

TEST_F(VoucherPrint, GoldenJournalBookToPdfAndXlsx)
{
    workJournalOf(2);
    VoucherRange range;
    range.from = QDate(2024, 5, 1);
    range.to = QDate(2024, 5, 31);
    JournalBookOptions o;
    o.periodFrom = QStringLiteral("令和06年05月01日");
    o.periodTo = QStringLiteral("令和06年05月31日");
    auto job = setupJournalBook(selectLines(www(), aaa(), {JournalFilter::Department, 2, {}}, range), o, aaa());
    pel::report::DatasetSource head(dm().DispHead());
    dm().DispHead().open();
    job.report->setDataSource(QStringLiteral("frxDBDatasetHead"), &head);
    pel::report::Document doc;
    ASSERT_TRUE(job.report->prepare(doc));
    dm().DispHead().close();
    golden(doc, QStringLiteral("journalbook"));
}

TEST(AccountPath, WalkOfTheRequestForApproval)
{
    const std::vector<ChartRow> chart = {
        {"00100", "予備／雑", 0, 1},       {"10000", "資産の部／資産", 3, 0}, {"11100", "現　金", 0, 0},       {"50000", "支出の部／経費", 3, 0},
        {"52000", "管理 経費", 2, 0},      {"52300", "旅費交通費", 1, 0},   {"52301", "出張旅費", 0, 1},
        {"52400", "通信費", 0, 0},
    };
    struct Case {
        const char* code;
        AccountPath want;
    } cases[] = {
        // A small account: its own name is both 節 and (first) 目, the 目 then from its heading.
        {"52301", {"経費", "管理経費", "旅費交通費", "出張旅費", "50000", "52301"}},
        // An ordinary account keeps its own name as 目 and passes the FlgA 1 heading by.
        {"52400", {"経費", "管理経費", "通信費", "", "50000", "52400"}},
        {"11100", {"資産", "", "現金", "", "10000", "11100"}},
        // The walk ends at the start of the chart: no 款.
        {"00100", {"", "", "雑", "雑", "", "00100"}},
        {"99999", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(accountPath(chart, QString::fromLatin1(c.code)), c.want) << c.code;
    EXPECT_EQ(budgetPath(QStringLiteral("経費/管理経費/旅費交通費/")), QStringLiteral("経費 > 管理経費 > 旅費交通費"));
}

TEST_F(VoucherPrint, WTBL8AsWrittenForTheForms)
{
    VoucherPrintOptions o;
    o.layout = 0;
    o.kindByAccounts = true;
    print(o);
    const QStringList rows = rowsOfWTBL8();
    ASSERT_EQ(rows.size(), 42);  // six forms of seven rows
    EXPECT_EQ(rows[0], QStringLiteral("1.1 1-1 1 高等学校"));
    EXPECT_EQ(rows[1], QStringLiteral("1.2 1-* - "));
    EXPECT_EQ(rows[7], QStringLiteral("2.1 2-1 0 高等学校"));
    EXPECT_EQ(rows[14], QStringLiteral("3.1 2-8 0 高等学校"));
    EXPECT_EQ(rows[16], QStringLiteral("3.3 2-* - "));
    // Voucher 4: a cash receipt, then a transfer: both rows carry 振替 (2).
    EXPECT_EQ(rows[21], QStringLiteral("4.1 4-1 2 高等学校"));
    EXPECT_EQ(rows[22], QStringLiteral("4.2 4-2 2 高等学校"));
    EXPECT_EQ(www().fieldWidth(QStringLiteral("WTBL8"), QStringLiteral("Bumonmei")), 80);
    EXPECT_TRUE(www().hasField(QStringLiteral("WTBL8"), QStringLiteral("FlgZ")));
}
