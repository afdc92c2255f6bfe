#pragma once
// The funds ledger's print: the choices of its print dialog, the pruning of the ledgers a range
// or all-lines print leaves out, and the template set up over WTBL2B, one ledger per fund line.
#include <QString>

#include <functional>
#include <memory>

namespace pel::db {
class Database;
}
namespace pel::report {
class QuerySource;
class Report;
}  // namespace pel::report

namespace pel::books {

struct FundsLedgerPrintOptions {
    int range = 0;               // 0 the line on screen, 1 FundFrom … FundTo, 2 every line
    bool printEmpty = false;     // 期間範囲内に取引のない科目: 印刷する
    bool pageNumbers = true;     // ページ番号: 印刷する
    bool duplexBreaks = false;   // 両面印刷時科目改頁
    bool noLineBreaks = false;   // 科目改頁しないで印刷
};

// "資金収支元帳　【" + the line's path + "】", with "決算整理 " before it when only the adjusting
// vouchers are shown (SeiriMode 2).
QString fundsLedgerTitle(const QString& linePath, int seiriMode = 0);

// Leaves out of WTBL2B the rows of every heading or total line (FlgA not 0) and of every line
// without a distributed row (three rows or fewer): with printEmpty only those whose final
// balance is zero too. One transaction.
void pruneFundLedgers(pel::db::Database& www, bool printEmpty);

struct FundsLedgerPrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::QuerySource> rows;
    FundsLedgerPrintJob();
    FundsLedgerPrintJob(FundsLedgerPrintJob&&) noexcept;
    FundsLedgerPrintJob& operator=(FundsLedgerPrintJob&&) noexcept;
    ~FundsLedgerPrintJob();
};

// The heading texts every page of a ledger carries.
struct FundsLedgerHeading {
    QString period;       // MemoEdate
    QString corporation;  // the corporation's name
    QString department;   // the department's name
};

// Loads motocyou2_frxReport1 over WTBL2B in Code, SNo order with the options: month rows shaded,
// and the page rules of the general ledger's print (page number, a new page per line unless
// noLineBreaks, the duplex break). For the line
// on screen (range 0) the title and code are `title` and `code`; otherwise each line's heading is
// set from its carry-forward row through pathOf(line number). Throws pel::report::ReportError
// when the template cannot be loaded.
FundsLedgerPrintJob setupFundsLedgerPrint(pel::db::Database& www, const FundsLedgerPrintOptions& o,
                                          const FundsLedgerHeading& heading, const QString& title,
                                          const QString& code, std::function<QString(const QString&)> pathOf);

}  // namespace pel::books
