#include "statements/annex/AnnexPrint.h"

#include "core/dm/DM.h"
#include "core/dm/WorkPeriod.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"

#include <QDate>

namespace pel::statements {

AnnexPrintJob loadAnnexPrint(const QString& name, pel::db::Database& db, const QString& sql)
{
    AnnexPrintJob job;
    job.report = std::make_unique<pel::report::Report>();
    QString error;
    if (!job.report->loadNamed(name, &error)) throw pel::report::ReportError(error);
    job.query = std::make_shared<pel::report::QuerySource>(db, sql);
    job.report->setDataSource(QStringLiteral("frxDBDataset1"), job.query);
    return job;
}

QString annexPeriodText(pel::core::TDM& dm)
{
    const auto [ji, shi] = pel::core::workPeriod(dm.WWW());
    return dm.dspDate(ji, 1) + QStringLiteral("\r\n") + dm.dspDate(shi, 2);
}

}  // namespace pel::statements
