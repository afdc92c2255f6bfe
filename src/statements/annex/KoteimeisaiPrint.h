#pragma once
// The print of the fixed-asset schedule: sections as group headings, the rows with any amount,
// the depreciation cell's diagonal or dash, section and grand totals and the schedule's notes.
#include "core/print/PrintConventions.h"
#include "statements/annex/AnnexPrint.h"

#include <vector>

namespace pel::core {
class TDM;
}
namespace pel::db {
class Database;
}
namespace pel::statements {

// "法人名の表示", "ページ番号の表示", "様式の表示" (する / しない) and "ページ番号".
std::vector<pel::core::print::OptionSpec> koteimeisaiPrintOptions();

// The notes file of the schedule: the data folder's "cyuki_koteimeisai" + department + ".txt".
QString koteimeisaiNotesFile(const pel::core::TDM& dm);

// table: the database holding the rebuilt koteimeisai; kijun36: "基準36関係と表示". ReportError when
// the template is missing.
AnnexPrintJob setupKoteimeisaiPrint(pel::core::TDM& dm, pel::db::Database& table,
                                    const pel::core::print::OptionValues& o, bool kijun36 = false);

}  // namespace pel::statements
