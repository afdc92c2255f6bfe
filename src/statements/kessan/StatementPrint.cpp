/*
 * Sets up a report for one of the four year-end statements, or for the sub-account breakdown of
 * the balance sheet or activity statement, from the print options. setupStatementPrint checks the
 * statement and layout, reads the two number options, refreshes the work tables, loads the
 * template and sets the SQL. It then hands the shared query to a per-statement setup that adds
 * calculated fields and before-print handlers, and SetupStatementReport runs last for the common
 * page items. The handlers capture the report and query by reference, so the job owning them must
 * outlive the print.
 */
#include "statements/kessan/StatementPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Format.h"
#include "platform/report/Template.h"
#include "statements/kessan/ActivityStatement.h"
#include "statements/kessan/StatementNotes.h"

#include <QHash>

namespace pel::statements {

namespace cp = pel::core::print;
using cp::OptionSpec;
using cp::OptionValues;
using pel::db::Database;
using pel::report::DataSource;
using pel::report::Report;

namespace {

// An empty optional becomes a null QVariant, so the cell prints blank rather than 0.
QVariant money(const std::optional<Currency>& c) { return c ? QVariant(c->toDouble()) : QVariant(); }

RowValue rowOf(const DataSource& row)
{
    // The closure holds a reference to row, so it is valid only while that row source lives; each
    // caller uses it within the same call.
    return [&row](const QString& f) { return row.value(f); };
}

// The radio items list する first, so index 0 means yes and every other index means no.
bool yes(const OptionValues& o, const char* name) { return o.index(QString::fromLatin1(name)) == 0; }

// memokin1 … memokin<n> hide zeros unless "０円の表示" is "する".
void SetHideZeros(Report& r, int n, const OptionValues& o)
{
    // n names how many memokin objects the template must have; e.g. n 3 sets memokin1 to memokin3.
    for (int i = 1; i <= n; ++i) r.object(QStringLiteral("memokin%1").arg(i))->hideZeros = !yes(o, "RadioGroup4");
}

// The shading of the totals when "大科目の網掛け" is "する".
void SetShading(Report& r, const OptionValues& o) { r.object(QStringLiteral("ShapeColor"))->visible = yes(o, "RadioGroup8"); }

// The notes text under a statement: memocyuki and the summary band that holds it. `lead`: lines
// the print itself notes, above the user's text.
void setNotes(Report& r, int statement, const pel::core::TDM& dm, const QStringList& lead = {})
{
    QString text;
    const bool shown = notesPrintText(StatementNotesFile(dm.state(), statement), &text);
    QStringList lines = lead;
    // The file's text follows the lead lines as one joined block; the band shows when either
    // exists, so the direct method's notes print even without a notes file.
    if (shown) lines << text;
    r.setText(QStringLiteral("memocyuki"), lines.join(QLatin1Char('\n')));
    r.band(QStringLiteral("ReportSummary1"))->visible = !lines.isEmpty();
}

// Title, page number, margin, row pitch, fonts, period and department of every statement print.
void SetupStatementReport(Report& r, int statement, const QString& title, const OptionValues& o,
                          const StatementPrintState& state, pel::core::TDM& dm, int pitchMm, int fontSize)
{
    auto* page = r.object(QStringLiteral("memoPage"));
    // Edit3 falls back to 1 when it is not a whole number.
    page->text = cp::pageNumberText(QString::number(cp::wholeNumberOr(o.text(QStringLiteral("Edit3")), 1)));
    page->visible = yes(o, "RadioGroup5");
    // The personnel template keeps its own margin; the others default to 20 mm.
    if (statement != PersonnelStatement)
        r.page(QStringLiteral("page1"))->leftMargin = cp::wholeNumberOr(o.text(QStringLiteral("Edit4")), 20);
    r.setText(QStringLiteral("memoTitle"), title + cp::seiriSuffix(dm.state().SeiriMode));
    const double pitch = pel::report::unitsToMm(cp::rowPitchUnits(pitchMm));
    r.object(QStringLiteral("ShapeColor"))->height = pitch;
    for (const char* name : {"masterData1", "masterData2"}) {
        auto* b = r.findBand(QString::fromLatin1(name));
        // A template may lack one of the two bands, and findBand then gives null, which is
        // skipped.
        if (!b) continue;
        b->height = pitch;
        // A chosen font replaces the family, size, bold and italic; only without one does the
        // Edit2 size apply.
        if (state.chosenFont) {
            b->font.name = state.chosenFont->family();
            b->font.size = state.chosenFont->pointSizeF();
            b->font.bold = state.chosenFont->bold();
            b->font.italic = state.chosenFont->italic();
        } else {
            b->font.size = fontSize;
        }
    }
    if (statement == PersonnelStatement) r.band(QStringLiteral("GroupFooter1"))->font.size = fontSize;
    const QDate ji = dm.period().S, shi = dm.period().E;
    // The balance sheet shows only the period's end; the others show start and end on two lines.
    r.setText(QStringLiteral("memokijitu"), statement == BalanceSheet
                                               ? dm.dspDate(shi, 0)
                                               : dm.dspDate(ji, 1) + QStringLiteral("\r\n") + dm.dspDate(shi, 2));
    r.object(QStringLiteral("MemoBumon"))->visible = yes(o, "RadioGroup12");
    SetShading(r, o);
}

void shadeRows(Report& r, const QString& dataSet, QColor shaded)
{
    // FlgA of the current row of dataSet is read each time the shape prints: FlgA 3 is shaded, any
    // other value white.
    r.onBeforePrint(QStringLiteral("ShapeColor"), [&r, dataSet, shaded] {
        r.object(QStringLiteral("ShapeColor"))->color =
            r.value(dataSet, QStringLiteral("FlgA")).toInt() == 3 ? shaded : QColor(Qt::white);
    });
}

void setupBalanceSheet(Report& r, pel::report::QuerySource& q, const OptionValues& o)
{
    // Only the name field uses the justify option; the other fields pass false because they do not
    // read the name.
    const bool justify = yes(o, "RadioGroup11");
    const QString ds = QStringLiteral("frxDBDataset1");
    q.addCalculatedField(QStringLiteral("Tkamokumei"), [justify](const DataSource& row) {
        return QVariant(BSQryCalcFields(rowOf(row), justify).name);
    });
    q.addCalculatedField(QStringLiteral("kinA"), [](const DataSource& row) { return money(BSQryCalcFields(rowOf(row), false).kinA); });
    q.addCalculatedField(QStringLiteral("kinB"), [](const DataSource& row) { return money(BSQryCalcFields(rowOf(row), false).kinB); });
    q.addCalculatedField(QStringLiteral("kinC"), [](const DataSource& row) { return money(BSQryCalcFields(rowOf(row), false).kinC); });
    q.addCalculatedField(QStringLiteral("FlgX"), [](const DataSource& row) {
        const auto x = BSQryCalcFields(rowOf(row), false).flgX;
        return x ? QVariant(*x) : QVariant();
    });
    // Each row recomputes its values from the live query; Memok1 to Memok3 are always hidden, and
    // Shape3 shows only for FlgA 5 on a FlgB 1 row.
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q] {
        r.band(QStringLiteral("MasterData1"))->visible = BSQryCalcFields(rowOf(q), false).visible;
        for (const char* m : {"Memok1", "Memok2", "Memok3"}) r.object(QString::fromLatin1(m))->visible = false;
        r.object(QStringLiteral("Shape3"))->visible =
            q.value(QStringLiteral("FlgA")).toInt() == 5 && q.value(QStringLiteral("FlgB")).toInt() == 1;
    });
    r.onBeforePrint(QStringLiteral("GroupHeader1"), [&r, &q] {
        r.object(QStringLiteral("MemoGroupLabel"))->text = BSQryCalcFields(rowOf(q), false).groupLabel;
    });
    // The double rule closes a section whose last row is a total (FlgA 4).
    r.onBeforePrint(QStringLiteral("doubleLine"), [&r, ds] {
        r.object(QStringLiteral("doubleLine"))->visible = r.value(ds, QStringLiteral("FlgA")).toInt() == 4;
    });
    shadeRows(r, ds, QColor(0xE0, 0xE0, 0xE0));
}

