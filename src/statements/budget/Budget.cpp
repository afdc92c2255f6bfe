#include "statements/budget/Budget.h"

#include "engine/Calc5.h"
#include "engine/EngineError.h"
#include "engine/MoneyCell.h"
#include "engine/WorkChart.h"
#include "masters/chart/ChartFlags.h"
#include "platform/db/Database.h"

#include <QHash>

#include <cstdint>
#include <string>
#include <vector>

namespace pel::budget {

using pel::chart::flagText;
using pel::db::Currency;
using pel::db::Database;
using pel::db::DbError;
using pel::db::Params;
using pel::db::Query;
using pel::db::Transaction;
using pel::engine::Money;

namespace {

constexpr int kColumns = 11;
enum Column { Initial = 0, Budget = 6, Previous = 7, Change = 8, Next = 9, Change2 = 10 };

const QString kClosingFunds = QStringLiteral("#0020");

QString tableOf(BudgetChart chart)
{
    return chart == BudgetChart::Funds ? QStringLiteral("Mkamoku2") : QStringLiteral("Mkamoku");
}

QString keyOf(BudgetChart chart)
{
    return chart == BudgetChart::Funds ? QStringLiteral("SNo") : QStringLiteral("code");
}

QString quoted(const QStringList& names, const QString& suffix = {})
{
    QStringList q;
    for (const QString& n : names) q << Database::quoteIdent(n) + suffix;
    return q.join(QLatin1Char(','));
}

QString money(const QString& column)
{
    return QStringLiteral("COALESCE(%1,0)").arg(Database::quoteIdent(column));
}

// 予算 by the revision rule: 当初予算 plus the ticked revisions, empty read as 0.
QString budgetExpression(const Ticks& ticks)
{
    QString budget = money(QStringLiteral("当初予算"));
    const QStringList revisions{"補正額１", "補正額２", "補正額３", "補正額４"};
    for (int n = 0; n < 4; ++n)
        if (ticks[std::size_t(n)]) budget += QStringLiteral(" + ") + money(revisions[n]);
    return budget;
}

// The budget arithmetic done in SQL adds floating amounts: a result the currency cannot hold
// would be stored as it is and wrap around where it is read. Refused before the update, naming
// the first row it would hit.
void checkInRange(Database& aaa, const QString& table, const QString& expression, const QString& where,
                  const QVariantList& params)
{
    const QList<QVariantList> hit = aaa.rows(
        QStringLiteral("SELECT code, \"科目名\" FROM %1%2 AND NOT ABS(%3) <= %4 LIMIT 1")
            .arg(table, where, expression, QString::number(pel::db::Currency::MaxYen)),
        Params(params));
    if (!hit.isEmpty())
        throw pel::db::MoneyOverflow(pel::engine::accountOutOfRangeMessage(hit.first()[0].toString(),
                                                                           hit.first()[1].toString()));
}

// The figures of both budget charts written out for a comparison: every row of Mkamoku and
// Mkamoku2 in row order, every column by value, a number and an empty amount (NULL counts as 0)
// alike, so that a value stored again as it was, or an empty amount filled with 0, changes
// nothing. Kept as the bytes themselves: comparing them costs less than hashing them.
std::string budgetFigures(Database& aaa)
{
    std::string out;
    auto put = [&out](const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); };
    for (const char* t : {"Mkamoku", "Mkamoku2"}) {
        const QString table = QString::fromLatin1(t);
        if (!aaa.tableExists(table)) continue;
        Query q = aaa.query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(Database::quoteIdent(table)));
        const int n = q.columnCount();
        while (q.next()) {
            for (int i = 0; i < n; ++i) {
                switch (q.stored(i)) {
                case Query::Stored::Null:
                case Query::Stored::Integer:
                case Query::Stored::Real: {
                    const double v = q.toDouble(i) + 0.0;  // -0.0 and 0.0 alike
                    out += 'n';
                    put(&v, sizeof v);
                    break;
                }
                case Query::Stored::Text:
                case Query::Stored::Blob: {
                    const std::string_view b = q.utf8(i);
                    const std::uint64_t size = b.size();
                    out += 't';
                    put(&size, sizeof size);
                    out += b;
                    break;
                }
                }
            }
            out += '\n';
        }
        out += '|';
    }
    return out;
}

