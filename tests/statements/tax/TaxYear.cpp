/*
 * Builds a small consumption-tax year for the tests and reads its work tables back as text. SetUp
 * puts a data folder and a work folder under a temporary directory and creates the head, A and W
 * tables. It fills the A side with departments 0 to 3, the same chart in every department copy,
 * and one apportionment row, then writes the work period into head. Tests then put voucher lines
 * into denpyou1 with add and choose the current department with selectInput or selectTotal. These
 * steps come before a run, because they set the shared state and the data the run reads. rows and
 * filled turn the work tables into plain strings so that the expectations can be written as text.
 */
#include "TaxYear.h"

#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"

namespace taxtest {

using pel::db::Database;
using pel::db::Params;

namespace {

// code, name, FlgA, FlgB, FlgC, FlgF (-1: none)
struct Account {
    const char* code;
    const char* name;
    // FlgF -1 is only a marker in this table: SetUp stores it as NULL, so the account has no tax
    // class.
    int FlgA, FlgB, FlgC, FlgF;
};
// The tests' expectations show these names without their blanks, for example kamoku=現金預金 for
// 11100.
constexpr Account kChart[] = {
    {"11100", "現金　預金", 0, 1, 0, -1},
    {"21100", "未払金", 0, 1, 1, -1},
    {"41000", "学生生徒等 納付金", 0, 2, 1, 0},
    {"45000", "付随事業 収入", 0, 2, 1, 7},
    {"46000", "雑収入", 0, 2, 1, -1},
    {"52000", "教育研究経費", 0, 2, 0, 1},
    {"53000", "管理経費", 0, 2, 0, -1},
    {"59000", "支出計", 4, 0, 0, -1},  // FlgB 0: not a statement account
};

}  // namespace

// Both sides get the same amount. Every field not passed keeps its Line default: Sub_No 1, FlgT 1,
// tekiyou1 摘要 and no FlgX.
Line voucherLine(int sno, QDate date, const char* debit, const char* credit, double amount, QVariant debitCategory,
                 QVariant creditCategory)
{
    Line x;
    x.SNo = sno;
    x.hizuke = date;
    x.Lcode = QString::fromLatin1(debit);
    x.Rcode = QString::fromLatin1(credit);
    x.Lkingaku = x.Rkingaku = amount;
    x.LflgS = std::move(debitCategory);
    x.RflgS = std::move(creditCategory);
    return x;
}

void TaxYear::SetUp()
{
    // Must come first, because st(), aaa() and www() all dereference dm_.
    dm_ = std::make_unique<pel::core::ScopedDM>(tmp.path());
    st().DataPathName = tmp.sub(QStringLiteral("2024"), true);
    st().WorkPath = tmp.sub(QStringLiteral("WKData"), true);
    dm().DataPath();
    pel::schema::TMakeTable::MakeHeadM(dm().HM());
    pel::schema::TMakeTable::MakeTableA(aaa());
    pel::schema::TMakeTable::MakeTableW(www());
    // Adds the integer columns bumon1 … bumon3 that the apportionment row below fills.
    for (int k = 1; k <= 3; ++k)
        aaa().addColumn(QStringLiteral("anbunwari"), pel::db::Int(QStringLiteral("bumon%1").arg(k)));

    // Groups the A-side inserts and commits them at the end; the head row goes to the work
    // database after the commit, outside this transaction.
    pel::db::Transaction tx(aaa());
    aaa().exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4) VALUES (0, '法人', NULL, 0)"));
    for (int b = 1; b <= 3; ++b)
        aaa().exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4) VALUES (?, ?, 1, 1)"),
                   {b, QStringLiteral("部門%1").arg(b)});
    // Writes the whole chart once for each of departments 0 to 3, which gives 4 × 8 rows. A
    // negative FlgF becomes NULL.
    for (int b = 0; b <= 3; ++b)
        for (const Account& a : kChart)
            aaa().exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC, FlgF) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {b, QString::fromLatin1(a.code), QString::fromUtf8(a.name), a.FlgA, a.FlgB, a.FlgC,
                        a.FlgF < 0 ? QVariant() : QVariant(a.FlgF)});
    // Department-0 lines on 52000 are split 1:3 between departments 1 and 3 (2 gets nothing).
    aaa().exec(QStringLiteral("INSERT INTO anbunwari (code, bumon1, bumon2, bumon3) VALUES ('52000', 250, 0, 750)"));
    tx.commit();
    // This is the default period. A run replaces it with its own: after a 2019 run, the
    // standard-method test reads 2019-09-01 … 2019-12-31 here.
    www().exec(QStringLiteral("INSERT INTO head (自期日, 至期日) VALUES ('2024-04-01', '2025-03-31')"));
}

