#pragma once
// Corporation totals of the department copies for the budget, opening-balance and prior-year
// screens: the department copies of the chart and the department list copied into the work folder,
// then the sums over the aggregated input departments written into the rows of the total (B_ID 0)
// and, with the internal-transaction elimination rows (999), of the total including them (1000).
// The screens then read the total rows through the datasets below.
#include "core/dm/DM.h"
#include "engine/Breakdown.h"

#include <memory>

namespace pel::db {
class Dataset;
}

namespace pel::engine {

// The department copies (Mkamoku, Mkamoku2, Mhojokamoku) and BUMON of the data folder aaa copied
// into the work folder www, each column by name with its stored value; one transaction on www.
void copyDepartmentCopies(pel::db::Database& aaa, pel::db::Database& www);

// In the work copies: the rows of departments outside the aggregation removed (F11 not 1, empty
// included), then per key the sums of the members (F1 = 1, F11 = 1) written into the B_ID 0 row of
// the same key and, with department 999 added, into the B_ID 1000 row; ratios recomputed and the
// heading rows emptied. A total row without a group keeps what was copied. One transaction.
void sumDepartmentCopies(pel::db::Database& www);

class EngineProgress;

class TCalc5 {
public:
    explicit TCalc5(pel::core::TDM& dm);
    ~TCalc5();
    TCalc5(const TCalc5&) = delete;
    TCalc5& operator=(const TCalc5&) = delete;

    void WKDataCopy();
    void Goukei();
    // The monthly summary's work tables for the period Sdate … Edate of the fiscal year starting
    // at Kdate (createMonthlyTables, Monthly.h).
    void tukibetuCreateTB2(const QDate& Sdate, const QDate& Edate, const QDate& Kdate);

    // Where the breakdown stages report their progress (nullptr: nowhere). Not owned.
    void setProgress(EngineProgress* progress) { progress_ = progress; }

    // The internal-transaction lines of the freshly built work journal folded into elimination
    // lines (department 999), by the year's NaitoriMode and the chosen total SelBumonNo.
    void naitoriDenpyou();

    // The departmental breakdown of the current total department, stage by stage (the dialog
    // calls them in this order after makeDenpyou). utiwakeCreateTable rebuilds the department-
    // column map (published to the shared state for the screens) and both tables; it raises
    // EngineError before anything is written when the aggregation lists more than 99
    // departments or a code of 100 or more. RG3 is BreakdownAmounts.
    void utiwakeCreateTable(int RG3, bool naitoriF);
    // Posting of the work journal (elimination lines first when naitoriF and NaitoriMode < 2).
    // Returns the vouchers whose fund side found no line; raises EngineError (everything of the
    // posting rolled back) at a sub-account code out of range.
    PostingResult utiwakeCalc1(const QDate& Kdate, const QDate& Sdate, const QDate& Edate, bool naitoriF);
    void utiwakeCalc2();
    void utiwakeCalc3();
    void utiwakeZero();
    // The breakdown column of a department, -1 for the chosen total and departments not listed.
    int BumonColumn(int code) const { return map_.column(code); }
    const BumonColumnMap& bumonColumns() const { return map_; }

    // The work copies in key order (B_ID, code / B_ID, SNo / B_ID, kamoku_CD, hojo_CD), closed;
    // the screens filter and open them.
    pel::db::Dataset& WMkamokuTB();
    pel::db::Dataset& WMkamoku2TB();
    pel::db::Dataset& WMhojokamokuTB();

private:
    pel::db::Dataset& dataset(std::unique_ptr<pel::db::Dataset>& ds, const QString& table, const QString& order);

    BreakdownOptions breakdownOptions(int RG3, bool naitoriF) const;

    pel::core::TDM& dm_;
    EngineProgress* progress_ = nullptr;
    BumonColumnMap map_;
    RememberedRows remembered_;
    int RG3_ = 0;
    std::unique_ptr<pel::db::Dataset> mkamoku_, mkamoku2_, mhojokamoku_;
};

// The program's totals helper, beside Calc1(). Throws std::logic_error when none is installed.
TCalc5& Calc5();
bool hasCalc5();
TCalc5* installCalc5(TCalc5* calc);

}  // namespace pel::engine
