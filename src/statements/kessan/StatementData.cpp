/*
 * Turns the work chart tables kamoku and kamoku2 into what the year-end statement prints and the
 * browser need: SQL text for the browser tabs and for each statement's print filter, the balance
 * check, the WTBL table of the direct method, the reserve amounts and the values each printed row
 * shows. The SQL builders only return strings. recreateWTBL and MakeBSTable write to the database,
 * and MakeBSTable needs WTBL to exist, which prepareStatementTables provides. The *CalcFields
 * functions read a row through a RowValue callback, so any row source can feed them. They rely on
 * currencyOf and intOf to turn NULL or blank fields into empty optionals rather than zero.
 */
#include "statements/kessan/StatementData.h"

#include "platform/db/Database.h"
#include "platform/text/Format.h"
#include "platform/text/LibUtil.h"

#include <cmath>

namespace pel::statements {

using pel::db::Database;
using pel::db::Params;
using pel::db::Transaction;

namespace {

// True only when v holds a value equal to n; an empty flag never matches, so a NULL FlgH is never
// 800.
bool is(const std::optional<int>& v, int n) { return v && *v == n; }

// FlgA 5 and 9 mark lines that are not printed (and an empty level likewise) unless FlgH 800 keeps
// them.
bool printedLevel(const RowValue& row)
{
    // With FlgA empty the second half is false, so such a row prints only when FlgH is 800; e.g.
    // FlgA 3 prints, while FlgA 5 with FlgH empty does not.
    const auto flgA = intOf(row(QStringLiteral("FlgA")));
    return is(intOf(row(QStringLiteral("FlgH"))), 800) || (flgA && *flgA != 5 && *flgA != 9);
}

}  // namespace

std::optional<Currency> currencyOf(const QVariant& v)
{
    // Invalid and NULL variants both give no amount, which the print keeps apart from a Currency
    // of zero.
    if (v.isNull() || !v.isValid()) return std::nullopt;
    // A value that already holds Currency is passed through without a round trip through double.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>();
    if (v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty()) return std::nullopt;
    return Currency::fromDouble(v.toDouble());
}

std::optional<int> intOf(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return std::nullopt;
    bool ok = false;
    // Going through double lets a stored 3.0 and the text "3" both give 3; llround rounds halves
    // away from zero, so 2.5 gives 3 and -2.5 gives -3.
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return int(std::llround(d));
}

QString browserTabSql(int tab)
{
    // Tabs 0 and 1 read kamoku split by FlgB, and tab 2 reads kamoku2; any other number, negatives
    // included, gives the personnel rows FlgG 500 to 510.
    switch (tab) {
    case 0: return QStringLiteral("Select * from kamoku\n where FlgB=1\n Order By  Code");
    case 1: return QStringLiteral("Select * from kamoku\n where FlgB=2\n Order By Code");
    case 2: return QStringLiteral("Select * from kamoku2\n where FlgB=2\n Order By  SNo");
    default: return QStringLiteral("Select * From kamoku2 where FlgG>=500 and FlgG<=510\nOrder By SNo");
    }
}

QString browserBalanceSheetSql(Database& www)
{
    // The result of balanceSheetRows is spliced between FROM and WHERE, so it must be usable as a
    // FROM source.
    return QStringLiteral("Select * from ") + balanceSheetRows(www, QStringLiteral("kamoku")) +
           QStringLiteral("\n where FlgB=1\n Order By  Code");
}

QString browserActivitySql(Database& www)
{
    return QStringLiteral("Select * from ") + pel::engine::activityScreenRows(www, QStringLiteral("kamoku")) +
           QStringLiteral("\n where FlgB=2\n Order By Code");
}

QString browserZeroFilter(int tab)
{
    // The bracketed names are dataset filter syntax, not SQL; a row stays when any named amount is
    // nonzero.
    switch (tab) {
    case 0: return QStringLiteral("[残高合計]<>0 or [期首繰越]<>0");
    case 1:
    case 2: return QStringLiteral("[残高合計]<>0 or [予算]<>0");
    default: return {};
    }
}

void recreateWTBL(Database& www)
{
    // The primary key on Code allows one WTBL row per code, and the column names must match the
    // ones MakeBSTable inserts.
    const QStringList lines{
        QStringLiteral("Drop Table if Exists WTBL;"), QStringLiteral("Create Table WTBL("),
        QStringLiteral("code VarChar(5),"), QStringLiteral("科目名 VarChar(40),"),
        QStringLiteral("FlgA Integer,"), QStringLiteral("FlgB Integer,"), QStringLiteral("FlgC Integer,"),
        QStringLiteral("FlgD Integer,"), QStringLiteral("FlgE Integer,"), QStringLiteral("FlgF Integer,"),
        QStringLiteral("FlgG Integer,"), QStringLiteral("FlgH Integer,"), QStringLiteral("期首繰越 Money,"),
        QStringLiteral("前残高 money,"), QStringLiteral("借方 money,"), QStringLiteral("貸方 money,"),
        QStringLiteral("残高 money,"), QStringLiteral("残高合計 money,"), QStringLiteral("差異 money,"),
        QStringLiteral("比 money,"), QStringLiteral("tekiyou VarChar(50),"), QStringLiteral("ruikeikubun Integer,"),
        QStringLiteral("primary key(\"Code\"))")};
    // Drop and create go through a single exec inside the transaction.
    Transaction tx(www);
    www.exec(lines.join(QLatin1Char('\n')));
    tx.commit();
}

void prepareStatementTables(Database& www) { recreateWTBL(www); }

bool CheckStatementBalance(Database& www)
{
    // Default-constructed, so a chart with no FlgG 110 or 111 row compares as zero; when several
    // rows carry a flag, the last in code order wins.
    Currency bs, pl;
    {
        auto q = www.query(QStringLiteral("SELECT FlgG, \"残高合計\" FROM kamoku ORDER BY code"));
        while (q.next()) {
            // Rows with a NULL FlgG are skipped before toInt.
            if (q.isNull(0)) continue;
            const qint64 g = q.toInt(0);
            if (g == 110) bs = q.toCurrency(1);
            else if (g == 111) pl = q.toCurrency(1);
        }
    }
    // Returns false as soon as the two carry-forward amounts differ, without reading kamoku2.
    if (bs != pl) return false;
    // Each side of the funds statement by itself: a statement whose posting lines stand on one
    // side only (or on none named) does not balance unless that side sums to nothing.
    Currency side[2];
    // COALESCE folds a NULL FlgC into group 0, so a posting line with no side sums with the FlgC 0
    // lines.
    auto q = www.query(QStringLiteral("SELECT COALESCE(FlgC, 0), SUM(\"残高合計\") FROM kamoku2 "
                                      "WHERE FlgB = 2 AND FlgA = 0 GROUP BY COALESCE(FlgC, 0)"));
    while (q.next()) {
        const qint64 c = q.toInt(0);
        // Groups other than 0 and 1 are ignored, and a side with no rows stays zero; e.g. receipts
        // of 500 and no payment rows compare 500 against 0 and fail.
        if (c == 0 || c == 1) side[c] = q.toCurrency(1);
    }
    return side[0] == side[1];
}

QString StatementWhere(int statement, const StatementFilterOptions& o)
{
    QString z;
    // Only zeroRows 1 builds the zero filter; any other value keeps every row.
    if (o.zeroRows == 1) {
        if (statement == BalanceSheet)
            z = QStringLiteral(" COALESCE(\"前残高\",0)<>0 or COALESCE(\"残高合計\",0)<>0 ");
        else if (statement == PersonnelStatement)
            z = QStringLiteral(" COALESCE(\"残高合計\",0)<>0 ");
        else
            z = QStringLiteral(" COALESCE(\"前残高\",0)<>0 or COALESCE(\"残高合計\",0)<>0 or COALESCE(\"予算\",0)<>0 ");
        // Rows at or above a FlgA level stay even at zero: majorZero 0 keeps FlgA 3 and up, 1
        // keeps 2 and up, and any other value keeps only 4 and up.
        z += o.majorZero == 0   ? QStringLiteral(" or (COALESCE(FlgA,0)>=3) ")
             : o.majorZero == 1 ? QStringLiteral(" or (COALESCE(FlgA,0)>=2) ")
                                : QStringLiteral(" or (COALESCE(FlgA,0)>=4) ");
        // FlgG 991 is taken out here; the endings below add it back for the activity and funds
        // statements.
        z = QStringLiteral("(") + z + QStringLiteral(") and COALESCE(FlgG,0)<>991");
    } else {
        z = QStringLiteral(" 1=1 ");
    }
    QString l;
    switch (o.level) {
    case 1: l = QStringLiteral(" ((COALESCE(FlgE,0)<>1) and (COALESCE(FlgG,0)<>510))"); break;
    case 2: l = QStringLiteral(" ((COALESCE(FlgA,0)>=2)) "); break;
    case 3: l = QStringLiteral(" ((COALESCE(FlgA,0)>=3)) "); break;
    default: l = QStringLiteral(" 1=1 "); break;
    }
    // With zeroRows 0 and level 0 both halves are 1=1, so the only test left is FlgA is not Null.
    QString w = QStringLiteral("(") + z + QStringLiteral(") and ") + l + QStringLiteral(" and FlgA is not Null");
    // These flags are OR-ed outside the filter, so the activity statement keeps FlgG above 991,
    // 111 and 112 whatever the options say.
    if (statement == ActivityStatement)
        w = QStringLiteral("(") + w + QStringLiteral(")  or (COALESCE(FlgG,0)>991) or (FlgG=111) or (FlgG=112)");
    // The balance sheet and the personnel statement never get the 991 line back.
    if (statement == BalanceSheet || statement == PersonnelStatement)
        return QStringLiteral("(") + w + QStringLiteral(") ");
    // zeroReserve 1 brings the 991 line back only when 当初予算 is nonzero; any other value always
    // brings it back.
    if (o.zeroReserve == 1)
        return QStringLiteral("(") + w + QStringLiteral(") or ((FlgG=991) and (COALESCE(\"当初予算\",0)<>0))");
    return QStringLiteral("(") + w + QStringLiteral(") or ((FlgG=991))");
}

DeductedTotals MakeBSTable(Database& www)
{
    DeductedTotals deducted;
    struct Row {
        QVariantList head;  // code, 科目名, FlgA … FlgH
        // Amounts stay beside hasAmount because Currency cannot hold an empty value; hasAmount
        // records which columns were NULL.
        Currency amounts[3];  // 前残高, 残高合計, 差異
        bool hasAmount[3] = {false, false, false};
    };
    std::vector<Row> rows;
    auto q = www.query(QStringLiteral("SELECT code, \"科目名\", FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, "
                                      "\"前残高\", \"残高合計\", \"差異\" FROM kamoku ORDER BY code"));
    while (q.next()) {
        Row r;
        // head keeps the first ten columns in select order, so index 2 is FlgA and index 3 is
        // FlgB.
        for (int i = 0; i < 10; ++i) r.head << q.value(i);
        for (int i = 0; i < 3; ++i) {
            r.hasAmount[i] = !q.isNull(10 + i);
            r.amounts[i] = q.toCurrency(10 + i);
        }
        // Accumulated depreciation is netted into its asset, the row before it, and the allowance
        // for uncollectible receivables into the receivables before it. A first row has nothing
        // before it and stays. The allowance is a balance-sheet account (FlgB 1): the activity
        // statement's 徴収不能引当金繰入額 carries the same words in its name but is the year's
        // provision, neither deducted from a receivable nor part of the allowance's total.
        const QString name = q.toString(1);
        const bool balanceSheet = intOf(r.head.value(3)).value_or(0) == 1;
        std::optional<Currency>* total =
            name.contains(QStringLiteral("累計額"))                           ? &deducted.depreciation
            : balanceSheet && name.contains(QStringLiteral("徴収不能引当金")) ? &deducted.allowance
                                                                              : nullptr;
        // Ordering by code is what puts the asset directly before its deduction row; a matching
        // row that comes first has nothing before it and is kept as an ordinary row.
        if (total && !rows.empty()) {
            // Held as a credit balance on the asset side: the amount deducted is its negative.
            *total = total->value_or(Currency()) - r.amounts[1];
            Row& asset = rows.back();
            for (int i = 0; i < 3; ++i) {
                asset.amounts[i] += r.amounts[i];
                // The merged row counts as having an amount when either row had one.
                asset.hasAmount[i] = asset.hasAmount[i] || r.hasAmount[i];
            }
            // The deduction row itself is never written to WTBL.
            continue;
        }
        rows.push_back(std::move(r));
    }
    Transaction tx(www);
    // WTBL must exist already; its earlier rows are removed, so it holds this run only.
    www.exec(QStringLiteral("DELETE FROM WTBL"));
    const QString sql = QStringLiteral(
        "INSERT INTO WTBL (code, \"科目名\", FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, \"前残高\", "
        "\"残高合計\", \"差異\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const Row& r : rows) {
        QVariantList v = r.head;
        // Empty amounts of an account print as 0, as the table's clean-up after the copy always
        // did; a heading (levels 9 and 10) keeps its empty amounts and prints blank, as in the
        // indirect method, rather than a row of zeros under a section that holds amounts.
        const auto level = intOf(r.head.value(2));
        const bool heading = level && (*level == 9 || *level == 10);
        // Amounts are written as double; only a heading with an empty amount gets NULL, every
        // other row writes its stored amount.
        for (int i = 0; i < 3; ++i) v << (heading && !r.hasAmount[i] ? QVariant() : QVariant(r.amounts[i].toDouble()));
        www.exec(sql, Params(v));
    }
    tx.commit();
    return deducted;
}

QStringList deductedNotes(const DeductedTotals& t)
{
    auto line = [](const QString& caption, const Currency& amount) {
        // The format's sections print a negative amount with △ and zero as 0, followed by 円.
        return caption + QStringLiteral("　　") + pel::text::FormatFloat(QStringLiteral("#,0;△#,0;0"), amount.toDouble()) +
               QStringLiteral("円");
    };
    QStringList out;
    // Only totals that were set give a line, so a chart with neither row gives an empty list.
    if (t.depreciation) out << line(QStringLiteral("減価償却額の累計額の合計額"), *t.depreciation);
    if (t.allowance) out << line(QStringLiteral("徴収不能引当金の合計額"), *t.allowance);
    return out;
}

ReserveAmounts readReserveAmounts(Database& www)
{
    ReserveAmounts r;
    // Each chart is walked in its print order and the last FlgH 990 row overwrites earlier ones;
    // the budget is negated, so a budget of 50,000 gives -50,000.
    auto walk = [&](const QString& sql, std::optional<Currency>& out) {
        auto q = www.query(sql);
        while (q.next())
            if (!q.isNull(0) && q.toInt(0) == 990) out = -q.toCurrency(1);
    };
    walk(QStringLiteral("SELECT FlgH, \"予算\" FROM kamoku ORDER BY code"), r.activity);
    walk(QStringLiteral("SELECT FlgH, \"予算\" FROM kamoku2 ORDER BY SNo"), r.funds);
    return r;
}

QString printName(const QString& name, bool justify)
{
    const QString n = pel::text::NameAfterSlash(name);
    return justify ? pel::text::JustifyName(n) : pel::text::NameAfterSlash(n);
}

BalanceSheetRow BSQryCalcFields(const RowValue& row, bool justify)
{
    BalanceSheetRow r;
    const auto total = currencyOf(row(QStringLiteral("残高合計")));
    const auto prior = currencyOf(row(QStringLiteral("前残高")));
    r.kinA = total;
    r.kinB = prior;
    r.kinC = currencyOf(row(QStringLiteral("差異")));
    bool ok = false;
    // code is text and only a whole number gets a section: "12345" and "99910" give 1, "25000"
    // gives 2, while "41000" or a non-numeric code get none.
    const qint64 code = row(QStringLiteral("code")).toString().trimmed().toLongLong(&ok);
    if (ok) {
        if ((code >= 10000 && code < 20000) || code == 99910) r.flgX = 1;
        else if (code >= 20000 && code < 30000) r.flgX = 2;
        else if (code >= 30000 && code < 40000) r.flgX = 3;
    }
    r.name = printName(row(QStringLiteral("科目名")).toString(), justify);
    const auto flgH = intOf(row(QStringLiteral("FlgH")));
    const auto flgA = intOf(row(QStringLiteral("FlgA")));
    // FlgH 999 always hides the row; FlgA 9 hides it unless FlgH is 800.
    r.visible = !(is(flgH, 999) || (is(flgA, 9) && !is(flgH, 800)));
    if (r.flgX) {
        static const QString labels[] = {QStringLiteral("資 産 の 部"), QStringLiteral("負 債 の 部"),
                                         QStringLiteral("純 資 産 の 部")};
        // flgX is 1 to 3 here, so it indexes the three labels directly.
        r.groupLabel = labels[*r.flgX - 1];
    } else {
        const Currency a = total.value_or(Currency()), b = prior.value_or(Currency());
        const Currency zero;
        // Empty amounts count as 0: total 100 with prior 0 gives 収入, total -5 with prior 3 gives
        // 収入（支出）, and total -5 with prior 0 gives 支出.
        if (a >= zero && b >= zero) r.groupLabel = QStringLiteral("収入");
        else if ((a < zero && b > zero) || (a > zero && b < zero)) r.groupLabel = QStringLiteral("収入（支出）");
        else r.groupLabel = QStringLiteral("支出");
    }
    return r;
}

FundsRow Query2CalcFields(const RowValue& row, bool justify, const std::optional<Currency>& reserve)
{
    FundsRow r;
    const auto flgH = intOf(row(QStringLiteral("FlgH")));
    const auto flgG = intOf(row(QStringLiteral("FlgG")));
    const auto flgC = intOf(row(QStringLiteral("FlgC")));
    // A FlgH 800 row keeps its name but has no amounts.
    if (!is(flgH, 800)) {
        r.kin1 = currencyOf(row(QStringLiteral("予算")));
        r.kin2 = currencyOf(row(QStringLiteral("残高合計")));
        r.kin3 = currencyOf(row(QStringLiteral("差異")));
    }
    r.name = printName(row(QStringLiteral("科目名")).toString(), justify);
    r.reserveLine = is(flgG, 991);
    if (r.reserveLine) {
        // The reserve used in parentheses above the budget that is left; no result.
        r.kin1 = currencyOf(row(QStringLiteral("予算")));
        // A reserve from readReserveAmounts wins; without one, kin4 is 当初予算 minus 予算 with empty
        // values as 0, e.g. 100,000 and 30,000 give 70,000.
        r.kin4 = reserve ? *reserve
                         : currencyOf(row(QStringLiteral("当初予算"))).value_or(Currency()) -
                               r.kin1.value_or(Currency());
        // The result column is emptied even when the row had one.
        r.kin2.reset();
        r.visible = true;
        r.hideZeroResult = true;
    } else {
        // FlgG 999 marks a line the prints leave out.
        r.visible = !is(flgG, 150) && !is(flgG, 200) && !is(flgG, 999) && printedLevel(row);
    }
    const auto diff = currencyOf(row(QStringLiteral("差異"))).value_or(Currency());
    const bool receipt998 = is(flgC, 1) && is(flgG, 998);
    // The diagonal is drawn only within one yen of zero: -0.5 draws it, 1 does not.
    r.diagonalDifference = receipt998 && diff.toDouble() > -1 && diff.toDouble() < 1;
    if (receipt998) r.hideZeroResult = r.hideZeroDifference = true;
    r.groupLabel = is(flgC, 1) ? QStringLiteral("収入の部") : QStringLiteral("支出の部");
    return r;
}

PersonnelRow Query3CalcFields(const RowValue& row, bool justify)
{
    PersonnelRow r;
    QString name = pel::text::NameAfterSlash(row(QStringLiteral("科目名")).toString());
    const auto flgA = intOf(row(QStringLiteral("FlgA")));
    if (is(flgA, 0) || is(flgA, 1)) {
        // Only the first 支出 is cut from the name, and only at FlgA 0 or 1.
        const int at = name.indexOf(QStringLiteral("支出"));
        if (at >= 0) name.remove(at, 2);
    }
    r.name = justify ? pel::text::JustifyName(name) : pel::text::NameAfterSlash(name);
    const auto flgG = intOf(row(QStringLiteral("FlgG")));
    const auto flgH = intOf(row(QStringLiteral("FlgH")));
    r.shaded = is(flgA, 3);
    r.total = is(flgG, 500);
    // The FlgG 500 total never prints as a detail row.
    r.visible = !r.total && !is(flgG, 150) && !is(flgG, 200) && !is(flgH, 510) && printedLevel(row);
    return r;
}

}  // namespace pel::statements
