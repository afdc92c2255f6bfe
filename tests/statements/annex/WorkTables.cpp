/*
 * Creates the work tables a schedule is built from and inserts rows into them with bound
 * parameters. Amounts are given in whole yen and converted to currency values before binding. The
 * constructor must run before any insert method, because the inserts assume the tables exist. Each
 * journal line numbers itself from the table's current highest voucher number.
 */
#include "WorkTables.h"

#include "core/schema/Catalogue.h"
#include "platform/db/Currency.h"
#include "platform/db/Database.h"

#include <QVariant>

namespace annextest {

using pel::db::Currency;

namespace {

// Wraps whole yen as a Currency value, so the amount columns are bound as currency rather than
// plain integers.
QVariant yen(qint64 v) { return QVariant::fromValue(Currency::fromYen(v)); }

}  // namespace

WorkTables::WorkTables(pel::db::Database& www) : www_(www)
{
    // Only missing tables are created, so tables a fixture already made keep their rows.
    for (const char* t : {"kamoku", "hojokamoku", "denpyou1", "head"}) {
        const QString name = QString::fromLatin1(t);
        if (!www.tableExists(name)) www.createTable(pel::schema::table(pel::schema::Folder::Work, name));
    }
    // The default head row is inserted only when head is empty; an existing head row is left as it
    // is.
    if (www.rowCount(QStringLiteral("head")) == 0)
        www.exec(QStringLiteral("INSERT INTO head (\"法人名\", \"自期日\", \"至期日\") "
                                "VALUES ('テスト学園', '2024-04-01', '2025-03-31')"));
}

void WorkTables::account(const QString& code, const QString& name, int flgH, const Amounts& a)
{
    // FlgA is always written as 0.
    www_.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgH, \"期首繰越\", \"前残高\", \"借方\", "
                             "\"貸方\", \"残高合計\") VALUES (?,?,0,?,?,?,?,?,?)"),
              {code, name, flgH, yen(a.kisyu), yen(a.opening), yen(a.debit), yen(a.credit), yen(a.closing)});
}

void WorkTables::sub(const QString& code, const QString& hojo, const QString& name, const Amounts& a)
{
    www_.exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\", \"期首繰越\", \"前残高\", "
                             "\"借方\", \"貸方\", \"残高合計\") VALUES (?,?,?,?,?,?,?,?)"),
              {code, hojo, name, yen(a.kisyu), yen(a.opening), yen(a.debit), yen(a.credit), yen(a.closing)});
}

void WorkTables::line(const QString& date, const QString& Lcode, const QString& LHcode, const QString& Rcode,
                      const QString& RHcode, qint64 amount, const QString& tekiyou1, const QString& tekiyou2, int flgT)
{
    // The voucher number is the current maximum plus one, or 1 on an empty table because of
    // COALESCE; every line is its own voucher with Sub_No 1.
    const int sno = www_.scalar(QStringLiteral("SELECT COALESCE(MAX(SNo), 0) + 1 FROM denpyou1")).toInt();
    www_.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, LHcode, Rcode, RHcode, Lkingaku, "
                             "Rkingaku, tekiyou1, tekiyou2, FlgT) VALUES (?,1,?,?,?,?,?,?,?,?,?,?)"),
              {sno, date, Lcode, LHcode, Rcode, RHcode, yen(amount), yen(amount), tekiyou1, tekiyou2, flgT});
}

}  // namespace annextest
