/*
 * Prepares the activity statement's work data. CarryLines rewrites the carry-forward lines of
 * kamoku in place. refillActivityWkamoku copies the activity rows into Wkamoku, which activityRows
 * and activityReferenceSql then read. writeActivityPrintTable and writePrintTable rebuild a print
 * table whose ID is the print order, and verticalLabelsOf walks it in that ID order.
 * QueryPLCalcFields turns the field values of one printed row into what the row shows.
 */
#include "statements/kessan/ActivityStatement.h"

#include "platform/db/Currency.h"
#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"
#include "statements/kessan/StatementData.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pel::statements {

using pel::db::Currency;
using pel::db::Database;
using pel::db::Params;
using pel::db::Transaction;

namespace {

// Pairs a surplus line's FlgG with the FlgG and name given to the deficit line under it; zeroPrior
// is set only for the 120 rule.
struct CarryRule {
    int flgG;
    const char* surplusName;
    int carryFlgG;
    const char* deficitName;
    bool zeroPrior;  // the line's 前残高 goes with a line that has nothing positive
};

// Picked by FlgG: 118 takes the first rule and any other FlgG the second, since the query only
// returns 118 and 120.
const CarryRule kRules[] = {
    {118, "当年度消費収入超過額", 1181, "当年度消費支出超過額", false},
    {120, "翌年度繰越消費収入超過額", 1201, "翌年度繰越消費支出超過額", true},
};

// A snapshot of one carry line, taken before any update; an empty amount reads as 0.
struct Line {
    QString code;
    int flgG = 0;
    Currency budget, total;
};

// Clamps below zero: −300 gives 0, 500 stays 500.
Currency nonNegative(Currency v) { return v < Currency() ? Currency() : v; }

}  // namespace

void CarryLines(Database& www)
{
    // Collected first: the lines appended on the way must not push any line out of the walk.
    if (!www.tableExists(QStringLiteral("kamoku"))) return;
    std::vector<Line> lines;
    {
        auto q = www.query(QStringLiteral("SELECT code, FlgG, \"予算\", \"残高合計\" FROM kamoku "
                                          "WHERE FlgG IN (118, 120) ORDER BY code"));
        while (q.next())
            lines.push_back({q.toString(0), int(q.toInt(1)), q.isNull(2) ? Currency() : q.toCurrency(2),
                             q.isNull(3) ? Currency() : q.toCurrency(3)});
    }
    // With no carry lines no transaction is opened.
    if (lines.empty()) return;

    Transaction tx(www);
    for (const Line& line : lines) {
        const CarryRule& rule = line.flgG == 118 ? kRules[0] : kRules[1];
        bool ok = false;
        // A code that is not a number gives no next code, so a deficit on it stays put.
        const qlonglong c = line.code.trimmed().toLongLong(&ok);
        const Currency zero;
        const bool deficit = line.budget < zero || line.total < zero;
        const bool surplus = line.budget > zero || line.total > zero;

        QString nextCode;
        std::optional<int> nextFlgG;
        bool nextExists = false;
        if (ok) {
            // The next code keeps the width of the old one: "08119" parses to 8119, and 8120
            // padded to five places gives "08120".
            nextCode = QString::number(c + 1).rightJustified(line.code.trimmed().size(), QLatin1Char('0'));
            auto q = www.query(QStringLiteral("SELECT FlgG FROM kamoku WHERE code = ?"), Params{nextCode});
            // A next line whose FlgG is NULL still counts as existing, but its empty FlgG never
            // equals carryFlgG, so a deficit is not moved onto it.
            if (q.next()) {
                nextExists = true;
                if (!q.isNull(0)) nextFlgG = q.toInt(0);
            }
        }
        // A deficit with nowhere to go stays on its line.
        if (deficit && (!ok || (nextExists && nextFlgG != rule.carryFlgG))) continue;

        // Budget and total are judged separately: budget 500 with total −200 is both surplus and
        // deficit, so this line keeps 500 and 0 and the next line gets 0 and 200.
        const Currency budget = surplus ? nonNegative(line.budget) : zero;
        const Currency total = surplus ? nonNegative(line.total) : zero;
        www.exec(QStringLiteral("UPDATE kamoku SET \"科目名\" = ?, \"予算\" = ?, \"残高合計\" = ? WHERE code = ?"),
                 Params{QString::fromUtf8(rule.surplusName), QVariant::fromValue(budget), QVariant::fromValue(total),
                        line.code});
        // Reached when nothing is positive; on a 120 line its 前残高 is cleared as well.
        if (rule.zeroPrior && !surplus)
            www.exec(QStringLiteral("UPDATE kamoku SET \"前残高\" = 0 WHERE code = ?"), Params{line.code});
        // Without a deficit there is nothing to carry.
        if (!deficit) continue;

        const QVariant carryBudget = QVariant::fromValue(nonNegative(-line.budget));
        const QVariant carryTotal = QVariant::fromValue(nonNegative(-line.total));
        // An existing carry line has its amounts overwritten, not added to. After the first run
        // this line holds no negative amount, so a rerun carries nothing more.
        if (nextExists)
            www.exec(QStringLiteral("UPDATE kamoku SET \"予算\" = ?, \"残高合計\" = ? WHERE code = ?"),
                     Params{carryBudget, carryTotal, nextCode});
        else
            www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgG, \"予算\", "
                                    "\"残高合計\") VALUES (?, ?, 0, 2, 0, ?, ?, ?)"),
                     Params{nextCode, QString::fromUtf8(rule.deficitName), rule.carryFlgG, carryBudget, carryTotal});
    }
    // Every update and insert of the walk lands together or not at all.
    tx.commit();
}

