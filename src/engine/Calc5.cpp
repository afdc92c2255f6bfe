/*
 * Hands the data module's folders and shared-state choices to the engine functions that copy, sum,
 * eliminate and break down the department copies. utiwakeCreateTable stores the department-column
 * map, the remembered rows and RG3 in the object. utiwakeCalc1, utiwakeCalc2, utiwakeCalc3 and
 * utiwakeZero reuse those stored values, so it must run before them. The three work-copy datasets
 * are created on their first request over the work folder and are kept for the object's lifetime.
 */
#include "engine/Calc5.h"
#include "core/dm/Installed.h"
#include "engine/Elimination.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <stdexcept>

namespace pel::engine {

namespace {
// The installed totals helper, read and replaced through Calc5(), hasCalc5() and installCalc5().
pel::core::Installed<TCalc5> g_calc5;
}

TCalc5::TCalc5(pel::core::TDM& dm) : dm_(dm) {}
TCalc5::~TCalc5() = default;

void TCalc5::WKDataCopy()
{
    copyDepartmentCopies(dm_.AAA(), dm_.WWW());
}

void TCalc5::Goukei()
{
    sumDepartmentCopies(dm_.WWW());
}

// RG3 and naitoriF come from the caller; the remaining choices are read fresh from the shared
// state on each call.
BreakdownOptions TCalc5::breakdownOptions(int RG3, bool naitoriF) const
{
    const pel::core::SharedState& st = dm_.state();
    BreakdownOptions o;
    o.RG3 = RG3;
    o.naitoriF = naitoriF;
    o.NaitoriMode = st.NaitoriMode;
    o.BumonF4 = st.BumonF4;
    o.SeiriMode = st.SeiriMode;
    o.MikessaiFlg = st.MikessaiFlg;
    o.Flg999Out = st.Flg999Out;
    o.progress = progress_;
    return o;
}

void TCalc5::naitoriDenpyou()
{
    eliminateInternal(dm_.AAA(), dm_.WWW(), dm_.state().NaitoriMode, dm_.state().SelBumonNo);
}

void TCalc5::utiwakeCreateTable(int RG3, bool naitoriF)
{
    BumonColumnMap map = loadBumonColumns(dm_.AAA());
    // If createBreakdownTables throws, map_, remembered_ and RG3_ keep the values of the previous
    // run.
    remembered_ = createBreakdownTables(dm_.AAA(), dm_.WWW(), map, breakdownOptions(RG3, naitoriF));
    map_ = std::move(map);
    RG3_ = RG3;
    publishBumonColumns(map_, dm_.state());
}

PostingResult TCalc5::utiwakeCalc1(const QDate& Kdate, const QDate& Sdate, const QDate& Edate, bool naitoriF)
{
    // Elimination lines are added only for NaitoriMode 0 or 1 (or below); a higher mode posts the
    // journal as built.
    if (naitoriF && dm_.state().NaitoriMode < 2) naitoriDenpyou();
    // With the openings the account rows take the whole year up to the period's end, so that a
    // period starting after the fiscal-year start misses none of the earlier movements.
    const QDate from = RG3_ == int(BreakdownAmounts::Balances) ? Kdate : Sdate;
    // Uses the RG3 stored by utiwakeCreateTable, so posting matches the tables that were built.
    return postBreakdown(dm_.WWW(), map_, remembered_, Kdate, from, Edate, breakdownOptions(RG3_, naitoriF));
}

void TCalc5::utiwakeCalc2()
{
    rollUpBreakdown(dm_.WWW(), map_, dm_.state().Flg999Out);
}

void TCalc5::utiwakeCalc3()
{
    breakdownSubtotals(dm_.WWW(), map_);
}

void TCalc5::utiwakeZero()
{
    breakdownZero(dm_.WWW(), map_);
}

// Built once: later calls return the same dataset, and their table and order arguments have no
// effect.
pel::db::Dataset& TCalc5::dataset(std::unique_ptr<pel::db::Dataset>& ds, const QString& table, const QString& order)
{
    if (!ds) {
        ds = std::make_unique<pel::db::Dataset>(dm_.WWW());
        ds->setTableName(table);
        ds->setIndexFieldNames(order);
    }
    return *ds;
}

pel::db::Dataset& TCalc5::WMkamokuTB()
{
    return dataset(mkamoku_, QStringLiteral("Mkamoku"), QStringLiteral("B_ID;code"));
}

pel::db::Dataset& TCalc5::WMkamoku2TB()
{
    return dataset(mkamoku2_, QStringLiteral("Mkamoku2"), QStringLiteral("B_ID;SNo"));
}

pel::db::Dataset& TCalc5::WMhojokamokuTB()
{
    return dataset(mhojokamoku_, QStringLiteral("Mhojokamoku"), QStringLiteral("B_ID;kamoku_CD;hojo_CD"));
}

TCalc5& Calc5()
{
    return g_calc5.get("no totals helper installed");
}

bool hasCalc5()
{
    return g_calc5.current != nullptr;
}

TCalc5* installCalc5(TCalc5* calc)
{
    return g_calc5.install(calc);
}

}  // namespace pel::engine
