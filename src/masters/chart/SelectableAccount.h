#pragma once
// Which chart rows the pickers let the user choose, and how the pickers draw the rows they
// refuse. Every flag is read with NULL as 0, as in every flag test of the books.
//
// An account may be picked (SelectableAccount) when it is a posting account (FlgA 0), is not a
// carry-forward or paired-section line (FlgG 110, 112, 119, 120, 31, 41), is not the row whose
// figures come from the row below it (FlgH 130), and is not a balance-sheet account (FlgB 1) with
// one of the special postings of FlgG 901 to 919. A fund line may be picked when it is a posting
// line and not one of the two fund-balance lines "#0020" and "#1020".
#include <QColor>
#include <QString>

namespace pel::db {
class Dataset;
}

namespace pel::masters::chart {

// The flags of one kamoku row that the selection rule reads (NULL read as 0).
struct AccountFlags {
    int FlgA = 0;
    int FlgB = 0;
    int FlgD = 0;
    int FlgG = 0;
    int FlgH = 0;
};

bool SelectableAccount(const AccountFlags& f);
// The same for the current row of a dataset over kamoku (or a copy of it).
bool SelectableAccount(pel::db::Dataset& kamoku);

// A line of kamoku2: FlgA 0 and code neither "#0020" nor "#1020".
bool SelectableFundLine(int FlgA, const QString& code);
bool SelectableFundLine(pel::db::Dataset& kamoku2);

// How a picker draws a row: refused rows blue; rows with sub-accounts (FlgD 1) red elsewhere.
enum class RowInk { Normal, Refused, HasSubAccounts };
RowInk accountRowInk(bool selectable, int FlgD);
// The text colour of an ink (invalid for Normal: the grid's own).
QColor inkColor(RowInk ink);

// Reads the flags of the current row of a dataset (missing or NULL fields as 0).
AccountFlags accountFlags(pel::db::Dataset& ds);

}  // namespace pel::masters::chart
