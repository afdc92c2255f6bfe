#pragma once
// The print of the funds statement by activity section over the work kamoku3: every total and
// heading line and each detail line that is not 0, the section headings in the group headers, the
// names indented by FlgM and a blank line after each level-4 total of 0.
#include "statements/annex/AnnexPrint.h"

namespace pel::core {
class TDM;
}

namespace pel::statements {

// The template with its row hooks and the period, ready for the preview. ReportError when the
// template is missing.
AnnexPrintJob setupKatudoShikinPrint(pel::core::TDM& dm);

}  // namespace pel::statements