namespace {

// An empty flag is written as SQL NULL.
QVariant flag(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); }

}  // namespace

void refillActivityWkamoku(Database& www)
{
    Transaction tx(www);
    // Built from kamoku's layout so that the INSERT … SELECT * below lines up column for column.
    if (!www.tableExists(QStringLiteral("Wkamoku"))) www.createTableLike(QStringLiteral("Wkamoku"), www, QStringLiteral("kamoku"));
    www.exec(QStringLiteral("DELETE FROM Wkamoku"));
    // Keeps the FlgB 2 rows that have a FlgA other than 5, in code order.
    www.exec(QStringLiteral("INSERT INTO Wkamoku SELECT * FROM kamoku WHERE FlgB=2 AND FlgA<>5 AND FlgA IS NOT NULL "
                            "ORDER BY code"));
    tx.commit();
}

std::vector<PrintRow> activityRows(Database& www, const QString& where)
{
    std::vector<PrintRow> rows;
    // where is spliced in as raw SQL text, so the caller supplies a complete condition.
    auto q = www.query(QStringLiteral("SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgE, FlgG, FlgK, FlgL, FlgH, "
                                      "\"予算\", \"当初予算\", \"残高合計\", \"差異\" FROM Wkamoku WHERE ") +
                       where + QStringLiteral(" ORDER BY code"));
    while (q.next()) {
        PrintRow r;
        r.code = q.toString(0);
        r.name = q.toString(1);
        // This order must match the SELECT: column 2 is FlgA through column 9 FlgH.
        std::optional<int>* flags[] = {&r.FlgA, &r.FlgB, &r.FlgC, &r.FlgE, &r.FlgG, &r.FlgK, &r.FlgL, &r.FlgH};
        for (int i = 0; i < 8; ++i) *flags[i] = intOf(q.value(2 + i));
        r.budget = q.value(10);
        r.initialBudget = q.value(11);
        r.total = q.value(12);
        r.diff = q.value(13);
        rows.push_back(std::move(r));
    }
    return rows;
}