// A recalculation that finds every figure as stored must leave the year's file, and its change
// mark, exactly as they were (a budget only looked at; another clerk's totals of the year stay
// current). Every write of the budget's work therefore touches only the rows whose value it
// changes, an empty amount and 0 counting alike, and counts them: with none written the work is
// rolled back. (The zero fill counts only the amounts it clears that were not 0: turning an
// empty amount into 0, or 0 into an empty one, changes no figure.)
// Where the work may write a row and later put it back as it was, rows written prove nothing:
// there the figures are compared as they stood before the work and after it.
// The section numbers (FlgK, FlgL) are no figures: written alone they are kept only when the outer
// level keeps them (Keep::FiguresAndSections, a command the clerk ran), never when the budget was
// only looked at.
enum class Decide { ByRowsWritten, ByFigures };

int keptDepth = 0;          // the levels of keptIfChanged now running (one thread: the screens')
qint64 figuresWritten = 0;  // rows written with a changed value since the outer level began
qint64 sectionsWritten = 0; // rows whose section numbers changed since the outer level began
Keep outerKeep = Keep::FiguresAndSections;  // what the outer level keeps

void written(int rows)
{
    figuresWritten += rows;
}

void sectionsNumbered(int rows)
{
    sectionsWritten += rows;
}

// True (in SQL) when the stored `column` differs from `value`, an empty amount and 0 alike.
QString differs(const QString& column, const QString& value)
{
    return QStringLiteral("COALESCE(%1,0) IS NOT COALESCE(%2,0)").arg(column, value);
}

// Runs work in one transaction on the data folder and keeps it only when a figure of the budget
// changed (or, with Keep::FiguresAndSections, a section number). A recalculation run inside
// another is decided by the outer one: its own `keep` and `how` are not asked.
template <typename Fn>
void keptIfChanged(Database& aaa, Fn work, Decide how = Decide::ByRowsWritten, Keep keep = Keep::FiguresAndSections)
{
    Transaction tx(aaa);
    if (keptDepth > 0) {
        work();
        tx.commit();
        return;
    }
    ++keptDepth;
    struct Leave {
        ~Leave() { --keptDepth; }
    } leave;
    figuresWritten = 0;
    sectionsWritten = 0;
    outerKeep = keep;
    const std::string before = how == Decide::ByFigures ? budgetFigures(aaa) : std::string();
    work();
    const bool figures = figuresWritten > 0 && (how == Decide::ByRowsWritten || budgetFigures(aaa) != before);
    const bool sections = outerKeep == Keep::FiguresAndSections && sectionsWritten > 0;
    if (figures || sections) tx.commit();
    else tx.rollback();
}

// Runs work as keptIfChanged does; a database failure rolls it back and is told in the budget's
// words.
template <typename Fn>
void guarded(Database& aaa, Fn work, Decide how = Decide::ByRowsWritten, Keep keep = Keep::FiguresAndSections)
{
    try {
        keptIfChanged(aaa, work, how, keep);
    } catch (const DbError& e) {
        throw pel::engine::EngineError(budgetFailureMessage(e.message()));
    }
}

struct Row {
    QVariant key;
    QString code, name, FlgA, FlgC, FlgE;
    std::array<Money, kColumns> v, v0;
};

using Sums = std::array<Currency, kColumns>;

Currency valueOf(const Row& r, int c)
{
    return pel::engine::value(r.v[std::size_t(c)]);
}

// A total that leaves the currency's range stops the recalculation naming the row added last.
void addTo(Sums& s, const Row& r, bool negate)
{
    pel::engine::forAccount(r.code, r.name, [&] {
        for (int c = 0; c < kColumns; ++c) s[std::size_t(c)] += negate ? -valueOf(r, c) : valueOf(r, c);
    });
}

// A total is stored with 0 as empty.
void store(Row& r, const Sums& s, bool negate)
{
    for (int c = 0; c < kColumns; ++c) {
        const Currency x = negate ? -s[std::size_t(c)] : s[std::size_t(c)];
        r.v[std::size_t(c)] = x == Currency() ? Money() : Money(x);
    }
}

