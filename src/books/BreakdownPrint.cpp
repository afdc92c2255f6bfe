/*
 * Builds the print job for the department breakdown statements. The choice index c selects the
 * statement (balance sheet, activity, funds or personnel, as actuals, budget or next year's
 * budget), and with it the work table, SQL, template, titles and row names. setupBreakdownPrint
 * follows a fixed order. It reads the option values, decides the printed department columns and
 * refuses before anything is written, loads the template, and refreshes Wutiwake and Wutiwake2
 * from utiwake and utiwake2 in one transaction. It then builds the master source, places the memos
 * column by column and installs before-print handlers. The returned job holds the report, its
 * sources and query.
 */
#include "books/BreakdownPrint.h"

#include "core/dm/DM.h"
#include "engine/StatementLines.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/text/LibUtil.h"

#include <algorithm>

namespace pel::books {

namespace cp = pel::core::print;
using cp::OptionSpec;
using pel::db::Database;

namespace {

// The names under which the template finds its two data sources, and the work copies of the
// engine's tables that this print fills.
const QString kMaster = QStringLiteral("frxDBDataset2");
const QString kSum = QStringLiteral("frxSum");
const QString kAccounts = QStringLiteral("Wutiwake");
const QString kFundLines = QStringLiteral("Wutiwake2");

// Slot j of the department columns uses Memo(j+3) for its heading, Memo(j+34) for its amount and
// Memo(j+65) for the activity total.
QString memoName(int n) { return QStringLiteral("Memo") + QString::number(n); }

bool isPersonnel(int c) { return c == BdPersonnel || c == BdPersonnelBudget || c == BdPersonnelNext; }

// kubun of the statement: 1 actuals, 2 budget, 3 next year's budget.
int kubunOf(int c)
{
    // Depends on the choice constants being ordered: every budget choice comes after the actuals,
    // and every next-year choice after the budgets.
    if (c >= BdActivityNext) return 3;
    if (c >= BdActivityBudget) return 2;
    return 1;
}

// The table the master query reads.
QString masterTable(int c)
{
    // Funds budgets read utiwake2 directly. The result also picks, at the start of
    // setupBreakdownPrint, which engine table supplies the field list.
    if (c == BdFundsBudget || c == BdFundsNext) return QStringLiteral("utiwake2");
    if (c == BdBalanceSheet || isActivityChoice(c)) return kAccounts;
    return kFundLines;
}

void setWidth(pel::report::Report& r, const char* name, double width)
{
    // Templates that lack the object are passed over, so callers can name lines that exist in only
    // some templates.
    if (auto* o = r.findObject(QString::fromLatin1(name))) o->width = width;
}

}  // namespace

QStringList breakdownChoiceItems()
{
    return {QStringLiteral("貸借対照表"),
            QStringLiteral("事業活動収支内訳表【第六号様式】"),
            QStringLiteral("資金収支内訳表    【第二号様式】"),
            QStringLiteral("人件費内訳表      【第三号様式】"),
            QStringLiteral("事業活動収支予算内訳表"),
            QStringLiteral("資金収支予算内訳表"),
            QStringLiteral("人件費予算内訳表 "),
            QStringLiteral("事業活動収支予算内訳表（次年度）"),
            QStringLiteral("資金収支予算内訳表（次年度）"),
            QStringLiteral("人件費予算内訳表（次年度） ")};
}

// Every name here is read back in setupBreakdownPrint through o.index or o.text. For example,
// RadioGroup1 at index 1 (do not print zero accounts) switches on the zero filter in LevelWhere.
std::vector<OptionSpec> breakdownPrintOptions()
{
    const QStringList doNot{QStringLiteral("する"), QStringLiteral("しない")};
    return {
        {OptionSpec::Choice, QStringLiteral("RadioGroup1"), QStringLiteral("０円の科目"), {},
         {QStringLiteral("印刷する"), QStringLiteral("印刷しない")}, 1, {}, 1},
        {OptionSpec::Choice, QStringLiteral("RadioGroup1B"), QStringLiteral("大科目の0円"), {},
         {QStringLiteral("大科目のみ"), QStringLiteral("準大科目以上"), QStringLiteral("印刷しない")}, 1, {}, 3},
        {OptionSpec::Choice, QStringLiteral("RadioGroup2"), QStringLiteral("印刷範囲"), {},
         {QStringLiteral("全ての科目"), QStringLiteral("小科目は表示しない"), QStringLiteral("準大科目以上を表示"),
          QStringLiteral("大科目以上を表示")},
         0, {}, 2},
        {OptionSpec::Choice, QStringLiteral("RadioGroup4"), QStringLiteral("０円の表示"), {}, doNot, 1, {}, 4},
        {OptionSpec::Choice, QStringLiteral("RadioGroup6"), QStringLiteral("大科目の網掛"), {},
         {QStringLiteral("す　　る"), QStringLiteral("しない")}, 0, {}, 0},
        {OptionSpec::Choice, QStringLiteral("RadioGroup9"), QStringLiteral("ページ数の印刷"), {},
         {QStringLiteral("す　る"), QStringLiteral("しない")}, 0, {}, 0},
        {OptionSpec::Edit, QStringLiteral("Edit5"), QStringLiteral("開始ページ番号"), {}, {}, 0, QStringLiteral("1"), 0},
        {OptionSpec::Choice, QStringLiteral("RadioGroup10"), QString(), {}, {QStringLiteral("縦置"), QStringLiteral("横置")}, 0,
         {}, 10},
        {OptionSpec::Choice, QStringLiteral("RadioGroup11"), QString(), {},
         {QStringLiteral("A4用紙"), QStringLiteral("A3用紙")}, 0, {}, 11},
        {OptionSpec::Choice, QStringLiteral("RadioGroup12"), QStringLiteral("様式の表示"), {}, doNot, 1, {}, 12},
        {OptionSpec::Choice, QStringLiteral("RadioGroup13"), QStringLiteral("法人名の表示"), {}, doNot, 0, {}, 13},
        {OptionSpec::Choice, QStringLiteral("RadioGroup14"), QStringLiteral("改ページ"), {}, doNot, 1, {}, 0},
        {OptionSpec::Choice, QStringLiteral("RadioGroup15"), QStringLiteral("5文字までの均等割り"), {}, doNot, 0, {}, 15},
        {OptionSpec::Edit, QStringLiteral("Edit1"), QStringLiteral("行間隔"), QStringLiteral("mm"), {}, 0, QStringLiteral("5"), 1, 2},
        {OptionSpec::Edit, QStringLiteral("Edit2"), QStringLiteral("フォントサイズ"), QStringLiteral("ポイント"), {}, 0,
         QStringLiteral("9"), 2, 2},
        {OptionSpec::Edit, QStringLiteral("Edit4"), QStringLiteral("左余白  mm"), {}, {}, 0, QStringLiteral("15"), 4, 2, true},
    };
}

// With zeroRows 1, a row stays if chk is 1 or its FlgA reaches a level set by majorZero: 0 gives
// 3, 1 gives 2, any other value gives 4. The range adds a level test. Because AND binds tighter
// than OR, the trailing OR lets a row with FlgA -1 through whatever the other tests say. Example:
// (1,0,2) gives " ((chk=1) or (FlgA>=3))   and  (FlgA>=2) and (FlgA is not null) or (FlgA=-1) ".
QString LevelWhere(int zeroRows, int majorZero, int range)
{
    QString zero = QStringLiteral(" 1=1 ");
    if (zeroRows == 1) {
        switch (majorZero) {
        case 0: zero = QStringLiteral(" ((chk=1) or (FlgA>=3))  "); break;
        case 1: zero = QStringLiteral(" ((chk=1) or (FlgA>=2))  "); break;
        default: zero = QStringLiteral(" ((chk=1) or (FlgA>=4))  "); break;
        }
    }
    QString level;
    switch (range) {
    // The blank after 510 keeps the number apart from the "and" that follows.
    case 1: level = QStringLiteral(" (coalesce(FlgE,0)<>1)  and coalesce(FlgG,0)<>510 "); break;
    case 2: level = QStringLiteral(" (FlgA>=2) "); break;
    case 3: level = QStringLiteral(" (FlgA>=3) "); break;
    default: level = QStringLiteral("( 1=1 )"); break;
    }
    return zero + QStringLiteral(" and ") + level + QStringLiteral("and (FlgA is not null) or (FlgA=-1) ");
}

// Returns slot numbers k, not field indexes. Fields are read from kFirstDeptField onward for at
// most colCount slots. A name must be 部門 followed by a number. A department whose F3 is 1 or whose
// F4 is 100 or more is left out. Example: slots 部門1, 部門2, 部門3 with department 2 having F3 = 1 give
// {0, 2}. The walk stops early when the field list runs out.
std::vector<int> SetDeptColumns(const QStringList& queryFields, int colCount,
                                const std::vector<pel::core::deptsel::BumonRow>& bumon)
{
    std::vector<int> printed;
    for (int k = 0; k < colCount; ++k) {
        const int i = kFirstDeptField + k;
        if (i >= queryFields.size()) break;
        QString name = queryFields[i];
        if (!name.startsWith(QStringLiteral("部門"))) continue;
        bool ok = false;
        const int code = name.mid(2).toInt(&ok);
        if (!ok) continue;
        const auto it = std::find_if(bumon.begin(), bumon.end(), [code](const auto& b) { return b.code == code; });
        // A department no longer in the table is not hidden by it.
        if (it != bumon.end() && (it->F3.value_or(0) == 1 || it->F4.value_or(0) >= 100)) continue;
        printed.push_back(k);
    }
    return printed;
}

// Throws BreakdownRefused when no column or more columns than slots would print. The columns share
// what remains of the usable width after the left margin and a further 80 mm, divided as whole
// millimetres. Example: W 190, margin 15, five columns give free = 95 and Wc = 19. A zero share is
// also refused.
BreakdownLayout breakdownLayout(bool a3, bool landscape, int leftMarginMm, int printed)
{
    if (printed <= 0) throw BreakdownRefused(kMsgNoDeptColumn);
    if (printed > kBreakdownSlots) throw BreakdownRefused(kMsgTooManyDeptColumns);
    BreakdownLayout l;
    l.W = cp::usableWidthMm(a3 ? cp::Paper::A3 : cp::Paper::A4, landscape);
    l.P = printed;
    const int free = l.W - (leftMarginMm + 80);
    l.Wc = free > 0 ? free / printed : 0;
    if (l.Wc <= 0) throw BreakdownRefused(kMsgDeptColumnsTooWide);
    return l;
}

// The default covers the personnel budget and the personnel next-year budget.
QString breakdownTitle(int c)
{
    switch (c) {
    case BdBalanceSheet: return QStringLiteral("貸 借 対 照 表 内 訳 表");
    case BdActivity: return QStringLiteral("事 業 活 動 収 支 内 訳 表");
    case BdFunds: return QStringLiteral("資 金 収 支 内 訳 表");
    case BdPersonnel: return QStringLiteral("人 件 費 支 出 内 訳 表");
    case BdActivityBudget:
    case BdActivityNext: return QStringLiteral("事 業 活 動 収 支 予 算 内 訳 表");
    case BdFundsBudget:
    case BdFundsNext: return QStringLiteral("資 金 収 支 予 算 内 訳 表");
    default: return QStringLiteral("人 件 費 支 出 予 算 内 訳 表");
    }
}

// Only the three actual statements carry a form number; for the others the text is empty, so the
// youshiki memo prints blank.
QString breakdownFormNumber(int c)
{
    switch (c) {
    case BdActivity: return QStringLiteral("第六号様式（第24条関係）");
    case BdFunds: return QStringLiteral("第二号様式（第13条関係）");
    case BdPersonnel: return QStringLiteral("第三号様式（第14条関係）");
    default: return {};
    }
}

bool isActivityChoice(int c) { return c == BdActivity || c == BdActivityBudget || c == BdActivityNext; }

// Fills the work copy with the chosen statement's rows, and the statements are run in one exec.
// The balance sheet takes FlgB 1 rows. The personnel choices keep FlgG 500 to 510 and relabel the
// FlgG 500 row as the total with SNo 99999, so the master's Order By SNo puts it last.
QStringList breakdownPreparedSql(int c)
{
    const QString k = QString::number(kubunOf(c));
    if (c == BdBalanceSheet)
        return {QStringLiteral("Delete From Wutiwake;"),
                QStringLiteral("Insert into Wutiwake Select * From utiwake where FlgB=1 and kubun=1;")};
    if (isActivityChoice(c))
        return {QStringLiteral("Delete From Wutiwake;"),
                QStringLiteral("Insert into Wutiwake Select * From utiwake where FlgA<>5 and FlgB=2 and kubun=%1;").arg(k)};
    if (c == BdFunds)
        return {QStringLiteral("Delete From Wutiwake2;"),
                QStringLiteral("Insert into Wutiwake2 Select * From utiwake2 where FlgA<>5 and FlgB=2 and kubun=1;")};
    if (isPersonnel(c))
        return {QStringLiteral("Delete From Wutiwake2;"),
                QStringLiteral("Insert into Wutiwake2 Select * From utiwake2 where FlgG>=500 and FlgG<=510 and kubun=%1;").arg(k),
                QStringLiteral("upDate Wutiwake2 Set %1= '　　　　　　　計' , SNo = 99999 where FlgG=500;")
                    .arg(Database::quoteIdent(QStringLiteral("科目名")))};
    return {};  // 5 and 8 read utiwake2 itself
}

// The balance sheet orders by FlgC before Code, so the assets group (FlgC 0) prints before the
// other side. For BdFundsNext the query reads "... kubun=3 and <filter> Order By SNo".
QString breakdownMasterSql(int c, const QString& filter, const QString& balanceSheetRows)
{
    if (c == BdBalanceSheet)
        return QStringLiteral("Select * From ") + balanceSheetRows + QStringLiteral(" where ") + filter +
               QStringLiteral(" Order By FlgC,Code");
    if (isActivityChoice(c)) return QStringLiteral("Select * From Wutiwake where ") + filter + QStringLiteral(" Order By Code");
    if (c == BdFundsBudget || c == BdFundsNext)
        return QStringLiteral("Select * From utiwake2 where FlgB=2 and kubun=%1 and ").arg(kubunOf(c)) + filter +
               QStringLiteral(" Order By SNo");
    return QStringLiteral("Select * From Wutiwake2 where ") + filter + QStringLiteral(" Order By SNo");
}

// Yields one row per FlgC with each department field summed over the FlgA 4 rows, with 0.0 where
// there is nothing to sum. FlgC DESC puts FlgC 1 (the income total) first. For budgets printed
// without printA, FlgG 991 rows join the sum. chop removes the comma after the last column.
QString breakdownSumSql(int c, const QStringList& deptFields, bool printA)
{
    QString sql = QStringLiteral("Select FlgC,");
    for (const QString& f : deptFields)
        sql += QStringLiteral("Coalesce(Sum(%1),0.0) AS %1,").arg(Database::quoteIdent(f));
    sql.chop(1);
    const int k = kubunOf(c);
    if (k == 1 || printA)
        return sql + QStringLiteral(" From Wutiwake where FlgB=2 and kubun=%1 and FlgA=4 Group By FlgC Order By FlgC DESC").arg(k);
    return sql + QStringLiteral(" From Wutiwake where FlgB=2 and kubun=%1 and (FlgA=4 or FlgG=991) Group By FlgC Order By FlgC DESC")
                     .arg(k);
}

// The personnel choices and the funds budgets all use frxReport2.
QString breakdownTemplate(int c, bool printA)
{
    QString t;
    if (c == BdBalanceSheet) t = QStringLiteral("frxReportBS");
    else if (isActivityChoice(c)) t = printA ? QStringLiteral("frxReport3B") : QStringLiteral("frxReport3");
    else if (c == BdFunds) t = QStringLiteral("frxReportCF");
    else t = QStringLiteral("frxReport2");
    return QStringLiteral("BumonPForm_") + t;
}

// In activity statements, a row outside the subsections (G2 0) or with a code above 80000 only
// loses its spaces; other rows are justified or cut after the slash, as the option chooses. In
// personnel statements a row at FlgA 1 or below is cut before 支出: 教員人件費支出 becomes 教員人件費.
QString breakdownRowName(int c, const BreakdownNameRow& row, bool justify)
{
    if (isActivityChoice(c)) {
        if (row.G2 == 0 || row.code > QStringLiteral("80000")) return pel::text::DelSpaces(row.name);
        return justify ? pel::text::JustifyName(row.name) : pel::text::NameAfterSlash(row.name);
    }
    if (isPersonnel(c) && row.FlgA <= 1) {
        const int at = int(row.name.indexOf(QStringLiteral("支出")));
        if (at >= 0) return row.name.left(at);
    }
    return row.name;
}

// The balance sheet shows a single line for the end date; the others show a start line and an end
// line.
BreakdownPeriod breakdownPeriod(int c, const QDate& from, const QDate& to, const pel::core::TDM& dm)
{
    if (c == BdBalanceSheet) return {dm.dspDate(to, 0) + QStringLiteral(" 現在"), QString()};
    // The next year's budget covers the year after the period.
    const int years = c >= BdActivityNext ? 1 : 0;
    return {dm.dspDate(from.addYears(years), 1), dm.dspDate(to.addYears(years), 2)};
}

// Builds the activity master rows for printA as an in-memory table from Wutiwake, which already
// holds only the filtered rows. n counts rows with FlgA below 4 since the last block total. Before
// a total, 7 - n blank rows are added, coded just below it: a total coded 10050 with 3 rows above
// gets blanks 10046 to 10049. When n is 7 or more, none are added. Rows whose FlgA is null are not
// counted.
std::shared_ptr<pel::report::MemoryTable> printARows(Database& www)
{
    QStringList fields;
    QStringList quoted;
    for (const auto& f : www.fields(kAccounts)) {
        fields << f.name;
        quoted << Database::quoteIdent(f.name);
    }
    const auto at = [&fields](const char* name) { return int(fields.indexOf(QString::fromUtf8(name))); };
    const int iCode = at("code"), iName = at("科目名"), iFlgA = at("FlgA");
    const QList<QVariantList> rows =
        www.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY code").arg(quoted.join(QLatin1Char(',')), kAccounts));

    // Blank rows before each block total that has fewer than seven rows above it.
    QList<QVariantList> out;
    int n = 0;
    for (const QVariantList& row : rows) {
        const int FlgA = row.value(iFlgA).toInt();
        if (!row.value(iFlgA).isNull() && FlgA == 4) {
            // Blank rows copy the group fields of the row before them, so group bands do not break
            // around them; a total at the very top takes its own.
            const QVariantList before = out.isEmpty() ? row : out.last();
            const int code = row.value(iCode).toString().toInt();
            for (int i = 7 - n; i >= 1; --i) {
                QVariantList blank(fields.size());
                blank[iCode] = QStringLiteral("%1").arg(code - i, 5, 10, QLatin1Char('0'));
                blank[iName] = QStringLiteral("  ");
                // FlgA -1 marks a blank row, and the MasterData1 handler still prints it because
                // only 9 and 10 are hidden there.
                blank[iFlgA] = -1;
                for (const char* f : {"FlgB", "FlgC", "FlgE", "FlgG", "G1", "G2", "kubun"}) blank[at(f)] = before.value(at(f));
                out << blank;
            }
            n = 0;
        } else if (!row.value(iFlgA).isNull() && FlgA < 4) {
            ++n;
        }
        out << row;
    }

    // The section headings written down the left edge one character per printed row: two
    // full-width blanks and the section's name (FlgA 10), one and the subsection's (FlgA 9).
    auto table = std::make_shared<pel::report::MemoryTable>();
    table->setFields(fields + QStringList{QStringLiteral("G1moji"), QStringLiteral("G3moji")});
    QList<uint> g1, g3;
    qsizetype p1 = 0, p3 = 0;
    // The row is taken by value because the two heading columns are appended to it.
    for (QVariantList row : out) {
        const int FlgA = row.value(iFlgA).toInt();
        const QString name = row.value(iName).toString();
        if (FlgA == 10) {
            g1 = (QStringLiteral("　　") + name).toUcs4();
            p1 = 0;
            g3.clear();
        } else if (FlgA == 9) {
            g3 = (QStringLiteral("　") + name).toUcs4();
            p3 = 0;
        }
        QString c1, c3;
        if (FlgA != 9 && FlgA != 10) {
            // toUcs4 keeps each character whole, including characters outside the basic plane.
            if (p1 < g1.size()) c1 = QString::fromUcs4(reinterpret_cast<const char32_t*>(&g1[p1++]), 1);
            if (p3 < g3.size()) c3 = QString::fromUcs4(reinterpret_cast<const char32_t*>(&g3[p3++]), 1);
        }
        row << c1 << c3;
        table->addRow(row);
    }
    return table;
}

BreakdownPrintJob setupBreakdownPrint(int c, bool printA, const cp::OptionValues& o, pel::core::TDM& dm)
{
    auto& st = dm.state();
    Database& www = dm.WWW();
    // Padding and side headings exist only for the activity statements, so printA is dropped for
    // any other choice.
    printA = printA && isActivityChoice(c);
    // The line spacing must be a whole number; the font size and the margin fall back.
    const int spacing = cp::wholeNumber(o.text(QStringLiteral("Edit1")));
    const int fontSize = cp::wholeNumberOr(o.text(QStringLiteral("Edit2")), 9);
    // A margin that is not a whole number falls back to 0, not to the option's shown 15.
    const int L = cp::wholeNumberOr(o.text(QStringLiteral("Edit4")), 0);
    const bool a3 = o.index(QStringLiteral("RadioGroup11")) == 1, landscape = o.index(QStringLiteral("RadioGroup10")) == 1;
    const QString filter = LevelWhere(o.index(QStringLiteral("RadioGroup1")), o.index(QStringLiteral("RadioGroup1B")),
                                      o.index(QStringLiteral("RadioGroup2")));

    // Decide the columns before anything is written, so that a refused print leaves the copies alone.
    // The print copies have the layout of the engine's tables.
    QStringList fields;
    for (const auto& f : www.fields(masterTable(c) == kAccounts ? QStringLiteral("utiwake") : QStringLiteral("utiwake2")))
        fields << f.name;
    BreakdownPrintJob job;
    // BumonColCount bounds how many department fields are considered.
    job.printed = SetDeptColumns(fields, st.BumonColCount, pel::core::deptsel::loadBumon(dm.AAA()));
    // A refusal throws here, before the transaction below, so the work tables keep their previous
    // contents.
    job.layout = breakdownLayout(a3, landscape, L, int(job.printed.size()));

    job.report = std::make_unique<pel::report::Report>();
    QString error;
    // A template that cannot be loaded becomes a ReportError carrying the loader's message.
    if (!job.report->loadNamed(breakdownTemplate(c, printA), &error)) throw pel::report::ReportError(error);
    auto& r = *job.report;

    // The print copies, and the chosen statement's rows in them, in one transaction.
    {
        // If anything throws before commit, the guard rolls the copies back.
        pel::db::Transaction tx(www);
        for (const char* t : {"utiwake", "utiwake2"}) {
            const QString from = QString::fromLatin1(t), to = QStringLiteral("W") + from;
            // The copies are recreated on every print, so nothing from an earlier print or an
            // earlier layout remains.
            www.dropTable(to);
            www.createTableLike(to, www, from);
            www.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(Database::quoteIdent(to), Database::quoteIdent(from)));
        }
        const QStringList prepared = breakdownPreparedSql(c);
        if (!prepared.isEmpty()) www.exec(prepared.join(QLatin1Char('\n')));
        // The filter is applied to the table itself, so printARows pads and numbers only the rows
        // that will print. The filtered rows are built in $$wk with utiwake's layout, then renamed
        // over Wutiwake.
        if (printA) {
            // The filtered rows replace the copy (the blank rows go to the print's own row list).
            const QString wk = QStringLiteral("$$wk");
            www.dropTable(wk);
            www.createTableLike(wk, www, QStringLiteral("utiwake"));
            www.exec(QStringLiteral("Insert into %1 Select * From Wutiwake  where %2 Order By Code;")
                         .arg(Database::quoteIdent(wk), filter));
            www.dropTable(kAccounts);
            www.renameTable(wk, kAccounts);
        }
        tx.commit();
    }

