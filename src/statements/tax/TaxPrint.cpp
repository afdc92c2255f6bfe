/*
 * Turns the simplified-method print choice into a report plan (template, title, dataset name and
 * SQL), then into a ready job. simplifiedPrintPlan picks the plan. prepareSimplifiedPrint then
 * loads the template, binds a query over dm.WWW() to the plan's dataset and fills the header with
 * the title and the tax period, in that order.
 */
#include "statements/tax/TaxPrint.h"

#include "core/dm/DM.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "statements/tax/ConsumptionTax.h"

#include <QStringList>

namespace pel::statements {

namespace {

// The class text of each category as a column of the query: the texts are our own constants, so
// the CASE is built from them and carries no outside input.
QString classTextColumn()
{
    // Builds one WHEN per category 1 to 12, matching FlgS cast to text: FlgS 3 becomes WHEN '3'
    // THEN simplifiedClassText(3). Any other value, or NULL, falls to ELSE ''.
    QStringList whens;
    for (int c = 1; c <= 12; ++c)
        whens << QStringLiteral("WHEN '%1' THEN '%2'").arg(c).arg(simplifiedClassText(c));
    return QStringLiteral("CASE CAST(FlgS AS TEXT) %1 ELSE '' END AS 消費税区分").arg(whens.join(QLatin1Char(' ')));
}

}  // namespace

SimplifiedPrintPlan simplifiedPrintPlan(SimplifiedPrint which)
{
    // Only Detail gets the class text column and the code-then-hizuke order; every other value
    // gives the summary plan.
    if (which == SimplifiedPrint::Detail)
        return {QStringLiteral("syohizei2_frxReport2"), QStringLiteral("消費税仕訳明細一覧表"),
                QStringLiteral("syohizeiQry2"),
                QStringLiteral("SELECT *, %1 FROM WTBL9B ORDER BY code, hizuke").arg(classTextColumn())};
    return {QStringLiteral("syohizei2_frxReport1"), QStringLiteral("消　費　税　計　算"),
            QStringLiteral("syouhizeiQry"), QStringLiteral("SELECT * FROM WTBL9 ORDER BY code")};
}

void SetTaxReportHeader(pel::report::Report& r, const QString& title, pel::core::TDM& dm)
{
    QDate start, end;
    readTaxPeriod(dm, start, end);
    r.object(QStringLiteral("memoTitle"))->text = title;
    // memoStart holds one caption: the start formatted with mode 1 followed directly by the end
    // formatted with mode 2.
    r.object(QStringLiteral("memoStart"))->text = dm.dspDate(start, 1) + dm.dspDate(end, 2);
}

SimplifiedPrintJob prepareSimplifiedPrint(SimplifiedPrint which, pel::core::TDM& dm)
{
    const SimplifiedPrintPlan plan = simplifiedPrintPlan(which);
    SimplifiedPrintJob job;
    job.report = std::make_unique<pel::report::Report>();
    QString error;
    // A template that fails to load throws ReportError with loadNamed's message, so no half-built
    // job is returned.
    if (!job.report->loadNamed(plan.templateName, &error)) throw pel::report::ReportError(error);
    // The query is kept in a shared_ptr in the job so it stays alive as long as the report that
    // reads it through setDataSource.
    job.query = std::make_shared<pel::report::QuerySource>(dm.WWW(), plan.sql);
    job.report->setDataSource(plan.dataSet, job.query);
    SetTaxReportHeader(*job.report, plan.title, dm);
    return job;
}

}  // namespace pel::statements
