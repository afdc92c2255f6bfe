#include "engine/Posting.h"

#include "engine/CodeIndex.h"
#include "engine/EngineProgress.h"
#include "masters/chart/ChartFlags.h"
#include "engine/FundRules.h"
#include "engine/MoneyCell.h"
#include "platform/db/Database.h"
#include "platform/text/Cp932.h"

#include <QHash>

#include <array>
#include <optional>
#include <vector>

namespace pel::engine {

using pel::db::Currency;
using pel::db::Database;
using pel::db::Query;
using pel::db::Transaction;

namespace {

namespace chart = pel::chart;
namespace fundlink = pel::chart::fundlink;
namespace role = pel::chart::role;

// ---- the work chart ------------------------------------------------------------------------------

struct Account {
    QString code, name;
    int FlgA = 0, FlgB = 0, FlgC = 0, FlgG = 0, FlgH = 0;  // NULL counts as 0
    Money kisyu;  // 期首繰越
    Money zen, kari, kashi, prior;           // 前残高, 借方, 貸方, 前年実績
    Money zen0, kari0, kashi0, prior0;       // as read
    FundCodeLines fund;  // the fund lines carrying the code (set once the fund lines are read)
    bool changed() const { return zen != zen0 || kari != kari0 || kashi != kashi0 || prior != prior0; }
};

class Chart {
public:
    explicit Chart(Database& www)
    {
        Query q = www.query(QStringLiteral(
            "SELECT code, COALESCE(FlgA,0), COALESCE(FlgB,0), COALESCE(FlgC,0), COALESCE(FlgG,0), "
            "COALESCE(FlgH,0), \"期首繰越\", \"前残高\", \"借方\", \"貸方\", \"前年実績\", \"科目名\" "
            "FROM kamoku ORDER BY code"));
        while (q.next()) {
            Account a;
            a.code = q.toString(0);
            a.name = q.toString(11);
            a.FlgA = int(q.toInt(1));
            a.FlgB = int(q.toInt(2));
            a.FlgC = int(q.toInt(3));
            a.FlgG = int(q.toInt(4));
            a.FlgH = int(q.toInt(5));
            forAccount(a.code, a.name, [&] {
                a.kisyu = moneyAt(q, 6);
                a.zen = a.zen0 = moneyAt(q, 7);
                a.kari = a.kari0 = moneyAt(q, 8);
                a.kashi = a.kashi0 = moneyAt(q, 9);
                a.prior = a.prior0 = moneyAt(q, 10);
            });
            byCode_.insert(a.code, int(rows.size()));
            // The fund-flow row of an activity side and link number: the first in code order.
            if (a.FlgB == chart::StatementIncomeExpenditure) {
                const qint64 key = flowKey(a.FlgC, a.FlgH);
                if (!flow_.contains(key)) flow_.insert(key, int(rows.size()));
            }
            rows.push_back(std::move(a));
        }
    }

    // The row of a code, -1 when it is not in the chart.
    int indexOf(QStringView code) const { return byCode_.find(code); }
    Account* find(QStringView code)
    {
        const int i = byCode_.find(code);
        return i < 0 ? nullptr : &rows[std::size_t(i)];
    }
    int indexOf(const Account* a) const { return int(a - rows.data()); }
    // The activity row (FlgB 2) of the side (FlgC) with the link number FlgH.
    Account* fundFlow(int flgC, int flgH)
    {
        const auto it = flow_.constFind(flowKey(flgC, flgH));
        return it == flow_.constEnd() ? nullptr : &rows[std::size_t(*it)];
    }

    void write(Database& www)
    {
        const QString sql = QStringLiteral(
            "UPDATE kamoku SET \"前残高\"=?, \"借方\"=?, \"貸方\"=?, \"前年実績\"=? WHERE code=?");
        pel::db::Statement st(www, sql);
        for (const Account& a : rows) {
            if (!a.changed()) continue;
            bindMoney(st, 1, a.zen);
            bindMoney(st, 2, a.kari);
            bindMoney(st, 3, a.kashi);
            bindMoney(st, 4, a.prior);
            st.bindText(5, a.code).exec();
        }
        www.tableChanged(QStringLiteral("kamoku"));
    }