    // The master rows and the name printed for each.
    std::shared_ptr<pel::report::DataSource> master;
    if (printA) {
        master = printARows(www);
        job.masterSql = QStringLiteral("Select * From Wutiwake where ") + filter + QStringLiteral(" Order By Code");
    } else {
        // balanceSheetRows is used only by the balance sheet branch of breakdownMasterSql.
        job.masterSql = breakdownMasterSql(c, filter, pel::engine::balanceSheetRows(www, kAccounts));
        job.query = std::make_shared<pel::report::QuerySource>(www, job.masterSql);
        master = job.query;
    }
    const bool justify = o.index(QStringLiteral("RadioGroup15")) == 0;
    // kamokumei is computed for every master row from its code, name, FlgA and G2.
    master->addCalculatedField(QStringLiteral("kamokumei"), [c, justify](const pel::report::DataSource& row) {
        return QVariant(breakdownRowName(c, {row.value(QStringLiteral("code")).toString(),
                                             row.value(QStringLiteral("科目名")).toString(),
                                             row.value(QStringLiteral("FlgA")).toInt(), row.value(QStringLiteral("G2")).toInt()},
                                         justify));
    });
    job.master = master;
    r.setDataSource(kMaster, master);

    const bool activity = isActivityChoice(c);
    QStringList deptFields;
    // deptFields holds every slot's field, printed or not, so the sums memos below can index it by
    // slot k.
    for (int k = 0; k < st.BumonColCount && kFirstDeptField + k < fields.size(); ++k) deptFields << fields[kFirstDeptField + k];
    if (activity) {
        job.sums = std::make_shared<pel::report::QuerySource>(www, breakdownSumSql(c, deptFields, printA));
        job.sums->addCalculatedField(QStringLiteral("kamokumei"), [](const pel::report::DataSource& row) {
            return QVariant(row.value(QStringLiteral("FlgC")).toInt() == 1 ? QStringLiteral("事業活動収入計")
                                                                          : QStringLiteral("事業活動支出計"));
        });
        r.setDataSource(kSum, job.sums);
    }

