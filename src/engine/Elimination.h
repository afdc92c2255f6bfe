#pragma once
// Internal transactions of a total department: the lines one member department booked against
// another are folded into elimination lines (department 999) of the work journal, carrying the
// negated amounts, so that the total's figures come out net of what moved inside it.
//
// Scratch table WTBL8 of the work folder receives the selected lines (the work journal's twenty
// fields in order, key SNo;Sub_No;FlgT); it is dropped and created on every run.
#include <QString>

namespace pel::db {
class Database;
}

namespace pel::engine {

// The department number of an elimination line.
inline constexpr int kEliminationDepartment = 999;

// What the internal-transaction mark FlgW means, from the year setting.
enum class InternalMode : int {
    CheckedOnly = 0,     // FlgW 1 marks an internal transaction
    Counterpart = 1,     // FlgW names the counterpart department
    AutoSections = 2,    // only lines marked -1 (inter-section accounts)
};

// Folds the internal-transaction lines of work denpyou1 (www) into elimination lines, reading the
// data folder's BUMON and kamoku (aaa). selBumonNo is the total department chosen for the report.
// With mode Counterpart the lines whose FlgW names an input member are first re-marked: 8000 − FlgT
// when both departments lie under the same total one level below the chosen one, 9999 otherwise.
// One transaction on www. Must run once per freshly built work journal (a second run folds again).
void eliminateInternal(pel::db::Database& aaa, pel::db::Database& www, int naitoriMode, int selBumonNo);

}  // namespace pel::engine
