/*
 * Builds and fills two breakdown tables in the work database: utiwake for the accounts of kamoku
 * and utiwake2 for the fund lines of kamoku2. Each chart row appears once for each kubun 1 to 3,
 * with one money column per column of the BumonColumnMap. createBreakdownTables copies the chart
 * and seeds openings into kubun 1 and budgets into kubuns 2 and 3, then recreates both tables.
 * postBreakdown adds the posted journal lines of denpyou1 to kubun 1, and rollUpBreakdown fills
 * the total rows. breakdownSubtotals fills the group, total and net columns. Each step loads a
 * table in (kubun, code) or (kubun, SNo) order into a Table, changes rows in memory and writes
 * back the rows marked dirty inside one transaction.
 */
#include "engine/Breakdown.h"

#include "engine/CodeIndex.h"
#include "engine/EngineError.h"
#include "engine/EngineProgress.h"
#include "engine/FundRules.h"
#include "engine/MoneyCell.h"
#include "engine/WorkChart.h"
#include "masters/chart/ChartFlags.h"
#include "masters/chart/LabelStrip.h"
#include "platform/db/Database.h"

#include <optional>
#include <vector>

namespace pel::engine {

using pel::db::Currency;
using pel::db::Database;
using pel::db::Params;
using pel::db::Query;
using pel::db::Transaction;

namespace chart = pel::chart;
namespace role = pel::chart::role;

// Raised through EngineError by subAccountRole, so a single bad sub-account code stops the whole
// posting run.
QString invalidSubAccountMessage()
{
    return QStringLiteral("補助科目コードに不正がありましたので、この処理を終了して伝票入力画面に入って"
                          "\"伝票点検\"で確認してください。");
}

// Collected in PostingResult.invalidVouchers once for each fund target reported missing; unlike
// the sub-account error, posting goes on.
QString breakdownInvalidVoucherMessage(int SNo, int Sub_No)
{
    return QStringLiteral("伝票番号") + QString::number(SNo) + QStringLiteral("枝番") + QString::number(Sub_No)
           + QStringLiteral("には不正な伝票が含まれていますので、資金収支の集計が正しくできません。。");
}

namespace {

const QString kAccounts = QStringLiteral("utiwake");
const QString kFundLines = QStringLiteral("utiwake2");

using Sums = std::vector<Currency>;

// One row of a breakdown table in memory. Flags read NULL as 0; hasLevel tells an empty FlgA.
struct Row {
    QString code, name;
    bool hasLevel = false;
    int FlgA = 0, FlgB = 0, FlgC = 0, FlgE = 0, FlgH = 0, kubun = 0, SNo = 0, FlgG = 0;
    std::optional<int> G1, G2, chk;
    // One cell per amount column, in the order of map.fieldNames(); every step indexes these cells
    // by BumonColumnMap column numbers.
    std::vector<Money> amt;
    // Set by take and gain; Table::write sends back only the rows where this is set, and then
    // clears it.
    bool dirty = false;