std::vector<Row> loadRows(Database& aaa, BudgetChart chart, int bumon)
{
    std::vector<Row> rows;
    Query q = aaa.query(QStringLiteral("SELECT %1, code, FlgA, FlgC, FlgE, %2, \"科目名\" FROM %3 WHERE B_ID=? AND FlgB=2 ORDER BY %1")
                            .arg(keyOf(chart), quoted(rollUpColumns()), tableOf(chart)),
                        {bumon});
    while (q.next()) {
        Row r;
        r.key = q.value(0);
        r.code = q.toString(1);
        r.FlgA = flagText(q.value(2));
        r.FlgC = flagText(q.value(3));
        r.FlgE = flagText(q.value(4));
        r.name = q.toString(5 + kColumns);
        pel::engine::forAccount(r.code, r.name, [&] {
            for (int c = 0; c < kColumns; ++c) r.v[std::size_t(c)] = pel::engine::moneyAt(q, 5 + c);
        });
        r.v0 = r.v;
        rows.push_back(std::move(r));
    }
    return rows;
}

// A row's figures as loaded, an empty amount and 0 alike.
bool sameFigures(const Row& r)
{
    for (int c = 0; c < kColumns; ++c)
        if (pel::engine::value(r.v[std::size_t(c)]) != pel::engine::value(r.v0[std::size_t(c)])) return false;
    return true;
}

void writeRows(Database& aaa, BudgetChart chart, int bumon, const std::vector<Row>& rows)
{
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE B_ID=? AND %3=?")
                            .arg(tableOf(chart), quoted(rollUpColumns(), QStringLiteral("=?")), keyOf(chart));
    for (const Row& r : rows) {
        if (sameFigures(r)) continue;
        QVariantList p;
        for (const Money& m : r.v) p << pel::engine::param(m);
        p << bumon << r.key;
        written(aaa.exec(sql, Params(p)));
    }
    aaa.tableChanged(tableOf(chart));
}

bool debitSide(const Row& r)
{
    return r.FlgC == QLatin1String("0");
}

void levelOnePass(std::vector<Row>& rows)
{
    Sums acc{};
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (pel::chart::compareFlagText(it->FlgA, QStringLiteral("1")) > 0) {
            acc = {};
        } else if (it->FlgA == QLatin1String("1")) {
            store(*it, acc, debitSide(*it));
            acc = {};
        } else if (it->FlgA == QLatin1String("0") && it->FlgE == QLatin1String("1")) {
            addTo(acc, *it, debitSide(*it));
        }
    }
}

void carryForwardPass(std::vector<Row>& rows)
{
    Sums acc{};
    for (const Row& r : rows) {
        if (r.code == kClosingFunds || r.FlgA != QLatin1String("0")) continue;
        if (r.FlgC == QLatin1String("1")) addTo(acc, r, false);
        else if (r.FlgC == QLatin1String("0")) addTo(acc, r, true);
    }
    for (Row& r : rows)
        if (r.code == kClosingFunds) {
            for (int c = 0; c < kColumns; ++c) r.v[std::size_t(c)] = acc[std::size_t(c)];
            break;
        }
}

void majorPass(std::vector<Row>& rows)
{
    Sums acc2{}, acc3{};
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const QString& a = it->FlgA;
        if (a != QLatin1String("9") && pel::chart::compareFlagText(a, QStringLiteral("3")) > 0) {
            acc2 = acc3 = {};
        } else if (a == QLatin1String("3")) {
            store(*it, acc3, debitSide(*it));
            acc2 = acc3 = {};
        } else if (a == QLatin1String("2")) {
            store(*it, acc2, debitSide(*it));
            acc2 = {};
        } else if (a == QLatin1String("0")) {
            addTo(acc2, *it, debitSide(*it));
            addTo(acc3, *it, debitSide(*it));
        }
    }
}

