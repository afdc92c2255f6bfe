/*
 * Builds the monthly summary's two work tables in the work folder. monthColumns turns the period
 * and the fiscal-year start into an ordered list of calendar months. monthlyFields lays out a
 * fixed column order around those months. createMonthlyTables drops, re-creates and fills both
 * tables from kamoku and kamoku2 inside one transaction. TCalc5::tukibetuCreateTB2 only passes the
 * work folder and the dates through to it.
 */
#include "engine/Monthly.h"

#include "engine/Calc5.h"
#include "platform/db/Database.h"

namespace pel::engine {

using pel::db::Database;
using pel::db::FieldDef;
using pel::db::TableDef;

namespace {

// Months are counted on the fiscal year's scale: Km is the fiscal start month, and Em is the end
// month plus twelve when it falls in a later calendar year.
struct MonthRange {
    int Km = 0;
    int d = 0;   // offset of the start month from the fiscal year's first month
    int m = 0;   // months from the start month to the end month
    int Em = 0;
};

// For a fiscal year starting 2023-04, the period 2023-06 … 2024-02 gives Km 4, Sm 6, Em 14, d 2
// and m 9.
MonthRange monthRange(const QDate& Sdate, const QDate& Edate, const QDate& Kdate)
{
    MonthRange r;
    r.Km = Kdate.month();
    int Sm = Sdate.month();
    r.Em = Edate.month();
    if (Kdate.year() < Sdate.year()) Sm += 12;
    if (Kdate.year() < Edate.year()) r.Em += 12;
    r.d = Sm - r.Km;
    r.m = r.Em - Sm + 1;
    return r;
}

const QStringList& flagNames()
{
    static const QStringList names = {
        QStringLiteral("FlgA"), QStringLiteral("FlgB"), QStringLiteral("FlgC"), QStringLiteral("FlgD"),
        QStringLiteral("FlgE"), QStringLiteral("FlgF"), QStringLiteral("FlgG"), QStringLiteral("FlgH"),
        QStringLiteral("FlgI"), QStringLiteral("FlgJ"), QStringLiteral("FlgK"), QStringLiteral("FlgL"),
        QStringLiteral("FlgAN")};
    return names;
}

// The fields of one table: its two leading fields, the flags, kubun, the field of position 16,
// 前残高, the months and 計.
QList<FieldDef> monthlyFields(const FieldDef& first, const FieldDef& sixteenth, const QList<int>& months)
{
    // Positions are: the first field 0, 科目名 1, the thirteen flags 2 to 14, kubun 15, the
    // sixteenth-position field 16 and 前残高 17. The first month therefore lands at
    // kFirstMonthColumn.
    QList<FieldDef> f{first, pel::db::VarChar(QStringLiteral("科目名"), 40)};
    for (const QString& n : flagNames()) f << pel::db::Int(n);
    f << pel::db::Int(QStringLiteral("kubun")) << sixteenth << pel::db::Money(QStringLiteral("前残高"));
    for (int month : months) f << pel::db::Money(monthColumnName(month));
    f << pel::db::Money(QStringLiteral("計"));
    return f;
}

QString quotedList(const QStringList& names)
{
    QStringList q;
    for (const QString& n : names) q << Database::quoteIdent(n);
    return q.join(QLatin1Char(','));
}

}  // namespace

int monthCount(const QDate& Sdate, const QDate& Edate, const QDate& Kdate)
{
    return monthRange(Sdate, Edate, Kdate).m;
}

QList<int> monthColumns(const QDate& Sdate, const QDate& Edate, const QDate& Kdate)
{
    const MonthRange r = monthRange(Sdate, Edate, Kdate);
    QList<int> months;
    // Em − Km < d is the same test as Em < Sm, so an end month before the start month yields no
    // columns.
    if (r.Em - r.Km < r.d) return months;
    // The modulo wraps past December: in the example above p runs from 2 to 10, giving months 6 to
    // 12, then 1 and 2.
    for (int p = r.d; p < r.d + r.m; ++p) months << (r.Km + p - 1) % 12 + 1;
    return months;
}

QString monthColumnName(int month)
{
    return QStringLiteral("　%1月").arg(month);
}

void createMonthlyTables(Database& www, const QDate& Sdate, const QDate& Edate, const QDate& Kdate)
{
    const QList<int> months = monthColumns(Sdate, Edate, Kdate);
    TableDef accounts;
    accounts.name = QStringLiteral("Mtukibetu");
    accounts.fields = monthlyFields(pel::db::VarChar(QStringLiteral("code"), 5),
                                    pel::db::Int(QStringLiteral("dumy")), months);
    accounts.key = {QStringLiteral("code")};
    accounts.indexes = {{QStringLiteral("FlgCBcode"), {QStringLiteral("FlgC"), QStringLiteral("FlgB"), QStringLiteral("code")}}};
    TableDef lines;
    lines.name = QStringLiteral("Mtukibetu2");
    lines.fields = monthlyFields(pel::db::Int(QStringLiteral("SNo")),
                                 pel::db::VarChar(QStringLiteral("Code"), 5), months);
    lines.key = {QStringLiteral("SNo")};
    lines.indexes = {{QStringLiteral("Ccode"), {QStringLiteral("FlgC"), QStringLiteral("code")}},
                     {QStringLiteral("FlgCBcode"), {QStringLiteral("FlgC"), QStringLiteral("FlgB"), QStringLiteral("SNo")}}};

    const QStringList common = QStringList{QStringLiteral("科目名")} + flagNames();
    pel::db::Transaction tx(www);
    www.dropTable(accounts.name);
    www.createTable(accounts);
    www.dropTable(lines.name);
    www.createTable(lines);
    const QString accountCols = quotedList(QStringList{QStringLiteral("code")} + common);
    // The same quoted list is used on both sides, so columns are matched by name. The money
    // columns are not listed, so they stay empty.
    www.exec(QStringLiteral("INSERT INTO Mtukibetu (%1) SELECT %1 FROM kamoku ORDER BY code").arg(accountCols));
    const QString lineCols = quotedList(common);
    // kamoku2's code column fills Code, and the rows are inserted in SNo order.
    www.exec(QStringLiteral("INSERT INTO Mtukibetu2 (%1, SNo, Code) SELECT %1, SNo, code FROM kamoku2 ORDER BY SNo")
                 .arg(lineCols));
    tx.commit();
}

void TCalc5::tukibetuCreateTB2(const QDate& Sdate, const QDate& Edate, const QDate& Kdate)
{
    createMonthlyTables(dm_.WWW(), Sdate, Edate, Kdate);
}

}  // namespace pel::engine
