#include "books/LedgerJournal.h"

#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"


namespace pel::books::ledgerjournal {

using pel::db::Database;
using pel::text::TrimSpaces;

namespace {

// The whole period walks the date index, which gives the order too.
const QString kPeriodWhere = QStringLiteral("hizuke >= ? AND hizuke <= ?");
// One account's lines are found through the indexes of both sides (the date is then only a
// filter: the unary plus keeps the planner off the date index, which would walk every line).
const QString kAccountWhere = QStringLiteral("+hizuke >= ? AND +hizuke <= ?");
const QString kLineOrder = QStringLiteral("hizuke, SNo, Sub_No, FlgT");

}  // namespace

Journal readLines(Database& www, const QString& extraWhere, const pel::db::Params& params)
{
    Journal j;
    for (const auto& r : www.rows(QStringLiteral("SELECT code, \"科目名\" FROM kamoku")))
        j.accountName.insert(r.value(0).toString(), TrimSpaces(r.value(1).toString()));
    for (const auto& r : www.rows(QStringLiteral("SELECT kamoku_CD, hojo_CD, \"補助科目名\" FROM hojokamoku")))
        j.subName[r.value(0).toString()].insert(r.value(1).toString(), r.value(2).toString());
    const QString where = (extraWhere.isEmpty() ? kPeriodWhere : kAccountWhere) + extraWhere;
    pel::core::forEachJournalLine(www, QStringLiteral("denpyou1"), {where, params, kLineOrder},
                                  [&](const JournalLine& l) { j.lines.push_back(l); });
    return j;
}

bool lineWritten(const JournalLine& l, const LedgerSelection& sel)
{
    const int v = sel.MikessaiFlg == 1 && l.FlgV == 1 ? 1 : 0;
    int u = 0;
    if (sel.SeiriMode == 1) u = l.FlgU == 1 ? 1 : 0;
    else if (sel.SeiriMode == 2) u = l.FlgU == 1 ? 0 : 2;
    return v == 0 && u == 0;
}

QVariant dateParam(const QDate& d)
{
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

QVariant money(Currency c)
{
    return QVariant::fromValue(c.toDouble());
}

}  // namespace pel::books::ledgerjournal
