/*
 * Computes a department's productive-activity wages over four tables in the aaa database.
 * importIncome copies qualifying fund lines from the work database into Ckamoku and stores their
 * sums in the CCalc row of the period and department. importHours needs that row; it loads the CSV
 * into CWork and rebuilds the period's CKojin ledger from it. calculateWages then derives the
 * hourly rate from CCalc and writes each ledger row's pay. Amounts pass through fixed-point
 * Currency at four decimals, and each command that changes several tables runs in one transaction.
 */
#include "books/WageLedger.h"

#include "core/print/PrintConventions.h"
#include "core/tools/TableCsv.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <cmath>

namespace pel::books {

using pel::db::Database;
using pel::db::Transaction;

namespace {

// Currency raw values here are ten-thousandths of a yen: round4 scales by this, and workerPay
// divides by it twice.
constexpr std::int64_t kScale = 10000;

// n / d rounded to the nearest whole number, ties to even.
std::int64_t divideHalfEven(__int128 n, __int128 d)
{
    // Making the divisor positive lets the sign of n alone decide which way a rounding step goes.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    __int128 q = n / d;
    const __int128 r = n % d;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // Truncation is toward zero; the quotient moves one step away from zero when the remainder is
    // over half the divisor, or exactly half with an odd quotient. For example 25/10 stays 2,
    // 35/10 becomes 4, -25/10 stays -2 and -35/10 becomes -4.
    if (twice > d || (twice == d && (q % 2) != 0)) q += n < 0 ? -1 : 1;
    return std::int64_t(q);
}

QString iso(const QDate& d) { return d.toString(Qt::ISODate); }

pel::db::Params keyParams(const LedgerKey& k) { return {iso(k.kikan1), iso(k.kikan2), k.bumon}; }

pel::db::TableDef makeTable(const QString& name, const QList<pel::db::FieldDef>& fields, const QStringList& key)
{
    pel::db::TableDef t;
    t.name = name;
    t.fields = fields;
    t.key = key;
    return t;
}

bool hasCalcRow(Database& aaa, const LedgerKey& k)
{
    return !aaa.rows(QStringLiteral("SELECT 1 FROM CCalc WHERE kikan1 = ? AND kikan2 = ? AND bumon = ?"), keyParams(k))
                .isEmpty();
}

}  // namespace

// --- arithmetic -------------------------------------------------------------------------------

Currency round4(double v)
{
    // A figure beyond the currency (typed, or a sum of the table) is refused, never wrapped.
    if (!Currency::holds(v)) throw pel::db::MoneyOverflow();
    // std::nearbyint follows the current rounding mode, which by default rounds to nearest with
    // ties to even.
    return Currency::fromRaw(std::int64_t(std::nearbyint(v * double(kScale))));
}

Currency cut(Currency v) { return Currency::fromYen(v.truncYen()); }

HourlyRate hourlyRate(Currency sagaku, Currency hours, Currency adjustment)
{
    HourlyRate r;
    // sagaku raw times 10000 over hours raw gives yen per hour at the same scale. The 128-bit
    // product holds large amounts before the division.
    r.tanka0 = Currency::fromRaw(divideHalfEven(__int128(sagaku.raw()) * kScale, hours.raw()));
    // round3, then ÷ 10 cut to whole yen, × 10.
    const std::int64_t thousandths = divideHalfEven(r.tanka0.raw(), 10);
    // Integer division truncates toward zero. Worked through: 1,000,000 yen over 300 hours gives
    // tanka0 3333.3333, thousandths 3333333, then 3333333 / 10000 = 333, so tanka is 3330. An
    // adjustment of 5.5 then makes tanka2 3335.
    r.tanka = Currency::fromYen(thousandths / 10000 * 10);
    r.tanka2 = cut(r.tanka + adjustment);
    return r;
}

Pay workerPay(Currency tanka2, double jikan, double teate, double tumikin, double koujo)
{
    Pay p;
    // Both factors are at scale 10000, so the product is divided by 10000 twice to reach yen,
    // truncating toward zero: 3335 yen × 12.5 hours is 41687.5, paid as 41687.
    const __int128 product = __int128(tanka2.raw()) * round4(jikan).raw();
    p.chingin = Currency::fromYen(std::int64_t(product / (__int128(kScale) * kScale)));
    // Allowance, savings and deduction are each cut to whole yen before being added, so their
    // fractions never add up.
    p.kei1 = p.chingin + cut(round4(teate));
    p.kei2 = cut(round4(tumikin)) + cut(round4(koujo));
    p.goukei = p.kei1 - p.kei2;
    return p;
}

// --- tables ------------------------------------------------------------------------------------

const pel::db::TableDef& cworkTable()
{
    namespace d = pel::db;
    // Built once on first call; the key pairs ID with bumon2.
    static const d::TableDef t = makeTable(
        QStringLiteral("CWork"),
        {d::Int(QStringLiteral("ID")), d::VarChar(QStringLiteral("name"), 20), d::Int(QStringLiteral("bumon")),
         d::Int(QStringLiteral("bumon2")), d::Flt(QStringLiteral("kainiti")), d::Flt(QStringLiteral("kinniti")),
         d::Flt(QStringLiteral("jikan"))},
        {QStringLiteral("ID"), QStringLiteral("bumon2")});
    return t;
}

const pel::db::TableDef& ckojinTable()
{
    namespace d = pel::db;
    // CKojin's key adds the period and department to ID and bumon2, so ledgers of different
    // periods and departments sit side by side in one table.
    static const d::TableDef t = [] {
        QList<d::FieldDef> f{d::Int(QStringLiteral("ID")), d::VarChar(QStringLiteral("name"), 20),
                             d::Int(QStringLiteral("bumon")), d::Int(QStringLiteral("bumon2"))};
        for (const char* n : {"kainiti", "kinniti", "jikan"}) f << d::Flt(QString::fromLatin1(n));
        f << d::DateF(QStringLiteral("kikan1")) << d::DateF(QStringLiteral("kikan2"));
        for (const char* n : {"tanka2", "chingin", "teate", "kei1", "tumikin", "koujo", "kei2", "goukei", "yobi1", "yobi2"})
            f << d::Flt(QString::fromLatin1(n));
        f << d::VarChar(QStringLiteral("Syobi1"), 50) << d::VarChar(QStringLiteral("Syobi2"), 50);
        return makeTable(QStringLiteral("CKojin"), f,
                         {QStringLiteral("ID"), QStringLiteral("bumon2"), QStringLiteral("kikan1"),
                          QStringLiteral("kikan2"), QStringLiteral("bumon")});
    }();
    return t;
}

const pel::db::TableDef& ccalcTable()
{
    namespace d = pel::db;
    static const d::TableDef t = [] {
        QList<d::FieldDef> f{d::DateF(QStringLiteral("kikan1")), d::DateF(QStringLiteral("kikan2")),
                             d::Int(QStringLiteral("bumon"))};
        for (const char* n : {"syunyu", "sisyutu", "sagaku", "jikan", "tanka0", "tanka", "cyosei", "tanka2", "kainiti",
                              "yobi1", "yobi2", "yobi3"})
            f << d::Flt(QString::fromLatin1(n));
        return makeTable(QStringLiteral("CCalc"), f,
                         {QStringLiteral("kikan1"), QStringLiteral("kikan2"), QStringLiteral("bumon")});
    }();
    return t;
}

const pel::db::TableDef& ckamokuTable()
{
    namespace d = pel::db;
    static const d::TableDef t = makeTable(
        QStringLiteral("Ckamoku"),
        {d::Int(QStringLiteral("SNo")), d::VarChar(QStringLiteral("科目名"), 40), d::Flt(QStringLiteral("借方")),
         d::Flt(QStringLiteral("貸方")), d::Flt(QStringLiteral("収益"))},
        {QStringLiteral("SNo")});
    return t;
}

bool wageTablesExist(Database& aaa)
{
    for (const auto* t : {&cworkTable(), &ckojinTable(), &ccalcTable(), &ckamokuTable()})
        if (!aaa.tableExists(t->name)) return false;
    return true;
}

void ensureWageTables(Database& aaa)
{
    // Only missing tables are created, so existing data stays, and all creations commit together.
    Transaction tx(aaa);
    for (const auto* t : {&cworkTable(), &ckojinTable(), &ccalcTable(), &ckamokuTable()})
        if (!aaa.tableExists(t->name)) aaa.createTable(*t);
    tx.commit();
}

// --- commands ----------------------------------------------------------------------------------

void importIncome(Database& aaa, Database& www, const LedgerKey& k)
{
    // The lines are read from www before aaa's transaction opens, so that transaction covers only
    // aaa.
    const auto lines = www.rows(QStringLiteral(
        "SELECT SNo, \"科目名\", \"借方\", \"貸方\" FROM kamoku2 WHERE FlgA = 0 AND FlgH = 1 AND \"残高合計\" > 0 ORDER BY SNo"));
    Transaction tx(aaa);
    // Ckamoku is replaced as a whole on each import, not kept per period.
    aaa.exec(QStringLiteral("DELETE FROM Ckamoku"));
    pel::db::Statement ins =
        aaa.prepare(QStringLiteral("INSERT INTO Ckamoku (SNo, \"科目名\", \"借方\", \"貸方\") VALUES (?, ?, ?, ?)"));
    for (const auto& l : lines) {
        ins.bindAll({l.value(0), l.value(1), l.value(2), l.value(3)});
        ins.exec();
    }
    const auto sums = aaa.rows(QStringLiteral("SELECT Sum(\"借方\"), Sum(\"貸方\") FROM Ckamoku")).value(0);
    const Currency sumL = round4(sums.value(0).toDouble()), sumR = round4(sums.value(1).toDouble());
    // The row is appended only when missing, so hours and rates already stored for the key survive
    // a re-import.
    if (!hasCalcRow(aaa, k))
        aaa.exec(QStringLiteral("INSERT INTO CCalc (kikan1, kikan2, bumon) VALUES (?, ?, ?)"), keyParams(k));
    // sagaku is credit minus debit: credits 500,000 and debits 120,000 give 380,000.
    aaa.exec(QStringLiteral("UPDATE CCalc SET sagaku = ?, syunyu = ?, sisyutu = ? "
                            "WHERE kikan1 = ? AND kikan2 = ? AND bumon = ?"),
             {(sumR - sumL).toDouble(), sumR.toDouble(), sumL.toDouble(), iso(k.kikan1), iso(k.kikan2), k.bumon});
    tx.commit();
}

bool ledgerHasRows(Database& aaa, const LedgerKey& k)
{
    return !aaa.rows(QStringLiteral("SELECT 1 FROM CKojin WHERE kikan1 = ? AND kikan2 = ? AND bumon = ? LIMIT 1"),
                     keyParams(k))
                .isEmpty();
}

void importHours(Database& aaa, const QString& csvPath, const LedgerKey& k, pel::ui::Messages& shown)
{
    // Hours need the CCalc row that importIncome creates, because the update at the end writes
    // into it.
    if (!hasCalcRow(aaa, k)) throw WageError(kMsgIncomeFirst);
    Transaction tx(aaa);
    pel::core::CsvReadOptions o;
    // A header holds the fields' names or the ledger's captions of the columns.
    o.labels = {QStringLiteral("ID"),   QStringLiteral("名前"), QStringLiteral("部門"),  QStringLiteral("部門名"),
                QStringLiteral("開日"), QStringLiteral("勤日"), QStringLiteral("時間数")};
    const auto read = pel::core::CsvToTable(csvPath, aaa, QStringLiteral("CWork"), 0, o);
    shown += read.messages;
    if (!read.fileFound || read.noData) return;  // nothing changed (the screen tells the user)
    // Only rows of the key's department stay in CWork, and both the ledger rebuild and the hour
    // sum below read from those.
    aaa.exec(QStringLiteral(" Delete From CWork  Where bumon<>:PM1 "), pel::db::Params::named({{QStringLiteral("PM1"), k.bumon}}));
    // The key's ledger is deleted and re-inserted from CWork, which has no teate, tumikin or
    // koujo, so values entered for this period are lost, as kMsgRebuildLedger warns.
    aaa.exec(QStringLiteral(" Delete From Ckojin  Where (kikan1=?) and (kikan2=?) and (bumon=?) "), keyParams(k));
    aaa.exec(QStringLiteral("INSERT INTO CKojin (ID, name, bumon2, kainiti, kinniti, jikan, kikan1, kikan2, bumon) "
                            "SELECT ID, name, bumon2, round(kainiti), round(kinniti), jikan, ?, ?, ? FROM CWork "
                            "ORDER BY ID, bumon2"),
             keyParams(k));
    // Total hours are the plain sum. kainiti comes from the last row in ID, bumon2 order, rounded
    // like the ledger's.
    const QVariant hours = aaa.scalar(QStringLiteral(" Select Sum(jikan) As GSumjikan From CWork"));
    const QVariant days = aaa.scalar(QStringLiteral("SELECT round(kainiti) FROM CWork ORDER BY ID DESC, bumon2 DESC LIMIT 1"));
    aaa.exec(QStringLiteral("UPDATE CCalc SET jikan = ?, kainiti = ? WHERE kikan1 = ? AND kikan2 = ? AND bumon = ?"),
             {hours, days, iso(k.kikan1), iso(k.kikan2), k.bumon});
    tx.commit();
}

void calculateWages(Database& aaa, const LedgerKey& k, const QString& adjustment)
{
    const auto calc = aaa.rows(QStringLiteral("SELECT sagaku, jikan FROM CCalc WHERE kikan1 = ? AND kikan2 = ? AND bumon = ?"),
                               keyParams(k));
    // Without the CCalc row there is nothing to compute from, and the check runs before any write.
    if (calc.isEmpty()) throw WageError(kMsgIncomeFirst);
    Currency A;
    // A blank adjustment leaves A at the default Currency, the same value the zero-hours test
    // compares against.
    if (!adjustment.trimmed().isEmpty()) {
        bool ok = false;
        const double a = adjustment.trimmed().toDouble(&ok);
        if (!ok) throw WageError(pel::core::print::kMsgNotANumber.arg(adjustment));
        A = round4(a);
    }
    const Currency S = round4(calc[0].value(0).toDouble());
    const Currency H = round4(calc[0].value(1).toDouble());
    // Zero hours are refused here because hourlyRate divides by them.
    if (H == Currency()) throw WageError(kMsgNoHours);
    const HourlyRate r = hourlyRate(S, H, A);

    Transaction tx(aaa);
    // jikan is written back at its rounded value, so CCalc holds exactly the hours the rate came
    // from.
    aaa.exec(QStringLiteral("UPDATE CCalc SET cyosei = ?, jikan = ?, tanka0 = ?, tanka = ?, tanka2 = ? "
                            "WHERE kikan1 = ? AND kikan2 = ? AND bumon = ?"),
             {A.toDouble(), H.toDouble(), r.tanka0.toDouble(), r.tanka.toDouble(), r.tanka2.toDouble(), iso(k.kikan1),
              iso(k.kikan2), k.bumon});
    const auto ledger = aaa.rows(QStringLiteral("SELECT ID, bumon2, jikan, teate, tumikin, koujo FROM CKojin "
                                                "WHERE kikan1 = ? AND kikan2 = ? AND bumon = ? ORDER BY ID, bumon2"),
                                 keyParams(k));
    pel::db::Statement upd = aaa.prepare(QStringLiteral(
        "UPDATE CKojin SET tanka2 = ?, chingin = ?, kei1 = ?, kei2 = ?, goukei = ? "
        "WHERE ID = ? AND bumon2 = ? AND kikan1 = ? AND kikan2 = ? AND bumon = ?"));
    // total sums only the base wage chingin, not allowances or deductions.
    Currency total;
    for (const auto& w : ledger) {
        const Pay p = workerPay(r.tanka2, w.value(2).toDouble(), w.value(3).toDouble(), w.value(4).toDouble(),
                                w.value(5).toDouble());
        total += p.chingin;
        upd.bindAll({r.tanka2.toDouble(), p.chingin.toDouble(), p.kei1.toDouble(), p.kei2.toDouble(), p.goukei.toDouble(),
                     w.value(0), w.value(1), iso(k.kikan1), iso(k.kikan2), k.bumon});
        upd.exec();
    }
    // yobi1 keeps the wage total and yobi2 the net income cut to whole yen minus it: 380,000 with
    // 379,500 paid leaves 500.
    aaa.exec(QStringLiteral("UPDATE CCalc SET yobi1 = ?, yobi2 = ? WHERE kikan1 = ? AND kikan2 = ? AND bumon = ?"),
             {total.toDouble(), (cut(S) - total).toDouble(), iso(k.kikan1), iso(k.kikan2), k.bumon});
    tx.commit();
}

void fillDown(Database& aaa, const LedgerKey& k, const QString& field, double value)
{
    static const QStringList allowed{QStringLiteral("kainiti"), QStringLiteral("teate"), QStringLiteral("tumikin"),
                                     QStringLiteral("koujo")};
    // Any other column name is ignored without error, which limits the column spliced into the SQL
    // text to these four.
    if (!allowed.contains(field)) return;
    // Every ledger row of the key gets the value; this update opens no transaction of its own.
    aaa.exec(QStringLiteral("UPDATE CKojin SET %1 = ? WHERE kikan1 = ? AND kikan2 = ? AND bumon = ?")
                 .arg(Database::quoteIdent(field)),
             {round4(value).toDouble(), iso(k.kikan1), iso(k.kikan2), k.bumon});
}

}  // namespace pel::books