void sectionPass(std::vector<Row>& rows)
{
    Sums acc{};
    for (Row& r : rows) {
        if (r.FlgA == QLatin1String("4")) {
            store(r, acc, debitSide(r));
            acc = {};
        } else if (r.FlgA == QLatin1String("8")) {
            acc = {};
        } else if (r.FlgA == QLatin1String("0")) {
            addTo(acc, r, debitSide(r));
        }
    }
}

void balancePass(std::vector<Row>& rows)
{
    Sums a6{}, a7{}, a8{};
    for (Row& r : rows) {
        if (r.FlgA == QLatin1String("8")) {
            store(r, a8, false);
            a7 = a6 = {};
        } else if (r.FlgA == QLatin1String("7")) {
            store(r, a7, false);
            a6 = {};
        } else if (r.FlgA == QLatin1String("6")) {
            store(r, a6, false);
            a6 = {};
        } else if (r.FlgA == QLatin1String("0") || r.FlgA == QLatin1String("10")) {
            for (Sums* s : {&a6, &a7, &a8}) addTo(*s, r, debitSide(r));
        }
    }
}

const QStringList& zeroFillColumns()
{
    static const QStringList c{"当初予算", "補正額１", "補正額２", "補正額３", "補正額４", "補正額５", "予算",
                               "前年度予算", "予算増減額", "期首繰越", "前残高", "借方", "貸方", "残高",
                               "残高合計", "差異", "比", "次年度予算", "予算増減額２"};
    return c;
}

}  // namespace

const QStringList& rollUpColumns()
{
    static const QStringList c{"当初予算", "補正額１", "補正額２", "補正額３", "補正額４", "補正額５",
                               "予算", "前年度予算", "予算増減額", "次年度予算", "予算増減額２"};
    return c;
}

Ticks budgetTicks(Database& aaa)
{
    Ticks t{true, true, true, true};
    const QList<QVariantList> rows = aaa.rows(QStringLiteral("SELECT chk1, chk2, chk3, chk4 FROM Head LIMIT 1"));
    if (rows.isEmpty()) return t;
    for (int i = 0; i < 4; ++i) {
        const QVariant v = rows.first()[i];
        t[std::size_t(i)] = v.isNull() || v.toInt() != 0;
    }
    return t;
}

QString budgetFailureMessage(const QString& databaseMessage)
{
    return QStringLiteral("予算の計算ができませんでした。変更は取り消されました。\n") + databaseMessage;
}

void applyBudgetCorrections(Database& aaa, const Ticks& ticks)
{
    const QString budget = budgetExpression(ticks);
    keptIfChanged(aaa, [&] {
        for (const char* t : {"Mkamoku", "Mkamoku2"}) {
            const QString table = QString::fromLatin1(t);
            const QString where = QStringLiteral(" WHERE B_ID>=0 AND B_ID<999 AND FlgB=2");
            checkInRange(aaa, table, budget, where, {});
            checkInRange(aaa, table, QStringLiteral("%1 - %2").arg(budget, money("前年度予算")), where, {});
            checkInRange(aaa, table, QStringLiteral("%1 - %2").arg(money("次年度予算"), budget), where, {});
            const auto set = [&](const QString& column, const QString& value) {
                const QString stored = QStringLiteral("NULLIF(ROUND(%1, 4), 0)").arg(value);
                written(aaa.exec(QStringLiteral("UPDATE %1 SET %2=%3").arg(table, Database::quoteIdent(column), stored) +
                                 where + QStringLiteral(" AND ") + differs(Database::quoteIdent(column), stored)));
            };
            set(QStringLiteral("予算"), budget);
            set(QStringLiteral("予算増減額"), QStringLiteral("%1 - %2").arg(money("予算"), money("前年度予算")));
            set(QStringLiteral("予算増減額２"), QStringLiteral("%1 - %2").arg(money("次年度予算"), money("予算")));
            aaa.tableChanged(table);
        }
    });
}

