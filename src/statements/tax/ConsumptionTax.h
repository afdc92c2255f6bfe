#pragma once
// Consumption-tax summaries over the work journal of the current department (or of the members of
// a total department), for both tax methods.
//
// Standard method: every account's taxed voucher sides summed by tax category (WTBL9a) and the
// list of every taxed side (WTBL9b), shown on screen. Simplified method: the sales accounts by
// deemed-purchase class with the amounts excluding tax and the tax payable (WTBL9) and the list of
// every side on an account with a tax class (WTBL9b in this method's own layout), printed.
//
// Every run writes only work tables; each table is rebuilt in one transaction on the work folder.
// Amounts are Currency throughout; the simplified split is exact integer arithmetic.
#include "platform/db/Currency.h"

#include <QDate>
#include <QString>

namespace pel::core {
class TDM;
struct SharedState;
}
namespace pel::db {
class Database;
}

namespace pel::statements {

// The message for a start or end date that does not exist.
inline const QString kBadDateMessage = QStringLiteral("日付に誤りがあります。");

// Rounding of the simplified method, in the order of its radio group.
enum class TaxRounding { HalfUp = 0, Down = 1, Up = 2 };
// The offset in tenths of a yen added before each truncation: 5, 0, 9.
int roundingOffsetTenths(TaxRounding r);
// The item text of a rounding: "四捨五入", "切り捨て", "切り上げ".
QString roundingName(TaxRounding r);

// The tax rate in per cent of a simplified-method category: 8 for 1..6, 10 for every other.
int simplifiedRatePercent(int category);
// The class multiplier in tenths (1 - deemed purchase rate): 1..6 for the categories 1..6 and
// 7..12, 0 for category 0 and every other.
int simplifiedMultTenths(int category);
// The class text of the detail print ("仕入率90％(8%)" …), empty outside 1..12.
QString simplifiedClassText(int category);

struct SimplifiedSplit {
    pel::db::Currency excludingTax;  // whole yen
    pel::db::Currency tax;           // whole yen
    bool operator==(const SimplifiedSplit&) const = default;
};
// The amount excluding tax and the tax payable of one voucher side:
//   E = trunc((A / (1 + p) + o)), T = trunc(E * k * p + o)
// computed exactly, truncation toward zero after the offset whatever the sign.
SimplifiedSplit simplifiedSplit(pel::db::Currency amount, int category, TaxRounding rounding);

// The column of WTBL9a / WTBL9b a standard-method category is summed into ("kin0" … "kin53"),
// empty for a category that only reaches the total kin.
QString standardColumn(int category);

// Makes the dates the data module's period, written into the work settings (head.自期日, 至期日)
// for the templates.
void writeTaxPeriod(pel::core::TDM& dm, const QDate& start, const QDate& end);
// The data module's period (invalid dates when there is none).
void readTaxPeriod(pel::core::TDM& dm, QDate& start, QDate& end);

// The work chart of the current department and the work journal of it, or of every member of a
// total department (CurBumonNo / CurBumonCode then stay on the last member).
void MakeTaxWorkVouchers(pel::core::TDM& dm);
// WTBL9a: every account's sides of the period summed by category.
void MakeTaxSummaryTable(pel::db::Database& www, const QDate& start, const QDate& end);
// WTBL9b (standard layout): one row per taxed side of the period. Leaves the tax factors of the
// data module at those of the last line's date.
void MakeTaxDetailTable(pel::core::TDM& dm, const QDate& start, const QDate& end);

// Whether the current department's work journal is a total department's (the members' lines).
bool buildsTotalJournal(const pel::core::SharedState& st);
// Both standard tables of a total department straight from the journal: the work chart, the
// journal read once, and every row the members' work journal would hold of the period summed and
// listed as it is made. The same tables as MakeTaxWorkVouchers, MakeTaxSummaryTable and
// MakeTaxDetailTable, without writing the several hundred thousand rows of that journal: the work
// journal is left empty. CurBumonNo / CurBumonCode are left on the last member and the tax
// factors at the last line's date.
void MakeTaxTablesOfTotal(pel::core::TDM& dm, const QDate& start, const QDate& end);

// The whole standard-method run: period into the head, both tables (of an input department from
// its work journal, of a total department straight from the journal), tax factors left at the
// period start.
void runStandardMethod(pel::core::TDM& dm, const QDate& start, const QDate& end);

// The simplified-method tables WTBL9 and WTBL9b from the work journal of the period.
void MakeSimplifiedTables(pel::db::Database& www, const QDate& start, const QDate& end,
                          TaxRounding rounding);
// The whole simplified-method run: period into the head, work journal, tax factors at the period
// start, both tables.
void runSimplifiedMethod(pel::core::TDM& dm, const QDate& start, const QDate& end,
                         TaxRounding rounding);

// Saved rounding of the simplified screen (Regist row 500, slot P1): a missing row gives
// "切り捨て", an empty P1 "四捨五入".
inline constexpr int kSimplifiedRegistId = 500;
TaxRounding loadRounding(pel::db::Database& hm);
void saveRounding(pel::db::Database& hm, TaxRounding rounding);

}  // namespace pel::statements