// The amount row of the funds and activity statements: the reserve line (FlgG 991) two rows high
// with the reserve used in parentheses over the budget left, every other row one row pitch.
void layoutAmountRow(Report& r, bool reserveLine, double pitch)
{
    // With a 5 mm pitch the reserve line is 10 mm high and every other row 5 mm.
    const double h = reserveLine ? 2 * pitch : pitch;
    r.band(QStringLiteral("MasterData1"))->height = h;
    for (const char* name : {"memokin4", "Shape3", "Shape4", "ShapeColor"}) r.object(QString::fromLatin1(name))->height = h;
    auto* k4 = r.object(QStringLiteral("memokin4"));
    k4->visible = reserveLine;
    k4->align = Qt::AlignRight | (reserveLine ? Qt::AlignTop : Qt::AlignVCenter);
    auto* k1 = r.object(QStringLiteral("memokin1"));
    k1->height = h;
    k1->align = Qt::AlignRight | Qt::AlignBottom;
    // On the reserve line the name keeps one pitch at the top of the doubled row.
    r.object(QStringLiteral("Tkamokumei"))->height = reserveLine ? pitch : h;
    r.object(QStringLiteral("Shape3"))->visible = reserveLine;
    r.object(QStringLiteral("memoK1"))->visible = reserveLine;
    r.object(QStringLiteral("memoK2"))->visible = false;
    r.object(QStringLiteral("memoK3"))->visible = false;
}