void writeActivityPrintTable(Database& www, const std::vector<PrintRow>& rows)
{
    // Eight flag columns come first, then the four MONEY columns in this order.
    std::vector<PrintColumn> columns = flagColumns(QStringLiteral("ABCEGKLH"));
    // The member pointer is captured by value, so each column reads its own field of every row.
    const auto money = [](const char* name, QVariant PrintRow::*member) {
        return PrintColumn{QString::fromUtf8(name), QStringLiteral("MONEY"), [member](const PrintRow& r) { return r.*member; }};
    };
    columns.push_back(money("予算", &PrintRow::budget));
    columns.push_back(money("当初予算", &PrintRow::initialBudget));
    columns.push_back(money("残高合計", &PrintRow::total));
    columns.push_back(money("差異", &PrintRow::diff));
    writePrintTable(www, kActivityPrintTable, columns, rows);
}

std::vector<PrintColumn> flagColumns(const QString& letters)
{
    std::vector<PrintColumn> out;
    for (const QChar c : letters) {
        std::optional<int> PrintRow::*member = nullptr;
        switch (c.toLatin1()) {
        case 'A': member = &PrintRow::FlgA; break;
        case 'B': member = &PrintRow::FlgB; break;
        case 'C': member = &PrintRow::FlgC; break;
        case 'E': member = &PrintRow::FlgE; break;
        case 'G': member = &PrintRow::FlgG; break;
        case 'K': member = &PrintRow::FlgK; break;
        case 'L': member = &PrintRow::FlgL; break;
        case 'H': member = &PrintRow::FlgH; break;
        // A letter outside ABCEGKLH adds no column.
        default: continue;
        }
        out.push_back({QStringLiteral("Flg") + c, QStringLiteral("INTEGER"),
                       [member](const PrintRow& r) { return flag(r.*member); }});
    }
    return out;
}

