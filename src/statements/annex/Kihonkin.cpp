#include "statements/annex/Kihonkin.h"

#include "core/dm/JournalLine.h"
#include "platform/db/Currency.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/db/TableDef.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <array>
#include <optional>

namespace pel::statements {

using pel::db::Currency;
using pel::db::Database;

namespace {

const QString kSubtotal = QStringLiteral("　　　　小　計");
const QString kTotal = QStringLiteral("　　　　　計");
const QString kBroughtForward = QStringLiteral("　前期繰越高");
const QString kIncorporated = QStringLiteral("　当期組入高");
const QString kWithdrawn = QStringLiteral("　当期取崩高");
const QString kClosing = QStringLiteral("　当期末残高");

// The balances of an account or sub-account of the work folder; 0 when it is missing.
struct Balances {
    Currency kisyu, debit, credit, closing;
};

Balances balances(Database& www, const QString& sql, const QVariantList& key)
{
    auto q = www.query(sql, key);
    if (!q.next()) return {};
    return {q.toCurrency(0), q.toCurrency(1), q.toCurrency(2), q.toCurrency(3)};
}

Balances account(Database& www, const QString& code)
{
    return balances(www,
                    QStringLiteral("SELECT \"期首繰越\", \"借方\", \"貸方\", \"残高合計\" FROM kamoku WHERE code = ?"),
                    {code});
}

Balances sub(Database& www, const QString& code, const QString& hojo)
{
    return balances(www,
                    QStringLiteral("SELECT \"期首繰越\", \"借方\", \"貸方\", \"残高合計\" FROM hojokamoku "
                                   "WHERE kamoku_CD = ? AND hojo_CD = ?"),
                    {code, hojo});
}

using pel::core::JournalLine;

// The lines posted to a department that `where` selects (bound values in params), in journal order.
std::vector<JournalLine> lines(Database& www, const QString& where, const QVariantList& params)
{
    return pel::core::readJournalLines(
        www, QStringLiteral("denpyou1"),
        {QStringLiteral("FlgT > 0 AND (") + where + QStringLiteral(")"), params, QStringLiteral("hizuke, SNo, Sub_No")});
}

using Amount = std::optional<Currency>;

// Appends the rows in build order.
class Rows {
public:
    explicit Rows(Database& www)
        : www_(www),
          ins_(www.prepare(QStringLiteral("INSERT INTO kihonkin (RowNo, ID, meisyo, youkumi, kumi, mikumi, tekiyou, P1) "
                                          "VALUES (?,?,?,?,?,?,?,?)")))
    {
    }
    void add(int id, const QString& meisyo, Amount youkumi = {}, Amount kumi = {}, Amount mikumi = {},
             const QString& tekiyou = {}, int p1 = 0)
    {
        auto money = [](const Amount& a) { return a ? QVariant::fromValue(*a) : QVariant(); };
        ins_.clearBindings();
        ins_.bind(1, ++rowNo_).bind(2, id).bind(3, meisyo).bind(4, money(youkumi)).bind(5, money(kumi));
        ins_.bind(6, money(mikumi)).bind(7, tekiyou.isEmpty() ? QVariant() : QVariant(tekiyou));
        ins_.bind(8, p1 ? QVariant(p1) : QVariant());
        ins_.exec();
    }
    // The sums of the three amounts over the rows so far whose meisyo is neither of two names.
    std::array<Currency, 3> sumsExcept(const QString& a, const QString& b)
    {
        auto q = www_.query(QStringLiteral("SELECT TOTAL(youkumi), TOTAL(kumi), TOTAL(mikumi) FROM kihonkin "
                                           "WHERE meisyo <> ? AND meisyo <> ?"),
                            {a, b});
        q.next();
        return {Currency::fromDouble(q.toDouble(0)), Currency::fromDouble(q.toDouble(1)),
                Currency::fromDouble(q.toDouble(2))};
    }

private:
    Database& www_;
    pel::db::Statement ins_;
    int rowNo_ = 0;
};

// What a block incorporated and withdrew in the period (組入高), the withdrawals as a positive
// amount; the total block adds them up.
struct Movements {
    Currency incorporated, withdrawn;
};

// The first basic fund. The items are the sub-accounts of 87080 that name an asset group: each
// lists its incorporations (credits to 31010). What is booked without an item (the chart's own
// sub-accounts of 87080, or none) is listed line by line after the items. Disposals (the cost of
// an asset sold or scrapped taken out of 31010) are withdrawals: they are listed after the
// incorporations' total under a heading of their own with a minus and a total of their own, never
// netted into the incorporations, so that the closing balance is that of the balance sheet; where
// it still differs (a line the schedule cannot place), the difference is shown in a row of its own.
Movements firstFund(Database& www, Rows& rows)
{
    const QString code = QStringLiteral("31010");
    const Balances fund = account(www, code);
    rows.add(1000, QStringLiteral("第１号基本金"));
    // The split into incorporated (100) and not yet incorporated (200) is kept in the sub-accounts
    // where they carry openings; otherwise the account's opening is all incorporated.
    const bool split = www.scalar(QStringLiteral("SELECT COUNT(*) FROM hojokamoku WHERE kamoku_CD = ? AND "
                                                 "COALESCE(\"期首繰越\", 0) <> 0"),
                                  {code})
                           .toInt() > 0;
    const Currency kumi = split ? sub(www, code, QStringLiteral("100")).kisyu : fund.kisyu;
    const Currency mikumi = split ? -sub(www, code, QStringLiteral("200")).kisyu : Currency();
    rows.add(1001, kBroughtForward, kumi + mikumi, kumi, mikumi);
    // The incorporations' heading whatever was withdrawn: the withdrawals have their own below.
    rows.add(1100, kIncorporated);

    auto items = www.query(QStringLiteral(
        "SELECT hojo_CD, \"補助科目名\" FROM hojokamoku WHERE kamoku_CD = '87080' AND hojo_CD NOT IN "
        "('001', '999', '100', '200', '300', '400') AND (\"借方\" IS NOT NULL OR \"貸方\" IS NOT NULL) ORDER BY hojo_CD"));
    QVariantList itemCodes;
    int i = 0;
    while (items.next()) {
        const QString item = items.toString(0);
        itemCodes << item;
        const int base = 1110 + 100 * i;
        rows.add(base, QStringLiteral("　　") + items.toString(1));
        Currency youkumi = Currency::fromDouble(
            www.scalar(QStringLiteral("SELECT TOTAL(Lkingaku) FROM denpyou1 WHERE FlgT > 0 AND Rcode = '31010' AND "
                                      "Lkingaku > 0 AND RHcode <> '200' AND LHcode = ?"),
                       {item})
                .toDouble());
        Currency kumi, mikumi;
        int j = 0;
        for (const JournalLine& l : lines(www,
                                   QStringLiteral("Rcode = '31010' AND (RHcode < '200' OR (RHcode = '999' AND "
                                                  "Lkingaku < 0)) AND LHcode = ?"),
                                   {item})) {
            const int id = base + ++j;
            const QString name = QStringLiteral("　　　") + l.tekiyou1;
            if (l.RHcode == QStringLiteral("100")) {
                rows.add(id, name, l.Lkingaku.value(), l.Lkingaku.value(), {}, l.tekiyou2);
                kumi += l.Lkingaku.value();
                if (l.Lkingaku.value() < Currency()) youkumi += l.Lkingaku.value();
            } else if (l.RHcode == QStringLiteral("150")) {
                rows.add(id, name, l.Lkingaku.value(), {}, l.Lkingaku.value(), l.tekiyou2);
                mikumi += l.Lkingaku.value();
            } else if (l.RHcode == QStringLiteral("999")) {
                rows.add(id, name, l.Lkingaku.value(), {}, {}, l.tekiyou2);
                youkumi += l.Lkingaku.value();
            } else {
                rows.add(id, name, {}, {}, {}, l.tekiyou2);
            }
        }
        rows.add(1190 + 100 * i, kSubtotal, youkumi, kumi, mikumi);
        ++i;
    }

    const std::vector<JournalLine> earlier = lines(www, QStringLiteral("Lcode = '87080' AND LHcode = '999' AND Lkingaku > 0"), {});
    if (!earlier.empty()) {
        rows.add(2500, QStringLiteral("　　過年度未組入の当期組入高"));
        Currency sum;
        int j = 0;
        for (const JournalLine& l : earlier) {
            rows.add(2500 + ++j, QStringLiteral("　　　") + l.tekiyou1, {}, l.Lkingaku.value(), -l.Lkingaku.value(), l.tekiyou2);
            sum += l.Lkingaku.value();
        }
        rows.add(2590, kSubtotal, Currency(), sum, -sum);
    }

    // Lines without an item, in journal order, by the credited sub-account as the items read them.
    QStringList marks;
    for (int k = 0; k < itemCodes.size(); ++k) marks << QStringLiteral("?");
    const QString itemList = QStringLiteral("(%1)").arg(marks.join(QLatin1Char(',')));
    const QString incorporation =
        QStringLiteral("Rcode = '31010' AND COALESCE(RHcode, '') IN ('', '100', '150', '999') AND "
                       "NOT (Lcode = '87080' AND LHcode = '999' AND Lkingaku > 0)") +
        (itemCodes.isEmpty() ? QString() : QStringLiteral(" AND COALESCE(LHcode, '') NOT IN ") + itemList);
    int id = 2600;
    for (const JournalLine& l : lines(www, incorporation, itemCodes)) {
        // The rows are kept in build order; past 2799 the number stays there, inside the block.
        id = std::min(id, 2798);
        const QString name = QStringLiteral("　　") + l.tekiyou1;
        const QString& tekiyou = l.tekiyou2;
        const Currency amount = l.Lkingaku;
        const QString& hojo = l.RHcode;
        if (hojo == QStringLiteral("150")) rows.add(++id, name, amount, {}, amount, tekiyou);
        else if (hojo == QStringLiteral("999")) rows.add(++id, name, amount, {}, {}, tekiyou);
        else rows.add(++id, name, amount, amount, {}, tekiyou);
    }

    const auto incorporations = rows.sumsExcept(kSubtotal, kBroughtForward);
    rows.add(2800, kTotal, incorporations[0], incorporations[1], incorporations[2]);

    // Withdrawals: the cost of what was disposed of taken out of 31010 (incorporated part), with or
    // without an item; what was required and incorporated for it goes down together.
    const std::vector<JournalLine> disposals =
        lines(www, QStringLiteral("Lcode = '31010' AND COALESCE(LHcode, '') IN ('', '100')"), {});
    Currency withdrawn;
    if (!disposals.empty()) {
        rows.add(2810, kWithdrawn);
        int w = 2810;
        for (const JournalLine& l : disposals) {
            w = std::min(w, 2888);
            rows.add(++w, QStringLiteral("　　") + l.tekiyou1, -l.Lkingaku.value(), -l.Lkingaku.value(), {}, l.tekiyou2);
            withdrawn += l.Lkingaku.value();
        }
        rows.add(2890, kTotal, -withdrawn, -withdrawn, Currency());
    }

    const auto closing = rows.sumsExcept(kSubtotal, kTotal);
    rows.add(2900, kClosing, closing[0], closing[1], closing[2]);
    // The balance sheet's 第１号基本金 holds the not yet incorporated part (sub-account 200, a
    // debit) netted in; the incorporated amount is the account without it.
    const Currency difference = fund.closing - sub(www, code, QStringLiteral("200")).closing - closing[1];
    if (difference != Currency()) rows.add(2950, QStringLiteral("　貸借対照表との差額"), {}, difference);
    return {incorporations[1], withdrawn};
}

// The second (31020, 3000) or third (31030, 4000) basic fund: amounts in 組入高 only, dashes in
// the other two columns.
Movements plainFund(Database& www, Rows& rows, const QString& code, int base, const QString& heading,
                    const QString& incorporations)
{
    const Balances a = account(www, code);
    rows.add(base, heading);
    rows.add(base + 1, kBroughtForward, {}, a.kisyu, {}, {}, 1);
    rows.add(base + 100, kIncorporated, {}, {}, {}, {}, 1);
    int id = base + 100;
    for (const JournalLine& l : lines(www, incorporations, {code}))
        rows.add(id += 5, QStringLiteral("　　") + l.tekiyou1, {}, l.Lkingaku.value(), {}, l.tekiyou2, 1);
    rows.add(base + 199, kTotal, {}, a.credit, {}, {}, 1);
    rows.add(base + 200, kWithdrawn, {}, {}, {}, {}, 1);
    id = base + 200;
    for (const JournalLine& l : lines(www, QStringLiteral("Lcode = ?"), {code}))
        rows.add(id += 5, QStringLiteral("　　") + l.tekiyou1, {}, -l.Lkingaku.value(), {}, l.tekiyou2, 1);
    rows.add(base + 299, kTotal, {}, -a.debit, {}, {}, 1);
    rows.add(base + 900, kClosing, {}, a.closing, {}, {}, 1);
    return {a.credit, a.debit};
}

// The fourth basic fund: 組入高 is the account's own (its opening, credits, debits and closing,
// wherever in its sub-accounts they were booked, the opening on the account itself included), so
// that the column adds up to the balance sheet; 未組入高 is what sub-account 200 holds, its change
// in the year shown with the incorporations; 要組入高 is the two together.
Movements fourthFund(Database& www, Rows& rows)
{
    const QString code = QStringLiteral("31040");
    const Balances a = account(www, code);
    const Balances s200 = sub(www, code, QStringLiteral("200"));
    const Currency notYet = s200.closing - s200.kisyu;
    rows.add(5000, QStringLiteral("第４号基本金"));
    rows.add(5010, kBroughtForward, a.kisyu + s200.kisyu, a.kisyu, s200.kisyu);
    rows.add(5020, kIncorporated, a.credit + notYet, a.credit, notYet);
    rows.add(5030, kWithdrawn, a.debit, a.debit, Currency());
    rows.add(5040, kClosing, a.closing + s200.closing, a.closing, s200.closing);
    return {a.credit, a.debit};
}

// The total's incorporations and withdrawals are those of the four blocks added up, not 31000's
// debit and credit: those also hold the first fund's moves between its incorporated and not yet
// incorporated parts, which are neither.
void total(Database& www, Rows& rows, const std::array<Movements, 4>& blocks)
{
    Currency incorporated, withdrawn;
    for (const Movements& m : blocks) incorporated += m.incorporated, withdrawn += m.withdrawn;
    const Balances a = account(www, QStringLiteral("31000"));
    const Balances s200 = sub(www, QStringLiteral("31010"), QStringLiteral("200"));
    rows.add(10000, QStringLiteral("合　　計"));
    rows.add(10001, kBroughtForward, {}, a.kisyu, -s200.kisyu, {}, 2);
    rows.add(10002, kIncorporated, {}, incorporated, {}, {}, 1);
    rows.add(10003, kWithdrawn, {}, -withdrawn, {}, {}, 1);
    // The closing is the balance sheet's; what the blocks could not place (a block's own
    // 貸借対照表との差額) is shown above it, so that the block adds up.
    const Currency difference = a.closing - (a.kisyu + incorporated - withdrawn);
    if (difference != Currency()) rows.add(10005, QStringLiteral("　貸借対照表との差額"), {}, difference, {}, {}, 1);
    rows.add(10004, kClosing, {}, a.closing, -s200.closing, {}, 2);
}

}  // namespace

const pel::db::TableDef& kihonkinTable()
{
    using namespace pel::db;
    static const TableDef def{
        QStringLiteral("kihonkin"),
        {Int(QStringLiteral("ID")), VarChar(QStringLiteral("Hcode"), 3), Int(QStringLiteral("gou")),
         Int(QStringLiteral("rui")), VarChar(QStringLiteral("meisyo"), 50), Money(QStringLiteral("youkumi")),
         Money(QStringLiteral("kumi")), Money(QStringLiteral("mikumi")), VarChar(QStringLiteral("tekiyou"), 60),
         Int(QStringLiteral("P1")), Int(QStringLiteral("P2")), VarChar(QStringLiteral("S1"), 20),
         VarChar(QStringLiteral("S2"), 20), Int(QStringLiteral("RowNo"))},
        {QStringLiteral("RowNo")},
        {}};
    return def;
}

void BuildBasicFund(Database& www)
{
    pel::db::Transaction tx(www);
    www.dropTable(kihonkinTable().name);
    www.createTable(kihonkinTable());
    Rows rows(www);
    const Movements first = firstFund(www, rows);
    const Movements second = plainFund(www, rows, QStringLiteral("31020"), 3000, QStringLiteral("第２号基本金"),
                                       QStringLiteral("Lcode = '87080' AND Rcode = ?"));
    const Movements third =
        plainFund(www, rows, QStringLiteral("31030"), 4000, QStringLiteral("第３号基本金"), QStringLiteral("Rcode = ?"));
    const Movements fourth = fourthFund(www, rows);
    total(www, rows, {first, second, third, fourth});
    tx.commit();
}

QString kihonkinPrintSql(const BasicFundBlocks& blocks)
{
    QStringList where{QStringLiteral("ID >= 10000")};
    if (blocks.first) where << QStringLiteral("(ID >= 1000 AND ID < 3000)");
    if (blocks.second) where << QStringLiteral("(ID >= 3000 AND ID < 4000)");
    if (blocks.third) where << QStringLiteral("(ID >= 4000 AND ID < 5000)");
    if (blocks.fourth) where << QStringLiteral("(ID >= 5000 AND ID < 6000)");
    return QStringLiteral("SELECT * FROM kihonkin WHERE ") + where.join(QStringLiteral(" OR ")) +
           QStringLiteral(" ORDER BY RowNo");
}

}  // namespace pel::statements
