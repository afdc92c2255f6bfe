#include "engine/CarryForward.h"

#include "engine/EngineError.h"
#include "masters/chart/ChartFlags.h"
#include "platform/db/Database.h"

#include <QStringList>

namespace pel::engine {

using pel::db::Database;
using pel::db::Params;
using pel::db::Query;
using pel::db::Transaction;

namespace {

QString nulls(const QStringList& cols)
{
    QStringList s;
    for (const QString& c : cols) s << Database::quoteIdent(c) + QStringLiteral("=NULL");
    return s.join(QStringLiteral(", "));
}

const QStringList kPeriodFigures{"前残高", "借方", "貸方", "残高", "残高合計", "差異"};
const QStringList kNextYearBudget{"注記２", "補正額１", "補正額２", "補正額３", "補正額４", "補正額５",
                                  "次年度予算", "予算増減額", "予算増減額２"};

// The highest voucher number a department's block holds, and the block of department 0.
constexpr int kBlock = 10000;
constexpr int kDepartmentZeroBase = 990000;
constexpr int kFirstBadDepartment = kDepartmentZeroBase / kBlock;  // 99 would meet department 0

}  // namespace

QString badDepartmentMessage(const QString& vouchers)
{
    return QStringLiteral("部門が正しくない伝票がありますので、伝票番号を振り直せません。（伝票番号 %1）").arg(vouchers);
}

QString tooManyVouchersMessage(int department)
{
    return QStringLiteral("部門%1の伝票が9999件を超えますので、伝票番号を振り直せません。").arg(department);
}

void carryWorkChart(Database& www)
{
    const int sheet = pel::chart::StatementBalanceSheet;
    // The assignments of one statement all read the row as it was, as the step-by-step copy does
    // (each target is assigned before its source is overwritten).
    const QString carryBudget = QStringLiteral(
        "\"前年度予算\"=\"予算\", \"当初予算\"=\"次年度予算\", \"予算\"=\"次年度予算\", \"注記\"=\"注記２\", ");
    Transaction tx(www);
    www.exec(QStringLiteral("UPDATE hojokamoku SET \"期首繰越\"=\"残高合計\", %1 WHERE kamoku_CD IN "
                            "(SELECT code FROM kamoku WHERE FlgB=?)")
                 .arg(nulls(kPeriodFigures + QStringList{"比"})),
             {sheet});
    www.exec(QStringLiteral("UPDATE hojokamoku SET %1 WHERE kamoku_CD IN (SELECT code FROM kamoku WHERE FlgB>?)")
                 .arg(nulls(QStringList{"予算", "期首繰越"} + kPeriodFigures + QStringList{"比"})),
             {sheet});
    www.exec(QStringLiteral("UPDATE kamoku SET \"期首繰越\"=\"残高合計\", %1 WHERE FlgB=?")
                 .arg(nulls(kPeriodFigures + QStringList{"前年実績"})),
             {sheet});
    www.exec(QStringLiteral("UPDATE kamoku SET %1\"前年実績\"=\"残高合計\", %2 WHERE FlgB>?")
                 .arg(carryBudget, nulls(kNextYearBudget + kPeriodFigures)),
             {sheet});
    www.exec(QStringLiteral("UPDATE kamoku2 SET %1%2 WHERE FlgB>?")
                 .arg(carryBudget, nulls(kNextYearBudget + kPeriodFigures + QStringList{"比"})),
             {sheet});
    tx.commit();
    for (const char* t : {"kamoku", "kamoku2", "hojokamoku"}) www.tableChanged(QString::fromUtf8(t));
}

void renumberJournal(Database& aaa, const QDate& Edate, bool perDepartment)
{
    const QString scratch = QStringLiteral("W$$$");
    Transaction tx(aaa);
    aaa.exec(QStringLiteral("DELETE FROM denpyou1 WHERE hizuke<=?"), {Edate});

    if (perDepartment) {
        // Every department present is numbered, NULL counting as 0; a code whose block would meet
        // another department's is refused before anything is written.
        QStringList bad;
        Query q = aaa.query(QStringLiteral(
            "SELECT DISTINCT SNo FROM denpyou1 WHERE COALESCE(FlgT,0)<0 OR COALESCE(FlgT,0)>=? "
            "ORDER BY SNo LIMIT 10"),
            {kFirstBadDepartment});
        while (q.next()) bad << QString::number(q.toInt(0));
        if (!bad.isEmpty()) throw EngineError(badDepartmentMessage(bad.join(QStringLiteral("、"))));
        Query over = aaa.query(QStringLiteral(
            "SELECT d FROM (SELECT COALESCE(FlgT,0) AS d, COUNT(DISTINCT hizuke || '/' || SNo) AS n "
            "FROM denpyou1 GROUP BY COALESCE(FlgT,0)) WHERE n>=? ORDER BY d LIMIT 1"),
            {kBlock});
        if (over.next()) throw EngineError(tooManyVouchersMessage(int(over.toInt(0))));
    }

    aaa.dropTable(scratch);
    aaa.createTableLike(scratch, aaa, QStringLiteral("denpyou1"));
    QStringList cols;
    for (const auto& f : aaa.fields(QStringLiteral("denpyou1")))
        if (f.name.compare(QStringLiteral("SNo"), Qt::CaseInsensitive) != 0
            && f.name.compare(QStringLiteral("Sub_No"), Qt::CaseInsensitive) != 0)
            cols << Database::quoteIdent(f.name);
    // A voucher is a run of lines of one number and one date in date order; lines keep their order.
    const QString partition = perDepartment ? QStringLiteral("PARTITION BY COALESCE(FlgT,0) ") : QString();
    const QString number = perDepartment
        ? QStringLiteral("CASE WHEN COALESCE(FlgT,0)=0 THEN %1 + n ELSE COALESCE(FlgT,0)*%2 + n END")
              .arg(kDepartmentZeroBase).arg(kBlock)
        : QStringLiteral("n");
    aaa.exec(QStringLiteral(
                 "INSERT INTO %1 (SNo, Sub_No, %2) SELECT %3, "
                 "ROW_NUMBER() OVER (PARTITION BY hizuke, SNo ORDER BY Sub_No), %2 FROM "
                 "(SELECT *, DENSE_RANK() OVER (%4ORDER BY hizuke, SNo) AS n FROM denpyou1)")
                 .arg(Database::quoteIdent(scratch), cols.join(QStringLiteral(", ")), number, partition));
    aaa.dropTable(QStringLiteral("denpyou1"));
    aaa.renameTable(scratch, QStringLiteral("denpyou1"));
    tx.commit();
}

}  // namespace pel::engine