    // In most roll-ups, rows at the posting level are the only ones whose amounts feed the running
    // sums; total rows only receive figures.
    bool posting() const { return FlgA == chart::LevelPosting; }
    // Replaces every cell with the sum of the same column; s needs at least as many entries as the
    // row has cells.
    void take(const Sums& s)
    {
        for (std::size_t c = 0; c < amt.size(); ++c) amt[c] = s[c];
        dirty = true;
    }
    // sign -1 subtracts, which the roll-ups use to net one side against the other.
    void addTo(Sums& s, int sign = 1) const
    {
        for (std::size_t c = 0; c < amt.size(); ++c) s[c] += value(amt[c]) * sign;
    }
    void gain(std::size_t c, Currency v)
    {
        add(amt[c], v);
        dirty = true;
    }
};

// The sum of the input departments' columns of a row.
Currency inputTotal(const BumonColumnMap& map, const Row& r)
{
    // Only columns before the last map entry (k < count()-1) that are input departments are
    // summed. With count() 5, columns 0 to 3 are examined and column 4 never is.
    Currency sum;
    for (int k = 0; k < map.count() - 1; ++k)
        if (map.isInput(k)) sum += value(r.amt[std::size_t(k)]);
    return sum;
}

Sums zeros(const Row& r)
{
    // A zero vector as wide as the row, the starting point of every running sum.
    return Sums(r.amt.size());
}

void reset(Sums& s)
{
    std::fill(s.begin(), s.end(), Currency());
}

// Field order here is the order that Table reads and inserts, and that breakdownFundsBalanced
// relies on: code, 科目名, six flags, the amount columns, SNo for fund lines only, then FlgG, G1, G2,
// chk. Accounts are keyed by (kubun, code), fund lines by (kubun, SNo).
pel::db::TableDef tableDef(bool fund, const BumonColumnMap& map)
{
    using namespace pel::db;
    TableDef def;
    def.name = fund ? kFundLines : kAccounts;
    def.fields = {VarChar(QStringLiteral("code"), 5), VarChar(QStringLiteral("科目名"), 40)};
    for (const char* f : {"FlgA", "FlgB", "FlgC", "FlgE", "FlgH", "kubun"}) def.fields << Int(QString::fromLatin1(f));
    for (const QString& f : map.fieldNames()) def.fields << pel::db::Money(f);
    if (fund) def.fields << Int(QStringLiteral("SNo"));
    for (const char* f : {"FlgG", "G1", "G2", "chk"}) def.fields << Int(QString::fromLatin1(f));
    if (fund) {
        def.key = {QStringLiteral("kubun"), QStringLiteral("SNo")};
        def.indexes = {{QStringLiteral("kubunFlgCCode"), {"kubun", "FlgC", "code"}, false},
                       {QStringLiteral("kubunFlgCFlgH"), {"kubun", "FlgC", "FlgH"}, false}};
    } else {
        def.key = {QStringLiteral("kubun"), QStringLiteral("code")};
        def.indexes = {{QStringLiteral("kubunFlgCCode"), {"kubun", "FlgC", "code"}, false},
                       {QStringLiteral("FlgCBH"), {"kubun", "FlgC", "FlgB", "FlgH"}, false}};
    }
    return def;
}

QString amountList(const BumonColumnMap& map)
{
    QStringList q;
    // Identifiers are quoted because the department field names come from the map, not from fixed
    // text.
    for (const QString& f : map.fieldNames()) q << Database::quoteIdent(f);
    return q.join(QLatin1Char(','));
}

std::optional<int> optInt(const Query& q, int i)
{
    // A NULL stays empty, so write sends NULL back instead of turning it into 0.
    return q.isNull(i) ? std::nullopt : std::optional<int>(int(q.toInt(i)));
}

QVariant optParam(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// A breakdown table in memory, rows in key order (kubun, code) or (kubun, SNo).
class Table {
public:
    // An empty table that appendChart fills during creation; nothing is read from the database.
    Table(bool fund, int columns) : fund_(fund), columns_(columns) {}

    // Result positions: 0 to 7 are the fixed fields and the amounts start at 8. With 3 amount
    // columns the accounts have FlgG at 11, while the fund lines have SNo at 11 and FlgG at 12.
    // The %2 argument supplies the SNo column only for fund lines.
    Table(Database& www, bool fund, const BumonColumnMap& map) : fund_(fund), columns_(map.amountColumns())
    {
        Query q = www.query(QStringLiteral("SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgE, FlgH, kubun, %1, %2 "
                                           "FlgG, G1, G2, chk FROM %3 ORDER BY kubun, %4")
                                .arg(amountList(map), fund ? QStringLiteral("SNo,") : QString(),
                                     fund ? kFundLines : kAccounts, fund ? QStringLiteral("SNo") : QStringLiteral("code")));
        while (q.next()) {
            Row r;
            r.code = q.toString(0);
            r.name = q.toString(1);
            r.hasLevel = !q.isNull(2);
            r.FlgA = int(q.toInt(2));
            r.FlgB = int(q.toInt(3));
            r.FlgC = int(q.toInt(4));
            r.FlgE = int(q.toInt(5));
            r.FlgH = int(q.toInt(6));
            r.kubun = int(q.toInt(7));
            int i = 8;
            for (int c = 0; c < columns_; ++c) r.amt.push_back(moneyAt(q, i++));
            if (fund) r.SNo = int(q.toInt(i++));
            r.FlgG = int(q.toInt(i++));
            r.G1 = optInt(q, i++);
            r.G2 = optInt(q, i++);
            r.chk = optInt(q, i++);
            rows.push_back(std::move(r));
        }
    }

    void insertAll(Database& www, const BumonColumnMap& map)
    {
        QStringList marks;
        // 8 fixed fields, the amount columns, and FlgG, G1, G2 and chk, plus SNo for fund lines.
        // With 3 amount columns that makes 15 placeholders for accounts and 16 for fund lines.
        const int n = 8 + columns_ + (fund_ ? 5 : 4);
        for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
        const QString sql = QStringLiteral("INSERT INTO %1 (code, \"科目名\", FlgA, FlgB, FlgC, FlgE, FlgH, kubun, %2, %3 "
                                           "FlgG, G1, G2, chk) VALUES (%4)")
                                .arg(fund_ ? kFundLines : kAccounts, amountList(map),
                                     fund_ ? QStringLiteral("SNo,") : QString(), marks.join(QLatin1Char(',')));
        for (const Row& r : rows) {
            // A row without a level is written with NULL FlgA, so hasLevel survives the round trip
            // and breakdownZero can still tell headings apart.
            QVariantList p{r.code, r.name, r.hasLevel ? QVariant(r.FlgA) : QVariant(), r.FlgB, r.FlgC, r.FlgE,
                           r.FlgH, r.kubun};
            for (const Money& m : r.amt) p << param(m);
            if (fund_) p << r.SNo;
            p << r.FlgG << optParam(r.G1) << optParam(r.G2) << optParam(r.chk);
            www.exec(sql, Params(p));
        }
        www.tableChanged(fund_ ? kFundLines : kAccounts);
    }

    void write(Database& www, const BumonColumnMap& map)
    {
        QStringList sets;
        for (const QString& f : map.fieldNames()) sets << Database::quoteIdent(f) + QStringLiteral("=?");
        // Only the amounts and chk are ever written back; flags, names, G1 and G2 stay as
        // createBreakdownTables inserted them.
        const QString sql = QStringLiteral("UPDATE %1 SET %2, chk=? WHERE kubun=? AND %3=?")
                                .arg(fund_ ? kFundLines : kAccounts, sets.join(QLatin1Char(',')),
                                     fund_ ? QStringLiteral("SNo") : QStringLiteral("code"));
        for (Row& r : rows) {
            if (!r.dirty) continue;
            QVariantList p;
            for (const Money& m : r.amt) p << param(m);
            p << optParam(r.chk) << r.kubun;
            p << (fund_ ? QVariant(r.SNo) : QVariant(r.code));
            www.exec(sql, Params(p));
            r.dirty = false;
        }
        www.tableChanged(fund_ ? kFundLines : kAccounts);
    }

    std::vector<Row> rows;

private:
    bool fund_;
    int columns_;
};

// ---- creation --------------------------------------------------------------------------------------

void appendChart(Database& aaa, Table& t, bool fund, int columns)
{
    // Accounts come from kamoku in code order, with SNo read as 0 and names passed through
    // surashdori. Fund lines come from kamoku2 in SNo order, with names kept as they are.
    const QString sql = fund ? QStringLiteral("SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgE, FlgH, SNo, FlgG "
                                              "FROM kamoku2 ORDER BY SNo")
                             : QStringLiteral("SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgE, FlgH, 0, FlgG "
                                              "FROM kamoku ORDER BY code");
    std::vector<Row> chartRows;
    Query q = aaa.query(sql);
    while (q.next()) {
        Row r;
        r.code = q.toString(0);
        r.name = fund ? q.toString(1) : chart::surashdori(q.toString(1));
        r.hasLevel = !q.isNull(2);
        r.FlgA = int(q.toInt(2));
        r.FlgB = int(q.toInt(3));
        r.FlgC = int(q.toInt(4));
        r.FlgE = int(q.toInt(5));
        r.FlgH = int(q.toInt(6));
        r.SNo = int(q.toInt(7));
        r.FlgG = int(q.toInt(8));
        // Every amount starts at the default Money, one cell per map column.
        r.amt.resize(std::size_t(columns));
        chartRows.push_back(std::move(r));
    }
    // The whole chart is copied once for kubun 1, then 2, then 3, so the rows end up in the same
    // key order that Table uses when it loads.
    for (int kubun = 1; kubun <= 3; ++kubun)
        for (Row r : chartRows) {
            r.kubun = kubun;
            t.rows.push_back(std::move(r));
        }
}

// Section numbers (G1) and subsection bands (G2) of the account rows, by the revenue-and-
// expenditure headings of kubun 1; the bounds are compared with the codes as text.
void numberSections(Table& t)
{
    // Only the kubun 1 income-and-expenditure headings set the bounds, but the numbers are given
    // to the rows of every kubun.
    QStringList sections, subsections;
    for (const Row& r : t.rows) {
        if (r.kubun != 1 || r.FlgB != chart::StatementIncomeExpenditure) continue;
        if (r.FlgA == chart::LevelSectionHeading) sections << r.code;
        if (r.FlgA == chart::LevelSubsectionHeading) subsections << r.code;
    }
    const auto sectionR = sectionRanges(sections);
    const auto subsectionR = sectionRanges(subsections);
    for (Row& r : t.rows) {
        for (std::size_t i = 0; i < sectionR.size(); ++i)
            if (r.code >= sectionR[i].from && r.code <= sectionR[i].to) r.G1 = int(i + 1);
        for (std::size_t i = 0; i < subsectionR.size(); ++i)
            if (r.code >= subsectionR[i].from && r.code <= subsectionR[i].to) r.G2 = i % 2 == 0 ? 1 : 2;
        // An income-and-expenditure section heading always gets G2 = 1, whatever the subsection
        // ranges said.
        if (r.FlgA == chart::LevelSectionHeading && r.FlgB == chart::StatementIncomeExpenditure) r.G2 = 1;
    }
}

QString keyOf(int kubun, const QString& code)
{
    // The 0x1f separator keeps the key unambiguous, so kubun 1 with code "23" and kubun 12 with
    // code "3" stay distinct.
    return QString::number(kubun) + QChar(0x1f) + code;
}

}  // namespace

RememberedRows createBreakdownTables(Database& aaa, Database& www, const BumonColumnMap& map,
                                     const BreakdownOptions& o)
{
    const int columns = map.amountColumns();
    Table accounts(false, columns), lines(true, columns);
    appendChart(aaa, accounts, false, columns);
    appendChart(aaa, lines, true, columns);
    // Raises before anything is written when a heading code is not a whole number.
    numberSections(accounts);

    QHash<QString, int> accountAt;
    for (std::size_t i = 0; i < accounts.rows.size(); ++i)
        accountAt.insert(keyOf(accounts.rows[i].kubun, accounts.rows[i].code), int(i));
    QHash<qint64, int> lineAt;
    for (std::size_t i = 0; i < lines.rows.size(); ++i)
        lineAt.insert(qint64(lines.rows[i].kubun) << 32 | quint32(lines.rows[i].SNo), int(i));
    // The pointers stay valid because no row is added to either table after these indexes are
    // built.
    auto account = [&](int kubun, const QString& code) -> Row* {
        const auto it = accountAt.constFind(keyOf(kubun, code));
        return it == accountAt.constEnd() ? nullptr : &accounts.rows[std::size_t(*it)];
    };
    auto line = [&](int kubun, int SNo) -> Row* {
        const auto it = lineAt.constFind(qint64(kubun) << 32 | quint32(SNo));
        return it == lineAt.constEnd() ? nullptr : &lines.rows[std::size_t(*it)];
    };

    RememberedRows remembered;
    // The first kubun 1 receipt line with the opening-funds code. Without one, openings reach no
    // fund line.
    Row* openingFunds = nullptr;
    for (Row& r : lines.rows)
        if (r.kubun == 1 && r.FlgC == chart::ReceiptLine && r.code == chart::fundcode::OpeningFunds) {
            openingFunds = &r;
            break;
        }

    // The department copies of the balance sheet: openings and the opening fund line.
    Sums special = Sums(std::size_t(columns));
    {
        // Balance-sheet rows (FlgB=1) of departments 1 to 99. A department with no column in the
        // map is skipped.
        Query q = aaa.query(QStringLiteral(
            "SELECT B_ID, code, COALESCE(FlgG,0), COALESCE(FlgH,0), \"期首繰越\" FROM Mkamoku "
            "WHERE B_ID>0 AND B_ID<100 AND FlgB=1 ORDER BY B_ID, code"));
        while (q.next()) {
            const int c = map.column(int(q.toInt(0)));
            if (c < 0) continue;
            const int g = int(q.toInt(2)), h = int(q.toInt(3));
            const Money kisyu = moneyAt(q, 4);
            // Openings go into the kubun 1 account rows only when RG3 asks for balances, but they
            // feed the opening fund line below in every mode.
            if (o.RG3 == int(BreakdownAmounts::Balances)) {
                if (g >= role::MonthlySpecialFirst && g <= 919) special[std::size_t(c)] += value(kisyu);
                if (Row* r = account(1, q.toString(1))) r->amt[std::size_t(c)] = kisyu;
            }
            // FlgH decides the sign: Funds adds the opening to the opening fund line and
            // FundsNegative subtracts it.
            if (openingFunds && h == chart::fundlink::Funds) add(openingFunds->amt[std::size_t(c)], value(kisyu));
            if (openingFunds && h == chart::fundlink::FundsNegative)
                add(openingFunds->amt[std::size_t(c)], -value(kisyu));
        }
    }
    if (o.RG3 == int(BreakdownAmounts::Balances)) {
        // One sweep over every kubun without resetting: the carried balances into the 112 rows.
        Sums running = Sums(std::size_t(columns));
        for (Row& r : accounts.rows) {
            // running is never reset. A CarryPreviousYear row takes everything the carry and 100
            // rows before it added, in kubun-then-code order across all three kubuns.
            if (r.FlgG == role::CarryBalanceSheet || r.FlgG == 100) r.addTo(running);
            if (r.FlgG == role::CarryPreviousYear) r.take(running);
            if (r.FlgG == 132) r.take(special);
            // QHash::insert replaces, so when several codes hold one role, the last in
            // kubun-then-code order is remembered.
            if (r.FlgG >= 921 && r.FlgG <= role::MonthlySpecialLast) remembered.byFlgG.insert(r.FlgG, r.code);
            if (r.FlgB == chart::StatementBalanceSheet && r.FlgC == chart::SideCredit
                && r.FlgG >= role::MonthlySpecialFirst && r.FlgG <= role::BlueMonthly920)
                remembered.byFlgG.insert(r.FlgG, r.code);
        }
    }
    // Budgets.
    {
        // Budgets do not depend on RG3: 予算 goes into kubun 2 and 次年度予算 into kubun 3, matched by
        // code for accounts and by SNo for fund lines.
        Query q = aaa.query(QStringLiteral("SELECT B_ID, code, \"予算\", \"次年度予算\" FROM Mkamoku "
                                           "WHERE B_ID>0 AND B_ID<100 AND FlgB>=2"));
        while (q.next()) {
            const int c = map.column(int(q.toInt(0)));
            if (c < 0) continue;
            if (Row* r = account(2, q.toString(1))) r->amt[std::size_t(c)] = moneyAt(q, 2);
            if (Row* r = account(3, q.toString(1))) r->amt[std::size_t(c)] = moneyAt(q, 3);
        }
        Query q2 = aaa.query(QStringLiteral("SELECT B_ID, SNo, \"予算\", \"次年度予算\" FROM Mkamoku2 "
                                            "WHERE B_ID>0 AND B_ID<100 AND FlgB>=2"));
        while (q2.next()) {
            const int c = map.column(int(q2.toInt(0)));
            if (c < 0) continue;
            if (Row* r = line(2, int(q2.toInt(1)))) r->amt[std::size_t(c)] = moneyAt(q2, 2);
            if (Row* r = line(3, int(q2.toInt(1)))) r->amt[std::size_t(c)] = moneyAt(q2, 3);
        }
    }
    // Balance-sheet transfers between sections that the total contains on both sides: their
    // openings are taken out in naitori.
    if (o.naitoriF && o.NaitoriMode != 2) {
        for (Row& r : accounts.rows) {
            if (r.kubun != 1 || r.FlgB != chart::StatementBalanceSheet || !isInterDivision(r.name, o.BumonF4)) continue;
            // The internal column takes minus the input total, so the row's columns added together
            // cancel. With inputs 300 and 200 it gets -500.
            r.amt[std::size_t(map.internalColumn())] = -inputTotal(map, r);
        }
    }

    // Both tables are dropped only after every read and the section numbering have succeeded, and
    // the drop, create and insert happen in one transaction.
    Transaction tx(www);
    www.dropTable(kAccounts);
    www.dropTable(kFundLines);
    www.createTable(tableDef(false, map));
    www.createTable(tableDef(true, map));
    accounts.insertAll(www, map);
    lines.insertAll(www, map);
    tx.commit();
    return remembered;
}

namespace {

// ---- posting -----------------------------------------------------------------------------------------

// A sub-account code that must name a role number within [from, to].
int subAccountRole(const QString& hcode, int from, int to)
{
    // With a range of 921 to 930, the code "925" gives 925, while "abc" or "931" raises.
    bool ok = false;
    const int n = hcode.toInt(&ok);
    if (!ok || n < from || n > to) throw EngineError(invalidSubAccountMessage());
    return n;
}

}  // namespace

// Adds the posted journal lines (FlgT>0) of denpyou1 to the kubun 1 rows. It expects the tables
// and the remembered codes from the same createBreakdownTables run. Account rows take lines dated
// accountsFrom..Edate; fund lines and cash take lines dated Kdate..Edate.
PostingResult postBreakdown(Database& www, const BumonColumnMap& map, const RememberedRows& remembered,
                            const QDate& Kdate, const QDate& accountsFrom, const QDate& Edate,
                            const BreakdownOptions& o)
{
    Transaction tx(www);
    Table accounts(www, false, map);
    Table lines(www, true, map);
    const int columns = map.amountColumns();

    // Only kubun 1 rows can be found by code, so journal lines never touch the budget kubuns 2 and
    // 3.
    CodeIndex byCode;                    // kubun 1 rows
    // Key FlgC<<32 | FlgH. contains() keeps the first row in code order, so later rows with the
    // same pair are never posted to.
    QHash<qint64, int> flowRow;          // (FlgC, FlgH) of the kubun 1 activity rows, first in code order
    for (std::size_t i = 0; i < accounts.rows.size(); ++i) {
        const Row& r = accounts.rows[i];
        if (r.kubun != 1) continue;
        byCode.insert(r.code, int(i));
        if (r.FlgB == chart::StatementIncomeExpenditure) {
            const qint64 key = qint64(r.FlgC) << 32 | quint32(r.FlgH);
            if (!flowRow.contains(key)) flowRow.insert(key, int(i));
        }
    }
    auto find = [&](QStringView code) -> Row* {
        const int i = byCode.find(code);
        return i < 0 ? nullptr : &accounts.rows[std::size_t(i)];
    };
    // fundRow maps a position in FundLines, which holds kubun 1 lines only, back to a row index of
    // utiwake2.
    std::vector<int> fundRow;  // FundLines position → row of utiwake2
    std::vector<FundLine> fl;
    for (std::size_t i = 0; i < lines.rows.size(); ++i) {
        const Row& r = lines.rows[i];
        if (r.kubun != 1) continue;
        fl.push_back({r.SNo, r.code, r.FlgC, r.FlgH});
        fundRow.push_back(int(i));
    }
    const FundLines fund(std::move(fl));
    // The fund lines of each account's code, found once.
    std::vector<FundCodeLines> fundOf(accounts.rows.size());
    for (std::size_t i = 0; i < accounts.rows.size(); ++i)
        if (accounts.rows[i].kubun == 1) fundOf[i] = fund.linesOf(accounts.rows[i].code);
    auto fundLinesOf = [&](const Row* r, const QString& code) {
        // A code outside the chart has no row, so its fund lines are looked up on each use instead
        // of coming from the cache.
        return r ? fundOf[std::size_t(r - accounts.rows.data())] : fund.linesOf(code);
    };

    // Indexed by the role number itself, so A has room for source roles up to 4; the mirror
    // targets read it at FlgG-10.
    std::vector<Sums> A(5, Sums(std::size_t(columns)));
    // The closing funds are the cash and deposit accounts' own balance (the fund groups 10 and 20):
    // the opening fund line as the openings gave it, moved by every counted line that touches them.
    // A receipt or payment that reaches no fund line then shows as a difference between the
    // totals instead of being absorbed by the carry line.
    Sums cash = Sums(std::size_t(columns));
    // Cash starts from the opening fund line as createBreakdownTables left it.
    for (const Row& r : lines.rows)
        if (r.kubun == 1 && r.FlgC == chart::ReceiptLine && r.code == chart::fundcode::OpeningFunds) {
            r.addTo(cash);
            break;
        }
    auto isCash = [](const Row* r) {
        return r && (r->FlgH == chart::fundlink::Funds || r->FlgH == chart::fundlink::FundsNegative);
    };
    const QDate K = Kdate;
    const QDate S = accountsFrom;
    const QDate E = Edate;
    PostingResult result;

    EngineProgressSink sink(o.progress);
    pel::core::JournalCondition posted(QStringLiteral("FlgT>0"));
    posted.columns = pel::core::postingColumns();
    pel::core::forEachJournalLine(www, QStringLiteral("denpyou1"), posted, [&](const JournalLine& l) {
        const Currency L = l.Lkingaku, R = l.Rkingaku;
        // FlgT 999 goes to the internal column. A department that has no column in the map drops
        // the line entirely.
        const int col = l.FlgT == 999 ? map.internalColumn() : map.column(l.FlgT);
        if (col < 0) return;
        const std::size_t c = std::size_t(col);
        // Lines flagged FlgV are left out while MikessaiFlg is 1, and lines flagged FlgU while
        // SeiriMode is 1.
        if ((o.MikessaiFlg == 1 && l.FlgV == 1) || (o.SeiriMode == 1 && l.FlgU == 1)) return;
        Row* dr = find(l.Lcode);
        Row* cr = find(l.Rcode);
        const bool drFund = dr && dr->FlgG == role::FundAccount;
        const bool crFund = cr && cr->FlgG == role::FundAccount;

        if (l.hizuke >= S && l.hizuke <= E) {
            if (dr) {
                // The sign follows the row's own side: 1000 debited to a credit-side account gives
                // -1000.
                dr->gain(c, dr->FlgC == chart::SideDebit ? L : -L);
                const int g = dr->FlgG;
                // A mirror source sums the debit unless the credit account is its own mirror
                // target (g+10). In that case the pair is not counted.
                if (g >= role::MirrorSource2 && g <= role::MirrorSource4 && !(cr && cr->FlgG == g + 10))
                    A[std::size_t(g)][c] += L;
                // A balance-sheet debit paid from a fund account also goes to the first kubun 1
                // activity row with FlgC 0 and the same FlgH. The credit case below uses FlgC 1.
                if (crFund && dr->FlgH != 0 && dr->FlgB == chart::StatementBalanceSheet) {
                    const auto it = flowRow.constFind(qint64(0) << 32 | quint32(dr->FlgH));
                    if (it != flowRow.constEnd()) accounts.rows[std::size_t(*it)].gain(c, L);
                }
            }
            if (cr) {
                cr->gain(c, cr->FlgC == chart::SideCredit ? R : -R);
                const int g = cr->FlgG;
                if (g >= role::MirrorSource2 && g <= role::MirrorSource4 && !(dr && dr->FlgG == g + 10))
                    A[std::size_t(g)][c] -= R;
                if (drFund && cr->FlgH != 0 && cr->FlgB == chart::StatementBalanceSheet) {
                    const auto it = flowRow.constFind(qint64(1) << 32 | quint32(cr->FlgH));
                    if (it != flowRow.constEnd()) accounts.rows[std::size_t(*it)].gain(c, R);
                }
            }
            // Postings of the monthly summary's special rows, named by the sub-account code.
            auto special = [&](int roleNo, Currency amt) {
                const QString code = remembered.byFlgG.value(roleNo);
                if (code.isEmpty()) return;
                if (Row* t = find(code)) t->gain(c, amt);
            };
            if (dr && dr->FlgG == role::BlueMonthly11)
                special(subAccountRole(l.LHcode, 921, role::MonthlySpecialLast), dr->FlgC == chart::SideDebit ? L : -L);
            if (dr && dr->FlgG == role::BlueMonthly920)
                special(subAccountRole(l.LHcode, role::MonthlySpecialFirst, role::BlueMonthly920),
                        dr->FlgC == chart::SideDebit ? L : -L);
            // On the credit side only BlueMonthly11 forwards; a BlueMonthly920 credit is not sent
            // to a special row.
            if (cr && cr->FlgG == role::BlueMonthly11)
                special(subAccountRole(l.RHcode, 921, role::MonthlySpecialLast), cr->FlgC == chart::SideCredit ? R : -R);
        }

        // The fund window starts at Kdate rather than accountsFrom, so a line can move cash and
        // fund lines without reaching the account rows, and the other way round.
        if (l.hizuke >= K && l.hizuke <= E) {
            if (isCash(dr)) cash[c] += L;
            if (isCash(cr)) cash[c] -= R;
            const FundRoute route = routeFundLine(fundAccountOf(dr, QString()), fundLinesOf(dr, l.Lcode),
                                                  fundAccountOf(cr, QString()), fundLinesOf(cr, l.Rcode), L, R, fund);
            auto post = [&](bool debit, const FundTarget& t, Currency amt) {
                if (t.missing) result.invalidVouchers << breakdownInvalidVoucherMessage(l.SNo, l.Sub_No);
                if (!t.posted()) return;
                Row& target = lines.rows[std::size_t(fundRow[std::size_t(t.line)])];
                const bool paymentLine = target.FlgC == chart::PaymentLine;
                // The amount is positive when a debit meets a payment line or a credit meets a
                // receipt line. A credit of 500 routed to a payment line gives -500.
                target.gain(c, debit == paymentLine ? amt : -amt);
            };
            post(true, route.debit, L);
            post(false, route.credit, R);
        }
    }, sink.get());

    // Mirrored rows take the role sums in the department columns and 部門0.
    for (Row& r : accounts.rows) {
        // Mirror targets in every kubun take the kubun 1 sums, in every column from 0 through
        // totalColumn().
        if (r.FlgG < role::MirrorTarget12 || r.FlgG > role::MirrorTarget14) continue;
        const Sums& s = A[std::size_t(r.FlgG - 10)];
        for (int k = 0; k <= map.totalColumn(); ++k) r.gain(std::size_t(k), s[std::size_t(k)]);
    }
    // The closing fund line: the cash itself, never the balancing figure of the two parts.
    for (Row& r : lines.rows)
        if (r.kubun == 1 && r.code == chart::fundcode::ClosingFunds) {
            // The closing fund line is replaced outright, so anything posted to it by routing
            // above is lost.
            r.take(cash);
            break;
        }

    if (o.naitoriF && o.NaitoriMode == 2) {
        for (Table* t : {&accounts, &lines})
            for (Row& r : t->rows) {
                // In NaitoriMode 2, the total column of every row in both tables is recomputed as
                // its input total.
                r.amt[std::size_t(map.totalColumn())] = inputTotal(map, r);
                r.dirty = true;
            }
    }
    accounts.write(www, map);
    lines.write(www, map);
    tx.commit();
    return result;
}

namespace {

// ---- roll-ups ------------------------------------------------------------------------------------------

template <typename It>
void activitySection(It first, It last, int flgB, bool resetByKubun)
{
    // The sums start at the first row of this FlgB. For fund lines they restart at each new kubun;
    // for accounts (resetByKubun false) they run on across kubuns.
    std::optional<Sums> S8, S7, S6, S4;
    int kubun = -1;
    for (It it = first; it != last; ++it) {
        Row& r = *it;
        if (r.FlgB != flgB) continue;
        if (!S8 || (resetByKubun && r.kubun != kubun)) S8 = S7 = S6 = S4 = zeros(r);
        kubun = r.kubun;
        if (r.posting()) {
            r.addTo(*S8);
            r.addTo(*S7);
            r.addTo(*S6);
            r.addTo(*S4);
        }
        switch (r.FlgA) {
        // A total does not clear its own sum except at level 6. With postings 100, Total7, 50,
        // Total7, the two Total7 rows take 100 and 150, and a Total8 after them takes 150.
        case chart::LevelTotal8: r.take(*S8); reset(*S7); reset(*S6); reset(*S4); break;
        case chart::LevelTotal7: r.take(*S7); reset(*S6); reset(*S4); break;
        case chart::LevelTotal6: r.take(*S6); reset(*S6); reset(*S4); break;
        case chart::LevelBlockTotal: r.take(*S4); reset(*S4); break;
        default: break;
        }
    }
}

// 31 (41, 61) takes the figures of the nearest 30 (40, 60) below it, walking from the end.
template <typename Pred>
void pairs(std::vector<Row>& rows, Pred selected)
{
    if (rows.empty()) return;
    // Walking backwards, each 30/40/60 row keeps its own figures for the next matching 31/41/61
    // above it. A target with no source below it takes zeros.
    Sums p30 = zeros(rows.front()), p40 = p30, p60 = p30;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        Row& r = *it;
        if (!selected(r)) continue;
        auto keep = [&](Sums& s) {
            reset(s);
            r.addTo(s);
        };
        switch (r.FlgG) {
        case role::PairSource30: keep(p30); break;
        case role::PairSource40: keep(p40); break;
        case role::PairSource60: keep(p60); break;
        case role::PairTarget31: r.take(p30); break;
        case role::PairTarget41: r.take(p40); break;
        case role::PairTarget61: r.take(p60); break;
        default: break;
        }
    }
}

void middleTotals(std::vector<Row>& rows)
{
    if (rows.empty()) return;
    Sums M = zeros(rows.front());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Walking from the end, only posting rows flagged FlgE 1 count. For the rows [MiddleTotal,
        // B 20 (FlgE 1), C 30 (FlgE 0)] the middle total takes 20.
        if (it->posting() && it->FlgE == 1) it->addTo(M);
        if (it->FlgA == chart::LevelMiddleTotal) {
            it->take(M);
            reset(M);
        }
    }
}

// Returns what S2 holds at the end of the sweep.
Sums majorTotals(std::vector<Row>& rows)
{
    if (rows.empty()) return {};
    Sums S2 = zeros(rows.front()), S3 = S2;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        Row& r = *it;
        if (r.posting()) {
            r.addTo(S2);
            r.addTo(S3);
        }
        // Block through Total8 rows end a group. A major total takes what lies below it up to that
        // end; a semi-major total takes only what lies below it up to the next semi-major or major
        // total.
        if (r.FlgA >= chart::LevelBlockTotal && r.FlgA <= chart::LevelTotal8) {
            reset(S2);
            reset(S3);
        } else if (r.FlgA == chart::LevelMajorTotal) {
            r.take(S3);
            reset(S2);
            reset(S3);
        } else if (r.FlgA == chart::LevelSemiMajorTotal) {
            r.take(S2);
            reset(S2);
        }
    }
    // After the reverse walk, S2 holds the postings from the first row down to the first row that
    // resets it; rollUpAccounts uses this as the figure for a 130 row with no 131 below it.
    return S2;
}

void rollUpAccounts(std::vector<Row>& rows)
{
    if (rows.empty()) return;
    const Sums none = zeros(rows.front());
    // Balancing rows of the balance sheet.
    Sums T = none;
    for (Row& r : rows) {
        if (r.FlgB != chart::StatementBalanceSheet) continue;
        // T runs across every kubun and is never reset, so a carry row takes debit minus credit of
        // all balance-sheet postings before it. A debit of 1000 and a credit of 700 give 300.
        if (r.FlgG == role::CarryBalanceSheet) r.take(T);
        else if (r.posting()) r.addTo(T, r.FlgC == chart::SideDebit ? 1 : -1);
    }
    middleTotals(rows);
    const Sums carried0 = majorTotals(rows);
    // Block and grand totals.
    Sums S4 = none, S5 = none, S51 = none;
    for (Row& r : rows) {
        if (r.posting()) {
            r.addTo(S4);
            r.addTo(S5);
            if (r.FlgB == chart::StatementIncomeExpenditure) r.addTo(S51);
        }
        switch (r.FlgA) {
        case chart::LevelTotal6:
        case chart::LevelTotal7:
        case chart::LevelTotal8: reset(S4); reset(S51); break;
        // A running-total row takes the income-and-expenditure postings since the last Total6–8 or
        // running-total row.
        case chart::LevelRunningTotal: r.take(S51); reset(S51); break;
        case chart::LevelGrandTotal: r.take(S5); reset(S5); reset(S4); break;
        case chart::LevelBlockTotal:
            r.take(S4);
            reset(S4);
            // A debit-side balance-sheet block total also clears S5, so the next grand total
            // counts only what follows it.
            if (r.FlgB == chart::StatementBalanceSheet && r.FlgC == chart::SideDebit) reset(S5);
            break;
        default: break;
        }
    }
    // Difference totals of the activity statement, per kubun.
    Sums S6 = none, S7 = none, S8 = none;
    int kubun = -1;
    for (Row& r : rows) {
        if (r.FlgB != chart::StatementIncomeExpenditure) continue;
        if (r.kubun != kubun) {
            S6 = S7 = S8 = none;
            kubun = r.kubun;
        }
        if (r.posting()) {
            // Credits count positive and debits negative, so these totals are credit minus debit,
            // restarted at each kubun.
            const int sign = r.FlgC == chart::SideCredit ? 1 : -1;
            r.addTo(S6, sign);
            r.addTo(S7, sign);
            r.addTo(S8, sign);
        }
        switch (r.FlgA) {
        case chart::LevelTotal8: r.take(S8); reset(S7); reset(S6); break;
        case chart::LevelTotal7: r.take(S7); reset(S6); break;
        case chart::LevelTotal6: r.take(S6); reset(S6); break;
        default: break;
        }
    }
    // Carried rows: 130 takes the figures of the nearest 131 below it.
    Sums carried = carried0;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Walking backwards, each 131 row's figures go to the nearest 130 row above it.
        if (it->FlgG == role::GivesTo130) {
            reset(carried);
            it->addTo(carried);
        } else if (it->FlgG == role::TakesFrom131) {
            it->take(carried);
        }
    }
}

