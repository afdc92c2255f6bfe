#pragma once
// The ties of the fund lines (`kamoku2.FlgM`) to the lines of the funds statement by activity
// section (`kamoku3`), and the numbering of that statement's sections.
#include <QString>

namespace pel::db {
class Database;
}

namespace pel::chart {

// Every line from a level-10 heading up to the next one gets FlgK = the heading's rank (1, 2, …),
// every line from a level-9 heading to the next one FlgL 1, 2, 1, 2 … by its rank, then every
// level-10 line with FlgB 2 gets FlgL 1. Lines before the first heading keep their values. Raises
// DbError; runs inside the caller's transaction when there is one.
void NumberLinkSections(db::Database& aaa);

// The closing of the link screen in one transaction: NumberLinkSections, then every department
// copy of a fund line takes the line's tie. Raises DbError.
void closeActivityLinks(db::Database& aaa);

// IDのリナンバー: the kamoku3 lines numbered 10, 20, 30 … in their order, every tie following its
// line, in one transaction. Raises DbError.
void renumberActivityIds(db::Database& aaa);

// Fills an empty `kamoku3` of aaa from the installed template "KM/Data1/" of the program folder, in
// one transaction. False (and nothing written) when the template is missing or unreadable; true
// when the table had rows already or was filled.
bool fillActivityLinesFromTemplate(db::Database& aaa, const QString& programFolder);
QString templateFetchFailedMessage();

}  // namespace pel::chart