void setupFunds(Report& r, pel::report::QuerySource& q, const OptionValues& o, const StatementPrintState& state,
                double pitch)
{
    const bool justify = yes(o, "RadioGroup11");
    const bool showZeros = yes(o, "RadioGroup4");
    const std::optional<Currency> reserve = state.reserves.funds;
    // marks passes false for justify because the rows it serves read only amounts and flags.
    auto marks = [reserve](const DataSource& row) { return Query2CalcFields(rowOf(row), false, reserve); };
    q.addCalculatedField(QStringLiteral("Tkamokumei"), [justify, reserve](const DataSource& row) {
        return QVariant(Query2CalcFields(rowOf(row), justify, reserve).name);
    });
    q.addCalculatedField(QStringLiteral("kin1"), [marks](const DataSource& row) { return money(marks(row).kin1); });
    q.addCalculatedField(QStringLiteral("kin2"), [marks](const DataSource& row) { return money(marks(row).kin2); });
    q.addCalculatedField(QStringLiteral("kin3"), [marks](const DataSource& row) { return money(marks(row).kin3); });
    q.addCalculatedField(QStringLiteral("kin4"), [marks](const DataSource& row) { return money(marks(row).kin4); });
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q, marks, pitch, showZeros] {
        const FundsRow m = marks(q);
        r.band(QStringLiteral("MasterData1"))->visible = m.visible;
        layoutAmountRow(r, m.reserveLine, pitch);
        r.object(QStringLiteral("Shape4"))->visible = m.diagonalDifference;
        // Every hideZeros is reset from the option before the row's own marks force it on, since
        // the same objects print row after row; without the reset one forced hide would carry over
        // to the next rows.
        for (const char* n : {"memokin1", "memokin2", "memokin3", "memokin4"}) r.object(QString::fromLatin1(n))->hideZeros = !showZeros;
        if (m.hideZeroResult) r.object(QStringLiteral("memokin2"))->hideZeros = true;
        if (m.hideZeroDifference) r.object(QStringLiteral("memokin3"))->hideZeros = true;
    });
    r.onBeforePrint(QStringLiteral("GroupHeader1"), [&r, &q, marks] {
        r.object(QStringLiteral("MemoGroupLabel"))->text = marks(q).groupLabel;
    });
    r.onBeforePrint(QStringLiteral("doubleLine"), [&r] {
        // The double rule shows when the current funds row has FlgC 1.
        r.object(QStringLiteral("doubleLine"))->visible =
            r.value(QStringLiteral("frxDBDataset3"), QStringLiteral("FlgC")).toInt() == 1;
    });
    shadeRows(r, QStringLiteral("frxDBDataset3"), QColor(0xE0, 0xE0, 0xE0));
}