void zeroFillBudget(Database& aaa)
{
    // Only the rows the fill or the clearing changes are written. Turning an empty amount into 0,
    // or a 0 into an empty one, changes no figure; clearing an amount that is not 0 does, and is
    // counted as a figure written.
    QStringList fill, clear, empty, filled, figures;
    for (const QString& c : zeroFillColumns()) {
        fill << Database::quoteIdent(c) + QStringLiteral("=") + money(c);
        clear << Database::quoteIdent(c) + QStringLiteral("=NULL");
        empty << Database::quoteIdent(c) + QStringLiteral(" IS NULL");
        filled << Database::quoteIdent(c) + QStringLiteral(" IS NOT NULL");
        figures << Database::quoteIdent(c) + QStringLiteral("<>0");
    }
    const QString cleared = QStringLiteral(" WHERE (FlgA IS NULL OR FlgA IN (9, 10)) AND (%1)");
    Transaction tx(aaa);
    for (const char* t : {"Mkamoku", "Mkamoku2"}) {
        const QString table = QString::fromLatin1(t);
        aaa.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, fill.join(','), empty.join(" OR ")));
        written(aaa.exec(QStringLiteral("UPDATE %1 SET %2").arg(table, clear.join(',')) +
                         cleared.arg(figures.join(" OR "))));
        aaa.exec(QStringLiteral("UPDATE %1 SET %2").arg(table, clear.join(',')) + cleared.arg(filled.join(" OR ")));
        aaa.tableChanged(table);
    }
    tx.commit();
}

void numberBudgetSections(Database& aaa, int bumon)
{
    auto headings = [&](int level) {
        QStringList codes;
        Query q = aaa.query(QStringLiteral("SELECT code FROM Mkamoku WHERE B_ID=? AND FlgB=2 AND FlgA=? ORDER BY code"),
                            {bumon, level});
        while (q.next()) codes << q.toString(0);
        return pel::engine::sectionRanges(codes);
    };
    const auto sections = headings(pel::chart::LevelSectionHeading);
    const auto subsections = headings(pel::chart::LevelSubsectionHeading);
    Transaction tx(aaa);
    // Each row is written once, and only when its number changes: the closing rows of the
    // subsections (FlgA 10) keep 1 whichever subsection they lie in.
    for (std::size_t i = 0; i < sections.size(); ++i)
        sectionsNumbered(aaa.exec(QStringLiteral("UPDATE Mkamoku SET FlgK=?1 WHERE B_ID=?2 AND code>=?3 AND code<=?4 AND ") +
                             differs(QStringLiteral("FlgK"), QStringLiteral("?1")),
                         {int(i + 1), bumon, sections[i].from, sections[i].to}));
    for (std::size_t i = 0; i < subsections.size(); ++i)
        sectionsNumbered(aaa.exec(QStringLiteral("UPDATE Mkamoku SET FlgL=?1 WHERE B_ID=?2 AND code>=?3 AND code<=?4 AND "
                                        "NOT COALESCE(FlgA=10 AND FlgB=2, 0) AND ") +
                             differs(QStringLiteral("FlgL"), QStringLiteral("?1")),
                         {i % 2 == 0 ? 1 : 2, bumon, subsections[i].from, subsections[i].to}));
    sectionsNumbered(aaa.exec(QStringLiteral("UPDATE Mkamoku SET FlgL=1 WHERE B_ID=? AND FlgA=10 AND FlgB=2 AND ") +
                         differs(QStringLiteral("FlgL"), QStringLiteral("1")),
                     {bumon}));
    aaa.tableChanged(QStringLiteral("Mkamoku"));
    tx.commit();
}

void recalcBudget(Database& aaa, int bumon, BudgetChart chart, const Ticks& ticks, Keep keep)
{
    guarded(
        aaa, [&] {
        applyBudgetCorrections(aaa, ticks);
        std::vector<Row> rows = loadRows(aaa, chart, bumon);
        levelOnePass(rows);
        if (chart == BudgetChart::Funds) carryForwardPass(rows);
        majorPass(rows);
        sectionPass(rows);
        balancePass(rows);
        writeRows(aaa, chart, bumon, rows);
        zeroFillBudget(aaa);
        numberBudgetSections(aaa, bumon);
    },
        Decide::ByRowsWritten, keep);
}

