#pragma once
// The consistency check of a chart: every broken invariant of the four chart tables (`kamoku`,
// `kamoku2`, `kamoku3`, `hojokamoku`) as a finding that names the row. The installer builds a
// chart template only when the check finds nothing; the chart tools show the findings.
#include <QList>
#include <QString>
#include <QStringList>

namespace pel::db {
class Database;
}

namespace pel::chart {

struct ChartFinding {
    QString table;  // kamoku, kamoku2, kamoku3, hojokamoku
    QString key;    // code, SNo, ID or "code/hojo_CD"
    QString text;   // what is wrong, in the users' words
    QString toString() const;
    bool operator==(const ChartFinding&) const = default;
};

// The table names default to the data folder's; a chart template keeps its sub-accounts in
// "Hojokamoku" (the same table: names are not case-sensitive).
QList<ChartFinding> checkChart(db::Database& db);

// Accounts of the activity statement that by their nature move no funds, so that no fund line
// is linked to them (減価償却額, 現物寄付, 引当金繰入額 …): the names the standard gives them.
const QStringList& nonFundAccountNames();

// The same findings as one text, one finding a line (empty when there are none).
QString findingsText(const QList<ChartFinding>& findings);

}  // namespace pel::chart