// "印　刷　Ａ" of the activity statement over its print table $$wk: the vertical labels (worked
// out afresh for this print, in print order), the row marks, the rules and the reference table.
void setupActivity(Report& r, pel::report::QuerySource& q, pel::db::Database& www, const OptionValues& o,
                   const StatementPrintState& state, double pitch, bool headingLayout)
{
    const bool justify = yes(o, "RadioGroup11");
    const bool showZeros = yes(o, "RadioGroup4");
    const std::optional<Currency> reserve = state.reserves.activity;
    // The map is held by a shared pointer so that the calculated fields can still read it after
    // this function returns; it stays empty in the heading layout.
    auto labels = std::make_shared<VerticalLabelMap>();
    if (!headingLayout) *labels = verticalLabelsOf(www, kActivityPrintTable);
    auto marks = [reserve](const DataSource& row) { return QueryPLCalcFields(rowOf(row), false, reserve); };
    q.addCalculatedField(QStringLiteral("Tkamokumei"), [justify, reserve](const DataSource& row) {
        return QVariant(QueryPLCalcFields(rowOf(row), justify, reserve).name);
    });
    q.addCalculatedField(QStringLiteral("kin1"), [marks](const DataSource& row) { return money(marks(row).kin1); });
    q.addCalculatedField(QStringLiteral("kin2"), [marks](const DataSource& row) { return money(marks(row).kin2); });
    q.addCalculatedField(QStringLiteral("kin3"), [marks](const DataSource& row) { return money(marks(row).kin3); });
    q.addCalculatedField(QStringLiteral("kin4"), [marks](const DataSource& row) { return money(marks(row).kin4); });
    if (headingLayout) {
        r.onBeforePrint(QStringLiteral("GroupHeader2"), [&r, &q] {
            // A NULL FlgC reads as 0 and gets the 支出 label; every nonzero value gets 収入.
            r.object(QStringLiteral("MemoGroupLabel"))->text = q.value(QStringLiteral("FlgC")).toInt() == 0
                                                                  ? QStringLiteral("事業活動支出の部")
                                                                  : QStringLiteral("事業活動収入の部");
        });
    } else {
        q.addCalculatedField(QStringLiteral("kamokuK"), [labels](const DataSource& row) {
            // The vertical labels are looked up by the row's ID in the map built for this print.
            return QVariant(labels->value(row.value(QStringLiteral("ID")).toLongLong()).first);
        });
        q.addCalculatedField(QStringLiteral("kamokuL"), [labels](const DataSource& row) {
            return QVariant(labels->value(row.value(QStringLiteral("ID")).toLongLong()).second);
        });
    }
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q, marks, pitch, showZeros] {
        const ActivityRow m = marks(q);
        r.band(QStringLiteral("MasterData1"))->visible = m.visible;
        layoutAmountRow(r, m.reserveLine, pitch);
        r.object(QStringLiteral("Shape4"))->visible = m.carryLine;
        for (const char* n : {"memokin1", "memokin2", "memokin3", "memokin4"})
            r.object(QString::fromLatin1(n))->hideZeros = m.filler || !showZeros;
        if (m.reserveLine) r.object(QStringLiteral("memokin2"))->hideZeros = true;
        // The activity statement shades from its own row marks instead of through shadeRows.
        r.object(QStringLiteral("ShapeColor"))->color = m.shaded ? QColor(0xE0, 0xE0, 0xE0) : QColor(Qt::white);
        r.object(QStringLiteral("L2"))->visible = m.singleRule;
        r.object(QStringLiteral("L3"))->visible = m.singleRule;
        r.object(QStringLiteral("L4"))->visible = !m.singleRule;
        r.object(QStringLiteral("L5"))->visible = m.closingRule;
    });
    // The reference table: receipts first.
    auto reference = std::make_shared<pel::report::QuerySource>(www, activityReferenceSql());
    reference->addCalculatedField(QStringLiteral("kamokumei"), [](const DataSource& row) {
        const QVariant c = row.value(QStringLiteral("FlgC"));
        // A NULL FlgC is passed as empty rather than 0.
        return QVariant(activityReferenceLabel(c.isNull() ? std::nullopt : std::optional<int>(c.toInt())));
    });
    r.setDataSource(QStringLiteral("frxDBDataset2c"), reference);
}

