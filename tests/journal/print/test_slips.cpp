// Receipt and payment slips: the classification of each line, the figures of the budget form and
// each format's print exported to PDF and xlsx.
#include "PrintFixture.h"

#include "journal/print/Slips.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

using namespace pel::journal::print;
using pel::db::Currency;
using printtest::PrintYear;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

TEST(Cyosyo, ClassifyByTheFlagsOfBothSides)
{
    // Each side's flags form a pair, and the cases use four named pairs plus the empty none.
    // classifySlip gives 1 for a receipt, 0 for a payment and nullopt for a line it leaves out.
    const SideFlags cash{1, 0}, payable{1, 1}, revenue{2, 1}, expense{2, 0}, none{};
    struct Case {
        const char* name;
        SideFlags debit, credit;
        std::optional<int> other, format4;
    } cases[] = {
        {"expense paid against revenue: payment wins", expense, revenue, 0, 0},
        {"cash against revenue", cash, revenue, 1, 1},
        {"cash against a refunded expense", cash, expense, 1, std::nullopt},
        {"balance-sheet transfer", payable, cash, std::nullopt, std::nullopt},
        {"expense paid in cash", expense, cash, 0, 0},
        {"accounts not in the chart", none, none, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifySlip(c.debit, c.credit, false), c.other) << c.name;
        // The true argument selects the 書式４ rules. The only case that differs is cash against a
        // refunded expense, which 書式４ leaves unclassified.
        EXPECT_EQ(classifySlip(c.debit, c.credit, true), c.format4) << c.name;
    }
    // slipDate pads the one-digit month and day: three spaces precede both 5 and 1.
    EXPECT_EQ(slipDate(QDate(2024, 5, 1)), QStringLiteral("2024年   5月   1日"));
}

class Slips : public PrintYear {
protected:
    void SetUp() override
    {
        PrintYear::SetUp();
        // The Cyosyo work table is recreated for each test, so the rows read back come from that
        // test's own buildCyosyo calls.
        recreateCyosyo(www());
        // Voucher 15: a receipt, a payment, a balance-sheet transfer and a refund of an expense.
        line(15, 1, "2024-05-01", "11100", "41100", 70000, 2, "前期授業料", "山田");
        line(15, 2, "2024-05-01", "51100", "11100", 120000, 2, "講師謝金", "田中");
        line(15, 3, "2024-05-01", "21100", "11100", 5000, 2, "未払金支払", "");
        // The refund debits cash and credits the expense 52100. Only under 書式４ does this line get
        // no kind.
        line(15, 4, "2024-05-01", "11100", "52100", 800, 2, "返金", "");
        // Voucher 16 only moves money between two balance-sheet accounts, so none of its columns
        // are filled in Cyosyo.
        line(16, 1, "2024-05-02", "21100", "11200", 9000, 2, "振替", "");
        texts.houjin = QStringLiteral("学校法人テスト学園");
        texts.nendo = QStringLiteral("2024年度");
        texts.meishou = QStringLiteral("鈴木一郎");
        // Entry three is empty, and DiagonalLinesOverTheEmptySealBoxes expects a diagonal over box
        // 3 because of it.
        texts.yakushoku = {"理事長", "校長", "", "事務長", "会計", "担当", "", ""};
        texts.names = {"県職員組合", "佐藤花子", "連合会", "高橋次郎", "病院労組", "伊藤三郎"};
        texts.namesChoice = 1;
        texts.kihyoubi = QDate(2024, 6, 3);
    }
    // Each preview of a format, prepared.
    std::vector<pel::report::Document> printFormat(int format, int from = 15, int to = 15)
    {
        // Format4 alone switches buildCyosyo to the 書式４ rules. planSlipPrints then returns one job
        // per preview, and each job is bound to DispHead as frxDBDatasetHead. DispHead is open
        // only while the jobs are prepared.
        const auto rows = buildCyosyo(aaa(), www(), from, to, format == Format4);
        std::vector<pel::report::Document> docs;
        pel::report::DatasetSource head(dm().DispHead());
        dm().DispHead().open();
        for (auto& job : planSlipPrints(format, rows, texts, aaa())) {
            job.report->setDataSource(QStringLiteral("frxDBDatasetHead"), &head);
            // The Document is added before prepare, so the report fills the vector's last element
            // directly. A failed prepare still leaves that element and shows err.
            docs.emplace_back();
            QString err;
            EXPECT_TRUE(job.report->prepare(docs.back(), false, &err)) << err.toStdString();
        }
        dm().DispHead().close();
        return docs;
    }
    SlipTexts texts;
};

