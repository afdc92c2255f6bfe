/*
 * Builds ready-to-run print jobs for the trial balance breakdown screens. Each public function
 * supplies a template name, dataset name, query, parameters and title to load. load creates the
 * report, attaches a query source over the work database and applies SetupTotalsReport. The
 * resulting job owns the report and shares the row source with it. subAccountRange turns the
 * picker's key into the query's bounds.
 */
#include "books/TotalsPrint.h"

#include "books/DescriptionTotals.h"
#include "core/print/PrintConventions.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"

namespace pel::books {

// These members are defaulted here rather than in the header because the header only
// forward-declares Report and QuerySource, and unique_ptr needs the complete type where it is
// destroyed.
TotalsPrintJob::TotalsPrintJob() = default;
TotalsPrintJob::TotalsPrintJob(TotalsPrintJob&&) noexcept = default;
TotalsPrintJob& TotalsPrintJob::operator=(TotalsPrintJob&&) noexcept = default;
TotalsPrintJob::~TotalsPrintJob() = default;

pel::db::Params subAccountRange(const QString& key)
{
    // Picking "00000" gives the bounds "00000" … "99999", so the between clause covers every code
    // in that range. Any other key is used as both bounds, for example "123" gives between 123 and
    // 123, which selects only that account.
    const bool all = key == kAllAccounts;
    return pel::db::Params::named({{QStringLiteral("PM1"), all ? kAllAccounts : key},
                                   {QStringLiteral("PM2"), all ? QStringLiteral("99999") : key}});
}

void SetupTotalsReport(pel::report::Report& r, const QString& title)
{
    if (auto* o = r.findObject(QStringLiteral("memoTitle"))) {
        o->text = title;
        o->dataField.clear();
    }
    if (auto* b = r.findBand(QStringLiteral("masterData1"))) b->font.size = 9;
    // The shading shape sets the row pitch, as on the trial balance prints: the standard pitch of
    // 5 (millimetres, 18 report units) gives one readable row per sub-account or description.
    if (auto* o = r.findObject(QStringLiteral("ShapeColor")))
        o->height = pel::report::unitsToMm(pel::core::print::rowPitchUnits(kTotalsRowPitch));
    pel::core::print::SetupPeriod(r);
}

namespace {

TotalsPrintJob load(pel::db::Database& www, const QString& templ, const QString& dataSet, const QString& sql,
                    const pel::db::Params& params, const QString& title)
{
    TotalsPrintJob job;
    job.report = std::make_unique<pel::report::Report>();
    QString error;
    // If the template fails to load, ReportError is thrown with the loader's message, before any
    // data source is created.
    if (!job.report->loadNamed(templ, &error)) throw pel::report::ReportError(error);
    // The row source is a shared_ptr because both the job and the report's dataset hold it.
    job.rows = std::make_shared<pel::report::QuerySource>(www, sql, params);
    job.report->setDataSource(dataSet, job.rows);
    SetupTotalsReport(*job.report, title);
    return job;
}

}  // namespace

TotalsPrintJob subAccountPrint(pel::db::Database& www, const QString& key)
{
    return load(www, QStringLiteral("shisanhyou2_frxReport1"), QStringLiteral("frxDBDataset1"), kSubAccountGridSql,
                subAccountRange(key), QStringLiteral("補助科目による金額集計"));
}

TotalsPrintJob descriptionPrint(pel::db::Database& www, const QString& accountName)
{
    return load(www, QStringLiteral("shisanhyou3_frxReport1"), QStringLiteral("frxDBDataset1"), kDescriptionGridSql, {},
                accountName + QStringLiteral("の摘要名による金額集計"));
}

TotalsPrintJob descriptionDetailPrint(pel::db::Database& www, const QString& key)
{
    // The same key is both the query's :key parameter and the start of the title.
    return load(www, QStringLiteral("shisanhyou3_frxReport2"), QStringLiteral("frxDBDataset2"), kDescriptionDetailSql,
                pel::db::Params::named({{QStringLiteral("key"), key}}), key + QStringLiteral("の明細書印刷"));
}

}  // namespace pel::books
