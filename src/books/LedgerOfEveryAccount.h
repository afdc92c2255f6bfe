#pragma once
// The general ledger of every posting account (mode 1), as one pass over the period's work
// journal: each line is read once, in the ledger's order, and its row made at once for the ledger
// of each of its sides (balance, order number, month rows as the one-account ledger makes them).
// A busy account's own ledger is made the same way from its lines alone.
// The rows wait, account by account, for WTBL2 to be written in the chart's order; beyond
// ledgerBytesHeld of them the waiting rows go to a scratch file in the work folder, so that the
// build holds about that much however long the year is.
#include "books/GeneralLedger.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace pel {
class Progress;
}
namespace pel::db {
class Database;
}

namespace pel::books {

// One ledger's account as the builders take it.
struct LedgerAccount {
    QString code;            // the account
    QString hojo;            // the sub-account (sub-account ledger) or empty
    bool sub = false;
    QString flgC;            // "0" / "1"
    QString openingText;     // the carry-forward row's tekiyou1
    bool hasOpening = true;  // false: a sub-account the work sub-accounts lack
    Currency opening;
};

// The account of a chart row (code, 科目名, FlgC, 前残高) for a ledger of `mode`.
LedgerAccount accountOf(const QVariantList& chartRow, int mode);

// WTBL2 made anew in the ledger's layout. waiting, when given, is called now and then while the
// rows of the last build are let go.
void createLedgerTable(pel::db::Database& www, const std::function<void()>& waiting = {});

// Bytes of rows the build of every account holds before it puts the waiting rows aside in its
// scratch file (tests make it small, so that a small year goes through the file).
inline qint64 ledgerBytesHeld = qint64(48) << 20;
// How many times the build of every account put rows aside so far (for tests and benchmarks).
inline qint64 ledgerRowsPutAside = 0;

// An account's ledger with more lines than this (counted in its indexes) is made in one pass as
// well, its lines put in order by SQLite rather than held (tests make it small).
inline qint64 ledgerLinesHeld = 200'000;

// The ledgers of `accounts` (chart rows in code order, built in ledger mode `mode`) over the
// period of sel, written into a new WTBL2 in one transaction; state as BuildAccountLedger leaves
// it. Several accounts read the period's lines; one account reads its own through its indexes. A
// stop through the progress (told the lines read, then the ledgers written) changes nothing.
LedgerTotals buildLedgersInOnePass(pel::db::Database& www, LedgerState& state, const LedgerSelection& sel,
                                   pel::Progress* progress, const QList<QVariantList>& accounts, int mode);

}  // namespace pel::books
