/*
 * Loads the report layout named Input3 and runs a query over wdenpyo, sorted by date or by voucher
 * number. It binds the query as data source frxDBDataset1 and prepares the report into doc.
 */
#include "journal/SearchListReport.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"

namespace pel::journal {

bool prepareSearchList(db::Database& www, bool byDate, report::Document& doc, QString* error)
{
    report::Report r;
    // A layout that fails to load returns false before any query is run.
    if (!r.loadNamed(QStringLiteral("Input3"), error)) return false;
    report::QuerySource rows(www, QStringLiteral("SELECT * FROM wdenpyo ORDER BY ") +
                                      (byDate ? QStringLiteral("hizuke, SNo, Sub_No") : QStringLiteral("SNo, Sub_No")));
    // A DbError from the query becomes false, with its message passed back through error when
    // given.
    try {
        rows.run();
    } catch (const db::DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    r.setDataSource(QStringLiteral("frxDBDataset1"), &rows);
    return r.prepare(doc, false, error);
}

}  // namespace pel::journal
