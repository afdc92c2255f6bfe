#pragma once
// The breakdown of one posting account of the trial balance by description: the work journal's
// lines on that account grouped by the text of tekiyou1 before its first "／", with the amount
// carried in from the fiscal-year start, the debits and credits of the period, the running
// balance and the number of sides counted (Wktbl4), and one row per side walked (this screen's
// WTBL) for the voucher-by-voucher print.
#include "core/dm/Period.h"
#include "platform/db/Currency.h"
#include "platform/db/TableDef.h"

#include <QString>

namespace pel::db {
class Database;
}

namespace pel::books {

struct DescriptionWalk {
    QString code;             // the account broken down
    bool totalDepartment = false;  // InputBumon 0: an apportioned line counts once
    // As the trial balance: 1 adjusting vouchers left out, 2 only them counted in the period, the
    // period's other lines carried in with the amount brought forward.
    int seiriMode = 0;
    int mikessaiFlg = 0;      // 1: unsettled vouchers left out
    pel::core::Period period;  // the period (TDM::period): carried in from K, counted from S to E
};

// The layout of this screen's detail table WTBL (it differs from the chart tools' WTBL).
const pel::db::TableDef& descriptionDetailTable();

// The key of a description: the text before the first "／", the whole text without one.
QString descriptionKey(const QString& tekiyou1);

// Drops and creates Wktbl4 and WTBL in the work folder and fills them from the work journal,
// the work chart and the walk's period (会計期首 / 自期日 / 至期日); one transaction.
void buildDescriptionTotals(pel::db::Database& www, const DescriptionWalk& walk);

// The grid's and the totals' queries, and the detail rows of one key (bound, in SNo order).
inline const QString kDescriptionGridSql = QStringLiteral("Select * From WKTBL4 Order By tekiyoumei");
inline const QString kDescriptionTotalsSql =
    QStringLiteral("Select Sum(kurikoshi), Sum(Lkin), Sum(Rkin), Sum(zandaka) From WKTBL4");
inline const QString kDescriptionDetailSql =
    QStringLiteral("Select * From WTBL Where tekimeiID = :key Order By SNo");

}  // namespace pel::books
