#pragma once
// 前年度事業活動実績: the prior-year actuals (前年実績) of one department's activity rows, their
// level totals and the member sums of a total department.
#include "migration/opening/LevelRows.h"

#include <QDate>
#include <QStringList>

namespace pel::migration {

// The level totals over rows in code order: levels 1 to 3 from the posting rows below them
// (level 1 only its small accounts; a debit-side total shows the debit amounts as positive),
// level 4 from the posting rows above it, level 6 the signed sum since the previous level 6, level
// 7 the signed running total; headings (level 9) emptied. A posting row is counted plus on the
// credit side (an empty side too) and minus on the debit side.
void levelPriorTotals(std::vector<LevelRow>& rows);
// NormalizePriorActuals: an empty amount becomes 0; a row of level 9 or without a level is emptied.
void normalizePriorRows(std::vector<LevelRow>& rows);

// SumPriorActualsUp over the activity rows (FlgB = 2) of department `bumon`, with the tidying, in
// one transaction of aaa.
void SumPriorActualsUp(db::Database& aaa, int bumon);

// For a total department, after the member sums were written into the work folder's B_ID 0 rows:
// each activity row of `bumon` takes the sum of the row with the same account code. Returns the
// message when the code sets differ (the other rows are still filled).
QStringList takeMemberPriorActuals(db::Database& aaa, db::Database& www, int bumon);

// "会計期首2025年4月1日": the print's date line, numbers without leading zeros.
QString priorYearOpeningText(const QDate& kisyu);

}  // namespace pel::migration