QStringList sumCorporationBudget(Database& aaa, Database& www, int bumon, const Ticks& ticks, Keep keep)
{
    static const QStringList copied{"当初予算", "補正額１", "補正額２", "補正額３", "補正額４", "補正額５",
                                    "予算", "次年度予算", "前年度予算", "予算増減額"};
    QStringList messages;
    guarded(aaa, [&] {
        pel::engine::copyDepartmentCopies(aaa, www);
        pel::engine::sumDepartmentCopies(www);
        for (BudgetChart chart : {BudgetChart::Activity, BudgetChart::Funds}) {
            const QString table = tableOf(chart), key = keyOf(chart);
            QHash<QString, QVariantList> sums;
            Query q = www.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE B_ID=0 AND FlgB=2")
                                    .arg(key, quoted(copied), table));
            while (q.next()) {
                QVariantList v;
                for (int c = 0; c < copied.size(); ++c) v << QVariant::fromValue(q.toCurrency(1 + c));
                sums.insert(q.value(0).toString(), v);
            }
            QStringList own;
            Query d = aaa.query(QStringLiteral("SELECT %1 FROM %2 WHERE B_ID=? AND FlgB=2").arg(key, table), {bumon});
            while (d.next()) own << d.value(0).toString();
            bool differ = own.size() != sums.size();
            QStringList sets, changed;
            for (int c = 0; c < copied.size(); ++c) {
                const QString column = Database::quoteIdent(copied[c]), param = QStringLiteral("?%1").arg(c + 1);
                sets << column + QLatin1Char('=') + param;
                changed << differs(column, param);
            }
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE B_ID=?%3 AND %4=?%5 AND (%6)")
                                    .arg(table, sets.join(','), QString::number(copied.size() + 1), key,
                                         QString::number(copied.size() + 2), changed.join(QStringLiteral(" OR ")));
            for (const QString& k : own) {
                const auto it = sums.constFind(k);
                if (it == sums.constEnd()) {
                    differ = true;
                    continue;
                }
                QVariantList p = *it;
                p << bumon << (chart == BudgetChart::Funds ? QVariant(k.toInt()) : QVariant(k));
                written(aaa.exec(sql, Params(p)));
            }
            aaa.tableChanged(table);
            if (differ) messages << kChartsDifferMessage;
        }
        recalcBudget(aaa, bumon, BudgetChart::Funds, ticks);
        recalcBudget(aaa, bumon, BudgetChart::Activity, ticks);
    }, Decide::ByFigures, keep);  // the members' sums land on the headings before the recalculation works them out again
    return messages;
}

void reviseBudgetRow(Database& aaa, BudgetChart chart, int bumon, const QVariant& key, bool nextYear,
                     const Ticks& ticks)
{
    const QString where = QStringLiteral(" WHERE B_ID=? AND %1=?").arg(keyOf(chart));
    const QString table = tableOf(chart);
    Transaction tx(aaa);
    const QString budget = budgetExpression(ticks);
    if (nextYear) {
        checkInRange(aaa, table, QStringLiteral("%1 - %2").arg(money("次年度予算"), money("予算")), where, {bumon, key});
    } else {
        checkInRange(aaa, table, budget, where, {bumon, key});
        checkInRange(aaa, table, QStringLiteral("%1 - %2").arg(budget, money("前年度予算")), where, {bumon, key});
    }
    if (nextYear) {
        aaa.exec(QStringLiteral("UPDATE %1 SET \"予算増減額２\"=NULLIF(ROUND(%2 - %3, 4), 0)")
                         .arg(table, money("次年度予算"), money("予算")) + where,
                 {bumon, key});
    } else {
        aaa.exec(QStringLiteral("UPDATE %1 SET \"予算\"=NULLIF(ROUND(%2, 4), 0)").arg(table, budgetExpression(ticks)) + where,
                 {bumon, key});
        aaa.exec(QStringLiteral("UPDATE %1 SET \"予算増減額\"=NULLIF(ROUND(%2 - %3, 4), 0)")
                         .arg(table, money("予算"), money("前年度予算")) + where,
                 {bumon, key});
    }
    aaa.tableChanged(table);
    tx.commit();
}

