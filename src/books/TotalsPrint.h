#pragma once
// The two breakdown screens of the trial balance, their queries and their prints: totals by
// sub-account (for one account or all of them) and by description. The prints are fixed
// templates without saved options: title, font 9, shading height and the period captions.
#include "platform/db/Statement.h"

#include <QString>

#include <memory>

namespace pel::db {
class Database;
}
namespace pel::report {
class QuerySource;
class Report;
}  // namespace pel::report

namespace pel::books {

// The entry of the sub-account picker that stands for every account.
inline const QString kAllAccounts = QStringLiteral("00000");

// The picker: "00000" first, then each account that has sub-accounts once.
inline const QString kSubAccountPickerSql = QStringLiteral(
    "Select '00000' as kamoku_CD, '　　　（　す　べ　て　表　示　）　　　　' as \"科目名\" From hojokamoku "
    "Left Join kamoku On hojokamoku.kamoku_CD = kamoku.code "
    "union Select kamoku_CD, kamoku.\"科目名\" From hojokamoku "
    "Left Join kamoku On hojokamoku.kamoku_CD = kamoku.code "
    "Order By kamoku_CD");
// The grid (the sub-account's own amounts, the account's name beside them) and its totals.
inline const QString kSubAccountGridSql = QStringLiteral(
    "Select hojokamoku.*, kamoku.\"科目名\" From hojokamoku "
    "Left Join kamoku On hojokamoku.kamoku_CD = kamoku.code "
    "Where kamoku_CD between :PM1 and :PM2 Order By kamoku_CD, hojo_CD");
inline const QString kSubAccountTotalsSql = QStringLiteral(
    "Select Sum(\"前残高\"), Sum(\"借方\"), Sum(\"貸方\"), Sum(\"残高\"), Sum(\"残高合計\") From hojokamoku "
    "Where kamoku_CD between :PM1 and :PM2");
// :PM1 and :PM2 of a picked key: the code twice, or "00000" … "99999" for every account.
pel::db::Params subAccountRange(const QString& key);

// A prepared template with the query it walks (run when the report opens it).
struct TotalsPrintJob {
    std::unique_ptr<pel::report::Report> report;
    std::shared_ptr<pel::report::QuerySource> rows;
    TotalsPrintJob();
    TotalsPrintJob(TotalsPrintJob&&) noexcept;
    TotalsPrintJob& operator=(TotalsPrintJob&&) noexcept;
    ~TotalsPrintJob();
};

// The row pitch of the breakdown prints, in millimetres (the trial balance prints' standard).
inline constexpr int kTotalsRowPitch = 5;
// memoTitle, the font of masterData1 (9), the shading's height (the row pitch) and the period.
void SetupTotalsReport(pel::report::Report& r, const QString& title);

// "補助科目による金額集計" over the grid's rows of the picked key.
TotalsPrintJob subAccountPrint(pel::db::Database& www, const QString& key);
// accountName + "の摘要名による金額集計" over Wktbl4.
TotalsPrintJob descriptionPrint(pel::db::Database& www, const QString& accountName);
// key + "の明細書印刷": the detail rows of one description key, in SNo order.
TotalsPrintJob descriptionDetailPrint(pel::db::Database& www, const QString& key);

}  // namespace pel::books