TEST_F(Slips, CyosyoRowsAsBuilt)
{
    // Vouchers 15 to 16 give one row per journal line, ordered by SNo and SubNo. Unclassified
    // lines leave every derived column null, shown as "-".
    const auto rows = buildCyosyo(aaa(), www(), 15, 16, false);
    QStringList got;
    auto q = www().query(QStringLiteral("SELECT SNo, SubNo, kubun, kin, kan, kou, moku, setu, kan1, moku1, kamokumei, yobi1 "
                                        "FROM Cyosyo ORDER BY SNo, SubNo"));
    while (q.next()) {
        QStringList f;
        for (int i = 0; i < 12; ++i) f << (q.isNull(i) ? QStringLiteral("-") : q.toString(i));
        got << f.join(QLatin1Char('|'));
    }
    EXPECT_EQ(got, QStringList({
                       "15|1|1|70000|-|-|授業料|-|-|41100|現金|41100",
                       "15|2|0|120000|経費|-|教員給与|-|50000|51100|現金|51100",
                       "15|3|-|-|-|-|-|-|-|-|-|-",
                       "15|4|1|800|経費|管理経費支出|消耗品費|-|50000|52100|現金|52100",
                       "16|1|-|-|-|-|-|-|-|-|-|-",
                   }));
    // buildCyosyo also returns the rows it wrote: five here, one per line.
    EXPECT_EQ(rows.size(), 5u);
    // 書式４ leaves the refund unclassified.
    const auto four = buildCyosyo(aaa(), www(), 15, 15, true);
    // Index 3 is voucher 15's fourth line, the refund.
    EXPECT_FALSE(four[3].kubun.has_value());
    // The columns of the work table, in order.
    const auto fields = www().fields(QStringLiteral("Cyosyo"));
    ASSERT_EQ(fields.size(), 38);
    EXPECT_EQ(fields[4].name, QStringLiteral("kubun"));
    EXPECT_EQ(fields[37].name, QStringLiteral("Rkamokumei"));
}

TEST_F(Slips, RunningFiguresPerDepartmentAndDate)
{
    aaa().exec(QStringLiteral("UPDATE Mkamoku SET \"予算\" = 800000 WHERE B_ID = 2 AND code = '51100'"));
    aaa().exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, \"科目名\", FlgB, FlgC, \"予算\") VALUES "
                              "(3, '51100', '教員給与', 2, 0, 500000)"));
    // Vouchers 20, 22 and 23 are department 2 on three dates. Voucher 21 is department 3 on the
    // same day as voucher 20.
    line(20, 1, "2024-05-01", "51100", "11100", 100000, 2);
    line(21, 1, "2024-05-01", "51100", "11100", 50000, 3);
    line(22, 1, "2024-05-15", "51100", "11100", 200000, 2);
    line(23, 1, "2024-05-31", "51100", "11100", 30000, 2);
    // Voucher 15 (department 2, 2024-05-01, line 2) paid 120,000 before voucher 20 in number
    // order; voucher 3 (department 3, 2024-05-15) 300,000.
    const auto rows = buildCyosyo(aaa(), www(), 20, 23, false);
    struct Want {
        qint64 yosan, s, after, paid;
    } want[] = {
        {800000, 220000, 580000, 120000},  // 15-2 and 20 of department 2
        {500000, 50000, 450000, 0},        // department 3 on 5/1: voucher 3 is later
        {800000, 420000, 380000, 220000},
        {800000, 450000, 350000, 420000},
    };
    ASSERT_EQ(rows.size(), 4u);
    // ruikei is the running total through the row, suitouzumi the total paid before it, and
    // shikkougo the budget less ruikei. For voucher 22: 120,000 + 100,000 + 200,000 = 420,000,
    // 800,000 − 420,000 = 380,000, and 220,000 was already paid.
    for (size_t i = 0; i < rows.size(); ++i) {
        const SlipFigures f = slipFigures(aaa(), rows[i]);
        EXPECT_EQ(f.yosan, Currency::fromYen(want[i].yosan)) << i;
        EXPECT_EQ(f.ruikei, Currency::fromYen(want[i].s)) << i;
        EXPECT_EQ(f.shikkougo, Currency::fromYen(want[i].after)) << i;
        EXPECT_EQ(f.suitouzumi, Currency::fromYen(want[i].paid)) << i;
    }
}

