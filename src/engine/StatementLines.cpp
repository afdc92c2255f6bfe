/*
 * Rolls up the work chart (kamoku) and the fund statement lines (kamoku2) into their total rows,
 * and derives each row's balance, closing balance, differences and percentages; it also builds SQL
 * row sources that show a table with carry rows added or signs flipped. computeStatementLines
 * reads both tables into Row values and runs the total passes in a fixed order. It then derives
 * the per-row figures and writes every row back with one prepared UPDATE per table, all in one
 * transaction. completeStatementLines then fills empty money cells with 0 and blanks the heading
 * rows.
 */
#include "engine/StatementLines.h"

#include "engine/MoneyCell.h"

#include "masters/chart/ChartFlags.h"
#include "masters/chart/LabelStrip.h"
#include "platform/db/Database.h"

#include <array>
#include <optional>
#include <vector>

namespace pel::engine {

// A subquery of every row of table, followed by one extra row for each FlgG 110 row not already
// named for the carry-forward balance. The extra row copies the other columns, appends a space to
// code, takes that name, FlgA 0 and NULL FlgG/FlgH, while its source row shows FlgA 1. For
// example, code '12000' yields '12000' (FlgA 1) and '12000 '.
QString balanceSheetRows(db::Database& www, const QString& table)
{
    // A chart that already names its carry-forward account after the line keeps it as it is.
    static const QString kCarried =
        QStringLiteral("FlgG = 110 AND COALESCE(\"科目名\", '') NOT LIKE '%翌年度繰越収支差額%'");
    QStringList own, carried;
    // The column lists come from the table's own fields, one entry per field, so both SELECTs of
    // the UNION ALL line up column for column.
    for (const auto& f : www.fields(table)) {
        const QString q = db::Database::quoteIdent(f.name);
        if (f.name.compare(QStringLiteral("code"), Qt::CaseInsensitive) == 0) {
            own << q;
            carried << q + QStringLiteral(" || ' ' AS ") + q;
        } else if (f.name == QStringLiteral("科目名")) {
            own << q;
            carried << QStringLiteral("'翌年度繰越収支差額' AS ") + q;
        } else if (f.name.compare(QStringLiteral("FlgA"), Qt::CaseInsensitive) == 0) {
            own << QStringLiteral("CASE WHEN ") + kCarried + QStringLiteral(" THEN 1 ELSE FlgA END AS ") + q;
            carried << QStringLiteral("0 AS ") + q;
        } else if (f.name.compare(QStringLiteral("FlgG"), Qt::CaseInsensitive) == 0 ||
                   f.name.compare(QStringLiteral("FlgH"), Qt::CaseInsensitive) == 0) {
            own << q;
            carried << QStringLiteral("NULL AS ") + q;
        } else {
            own << q;
            carried << q;
        }
    }
    const QString t = db::Database::quoteIdent(table);
    return QStringLiteral("(SELECT %1 FROM %2 UNION ALL SELECT %3 FROM %2 WHERE %4)")
        .arg(own.join(QLatin1Char(',')), t, carried.join(QLatin1Char(',')), kCarried);
}

// Every column of table passes through, except that the money columns other than 比 are negated on
// rows matching kTakenOff. code is compared as text. For example, a row '81000' with FlgC 0 and
// FlgG 0 and 予算 500 shows -500.
QString activityScreenRows(db::Database& www, const QString& table)
{
    // The carry lines of the activity statement's lower part, the reserve (991) and the lines
    // the chart leaves out of the prints (999) keep their signs.
    static const QString kTakenOff = QStringLiteral(
        "code > '80000' AND FlgC = 0 AND COALESCE(FlgG, 0) NOT IN (118, 1181, 1201, 119, 120, 9921, 991, 999)");
    QStringList cols;
    for (const auto& f : www.fields(table)) {
        const QString q = db::Database::quoteIdent(f.name);
        // The ratio of two negated amounts keeps its sign.
        cols << (f.type == db::FieldType::Money && f.name != QStringLiteral("比")
                     ? QStringLiteral("CASE WHEN %1 THEN -%2 ELSE %2 END AS %2").arg(kTakenOff, q)
                     : q);
    }
    return QStringLiteral("(SELECT %1 FROM %2)").arg(cols.join(QLatin1Char(',')), db::Database::quoteIdent(table));
}

using pel::db::Currency;
using pel::db::Database;
using pel::db::Params;
using pel::db::Query;
using pel::db::Transaction;

namespace {

namespace chart = pel::chart;
namespace role = pel::chart::role;

// The nine rolled-up columns of a row.
using Nine = std::array<Money, 9>;
using Sums = std::array<Currency, 9>;

// Positions in Nine. The last two differ: kamoku has 前年実績 and 差異２, kamoku2 比 and 次年度予算.
enum { Yosan, Zen, Kari, Kashi, Zan, Goukei, Sai, Col7, Col8 };

// Names in Nine order. They feed both the SELECT, from position 11, and the UPDATE bindings, so
// they must follow the enum.
const QStringList kKamokuCols{"予算", "前残高", "借方", "貸方", "残高", "残高合計", "差異", "前年実績", "差異２"};
const QStringList kKamoku2Cols{"予算", "前残高", "借方", "貸方", "残高", "残高合計", "差異", "比", "次年度予算"};

using pel::engine::param;

QVariant param(const std::optional<double>& d)
{
    return d ? QVariant(*d) : QVariant();
}

// One kamoku row or kamoku2 line. name is what the passes may strip and what is written back.
struct Row {
    QString key;  // code, or SNo of a fund line
    QString name, name0;
    int FlgA = 0, FlgB = 0, FlgC = 0, FlgE = 0, FlgG = 0, FlgH = 0;  // NULL counts as 0
    Money kisyu;                                                     // 期首繰越 (kamoku)
    Nine v;
    std::array<QString, 9> bad;  // the text of a figure that does not read as money
    std::optional<double> hi, jhi;  // 比, 実績比 of kamoku
    bool posting() const { return FlgA == chart::LevelPosting; }
    bool level(int a, int b) const { return FlgA >= a && FlgA <= b; }
};

QString quoted(const QStringList& cols)
{
    QStringList q;
    for (const QString& c : cols) q << Database::quoteIdent(c);
    return q.join(QStringLiteral(", "));
}

std::vector<Row> loadRows(Database& www, bool fund)
{
    const QStringList& cols = fund ? kKamoku2Cols : kKamokuCols;
    // kamoku2 is read with NULLs in place of 期首繰越, 比 and 実績比, so the nine columns start at
    // position 11 for both tables.
    const QString sql = fund
        ? QStringLiteral("SELECT SNo, \"科目名\", FlgA, FlgB, FlgC, FlgE, FlgG, FlgH, NULL, NULL, NULL, %1 "
                         "FROM kamoku2 ORDER BY SNo")
        : QStringLiteral("SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgE, FlgG, FlgH, \"期首繰越\", \"比\", "
                         "\"実績比\", %1 FROM kamoku ORDER BY code");
    std::vector<Row> rows;
    rows.reserve(std::size_t(www.rowCount(fund ? QStringLiteral("kamoku2") : QStringLiteral("kamoku"))));
    Query q = www.query(sql.arg(quoted(cols)));
    while (q.next()) {
        Row r;
        r.key = q.toString(0);
        r.name = r.name0 = q.toString(1);
        r.FlgA = chart::flagValue(q.value(2));
        r.FlgB = chart::flagValue(q.value(3));
        r.FlgC = chart::flagValue(q.value(4));
        r.FlgE = chart::flagValue(q.value(5));
        r.FlgG = chart::flagValue(q.value(6));
        r.FlgH = chart::flagValue(q.value(7));
        forAccount(r.key, r.name, [&] { if (!q.isNull(8)) r.kisyu = q.toCurrency(8); });
        if (!q.isNull(9)) r.hi = q.toDouble(9);
        if (!q.isNull(10)) r.jhi = q.toDouble(10);
        for (int i = 0; i < 9; ++i) forAccount(r.key, r.name, [&] {
            const int c = 11 + i;
            if (q.isNull(c)) return;
            const QVariant raw = q.value(c);
            // A figure stored as text is parsed after trimming. Text that fails to parse leaves
            // the figure empty and is kept in bad for carriedRows to report.
            if (raw.typeId() == QMetaType::QString) {
                bool ok = false;
                const Currency m = Currency::fromString(raw.toString().trimmed(), &ok);
                if (ok) r.v[std::size_t(i)] = m;
                else r.bad[std::size_t(i)] = raw.toString();
            } else {
                r.v[std::size_t(i)] = q.toCurrency(c);
            }
        });
        rows.push_back(std::move(r));
    }
    return rows;
}

// A running sum that leaves the currency's range stops the run naming the row added last.
void addTo(Sums& s, const Row& r)
{
    forAccount(r.key, r.name, [&] {
        for (std::size_t i = 0; i < 9; ++i) s[i] += value(r.v[i]);
    });
}

void reset(Sums& s)
{
    s.fill(Currency());
}

// A total takes a running sum. In the fund statement a column whose sum is 0 stays empty.
void take(Row& r, const Sums& s, bool fund)
{
    for (std::size_t i = 0; i < 9; ++i)
        r.v[i] = (fund && s[i] == Currency()) ? Money() : Money(s[i]);
}

// Middle totals (from the last row up): the small accounts below a level-1 row up to the next one.
void middleTotals(std::vector<Row>& rows, bool fund, bool strip)
{
    // Walking upward, the FlgE 1 posting rows below a middle total are summed before that row is
    // reached. The total therefore takes the rows down to the next middle total beneath it: for
    // example, 300 and 200 give it 500.
    Sums s{};
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        Row& r = *it;
        if (r.FlgB > chart::StatementIncomeExpenditure) continue;
        if (strip) r.name = chart::surashdori(r.name);
        if (r.posting() && r.FlgE == 1) addTo(s, r);
        else if (r.FlgA == chart::LevelMiddleTotal) {
            take(r, s, fund);
            reset(s);
        }
    }
}

// Semi-major and major totals (from the last row up).
void majorTotals(std::vector<Row>& rows, bool fund, bool strip)
{
    // s2 feeds semi-major and s3 major totals. A semi-major total resets only s2, so the major
    // total above still counts its rows. For example, from the bottom, 100, 50, a semi-major
    // (150), 30, and then a major total, which gets 180.
    Sums s2{}, s3{};
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        Row& r = *it;
        if (r.FlgB > chart::StatementIncomeExpenditure) continue;
        if (strip) r.name = chart::surashdori(r.name);
        if (r.posting()) {
            addTo(s2, r);
            addTo(s3, r);
        } else if (r.level(chart::LevelBlockTotal, chart::LevelTotal8)) {
            reset(s2);
            reset(s3);
        } else if (r.FlgA == chart::LevelMajorTotal) {
            take(r, s3, fund);
            reset(s2);
            reset(s3);
        } else if (r.FlgA == chart::LevelSemiMajorTotal) {
            take(r, s2, fund);
            reset(s2);
        }
    }
}

