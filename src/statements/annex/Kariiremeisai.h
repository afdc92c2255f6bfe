#pragma once
// The borrowings schedule: lender by lender (the sub-accounts of the borrowing accounts), the
// period's opening balance, increase, decrease (with the parts moved from long-term to short-term
// borrowings) and closing balance, and the rate, term and remark the user types.
#include "core/dm/Period.h"

#include <QString>

namespace pel::db {
class Database;
struct TableDef;
}  // namespace pel::db

namespace pel::statements {

// The short-term account that receives the long-term borrowings falling due; the other borrowing
// accounts are 210 (long-term) and 220 (short-term).
inline constexpr int kKariireDueAccount = 221;
// hojo_CD of the row of a whole account.
inline const QString kWholeAccount = QStringLiteral("999");

// kariiremeisai of the data folder.
const pel::db::TableDef& kariiremeisaiTable();

// Rebuilds kariiremeisai from the work chart, the work sub-accounts and the work journal of www
// (lines of the period posted to a department, FlgT > 0): each sub-account of a
// borrowing account gets its row (kubun = code ÷ 100), a 221 account also a row of its own (999);
// the debits go to Lkin (Lkin2 when the credit account is a 221 account), the credits to Rkin
// (Rkin2 when the credited account is a 221 account). Rows of sub-accounts that have left aaa's
// master go; rows this rebuild does not refresh keep their typed columns with 0 amounts; the
// typed rate, term and remark always stay. locked: on a work-folder copy, aaa untouched. Returns
// the database holding the rebuilt table. The movements are those of the period (TDM::period).
pel::db::Database& BuildBorrowings(pel::db::Database& aaa, pel::db::Database& www, bool locked,
                                   const pel::core::Period& period);

// The rows the grid and the print walk, in key order.
QString kariiremeisaiSql();

}  // namespace pel::statements
