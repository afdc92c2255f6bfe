#pragma once
// The print of the property inventory: the lines with a balance, the year end, the corporation and
// department names and the page number as the options ask.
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

// "ページ数の印刷", "開始ページ番号", "行間", "法人名の印刷", "部門名の印刷" (not kept).
std::vector<pel::core::print::OptionSpec> zaisanPrintOptions();

// table: the database holding the rebuilt zaisan (openZaisan). NotANumber when the row pitch is no
// whole number; ReportError when the template is missing.
AnnexPrintJob setupZaisanPrint(pel::core::TDM& dm, pel::db::Database& table,
                                const pel::core::print::OptionValues& o);

}  // namespace pel::statements