    // SetupBreakdownReport.
    if (auto* page = r.findObject(QStringLiteral("MemoPage"))) {
        // The start page goes into a report expression: only a whole number is taken (else 1).
        page->text = cp::pageNumberText(QString::number(cp::wholeNumberOr(o.text(QStringLiteral("Edit5")), 1)));
        page->visible = o.index(QStringLiteral("RadioGroup9")) == 0;
    }
    const bool hideZeros = o.index(QStringLiteral("RadioGroup4")) == 1;
    // Every slot is hidden first, so slots the template has but this print does not use stay
    // blank; the loop further down shows the printed ones.
    for (int j = 0; j < kBreakdownSlots; ++j) {
        r.setVisible(memoName(j + 3), false);
        r.setVisible(memoName(j + 34), false);
        r.object(memoName(j + 34))->hideZeros = hideZeros;
        if (activity) r.setVisible(memoName(j + 65), false);
    }
    const BreakdownPeriod period = breakdownPeriod(c, dm.period().S, dm.period().E, dm);
    r.setText(QStringLiteral("MemoTitle"), breakdownTitle(c));
    r.setText(QStringLiteral("MemoEnd"), period.start + QLatin1Char('\n') + period.end);
    r.setText(QStringLiteral("meisyou"), st.HoujinMei);
    r.setVisible(QStringLiteral("meisyou"), o.index(QStringLiteral("RadioGroup13")) == 0);
    r.setText(QStringLiteral("youshiki"), o.index(QStringLiteral("RadioGroup12")) == 0 ? breakdownFormNumber(c) : QString());
    auto* shade = r.object(QStringLiteral("ShapeColor"));
    // The shading band is as tall as one row at the chosen spacing.
    shade->height = pel::report::unitsToMm(cp::rowPitchUnits(spacing));