// Block, grand and running totals of kamoku (from the first row down).
void blockTotals(std::vector<Row>& rows, bool strip)
{
    // Walking downward, s4 sums since the last block, grand or Total6–8 row. s5 runs on through
    // the Total6–8 rows, which take it, until a grand total resets it. s51 holds
    // income-and-expenditure postings since the last running-total or Total6–8 row.
    Sums s4{}, s5{}, s51{};
    for (Row& r : rows) {
        if (r.FlgB > chart::StatementIncomeExpenditure) continue;
        if (strip) r.name = chart::surashdori(r.name);
        if (r.posting()) {
            addTo(s4, r);
            addTo(s5, r);
            if (r.FlgB == chart::StatementIncomeExpenditure) addTo(s51, r);
        } else if (r.level(chart::LevelTotal6, chart::LevelTotal8)) {
            take(r, s5, false);
            reset(s4);
            reset(s51);
        } else if (r.FlgA == chart::LevelRunningTotal) {
            take(r, s51, false);
            reset(s51);
        } else if (r.FlgA == chart::LevelGrandTotal) {
            take(r, s5, false);
            reset(s5);
            reset(s4);
        } else if (r.FlgA == chart::LevelBlockTotal) {
            take(r, s4, false);
            reset(s4);
            // After the debit-side block total of the balance sheet, the grand sum starts afresh,
            // so the credit side's grand total counts only its own rows.
            if (r.FlgB == chart::StatementBalanceSheet && r.FlgC == chart::SideDebit) reset(s5);
        }
    }
}

