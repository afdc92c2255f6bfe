/*
 * Turns a computed work chart into next year's opening state and renumbers the journal for the
 * new-year run. carryWorkChart issues five UPDATEs in one work-folder transaction. It splits
 * kamoku and hojokamoku rows by FlgB against the balance-sheet statement value, and it moves the
 * budget columns of every other row. renumberJournal wraps the journal tool's date renumbering in
 * a data-folder transaction and turns its ToolError into EngineError. The two message functions
 * forward to the journal tool's texts.
 */
#include "engine/CarryForward.h"

#include "engine/EngineError.h"
#include "journal/tools/Renumbering.h"
#include "journal/tools/ToolError.h"
#include "masters/chart/ChartFlags.h"
#include "platform/db/Database.h"

#include <QStringList>

namespace pel::engine {

using pel::db::Database;
using pel::db::Params;
using pel::db::Transaction;

namespace {

// Builds a SET fragment with each column quoted and set to NULL, joined by ", ", e.g. two names
// give two NULL assignments.
QString nulls(const QStringList& cols)
{
    QStringList s;
    for (const QString& c : cols) s << Database::quoteIdent(c) + QStringLiteral("=NULL");
    return s.join(QStringLiteral(", "));
}

const QStringList kPeriodFigures{"前残高", "借方", "貸方", "残高", "残高合計", "差異"};
const QStringList kNextYearBudget{"注記２", "補正額１", "補正額２", "補正額３", "補正額４", "補正額５",
                                  "次年度予算", "予算増減額", "予算増減額２"};


}  // namespace

QString badDepartmentMessage(const QString& vouchers)
{
    return journal::badDepartmentMessage(vouchers);
}

QString tooManyVouchersMessage(int department)
{
    return journal::tooManyVouchersMessage(department);
}

void carryWorkChart(Database& www)
{
    // Rows with FlgB equal to this value are balance-sheet rows and carry their balance; rows
    // above it carry budgets and actuals.
    const int sheet = pel::chart::StatementBalanceSheet;
    // The assignments of one statement all read the row as it was, as the step-by-step copy does
    // (each target is assigned before its source is overwritten).
    const QString carryBudget = QStringLiteral(
        "\"前年度予算\"=\"予算\", \"当初予算\"=\"次年度予算\", \"予算\"=\"次年度予算\", \"注記\"=\"注記２\", ");
    Transaction tx(www);
    www.exec(QStringLiteral("UPDATE hojokamoku SET \"期首繰越\"=\"残高合計\", %1 WHERE kamoku_CD IN "
                            "(SELECT code FROM kamoku WHERE FlgB=?)")
                 .arg(nulls(kPeriodFigures + QStringList{"比"})),
             {sheet});
    // For non-balance-sheet sub-accounts, the budget and the opening are cleared as well, since
    // nothing carries into them.
    www.exec(QStringLiteral("UPDATE hojokamoku SET %1 WHERE kamoku_CD IN (SELECT code FROM kamoku WHERE FlgB>?)")
                 .arg(nulls(QStringList{"予算", "期首繰越"} + kPeriodFigures + QStringList{"比"})),
             {sheet});
    www.exec(QStringLiteral("UPDATE kamoku SET \"期首繰越\"=\"残高合計\", %1 WHERE FlgB=?")
                 .arg(nulls(kPeriodFigures + QStringList{"前年実績"})),
             {sheet});
    // carryBudget ends with ", ", so it joins directly onto the next assignment.
    www.exec(QStringLiteral("UPDATE kamoku SET %1\"前年実績\"=\"残高合計\", %2 WHERE FlgB>?")
                 .arg(carryBudget, nulls(kNextYearBudget + kPeriodFigures)),
             {sheet});
    // kamoku2 has no prior-year actual assignment; only the budget moves and the clearing apply.
    www.exec(QStringLiteral("UPDATE kamoku2 SET %1%2 WHERE FlgB>?")
                 .arg(carryBudget, nulls(kNextYearBudget + kPeriodFigures + QStringList{"比"})),
             {sheet});
    tx.commit();
    // Listeners are told only after the commit, so they read the carried values.
    for (const char* t : {"kamoku", "kamoku2", "hojokamoku"}) www.tableChanged(QString::fromUtf8(t));
}

void renumberJournal(Database& aaa, const QDate& Edate, bool perDepartment)
{
    Transaction tx(aaa);
    // The same numbering as the auxiliary tasks' renumbering, refusals included, of the lines
    // after Edate (the others are left behind with the old journal table).
    try {
        journal::renumberByDate(aaa, perDepartment, QStringLiteral("W$$$"), nullptr, Edate);
    } catch (const journal::ToolError& e) {
        // The transaction is left uncommitted here, and the error keeps the tool's message text.
        throw EngineError(e.message());
    }
    tx.commit();
}

}  // namespace pel::engine
