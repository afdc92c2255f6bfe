#pragma once
// The monthly summary (月別集計): the month columns of the work tables Mtukibetu (accounts) and
// Mtukibetu2 (fund-statement lines) filled from the period's work journal, rolled up into the
// total rows by level, turned into running totals or period totals, and marked for the zero
// filter. The computation works on rows held in memory; runMonthly loads the tables once, runs
// CalcMonthly, CalcMonthly2 and BlankHeadingRows and writes both tables back in one transaction.
#include "core/dm/JournalLine.h"
#include "engine/PeriodRun.h"
#include "platform/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace pel::db {
class Database;
}
namespace pel::core {
class TDM;
}

namespace pel::books {

using pel::db::Currency;

inline const QString kMsgMonthlySubAccount = QStringLiteral(
    "補助科目コードに不正がありましたので、この処理を終了して伝票入力画面に入って\"伝票点検\"で確認してください。");
// The same refusal as the period dialog.
inline const QString& kMsgMonthlyTooLong = pel::engine::kMonthlyTooLongMessage;
inline const QString kMsgMonthlyNoFundLine =
    QStringLiteral("資金収支計算書の行が見つからない仕訳がありましたので、集計していません。");
// The message above followed by the voucher numbers; empty without any.
QString unplacedVoucherMessage(const QList<int>& vouchers);

// An empty cell (NULL) is nullopt; it counts 0 in every sum.
using MonthCell = std::optional<Currency>;

// One row of Mtukibetu or Mtukibetu2. Flags are kept as their text ("" for NULL) because the
// summary compares them as text: an empty flag matches no value.
struct MonthlyRow {
    qint64 rowid = 0;  // where the row is written back
    QString key;       // code (accounts) or SNo (fund lines)
    QString FlgA, FlgB, FlgC, FlgE, FlgG, FlgH;
    QString Code;  // fund lines: the linking account code
    MonthCell mae;  // 前残高
    std::vector<MonthCell> cells;  // the month columns, then 計
    bool kubun = false;
};

// The lines of the work journal (already under the filter FlgT>0).
using pel::core::JournalLine;

struct MonthlyOptions {
    QDate Sdate, Edate;  // 自期日, 至期日
    int mode = 0;        // 0 月別増減, 1 月別累計
    bool zougen = false; // "増減＋繰越額" ticked (only effective in mode 0)
    int SeiriMode = 0;
    int MikessaiFlg = 0;

    // Month columns of the period: month(E) - month(S) + 1, twelve more across a year end.
    int months() const;
    // Index (0-based among the month columns) of the month of d.
    int column(const QDate& d) const;
    // The line is outside the period or left out by the adjusting / unsettled choices.
    bool leftOut(const JournalLine& line) const;
};

// What CalcMonthly leaves for CalcMonthly2 besides the account rows.
struct MonthlyAccountsResult {
    bool subAccountError = false;  // stopped at a bad sub-account code
    int failedVoucher = 0;
    // Month by month, the accounts of FlgH 10 less those of FlgH 20, as monthly changes (taken
    // before the running total), for the fund line "#0020".
    std::vector<Currency> cashChanges;
};

// Fills the account rows (their cells sized to months + 1 here) from the journal.
MonthlyAccountsResult CalcMonthly(std::vector<MonthlyRow>& accounts,
                                  const std::vector<JournalLine>& journal,
                                  const MonthlyOptions& o);
// Fills the fund lines. accounts: the account rows as CalcMonthly left them (their flags give
// each voucher line's FlgG, FlgH, FlgB and FlgC). Returns the vouchers (SNo, once each) of
// postings whose fund line does not exist; they are not posted.
QList<int> CalcMonthly2(std::vector<MonthlyRow>& lines, const std::vector<MonthlyRow>& accounts,
                        const std::vector<JournalLine>& journal, const MonthlyOptions& o,
                        const MonthlyAccountsResult& fromAccounts);
// The level roll-up of the account rows given (in code order). activity: the activity
// statement's call (all four passes; level 6-8 rows also clear the level-51 sum).
void SumLevels(const std::vector<MonthlyRow*>& rows, bool activity);
// The level roll-up of the fund lines (in SNo order).
void SumLevels2(std::vector<MonthlyRow>& lines);
// Empty cells become 0; heading rows (FlgA empty or 9) show none.
void BlankHeadingRows(std::vector<MonthlyRow>& rows);

// The whole run over the work folder of dm: rebuilds the rows (WtukibetuCopy), computes both
// tables for the period of the work head and writes them back, all in one transaction. On a
// refusal (period of more than twelve months) or a bad sub-account nothing is left changed and
// `message` says why.
struct MonthlyRunResult {
    bool ok = false;
    QString message;
    QList<int> unplacedVouchers;  // see CalcMonthly2; the run itself is ok
    QString unplacedMessage() const;
};
MonthlyRunResult runMonthly(pel::core::TDM& dm, int mode, bool zougen);

}  // namespace pel::books