// Adds a row with the sign of its side in the signed columns (a debit row subtracts there).
void addSigned(Sums& s, const Row& r, std::initializer_list<int> signedCols)
{
    // For example, a debit row with 予算 400 takes 400 off the 予算 sum while a credit row of 600 adds
    // it, leaving 200. Unsigned columns are always added.
    forAccount(r.key, r.name, [&] {
        for (std::size_t i = 0; i < 9; ++i) {
            bool minus = false;
            if (r.FlgC == chart::SideDebit)
                for (int c : signedCols) minus = minus || std::size_t(c) == i;
            s[i] += minus ? -value(r.v[i]) : value(r.v[i]);
        }
    });
}

// Difference totals of the activity statement (from the first row down).
void differenceTotals(std::vector<Row>& rows)
{
    // Runs after blockTotals and overwrites its Total6–8 rows of this statement. s8 is never
    // reset, so each Total8 row gets every posting above it; s7 restarts after a Total8 and s6
    // after any Total6–8. 借方 and 貸方 are summed unsigned; rowFigures treats these rows as credit,
    // giving 残高 = 貸方 − 借方.
    Sums s6{}, s7{}, s8{};
    for (Row& r : rows) {
        if (r.FlgB != chart::StatementIncomeExpenditure) continue;
        if (r.posting()) {
            for (Sums* s : {&s6, &s7, &s8}) addSigned(*s, r, {Yosan, Zen, Col7});
        } else if (r.FlgA == chart::LevelTotal8) {
            take(r, s8, false);
            reset(s7);
            reset(s6);
        } else if (r.FlgA == chart::LevelTotal7) {
            take(r, s7, false);
            reset(s6);
        } else if (r.FlgA == chart::LevelTotal6) {
            take(r, s6, false);
            reset(s6);
        }
    }
}