void rollUpFundLines(std::vector<Row>& rows)
{
    if (rows.empty()) return;
    middleTotals(rows);
    majorTotals(rows);
    const Sums none = zeros(rows.front());
    Sums T8 = none, T7 = none, T6 = none, T5 = none, T4 = none;
    int kubun = -1;
    for (Row& r : rows) {
        if (r.FlgB != chart::StatementIncomeExpenditure) continue;
        if (r.kubun != kubun) {
            T8 = T7 = T6 = T5 = T4 = none;
            kubun = r.kubun;
        }
        // Section headings are summed together with postings. Receipts count positive and other
        // lines negative.
        if (r.FlgA == chart::LevelPosting || r.FlgA == chart::LevelSectionHeading) {
            const int sign = r.FlgC == chart::ReceiptLine ? 1 : -1;
            for (Sums* s : {&T8, &T7, &T6, &T4}) r.addTo(*s, sign);
        }
        switch (r.FlgA) {
        case chart::LevelTotal8: r.take(T8); for (Sums* s : {&T7, &T6, &T5, &T4}) reset(*s); break;
        case chart::LevelTotal7: r.take(T7); for (Sums* s : {&T6, &T5, &T4}) reset(*s); break;
        case chart::LevelTotal6: r.take(T6); for (Sums* s : {&T6, &T5, &T4}) reset(*s); break;
        case chart::LevelGrandTotal: r.take(T5); reset(T5); reset(T4); break;
        case chart::LevelBlockTotal: {
            Sums v = T4;
            // A block of payments shows its sum as positive again: payments of 300 leave T4 at
            // -300 and the block total at 300.
            if (r.FlgC != chart::ReceiptLine)
                for (Currency& x : v) x = -x;
            r.take(v);
            reset(T4);
            break;
        }
        default: break;
        }
    }
}

