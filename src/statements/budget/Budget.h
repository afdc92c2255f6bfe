#pragma once
// Budget arithmetic of the department copies of the chart in the data folder: the activity budget
// (Mkamoku) and the funds budget (Mkamoku2) of each department, rows with FlgB 2.
//
// 予算 is 当初予算 plus every revision whose check box (Head.chk1 … chk4) is ticked; totals are
// rolled up from the accounts over the eleven roll-up columns; the funds chart's "#0020" line is
// receipts less payments; a total department's budget is the sum of its members. Flags are
// compared as text (ChartFlags: flagText), as the budget lists always have.
#include "platform/db/Currency.h"

#include <QString>
#include <QStringList>

#include <array>

namespace pel::db {
class Database;
}

namespace pel::budget {

enum class BudgetChart { Activity, Funds };  // Mkamoku, Mkamoku2

// The roll-up columns, in order.
const QStringList& rollUpColumns();

// Head.chk1 … chk4 of the data folder; an empty check counts as ticked (the screen sets it so).
using Ticks = std::array<bool, 4>;
Ticks budgetTicks(pel::db::Database& aaa);

// The message of a recalculation or copy that failed and was rolled back.
QString budgetFailureMessage(const QString& databaseMessage);
inline const QString kChartsDifferMessage = QStringLiteral("WM科目とAM科目が一致していません。");

// The revision rule over every department but 999/1000, both charts, set-based: 予算, 予算増減額,
// 予算増減額２, each 0 stored as empty.
void applyBudgetCorrections(pel::db::Database& aaa, const Ticks& ticks);

// Every department and statement kind: the nineteen amount columns empty → 0, then emptied on the
// headings (FlgA empty, 9 or 10).
void zeroFillBudget(pel::db::Database& aaa);

// FlgK (section from a level-10 heading to the next) and FlgL (subsections from the level-9
// headings, 1 and 2 alternately) of the department's activity chart. Any number of headings; a
// heading code that is not a whole number raises EngineError.
void numberBudgetSections(pel::db::Database& aaa, int bumon);

// What a recalculation keeps when it changes no figure. The zero fill (an empty amount made 0) is
// no change of a figure and is kept only with one; the section numbers (FlgK, FlgL) are kept on
// their own only with FiguresAndSections: for a command the clerk runs (再計算, a print, which
// reads them), not for the screen opened, a department chosen or the screen closed, which only
// look and so leave the year as it was.
enum class Keep { Figures, FiguresAndSections };

// The full recalculation of one department's chart in one transaction: the revision rule, the
// level-1, carry-forward (funds chart), level-2/3, level-4 and balance passes, the zero fill and
// the section numbers, kept only when something `keep` counts changed. A database failure rolls
// everything back and raises EngineError with budgetFailureMessage. Run inside another
// recalculation, the outer one decides what is kept.
void recalcBudget(pel::db::Database& aaa, int bumon, BudgetChart chart, const Ticks& ticks,
                  Keep keep = Keep::FiguresAndSections);

// A total department's budget from its members (the work copies' B_ID 0 rows after the
// department-copy totals, paired with the department's rows by code / SNo), then the funds and
// the activity chart recalculated. Returns kChartsDifferMessage once per chart whose key sets
// differ (rows without a partner keep their values).
QStringList sumCorporationBudget(pel::db::Database& aaa, pel::db::Database& www, int bumon, const Ticks& ticks,
                                 Keep keep = Keep::FiguresAndSections);

// The row arithmetic on Enter: 予算 and 予算増減額 (current year) or 予算増減額２ (next year) of one
// row, identified by code (activity) or SNo (funds).
void reviseBudgetRow(pel::db::Database& aaa, BudgetChart chart, int bumon, const QVariant& key, bool nextYear,
                     const Ticks& ticks);

// Footer totals of the department's chart: 予算 (current) and 次年度予算 (next) by side.
struct BudgetTotals {
    pel::db::Currency debit, credit, nextDebit, nextCredit;
};
BudgetTotals budgetTotals(pel::db::Database& aaa, int bumon, BudgetChart chart);

// Whether a cell of the budget grids may be typed: tab 1 … 4, the row's FlgA and code, the column
// (field name), whether the department is an input department and whether the folder is locked.
bool budgetCellEditable(int tab, const QString& FlgA, const QString& code, const QString& column,
                        bool inputDepartment, bool locked);

// 次年度予算 := 予算 on every row of the department's chart (empty stays empty).
void copyThisYearToNext(pel::db::Database& aaa, BudgetChart chart, int bumon);

// The activity budget into the funds lines of the same code (the payment line first), current
// year (当初予算, 補正額１…５, 前年度予算, 注記 with notes) or next year (次年度予算, 注記２), then
// the funds chart recalculated; one transaction, rolled back with EngineError on failure.
void copyActivityToFunds(pel::db::Database& aaa, int bumon, bool nextYear, bool withNotes, const Ticks& ticks);

}  // namespace pel::budget
