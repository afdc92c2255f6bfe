#pragma once
// The work chart of one period computation: the chart rows of the current department (or the sums
// of a total department's members) in the work folder's kamoku, kamoku2 and hojokamoku, with the
// result columns cleared, the opening figure 前残高 set, and the activity sections numbered.
//
// The routines read the chart once, work on the rows in memory and write each changed row once
// through one cached statement, inside the transactions TCalc1::CreateTable holds.
#include <QString>
#include <QStringList>

#include <vector>

namespace pel::db {
class Database;
struct TableDef;
}  // namespace pel::db

namespace pel::engine {

class EngineProgress;

// The departments a total department adds up: the input departments marked at department
// selection, in code order.
std::vector<int> includedMembers(pel::db::Database& aaa);

// Work chart of a total department, in one transaction on www: the names, flags and notes of the
// department copy `skeleton` (SelBumonNo), and the members' opening balances, budgets and prior-year
// actuals summed into it (in currency). A row that no member has stays empty in the summed columns;
// a member's row without a skeleton row is passed over. The sub-accounts are those of the master
// hojokamoku.
void setupTotalChart(pel::db::Database& aaa, pel::db::Database& www, int skeleton,
                     const std::vector<int>& members);

// The description-total table WTBL7, dropped and created empty.
pel::db::TableDef wtbl7Def();
void recreateWTBL7(pel::db::Database& www);

// A range of account codes that takes a section number. The bounds are compared with the codes
// as text, the way the numbering has always done it: "5" lies in 46000 … 99999, "04100" in none.
struct SectionRange {
    QString from;  // the heading's code as a decimal number
    QString to;    // the next heading's code minus 1, or 99999 for the last
    bool operator==(const SectionRange&) const = default;
};

// The ranges of headings given in code order. A code that is not a whole number raises
// EngineError(headingCodeMessage(code)); the list ends at the first heading whose number is not
// positive.
std::vector<SectionRange> sectionRanges(const QStringList& headingCodes);
QString headingCodeMessage(const QString& code);

// Whether the account's name marks a transfer between divisions that a total of this level
// contains on both sides ("事業区分間" at level 0, "拠点区分間" up to 1, "サービス区分間" up to 2).
bool isInterDivision(const QString& name, int level);

// Refuses, before anything is written, a department copy whose section or subsection headings
// (FlgB 2, FlgA 10 or 9) cannot be numbered.
void checkHeadingCodes(pel::db::Database& aaa, int bumon);

// What CreateTable does to the rows once the chart is loaded.
struct ChartPass {
    int bumonNo = 0;        // CurBumonNo: 999 and 1000 empty the openings and the budget
    bool flg = false;       // empty 前残高 of the inter-division accounts
    int level = 0;          // BumonF4 of the chosen department
    EngineProgress* progress = nullptr;
};

// Steps 4 to 9 of the set-up on the loaded work chart: clearing and openings (one transaction),
// then inter-division openings and section numbering (a second one). A heading that is not a
// whole number rolls the second transaction back and raises EngineError.
void prepareWorkChart(pel::db::Database& www, const ChartPass& pass);

}  // namespace pel::engine