// The rows of the difference statement of activity 100 (kubun 1): running sums never reset.
void differenceRows(std::vector<Row>& rows)
{
    if (rows.empty()) return;
    Sums net = zeros(rows.front()), dr = net, cr = net;
    for (Row& r : rows) {
        // Only kubun 1 rows linked to CreditMinusDebit6 take part, and the sums run through the
        // whole table without being reset.
        if (r.kubun != 1 || r.FlgH != chart::fundlink::CreditMinusDebit6) continue;
        if (r.posting()) {
            if (r.FlgC == chart::SideCredit) {
                r.addTo(cr);
                r.addTo(net);
            } else if (r.FlgC == chart::SideDebit) {
                r.addTo(dr);
                r.addTo(net, -1);
            }
        }
        if (r.FlgA == chart::LevelTotal6) r.take(net);
        else if (r.FlgA == chart::LevelBlockTotal && r.FlgC == chart::SideCredit) r.take(cr);
        else if (r.FlgA == chart::LevelBlockTotal && r.FlgC == chart::SideDebit) r.take(dr);
    }
}

}  // namespace

// The order matters. Activity sections feed the pairs, and the pair and section figures feed the
// account and fund-line totals, before differenceRows and the single write back.
void rollUpBreakdown(Database& www, const BumonColumnMap& map, bool Flg999Out)
{
    Transaction tx(www);
    if (!Flg999Out) {
        for (const QString& t : {kAccounts, kFundLines}) {
            // Unless Flg999Out is set, rows with FlgH 999 or 990 are deleted before loading, so no
            // later step sees them.
            www.exec(QStringLiteral("DELETE FROM %1 WHERE FlgH=999 OR FlgH=990").arg(t));
            www.tableChanged(t);
        }
    }
    Table accounts(www, false, map);
    Table lines(www, true, map);
    for (int flgB : {chart::StatementSection3, chart::StatementSection4, chart::StatementSection6})
        activitySection(accounts.rows.begin(), accounts.rows.end(), flgB, false);
    // For accounts, pairs apply to income-and-expenditure rows and beyond in every kubun; for fund
    // lines only kubun 1 takes part.
    pairs(accounts.rows, [](const Row& r) { return r.FlgB >= chart::StatementIncomeExpenditure; });
    for (int flgB : {chart::StatementSection3, chart::StatementSection4, chart::StatementSection6})
        activitySection(lines.rows.begin(), lines.rows.end(), flgB, true);
    pairs(lines.rows, [](const Row& r) { return r.kubun == 1; });
    rollUpAccounts(accounts.rows);
    rollUpFundLines(lines.rows);
    differenceRows(accounts.rows);
    accounts.write(www, map);
    lines.write(www, map);
    tx.commit();
}

