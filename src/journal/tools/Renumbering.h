#pragma once
// 伝票番号の付替え: every voucher numbered again by date, which is also how the numbering mode of
// the year (head.PM1) is switched. The year-end carry renumbers the remaining vouchers of the new
// year with the same rule.
//
// A voucher is a run of lines of one number and one date in date order (hizuke, SNo, Sub_No), so
// a voucher whose lines carry two dates becomes two vouchers; its lines are numbered 1, 2, 3 … in
// their old order.
//  - one series: vouchers 1, 2, 3 …;
//  - per department: the n-th voucher of department d becomes d × 10000 + n, of department 0
//    990000 + n. Every department code present is walked (NULL counts as 0), so no line is lost.
#include <QDate>
#include <QString>

namespace pel {
class Progress;
}

namespace pel::db {
class Database;
}

namespace pel::journal {

// The scratch table the new journal is built in before it replaces denpyou1.
inline const QString kRenumberScratch = QStringLiteral("WTBL7");

QString badDepartmentMessage(const QString& vouchers);
QString tooManyVouchersMessage(int department);

// Builds the renumbered journal in `scratch` and puts it in place of denpyou1, in one transaction
// (a savepoint of the caller's). Per department, a department code of 99 or more (or below 0) or
// more than 9999 vouchers in one department is refused with ToolError, nothing changed.
// The progress counts the lines walked; stopping there throws pel::Cancelled, nothing changed.
// A valid dropUpTo leaves the lines dated up to that day out of the new journal (the year-end
// carry: the same as deleting them first, without deleting them row by row).
void renumberByDate(db::Database& aaa, bool perDepartment, const QString& scratch = kRenumberScratch,
                    Progress* progress = nullptr, const QDate& dropUpTo = {});

// The command of the auxiliary tasks: head.PM1 := mode (0 one series, 1 per department) and the
// journal renumbered, together: on any failure both stay as they were.
void renumberVouchers(db::Database& aaa, int mode, Progress* progress = nullptr);

// head.PM1 of the year (0 when there is no head row).
int headNumberingMode(db::Database& aaa);

}  // namespace pel::journal
