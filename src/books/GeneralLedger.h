#pragma once
// The general ledger written into the work table WTBL2: for one account or sub-account of the
// current department (or for every posting account, or a range) each journal line of the period
// that touches it, in date order, with the counter-account, the running balance, a row per month
// and a total, after the carry-forward row (SNo 0) that starts every ledger.
//
// Both builders read the work folder only: the work chart (前残高 before the period), the work
// sub-accounts and the work journal of the current department, and the period of the work head.
// The period's journal is read once per build, whatever the number of ledgers, and WTBL2 is
// written in one transaction.
#include "platform/db/Currency.h"
#include "platform/db/TableDef.h"

#include <QDate>
#include <QString>

namespace pel {
class Progress;
}
namespace pel::db {
class Database;
}

namespace pel::books {

using pel::db::Currency;

// The ledger state the ledger screen and its print share for the program's life.
struct LedgerState {
    QString LedgerCode;      // the account (five characters)
    QString LedgerHojoCode;  // the sub-account (three characters); empty for an account ledger
    QString LedgerFlgC;      // "0" debit-side account, "1" credit-side account
    int LedgerMode = 0;      // 0 one ledger; 1 every posting account / the sub-account range; 2 code range
    QString LedgerFrom, LedgerTo;
    QString LedgerSubFrom, LedgerSubFromHojo, LedgerSubTo, LedgerSubToHojo;
    int LedgerKind = 0;  // 1 account ledger, 2 sub-account ledger (the last build)
};
LedgerState& ledgerState();

// Which lines of the work journal the ledger shows (the period dialog's choices and the
// department being looked at).
struct LedgerSelection {
    int InputBumon = 0;     // 0: a total department
    bool ZAhyoji = false;   // apportioned vouchers as one line
    bool naitoriF = false;  // internal transactions left out (account ledger only)
    int HeadPM1 = 0;        // 1: vouchers numbered per department
    int SeiriMode = 0;      // 1 adjusting vouchers left out, 2 only they
    int MikessaiFlg = 0;    // 1 unsettled lines left out
    QDate from, to;         // the period's 自期日 and 至期日 (TDM::period)
};

// The figures below the grid: the last ledger's debits, credits, final balance and detail rows.
struct LedgerTotals {
    Currency debit, credit, balance;
    int count = 0;
    bool stopped = false;  // the user stopped the build: WTBL2 and the state are as they were
};

// The 19-field layout of WTBL2 the general ledger writes.
const pel::db::TableDef& ledgerTableDef();

inline const QString kLedgerCompound = QStringLiteral("諸　口");
inline const QString kLedgerTotalText = QStringLiteral("　　　　合　　　計");
QString ledgerMonthText(int month);

// Builds the account ledgers of state.LedgerMode into a new WTBL2; LedgerKind becomes 1,
// LedgerCode/LedgerFlgC the last account built, LedgerMode 0. A code the chart lacks (mode 0)
// leaves WTBL2 empty and the totals zero.
// A progress (one step per ledger) may stop the build.
// The ledgers of every posting account are made in one pass over the period's lines, holding a
// bounded part of their rows (see LedgerOfEveryAccount.h); a busy account's ledger likewise. The
// ledgers of a range of accounts are built a piece of accounts at a time, each piece holding about
// ledgerPieceLines of the journal's lines (see buildLedgersInPieces), never the whole period.
LedgerTotals BuildAccountLedger(pel::db::Database& www, LedgerState& state, const LedgerSelection& sel,
                                pel::Progress* progress = nullptr);
// Lines a piece of a range of accounts' ledgers holds at most (a line counted once per side). An
// account with more by itself is built a range of days at a time, each range holding at most as
// many (unless one day has more). Tests make it small to build a small year in several pieces.
inline qint64 ledgerPieceLines = 250'000;
// How many ranges of days the ledgers of a range of accounts were built in so far, an account of
// few lines counted as one (for tests and benchmarks).
inline qint64 ledgerRangesRead = 0;
// The sub-account ledger of LedgerCode + LedgerHojoCode (modes 0 and 2; LedgerFlgC must hold the
// account's side) or of the sub-account range (mode 1) into the emptied WTBL2 (re-created when it
// holds another layout); LedgerKind becomes 2, LedgerMode 0.
LedgerTotals BuildSubAccountLedger(pel::db::Database& www, LedgerState& state, const LedgerSelection& sel,
                                   pel::Progress* progress = nullptr);

// The batch of every posting account in the work chart's order: an account with sub-accounts
// (FlgD 1) as one sub-account ledger per sub-account (in code order), every other account, and an
// account marked FlgD 1 that has no sub-account, as its account ledger; each ledger exactly as
// the one-ledger builders write it. The period's journal is read once and WTBL2 written in one
// transaction; the holding table WTBL2C (created when missing) is given the same rows.
// LedgerMode becomes 0. False when the progress stopped it (nothing changed).
bool BuildBatchLedgers(pel::db::Database& www, LedgerState& state, const LedgerSelection& sel,
                       pel::Progress* progress = nullptr);

}  // namespace pel::books

namespace pel::core {
struct CsvWriteResult;
}
namespace pel::books {

// The ledgers in WTBL2 as one CSV file (the save dialog is the screen's): 伝票番号, 枝番号, 日付,
// 相手科目, 補助科目, 借方金額, 貸方金額, 残高, 摘要名１, 摘要名２, Bhojokamoku, SNo, Flg, nengatu
// (yyyymm of the row's date; empty for a row without one), aiteCode, Bumonmei, 税区分, FlgT,
// 決算整理, FlgX; rows in the order written. An existing file is written over only with overwrite
// (the screen asks first). The rows go to the file as they are read (a ledger of every account
// holds millions), told to the progress, which may stop the write (nothing written).
pel::core::CsvWriteResult LedgerCsv(pel::db::Database& www, const QString& fileName, bool overwrite = false,
                                    pel::Progress* progress = nullptr);

}  // namespace pel::books