namespace {

// Every row of utiwake and then of utiwake2 through fn, written back in one transaction.
template <typename Fn>
void eachRow(Database& www, const BumonColumnMap& map, Fn fn)
{
    Transaction tx(www);
    for (bool fund : {false, true}) {
        Table t(www, fund, map);
        // Both tables are written inside one transaction, so the accounts and the fund lines are
        // committed together.
        for (Row& r : t.rows) fn(r);
        t.write(www, map);
    }
    tx.commit();
}

}  // namespace

void breakdownSubtotals(Database& www, const BumonColumnMap& map)
{
    eachRow(www, map, [&](Row& r) {
        Currency s1, s2, s3, total;
        bool any = false;
        // Walks the department columns downward from count()-2. A group column ("10", "20", "30")
        // takes the accumulated "1" members after it and then restarts. With column 0 "10", column
        // 1 "1" at 100 and column 2 "1" at 50, column 0 gets 150.
        for (int k = map.count() - 2; k >= 0; --k) {
            const auto& d = map.department(k);
            const std::size_t c = std::size_t(k);
            if (d.S1 == QLatin1String("10")) { r.amt[c] = s1; s1 = Currency(); }
            if (d.S2 == QLatin1String("20")) { r.amt[c] = s2; s2 = Currency(); }
            if (d.S3 == QLatin1String("30")) { r.amt[c] = s3; s3 = Currency(); }
            const Currency a = value(r.amt[c]);
            // chk becomes 1 when a visited column is nonzero after grouping, or when the row is a
            // subsection heading.
            if (a != Currency() || r.FlgA == chart::LevelSubsectionHeading) any = true;
            if (d.isInput()) total += a;
            if (d.S1 == QLatin1String("1")) s1 += a;
            if (d.S2 == QLatin1String("1")) s2 += a;
            if (d.S3 == QLatin1String("1")) s3 += a;
        }
        r.amt[std::size_t(map.totalColumn())] = total;
        r.chk = any ? 1 : 0;
        // The net column is the internal column plus the freshly computed input total.
        r.amt[std::size_t(map.netColumn())] = value(r.amt[std::size_t(map.internalColumn())]) + total;
        r.dirty = true;
    });
}

