#pragma once
// The general-ledger print: the options kept in Regist row 600, the ledgers a print range builds
// into WTBL2, the ledgers the options leave out, and the template set up with one ledger per
// group (its heading, the month rows shaded, the duplex page rule, the department columns).
#include "books/GeneralLedger.h"
#include "core/print/PrintConventions.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace pel::db {
class Database;
}
namespace pel::report {
class MemoryTable;
class Report;
}  // namespace pel::report

namespace pel::books {

inline constexpr int kRegLedgerPrint = 600;

// The kept options: RadioGroup3 "範囲期間内に取引のない科目" (P3), RadioGroup1 "ページ番号" (P1),
// RadioGroup4 "右端の部門表示" (P4), RadioGroup5 "補助科目付き科目" (P5); item 0 is "印刷する".
std::vector<pel::core::print::OptionSpec> ledgerPrintOptions();

// The print ranges ("印刷範囲の選択").
enum class LedgerRange { Screen = 0, AccountRange = 1, SubAccountRange = 2, AllAccounts = 3, AllSubAccounts = 4 };
inline const QStringList kLedgerRangeNames = {
    QStringLiteral("画面に表示されている科目を印刷する。"), QStringLiteral("範囲指定印刷（勘定科目）"),
    QStringLiteral("範囲指定印刷（補助科目）"), QStringLiteral("すべて印刷（勘定科目）"),
    QStringLiteral("すべて印刷（補助科目）")};

// What the options leave out.
struct LedgerPruning {
    bool printInactive = false;  // "範囲期間内に取引のない科目" = "印刷する"
    bool printWithSubs = true;   // "補助科目付き科目" = "印刷する"
};
// Deletes from WTBL2 the account ledgers of posting accounts that are: without a line in the
// period (3 rows or fewer; with printInactive only when the final balance is zero too);
// balance-sheet accounts with FlgG from 901 to 919; accounts with FlgG 100 or 110; accounts
// with sub-accounts when printWithSubs is off. One transaction.
void PruneAccountLedgers(pel::db::Database& www, const LedgerPruning& p);
// Deletes the sub-account ledgers without a line in the period (the same first rule).
void PruneSubAccountLedgers(pel::db::Database& www, bool printInactive);
// A ledger of `rows` rows without a line in the period (3 rows or fewer): left out, with
// printInactive only when its final balance is zero too. The funds ledger's print shares it.
bool ledgerInactive(int rows, double lastBalance, bool printInactive);

// The chosen bounds of a range print: account codes (AccountRange) or account + sub-account
// codes (SubAccountRange).
struct LedgerRangeBounds {
    QString from, to;          // account codes
    QString fromHojo, toHojo;  // sub-account codes
};
// Fills WTBL2 for a range and prunes it (the screen's range leaves WTBL2 as it is). False when
// the progress stopped the build (WTBL2 as it was).
bool BuildLedgerRange(pel::db::Database& www, LedgerState& state, const LedgerSelection& sel, LedgerRange range,
                      const LedgerRangeBounds& bounds, const LedgerPruning& p, pel::Progress* progress = nullptr);
// 一括印刷: every ledger of the batch (BuildBatchLedgers), the account ledgers pruned.
bool BuildLedgerBatch(pel::db::Database& www, LedgerState& state, const LedgerSelection& sel, const LedgerPruning& p,
                      pel::Progress* progress = nullptr);

// The settings of one print that are not kept.
struct LedgerPrintSetup {
    bool pageNumbers = true;         // "ページ番号" = "印刷する"
    bool departmentColumns = false;  // "右端の部門表示" = "印刷する"
    bool duplex = false;             // "両面印刷時科目改頁"
    bool noPageBreak = false;        // "科目改頁しないで印刷"
    QString fontSize = QStringLiteral("9");
    QString period;       // MemoEdate
    QString corporation;  // Memohoujinmei
    QString department;   // MemoBumonmei
};

// The title and code memo of one ledger key (an account code, or account + sub-account code):
// "総勘定元帳　【" + the account's path name (+ the sub-account's name) + "】" and
// "科目コード (" + code (+ "-" + sub-account code) + ")".
struct LedgerHeading {
    QString title;
    QString code;
};
// The bracketed name of a ledger's title, "【" + path + sub-account name + "】": the chart's path
// ends in "/", which leads on to a sub-account's name; with none following, the account's name
// closes the title by itself ("【現金預金】", "【現金預金/普通預金】").
QString bracketedName(const QString& path, const QString& subName = {});
// aaa: the data folder (the chart's path names); www: the work folder (sub-account names).
LedgerHeading ledgerHeading(pel::db::Database& aaa, pel::db::Database& www, const QString& key);

// The page rules both ledger prints share on their template (GroupHeader1, SysMemo1): the page
// number shown or not; a new page and page numbers from 1 per ledger unless noPageBreak (a
// restart of the numbers would itself start a page); with duplex, the band `child` after a
// ledger's footer starts a page when the ledger ended on an even page.
void applyLedgerPageRules(pel::report::Report& r, bool pageNumbers, bool noPageBreak, bool duplex,
                          const QString& child);

struct LedgerPrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::MemoryTable> rows;  // WTBL2 with FlgXmei
};
// Loads the template, reads WTBL2 (with the tax-exception names of the data folder's
// syohizeiset) and applies the setup. Throws core::print::NotANumber for a font size that is no
// whole number (nothing is prepared), report::ReportError when the template cannot be loaded.
LedgerPrintJob setupLedgerPrint(pel::db::Database& www, pel::db::Database& aaa, const LedgerPrintSetup& s);

}  // namespace pel::books
