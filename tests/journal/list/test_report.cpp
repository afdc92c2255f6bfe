// The report "検索仕訳の一覧表" over a search of the fixture journal, read back from PDF and xlsx.
#include "ListFixture.h"

#include "journal/CashBook.h"
#include "journal/CashBookReport.h"
#include "journal/JournalSearch.h"
#include "journal/SearchListReport.h"
#include "platform/report/Document.h"
#include "platform/report/ReportFixtures.h"

#include <QFile>

using namespace pel;
using namespace pel::journal;
using listtest::ListTest;
using reporttest::pdfLines;
using reporttest::unzipPart;

namespace {

QStringList expectedLines(const QString& name)
{
    QFile f(QStringLiteral(PEL_FIXTURES_DIR "/journal/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("missing ") + name};
    QStringList out;
    for (const QString& l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) out << l.simplified();
    return out;
}

}  // namespace

class JournalSearchReport : public ListTest {};

TEST_F(JournalSearchReport, PdfAndSpreadsheetOfASearch)
{
    JournalSearch s(aaa, www);
    SearchCriteria c;
    c.from = QDate(2024, 4, 1);
    c.to = QDate(2025, 3, 31);
    c.dept = 3;
    s.run(c);
    report::Document doc;
    QString error;
    ASSERT_TRUE(prepareSearchList(www, true, doc, &error)) << error.toStdString();
    const QString pdf = tmp.sub(QStringLiteral("search.pdf"));
    ASSERT_TRUE(doc.exportPdf(pdf, &error)) << error.toStdString();
    EXPECT_EQ(pdfLines(pdf), expectedLines(QStringLiteral("search_list.txt")));

    const QString xlsx = tmp.sub(QStringLiteral("search.xlsx"));
    ASSERT_TRUE(doc.exportXlsx(xlsx, &error)) << error.toStdString();
    const QString strings = unzipPart(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    const QString sheet = unzipPart(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char* text : {"検索仕訳の一覧表", "借方科目", "ガス代 100円", "2024/05/03", "未払分"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text)) || sheet.contains(QString::fromUtf8(text))) << text;
}

class CashBookReport : public ListTest {
protected:
    // The book of department `dept`'s cash from May on, loaded and printed as the screen prints
    // it, into `doc` and the PDF `name`.
    void print(int dept, const QString& name)
    {
        CashBook book(aaa, www, st);
        const CashScope s{dept, QStringLiteral("11100"), {}, QDate(2024, 5, 1), QDate(2025, 3, 31)};
        book.load(s);
        CashBookPrint p;
        p.title = QStringLiteral("現金    ");
        p.filter = CashBook::shownFilter(s);
        p.balance = book.balance(s);
        p.unequal = book.unequalRows(s);
        QString error;
        ASSERT_TRUE(prepareCashBook(www, aaa, p, doc, &error)) << error.toStdString();
        ASSERT_TRUE(doc.exportPdf(tmp.sub(name), &error)) << error.toStdString();
    }
    report::Document doc;
};

TEST_F(CashBookReport, PrintWithItsFourTotals)
{
    print(2, QStringLiteral("cash.pdf"));
    EXPECT_EQ(pdfLines(tmp.sub(QStringLiteral("cash.pdf"))), expectedLines(QStringLiteral("cash_book.txt")));
    QString error;
    const QString xlsx = tmp.sub(QStringLiteral("cash.xlsx"));
    ASSERT_TRUE(doc.exportXlsx(xlsx, &error)) << error.toStdString();
    const QString strings = unzipPart(xlsx, QStringLiteral("xl/sharedStrings.xml"));
    EXPECT_TRUE(strings.contains(QStringLiteral("繰越金"))) << strings.toStdString();
    EXPECT_TRUE(strings.contains(QStringLiteral("預入")));
}

TEST_F(CashBookReport, PrintShowsTheLinesTheBookLeavesOut)
{
    // Department 3's cash: 30001 a receipt of 20,000; 30002-1 gas paid 10,000 in cash against a
    // debit of 12,000 (the rest left payable on line 2), which the book cannot show as one row but
    // its 支出 counts. The print lists it, marked, so that its rows add up to the totals: 繰越金 0,
    // 収入 20,000, 支出 10,000, 残高 10,000.
    print(3, QStringLiteral("cash3.pdf"));
    EXPECT_EQ(rows(www, QStringLiteral("SELECT SNo || '-' || Sub_No FROM InputMoto")), QStringList{QStringLiteral("30001-1")});
    const QStringList lines = pdfLines(tmp.sub(QStringLiteral("cash3.pdf")));
    const QString all = lines.join(QLatin1Char('\n'));
    for (const char* line : {"30001 - 1 2024/05/02 41200 20,000 O'Neil 100%", "30002 - 1 2024/05/03 52200 10,000 ※ガス代 100円",
                             "繰越金 0円 収入合計 20,000円 支出合計 10,000円 残高 10,000円",
                             "※ 借方と貸方の金額が異なる仕訳の行です。画面の一覧には表示されませんが、合計には含まれています。"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << all.toStdString();

}
