#pragma once
// The property inventory: one line per asset and liability account of the balance sheet with its
// year-end balance and a free note, kept in zaisan of the data folder so that the notes stay with
// the year, and a last line with the net assets.
#include <QString>

namespace pel::db {
class Database;
}

namespace pel::statements {

inline const QString kNetAssetsName = QStringLiteral("正味財産");

// Refreshes zaisan from the work chart of www (kamoku, FlgB 1, codes below 30000): lines of codes
// 30000 and up go (a code that is no number counts as below), each account's line is renewed or
// appended with its note kept, lines without a note whose code is no account of aaa's chart go,
// and the one net-assets line (total assets less total liabilities, the last level-4 total of each
// side) is renewed after the largest code, its note kept. The table is created when missing.
// locked: the data folder refuses writes, so the rebuild runs on a fresh copy of zaisan in www and
// nothing is written to aaa. Returns the database that holds the rebuilt table.
pel::db::Database& openZaisan(pel::db::Database& aaa, pel::db::Database& www, bool locked);

// The clerk's write on the screen: zaisan of aaa made equal to the rebuilt copy in www (created
// when missing), writing only the lines that differ, so that the notes and inserted lines are kept
// with the year-end balances they were written beside. Nothing is written when none differs.
void storeZaisan(pel::db::Database& aaa, pel::db::Database& www);

// The rows the print shows: every line with a balance, in code order.
QString zaisanPrintSql();

}  // namespace pel::statements
