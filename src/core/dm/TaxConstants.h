#pragma once
// The consumption-tax captions and rates, the statement titles of this edition, and the factors
// that depend on the date of the 2019 rate change. The data module fills the shared state with
// them when a data folder is opened (ConstInitil) and the tax screens ask for the factors valid on
// a date (ConstInitil2).
#include "core/dm/SharedState.h"

namespace pel::core {

// TaxRateByCode, SimplifiedTaxMult, TaxCodeName (standard captions for SyohizeiMode 0, the
// simplified-method captions otherwise), StmtName and BumonGroupMode, from SyohizeiMode.
void fillTaxTables(SharedState& s);

// The rate factors valid on Ddate (before or from TaxChangeDate) and TaxFactorByCode.
void applyTaxFactors(SharedState& s, const QDate& Ddate);

// Vouchers dated on or after this day move their simplified-method codes above 5 up by one when a
// folder first runs under the simplified method (the 10 % codes were inserted after code 6).
inline QDate taxCodeShiftDate() { return QDate(2019, 9, 30); }

}  // namespace pel::core