// Difference and block totals of the fund statement (from the first line down), over the lines
// of level 0 and 10.
void fundDifferenceTotals(std::vector<Row>& lines)
{
    // Follows the scheme of differenceTotals, with 次年度予算 signed instead of 前年実績 and section
    // headings counted like postings. t4 is an unsigned sum since the last block or Total6–8 line.
    Sums ta{}, tb{}, tc{}, t4{};
    for (Row& r : lines) {
        if (r.FlgB > chart::StatementIncomeExpenditure) continue;
        if (r.posting() || r.FlgA == chart::LevelSectionHeading) {
            for (Sums* s : {&ta, &tb, &tc}) addSigned(*s, r, {Yosan, Zen, Col8});
            addTo(t4, r);
        } else if (r.FlgA == chart::LevelTotal8) {
            take(r, tc, true);
            reset(tb);
            reset(ta);
            reset(t4);
        } else if (r.FlgA == chart::LevelTotal7) {
            take(r, tb, true);
            reset(ta);
            reset(t4);
        } else if (r.FlgA == chart::LevelTotal6) {
            take(r, ta, true);
            reset(ta);
            reset(t4);
        } else if (r.FlgA == chart::LevelBlockTotal) {
            take(r, t4, true);
            reset(t4);
        }
    }
}

struct Carry {
    Currency zen, kari, kashi;
};

// The balancing row of the balance sheet; returns the sums over the whole balance sheet.
Carry balancingRow(std::vector<Row>& rows)
{
    // Runs before any total pass. The carry row takes the balance-sheet postings above it, with 借方
    // and 貸方 crossed. For example, a debit row (前残高 1000, 借方 200, 貸方 50) and a credit row (700,
    // 30, 100) give 300, 150, 230. The returned Carry spans all postings.
    Carry c;  // 前残高 signed by side, 貸方, 借方
    for (Row& r : rows) {
        if (r.FlgB != chart::StatementBalanceSheet) continue;
        if (r.FlgG == role::CarryBalanceSheet) {
            for (Money& m : r.v) m = Currency();
            r.v[Zen] = c.zen;
            r.v[Kari] = c.kari;
            r.v[Kashi] = c.kashi;
        } else if (r.posting()) {
            forAccount(r.key, r.name, [&] {
                c.zen += r.FlgC == chart::SideDebit ? value(r.v[Zen]) : -value(r.v[Zen]);
                c.kari += value(r.v[Kashi]);
                c.kashi += value(r.v[Kari]);
            });
        }
    }
    return c;
}

