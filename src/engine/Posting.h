#pragma once
// Posting the work journal of the period into the work chart: the accounts, sub-accounts,
// description totals (WTBL7), mirrored balance-sheet rows, fund-flow rows and the lines of the
// fund receipts and payments statement; and the prior-year column from the past year's work
// journal.
//
// The chart, the fund lines and the sub-accounts are read once into memory, the journal is read
// once in key order with one statement, and every row that changed is written once at the end.
// Amounts are added in currency: for whole yen the figures are those of the floating sums.
#include "core/dm/JournalLine.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QStringList>

#include <functional>

namespace pel::db {
class Database;
}

namespace pel::engine {

class EngineProgress;

// The period choices a posting run reads.
struct PostingOptions {
    QDate Kdate;           // first day of the fiscal year
    QDate Sdate;           // first day of the period
    QDate Edate;           // last day of the period
    bool naitoriF = false; // leave out lines with an internal-transaction mark
    int SeiriMode = 0;     // adjusting vouchers: 0 included, 1 left out, 2 only (in the period)
    int MikessaiFlg = 0;   // 1: unsettled vouchers left out
    int bumonNo = 0;       // CurBumonNo: 999 keeps no description totals
    EngineProgress* progress = nullptr;
    bool descriptions = true;  // false: no description totals at all (WTBL7 left as it is)
};

// What a posting run found: the vouchers whose fund side had no line to go to, one message per
// side in line order. Posting went on without them.
struct PostingResult {
    QStringList invalidVouchers;
};

// The posting reads the journal lines of the one type and reader of the journals.
using pel::core::JournalLine;

// Posts work denpyou1 into the work chart, in one transaction on www.
PostingResult postPeriod(pel::db::Database& www, const PostingOptions& options);
// A work journal held in memory: hands the lines that work denpyou1 would hand to the posting
// (those of departments above 0, with the internal-transaction filter of naitoriF applied), in key
// order, to the function it is given (any progress is the feed's to report).
using JournalFeed = std::function<void(const std::function<void(const JournalLine&)>& post)>;
// The same as postPeriod for such a journal; work denpyou1 is not read.
PostingResult postPeriodFrom(pel::db::Database& www, const PostingOptions& options, const JournalFeed& feed);

// The last day of the past year's window that matches a period ending on Edate, for a past year
// starting on P: the day after Edate moved into the past year, minus one day. When that day does
// not exist (29 February in a common year) the window ends on 28 February.
QDate priorYearEnd(const QDate& P, const QDate& Edate);

// Posts the lines of work denpyou1B dated P … M into 前年実績, then the activity section 3 values
// and the 30/31, 40/41 pairs. One transaction on www.
void postPriorYear(pel::db::Database& www, const QDate& P, const QDate& M,
                   const PostingOptions& options);

// The text of one box listing the invalid vouchers: the first 20 lines and "ほか%1件".
QString invalidVouchersText(const QStringList& messages);

}  // namespace pel::engine
