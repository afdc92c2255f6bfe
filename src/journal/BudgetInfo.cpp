/*
 * Builds the figures of the budget pop-up. budgetInfo reads the account's flags and name from the
 * department's Mkamoku row and gets the executed amount E from executedAmount's two journal sums.
 * It then pairs E with the opening balance or with the first matching Mkamoku2 budget row,
 * depending on FlgB. The labels are formatted last, so an account that is not found still gets a
 * code label with an empty name.
 */
#include "journal/BudgetInfo.h"

#include "core/deptsel/DepartmentReader.h"
#include "platform/db/Database.h"
#include "platform/text/Format.h"
#include "platform/text/LibUtil.h"

namespace pel::journal {

using db::Currency;
using db::Database;

namespace {

Currency sumOf(Database& aaa, const QString& sql, int bumon, const QString& code)
{
    Currency sum;
    db::Query q = aaa.query(sql, {bumon, code});
    while (q.next()) sum += q.toCurrency(0);
    return sum;
}

}  // namespace

Currency executedAmount(Database& aaa, int bumon, const QString& code, int flgC)
{
    const Currency debit = sumOf(
        aaa, QStringLiteral("SELECT Lkingaku FROM denpyou1 WHERE FlgT = ? AND Lcode = ?"), bumon, code);
    const Currency credit = sumOf(
        aaa, QStringLiteral("SELECT Rkingaku FROM denpyou1 WHERE FlgT = ? AND Rcode = ?"), bumon, code);
    // With debit 500 and credit 200, a credit account (flgC 1) gives -300, and any other flgC
    // gives 300.
    return flgC == 1 ? credit - debit : debit - credit;
}

std::array<QString, 3> BudgetInfo::amountTexts() const
{
    std::array<QString, 3> out;
    for (int i = 0; i < 3; ++i) out[i] = text::FormatThousands(amounts[i].toDouble(), 0);
    return out;
}

BudgetInfo budgetInfo(Database& aaa, int bumon, const QString& keyCode)
{
    BudgetInfo info;
    if (const std::optional<core::Department> dept = core::DepartmentReader(aaa).department(bumon))
        info.bumonLabel = text::Format(QStringLiteral("%3d %s"), {bumon, text::DelSpaces(dept->name)});

    const auto acc = aaa.rows(QStringLiteral("SELECT COALESCE(FlgC,0), COALESCE(FlgB,0), \"科目名\", "
                                             "\"期首繰越\" FROM Mkamoku WHERE B_ID = ? AND code = ?"),
                              {bumon, keyCode});
    if (!acc.isEmpty()) {
        info.found = true;
        const int flgC = acc.first().value(0).toInt();
        const int flgB = acc.first().value(1).toInt();
        info.name = text::DelSpaces(acc.first().value(2).toString());
        const Currency e = executedAmount(aaa, bumon, keyCode, flgC);
        Currency b;
        if (flgB == 1) {
            b = Currency::fromDouble(acc.first().value(3).toDouble());
            info.captions = kBalanceCaptions;
            info.amounts = {b, e, b + e};
        } else {
            // The match is on FlgC as well as the code; when several rows match, ORDER BY SNo
            // LIMIT 1 takes the one with the lowest SNo.
            const auto budget = aaa.rows(QStringLiteral("SELECT \"予算\", \"科目名\" FROM Mkamoku2 WHERE "
                                                        "B_ID = ? AND COALESCE(FlgC,0) = ? AND code = ? "
                                                        "ORDER BY SNo LIMIT 1"),
                                         {bumon, flgC, keyCode});
            // Without a budget row, b stays a default-constructed Currency and the Mkamoku name is
            // kept; with one, its name replaces the Mkamoku name.
            if (!budget.isEmpty()) {
                b = Currency::fromDouble(budget.first().value(0).toDouble());
                info.name = text::DelSpaces(budget.first().value(1).toString());
            }
            info.captions = kBudgetCaptions;
            info.amounts = {b, e, b - e};
        }
    }
    info.accountLabel = text::Format(QStringLiteral("%5s %s"), {keyCode, info.name});
    return info;
}

}  // namespace pel::journal
