#include "statements/tax/ConsumptionTax.h"

#include "core/dm/DM.h"
#include "core/dm/WorkPeriod.h"
#include "engine/Calc1.h"
#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"

#include <array>
#include <map>
#include <tuple>
#include <optional>
#include <vector>

namespace pel::statements {

using pel::db::Currency;
using pel::db::Database;
using pel::db::FieldDef;
using pel::db::Params;
using pel::db::Query;
using pel::db::TableDef;
using pel::db::Transaction;

namespace {

// ---- the voucher query --------------------------------------------------------------------------

// The taxed department lines of the period with both accounts' flags (NULL flags when an account
// is not in the work chart).
const QString kVoucherQuery = QStringLiteral(
    "SELECT denpyou1.SNo, denpyou1.Sub_No, denpyou1.hizuke, denpyou1.Lcode, denpyou1.Rcode,"
    " denpyou1.Lkingaku, denpyou1.Rkingaku, denpyou1.LflgS, denpyou1.RflgS, denpyou1.FlgX,"
    " k1.FlgC LC, k2.FlgC RC, k1.科目名 Lkamoku, k2.科目名 Rkamoku,"
    " k1.FlgF LF, k2.FlgF RF, k1.FlgB LB, k2.FlgB RB, k1.code LK, k2.code RK,"
    " denpyou1.tekiyou1, denpyou1.tekiyou2"
    " FROM denpyou1 LEFT JOIN kamoku AS k1 ON denpyou1.Lcode = k1.code"
    " LEFT JOIN kamoku AS k2 ON denpyou1.Rcode = k2.code"
    " WHERE denpyou1.FlgT > 0 AND denpyou1.hizuke >= :PM1 AND denpyou1.hizuke <= :PM2"
    // In key order, so that the running numbers of the detail list do not depend on the plan.
    " ORDER BY denpyou1.SNo, denpyou1.Sub_No, denpyou1.FlgT");

enum Col {
    cSNo, cSub, cHizuke, cLcode, cRcode, cLkin, cRkin, cLflgS, cRflgS, cFlgX,
    cLC, cRC, cLkamoku, cRkamoku, cLF, cRF, cLB, cRB, cLK, cRK, cTek1, cTek2
};

std::optional<int> optInt(const Query& q, int i)
{
    if (q.isNull(i)) return std::nullopt;
    return int(q.toInt(i));
}

QVariant toVariant(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant toVariant(const std::optional<Currency>& v) { return v ? QVariant::fromValue(*v) : QVariant(); }

// One side of a voucher line as the query gives it.
struct Side {
    bool debit = true;
    QString code;
    bool found = false;          // the account is in the work chart
    std::optional<int> flgB;
    std::optional<int> flgC;
    std::optional<int> flgF;
    std::optional<int> category;  // LflgS / RflgS
    Currency amount;
    QString name;
};

Side side(const Query& q, bool debit)
{
    Side s;
    s.debit = debit;
    s.code = q.toString(debit ? cLcode : cRcode);
    s.found = !q.isNull(debit ? cLK : cRK);
    s.flgB = optInt(q, debit ? cLB : cRB);
    s.flgC = optInt(q, debit ? cLC : cRC);
    s.flgF = optInt(q, debit ? cLF : cRF);
    s.category = optInt(q, debit ? cLflgS : cRflgS);
    s.amount = q.toCurrency(debit ? cLkin : cRkin);
    s.name = q.toString(debit ? cLkamoku : cRkamoku);
    return s;
}

// The side's amount signed by its account's natural side: a debit adds to a debit-natured account,
// a credit to a credit-natured one; the other way round it subtracts. Other FlgC: nothing.
std::optional<Currency> signedAmount(const Side& s)
{
    if (!s.flgC || (*s.flgC != 0 && *s.flgC != 1)) return std::nullopt;
    const bool natural = (*s.flgC == 0) == s.debit;
    return natural ? s.amount : -s.amount;
}

// Runs the voucher query and hands every row to fn.
template <class Fn>
void forEachVoucherLine(Database& www, const QDate& start, const QDate& end, Fn fn)
{
    Query q = www.query(kVoucherQuery, Params::named({{QStringLiteral(":PM1"), start},
                                                      {QStringLiteral(":PM2"), end}}));
    while (q.next()) fn(q);
}

// ---- standard-method columns --------------------------------------------------------------------

// The amount columns of both standard tables in layout order; index 0 is the total kin.
const std::vector<QString>& standardAmountColumns()
{
    static const std::vector<QString> cols = [] {
        std::vector<QString> c{QStringLiteral("kin")};
        for (int i = 0; i <= 15; ++i) c.push_back(QStringLiteral("kin%1").arg(i));
        for (int i : {21, 22, 23, 24, 31, 32, 33, 41, 42, 43, 44, 51, 52, 53})
            c.push_back(QStringLiteral("kin%1").arg(i));
        return c;
    }();
    return cols;
}

// Index into standardAmountColumns() of a category's column, -1 when it only reaches kin.
int standardColumnIndex(int category)
{
    if (category >= 0 && category <= 9) return 1 + category;
    switch (category) {
    case 11: case 12: case 13: return 1 + category;
    case 21: case 22: case 23: case 24: return 17 + (category - 21);
    case 31: case 32: case 33: return 21 + (category - 31);
    case 41: case 42: case 43: case 44: return 24 + (category - 41);
    case 51: case 52: case 53: return 28 + (category - 51);
    default: return -1;
    }
}

using StandardCells = std::array<std::optional<Currency>, 31>;

// Adds a signed side amount to kin and the category's column.
void addStandard(StandardCells& cells, int category, Currency amount)
{
    auto add = [&](int i) { cells[i] = cells[i].value_or(Currency()) + amount; };
    add(0);
    if (const int i = standardColumnIndex(category); i >= 0) add(i);
}

QList<FieldDef> standardAmountFields()
{
    QList<FieldDef> f;
    for (const QString& c : standardAmountColumns()) f << pel::db::Money(c);
    return f;
}

TableDef summaryTableDef()
{
    using namespace pel::db;
    TableDef t;
    t.name = QStringLiteral("WTBL9a");
    t.fields << VarChar(QStringLiteral("code"), 5) << Int(QStringLiteral("flgC"))
             << VarChar(QStringLiteral("kamoku"), 40) << Int(QStringLiteral("flgF"));
    t.fields << standardAmountFields();
    t.fields << Int(QStringLiteral("kubun")) << Int(QStringLiteral("FlgX"));
    t.key = QStringList{QStringLiteral("code")};
    return t;
}

TableDef detailTableDef()
{
    using namespace pel::db;
    TableDef t;
    t.name = QStringLiteral("WTBL9b");
    // denpyoNo holds the whole "990001-01": voucher numbers of six digits keep their line number.
    t.fields << Int(QStringLiteral("SNo")) << VarChar(QStringLiteral("denpyoNo"), 10)
             << VarChar(QStringLiteral("code"), 5) << VarChar(QStringLiteral("kamoku"), 20)
             << Int(QStringLiteral("flgC")) << Int(QStringLiteral("flgB"))
             << VarChar(QStringLiteral("tekiyo"), 80);
    t.fields << standardAmountFields();
    t.fields << DateF(QStringLiteral("hizuke")) << Int(QStringLiteral("kubun"))
             << Flt(QStringLiteral("zeikubun")) << Int(QStringLiteral("FlgX"));
    t.key = QStringList{QStringLiteral("SNo")};
    return t;
}

QString insertSql(const TableDef& t)
{
    QStringList names, marks;
    for (const FieldDef& f : t.fields) {
        names << Database::quoteIdent(f.name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(Database::quoteIdent(t.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

void recreate(Database& www, const TableDef& t)
{
    www.dropTable(t.name);
    www.createTable(t);
}

// ---- simplified method -------------------------------------------------------------------------

// kin, kin0 … kin12, akin …, bkin …: 14 cells per kind.
constexpr int kSimplifiedCells = 14;
using SimplifiedCells = std::array<std::optional<Currency>, 3 * kSimplifiedCells>;

TableDef simplifiedSummaryDef()
{
    using namespace pel::db;
    TableDef t;
    t.name = QStringLiteral("WTBL9");
    t.fields << VarChar(QStringLiteral("code"), 5) << VarChar(QStringLiteral("kamoku"), 40);
    for (const char* p : {"kin", "akin", "bkin"}) {
        t.fields << Money(QString::fromLatin1(p));
        for (int i = 0; i <= 12; ++i) t.fields << Money(QString::fromLatin1(p) + QString::number(i));
    }
    t.key = QStringList{QStringLiteral("code")};
    return t;
}

TableDef simplifiedDetailDef()
{
    using namespace pel::db;
    TableDef t;
    t.name = QStringLiteral("WTBL9b");
    t.fields << Int(QStringLiteral("SNo")) << VarChar(QStringLiteral("code"), 5)
             << VarChar(QStringLiteral("kamoku"), 40) << VarChar(QStringLiteral("FlgS"), 5)
             << VarChar(QStringLiteral("tekiyo"), 60) << Money(QStringLiteral("kin"))
             << DateF(QStringLiteral("hizuke"));
    t.key = QStringList{QStringLiteral("SNo")};
    return t;
}

}  // namespace

// ---- arithmetic ---------------------------------------------------------------------------------

int roundingOffsetTenths(TaxRounding r)
{
    switch (r) {
    case TaxRounding::HalfUp: return 5;
    case TaxRounding::Up: return 9;
    case TaxRounding::Down: break;
    }
    return 0;
}

QString roundingName(TaxRounding r)
{
    switch (r) {
    case TaxRounding::HalfUp: return QStringLiteral("四捨五入");
    case TaxRounding::Up: return QStringLiteral("切り上げ");
    case TaxRounding::Down: break;
    }
    return QStringLiteral("切り捨て");
}

int simplifiedRatePercent(int category) { return category >= 1 && category <= 6 ? 8 : 10; }

int simplifiedMultTenths(int category)
{
    if (category >= 1 && category <= 6) return category;
    if (category >= 7 && category <= 12) return category - 6;
    return 0;
}

QString simplifiedClassText(int category)
{
    if (category < 1 || category > 12) return {};
    const int rate = 100 - 10 * simplifiedMultTenths(category);
    return QStringLiteral("仕入率%1％(%2%)").arg(rate).arg(simplifiedRatePercent(category));
}

SimplifiedSplit simplifiedSplit(Currency amount, int category, TaxRounding rounding)
{
    // In ten-thousandths of a yen: A = raw / S. With p the rate in per cent and o the offset in
    // tenths, E = trunc((1000·A + o·(100+p)) / (10·(100+p))) and T = trunc((E·k·p + 100·o) / 1000).
    const __int128 S = Currency::Scale;
    const __int128 p = simplifiedRatePercent(category);
    const __int128 k = simplifiedMultTenths(category);
    const __int128 o = roundingOffsetTenths(rounding);
    const __int128 raw = amount.raw();
    const __int128 e = (1000 * raw + o * (100 + p) * S) / (10 * (100 + p) * S);  // C++ truncates toward zero
    const __int128 t = (e * k * p + 100 * o) / 1000;
    return {Currency::fromYen(std::int64_t(e)), Currency::fromYen(std::int64_t(t))};
}

QString standardColumn(int category)
{
    const int i = standardColumnIndex(category);
    return i < 0 ? QString() : standardAmountColumns()[std::size_t(i)];
}

// ---- runs ---------------------------------------------------------------------------------------

void writeTaxPeriod(Database& www, const QDate& start, const QDate& end)
{
    Transaction tx(www);
    if (www.exec(QStringLiteral("UPDATE head SET 自期日 = ?, 至期日 = ?"), {start, end}) == 0)
        www.exec(QStringLiteral("INSERT INTO head (自期日, 至期日) VALUES (?, ?)"), {start, end});
    tx.commit();
}

void readTaxPeriod(Database& www, QDate& start, QDate& end)
{
    std::tie(start, end) = pel::core::workPeriod(www);
}

void MakeTaxWorkVouchers(pel::core::TDM& dm)
{
    dm.WkamokuCopy();
    dm.WWW().emptyTable(QStringLiteral("denpyou1"));
    // An input department replaces the work journal; a total department's journal holds its
    // members' lines (the members of the user's choice, in code order) and leaves CurBumonNo and
    // CurBumonCode on the last of them.
    pel::engine::TCalc1(dm).makeDenpyou();
}

void MakeTaxSummaryTable(Database& www, const QDate& start, const QDate& end)
{
    struct Row {
        QString code;
        std::optional<int> flgC;
        QString kamoku;
        std::optional<int> flgF;
        StandardCells cells;
        std::optional<int> kubun;
        std::optional<int> FlgX;
    };
    std::map<QString, Row> rows;

    forEachVoucherLine(www, start, end, [&](const Query& q) {
        for (bool debit : {true, false}) {
            const Side s = side(q, debit);
            if (!s.found || s.flgB.value_or(0) < 1) continue;
            Row& r = rows[s.code];
            r.code = s.code;
            r.flgC = s.flgC;
            r.kamoku = pel::text::DelSpaces(s.name);
            if (debit) r.kubun = s.category;
            if (s.category) {
                if (const auto amount = signedAmount(s)) {
                    addStandard(r.cells, *s.category, *amount);
                    if (!r.flgF) r.flgF = s.category;
                }
            }
            if (!debit) r.FlgX = optInt(q, cFlgX);
        }
    });

    const TableDef def = summaryTableDef();
    const QString sql = insertSql(def);
    Transaction tx(www);
    recreate(www, def);
    for (const auto& [code, r] : rows) {
        QVariantList v{r.code, toVariant(r.flgC), r.kamoku, toVariant(r.flgF)};
        for (const auto& c : r.cells) v << toVariant(c);
        v << toVariant(r.kubun) << toVariant(r.FlgX);
        www.exec(sql, Params(v));
    }
    tx.commit();
}

void MakeTaxDetailTable(pel::core::TDM& dm, const QDate& start, const QDate& end)
{
    Database& www = dm.WWW();
    const TableDef def = detailTableDef();
    const QString sql = insertSql(def);
    Transaction tx(www);
    recreate(www, def);
    int running = 0;
    QDate factorsOf;
    forEachVoucherLine(www, start, end, [&](const Query& q) {
        const QDate hizuke = q.toDate(cHizuke);
        if (hizuke != factorsOf || !factorsOf.isValid()) {
            dm.ConstInitil2(hizuke);  // the tax factors follow each line's date
            factorsOf = hizuke;
        }
        const QString denpyoNo = QString::asprintf("%.5d-%.2d", int(q.toInt(cSNo)), int(q.toInt(cSub)));
        QString tekiyo = q.toString(cTek1) + QLatin1Char(' ') + q.toString(cTek2);
        for (bool debit : {true, false}) {
            const Side s = side(q, debit);
            if (!s.category) continue;
            StandardCells cells;
            if (const auto amount = signedAmount(s)) addStandard(cells, *s.category, *amount);
            QVariantList v{++running, denpyoNo, s.code, pel::text::DelSpaces(s.name).left(20),
                           toVariant(s.flgC), QVariant(), tekiyo};
            for (const auto& c : cells) v << toVariant(c);
            v << hizuke << *s.category
              << (debit ? QVariant() : QVariant(dm.state().TaxGrossFactor))
              << toVariant(optInt(q, cFlgX));
            www.exec(sql, Params(v));
        }
    });
    tx.commit();
}

void runStandardMethod(pel::core::TDM& dm, const QDate& start, const QDate& end)
{
    writeTaxPeriod(dm.WWW(), start, end);
    MakeTaxWorkVouchers(dm);
    MakeTaxSummaryTable(dm.WWW(), start, end);
    MakeTaxDetailTable(dm, start, end);
    dm.ConstInitil2(start);
}

void MakeSimplifiedTables(Database& www, const QDate& start, const QDate& end, TaxRounding rounding)
{
    struct Row {
        QString kamoku;
        SimplifiedCells cells;
    };
    std::map<QString, Row> summary;

    const TableDef sumDef = simplifiedSummaryDef();
    const TableDef detDef = simplifiedDetailDef();
    const QString detSql = insertSql(detDef);
    Transaction tx(www);
    recreate(www, sumDef);
    recreate(www, detDef);
    int running = 0;
    forEachVoucherLine(www, start, end, [&](const Query& q) {
        const QDate hizuke = q.toDate(cHizuke);
        const QString tekiyo = q.toString(cTek1);
        for (bool debit : {true, false}) {
            const Side s = side(q, debit);
            if (!s.flgF) continue;  // an account without a tax class takes no part
            const int n = s.category.value_or(0);
            const QString kamoku = pel::text::DelSpaces(s.name);
            if (s.flgC == 1) {
                Row& r = summary[s.code];
                r.kamoku = kamoku;
                if (n >= 0 && n <= 12) {
                    const SimplifiedSplit split = simplifiedSplit(s.amount, n, rounding);
                    // A credit adds to the sales account, a debit (a return) subtracts.
                    const auto add = [&](int cell, Currency value) {
                        r.cells[cell] = r.cells[cell].value_or(Currency()) + (debit ? -value : value);
                    };
                    // kin, akin, bkin for category 0; kinN and kin0 (likewise a, b) for 1..12.
                    const std::vector<int> targets = n == 0 ? std::vector<int>{0} : std::vector<int>{1 + n, 1};
                    for (int slot : targets) {
                        add(slot, s.amount);
                        add(kSimplifiedCells + slot, split.excludingTax);
                        add(2 * kSimplifiedCells + slot, split.tax);
                    }
                }
            }
            std::optional<Currency> kin;
            if (s.flgC == 0) kin = debit ? s.amount : -s.amount;
            else if (s.flgC == 1) kin = debit ? -s.amount : s.amount;
            www.exec(detSql, Params(QVariantList{++running, s.code, kamoku, QString::number(n), tekiyo,
                                                 toVariant(kin), hizuke}));
        }
    });

    const QString sumSql = insertSql(sumDef);
    for (const auto& [code, r] : summary) {
        QVariantList v{code, r.kamoku};
        for (const auto& c : r.cells) v << toVariant(c);
        www.exec(sumSql, Params(v));
    }
    tx.commit();
}

void runSimplifiedMethod(pel::core::TDM& dm, const QDate& start, const QDate& end, TaxRounding rounding)
{
    writeTaxPeriod(dm.WWW(), start, end);
    MakeTaxWorkVouchers(dm);
    dm.ConstInitil2(start);
    MakeSimplifiedTables(dm.WWW(), start, end, rounding);
}

// ---- saved rounding -----------------------------------------------------------------------------

TaxRounding loadRounding(Database& hm)
{
    const QList<QVariantList> r =
        hm.rows(QStringLiteral("SELECT P1 FROM Regist WHERE ID = ?"), {kSimplifiedRegistId});
    if (r.isEmpty()) return TaxRounding::Down;
    const QVariant p1 = r.first().value(0);
    if (p1.isNull()) return TaxRounding::HalfUp;
    const int i = p1.toInt();
    return i == 1 ? TaxRounding::Down : i == 2 ? TaxRounding::Up : TaxRounding::HalfUp;
}

void saveRounding(Database& hm, TaxRounding rounding)
{
    Transaction tx(hm);
    if (hm.exec(QStringLiteral("UPDATE Regist SET P1 = ? WHERE ID = ?"),
                {int(rounding), kSimplifiedRegistId}) == 0)
        hm.exec(QStringLiteral("INSERT INTO Regist (ID, P1) VALUES (?, ?)"),
                {kSimplifiedRegistId, int(rounding)});
    tx.commit();
}

}  // namespace pel::statements
