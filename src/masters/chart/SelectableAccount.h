#pragma once
// Which chart rows the pickers let the user choose, and how the pickers draw the rows they
// refuse. Every flag is read with NULL as 0, as in every flag test of the books.
//
// An account may be picked (SelectableAccount) when it is a posting account, is not a
// carry-forward or paired-section line (FlgG 110, 112, 119, 120, 31, 41), is not the row whose
// figures come from the row below it (FlgH 130), and is not a balance-sheet account with one of
// the special postings of FlgG 901 to 919. A fund line may be picked when it is a posting line and
// not one of the two fund-balance lines "#0020" and "#1020".
#include "masters/chart/ChartRules.h"

#include <QColor>

#include <functional>

namespace pel::db {
class Dataset;
}

namespace pel::chart {

bool SelectableAccount(const ChartRow& account);
// The same for the current row of a dataset over kamoku (or a copy of it).
bool SelectableAccount(db::Dataset& kamoku);

bool SelectableFundLine(const ChartRow& line);
bool SelectableFundLine(db::Dataset& kamoku2);

// How a picker draws a row: refused rows blue; rows with sub-accounts (FlgD 1) red elsewhere.
enum class RowInk { Normal, Refused, HasSubAccounts };
RowInk accountRowInk(bool selectable, int flgD);
// The text colour of an ink (invalid for Normal: the grid's own).
QColor inkColor(RowInk ink);

// The code and the flags the selection rules read (FlgA, FlgB, FlgD, FlgG, FlgH), from a row
// given by a field reader (a missing field: an empty value), or from a dataset's current row.
ChartRow selectionRow(const std::function<QVariant(const QString& field)>& value);
ChartRow currentChartRow(db::Dataset& ds);

}  // namespace pel::chart
