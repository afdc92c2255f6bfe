#pragma once
// The budget page of the budget voucher: per voucher and account (codes from "4000"), the
// account's executed amount up to the voucher's date, this voucher's amount and the remaining
// budget, kept in the work tables Wyosan2 and Wyosan.
#include "platform/db/Currency.h"

#include <QDate>
#include <QString>

#include <vector>

namespace pel::db {
class Database;
}

namespace pel::journal::print {

struct BudgetRow {
    int YSNo = 0;
    QString Ycode;
    int YTNo = 0;
    QString Ykamokumei, Ykamokumei2, Ykamokumei3;
    QString path;  // the account's path joined by " > "
    db::Currency yosangaku, kessangaku, tougaku, zangaku;
};

// An account's path name as the budget page shows it: "/" separators turned into " > ", the
// trailing one dropped.
QString budgetPath(const QString& kamokumeiB);

// Drops and creates Wyosan2 and Wyosan in the work folder and fills them from WTBL8 (www) and the
// data folder's department charts and journal (aaa), in one transaction. Returns the rows.
std::vector<BudgetRow> buildBudgetTables(db::Database& www, db::Database& aaa);

}  // namespace pel::journal::print