    std::vector<Account> rows;

private:
    static qint64 flowKey(int flgC, int flgH) { return (qint64(flgC) << 32) ^ quint32(flgH); }
    CodeIndex byCode_;
    QHash<qint64, int> flow_;
};

// ---- sub-accounts ----------------------------------------------------------------------------------

struct SubAccount {
    QString kamoku_CD, hojo_CD;
    std::array<Money, 6> v;   // 前残高, 借方, 貸方, 残高, 残高合計, 差異
    std::array<Money, 6> v0;
};
enum { SZen, SKari, SKashi, SZan, SGoukei, SSai };

class SubAccounts {
public:
    // Keyed by the account's row in chart and the sub-account code; the rows of accounts that are
    // not in the chart are kept (and written) but never posted to.
    SubAccounts(Database& www, const Chart& chart)
    {
        rows.reserve(std::size_t(www.rowCount(QStringLiteral("hojokamoku"))));
        Query q = www.query(QStringLiteral(
            "SELECT kamoku_CD, hojo_CD, \"前残高\", \"借方\", \"貸方\", \"残高\", \"残高合計\", \"差異\" "
            "FROM hojokamoku ORDER BY kamoku_CD, hojo_CD"));
        while (q.next()) {
            SubAccount s;
            s.kamoku_CD = q.toString(0);
            s.hojo_CD = q.toString(1);
            forAccount(s.kamoku_CD, QString(), [&] {
                for (int i = 0; i < 6; ++i) s.v[std::size_t(i)] = moneyAt(q, 2 + i);
            });
            s.v0 = s.v;
            const int account = chart.indexOf(s.kamoku_CD);
            if (account >= 0) byKey_.insert(account, s.hojo_CD, int(rows.size()));
            rows.push_back(std::move(s));
        }
    }
    // The sub-account hcode of the account at row `account` of the chart.
    SubAccount* find(int account, QStringView hcode)
    {
        if (rows.empty()) return nullptr;
        const int i = byKey_.find(account, hcode);
        return i < 0 ? nullptr : &rows[std::size_t(i)];
    }
    void write(Database& www)
    {
        const QString sql = QStringLiteral(
            "UPDATE hojokamoku SET \"前残高\"=?, \"借方\"=?, \"貸方\"=?, \"残高\"=?, \"残高合計\"=?, "
            "\"差異\"=? WHERE kamoku_CD=? AND hojo_CD=?");
        pel::db::Statement st(www, sql);
        for (const SubAccount& s : rows) {
            if (s.v == s.v0) continue;
            for (int i = 0; i < 6; ++i) bindMoney(st, i + 1, s.v[std::size_t(i)]);
            st.bindText(7, s.kamoku_CD).bindText(8, s.hojo_CD).exec();
        }
        www.tableChanged(QStringLiteral("hojokamoku"));
    }
    std::vector<SubAccount> rows;

private:
    SubCodeIndex byKey_;
};

// ---- fund lines ------------------------------------------------------------------------------------

struct LineAmounts {
    QString name;
    Money zen, kari, kashi;
    Money zen0, kari0, kashi0;
};

class FundStatement {
public:
    explicit FundStatement(Database& www)
    {
        std::vector<FundLine> lines;
        Query q = www.query(QStringLiteral(
            "SELECT SNo, code, COALESCE(FlgC,0), COALESCE(FlgH,0), \"前残高\", \"借方\", \"貸方\", \"科目名\" "
            "FROM kamoku2 ORDER BY SNo"));
        while (q.next()) {
            lines.push_back({int(q.toInt(0)), q.toString(1), int(q.toInt(2)), int(q.toInt(3))});
            LineAmounts a;
            a.name = q.toString(7);
            forAccount(q.toString(1), a.name, [&] {
                a.zen = a.zen0 = moneyAt(q, 4);
                a.kari = a.kari0 = moneyAt(q, 5);
                a.kashi = a.kashi0 = moneyAt(q, 6);
            });
            amounts.push_back(a);
        }
        index = FundLines(std::move(lines));
    }
    void write(Database& www)
    {
        const QString sql =
            QStringLiteral("UPDATE kamoku2 SET \"前残高\"=?, \"借方\"=?, \"貸方\"=? WHERE SNo=?");
        pel::db::Statement st(www, sql);
        for (std::size_t i = 0; i < amounts.size(); ++i) {
            const LineAmounts& a = amounts[i];
            if (a.zen == a.zen0 && a.kari == a.kari0 && a.kashi == a.kashi0) continue;
            bindMoney(st, 1, a.zen);
            bindMoney(st, 2, a.kari);
            bindMoney(st, 3, a.kashi);
            st.bindInt(4, index.lines()[i].SNo).exec();
        }
        www.tableChanged(QStringLiteral("kamoku2"));
    }
    FundLines index;
    std::vector<LineAmounts> amounts;
};

// ---- description totals -------------------------------------------------------------------------

struct Description {
    QString code;
    int FlgC = 0;
    QString text;
    Currency kin0, kinL, kinR;
    qint64 Cnt = 0;
};

// The description a line is counted under: tekiyou1 up to its first "／", at most 40 characters,
// "その他" when empty; cut further to the 40 bytes the column holds, so that two descriptions
// that the table would store alike are counted as one.
QString descriptionOf(const QString& tekiyou1)
{
    QString t = tekiyou1;
    const qsizetype slash = t.indexOf(QChar(0xFF0F));
    if (slash >= 0) t.truncate(slash);
    t = t.left(40);
    if (t.isEmpty()) t = QStringLiteral("その他");
    return pel::text::leftCp932Bytes(t, 40);
}

class DescriptionTotals {
public:
    explicit DescriptionTotals(Database& www)
    {
        if (!www.tableExists(QStringLiteral("WTBL7"))) return;
        Query q = www.query(QStringLiteral(
            "SELECT code, COALESCE(FlgC,0), tekiyoumei, kin0, kinL, kinR, COALESCE(Cnt,0) FROM WTBL7"));
        while (q.next()) {
            Description& d = row(q.toString(0), int(q.toInt(1)), q.toString(2));
            forAccount(d.code, d.text, [&] {
                d.kin0 = q.toCurrency(3);
                d.kinL = q.toCurrency(4);
                d.kinR = q.toCurrency(5);
            });
            d.Cnt = q.toInt(6);
        }
    }
    Description& row(const QString& code, int flgC, const QString& text) { return at(indexOf(code, flgC, text)); }
    // The position of the row (made when missing), which stays its own while the object lives.
    int indexOf(const QString& code, int flgC, const QString& text)
    {
        const QString key = code + QChar(0x1f) + QString::number(flgC) + QChar(0x1f) + text;
        auto it = byKey_.constFind(key);
        if (it != byKey_.constEnd()) return *it;
        byKey_.insert(key, int(rows_.size()));
        rows_.push_back({code, flgC, text, {}, {}, {}, 0});
        return int(rows_.size()) - 1;
    }
    Description& at(int i) { return rows_[std::size_t(i)]; }
    // kin1 and kin2 completed, every amount a number.
    void write(Database& www)
    {
        if (!www.tableExists(QStringLiteral("WTBL7"))) return;
        www.exec(QStringLiteral("DELETE FROM WTBL7"));
        const QString sql = QStringLiteral(
            "INSERT INTO WTBL7 (code, FlgC, tekiyoumei, kin0, kinL, kinR, kin1, kin2, Cnt) "
            "VALUES (?,?,?,?,?,?,?,?,?)");
        pel::db::Statement st(www, sql);
        for (const Description& d : rows_) {
            const Currency kin1 = forAccount(d.code, d.text, [&] {
                return d.FlgC == 1 ? d.kin0 + d.kinR - d.kinL : d.kin0 + d.kinL - d.kinR;
            });
            st.bind(1, d.code).bind(2, d.FlgC).bind(3, d.text).bind(4, QVariant::fromValue(d.kin0));
            st.bind(5, QVariant::fromValue(d.kinL)).bind(6, QVariant::fromValue(d.kinR));
            st.bind(7, QVariant::fromValue(kin1)).bind(8, QVariant::fromValue(kin1 - d.kin0)).bind(9, d.Cnt);
            st.exec();
        }
        www.tableChanged(QStringLiteral("WTBL7"));
    }

private:
    std::vector<Description> rows_;
    QHash<QString, int> byKey_;
};

// The descriptions lines are counted under, each text once: a line's tekiyou1 is looked up once
// per journal line, and the description rows are then found by account row and text number.
class DescriptionTexts {
public:
    // The number of the description tekiyou1 is counted under.
    int of(const QString& tekiyou1)
    {
        const auto it = byTekiyou_.constFind(tekiyou1);
        if (it != byTekiyou_.constEnd()) return *it;
        const QString text = descriptionOf(tekiyou1);
        auto t = byText_.constFind(text);
        if (t == byText_.constEnd()) {
            t = byText_.insert(text, int(texts_.size()));
            texts_.push_back(text);
        }
        byTekiyou_.insert(tekiyou1, *t);
        return *t;
    }
    const QString& text(int i) const { return texts_[std::size_t(i)]; }

private:
    QHash<QString, int> byTekiyou_;
    QHash<QString, int> byText_;
    std::vector<QString> texts_;
};

// ---- the journal ---------------------------------------------------------------------------------

using Line = JournalLine;

// Reads the lines of a work journal that may count, in key order, and hands each to fn.
template <typename Fn>
void forEachLine(Database& www, const QString& table, const PostingOptions& o, Fn fn)
{
    const QString filter = o.naitoriF ? QStringLiteral("FlgT>0 AND (FlgW=0 OR FlgW IS NULL)")
                                      : QStringLiteral("FlgT>0");
    EngineProgressSink sink(o.progress);
    pel::core::JournalCondition lines(filter);
    lines.columns = pel::core::postingColumns();
    pel::core::forEachJournalLine(www, table, lines, fn, sink.get());
}

// What posting looks up for a line: its accounts, sub-accounts and description rows. The rows of
// one journal line in a total's work journal (a shared line once per member) come one after the
// other with the same codes and text, so the lookups are kept for the next line and made again
// only when something differs.
struct LineLookup {
    QString Lcode, Rcode, LHcode, RHcode, tekiyou1;
    bool valid = false;
    Account* dr = nullptr;
    Account* cr = nullptr;
    SubAccount* drSub = nullptr;
    SubAccount* crSub = nullptr;
    FundCodeLines drFund, crFund;  // the fund lines carrying the two codes
    int text = -1;                 // the description counted under (DescriptionTexts), -1: none kept
    int drText = -1, crText = -1;  // the description rows of the two sides (-1: none)