// Returns true when, in every amount column, the kubun 1 receipt lines (FlgC 1) of FlgB 2 at FlgA
// 0 add up to the payment lines (FlgC 0). A missing table or a table without amount columns counts
// as balanced.
bool breakdownFundsBalanced(Database& www)
{
    if (!www.tableExists(kFundLines)) return true;
    // The amount columns stand between kubun and SNo.
    QStringList amounts;
    bool inside = false;
    // The amount columns are found from the schema by position, between kubun and SNo, as tableDef
    // lays them out, because the map is not passed in.
    for (const pel::db::FieldDef& f : www.fields(kFundLines)) {
        if (f.name == QLatin1String("SNo")) break;
        if (inside) amounts << Database::quoteIdent(f.name);
        if (f.name == QLatin1String("kubun")) inside = true;
    }
    if (amounts.isEmpty()) return true;
    std::vector<Currency> receipts(std::size_t(amounts.size())), payments(receipts.size());
    Query q = www.query(QStringLiteral("SELECT COALESCE(FlgC, 0), %1 FROM %2 WHERE kubun = 1 AND FlgB = 2 AND FlgA = 0")
                            .arg(amounts.join(QLatin1Char(',')), kFundLines));
    while (q.next()) {
        const qint64 side = q.toInt(0);
        // Rows whose FlgC is neither 0 nor 1 are left out of both sides.
        if (side != 0 && side != 1) continue;
        auto& sums = side == 1 ? receipts : payments;
        for (std::size_t c = 0; c < sums.size(); ++c) sums[c] += q.toCurrency(int(c) + 1);
    }
    return receipts == payments;
}

void breakdownZero(Database& www, const BumonColumnMap& map)
{
    eachRow(www, map, [](Row& r) {
        // Heading rows (no level, or subsection headings) get a default Money in every cell; every
        // other cell is rebuilt from its own value, and a row is written back only if a cell
        // changed.
        const bool heading = !r.hasLevel || r.FlgA == chart::LevelSubsectionHeading;
        for (Money& m : r.amt) {
            const Money next = heading ? Money() : Money(value(m));
            if (next != m) {
                m = next;
                r.dirty = true;
            }
        }
    });
}

}  // namespace pel::engine
