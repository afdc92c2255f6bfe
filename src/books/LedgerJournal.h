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
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>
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

// Which lines a ledger reads: the period's, of every account or of one (with its sub-account).
struct LineSelection {
    LineSelection(const QDate& from, const QDate& to, const QString& code = {}, bool sub = false,
                  const QString& hojo = {})
        : from(from), to(to), code(code), sub(sub), hojo(hojo)
    {
    }
    QDate from, to;
    QString code;  // empty: every account
    bool sub = false;
    QString hojo;  // with sub: the sub-account of code
    // Several accounts, in place of code: the lines with one of them on either side (a piece of
    // the ledger of every account).
    QStringList codes;
};

// How many lines of the whole year carry the account, a line counted once per side; counted in
// the indexes of the two sides alone (the time grows with the account's lines). The pieces of an
// all-accounts ledger are sized by it.
qint64 linesOfAccount(pel::db::Database& www, const QString& code);

// How many lines a read of the selection hands over at most, from the indexes alone (no line is
// read): the period's for every account, the year's on either side for one account. The size the
// read makes its list, and the length of a progress over the read.
qint64 linesAtMost(pel::db::Database& www, const LineSelection& selection);

// How many of the selection's lines (one account's, or its sub-account's) fall on each day of its
// period, in date order; found through the indexes of the two sides, each line counted once, none
// kept. going, when given, is told the lines counted so far every kJournalReadStep lines; nothing
// when it answered false.
std::optional<std::vector<std::pair<QDate, qint64>>> linesPerDay(pel::db::Database& www, const LineSelection& selection,
                                                                 const std::function<bool(qint64 counted)>& going);

// The selected lines in the ledger's order (date, voucher, line, department), the list made once
// at atMost (linesAtMost) and each line read in its place. One account's lines come through the
// indexes of its two sides and are put in order here, in memory: the time grows with the lines,
// not faster. going, when given, is told the lines read so far as the read goes on (see
// readJournalLines); nothing when it answered false.
std::optional<Journal> readLines(pel::db::Database& www, const LineSelection& selection, qint64 atMost,
                                 const std::function<bool(qint64 read)>& going);
// The same, read through.
Journal readLines(pel::db::Database& www, const LineSelection& selection);

// False when the period dialog's choices leave the line out (SeiriMode, MikessaiFlg).
bool lineWritten(const JournalLine& l, const LedgerSelection& sel);

// A date as a bound value (NULL when invalid); an amount as a bound value.
QVariant dateParam(const QDate& d);
QVariant money(Currency c);

}  // namespace pel::books::ledgerjournal