void TaxYear::add(const Line& l)
{
    // An empty tekiyou2 is stored as NULL rather than as an empty text.
    aaa().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, "
                              "tekiyou1, tekiyou2, LflgS, RflgS, FlgT, FlgX) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
               {l.SNo, l.Sub_No, l.hizuke, l.Lcode, l.Rcode, l.Lkingaku, l.Rkingaku, l.tekiyou1,
                l.tekiyou2.isEmpty() ? QVariant() : QVariant(l.tekiyou2), l.LflgS, l.RflgS, l.FlgT, l.FlgX});
}

void TaxYear::selectInput(int code)
{
    // Cur and Sel both become the code, and InputBumon 1 marks an input department.
    st().CurBumonNo = st().SelBumonNo = code;
    st().CurBumonCode = QString::number(code);
    st().InputBumon = 1;
}

void TaxYear::selectTotal(int code, const std::vector<int>& members)
{
    // Clears F11 on every department first, so that members marked by an earlier call do not stay
    // in the total.
    aaa().exec(QStringLiteral("UPDATE BUMON SET F11 = NULL"));
    for (int m : members) aaa().exec(QStringLiteral("UPDATE BUMON SET F11 = 1 WHERE code = ?"), {m});
    st().CurBumonNo = st().SelBumonNo = code;
    st().CurBumonCode = QString::number(code);
    st().InputBumon = 0;
}

void TaxYear::setTaxClass(const QString& code, const QVariant& flgF)
{
    // Has no B_ID filter, so it changes the account in every department copy.
    aaa().exec(QStringLiteral("UPDATE Mkamoku SET FlgF = ? WHERE code = ?"), {flgF, code});
}

QList<QStringList> TaxYear::rows(const QString& table, const QStringList& columns, const QString& orderBy)
{
    QStringList cols;
    // The column and table names are quoted, but orderBy goes into the text as it is. That lets
    // callers pass "1" or "denpyoNo, kin".
    for (const QString& c : columns) cols << Database::quoteIdent(c);
    pel::db::Query q = www().query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                       .arg(cols.join(','), Database::quoteIdent(table), orderBy));
    QList<QStringList> out;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            if (v.isNull()) row << QString();
            else if (v.typeId() == QMetaType::Double) {
                const double d = v.toDouble();
                // A whole double is printed as an integer and any other as it is: 1500.0 gives
                // "1500", and 1.08 stays "1.08".
                row << (d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d));
            } else row << v.toString();
        }
        out << row;
    }
    return out;
}

QStringList TaxYear::filled(const QString& table, const QString& orderBy)
{
    // SELECT * keeps the table's own column order, which is the order of the pairs in each string.
    pel::db::Query q = www().query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(Database::quoteIdent(table), orderBy));
    QStringList out;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.columnCount(); ++i) {
            const QVariant v = q.value(i);
            // Only NULL cells are dropped. A zero is still written, which is why bkin=0 appears in
            // the simplified-method expectations.
            if (v.isNull()) continue;
            QString text = v.toString();
            if (v.typeId() == QMetaType::Double) {
                const double d = v.toDouble();
                text = d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
            }
            cells << q.columnName(i) + QLatin1Char('=') + text;
        }
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

}  // namespace taxtest
