#include "journal/tools/Renumbering.h"

#include "journal/Voucher.h"
#include "journal/tools/ToolError.h"
#include "platform/db/Database.h"

#include <QStringList>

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

QString renumberRefusal(Database& aaa, bool perDepartment)
{
    if (!perDepartment) return {};
    QStringList bad;
    Query q = aaa.query(QStringLiteral("SELECT DISTINCT SNo FROM denpyou1 WHERE COALESCE(FlgT,0)<0 OR "
                                       "COALESCE(FlgT,0)>=? ORDER BY SNo LIMIT 10"),
                        {kFirstBadDepartment});
    while (q.next()) bad << QString::number(q.toInt(0));
    if (!bad.isEmpty()) return badDepartmentMessage(bad.join(QStringLiteral("、")));
    Query over = aaa.query(QStringLiteral(
                               "SELECT d FROM (SELECT d, COUNT(*) AS n FROM (SELECT DISTINCT COALESCE(FlgT,0) AS d, "
                               "hizuke, SNo FROM denpyou1) GROUP BY d) WHERE n>=? "
                               "ORDER BY d LIMIT 1"),
                           {BumonDenpyoBase});
    if (over.next()) return tooManyVouchersMessage(int(over.toInt(0)));
    return {};
}

void renumberByDate(Database& aaa, bool perDepartment, const QString& scratch)
{
    Transaction tx(aaa);
    const QString refusal = renumberRefusal(aaa, perDepartment);
    if (!refusal.isEmpty()) throw ToolError(refusal);

    aaa.dropTable(scratch);
    aaa.createTableLike(scratch, aaa, QStringLiteral("denpyou1"));
    QStringList cols;
    for (const auto& f : aaa.fields(QStringLiteral("denpyou1")))
        if (f.name.compare(QStringLiteral("SNo"), Qt::CaseInsensitive) != 0
            && f.name.compare(QStringLiteral("Sub_No"), Qt::CaseInsensitive) != 0)
            cols << Database::quoteIdent(f.name);
    // Per department a voucher is also bounded by its department: the lines of one old number
    // that belong to two departments become a voucher in each.
    const QString dept = QStringLiteral("COALESCE(FlgT,0)");
    const QString voucherPart = perDepartment ? dept + QStringLiteral(", hizuke, SNo") : QStringLiteral("hizuke, SNo");
    const QString rankPart = perDepartment ? QStringLiteral("PARTITION BY ") + dept + QStringLiteral(" ") : QString();
    const QString number = perDepartment
        ? QStringLiteral("CASE WHEN %1=0 THEN %2 + n ELSE %1*%3 + n END").arg(dept).arg(AnbunDenpyoBase).arg(BumonDenpyoBase)
        : QStringLiteral("n");
    aaa.exec(QStringLiteral("INSERT INTO %1 (SNo, Sub_No, %2) SELECT %3, "
                            "ROW_NUMBER() OVER (PARTITION BY %4 ORDER BY Sub_No), %2 FROM "
                            "(SELECT *, DENSE_RANK() OVER (%5ORDER BY hizuke, SNo) AS n FROM denpyou1)")
                 .arg(Database::quoteIdent(scratch), cols.join(QStringLiteral(", ")), number, voucherPart, rankPart));
    aaa.dropTable(QStringLiteral("denpyou1"));
    aaa.renameTable(scratch, QStringLiteral("denpyou1"));
    tx.commit();
}

int headNumberingMode(Database& aaa)
{
    return aaa.scalar(QStringLiteral("SELECT COALESCE(PM1,0) FROM head LIMIT 1")).toInt();
}

void renumberVouchers(Database& aaa, int mode)
{
    Transaction tx(aaa);
    if (aaa.exec(QStringLiteral("UPDATE head SET PM1=?"), {mode}) == 0)
        aaa.exec(QStringLiteral("INSERT INTO head (PM1) VALUES (?)"), {mode});
    renumberByDate(aaa, mode == 1);
    tx.commit();
}

}  // namespace pel::journal
