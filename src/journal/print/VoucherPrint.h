#pragma once
// The voucher print: which journal and lines a run prints, the work table WTBL8 of its forms, the
// eleven layouts and the report each of them runs.
#include "journal/print/VoucherForms.h"

#include <QDate>
#include <QStringList>

#include <memory>

namespace pel::db {
class Database;
}
namespace pel::core {
class TDM;
struct SharedState;
}  // namespace pel::core
namespace pel::report {
class Report;
class QuerySource;
class MemoryTable;
}  // namespace pel::report

namespace pel::journal::print {

inline constexpr int kLayoutCount = 11;

// One layout of the 選択 list.
struct Layout {
    QString caption;
    int perForm = 7;         // n
    QString templateName;    // under reports/
    bool newPagePerForm = true;
};
const Layout& layout(int index);  // index clamped to 0..10
QStringList layoutCaptions();

// Which lines a run reads: the journal (work or data folder) and its department filter.
struct JournalFilter {
    enum Kind { All, NotZero, Department } kind = All;
    int department = 0;
    QString extra;  // further conditions of fixed texts, " AND …"
    // The filter as an SQL condition on denpyou1 ("1=1", "FlgT<>0", "FlgT=3").
    QString sql() const;
};

// The range of a run: dates (日付順) or voucher numbers (伝票番号順).
struct VoucherRange {
    bool byNumber = false;
    QDate from, to;
    int fromNo = 0, toNo = 0;
};
// The text of a number entry as the range takes it: 0 when it is not a whole number.
int voucherNumberOf(const QString& text);

// The selected lines of `journal` (the work or the data folder's) with their account and
// sub-account names, in print order (date, number, line, department or number, line, department).
// The names come from the data folder's chart and the line department's sub-accounts, so that a
// print shows them whatever state the work folder's chart copy is in.
std::vector<PrintLine> selectLines(db::Database& journal, db::Database& dataFolder, const JournalFilter& filter,
                                   const VoucherRange& range);

// Lookups a run reads once (from the data folder): department names by code, recording-exception
// names by id, the chart's FlgG by code.
QHash<int, QString> departmentNames(db::Database& aaa);
QHash<int, QString> recordingExceptionNames(db::Database& aaa);
ChartKinds chartKinds(db::Database& chart);

// Drops and creates WTBL8 in the work folder and writes the rows, in one transaction.
void writeWTBL8(db::Database& www, const std::vector<FormRow>& rows);

// Everything a run needs besides the tables.
struct VoucherPrintOptions {
    int layout = 0;
    int aiteHyouji = 1;       // 相手方表示: 0 摘要名上段, 1 摘要名下段
    bool kindByAccounts = false;  // 入金・出金・振替別表示 あり
    bool receipt = false;     // 領収書表示 あり (layout 2)
    bool lineDepartment = false;  // 摘要欄の部門名表示 あり
    bool thinApportioned = false; // 自動按分表示 しない (apportionment entry and totals)
    bool maskNumber = false;  // 伝票番号の印刷 しない
    bool corporationName = true;  // 法人名の表示 する
    bool blankUkagaiDate = false; // 伺い日付を空白にする
    int warekiFlg = 0;
    QString departmentName;   // memo15: the heading department
    QDate kisyuDate;          // 会計期首 of the work head
};

// The whole build of one run from the selected lines: thinning, forms, the voucher kinds
// (not for layout 5), written into WTBL8. Returns the rows written.
std::vector<FormRow> buildVoucherForms(db::Database& www, db::Database& aaa, const std::vector<PrintLine>& lines,
                                       const VoucherPrintOptions& options);

// A run's report: the template of the layout with its memos set, over WTBL8 of the work folder.
// The report-header dataset frxDBDatasetHead is bound by the caller. Layout 8 builds its budget
// tables (Wyosan2, Wyosan) from the data folder on the way. The kinds circled and the accounts of
// the 伺い書 are read from the data folder's chart.
struct VoucherPrintJob {
    std::unique_ptr<report::Report> report;
    std::shared_ptr<report::QuerySource> query;
    std::shared_ptr<report::MemoryTable> budget;  // the budget page's rows (budget voucher)
};
VoucherPrintJob setupVoucherPrint(const VoucherPrintOptions& options, db::Database& www, db::Database& aaa);

// The display format of the voucher dates: era or western by WarekiFlg.
QString voucherDateFormat(int warekiFlg);

// The account walk of the 伺い書 from the debit account: moku, setu, kou, kan and the codes.
struct AccountPath {
    QString kan, kou, moku, setu, kan1, moku1;
    bool operator==(const AccountPath&) const = default;
};
struct ChartRow {
    QString code, name;
    int flgA = 0, flgE = 0;
};
AccountPath accountPath(const std::vector<ChartRow>& chart, const QString& code);
std::vector<ChartRow> loadChart(db::Database& chart);
// An account name without blanks and without its label up to and including "／".
QString bareAccountName(const QString& name);

// The member journal of a total department after its members were chosen: InputBumon 0, the
// work journal of every member with F1 = 1 and F11 = 1, then department 0 current.
void buildMembersJournal(core::TDM& dm);

}  // namespace pel::journal::print