// Rows taking the figures of the next 131 row below them (from the last row up).
QStringList carriedRows(std::vector<Row>& rows, Carry carried, const std::array<int, 3>& fieldPos)
{
    QStringList messages;
    int walked = 0;
    // Walking upward, each GivesTo130 row loads its 前残高, 借方 and 貸方 as the carried figures, and
    // each TakesFrom131 row above copies them and clears 前年実績. With no GivesTo130 row below, the
    // sums of the whole sheet are taken.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it, ++walked) {
        Row& r = *it;
        if (r.FlgG == role::GivesTo130) {
            Currency* target[3] = {&carried.zen, &carried.kari, &carried.kashi};
            const int cols[3] = {Zen, Kari, Kashi};
            for (int k = 0; k < 3; ++k) {
                const std::size_t c = std::size_t(cols[k]);
                // That column keeps the previous carried figure. The message gives the row's
                // distance from the last row (0 for the last), the column's position in kamoku,
                // and the text.
                if (!r.bad[c].isNull()) {
                    messages << QStringLiteral("%1  %2  %3").arg(walked).arg(fieldPos[std::size_t(k)]).arg(r.bad[c]);
                    continue;
                }
                *target[k] = value(r.v[c]);
            }
        } else if (r.FlgG == role::TakesFrom131) {
            r.v[Zen] = carried.zen;
            r.v[Kari] = carried.kari;
            r.v[Kashi] = carried.kashi;
            r.v[Col7] = Currency();
        }
    }
    return messages;
}

std::optional<double> percent(Currency part, Currency whole)
{
    // Never empty. The callers check that the whole is non-zero first; for example, 1500 of 1000
    // gives 150.0.
    return part.toDouble() / whole.toDouble() * 100.0;
}

// Balance, closing balance, differences and percentages of every kamoku row.
void rowFigures(std::vector<Row>& rows)
{
    for (Row& r : rows) forAccount(r.key, r.name, [&] {
        const Currency kari = value(r.v[Kari]), kashi = value(r.v[Kashi]);
        // Total6–8 rows up to the income-and-expenditure statement and TakesFrom131 rows count as
        // credit whatever their FlgC. A row on neither side keeps the 残高 its total pass gave it.
        const bool credit = r.FlgC == chart::SideCredit
            || (r.FlgB <= chart::StatementIncomeExpenditure && r.level(chart::LevelTotal6, chart::LevelTotal8))
            || (r.FlgH == chart::fundlink::CreditMinusDebit6 && r.FlgA == chart::LevelTotal6)
            || r.FlgG == role::TakesFrom131;
        if (credit) r.v[Zan] = kashi - kari;
        else if (r.FlgC == chart::SideDebit) r.v[Zan] = kari - kashi;
        const Currency goukei = value(r.v[Zen]) + value(r.v[Zan]);
        r.v[Goukei] = goukei;
        r.v[Col8] = goukei - value(r.v[Col7]);
        if (r.FlgB == chart::StatementIncomeExpenditure) {
            r.v[Sai] = value(r.v[Yosan]) - goukei;
        } else if (r.FlgG != role::TakesFrom131) {
            r.v[Sai] = goukei - value(r.v[Zen]);
        } else {
            // The closing balance uses the carried 前残高, which is then shown as 期首繰越. For example,
            // 900 carried, 残高 100 and 期首繰越 800 give 残高合計 1000 and 差異 200.
            r.v[Zen] = r.kisyu;
            r.v[Sai] = goukei - value(r.kisyu);
        }
        if (r.FlgB >= chart::StatementIncomeExpenditure) {
            if (value(r.v[Yosan]) != Currency()) {
                const double hi = *percent(goukei, value(r.v[Yosan]));
                // Above 1000 the 比 becomes NULL. With a zero budget the 比 as read stays.
                r.hi = hi > 1000.0 ? std::optional<double>() : hi;
            }
            if (value(r.v[Col7]) != Currency()) r.jhi = percent(goukei, value(r.v[Col7]));
        }
    });
}

