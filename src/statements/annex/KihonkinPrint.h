#pragma once
// The print of the basic-fund schedule: the ticked blocks and the total, dashes in the amount
// cells a block does not use, and the schedule's notes.
#include "statements/annex/AnnexPrint.h"
#include "statements/annex/Kihonkin.h"

namespace pel::core {
class TDM;
}
namespace pel::statements {

// The notes file of the schedule: the data folder's "cyuki_kihonkin" + department + ".txt".
QString kihonkinNotesFile(const pel::core::TDM& dm);

// Over the work kihonkin; kijun36: "基準36関係と表示". ReportError when the template is missing.
AnnexPrintJob setupKihonkinPrint(pel::core::TDM& dm, const pel::core::print::OptionValues& o, bool kijun36,
                                 const BasicFundBlocks& blocks);

}  // namespace pel::statements