BudgetTotals budgetTotals(Database& aaa, int bumon, BudgetChart chart)
{
    BudgetTotals t;
    Query q = aaa.query(QStringLiteral("SELECT FlgA, FlgC, FlgG, \"予算\", \"次年度予算\" FROM %1 WHERE B_ID=? AND FlgB=2")
                            .arg(tableOf(chart)),
                        {bumon});
    while (q.next()) {
        const QString a = flagText(q.value(0)), c = flagText(q.value(1)), g = flagText(q.value(2));
        Currency now = q.toCurrency(3), next = q.toCurrency(4);
        if (a == QLatin1String("0")) {
            if (g == QLatin1String("119")) {
                now = -now;
                next = -next;
            }
            if (c == QLatin1String("0")) {
                t.debit += now;
                t.nextDebit += next;
            } else if (c == QLatin1String("1")) {
                t.credit += now;
                t.nextCredit += next;
            }
        }
        if (g == QLatin1String("111")) {
            t.debit += q.toCurrency(3);
            t.nextDebit += q.toCurrency(4);
        }
    }
    return t;
}

bool budgetCellEditable(int tab, const QString& FlgA, const QString& code, const QString& column,
                        bool inputDepartment, bool locked)
{
    static const QStringList readOnly{"予算", "予算増減額", "予算増減額２", "code", "科目名"};
    const bool current = tab == 1 || tab == 2;
    if (readOnly.contains(column)) return false;
    if (!current && column == QStringLiteral("当初予算")) return false;
    bool editable = FlgA == QLatin1String("0");
    if (tab == 2) {
        editable = editable && code != kClosingFunds;
        if (column == QStringLiteral("注記")) editable = true;
        if (!inputDepartment) editable = false;
    } else {
        if (!inputDepartment) editable = false;
        if (column == (current ? QStringLiteral("注記") : QStringLiteral("注記２"))) editable = true;
    }
    if (locked) editable = false;
    return editable;
}

void copyThisYearToNext(Database& aaa, BudgetChart chart, int bumon)
{
    aaa.exec(QStringLiteral("UPDATE %1 SET \"次年度予算\"=\"予算\" WHERE B_ID=? AND FlgB=2").arg(tableOf(chart)),
             {bumon});
    aaa.tableChanged(tableOf(chart));
}

void copyActivityToFunds(Database& aaa, int bumon, bool nextYear, bool withNotes, const Ticks& ticks)
{
    QStringList columns = nextYear ? QStringList{"次年度予算"}
                                   : QStringList{"当初予算", "補正額１", "補正額２", "補正額３", "補正額４",
                                                 "補正額５", "前年度予算"};
    if (withNotes) columns << (nextYear ? QStringLiteral("注記２") : QStringLiteral("注記"));
    QStringList sets, changed;
    for (const QString& c : columns) {
        const QString column = Database::quoteIdent(c);
        const QString value = QStringLiteral("(SELECT a.%1 FROM Mkamoku a WHERE a.B_ID=Mkamoku2.B_ID AND a.FlgB=2 AND "
                                             "a.code=Mkamoku2.code)")
                                  .arg(column);
        sets << column + QLatin1Char('=') + value;
        changed << differs(column, value);
    }
    guarded(aaa, [&] {
        // The payment line of a code takes the values; a receipt line only when the code has no
        // payment line. Activity accounts without a funds line are left out.
        written(aaa.exec(QStringLiteral(
                     "UPDATE Mkamoku2 SET %1 WHERE B_ID=? AND FlgB=2 AND code IS NOT NULL AND code<>'' "
                     "AND EXISTS (SELECT 1 FROM Mkamoku a WHERE a.B_ID=Mkamoku2.B_ID AND a.FlgB=2 AND a.code=Mkamoku2.code) "
                     "AND SNo=(SELECT m.SNo FROM Mkamoku2 m WHERE m.B_ID=Mkamoku2.B_ID AND m.code=Mkamoku2.code "
                     "AND m.FlgC IN (0, 1) ORDER BY m.FlgC, m.SNo LIMIT 1) AND (%2)")
                     .arg(sets.join(','), changed.join(QStringLiteral(" OR "))),
                 {bumon}));
        aaa.tableChanged(QStringLiteral("Mkamoku2"));
        recalcBudget(aaa, bumon, BudgetChart::Funds, ticks);
    });
}

}  // namespace pel::budget
