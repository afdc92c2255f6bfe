/*
 * Builds the supplementary (補正) budget prints for revisions 1 to 4: the activity statement from
 * Mkamoku, and the funds and personnel statements from Mkamoku2, all for the current department.
 * revisionAmounts turns each row's 当初予算 and 補正額 columns into kin1 (the amounts before this
 * revision), kin2 (this revision) and kin3 (their sum). The activity path writes these rows into
 * the shared activity print table, with vertical labels and a summary dataset. The other two paths
 * first rebuild WKTBL in the work database and then filter it with BuildRevisedFilter.
 * setupRevisedPrint ends every path with the same header, zero, shading and margin settings.
 */
#include "statements/budget/RevisedBudgetPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Format.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/text/LibUtil.h"
#include "statements/budget/BudgetPrint.h"
#include "statements/kessan/ActivityStatement.h"

namespace pel::statements {

namespace cp = pel::core::print;
using cp::OptionSpec;
using cp::OptionValues;
using pel::db::Currency;
using pel::db::Database;
using pel::db::Params;
using pel::report::DataSource;
using pel::report::Report;

namespace {

bool yes(const OptionValues& o, const char* name) { return o.index(QString::fromLatin1(name)) == 0; }
// A missing value never matches, so a row with a NULL flag counts as "not n".
bool is(const std::optional<int>& v, int n) { return v && *v == n; }

const QString kRevisionTable = QStringLiteral("WKTBL");
// Index 0 holds the original budget and indexes 1 to 4 hold the four revision amounts, which is
// the indexing revisionAmounts expects.
const char* const kSourceColumns[] = {"当初予算", "補正額１", "補正額２", "補正額３", "補正額４"};

// Headings (FlgA empty, 9 or more) print no amounts.
bool heading(const std::optional<int>& flgA) { return !flgA || *flgA >= 9; }

// Reads the five columns by name, so their position in the SELECT does not matter. Each value is
// converted by currencyOf.
std::array<std::optional<Currency>, 5> sourceAmounts(const pel::db::Query& q)
{
    std::array<std::optional<Currency>, 5> a;
    for (int i = 0; i < 5; ++i) a[size_t(i)] = currencyOf(q.value(QString::fromUtf8(kSourceColumns[i])));
    return a;
}

// The quoted column names in kSourceColumns order, separated by commas, ready to paste into a
// SELECT list.
QString sourceColumnList()
{
    QStringList c;
    for (const char* n : kSourceColumns) c << Database::quoteIdent(QString::fromUtf8(n));
    return c.join(QStringLiteral(", "));
}

// The row pitch, the font size and the left margin, all whole numbers.
struct Numbers {
    // These are the S1, S2 and S4 option texts after cp::wholeNumber. The margin goes straight
    // into the page's leftMargin.
    int pitch, font, margin;
};
Numbers checkedNumbers(const OptionValues& o)
{
    return {cp::wholeNumber(o.text(QStringLiteral("S1"))), cp::wholeNumber(o.text(QStringLiteral("S2"))),
            cp::wholeNumber(o.text(QStringLiteral("S4")))};
}

// Treats a NULL flag as 0 in SQL. For example, flag("FlgE") gives "COALESCE(FlgE,0)", so "<>1"
// also keeps rows whose FlgE is NULL.
QString flag(const char* name) { return QStringLiteral("COALESCE(%1,0)").arg(QString::fromLatin1(name)); }

// Title, fonts, row pitch, period, print date, name memos, page number and page breaks.
void SetRevisedReportHeader(Report& r, const QString& title, const OptionValues& o, const RevisedPrintRequest& req,
                            pel::core::TDM& dm, const Numbers& n)
{
    r.setText(QStringLiteral("memoTitle"), title);
    // The same height goes to the detail band and to the Shapecolor shape, so the shading strip
    // stays as tall as one row.
    const double pitch = pel::report::unitsToMm(cp::rowPitchUnits(n.pitch));
    auto* master = r.band(QStringLiteral("masterData1"));
    master->font.size = n.font;
    master->height = pitch;
    r.object(QStringLiteral("Shapecolor"))->height = pitch;
    // The first line shows the period start. The second shows the requested end date, or the
    // period end when the request has none.
    const QDate end = req.endDate ? *req.endDate : dm.period().E;
    auto* period = r.object(QStringLiteral("memoStartEnd"));
    period->text = dm.dspDate(dm.period().S, 1) + QStringLiteral("\r\n") + dm.dspDate(end, 2);
    period->visible = yes(o, "P11");
    auto* date = r.object(QStringLiteral("memo3"));
    date->text = req.printDateText;
    date->visible = yes(o, "P9");
    r.object(QStringLiteral("memoBumon"))->visible = yes(o, "P12");
    r.object(QStringLiteral("memohoujinmei"))->visible = yes(o, "P13");
    auto* page = r.object(QStringLiteral("SysMemo1"));
    page->visible = yes(o, "PageNo");
    // Falls back to page 1 when StartPage is not a whole number.
    page->text = cp::pageNumberText(QString::number(cp::wholeNumberOr(o.text(QStringLiteral("StartPage")), 1)));
    if (auto* g = r.findBand(QStringLiteral("GroupHeader1")))
        g->startNewPage = req.statement == RevisedFunds && yes(o, "P6");
}

// P4 index 1 is "空白にする", so zero amounts are hidden only for that choice.
void SetRevisedZeroPrint(Report& r, const OptionValues& o) { cp::SetHideZeros(r, 3, o.index(QStringLiteral("P4")) == 1); }

void SetRevisedShade(Report& r, const OptionValues& o)
{
    cp::SetShading(r, yes(o, "P8"));
    cp::installShading(r, QStringLiteral("frxDBDataset1"));
}

void ShowRevisedNotesColumn(Report& r, bool notes)
{
    for (const char* n : {"memoF4", "H4", "F4"})
        if (auto* m = r.findObject(QString::fromLatin1(n))) m->visible = notes;
}

// The account column: its heading, the detail memo, and the summary's and footer's memos.
void PlaceRevisedHeaderColumn(Report& r, double x, double width)
{
    for (const char* n : {"H0", "memoKamoku", "H0s", "memoKamokus", "F0"}) placeColumn(r, QString::fromLatin1(n), x, width);
}

// Amount column i (1 to 3) and the notes column (4) after them.
void PlaceRevisedAmountColumn(Report& r, int i, double x, double width)
{
    for (const QString& n : {QStringLiteral("H%1"), QStringLiteral("memoF%1"), QStringLiteral("F%1"),
                             QStringLiteral("H%1s"), QStringLiteral("MemoF%1s")})
        placeColumn(r, n.arg(i), x, width);
}

void layoutRevisedColumns(Report& r, bool notes, double left)
{
    ShowRevisedNotesColumn(r, notes);
    const double account = notes ? 6.0 : 6.5;
    const double amount = notes ? 2.5 : 3.5;
    PlaceRevisedHeaderColumn(r, left, account);
    for (int i = 1; i <= 3; ++i) PlaceRevisedAmountColumn(r, i, left + account + (i - 1) * amount, amount);
    const double notesX = left + account + 3 * amount;
    PlaceRevisedAmountColumn(r, 4, notesX, 18 - notesX);
}

// Throws ReportError with the loader's message when the template does not load. Otherwise the SQL
// runs against db and is bound as frxDBDataset1, the dataset the shading and the rest of the setup
// refer to.
StatementPrintJob newJob(const QString& templateName, Database& db, const QString& sql)
{
    StatementPrintJob job;
    job.report = std::make_unique<Report>();
    QString error;
    if (!job.report->loadNamed(templateName, &error)) throw pel::report::ReportError(error);
    job.query = std::make_shared<pel::report::QuerySource>(db, sql);
    job.report->setDataSource(QStringLiteral("frxDBDataset1"), job.query);
    return job;
}

}  // namespace

QStringList revisionItems()
{
    return {QStringLiteral("１次補正予算書"), QStringLiteral("２次補正予算書"), QStringLiteral("３次補正予算書"),
            QStringLiteral("４次補正予算書")};
}

QStringList revisedStatementItems()
{
    return {QStringLiteral("事業活動収支補正予算書"), QStringLiteral("資金収支補正予算書"), QStringLiteral("人件費内訳予算書")};
}

std::vector<OptionSpec> revisedPrintOptions()
{
    using namespace budgetopt;
    // StartPage and PageNo use slot 0, unlike the numbered options.
    return {
        choice("P1", "０円科目の印刷", doNot(), 0, 1),
        choice("P7", "大科目の印刷", doNot(), 0, 7),
        choice("P2", "小科目の印刷", levels(), 0, 2),
        choice("P4", "0の印刷", zeros(), 0, 4),
        choice("P6", "改ページ", doNotWide(), 1, 6),
        choice("P8", "大科目の網掛け", doNot(), 0, 8),
        choice("P9", "印刷年月日の印刷", doNotWide(), 1, 9),
        choice("P10", "注記欄の印刷", notes(), 1, 10),
        choice("P11", "期間年月日の印刷", doNotWide(), 0, 11),
        choice("P12", "部門名表示", doNotWide(), 0, 12),
        choice("P13", "法人名表示", doNotWide(), 0, 13),
        choice("P14", "5文字以下の均等割り", doNot(), 0, 14),
        choice("PageNo", "ページ数の印刷", doNotWide(), 1, 0),
        edit("S1", "行間隔", "", "5", 1, 2),
        edit("S2", "フォントサイズ", "", "9", 2, 2),
        edit("S4", "左余白", "", "20", 4, 2),
        edit("StartPage", "開始ページ番号", "", "1", 0, 0),
    };
}

// A row pitch that is not an integer, or is above 10, becomes "5". For example, "12" or "abc" both
// give "5". A left margin is reset to "20" only when it is an integer below 10, so "8" becomes
// "20" while non-numeric text is left as it is.
void applyRevisedOpeningFixes(OptionValues& o)
{
    bool ok = false;
    const int pitch = o.text(QStringLiteral("S1")).trimmed().toInt(&ok);
    if (!ok || pitch > 10) o.setText(QStringLiteral("S1"), QStringLiteral("5"));
    const int margin = o.text(QStringLiteral("S4")).trimmed().toInt(&ok);
    if (ok && margin < 10) o.setText(QStringLiteral("S4"), QStringLiteral("20"));
}

// kin1 sums the amounts before revision n, and kin2 is revision n's own amount. For n = 2: kin1 =
// 当初予算 + 補正額１, kin2 = 補正額２, and kin3 = kin1 + kin2. A missing amount counts as Currency(). For an
// n outside 1 to 4, kin2 stays Currency().
RevisionAmounts revisionAmounts(int n, const std::array<std::optional<Currency>, 5>& amounts)
{
    RevisionAmounts r;
    for (int i = 0; i < n && i < 5; ++i) r.kin1 += amounts[size_t(i)].value_or(Currency());
    if (n >= 1 && n <= 4) r.kin2 = amounts[size_t(n)].value_or(Currency());
    r.kin3 = r.kin1 + r.kin2;
    return r;
}

RevisedFilterOptions revisedFilterOptions(const OptionValues& o)
{
    RevisedFilterOptions f;
    f.zeroRows = o.index(QStringLiteral("P1"));
    f.majors = o.index(QStringLiteral("P7"));
    // A negative index from the level choice is raised to 0, which means all rows.
    f.level = std::max(0, o.index(QStringLiteral("P2")));
    return f;
}

// Builds the filter for WKTBL columns (kin1 to kin3, kamokumei). With "０円科目の印刷" set to "しない", a
// row must have a non-zero amount or be a major line, or match one of the listed names or FlgG
// values. A NULL FlgA fails "FlgA>=0". For the funds statement, the trailing "or (FlgG=112)" is
// unbracketed, so after the caller's "and" conditions those rows pass whatever FlgB, FlgA and the
// level say.
QString BuildRevisedFilter(bool fundsStatement, const RevisedFilterOptions& o)
{
    QString zero = QStringLiteral(" (1=1) ");
    if (o.zeroRows == 1) {
        zero = QStringLiteral(" ( (COALESCE(kin1,0)<>0) or (COALESCE(kin2,0)<>0) or  (COALESCE(kin3,0)<>0) ") +
               (o.majors == 0 ? QStringLiteral(" or (FlgA>=3) ) ") : QStringLiteral(" or (FlgA>=4) ) ")) +
               QStringLiteral(" or  (kamokumei like '%基本金組入額合計%') or (FlgG=111) or (FlgG=112) or (FlgG=992) ");
        zero = QStringLiteral("(") + zero + QStringLiteral(") ");
    }
    QString level;
    switch (o.level) {
    case 1: level = QStringLiteral(" (%1<>1) and (%2<>510) ").arg(flag("FlgE"), flag("FlgG")); break;
    case 2: level = QStringLiteral(" ((FlgA>=2) or (FlgG=999)) "); break;
    case 3: level = QStringLiteral(" ((FlgA>=3) or (FlgG=999)) "); break;
    default: level = QStringLiteral(" 1=1 "); break;
    }
    level += QStringLiteral(" and (FlgA>=0)");
    if (fundsStatement) level += QStringLiteral(" or (FlgG=112) ");
    return zero + QStringLiteral(" and ") + level;
}

// Builds the same filter over Mkamoku columns (予算, 当初予算, 科目名). Inside the zero test, the reserve
// line (FlgG 991) is excluded. It comes back through the final unbracketed "or" whenever its 当初予算
// is not 0, bypassing the level part and the caller's FlgB and FlgA conditions, though not B_ID.
QString BuildRevisedActivityFilter(const RevisedFilterOptions& o)
{
    QString zero = QStringLiteral(" (1=1) ");
    if (o.zeroRows == 1) {
        zero = QStringLiteral(" (COALESCE(\"予算\",0)<>0) or (COALESCE(\"当初予算\",0)<>0) ") +
               (o.majors == 0 ? QStringLiteral(" or (FlgA>=3) ") : QStringLiteral(" or (FlgA>3) ")) +
               QStringLiteral(" or  (\"科目名\" like '%基本金組入額合計%') or (FlgG=111) or (FlgG=112) or (FlgG=992) ");
        zero = QStringLiteral("(") + zero + QStringLiteral(") and (%1<>991) ").arg(flag("FlgG"));
    }
    return QStringLiteral("(") + zero + QStringLiteral(" and ") + budgetLevelPart(o.level) +
           QStringLiteral(") or ((FlgG=991) and (COALESCE(\"当初予算\",0) <>0))");
}

// For example, revision 2 with statement 1 gives "第２回資金収支補正予算書". Out-of-range values are clamped
// to the nearest round or kind.
QString revisedTitle(int revision, int statement)
{
    static const QString rounds[] = {QStringLiteral("第１回"), QStringLiteral("第２回"), QStringLiteral("第３回"),
                                     QStringLiteral("第４回")};
    static const QString kinds[] = {QStringLiteral("事業活動収支"), QStringLiteral("資金収支"), QStringLiteral("人件費内訳表")};
    return rounds[std::clamp(revision, 1, 4) - 1] + kinds[std::clamp(statement, 0, 2)] + QStringLiteral("補正予算書");
}

// Drops and recreates WKTBL on every call, then copies the department's Mkamoku2 rows in SNo order
// inside one transaction. Each row gets its first ten columns as read, its kin1 to kin3 for this
// revision (NULL on headings), a NULL kin4, and 注記 as Memo.
void fillRevisionTable(Database& aaa, Database& www, int bumon, int revision)
{
    const QString table = Database::quoteIdent(kRevisionTable);
    pel::db::Transaction tx(www);
    www.exec(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    www.exec(QStringLiteral("CREATE TABLE ") + table +
             QStringLiteral(" (SNo INTEGER, kamokumei VARCHAR(40), FlgA INTEGER, FlgB INTEGER, FlgC INTEGER, "
                            "FlgD INTEGER, FlgE INTEGER, FlgF INTEGER, FlgG INTEGER, FlgH INTEGER, kin1 MONEY, "
                            "kin2 MONEY, kin3 MONEY, kin4 MONEY, Memo VARCHAR(40))"));
    www.exec(QStringLiteral("CREATE INDEX ") + Database::quoteIdent(QStringLiteral("WKTBL_SNo")) + QStringLiteral(" ON ") +
             table + QStringLiteral(" (SNo)"));
    const QString insert = QStringLiteral("INSERT INTO ") + table +
                           QStringLiteral(" (SNo, kamokumei, FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, kin1, kin2, "
                                          "kin3, Memo) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    auto q = aaa.query(QStringLiteral("SELECT SNo, \"科目名\", FlgA, FlgB, FlgC, FlgD, FlgE, FlgF, FlgG, FlgH, \"注記\", ") +
                           sourceColumnList() + QStringLiteral(" FROM Mkamoku2 WHERE B_ID = ? ORDER BY SNo"),
                       Params{bumon});
    while (q.next()) {
        QVariantList v;
        for (int i = 0; i < 10; ++i) v << q.value(i);
        const RevisionAmounts a = revisionAmounts(revision, sourceAmounts(q));
        // Value 2 of the query is FlgA.
        if (heading(intOf(q.value(2)))) {
            v << QVariant() << QVariant() << QVariant();
        } else {
            v << QVariant::fromValue(a.kin1) << QVariant::fromValue(a.kin2) << QVariant::fromValue(a.kin3);
        }
        v << q.value(10);
        www.exec(insert, Params(v));
    }
    tx.commit();
}

std::optional<StatementPrintJob> setupRevisedPrint(const RevisedPrintRequest& req, const OptionValues& o,
                                                   pel::core::TDM& dm, QString* sqlShown)
{
    // Returns nullopt for a revision outside 1 to 4 or an unknown statement, before any table is
    // written.
    if (req.revision < 1 || req.revision > 4 || req.statement < RevisedActivity || req.statement > RevisedPersonnel)
        return std::nullopt;
    const Numbers n = checkedNumbers(o);
    Database& aaa = dm.AAA();
    Database& www = dm.WWW();
    // QString::toInt yields 0 for a code that is not a number.
    const int bumon = dm.state().CurBumonCode.trimmed().toInt();
    const RevisedFilterOptions f = revisedFilterOptions(o);
    const bool justify = yes(o, "P14");
    const bool notes = o.index(QStringLiteral("P10")) == 0;
    StatementPrintJob job;
    // The activity path reads Mkamoku directly and fills sqlShown. The funds and personnel paths
    // leave sqlShown untouched.
    if (req.statement == RevisedActivity) {
        const QString sql = QStringLiteral("SELECT * FROM Mkamoku WHERE ((FlgB=2) and (FlgA<>5)  and (FlgA is not null) and ") +
                            BuildRevisedActivityFilter(f) + QStringLiteral(") and (B_ID=?) ORDER BY code ");
        if (sqlShown) *sqlShown = sql;
        std::vector<PrintRow> rows;
        {
            auto q = aaa.query(sql, Params{bumon});
            while (q.next()) {
                PrintRow r;
                r.code = q.value(QStringLiteral("code")).toString();
                r.name = q.value(QStringLiteral("科目名")).toString();
                // Only these seven flags are carried into the print table. FlgD, FlgF and FlgH are
                // not.
                std::optional<int>* flags[] = {&r.FlgA, &r.FlgB, &r.FlgC, &r.FlgE, &r.FlgG, &r.FlgK, &r.FlgL};
                const char* names[] = {"FlgA", "FlgB", "FlgC", "FlgE", "FlgG", "FlgK", "FlgL"};
                for (int i = 0; i < 7; ++i) *flags[i] = intOf(q.value(QString::fromLatin1(names[i])));
                const RevisionAmounts a = revisionAmounts(req.revision, sourceAmounts(q));
                if (heading(r.FlgA))
                    r.extra = {QVariant(), QVariant(), QVariant()};
                else
                    r.extra = {QVariant::fromValue(a.kin1), QVariant::fromValue(a.kin2), QVariant::fromValue(a.kin3)};
                // The extra list lines up with amountNames: kin1, kin2, kin3, a NULL kin4, then 注記
                // as Memo.
                r.extra << QVariant() << q.value(QStringLiteral("注記"));
                rows.push_back(std::move(r));
            }
        }
        std::vector<PrintColumn> columns = flagColumns(QStringLiteral("ABCEGKL"));
        const char* amountNames[] = {"kin1", "kin2", "kin3", "kin4", "Memo"};
        for (int i = 0; i < 5; ++i)
            columns.push_back({QString::fromLatin1(amountNames[i]), i < 4 ? QStringLiteral("MONEY") : QStringLiteral("VARCHAR(40)"),
                               [i](const PrintRow& r) { return r.extra.value(i); }});
        writePrintTable(www, kActivityPrintTable, columns, withFillerRows(rows));

        const QString wk = Database::quoteIdent(kActivityPrintTable);
        job = newJob(QStringLiteral("yosanPForm2_frxReportPL"), www, QStringLiteral("SELECT * FROM ") + wk + QStringLiteral(" ORDER BY ID"));
        Report& r = *job.report;
        // The label map is held in a shared_ptr and captured by value, so both calculated fields
        // keep it alive after this function returns.
        auto labels = std::make_shared<VerticalLabelMap>(verticalLabelsOf(www, kActivityPrintTable));
        job.query->addCalculatedField(QStringLiteral("kamokuK"), [labels](const DataSource& row) {
            return QVariant(labels->value(row.value(QStringLiteral("ID")).toLongLong()).first);
        });
        job.query->addCalculatedField(QStringLiteral("kamokuL"), [labels](const DataSource& row) {
            return QVariant(labels->value(row.value(QStringLiteral("ID")).toLongLong()).second);
        });
        setupBudgetActivityRows(r, *job.query, QStringLiteral("Pkamokumei"), QString(), justify, true);
        // The （参考） summary dataset: kin1 to kin3 summed per FlgC over the level-4 lines and the
        // reserve line, in descending FlgC order.
        auto summary = std::make_shared<pel::report::QuerySource>(
            www, QStringLiteral("SELECT FlgC, SUM(kin1) kin1, SUM(kin2) kin2, SUM(kin3) kin3 FROM ") + wk +
                     QStringLiteral(" WHERE (FlgB=2 and (FlgA=4 or FlgG=991)) GROUP BY FlgC ORDER BY FlgC DESC"));
        summary->addCalculatedField(QStringLiteral("kamokumei"), [](const DataSource& row) {
            return QVariant(activityReferenceLabel(intOf(row.value(QStringLiteral("FlgC")))));
        });
        r.setDataSource(QStringLiteral("frxDBDataset2c"), summary);
        dm.reki(0);
        // The activity template is laid out from x = 1, while the funds and personnel templates
        // start at 0.
        layoutRevisedColumns(r, notes, 1);
        // The summary band shows on the activity print. The funds print hides it, and the
        // personnel print keeps the template's setting.
        r.band(QStringLiteral("ReportSummary1"))->visible = true;
    } else {
        fillRevisionTable(aaa, www, bumon, req.revision);
        const bool fundsStatement = req.statement == RevisedFunds;
        const QString sql = fundsStatement
                                ? QStringLiteral("SELECT * FROM WKTBL WHERE (FlgB=2) and (FlgA<>5) and ") +
                                      BuildRevisedFilter(true, f) + QStringLiteral(" ORDER BY SNo ")
                                : QStringLiteral("SELECT * FROM WKTBL WHERE (FlgG>=500 and FlgG<=510) and ") +
                                      BuildRevisedFilter(false, f) + QStringLiteral(" ORDER BY SNo");
        job = newJob(fundsStatement ? QStringLiteral("yosanPForm2_frxReport1") : QStringLiteral("yosanPForm2_frxReport2"),
                     www, sql);
        Report& r = *job.report;
        dm.reki(0);
        layoutRevisedColumns(r, notes, 0);
        auto& q = *job.query;
        if (fundsStatement) {
            q.addCalculatedField(QStringLiteral("Pkamokumei"), [](const DataSource& row) {
                return QVariant(pel::text::NameAfterSlash(row.value(QStringLiteral("kamokumei")).toString()));
            });
            // The handlers hold references into the job's report and query, so they rely on the
            // job living as long as the report is printed. Rows with FlgG 999 are not printed as
            // detail.
            r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q] {
                r.band(QStringLiteral("MasterData1"))->visible = !is(intOf(q.value(QStringLiteral("FlgG"))), 999);
            });
            if (auto* s = r.findBand(QStringLiteral("ReportSummary1"))) s->visible = false;
        } else {
            q.addCalculatedField(QStringLiteral("kamokumei2"), [justify](const DataSource& row) {
                return QVariant(personnelBudgetName(row.value(QStringLiteral("kamokumei")).toString(),
                                                    intOf(row.value(QStringLiteral("FlgA"))), justify));
            });
            // The FlgG 500 row is the personnel total. Its detail line is hidden, and its kin1 to
            // kin3 are written into the footer memos F1 to F3 with the "%15.0n" number format
            // instead.
            r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q] {
                const bool total = is(intOf(q.value(QStringLiteral("FlgG"))), 500);
                r.band(QStringLiteral("MasterData1"))->visible = !total;
                if (!total) return;
                // The personnel total prints only beside 計.
                for (int i = 1; i <= 3; ++i)
                    r.setText(QStringLiteral("F%1").arg(i),
                              pel::report::formatValue(q.value(QStringLiteral("kin%1").arg(i)),
                                                       pel::report::DisplayFormat{pel::report::FormatKind::Number,
                                                                                  QStringLiteral("%15.0n")}));
            });
        }
    }
    // Both paths reach here with job.report set, so the header, zero, shading and margin settings
    // apply to every statement.
    Report& r = *job.report;
    SetRevisedReportHeader(r, revisedTitle(req.revision, req.statement), o, req, dm, n);
    SetRevisedZeroPrint(r, o);
    SetRevisedShade(r, o);
    // ShowRevisedReport's margin; the preview itself is the screen's.
    r.page(QStringLiteral("page1"))->leftMargin = n.margin;
    return job;
}

}  // namespace pel::statements
