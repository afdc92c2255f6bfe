#pragma once
// The funds ledger: every journal line of the period distributed onto the lines of the fund
// statement (work kamoku2) by the chart's links into WTBL2, then one or more lines' ledgers laid
// out with carry-forward, month and total rows and the running balance into WTBL2B.
//
// Both builders read the work folder only (work chart, fund lines, journal and head of the
// current department) and write their table in one transaction.
#include "books/GeneralLedger.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pel::books {

// The funds-ledger state the screen and its print share for the program's life.
struct FundLedgerState {
    QString FundLineSNo;   // the fund line shown (its SNo as text)
    QString FundLineFlgC;  // its side: "0" payments, "1" receipts
    int FundMode = 0;      // 0 the line FundLineSNo; 1 every line; 2 FundFrom … FundTo
    QString FundFrom, FundTo;  // the print dialog's first and last line (SNo as text)
};
FundLedgerState& fundLedgerState();

// The layouts of the distribution table WTBL2 and of the ledger table WTBL2B (tekiyou1 longer).
const pel::db::TableDef& fundDistributionTableDef();
const pel::db::TableDef& fundLedgerTableDef();

inline const QString kFundCarryText = QStringLiteral("繰り越し");

struct FundDistribution {
    int rows = 0;               // distributed rows written (carry-forward rows not counted)
    QList<int> unplacedVouchers;  // vouchers with an amount no fund line carries, in journal order
    bool stopped = false;         // the user stopped it: WTBL2 as it was
    // The message listing unplacedVouchers; empty when every amount found its line.
    QString unplacedMessage() const;
};

// Drops and creates WTBL2 with a carry-forward row per fund line, then distributes the period's
// journal lines of the department (sel: InputBumon, HeadPM1, SeiriMode, MikessaiFlg) onto the
// fund lines. Of an apportioned line a total department counts only the combined row. The lines
// are told to progress, which may stop the work.
FundDistribution MakeLedgerTable(pel::db::Database& www, const LedgerSelection& sel,
                                 pel::Progress* progress = nullptr);

// Drops and creates WTBL2B with the ledgers of state.FundMode (0: FundLineSNo; 1: every fund
// line; 2: FundFrom … FundTo, lines in SNo order) from WTBL2; returns the totals of the last
// ledger written and sets FundMode back to 0.
LedgerTotals AddLedgerTotals(pel::db::Database& www, FundLedgerState& state);

}  // namespace pel::books