void writePrintTable(Database& www, const QString& table, const std::vector<PrintColumn>& columns,
                     const std::vector<PrintRow>& rows)
{
    // Quoted, since a name such as $$wk is not a plain identifier.
    const QString quoted = Database::quoteIdent(table);
    QStringList defs{QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("code VARCHAR(5)"),
                     QStringLiteral("\"科目名\" VARCHAR(40)")};
    QStringList names{QStringLiteral("code"), QStringLiteral("\"科目名\"")};
    for (const PrintColumn& c : columns) {
        defs << Database::quoteIdent(c.name) + QLatin1Char(' ') + c.type;
        names << Database::quoteIdent(c.name);
    }
    QStringList marks;
    // One placeholder per named column: two for code and 科目名, plus one per column given.
    for (qsizetype i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
    Transaction tx(www);
    // Dropped and recreated, so the table always has exactly this call's columns, and ID restarts
    // so that it follows the order of rows.
    www.exec(QStringLiteral("DROP TABLE IF EXISTS ") + quoted);
    www.exec(QStringLiteral("CREATE TABLE ") + quoted + QStringLiteral(" (") + defs.join(QStringLiteral(", ")) +
             QLatin1Char(')'));
    const QString insert = QStringLiteral("INSERT INTO ") + quoted + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                           QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    for (const PrintRow& r : rows) {
        // A filler row keeps its flag and money values; only code and name are written as NULL.
        QVariantList v{r.filler() ? QVariant() : QVariant(r.code), r.filler() ? QVariant() : QVariant(r.name)};
        for (const PrintColumn& c : columns) v << c.value(r);
        www.exec(insert, Params(v));
    }
    tx.commit();
}

VerticalLabelMap verticalLabelsOf(Database& www, const QString& table)
{
    VerticalLabelMap labels;
    // walk keeps state from row to row, so each label depends on the rows before it in ID order; a
    // NULL FlgA is passed as an empty level.
    VerticalLabels walk;
    auto rows = www.query(QStringLiteral("SELECT ID, FlgA, \"科目名\" FROM ") + Database::quoteIdent(table) +
                          QStringLiteral(" ORDER BY ID"));
    while (rows.next()) {
        const std::optional<int> level = rows.isNull(1) ? std::nullopt : std::optional<int>(int(rows.toInt(1)));
        labels.insert(rows.toInt(0), walk.next(level, rows.toString(2)));
    }
    return labels;
}

// Sorting by FlgC descending puts receipts (FlgC 1) before payments (FlgC 0).
QString activityReferenceSql()
{
    return QStringLiteral("SELECT FlgC, COALESCE(SUM(\"予算\"),0.0) \"予算\", COALESCE(SUM(\"残高合計\"),0.0) \"残高合計\", "
                          "COALESCE(SUM(\"差異\"),0.0) \"差異計\" FROM Wkamoku WHERE FlgB=2 AND (FlgA=4 OR FlgG=991) "
                          "GROUP BY FlgC ORDER BY FlgC DESC");
}

QString activityReferenceLabel(const std::optional<int>& flgC)
{
    // An empty FlgC counts as 0 and so labels payments.
    return flgC.value_or(0) != 0 ? QStringLiteral("事業活動収入計") : QStringLiteral("事業活動支出計");
}

ActivityRow QueryPLCalcFields(const std::function<QVariant(const QString&)>& row, bool justify,
                        const std::optional<Currency>& reserve)
{
    ActivityRow r;
    const auto flgA = intOf(row(QStringLiteral("FlgA")));
    const auto flgG = intOf(row(QStringLiteral("FlgG")));
    const QString code = row(QStringLiteral("code")).toString().trimmed();
    bool numeric = false;
    const qlonglong codeNo = code.toLongLong(&numeric);
    // A text comparison: "81000" counts as below the accounts and "79999" does not.
    const bool lower = code > QStringLiteral("80000");  // the lines below the accounts
    r.kin1 = currencyOf(row(QStringLiteral("予算")));
    r.kin2 = currencyOf(row(QStringLiteral("残高合計")));
    r.kin3 = currencyOf(row(QStringLiteral("差異")));
    r.filler = flgA == -1;
    r.reserveLine = flgG == 991;
    // Without a given reserve, kin4 is 当初予算 minus 予算; for example 1000 − 400 = 600. kin2 is
    // cleared so that no result prints.
    if (r.reserveLine) {
        r.kin4 = reserve ? *reserve
                         : currencyOf(row(QStringLiteral("当初予算"))).value_or(Currency()) -
                               r.kin1.value_or(Currency());
        r.kin2.reset();
    }
    // On these carry FlgG values the difference cell stays empty.
    static const int carry[] = {118, 1181, 1201, 119, 120, 9921};
    r.carryLine = flgG && std::find(std::begin(carry), std::end(carry), *flgG) != std::end(carry);
    if (r.carryLine) r.kin3.reset();
    // Below the accounts a debit-side line that is no carry line (nor one the chart marks 999) is
    // taken off the balance before it: 基本金組入額合計 and its accounts. The form prints it with △,
    // so its figures print negated.
    if (lower && intOf(row(QStringLiteral("FlgC"))).value_or(-1) == 0 && !r.reserveLine && !r.carryLine &&
        flgG.value_or(0) != 999) {
        for (auto* k : {&r.kin1, &r.kin2, &r.kin3})
            if (*k) **k = -**k;
    }
    const QString name = pel::text::NameAfterSlash(row(QStringLiteral("科目名")).toString());
    // Lines below the accounts lose their spaces; the others go through printName with the justify
    // setting.
    r.name = lower ? pel::text::DelSpaces(name) : printName(name, justify);
    // FlgG 999 hides a line only when its code is a number below 87070: "87000" is hidden and
    // "87070" shown.
    r.visible = flgA != 9 && flgA != 10 && !(flgG == 999 && numeric && codeNo < 87070);
    r.shaded = flgA == 3;
    // Lines with FlgA 6, FlgA 7 or a code below the accounts drop the single rule; the closing
    // rule goes on FlgA 7 and on lines below the accounts.
    r.singleRule = !(flgA == 6 || flgA == 7 || lower);
    r.closingRule = flgA == 7 || lower;
    return r;
}

}  // namespace pel::statements