// Rows composed of other rows' figures (150, 151, 111 → 152, 153).
void composedRows(std::vector<Row>& rows)
{
    // Runs after rowFigures, so it copies final figures. Only rows above a composed row feed it,
    // and a missing source counts as 0. For example, 150 with 残高 800 and 151 with 300 give 153 a
    // 残高 of 500. The composed rows' 差異 and percentages are not recomputed.
    static constexpr std::array<int, 5> cols{Zen, Kari, Kashi, Zan, Goukei};
    std::array<Currency, 9> r150{}, r151{}, r111{};
    for (Row& r : rows) forAccount(r.key, r.name, [&] {
        auto remember = [&r](std::array<Currency, 9>& into) {
            for (int c : cols) into[std::size_t(c)] = value(r.v[std::size_t(c)]);
        };
        if (r.FlgG == role::EngineCopyFirst) remember(r150);
        else if (r.FlgG == role::EngineCopyFirst + 1) remember(r151);
        else if (r.FlgG == role::CarryNextYear) remember(r111);
        else if (r.FlgG == role::EngineCopyFirst + 2) {
            for (int c : cols) r.v[std::size_t(c)] = r151[std::size_t(c)] + r111[std::size_t(c)];
        } else if (r.FlgG == role::EngineCopyLast) {
            for (int c : cols) {
                const std::size_t i = std::size_t(c);
                r.v[i] = (c == Kari || c == Kashi) ? r150[i] + r151[i] : r150[i] - r151[i];
            }
        }
    });
}

// Balance, closing balance, difference and percentage of every fund line.
void lineFigures(std::vector<Row>& lines)
{
    for (Row& r : lines) forAccount(r.key, r.name, [&] {
        const Currency kari = value(r.v[Kari]), kashi = value(r.v[Kashi]);
        // Payment lines take 借方 − 貸方, except their Total6–8 lines, which, like receipt lines, take
        // 貸方 − 借方. Other lines keep their rolled-up 残高.
        if (r.FlgC == chart::PaymentLine) {
            const bool total = r.FlgB <= chart::StatementIncomeExpenditure && r.level(chart::LevelTotal6, chart::LevelTotal8);
            r.v[Zan] = total ? kashi - kari : kari - kashi;
        } else if (r.FlgC == chart::ReceiptLine) {
            r.v[Zan] = kashi - kari;
        }
        const Currency goukei = value(r.v[Zen]) + value(r.v[Zan]);
        r.v[Goukei] = goukei;
        r.v[Sai] = value(r.v[Yosan]) - goukei;
        if (value(r.v[Yosan]) != Currency() && r.FlgB >= chart::StatementIncomeExpenditure
            && r.FlgA != chart::LevelGrandTotal) {
            const double hi = *percent(goukei, value(r.v[Yosan]));
            // Outside −999 … 1000 the 比 becomes empty. Where this branch is skipped, the summed or
            // read 比 stays.
            r.v[Col7] = (hi > 1000.0 || hi < -999.0) ? Money() : Money(Currency::fromDouble(hi));
        }
    });
}

void writeRows(Database& www, const std::vector<Row>& rows, const std::vector<Row>& lines,
               const std::vector<std::optional<double>>& lineHi)
{
    QStringList set;
    for (const QString& c : kKamokuCols) set << Database::quoteIdent(c) + QStringLiteral("=?");
    const QString sql = QStringLiteral("UPDATE kamoku SET \"科目名\"=?, \"比\"=?, \"実績比\"=?, %1 WHERE code=?")
                            .arg(set.join(QStringLiteral(", ")));
    // One prepared statement per table: the rows are many, the statement one.
    pel::db::Statement update(www, sql);
    for (const Row& r : rows) {
        // Parameters are 1-based: the name, 比 and 実績比, then the nine columns at 4–12 and code at
        // 13.
        update.bind(1, r.name).bind(2, param(r.hi)).bind(3, param(r.jhi));
        for (std::size_t i = 0; i < r.v.size(); ++i) update.bind(int(i) + 4, param(r.v[i]));
        update.bind(int(r.v.size()) + 4, r.key).exec();
    }
    set.clear();
    for (const QString& c : kKamoku2Cols) set << Database::quoteIdent(c) + QStringLiteral("=?");
    const QString sql2 = QStringLiteral("UPDATE kamoku2 SET %1 WHERE SNo=?").arg(set.join(QStringLiteral(", ")));
    pel::db::Statement update2(www, sql2);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Row& r = lines[n];
        for (std::size_t i = 0; i < 9; ++i)
            update2.bind(int(i) + 1, i == std::size_t(Col7) ? param(lineHi[n]) : param(r.v[i]));
        update2.bind(10, r.key.toLongLong()).exec();
    }
    www.tableChanged(QStringLiteral("kamoku"));
    www.tableChanged(QStringLiteral("kamoku2"));
}