    const BreakdownLayout& l = job.layout;
    const QString amountFormat = QStringLiteral("#,0;△#,0;#,0");
    // j is the printed position and k the slot. Example: printed {0, 2} puts slot 0 in
    // Memo3/Memo34 and slot 2 in Memo4/Memo35 at x(1). Each heading comes from BumonColName[k],
    // and each amount from the field at kFirstDeptField + k.
    for (int j = 0; j < int(job.printed.size()); ++j) {
        const int k = job.printed[std::size_t(j)];
        auto* h = r.object(memoName(j + 3));
        h->visible = true;
        h->text = pel::text::TrimSpaces(st.BumonColName[std::size_t(k)]);
        h->x = l.x(j);
        h->width = l.Wc;
        auto* m = r.object(memoName(j + 34));
        m->visible = true;
        m->x = l.x(j);
        m->width = l.Wc;
        m->dataSet = kMaster;
        m->dataField = fields[kFirstDeptField + k];
        m->format = {pel::report::FormatKind::Number, amountFormat};
        if (activity) {
            auto* s = r.object(memoName(j + 65));
            s->visible = true;
            s->x = l.x(j);
            s->width = l.Wc;
            s->dataSet = kSum;
            s->dataField = deptFields.value(k);
            s->format = m->format;
        }
    }
    // X is the right edge of the last column; the frame, rules and headings are sized to it.
    const int X = l.right();
    if (auto* line2 = r.findObject(QStringLiteral("Line2"))) line2->x = X;
    setWidth(r, "Line3", X);
    setWidth(r, "Shape1", X);
    // The headings are centred over the table and the unit stands at its right edge.
    for (const char* name : {"MemoTitle", "MemoEnd", "MemoPage"}) setWidth(r, name, X);
    if (auto* unit = r.findObject(QStringLiteral("MemoUnit"))) unit->x = X - unit->width;
    shade->width = X;
    // The activity templates carry extra rules, sized by fixed offsets from X, and the shading
    // there is 10 mm narrower.
    if (activity) {
        if (!printA) {
            setWidth(r, "Memo_G1", X);
            setWidth(r, "Memo_G2", X - 5);
        }
        setWidth(r, "L5", X);
        setWidth(r, "L6", X);
        setWidth(r, "L4", X - 5);
        setWidth(r, "L7", X - 5);
        setWidth(r, "L2", 60);
        setWidth(r, "L3", X - 70);
        shade->width = X - 10;
    }
    r.band(QStringLiteral("MasterData1"))->font.size = fontSize;
    if (activity) r.band(QStringLiteral("MasterData2"))->font.size = fontSize;
    if (auto* p = r.findPage(QStringLiteral("page1"))) {
        p->paper = a3 ? QPageSize::A3 : QPageSize::A4;
        p->orientation = landscape ? pel::report::Orientation::Landscape : pel::report::Orientation::Portrait;
        // The left margin follows the option. The other margins are fixed, with a larger top
        // margin in landscape.
        p->leftMargin = L;
        p->rightMargin = 10;
        p->topMargin = landscape ? 15 : 10;
        p->bottomMargin = 5;
    }
    shade->visible = o.index(QStringLiteral("RadioGroup6")) == 0;
    cp::installShading(r, kMaster);

