#pragma once
// The print of the borrowings schedule: long-term and short-term borrowings, lender groups with
// their subtotals, the transfers between long-term and short-term marked "*" above the plain
// movements, totals and the schedule's notes.
#include "statements/annex/AnnexPrint.h"

namespace pel::core {
class TDM;
}
namespace pel::db {
class Database;
}
namespace pel::statements {

// The notes file of the schedule: the data folder's "cyuki_kariire" + department + ".txt".
QString kariiremeisaiNotesFile(const pel::core::TDM& dm);

// The label of a lender group's subtotal.
QString kariireGroupLabel(int kubun);

// table: the database holding the rebuilt kariiremeisai; kijun36: "基準36関係と表示". ReportError
// when the template is missing.
AnnexPrintJob setupKariiremeisaiPrint(pel::core::TDM& dm, pel::db::Database& table,
                                      const pel::core::print::OptionValues& o, bool kijun36);

}  // namespace pel::statements