TEST_F(Slips, GoldenEachFormatToPdfAndXlsx)
{
    struct Case {
        int format;
        QStringList files;  // one expected text per preview, in turn
    } cases[] = {
        {Format4, {"slip4_receipt", "slip4_payment"}},
        {Format8, {"slip8"}},
        {Format9, {"slip9"}},
        {Format10, {"slip10"}},
        {Format12, {"slip12_receipt", "slip12_payment"}},
    };
    // Format4 and Format12 split receipts and payments into two previews, while the other formats
    // give one. Each preview is compared with its own golden file, in order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const auto docs = printFormat(c.format);
        // The counts are compared first, so the indexed loop never reads past the list of files.
        ASSERT_EQ(int(docs.size()), int(c.files.size()));
        for (size_t i = 0; i < docs.size(); ++i) golden(docs[i], c.files[int(i)]);
        if (c.format == Format12) {
            // The frame around the title only on the receipt form.
            auto framed = [](const pel::report::Document& d) {
                for (const auto& item : d.pages.at(0).items)
                    if (item.kind == pel::report::Item::Kind::Shape && item.shape == pel::report::ShapeKind::RoundRect)
                        return true;
                return false;
            };
            EXPECT_TRUE(framed(docs[0]));
            EXPECT_FALSE(framed(docs[1]));
        }
    }
}

TEST_F(Slips, PreviewsOnlyForKindsThatHaveRows)
{
    // Voucher 16 holds a balance-sheet transfer only: 書式４ and 書式１２ print nothing.
    EXPECT_TRUE(printFormat(Format4, 16, 16).empty());
    EXPECT_TRUE(printFormat(Format12, 16, 16).empty());
    // Format8 still prints one preview for the transfer-only voucher, unlike 書式４ and 書式１２.
    EXPECT_EQ(printFormat(Format8, 16, 16).size(), 1u);
    // Only receipts: one preview.
    line(17, 1, "2024-05-03", "11100", "41200", 3000, 2);
    const auto docs = printFormat(Format4, 17, 17);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_TRUE(text(docs[0]).contains(QStringLiteral("収入伝票")));
    // The formats without a template print nothing.
    for (int f = 0; f < kSlipFormatCount; ++f)
        EXPECT_EQ(slipFormatPrints(f), f == 3 || f == 7 || f == 8 || f == 9 || f == 11) << f;
}

TEST_F(Slips, DiagonalLinesOverTheEmptySealBoxes)
{
    // Each Diagonal2 shape on the first preview's first page is mapped to a 1-based box from its
    // left edge, with boxes 20 wide after an offset of 15 + 80. A left of 135 gives (135 − 95) /
    // 20 + 1 = 3.
    auto diagonals = [&](bool on) {
        texts.diagonals = on;
        const auto docs = printFormat(Format4);
        QList<int> boxes;
        for (const auto& item : docs.at(0).pages.at(0).items)
            if (item.kind == pel::report::Item::Kind::Shape && item.shape == pel::report::ShapeKind::Diagonal2)
                boxes << int((item.rect.left() - 15 - 80) / 20) + 1;
        return boxes;
    };
    EXPECT_EQ(diagonals(true), QList<int>{3});  // 役職名 3 is empty
    EXPECT_TRUE(diagonals(false).isEmpty());
    // Clearing the first 役職 makes box 1 empty as well, so it gets a diagonal too.
    texts.yakushoku[0].clear();
    EXPECT_EQ(diagonals(true), QList<int>({1, 3}));
}