    // Rows not printed, lines of the totals, group headings.
    const QString tmpl = breakdownTemplate(c, printA);
    const int columns = int(job.printed.size());
    // Runs before each master row prints. It captures the report by reference, which stays valid
    // after the job is returned because the report sits behind the job's unique_ptr.
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, c, activity, columns, amountFormat] {
        const QVariant a = r.value(kMaster, QStringLiteral("FlgA"));
        const int FlgA = a.toInt();
        bool shown = true;
        // The balance sheet and funds statements hide FlgA 9 rows; a row with null FlgA always
        // prints.
        if (c == BdBalanceSheet || c == BdFunds) shown = a.isNull() || FlgA != 9;
        if (activity) {
            // Below the balance, 基本金組入額合計 and its accounts (the debit-side lines there) are
            // taken off it: the form prints what was incorporated with △, as the activity
            // statement does.
            const bool takenOff = r.value(kMaster, QStringLiteral("code")).toString() > QStringLiteral("80000") &&
                                  r.value(kMaster, QStringLiteral("FlgC")).toInt() == 0;
            // The amount memos are shared by all rows, so the format is set again on every row. A
            // taken-off row with 5000 prints △5,000, and the next ordinary row gets amountFormat
            // back.
            const QString format = takenOff ? QStringLiteral("△#,0;#,0;#,0") : amountFormat;
            for (int j = 0; j < columns; ++j)
                r.object(memoName(j + 34))->format = {pel::report::FormatKind::Number, format};
            shown = a.isNull() || (FlgA != 9 && FlgA != 10);
            // L2 and L3 rule ordinary rows, L4 rules totals (FlgA 6 or 7, or a code above 80000),
            // and L5 marks closing rows (FlgA 7 or a code above 80000).
            const bool total = FlgA == 6 || FlgA == 7 || r.value(kMaster, QStringLiteral("code")).toString() > QStringLiteral("80000");
            const bool closing = FlgA == 7 || r.value(kMaster, QStringLiteral("code")).toString() > QStringLiteral("80000");
            r.object(QStringLiteral("L2"))->visible = !total;
            r.object(QStringLiteral("L3"))->visible = !total;
            r.object(QStringLiteral("L4"))->visible = total;
            r.object(QStringLiteral("L5"))->visible = closing;
        }
        r.band(QStringLiteral("MasterData1"))->visible = shown;
    });
    if (c == BdBalanceSheet)
        r.onBeforePrint(QStringLiteral("GroupHeader1"), [&r] {
            r.object(QStringLiteral("MemoGroup"))->text = r.value(kMaster, QStringLiteral("FlgC")).toInt() == 0
                                                              ? QStringLiteral("資  産  の  部")
                                                              : QStringLiteral("負 債 及 び 純 資 産 の 部");
        });
    if (activity) {
        // With printA the subsection name is left empty, because G1moji and G3moji carry it down
        // the left edge.
        r.onBeforePrint(QStringLiteral("GroupHeader2"), [&r, printA] {
            // Rows outside the subsection bands (G2 empty or 0) open no subsection heading.
            r.band(QStringLiteral("GroupHeader2"))->visible = r.value(kMaster, QStringLiteral("G2")).toInt() != 0;
            QString text;
            if (!printA)
                text = r.value(kMaster, QStringLiteral("FlgC")).toInt() == 0 ? QStringLiteral("事業活動支出の部")
                                                                            : QStringLiteral("事業活動収入の部");
            r.object(QStringLiteral("Memo_G2"))->text = text;
        });
    }
    // A page break before each group applies only to the funds choices, and only when RadioGroup14
    // is at index 0.
    if (auto* g = r.findBand(QStringLiteral("GroupHeader1")))
        g->startNewPage = (c == BdFunds || c == BdFundsBudget || c == BdFundsNext) && o.index(QStringLiteral("RadioGroup14")) == 0;
    // Memo64 is hidden only in the frxReport2 template, which serves the personnel choices and the
    // funds budgets.
    if (auto* m64 = r.findObject(QStringLiteral("Memo64")); m64 && tmpl.endsWith(QStringLiteral("frxReport2")))
        m64->visible = false;
    return job;
}

}  // namespace pel::books
