#pragma once
// The journal book (仕訳日記帳): every line of a period in date and voucher order with daily totals
// and a grand total, for one department, the apportionment vouchers or a total's members.
#include "journal/print/VoucherPrint.h"

namespace pel::journal::print {

// The conditions 整理伝票の扱い and 未決済伝票の扱い add (0 含める, 1 除く, 2 のみ; an empty flag
// counts as 0). Both "のみ" print the lines that are either.
QString journalBookConditions(int seiri, int mikessai);

struct JournalBookOptions {
    bool dailyPages = false;     // 改ページの選択: 日次改ページ
    bool departmentColumn = true;  // 部門名の表示 する
    bool thinApportioned = false;  // 按分表示しない (a total department)
    bool maskNumber = false;     // 伝票番号の印刷 しない
    bool pageNumbers = true;     // ページ数印刷 する
    QString periodFrom, periodTo;  // the period as the headings show it
};

// The book's report over the lines (thinned already when asked), with its memos set. The caller
// binds frxDBDatasetHead.
struct JournalBookJob {
    std::unique_ptr<report::Report> report;
    std::shared_ptr<report::MemoryTable> lines;
};
JournalBookJob setupJournalBook(const std::vector<PrintLine>& lines, const JournalBookOptions& options,
                                db::Database& aaa);

}  // namespace pel::journal::print