void setupPersonnel(Report& r, pel::report::QuerySource& q, const OptionValues& o, pel::db::Database& www)
{
    const bool justify = yes(o, "RadioGroup11");
    q.addCalculatedField(QStringLiteral("Tkamokumei"), [justify](const DataSource& row) {
        return QVariant(Query3CalcFields(rowOf(row), justify).name);
    });
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q] {
        const PersonnelRow m = Query3CalcFields(rowOf(q), false);
        r.band(QStringLiteral("MasterData1"))->visible = m.visible;
        r.object(QStringLiteral("ShapeColor"))->color = m.shaded ? QColor(0xF5, 0xFF, 0xF0) : QColor(Qt::white);
        r.object(QStringLiteral("Memok2"))->visible = false;
    });
    // The personnel total (FlgG 500) is printed in the footer's 計 cells only, formatted "%15.0n";
    // the cells hold it as a value so that an exported spreadsheet keeps it a number.
    const std::optional<Currency> total = currencyOf(
        www.scalar(QStringLiteral("SELECT \"残高合計\" FROM Wkamoku2 WHERE FlgG = 500 ORDER BY SNo DESC LIMIT 1")));
    for (const char* name : {"MemoGokei", "memoGokei2"}) {
        auto* cell = r.object(QString::fromLatin1(name));
        cell->format = pel::report::DisplayFormat{pel::report::FormatKind::Number, QStringLiteral("%15.0n")};
        // An empty total leaves both cells blank.
        cell->text = total ? QStringLiteral("[%1]").arg(total->toString()) : QString();
    }
}

}  // namespace

QStringList statementChoiceItems()
{
    // The item order matches the Statement numbers 0 to 3.
    return {QStringLiteral("貸借対照表        【第七号様式】"), QStringLiteral("事業活動収支計算書【第五号様式】"),
            QStringLiteral("資金収支計算書    【第一号様式】"), QStringLiteral("人件費内訳表（単独部門）")};
}

std::vector<OptionSpec> statementPrintOptions()
{
    // する stands first, matching the index 0 that yes() tests.
    const QStringList doNot{QStringLiteral("する"), QStringLiteral("しない")};
    return {
        {OptionSpec::Choice, QStringLiteral("RadioGroup1"), QStringLiteral("０円の科目"), {},
         {QStringLiteral("印刷する"), QStringLiteral("印刷しない")}, 1, {}, 1},
        {OptionSpec::Choice, QStringLiteral("RadioGroup2"), QString(), {},
         {QStringLiteral("全ての科目"), QStringLiteral("小科目は表示しない"), QStringLiteral("準大科目以上を表示"),
          QStringLiteral("大科目以上を表示")},
         0, {}, 2},
        {OptionSpec::Choice, QStringLiteral("RadioGroup4"), QStringLiteral("０円の表示"), {}, doNot, 1, {}, 4},
        {OptionSpec::Choice, QStringLiteral("RadioGroup5"), QStringLiteral("ページ番号の印刷"), {}, doNot, 1, {}, 5},
        {OptionSpec::Choice, QStringLiteral("RadioGroup6"), QStringLiteral("減価償却の表示"), {},
         {QStringLiteral("直接法"), QStringLiteral("間接法")}, 1, {}, 6},
        {OptionSpec::Choice, QStringLiteral("RadioGroup1B"), QStringLiteral("大科目の0円"), {},
         {QStringLiteral("大科目のみ"), QStringLiteral("準大科目以上"), QStringLiteral("印刷しない")}, 1, {}, 7},
        {OptionSpec::Choice, QStringLiteral("RadioGroup8"), QStringLiteral("大科目の網掛け"), {}, doNot, 0, {}, 8},
        {OptionSpec::Choice, QStringLiteral("RadioGroup9"), QStringLiteral("改ページ"), {}, doNot, 1, {}, 9},
        {OptionSpec::Choice, QStringLiteral("RadioGroup11"), QStringLiteral("5文字までの均等割り"), {}, doNot, 0, {}, 11},
        {OptionSpec::Choice, QStringLiteral("RadioGroup12"), QStringLiteral("部門名の表示"), {}, doNot, 0, {}, 12},
        {OptionSpec::Choice, QStringLiteral("RadioGroup13"), QStringLiteral(" 0円の場合の予備費の印刷"), {}, doNot, 0, {}, 13},
        {OptionSpec::Choice, QStringLiteral("RadioGroup10"), QStringLiteral("様式表示"), {}, doNot, 0, {}, 0},
        {OptionSpec::Edit, QStringLiteral("Edit1"), QStringLiteral("行間隔　　　"), QStringLiteral("(標準　5mm)"), {}, 0,
         QStringLiteral("5"), 1, 2},
        {OptionSpec::Edit, QStringLiteral("Edit2"), QStringLiteral("フォントサイズ"), QStringLiteral("(標準　9)"), {}, 0,
         QStringLiteral("9"), 2, 2},
        {OptionSpec::Edit, QStringLiteral("Edit3"), QStringLiteral("開始ページ番号"), {}, {}, 0, QStringLiteral("1"), 3},
        {OptionSpec::Edit, QStringLiteral("Edit4"), QStringLiteral("左余白  mm   (標準 20)"), {}, {}, 0,
         QStringLiteral("20"), 0, 2},
    };
}

