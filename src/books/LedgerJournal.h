#pragma once
// The period's work journal as both ledgers read it: one query in date, voucher, line and
// department order, the names of the work chart and sub-accounts for the counter side, and the
// rule that keeps or drops a line by the period dialog's adjusting and unsettled choices.
#include "books/GeneralLedger.h"
#include "core/dm/JournalLine.h"
#include "platform/db/Statement.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

#include <vector>

namespace pel::books::ledgerjournal {

// The lines of the period's work journal.
using pel::core::JournalLine;

// The period's lines in the ledger's order, and the names of the work chart and sub-accounts
// that the rows show for the counter side.
struct Journal {
    std::vector<JournalLine> lines;
    QHash<QString, QString> accountName;  // code -> name without the blanks around it
    QHash<QString, QHash<QString, QString>> subName;  // code -> sub-account code -> name

    QString account(const QString& code) const { return accountName.value(code); }
    QString sub(const QString& code, const QString& hojo) const
    {
        const auto it = subName.constFind(code);
        return it == subName.cend() ? QString() : it->value(hojo);
    }
};

// The lines from `params` (start and end date, then those of extraWhere, which starts with
// " AND"). A non-empty extraWhere selects by account (Lcode/Rcode,
// optionally with the sub-account), which the side indexes serve; one query, no count first.
Journal readLines(pel::db::Database& www, const QString& extraWhere, const pel::db::Params& params);

// False when the period dialog's choices leave the line out (SeiriMode, MikessaiFlg).
bool lineWritten(const JournalLine& l, const LedgerSelection& sel);

// A date as a bound value (NULL when invalid); an amount as a bound value.
QVariant dateParam(const QDate& d);
QVariant money(Currency c);

}  // namespace pel::books::ledgerjournal
