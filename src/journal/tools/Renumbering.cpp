/*
 * Gives the year's journal new voucher and line numbers in date order, either as one series for
 * the whole journal or as one series per department in that department's number block.
 * renumberByDate copies every kept line into a scratch table with its new SNo and Sub_No. It then
 * drops denpyou1 and renames the scratch table to take its place, all inside one transaction. A
 * bad department code or an overfull department throws before the drop, so denpyou1 is never
 * dropped in that case. renumberVouchers first stores the numbering mode in head.PM1, then
 * renumbers per department when the mode is 1.
 */
#include "journal/tools/Renumbering.h"

#include "journal/Voucher.h"
#include "journal/tools/ToolError.h"
#include "platform/db/Database.h"
#include "platform/text/Progress.h"

#include <QStringList>

#include <map>
#include <set>
#include <string>

namespace pel::journal {

using db::Database;
using db::Query;
using db::Transaction;

namespace {
// From this code on a department's block would run into department 0's numbers.
constexpr int kFirstBadDepartment = AnbunDenpyoBase / BumonDenpyoBase;
}  // namespace

QString badDepartmentMessage(const QString& vouchers)
{
    return QStringLiteral("部門が正しくない伝票がありますので、伝票番号を振り直せません。（伝票番号 %1）").arg(vouchers);
}

QString tooManyVouchersMessage(int department)
{
    return QStringLiteral("部門%1の伝票が9999件を超えますので、伝票番号を振り直せません。").arg(department);
}

void renumberByDate(Database& aaa, bool perDepartment, const QString& scratch, Progress* progress,
                    const QDate& dropUpTo)
{
    Transaction tx(aaa);
    ProgressScope scope(progress, QStringLiteral("伝票番号の付替え"), aaa.rowCount(QStringLiteral("denpyou1")));
    qint64 walked = 0;
    aaa.dropTable(scratch);
    aaa.createTableLike(scratch, aaa, QStringLiteral("denpyou1"));
    const QList<db::FieldDef> fields = aaa.fields(QStringLiteral("denpyou1"));
    QStringList cols;
    int colSNo = -1, colSub = -1, colDate = -1, colDept = -1;
    for (int i = 0; i < fields.size(); ++i) {
        const QString& n = fields[i].name;
        cols << Database::quoteIdent(n);
        if (n.compare(QStringLiteral("SNo"), Qt::CaseInsensitive) == 0) colSNo = i;
        if (n.compare(QStringLiteral("Sub_No"), Qt::CaseInsensitive) == 0) colSub = i;
        if (n.compare(QStringLiteral("hizuke"), Qt::CaseInsensitive) == 0) colDate = i;
        if (n.compare(QStringLiteral("FlgT"), Qt::CaseInsensitive) == 0) colDept = i;
    }
    const QString list = cols.join(QStringLiteral(", "));
    // There is one placeholder per column: for three columns "?" is followed by ", ?" twice,
    // giving "?, ?, ?".
    db::Statement ins = aaa.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                                        .arg(Database::quoteIdent(scratch), list, QStringLiteral(", ?").repeated(cols.size() - 1)));

