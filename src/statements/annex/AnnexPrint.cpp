#include "statements/annex/AnnexPrint.h"

#include "core/dm/DM.h"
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
    QDate ji, shi;
    const auto head = dm.WWW().rows(QStringLiteral("SELECT \"自期日\", \"至期日\" FROM head LIMIT 1"));
    if (!head.isEmpty()) {
        ji = QDate::fromString(head.first().value(0).toString(), Qt::ISODate);
        shi = QDate::fromString(head.first().value(1).toString(), Qt::ISODate);
    }
    return dm.dspDate(ji, 1) + QStringLiteral("\r\n") + dm.dspDate(shi, 2);
}

}  // namespace pel::statements