StatementFilterOptions filterOptions(const OptionValues& o)
{
    StatementFilterOptions f;
    // Each radio index maps straight onto the field StatementWhere reads.
    f.zeroRows = o.index(QStringLiteral("RadioGroup1"));
    f.level = o.index(QStringLiteral("RadioGroup2"));
    f.majorZero = o.index(QStringLiteral("RadioGroup1B"));
    f.zeroReserve = o.index(QStringLiteral("RadioGroup13"));
    return f;
}

std::optional<StatementPrintJob> setupStatementPrint(int statement, const OptionValues& o,
                                                     const StatementPrintState& state, pel::core::TDM& dm,
                                                     bool headingLayout)
{
    // Numbers outside the four statements get no job.
    if (statement < BalanceSheet || statement > PersonnelStatement) return std::nullopt;
    // The heading layout has only an activity template.
    if (headingLayout && statement != ActivityStatement) return std::nullopt;
    // Both numbers must be whole before anything is copied or prepared.
    const int pitch = cp::wholeNumber(o.text(QStringLiteral("Edit1")));
    const int font = cp::wholeNumber(o.text(QStringLiteral("Edit2")));
    pel::db::Database& www = dm.WWW();
    // The tables the browser lays out when it opens: the print may be reached without it.
    prepareStatementTables(www);
    // Fresh print copies of the work chart, replacing the previous ones.
    for (const char* t : {"Wkamoku", "Wkamoku2"}) www.dropTable(QString::fromLatin1(t));
    // The copies are made before any branch below reads or rewrites Wkamoku or Wkamoku2.
    www.copyTable(QStringLiteral("kamoku"), QStringLiteral("Wkamoku"));
    www.copyTable(QStringLiteral("kamoku2"), QStringLiteral("Wkamoku2"));

    // Both arrays are indexed by the statement number, so their order must follow the Statement
    // numbers.
    static const char* templates[] = {"kessansyoPForm_frxReport1", "kessansyoPForm_frxReportPL2", "kessansyoPForm_frxReport3",
                                      "kessansyoPForm_frxReport4"};
    static const char* dataSets[] = {"frxDBDataset1", "frxDBDatasetPL", "frxDBDataset3", "frxDBDataset4"};
    StatementPrintJob job;
    job.state = std::make_shared<StatementPrintState>(state);
    job.report = std::make_unique<Report>();
    QString error;
    const QString templateName =
        headingLayout ? QStringLiteral("kessansyoPForm_frxReport2") : QString::fromLatin1(templates[statement]);
    if (!job.report->loadNamed(templateName, &error)) throw pel::report::ReportError(error);
    Report& r = *job.report;
    // The query starts with no SQL; each branch below sets it.
    job.query = std::make_shared<pel::report::QuerySource>(www, QString());
    r.setDataSource(headingLayout ? QStringLiteral("frxDBDataset2") : QString::fromLatin1(dataSets[statement]), job.query);
    const bool form = yes(o, "RadioGroup10");
    const double pitchMm = pel::report::unitsToMm(cp::rowPitchUnits(pitch));

    StatementFilterOptions f = filterOptions(o);
    QString title;
    if (statement == BalanceSheet) {
        title = QStringLiteral("貸 借 対 照 表");
        r.object(QStringLiteral("youshiki"))->visible = form;
        const QString where = StatementWhere(BalanceSheet, f);
        // Index 0 of RadioGroup6 is 直接法.
        if (o.index(QStringLiteral("RadioGroup6")) == 0) {
            // The assets stand net of what was deducted from them; the notes say how much.
            setNotes(r, BalanceSheet, dm, deductedNotes(MakeBSTable(www)));
            // code<'9000' compares text, so a code such as "10000" sorts below "9000" and passes.
            job.query->setSql(QStringLiteral("SELECT * FROM ") + balanceSheetRows(www, QStringLiteral("WTBL")) +
                              QStringLiteral(" WHERE FlgB=1 AND code<'9000' AND ") + where + QStringLiteral(" ORDER BY code"));
        } else {
            setNotes(r, BalanceSheet, dm);
            job.query->setSql(QStringLiteral("SELECT * FROM ") + balanceSheetRows(www, QStringLiteral("kamoku")) +
                              QStringLiteral(" WHERE FlgB=1 AND code<'9000' AND ") + where + QStringLiteral(" ORDER BY code"));
        }
        setupBalanceSheet(r, *job.query, o);
    } else if (statement == ActivityStatement) {
        title = QStringLiteral("事 業 活 動 収 支 計 算 書");
        // Wkamoku is refilled before either layout reads it.
        refillActivityWkamoku(www);
        if (headingLayout) {
            job.query->setSql(QStringLiteral("SELECT * FROM Wkamoku WHERE ") + StatementWhere(ActivityStatement, f) +
                              QStringLiteral(" ORDER BY code"));
        } else {
            // The filtered rows get filler rows, are written to the print table and are read back
            // in ID order.
            writeActivityPrintTable(www, withFillerRows(activityRows(www, StatementWhere(ActivityStatement, f))));
            job.query->setSql(QStringLiteral("SELECT * FROM ") + Database::quoteIdent(kActivityPrintTable) +
                              QStringLiteral(" ORDER BY ID"));
        }
        r.object(QStringLiteral("youshiki"))->visible = form;
        // The summary holds the reference table and stays; the notes band under it goes with
        // its text.
        QString notes;
        // Only the notes band under the summary follows the notes file; the summary itself stays.
        r.band(QStringLiteral("Child2"))->visible = notesPrintText(StatementNotesFile(dm.state(), ActivityStatement), &notes);
        r.setText(QStringLiteral("memocyuki"), notes);
        // The heading layout hides zeros in four amount cells, the other layout in three.
        SetHideZeros(r, headingLayout ? 4 : 3, o);
        setupActivity(r, *job.query, www, o, state, pitchMm, headingLayout);
    } else {
        // The fresh copy of kamoku2 is cut to FlgB 2 rows whose FlgA is not 5, a NULL FlgA
        // counting as 0; both the funds and the personnel statements read it.
        www.exec(QStringLiteral("DELETE FROM Wkamoku2"));
        www.exec(QStringLiteral("INSERT INTO Wkamoku2 SELECT * FROM kamoku2 WHERE FlgB=2 AND COALESCE(FlgA,0)<>5"));
        if (statement == FundsStatement) {
            title = QStringLiteral("資 金 収 支 計 算 書");
            r.object(QStringLiteral("youshiki"))->visible = form;
            SetHideZeros(r, 4, o);
            r.band(QStringLiteral("GroupHeader1"))->startNewPage = yes(o, "RadioGroup9");
            setNotes(r, FundsStatement, dm);
            job.query->setSql(QStringLiteral("SELECT * FROM Wkamoku2 WHERE ") + StatementWhere(FundsStatement, f) +
                              QStringLiteral(" ORDER BY SNo"));
            setupFunds(r, *job.query, o, state, pitchMm);
        } else {
            title = QStringLiteral("人 件 費 支 出 内 訳 表");
            // Forcing level 0 makes the level half of the filter 1=1.
            f.level = 0;  // every level
            auto* y = r.object(QStringLiteral("youshiki"));
            y->visible = form;
            y->text = QStringLiteral("第三号様式（第14条関係）");
            job.query->setSql(QStringLiteral("SELECT * FROM Wkamoku2 WHERE (") + StatementWhere(PersonnelStatement, f) +
                              QStringLiteral(") AND FlgG>=500 AND FlgG<=510 ORDER BY SNo"));
            setupPersonnel(r, *job.query, o, www);
        }
    }
    // The common setup runs last, after the statement's query, fields and handlers are in place.
    SetupStatementReport(r, statement, title, o, state, dm, pitch, font);
    return job;
}

