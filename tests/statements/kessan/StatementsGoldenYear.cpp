/*
 * Extends the engine's year into the statements' fixture year and reads back what the statements
 * produce. extendToStatementsYear loads three books tables from CSV, then runs the year script in
 * one transaction; SetUp applies it after the base fixture. runYear runs the whole fiscal year for
 * one department and expects no invalid vouchers or bad figures. xlsxMember and sheetHoldsNumber
 * inspect exported workbooks through unzip and a pattern match.
 */
#include "StatementsGoldenYear.h"
#include "common/Waits.h"

#include "engine/Calc5.h"
#include "engine/PeriodRun.h"
#include "platform/db/Database.h"
#include "engine/WorkJournalStep.h"
#include "platform/report/ReportFixtures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace stmttest {

QString statementsYearFile(const QString& name)
{
    return QStringLiteral(PEL_FIXTURES_DIR "/statements_year/") + name;
}

void extendToStatementsYear(pel::db::Database& aaa)
{
    // The CSV tables go in first so the script below runs over them.
    for (const char* t : {"hojokamoku", "Mhojokamoku", "denpyou1"})
        enginetest::loadTable(aaa, QString::fromLatin1(t),
                              QStringLiteral(PEL_FIXTURES_DIR "/books_year/") + QString::fromLatin1(t) + QStringLiteral(".csv"));
    QFile f(statementsYearFile(QStringLiteral("year.sql")));
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the statements year's script");
    // The script runs as one unit: commit is reached only when exec returns without throwing.
    pel::db::Transaction tx(aaa);
    aaa.exec(QString::fromUtf8(f.readAll()));
    tx.commit();
}

QStringList pdfLines(const QString& pdf)
{
    return reporttest::pdfLines(pdf);
}

QString xlsxMember(const QString& xlsx, const QString& member)
{
    QProcess p;
    // unzip -p streams the member to stdout. A missing member, a missing unzip or a timeout gives
    // an empty or partial string rather than an error.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, member});
    p.waitForFinished(peltest::kWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool sheetHoldsNumber(const QString& sheetXml, qint64 amount)
{
    // A cell matches with or without a style attribute but not with any other attribute, so a
    // shared-string cell never counts. For 365, <c r="B7" s="3"><v>365</v></c> matches.
    return sheetXml.contains(
        QRegularExpression(QStringLiteral("<c r=\"[A-Z]+[0-9]+\"( s=\"[0-9]+\")?><v>%1</v>").arg(amount)));
}

void StatementsGoldenYear::SetUp()
{
    // The base SetUp must run first so aaa() holds the engine's year before it is extended.
    EngineYear::SetUp();
    extendToStatementsYear(aaa());
}

void StatementsGoldenYear::runYear(int department)
{
    select(department);
    pel::engine::TCalc5 calc5(**dm);
    pel::engine::PeriodRequest r;
    r.form = pel::engine::PeriodForm::Kikan;
    r.from = QDate(2024, 4, 1);
    r.to = QDate(2025, 3, 31);
    const pel::engine::PeriodResult result = pel::engine::runPeriod(**dm, calc(), calc5, r);
    EXPECT_TRUE(result.invalidVouchers.isEmpty()) << result.invalidVouchers.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(result.badFigures.isEmpty()) << result.badFigures.join(QLatin1Char('|')).toStdString();
    // As the schedules' screens do before they read the work journal.
    EXPECT_TRUE(pel::engine::readyWorkJournal(**dm, (*dm)->period(), nullptr).ready());
}

}  // namespace stmttest
