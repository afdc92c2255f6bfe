/*
 * Lays out chart lists: the named template is loaded first, then one SELECT is run into a query
 * source, which is bound as the template's dataset before the report is prepared into doc. Each
 * failure returns false with its message.
 */
#include "masters/tools/LinkListReport.h"

#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"

namespace pel::chart {

QString linkListSql() {
    return QStringLiteral(
        "SELECT kamoku2.SNo AS SNo, kamoku2.科目名 AS 科目名, kamoku2.FlgA AS FlgA,"
        " kamoku3.科目名 AS 活動区分資金科目, kamoku3.ID AS ID, kamoku3.FlgB AS FlgB, kamoku3.FlgC AS FlgC"
        " FROM kamoku2 LEFT JOIN kamoku3 ON kamoku2.FlgM = kamoku3.ID ORDER BY kamoku2.SNo");
}

bool prepareQueryList(const QString& templateName, db::Database& db, const QString& sql, report::Document& doc,
                      QString* error) {
    report::Report r;
    if (!r.loadNamed(templateName, error)) return false;
    report::QuerySource rows(db, sql);
    try {
        // A read error becomes false with the database's message before the report is ever
        // prepared.
        rows.run();
    } catch (const db::DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    r.setDataSource(QStringLiteral("frxDBDataset1"), &rows);
    return r.prepare(doc, false, error);
}

bool prepareLinkList(db::Database& aaa, report::Document& doc, QString* error) {
    return prepareQueryList(QStringLiteral("kamoku_Pelm_renkei"), aaa, linkListSql(), doc, error);
}

}  // namespace pel::chart
