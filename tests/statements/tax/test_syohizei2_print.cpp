// The two prints of the simplified method, driven from the dialog: the summary with its three lines
// per account and the sums, the detail list with its class texts, each exported to PDF and xlsx.
#include "TaxYear.h"

#include "common/widgets/Modal.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "statements/ui/StatementScreens.h"
#include "statements/ui/TaxPeriodEdits.h"
#include "statements/ui/U_syohizei2.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

using namespace taxtest;
using peltest::onModal;
using pel::statements::Tsyohizei2;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(peltest::kWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Blanks, full-width ones included, as one blank.
QString plain(QString s)
{
    s.replace(QChar(0x3000), QLatin1Char(' '));
    return s.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

class Syohizei2Print : public TaxYear {
protected:
    void SetUp() override
    {
        TaxYear::SetUp();
        pel::statements::registerStatementScreens();
        pel::core::setWorkPeriod(dm(), QDate(2024, 4, 1), QDate(2025, 3, 31));
        // Sales of 10,500 in classes 7 and 12 on one account, a category-0 sale on another, and an
        // expense side that only reaches the detail list.
        for (const Line& l : {voucherLine(1, QDate(2024, 5, 1), "11100", "45000", 10500, QVariant(), 7),
                              voucherLine(2, QDate(2024, 6, 1), "11100", "45000", 10500, QVariant(), 12),
                              voucherLine(3, QDate(2024, 7, 1), "11100", "41000", 10500, QVariant(), 0),
                              voucherLine(4, QDate(2024, 8, 1), "52000", "11100", 3300, 7, QVariant())})
            add(l);
        selectInput(1);
        Tsyohizei2::setPrinter({});  // the previewing print
        pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString& key) {
            previews << key;
            for (int p = 0; p < doc.pageCount(); ++p) text += doc.pageText(p) + QLatin1Char('\n');
            pdf = tmp.path() + QStringLiteral("/out.pdf");
            xlsx = tmp.path() + QStringLiteral("/out.xlsx");
            EXPECT_TRUE(doc.exportPdf(pdf));
            EXPECT_TRUE(doc.exportXlsx(xlsx));
        });
    }
    void TearDown() override { pel::core::print::setPreviewRunner(nullptr); }

    void printChoice(int choice)
    {
        onModal<Tsyohizei2>([&](Tsyohizei2* d) {
            d->printChoice->button(choice)->click();
            d->BitBtn1->click();
            EXPECT_TRUE(d->isVisible()) << "the dialog stays open after a print";
            d->BtnClose->click();
        });
        pel::core::ScreenRegistry::open(QStringLiteral("Tsyohizei2"));
    }

    QStringList previews;
    QString text, pdf, xlsx;
};

}  // namespace

TEST_F(Syohizei2Print, SummaryPrintsThreeLinesPerAccountAndTheSums)
{
    printChoice(0);
    ASSERT_EQ(previews, QStringList{QStringLiteral("syohizei2_frxReport1")});
    const QString pdfText = plain(reporttest::pdfText(pdf));
    for (const QString& t : {plain(text), pdfText}) {
        for (const char* s : {"消 費 税 計 算", "上 税込 中 税抜 下 消費税", "課税対象外", "8%税率", "10%税率",
                              "仕入率90%", "仕入40%", "合計（税込）", "合計（税抜）", "消費税"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
        // 45000: 21,000 in the classes, 19,090 excluding tax, 95 + 572 tax; 41000 outside tax.
        for (const char* s : {"21,000", "19,090", "667", "10,500", "9,545", "572", "95"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
        EXPECT_TRUE(QString(t).remove(QLatin1Char(' ')).contains(QStringLiteral("1/1"))) << "page footer";
    }
    // The period as one caption: the start and the end joined.
    EXPECT_TRUE(pdfText.contains(QStringLiteral("(自)令和06年 4月 1日(至)令和07年 3月31日"))) << pdfText.toStdString();
    const QString sheet = run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
    EXPECT_TRUE(sheet.contains(QStringLiteral("合計（税込）")));
}

TEST_F(Syohizei2Print, DetailListShowsTheClassTextAndTheSum)
{
    printChoice(1);
    ASSERT_EQ(previews, QStringList{QStringLiteral("syohizei2_frxReport2")});
    const QString pdfText = plain(reporttest::pdfText(pdf));
    for (const QString& t : {plain(text), pdfText}) {
        for (const char* s : {"消費税仕訳明細一覧表", "日付", "摘要名", "税込金額", "課税区分", "仕入率90％(10%)",
                              "仕入率40％(10%)", "24/05/01", "合 計", "34,800"})
            EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("仕入率90％(8%)")));
    }
    // Sorted by code and date: 41000 (class 0, blank) before 45000 and 52000.
    EXPECT_LT(text.indexOf(QStringLiteral("41000")), text.indexOf(QStringLiteral("45000")));
    EXPECT_LT(text.indexOf(QStringLiteral("45000")), text.indexOf(QStringLiteral("52000")));
    const QString sheet = run(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
    EXPECT_TRUE(sheet.contains(QStringLiteral("仕入率40％(10%)")));
}
