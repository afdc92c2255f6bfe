#pragma once
// The period's work journal as both ledgers read it: one query with the names of both sides
// (accounts and sub-accounts), in date, voucher, line and department order, and the rule that
// keeps or drops a line by the period dialog's adjusting and unsettled choices.
#include "books/GeneralLedger.h"
#include "platform/db/Statement.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

namespace pel::books::ledgerjournal {

// One line of the period's work journal with the names of both sides.
struct Line {
    qint64 SNo = 0;
    int Sub_No = 0;
    QDate hizuke;
    QString Lcode, Rcode, LHcode, RHcode;
    Currency Lkingaku, Rkingaku;
    QString tekiyou1, tekiyou2;
    QVariant LflgS, RflgS;
    int FlgT = 0, FlgU = 0, FlgV = 0, FlgW = 0, FlgX = 0;
    QVariant FlgTv, FlgXv;
    QString Lname, Rname, LHname, RHname;
};

// The lines from `params` (start and end date, then those of extraWhere, which starts with
// " AND" and names the journal "d").
std::vector<Line> readLines(pel::db::Database& www, const QString& extraWhere, const pel::db::Params& params);

// False when the period dialog's choices leave the line out (SeiriMode, MikessaiFlg).
bool lineWritten(const Line& l, const LedgerSelection& sel);

// A date as a bound value (NULL when invalid); an amount as a bound value.
QVariant dateParam(const QDate& d);
QVariant money(Currency c);

}  // namespace pel::books::ledgerjournal
