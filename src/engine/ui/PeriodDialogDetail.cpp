/*
 * Reads the data folder's fiscal-year start from its head (会計期首) and hands out the program folder,
 * both reached through DM().
 */
#include "engine/ui/PeriodDialogDetail.h"

#include "core/dm/DM.h"
#include "engine/PeriodRun.h"

namespace pel::engine::detail {

QDate dataFiscalStart() { return headDate(pel::core::DM().AAA(), QStringLiteral("会計期首")); }

pel::db::Database& programFolder() { return pel::core::DM().HM(); }

}  // namespace pel::engine::detail