    // One walk in date order (the hizuke index): each department's lines come in their own date
    // order, so per-department numbering needs only a counter per department, no sort.
    struct Series {
        // Holds the date and old SNo of the department's previous line; a line that differs in
        // either one starts a new voucher.
        std::string date;
        qint64 sno = 0;
        bool started = false;
        // vouchers counts the department's vouchers so far and is the offset of the latest new
        // number; line is the Sub_No within the current voucher.
        int vouchers = 0;
        int line = 0;
    };
    std::map<int, Series> series;
    std::set<qint64> badVouchers;
    // The lines a DELETE … WHERE hizuke<=dropUpTo would leave (an empty date among them).
    Query q = dropUpTo.isValid()
                  ? aaa.query(QStringLiteral("SELECT %1 FROM denpyou1 WHERE NOT COALESCE(hizuke<=?, 0) "
                                             "ORDER BY hizuke, SNo, Sub_No")
                                  .arg(list),
                              {dropUpTo})
                  : aaa.query(QStringLiteral("SELECT %1 FROM denpyou1 ORDER BY hizuke, SNo, Sub_No").arg(list));
    while (q.next()) {
        // Progress is stepped every 1024 lines, and a cancel throws Cancelled before anything is
        // committed.
        if ((++walked & 1023) == 0 && !scope.step(walked)) throw Cancelled();
        const int dept = perDepartment ? int(q.toInt(colDept)) : 0;  // NULL counts as 0
        const qint64 oldNo = q.toInt(colSNo);
        // With per-department numbering, a code below 0 or from kFirstBadDepartment on is refused.
        // Its old number is kept for the message, and the line is not copied.
        if (perDepartment && (dept < 0 || dept >= kFirstBadDepartment)) {
            badVouchers.insert(oldNo);
            continue;
        }
        Series& s = series[dept];
        const std::string_view date = q.utf8(colDate);
        // An old voucher whose lines carry two dates becomes two vouchers, and each new voucher's
        // lines restart at Sub_No 1.
        if (!s.started || s.sno != oldNo || s.date != date) {
            s.started = true;
            s.sno = oldNo;
            s.date.assign(date);
            ++s.vouchers;
            s.line = 0;
        }
        ++s.line;
        // After the first refusal nothing more is copied, but the walk goes on so the message can
        // list the bad vouchers. Lines beyond a block's size are skipped the same way and reported
        // after the walk.
        if (!badVouchers.empty() || s.vouchers >= BumonDenpyoBase) continue;  // refused below
        // For example, the third voucher of department 2 becomes 2 × BumonDenpyoBase + 3. The
        // auto-apportion department uses AnbunDenpyoBase plus its count, and a single series
        // simply runs 1, 2, 3.
        const qint64 newNo = !perDepartment ? s.vouchers
            : dept == DeptAutoApportion    ? AnbunDenpyoBase + s.vouchers
                                           : qint64(dept) * BumonDenpyoBase + s.vouchers;
        for (int i = 0; i < fields.size(); ++i) {
            // Statement parameters count from 1, so column i binds at i + 1.
            if (i == colSNo) ins.bindInt(i + 1, newNo);
            else if (i == colSub) ins.bindInt(i + 1, s.line);
            else ins.bindColumn(i + 1, q, i);
        }
        ins.exec();
    }
    if (!badVouchers.empty()) {
        QStringList bad;
        // std::set keeps the numbers ascending, so the message lists the ten lowest bad vouchers.
        for (qint64 v : badVouchers) {
            if (bad.size() == 10) break;
            bad << QString::number(v);
        }
        throw ToolError(badDepartmentMessage(bad.join(QStringLiteral("、"))));
    }
    if (perDepartment)
        for (const auto& [dept, s] : series)
            if (s.vouchers >= BumonDenpyoBase) throw ToolError(tooManyVouchersMessage(dept));
    // The swap runs only after both checks have passed.
    aaa.dropTable(QStringLiteral("denpyou1"));
    aaa.renameTable(scratch, QStringLiteral("denpyou1"));
    tx.commit();
}

int headNumberingMode(Database& aaa)
{
    return aaa.scalar(QStringLiteral("SELECT COALESCE(PM1,0) FROM head LIMIT 1")).toInt();
}

void renumberVouchers(Database& aaa, int mode, Progress* progress)
{
    Transaction tx(aaa);
    // The mode reaches head by an update, or by an insert when head has no row; mode 1 selects
    // per-department numbering.
    if (aaa.exec(QStringLiteral("UPDATE head SET PM1=?"), {mode}) == 0)
        aaa.exec(QStringLiteral("INSERT INTO head (PM1) VALUES (?)"), {mode});
    renumberByDate(aaa, mode == 1, kRenumberScratch, progress);
    tx.commit();
}

}  // namespace pel::journal
