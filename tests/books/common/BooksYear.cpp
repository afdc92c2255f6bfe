/*
 * Builds the books tests' fixture on top of the engine's year. SetUp adds three CSV tables from
 * the books fixture folder to the data folder. run selects a department, runs the period form and
 * asserts the work journal is ready. programFolder opens and seeds the program folder's settings
 * tables on demand. pdfText, expectFile and expectText read a prepared report back and compare it
 * with files under the same fixture folder that booksFile resolves.
 */
#include "books/common/BooksYear.h"
#include "common/Waits.h"

#include "common/ExpectedFile.h"

#include "core/dm/SharedState.h"
#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "engine/WorkJournalStep.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/report/ReportFixtures.h"

#include <QFile>
#include <QProcess>

namespace bookstest {

// PEL_FIXTURES_DIR is joined to the folder by literal concatenation, and name is appended as
// given, so "expected/x.txt" resolves inside the expected subfolder.
QString booksFile(const QString& name) { return QStringLiteral(PEL_FIXTURES_DIR "/books_year/") + name; }

void BooksYear::SetUp()
{
    // The base year's SetUp runs first, so aaa() exists before the books' rows are loaded into it.
    EngineYear::SetUp();
    for (const char* t : {"hojokamoku", "Mhojokamoku", "denpyou1"})
        enginetest::loadTable(aaa(), QString::fromLatin1(t), booksFile(QString::fromLatin1(t) + QStringLiteral(".csv")));
}

void BooksYear::run(int department, int seiriMode, int mikessai, QDate S, QDate E)
{
    select(department);
    // The ledgers' period dialog's run, as a books screen starts from it.
    runForm(pel::engine::PeriodForm::Kikan1B, S, E, seiriMode, mikessai);
    // The work journal as the books' screens make it ready when they open.
    ASSERT_TRUE(pel::engine::readyWorkJournal(**dm, (*dm)->period(), nullptr).ready());
}

pel::db::Database& BooksYear::programFolder()
{
    auto& hm = (*dm)->HM();
    // Opening only when closed, creating only missing tables and seeding HeadM only when it is
    // empty lets repeated calls reuse one folder and keep the single row callers may have changed.
    if (!hm.isOpen()) hm.open(tmp.sub(QStringLiteral("prog"), true));
    for (const char* t : {"HeadM", "Regist"})
        if (!hm.tableExists(QString::fromLatin1(t)))
            hm.createTable(pel::schema::table(pel::schema::Folder::Program, QString::fromLatin1(t)));
    if (hm.rowCount(QStringLiteral("HeadM")) == 0) hm.exec(QStringLiteral("INSERT INTO HeadM (PM15) VALUES (0)"));
    return hm;
}

QString BooksYear::pdfText(const pel::report::Document& doc, const QString& name, QString* xlsxSheet)
{
    QString err;
    const QString pdf = tmp.path() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    EXPECT_TRUE(doc.exportPdf(pdf, &err)) << err.toStdString();
    const QString text = reporttest::pdfText(pdf, false);
    if (xlsxSheet) {
        const QString xlsx = tmp.path() + QLatin1Char('/') + name + QStringLiteral(".xlsx");
        EXPECT_TRUE(doc.exportXlsx(xlsx, &err)) << err.toStdString();
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
        // unzip -p writes the first sheet's XML to standard output, which is read once the process
        // ends or the kWaitMs wait runs out.
        unzip.waitForFinished(peltest::kWaitMs);
        *xlsxSheet = QString::fromUtf8(unzip.readAllStandardOutput());
    }
    return text;
}

void BooksYear::expectFile(const QString& name, const QByteArray& bytes)
{
    peltest::expectFileBytes(booksFile(QStringLiteral("expected/") + name), bytes);
}

void BooksYear::expectText(const QString& name, const QString& text)
{
    expectFile(name + QStringLiteral(".txt"), text.toUtf8());
}

}  // namespace bookstest