std::optional<StatementPrintJob> setupSubAccountPrint(int statement, const OptionValues& o, pel::core::TDM& dm)
{
    // Only the balance sheet and the activity statement have sub-account templates.
    if (statement != BalanceSheet && statement != ActivityStatement) return std::nullopt;
    const int pitch = cp::wholeNumber(o.text(QStringLiteral("Edit1")));
    const int font = cp::wholeNumber(o.text(QStringLiteral("Edit2")));
    pel::db::Database& www = dm.WWW();
    StatementPrintJob job;
    job.report = std::make_unique<Report>();
    QString error;
    const QString name = statement == BalanceSheet ? QStringLiteral("kessansyoPForm_frxReport5a")
                                                   : QStringLiteral("kessansyoPForm_frxReport5b");
    if (!job.report->loadNamed(name, &error)) throw pel::report::ReportError(error);
    Report& r = *job.report;
    // The balance sheet lays 翌年度繰越収支差額 out under 繰越収支差額 here too, as in 印刷Ａ.
    const QString rows = statement == BalanceSheet ? balanceSheetRows(www, QStringLiteral("kamoku")) : QStringLiteral("kamoku");
    job.query = std::make_shared<pel::report::QuerySource>(
        www, QStringLiteral("SELECT * FROM %1 WHERE FlgB=%2 AND (").arg(rows, QString::number(statement == BalanceSheet ? 1 : 2)) +
                 StatementWhere(statement, filterOptions(o)) + QStringLiteral(") ORDER BY code"));
    r.setDataSource(QStringLiteral("frxDBDataset5a"), job.query);
    auto detail = std::make_shared<pel::report::QuerySource>(
        www, QStringLiteral("SELECT * FROM hojokamoku WHERE kamoku_CD = :code ORDER BY hojo_CD"));
    r.setDataSource(QStringLiteral("frxDBDataset5b"), detail);
    r.setMasterDetail(QStringLiteral("frxDBDataset5b"), QStringLiteral("frxDBDataset5a"),
                      {{QStringLiteral("code"), QStringLiteral("code")}});

    // SetupSubReport: page number, margin (0 mm when no number), pitch, font, title, period.
    auto* page = r.object(QStringLiteral("memoPage"));
    page->text = cp::pageNumberText(QString::number(cp::wholeNumberOr(o.text(QStringLiteral("Edit3")), 1)));
    page->visible = yes(o, "RadioGroup5");
    // The margin falls back to 0 here, not 20 as in the statement prints.
    r.page(QStringLiteral("page1"))->leftMargin = cp::wholeNumberOr(o.text(QStringLiteral("Edit4")), 0);
    const double rowPitch = pel::report::unitsToMm(cp::rowPitchUnits(pitch));
    r.object(QStringLiteral("ShapeColor"))->height = rowPitch;
    // Unlike SetupStatementReport, band() is used here, so both bands must exist in these
    // templates.
    for (const char* b : {"masterData1", "masterData2"}) r.band(QString::fromLatin1(b))->font.size = font;
    r.setText(QStringLiteral("memoTitle"), (statement == BalanceSheet ? QStringLiteral("貸借対照表（補助科目集計）")
                                                                      : QStringLiteral("事業活動収支計算書（補助科目集計）")) +
                                               cp::seiriSuffix(dm.state().SeiriMode));
    const QDate ji = dm.period().S, shi = dm.period().E;
    // Start and end stand on one line, separated by spaces.
    r.setText(QStringLiteral("memoEnd"), statement == BalanceSheet
                                             ? dm.dspDate(shi, 0)
                                             : dm.dspDate(ji, 1) + QStringLiteral("    ") + dm.dspDate(shi, 2));
    r.object(QStringLiteral("Memohoujinmei"))->visible = yes(o, "RadioGroup12");
    SetShading(r, o);
    shadeRows(r, QStringLiteral("frxDBDataset5a"), QColor(0xE0, 0xE0, 0xE0));
    return job;
}

}  // namespace pel::statements
