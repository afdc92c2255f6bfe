#pragma once
// The chart editor's prints: the account list, the fund-line list, the sub-account list and the
// link check list, each laid out through the report engine from its template.
#include <QString>

namespace pel::db {
class Database;
}
namespace pel::report {
class Document;
}

namespace pel::chart {

enum class ChartList {
    Accounts,     // kamoku_list "総勘定科目の一覧表"
    FundLines,    // kamoku_list2 "資金収支科目の一覧表"
    SubAccounts,  // kamoku_hojo "補助科目の一覧表"
    LinkCheck,    // kamoku_check "科　　目　　連　　携　　表"
};

QString templateName(ChartList list);

// Lays the list out into doc from the chart tables of `chart`. The link check first runs the chart
// check (kamokuCHK) on `chart`, writing WTBL into `work`, and prints that table. False with the
// message in *error when a table or the template cannot be read.
bool prepareChartList(ChartList list, db::Database& chart, db::Database& work, report::Document& doc,
                      QString* error = nullptr);

}  // namespace pel::chart
