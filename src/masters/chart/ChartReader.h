#pragma once
// The read model of a chart of accounts (`kamoku`): one account by its code, with its name and
// its flags read once (NULL as 0, FlgA and FlgF kept empty; see ChartRow).
//
// Two charts exist while the program runs: the data folder's chart (AAA, or a past year's BBB),
// which the chart screens edit, and the work folder's copy (WWW), which a period run refreshes
// from it and the books, the searches and the entry screen of the work journal read. A reader
// says which one it reads by how it is made. It keeps nothing between calls: each answer is one
// prepared statement's read of the table as it is now.
#include "masters/chart/ChartRules.h"

#include <QString>

#include <optional>

namespace pel::db {
class Database;
}

namespace pel::chart {

class ChartReader {
public:
    // The chart of a data folder (AAA, BBB).
    static ChartReader dataFolder(db::Database& aaa) { return ChartReader(aaa); }
    // The work folder's copy of the chart (WWW).
    static ChartReader workCopy(db::Database& www) { return ChartReader(www); }

    // The account `code` (compared as stored, blanks included); empty when there is none.
    std::optional<ChartRow> account(const QString& code) const;
    bool contains(const QString& code) const;
    // 科目名 as stored (blanks kept; callers trim as they show it); "" when there is no account.
    QString accountName(const QString& code) const;
    // FlgD 1: the account keeps sub-accounts; false when there is no account.
    bool hasSubAccounts(const QString& code) const;
    // FlgC (credit side 1), 0 when there is no account.
    int side(const QString& code) const;

private:
    explicit ChartReader(db::Database& db) : db_(&db) {}
    db::Database* db_;
};

}  // namespace pel::chart