// The position of a kamoku column in the table, as the carried-row message names it.
std::array<int, 3> fieldPositions(Database& www)
{
    std::array<int, 3> pos{};
    const auto fields = www.fields(QStringLiteral("kamoku"));
    const char* names[3] = {"前残高", "借方", "貸方"};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < fields.size(); ++i)
            if (fields[i].name == QString::fromUtf8(names[k])) pos[std::size_t(k)] = i;
    return pos;
}

}  // namespace

QStringList computeStatementLines(Database& www, const StatementOptions& options)
{
    Transaction tx(www);
    std::vector<Row> rows = loadRows(www, false);
    std::vector<Row> lines = loadRows(www, true);
    // A fund line's 比 is a rolled-up column but a percentage: it is summed as currency and
    // written back as read where nothing recomputes it.
    const bool strip = !options.keepLabels;

    // The order is required. balancingRow needs the rows before any totals; carriedRows needs the
    // totals, so a total GivesTo130 row gives rolled-up figures; rowFigures needs every total;
    // composedRows needs rowFigures.
    const Carry wholeSheet = balancingRow(rows);
    middleTotals(rows, false, strip);
    majorTotals(rows, false, strip);
    blockTotals(rows, strip);
    differenceTotals(rows);
    const QStringList messages = carriedRows(rows, wholeSheet, fieldPositions(www));

    // For fund lines, a zero sum leaves a total's column empty, and their labels are never
    // stripped.
    middleTotals(lines, true, false);
    majorTotals(lines, true, false);
    fundDifferenceTotals(lines);

    rowFigures(rows);
    composedRows(rows);
    lineFigures(lines);

    std::vector<std::optional<double>> lineHi;
    lineHi.reserve(lines.size());
    // An empty 比 becomes nullopt and is written as NULL.
    for (const Row& r : lines)
        lineHi.push_back(r.v[Col7] ? std::optional<double>(r.v[Col7]->toDouble()) : std::nullopt);
    writeRows(www, rows, lines, lineHi);
    tx.commit();
    return messages;
}

void completeStatementLines(Database& www)
{
    // NULL money cells become 0 in every row. Then the rows with no FlgA or a subsection-heading
    // FlgA have these and the percentage columns set to NULL. Zeroing must come first or it would
    // refill the headings.
    const QStringList money{"当初予算", "補正額１", "補正額２", "補正額３", "補正額４", "補正額５",
                            "前年度予算", "予算増減額", "期首繰越", "予算", "前残高", "借方", "貸方",
                            "残高", "残高合計", "差異"};
    QStringList headingCols = money;
    headingCols << QStringLiteral("比") << QStringLiteral("次年度予算") << QStringLiteral("予算増減額２");

    auto zeros = [](const QStringList& cols) {
        QStringList s;
        for (const QString& c : cols)
            s << QStringLiteral("%1=COALESCE(%1,0)").arg(Database::quoteIdent(c));
        return s.join(QStringLiteral(", "));
    };
    auto blanks = [](const QStringList& cols) {
        QStringList s;
        for (const QString& c : cols) s << Database::quoteIdent(c) + QStringLiteral("=NULL");
        return s.join(QStringLiteral(", "));
    };
    const QString heading = QStringLiteral(" WHERE FlgA IS NULL OR FlgA=%1").arg(chart::LevelSubsectionHeading);
    {
        Transaction tx(www);
        QStringList kamokuMoney = money;
        kamokuMoney << QStringLiteral("前年実績") << QStringLiteral("差異２");
        QStringList kamokuHeading = headingCols;
        kamokuHeading << QStringLiteral("前年実績") << QStringLiteral("差異２") << QStringLiteral("実績比");
        // kamoku also zeroes 前年実績 and 差異２ but not its percentages. kamoku2 zeroes 比, 次年度予算 and
        // 予算増減額２ too.
        www.exec(QStringLiteral("UPDATE kamoku SET ") + zeros(kamokuMoney));
        www.exec(QStringLiteral("UPDATE kamoku SET ") + blanks(kamokuHeading) + heading);
        tx.commit();
    }
    {
        Transaction tx(www);
        www.exec(QStringLiteral("UPDATE kamoku2 SET ") + zeros(headingCols));
        www.exec(QStringLiteral("UPDATE kamoku2 SET ") + blanks(headingCols) + heading);
        tx.commit();
    }
    www.tableChanged(QStringLiteral("kamoku"));
    www.tableChanged(QStringLiteral("kamoku2"));
}

}  // namespace pel::engine