    bool matches(const JournalLine& l) const
    {
        return valid && l.Lcode == Lcode && l.Rcode == Rcode && l.LHcode == LHcode && l.RHcode == RHcode
               && l.tekiyou1 == tekiyou1;
    }
};

// Unsettled and adjusting lines left out by the period choices.
bool leftOut(const Line& l, const PostingOptions& o)
{
    return (o.MikessaiFlg == 1 && l.FlgV == 1) || (o.SeiriMode == 1 && l.FlgU == 1);
}

// A balance-sheet account with a link number settled against a fund account feeds the activity
// row of the same link number (the fund-flow row).
bool isFundLinked(const Account* a, const Account* other)
{
    return other && other->FlgG == role::FundAccount && a->FlgB == chart::StatementBalanceSheet
           && a->FlgH != 0;
}

}  // namespace

PostingResult postPeriodFrom(Database& www, const PostingOptions& o, const JournalFeed& feed)
{
    // The writes are one transaction, opened once the lines are posted: a feed that builds the
    // work journal as it goes writes it in a transaction of its own, not in a savepoint, which
    // would copy every page the load reuses into a statement journal.
    Chart chart(www);
    SubAccounts subs(www, chart);
    FundStatement fund(www);
    for (Account& a : chart.rows) a.fund = fund.index.linesOf(a.code);
    DescriptionTotals descriptions(www);
    const bool describe = o.bumonNo != 999 && o.descriptions;

    const QDate K = o.Kdate;
    const QDate S = o.Sdate;
    const QDate E = o.Edate;

    // Running sums of the accounts with mirror roles 2, 3, 4: opening, debits, credits.
    std::array<Currency, 5> P{}, D{}, C{};
    PostingResult result;

    LineLookup seen;
    // The description rows by account row and description number, without building the table's
    // key text.
    DescriptionTexts texts;
    IntKeyMap textRows;
    auto textRow = [&](const Account* a) {
        if (!describe || !a) return -1;
        const quint64 key = (quint64(quint32(chart.indexOf(a))) << 32) | quint32(seen.text);
        const int known = textRows.find(key);
        if (known >= 0) return known;
        const int i = descriptions.indexOf(a->code, a->FlgC, texts.text(seen.text));
        textRows.insert(key, i);
        return i;
    };
    feed([&](const Line& l) {
        if (l.hizuke < K || l.hizuke > E || leftOut(l, o)) return;
        const bool afterStart = l.hizuke >= S;
        const bool inPeriod = afterStart && (o.SeiriMode != 2 || l.FlgU == 1);
        if (!seen.matches(l)) {
            seen.Lcode = l.Lcode;
            seen.Rcode = l.Rcode;
            seen.LHcode = l.LHcode;
            seen.RHcode = l.RHcode;
            const int drRow = chart.indexOf(l.Lcode), crRow = chart.indexOf(l.Rcode);
            seen.dr = drRow < 0 ? nullptr : &chart.rows[std::size_t(drRow)];
            seen.cr = crRow < 0 ? nullptr : &chart.rows[std::size_t(crRow)];
            seen.drSub = seen.dr ? subs.find(drRow, l.LHcode) : nullptr;
            seen.crSub = seen.cr ? subs.find(crRow, l.RHcode) : nullptr;
            // A code that is not in the chart may still be a fund line's.
            seen.drFund = seen.dr ? seen.dr->fund : fund.index.linesOf(l.Lcode);
            seen.crFund = seen.cr ? seen.cr->fund : fund.index.linesOf(l.Rcode);
            if (l.tekiyou1 != seen.tekiyou1 || !seen.valid) seen.text = describe ? texts.of(l.tekiyou1) : -1;
            seen.tekiyou1 = l.tekiyou1;
            seen.drText = textRow(seen.dr);
            seen.crText = textRow(seen.cr);
            seen.valid = true;
        }
        Account* dr = seen.dr;
        Account* cr = seen.cr;

        auto postSideOf = [&](bool debit, Account* a, Account* other, SubAccount* s, Currency amt) {
            const bool matches = debit ? a->FlgC == 0 : a->FlgC == 1;
            const Currency signedAmt = matches ? amt : -amt;
            if (describe) {
                Description& d = descriptions.at(debit ? seen.drText : seen.crText);
                ++d.Cnt;
                if (afterStart)
                    (debit ? d.kinL : d.kinR) += amt;
                else
                    d.kin0 += signedAmt;
            }
            if (inPeriod)
                add(debit ? a->kari : a->kashi, amt);
            else
                add(a->zen, signedAmt);
            const int g = a->FlgG;
            if (g >= role::MirrorSource2 && g <= role::MirrorSource4
                && (!other || other->FlgG != g + 10)) {
                if (inPeriod)
                    (debit ? D : C)[std::size_t(g)] += amt;
                else
                    P[std::size_t(g)] += debit ? amt : -amt;
            }
            if (isFundLinked(a, other)) {
                if (Account* flow = chart.fundFlow(debit ? 0 : 1, a->FlgH)) {
                    if (inPeriod)
                        add(debit ? flow->kari : flow->kashi, amt);
                    else
                        add(flow->zen, amt);
                }
            }
            if (s) {
                if (inPeriod)
                    add(s->v[debit ? SKari : SKashi], amt);
                else
                    add(s->v[SZen], signedAmt);
            }
        };
        auto postSide = [&](bool debit, Account* a, Account* other, SubAccount* s, Currency amt) {
            if (!a) return;
            forAccount(a->code, a->name, [&] { postSideOf(debit, a, other, s, amt); });
        };
        postSide(true, dr, cr, seen.drSub, l.Lkingaku);
        postSide(false, cr, dr, seen.crSub, l.Rkingaku);

        // The fund statement.
        const FundRoute route = routeFundLine(fundAccountOf(dr, QString()), seen.drFund, fundAccountOf(cr, QString()),
                                              seen.crFund, l.Lkingaku, l.Rkingaku, fund.index);
        auto postLine = [&](bool debit, const FundTarget& t, Currency amt) {
            if (t.missing) result.invalidVouchers << invalidVoucherMessage(l.SNo, l.Sub_No);
            if (!t.posted()) return;
            LineAmounts& a = fund.amounts[std::size_t(t.line)];
            const FundLine& line = fund.index.lines()[std::size_t(t.line)];
            const bool paymentLine = line.FlgC == 0;
            forAccount(line.code, a.name, [&] {
                if (inPeriod)
                    add(debit ? a.kari : a.kashi, amt);
                else
                    add(a.zen, debit == paymentLine ? amt : -amt);
            });
        };
        postLine(true, route.debit, l.Lkingaku);
        postLine(false, route.credit, l.Rkingaku);
    });

    // The mirrored rows carry the role accounts' movement with debit and credit exchanged.
    for (Account& a : chart.rows) {
        if (a.FlgB != chart::StatementBalanceSheet || a.FlgG < role::MirrorTarget12
            || a.FlgG > role::MirrorTarget14)
            continue;
        const std::size_t g = std::size_t(a.FlgG - 10);
        forAccount(a.code, a.name, [&] {
            add(a.zen, P[g]);
            add(a.kari, C[g]);
            add(a.kashi, D[g]);
        });
    }
    // Sub-account balances of the accounts in the chart.
    for (SubAccount& s : subs.rows) {
        const Account* a = chart.find(s.kamoku_CD);
        if (!a) continue;
        forAccount(a->code, a->name, [&] {
            const Currency dr = value(s.v[SKari]), cr = value(s.v[SKashi]);
            const Currency zan = a->FlgC == 0 ? dr - cr : a->FlgC == 1 ? cr - dr : Currency();
            const Currency total = value(s.v[SZen]) + zan;
            s.v[SZan] = zan;
            s.v[SGoukei] = total;
            s.v[SSai] = total - value(s.v[SZen]);
        });
    }
    // The fund-balance lines: the opening, debits and credits of the fund groups 10 and 20.
    Currency F, Dr, Cr, O;
    for (const Account& a : chart.rows) {
        if (a.FlgH != fundlink::Funds && a.FlgH != fundlink::FundsNegative) continue;
        const int sign = a.FlgH == fundlink::Funds ? 1 : -1;
        forAccount(a.code, a.name, [&] {
            F += value(a.zen) * sign;
            O += value(a.kisyu) * sign;
            Dr += value(a.kari);
            Cr += value(a.kashi);
        });
    }
    for (std::size_t i = 0; i < fund.amounts.size(); ++i) {
        const QString& code = fund.index.lines()[i].code;
        if (code == chart::fundcode::ClosingFunds) {
            fund.amounts[i].zen = F;
            fund.amounts[i].kari = Dr;
            fund.amounts[i].kashi = Cr;
        } else if (code == chart::fundcode::OpeningFunds) {
            fund.amounts[i].zen = O;
        }
    }

    Transaction tx(www);
    chart.write(www);
    subs.write(www);
    fund.write(www);
    if (describe) descriptions.write(www);
    tx.commit();
    return result;
}

PostingResult postPeriod(Database& www, const PostingOptions& o)
{
    return postPeriodFrom(www, o, [&](const std::function<void(const JournalLine&)>& fn) {
        forEachLine(www, QStringLiteral("denpyou1"), o, fn);
    });
}

QDate priorYearEnd(const QDate& P, const QDate& Edate)
{
    const QDate next = Edate.addDays(1);
    const int Y = P.year() + (next.month() <= P.month() ? 1 : 0);
    const QDate day(Y, next.month(), next.day());
    if (!day.isValid()) return QDate(Y, 2, 28);
    return day.addDays(-1);
}

void postPriorYear(Database& www, const QDate& P, const QDate& M, const PostingOptions& o)
{
    Transaction tx(www);
    Chart chart(www);
    // The prior-year column starts empty except on the 112 rows, which keep their figure.
    for (Account& a : chart.rows)
        if (a.FlgG != role::CarryPreviousYear) a.prior.reset();

    const QDate from = P;
    const QDate to = M;
    forEachLine(www, QStringLiteral("denpyou1B"), o, [&](const Line& l) {
        if (l.hizuke < from || l.hizuke > to || leftOut(l, o)) return;
        Account* dr = chart.find(l.Lcode);
        Account* cr = chart.find(l.Rcode);
        auto postSide = [&](bool debit, Account* a, Account* other, Currency amt) {
            if (!a) return;
            forAccount(a->code, a->name, [&] {
                const bool matches = debit ? a->FlgC == 0 : a->FlgC == 1;
                add(a->prior, matches ? amt : -amt);
                // The fund-flow rows take the prior year as they take the current one.
                if (isFundLinked(a, other))
                    if (Account* flow = chart.fundFlow(debit ? 0 : 1, a->FlgH)) add(flow->prior, amt);
            });
        };
        postSide(true, dr, cr, l.Lkingaku);
        postSide(false, cr, dr, l.Rkingaku);
    });

    // Activity section 3: r since the last total of level 4 to 8, s since the start.
    Currency r, s;
    for (Account& a : chart.rows) {
        if (a.FlgB != chart::StatementSection3) continue;
        if (a.FlgA == chart::LevelPosting && a.prior && *a.prior > Currency()) {
            forAccount(a.code, a.name, [&] {
                r += *a.prior;
                s += *a.prior;
            });
        }
        if (a.FlgA == chart::LevelTotal7) a.prior = s;
        if (a.FlgA == chart::LevelBlockTotal) a.prior = r;
        if (a.FlgA >= chart::LevelBlockTotal && a.FlgA <= chart::LevelTotal8) r = Currency();
    }
    // Pairs: a 31 (41) row takes the figure of the nearest 30 (40) row below it.
    Currency carried;
    for (const auto& [source, target] : {std::pair{role::PairSource30, role::PairTarget31},
                                         std::pair{role::PairSource40, role::PairTarget41}}) {
        for (auto it = chart.rows.rbegin(); it != chart.rows.rend(); ++it) {
            if (it->FlgG == source) carried = value(it->prior);
            if (it->FlgG == target) it->prior = carried;
        }
    }
    chart.write(www);
    tx.commit();
}

QString invalidVouchersText(const QStringList& messages)
{
    constexpr int kShown = 20;
    QStringList lines = messages.mid(0, kShown);
    if (messages.size() > kShown)
        lines << QStringLiteral("ほか%1件").arg(messages.size() - kShown);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace pel::engine
