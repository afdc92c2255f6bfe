/*
 * Maps each chart list to its report template name and its query, and hands both to
 * prepareQueryList; only the link check first builds its data with kamokuCHK and then reads it
 * from the work database.
 */
#include "masters/editor/ChartLists.h"

#include "masters/tools/ChartTools.h"
#include "masters/tools/LinkListReport.h"
#include "platform/db/Database.h"

namespace pel::chart {

QString templateName(ChartList list) {
    switch (list) {
    case ChartList::Accounts: return QStringLiteral("kamoku_list");
    case ChartList::FundLines: return QStringLiteral("kamoku_list2");
    case ChartList::SubAccounts: return QStringLiteral("kamoku_hojo");
    case ChartList::LinkCheck: return QStringLiteral("kamoku_check");
    }
    return {};
}

namespace {

QString listSql(ChartList list) {
    switch (list) {
    case ChartList::Accounts:
        return QStringLiteral("SELECT code, 科目名, FlgA, FlgB, FlgC, FlgE, FlgD, FlgG, FlgH, FlgF FROM kamoku ORDER BY code");
    case ChartList::FundLines:
        // Fund lines print in their SNo order, not by code.
        return QStringLiteral("SELECT code, 科目名, FlgA, FlgB, FlgC, FlgE, FlgG, FlgH, FlgF FROM kamoku2 ORDER BY SNo");
    case ChartList::SubAccounts:
        // The account's code comes from the sub-account itself, so that one whose account is gone
        // still shows where it belongs.
        return QStringLiteral("SELECT hojokamoku.kamoku_CD AS code, kamoku.科目名 AS 科目名, hojokamoku.hojo_CD AS hojo_CD,"
                              " hojokamoku.補助科目名 AS 補助科目名 FROM hojokamoku LEFT JOIN kamoku"
                              " ON kamoku.code = hojokamoku.kamoku_CD ORDER BY hojokamoku.kamoku_CD, hojokamoku.hojo_CD");
    case ChartList::LinkCheck:
        // WTBL is the table kamokuCHK writes, so prepareChartList reads this query from the work
        // database.
        return QStringLiteral("SELECT * FROM WTBL ORDER BY code");
    }
    return {};
}

}  // namespace

bool prepareChartList(ChartList list, db::Database& chart, db::Database& work, report::Document& doc, QString* error) {
    // A failing chart check stops here with its message, and no layout is tried; a null error
    // pointer just drops the message.
    if (list == ChartList::LinkCheck) {
        try {
            kamokuCHK(chart, work);
        } catch (const db::DbError& e) {
            if (error) *error = e.message();
            return false;
        }
    }
    // Every list but the link check reads the chart database.
    return prepareQueryList(templateName(list), list == ChartList::LinkCheck ? work : chart, listSql(list), doc, error);
}

}  // namespace pel::chart
