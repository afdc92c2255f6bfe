/*
 * Sets up the budget print tests on top of the statements' golden year. It loads the budget year's
 * SQL, rewrites the work head and the current department, and installs a preview runner. The
 * runner turns each opened preview into PDF text, page text, a page count and, on request, the
 * first sheet of the spreadsheet export. Tests then compare these with expected files.
 */
#include "BudgetYear.h"
#include "common/Waits.h"

#include "common/ExpectedFile.h"

#include "core/print/ui/ShowWithHead.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"
#include "platform/report/ReportFixtures.h"
#include "statements/budget/Budget.h"

#include <QFile>
#include <QProcess>

namespace budgettest {

void BudgetYear::SetUp()
{
    // The base year's database must exist before the budget script adds to it.
    StatementsGoldenYear::SetUp();
    QFile f(QStringLiteral(PEL_FIXTURES_DIR "/budget_year/year.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    {
        // The whole script commits as one transaction, so a failing statement leaves no
        // half-loaded year.
        pel::db::Transaction tx(aaa());
        aaa().exec(QString::fromUtf8(f.readAll()));
        tx.commit();
    }
    pel::budget::numberBudgetSections(aaa(), 2);
    pel::schema::TMakeTable::MakeHeadM(tdm().HM());
    // Emptying head first leaves exactly the one row inserted next.
    www().exec("DELETE FROM head");
    www().exec("INSERT INTO head (\"法人名\", \"施設名\", \"会計期首\", \"自期日\", \"至期日\") "
               "VALUES ('学校法人テスト学園', '高等学校', '2024-04-01', '2024-04-01', '2025-03-31')");
    auto& st = tdm().state();
    st.StmtName[18] = QStringLiteral("人件費支出内訳表");
    st.StmtName[20] = QStringLiteral("事業活動収支予算書");
    st.StmtName[21] = QStringLiteral("資金収支予算書");
    st.CurBumonNo = 2;
    st.CurBumonCode = QStringLiteral("2");
    st.CurBumonMei = QStringLiteral("高等学校");
    st.InputBumon = 1;
    // Each preview appends to every list at once, so index i of previews, texts, docTexts and
    // pageCounts describes the same preview.
    pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString& key) {
        previews << key;
        texts << pdfText(doc);
        QStringList pages;
        for (int i = 0; i < doc.pageCount(); ++i) pages << doc.pageText(i);
        docTexts << pages.join(QLatin1Char('\n'));
        pageCounts << doc.pageCount();
        if (exportXlsx) {
            // texts has already grown by this preview, so the first preview exports print1.xlsx
            // while its PDF was print0.pdf.
            const QString xlsx = tmp.path() + QStringLiteral("/print%1.xlsx").arg(texts.size());
            QString err;
            EXPECT_TRUE(doc.exportXlsx(xlsx, &err)) << err.toStdString();
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
            unzip.waitForFinished(peltest::kWaitMs);
            sheets << QString::fromUtf8(unzip.readAllStandardOutput());
        }
    });
}

void BudgetYear::TearDown()
{
    // The runner captures this fixture, so it must be cleared before the fixture goes away.
    pel::core::print::setPreviewRunner(nullptr);
    StatementsGoldenYear::TearDown();
}

QStringList BudgetYear::keys(const QString& sql, const char* key)
{
    QStringList out;
    // The statement SQL becomes a subquery, and 2 binds its placeholder: key "SNo" gives SELECT
    // SNo FROM (<sql>).
    auto q = aaa().query(QStringLiteral("SELECT %1 FROM (").arg(QString::fromLatin1(key)) + sql + QLatin1Char(')'), {2});
    while (q.next()) out << q.value(0).toString();
    return out;
}

QString BudgetYear::pdfText(const pel::report::Document& doc)
{
    const QString pdf = tmp.path() + QStringLiteral("/print%1.pdf").arg(texts.size());
    QString err;
    EXPECT_TRUE(doc.exportPdf(pdf, &err)) << err.toStdString();
    // One line per printed line, runs of blanks (full-width ones included) as one blank, no empty
    // lines.
    QStringList lines;
    for (const QString& l : reporttest::pdfText(pdf).split(QLatin1Char('\n')))
        if (const QString line = reporttest::plain(l).trimmed(); !line.isEmpty()) lines << line;
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void BudgetYear::expectText(const QString& name, const QString& text)
{
    peltest::expectFileText(QStringLiteral(PEL_BUDGETPRINT_EXPECTED) + name + QStringLiteral(".txt"), text);
}

}  // namespace budgettest
