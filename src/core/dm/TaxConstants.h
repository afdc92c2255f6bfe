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

}  // namespace pel::core
