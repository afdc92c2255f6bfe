/*
 * Builds the monthly summary's print job: the dialog's option specs, the row filter, each table's
 * query and title, and the layout done by setupMonthlyPrint. That function loads the named
 * template and binds the filtered query to frxDBDataset2. It lays out one heading memo and one
 * amount memo for each field of the table from kFirstMonthColumn on. A column's width is the
 * paper's usable width less the left margin and 80, shared among the columns, and every column
 * starts from 70. The job owns the report and shares the query, and the row-shading hook set here
 * refers to that report.
 */
#include "books/MonthlyPrint.h"

#include "core/dm/DM.h"
#include "engine/Monthly.h"
#include "engine/PeriodRun.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"

#include <algorithm>

namespace pel::books {

namespace cp = pel::core::print;
using cp::OptionSpec;

namespace {
// The numbered memos of the month headings (3-15) and amounts (34-46).
QString memoName(int n) { return QStringLiteral("Memo") + QString::number(n); }
}  // namespace

// The object names are the keys that setupMonthlyPrint reads back. RadioGroup1, 1B and 2 build the
// filter, 4 hides zero amounts, 8 sets the shading, 10 and 11 set the page, and Edit1, 2 and 4 set
// the pitch, font and margin.
std::vector<OptionSpec> monthlyPrintOptions()
{
    const QStringList doNot{QStringLiteral("する"), QStringLiteral("しない")};
    const QStringList print{QStringLiteral("印刷する"), QStringLiteral("印刷しない")};
    return {
        {OptionSpec::Choice, QStringLiteral("RadioGroup1"), QStringLiteral("０円の科目"), {}, print, 1, {}, 1},
        {OptionSpec::Choice, QStringLiteral("RadioGroup1B"), QStringLiteral("大科目の0円"), {}, print, 1, {}, 3},
        {OptionSpec::Choice, QStringLiteral("RadioGroup2"), QStringLiteral("印刷範囲"), {},
         {QStringLiteral("全ての科目"), QStringLiteral("小科目は表示しない"), QStringLiteral("準大科目以上を表示"),
          QStringLiteral("大科目以上を表示")},
         0, {}, 2},
        {OptionSpec::Choice, QStringLiteral("RadioGroup4"), QStringLiteral("０円の表示"), {}, doNot, 1, {}, 4},
        {OptionSpec::Choice, QStringLiteral("RadioGroup8"), QStringLiteral("大科目の網掛け"), {}, doNot, 0, {}, 8},
        {OptionSpec::Choice, QStringLiteral("RadioGroup10"), QString(), {}, {QStringLiteral("縦置"), QStringLiteral("横置")}, 0,
         {}, 10},
        {OptionSpec::Choice, QStringLiteral("RadioGroup11"), QString(), {},
         {QStringLiteral("A4用紙"), QStringLiteral("A3用紙")}, 0, {}, 11},
        {OptionSpec::Edit, QStringLiteral("Edit1"), QStringLiteral("行間隔　　　"), QStringLiteral("(標準　5mm)"), {}, 0,
         QStringLiteral("5"), 1, 2},
        {OptionSpec::Edit, QStringLiteral("Edit2"), QStringLiteral("フォントサイズ"), QStringLiteral("(標準　8)"), {}, 0,
         QStringLiteral("9"), 2, 2},
        {OptionSpec::Edit, QStringLiteral("Edit4"), QStringLiteral("左余白  mm"), {}, {}, 0, QStringLiteral("15"), 4, 2, true},
        {OptionSpec::Edit, QStringLiteral("Edit3"), QStringLiteral("横幅"), {}, {}, 0, QStringLiteral("18"), 3},
    };
}

// The result begins with " and" so that it can follow the fixed WHERE of monthlyPrintSql.
// MakeWhere2(1, 0, 2) keeps rows with kubun 1 or FlgA 3 and up, then only those with FlgA 2 and up
// or FlgG 999 or 112. A range of 0, or any value outside 1-3, adds no level part.
QString MakeWhere2(int zeroRows, int majorZero, int range)
{
    QString zero;
    if (zeroRows == 1)
        zero = majorZero == 1 ? QStringLiteral(" and kubun=1 ") : QStringLiteral(" and ((kubun=1) or (FlgA>=3))  ");
    QString level;
    switch (range) {
    case 1: level = QStringLiteral(" and (FlgE<>1) "); break;
    case 2: level = QStringLiteral(" and ((FlgA>=2) or (FlgG=999) or (FlgG=112) ) "); break;
    case 3: level = QStringLiteral(" and ((FlgA>=3) or (FlgG=999) or (FlgG=112) ) "); break;
    default: break;
    }
    return zero + level;
}

QString monthlyPrintSql(int table, const QString& where)
{
    switch (table) {
    case 0: return QStringLiteral("Select * From Mtukibetu where FlgB=1 ") + where + QStringLiteral(" Order By FlgC,code");
    case 1: return QStringLiteral("Select * From Mtukibetu where FlgB>=2 ") + where + QStringLiteral(" Order By code");
    // Any table other than 0 or 1 reads Mtukibetu2, in SNo order.
    default: return QStringLiteral("Select * From Mtukibetu2 where FlgB>=2 ") + where + QStringLiteral(" Order By SNo");
    }
}

QString monthlyPrintTitle(const QString& stmtName, int mode, int seiriMode)
{
    return stmtName + (mode == 1 ? QStringLiteral("の月別累計") : QStringLiteral("の月別増減")) + cp::seiriSuffix(seiriMode);
}

int monthColumnWidthMm(int usableWidthMm, int leftMarginMm, int columns)
{
    if (columns <= 0) return 0;
    // Integer division truncates: W 270, L 15 and 13 columns give (270 - 15 - 80) / 13 = 13. No
    // columns give 0 rather than a division by zero.
    return (usableWidthMm - leftMarginMm - 80) / columns;
}

MonthlyPrintJob setupMonthlyPrint(int table, int mode, const cp::OptionValues& o, pel::core::TDM& dm)
{
    auto& st = dm.state();
    pel::db::Database& www = dm.WWW();
    MonthlyPrintJob job;
    job.report = std::make_unique<pel::report::Report>();
    QString error;
    if (!job.report->loadNamed(QStringLiteral("tukibetuPForm_frxReport2"), &error)) throw pel::report::ReportError(error);
    auto& r = *job.report;

    const QString where = MakeWhere2(o.index(QStringLiteral("RadioGroup1")), o.index(QStringLiteral("RadioGroup1B")),
                                     o.index(QStringLiteral("RadioGroup2")));
    job.query = std::make_shared<pel::report::QuerySource>(www, monthlyPrintSql(table, where));
    r.setDataSource(QStringLiteral("frxDBDataset2"), job.query);

    const int L = cp::wholeNumberOr(o.text(QStringLiteral("Edit4")), 0);
    cp::PageSetup s;
    s.leftMarginMm = L;
    s.rowPitchMm = cp::wholeNumberOr(o.text(QStringLiteral("Edit1")), 5);
    s.fontSize = cp::wholeNumberOr(o.text(QStringLiteral("Edit2")), 9);
    // The clamp keeps the StmtName index in 0-2, in step with monthlyPrintSql sending every table
    // from 2 on to Mtukibetu2.
    s.title = monthlyPrintTitle(st.StmtName[std::clamp(table, 0, 2)], mode, st.SeiriMode);
    s.printDate = false;
    s.pageNumbers = false;
    cp::SetupTitleAndPeriod(r, s);
    // One period memo with both dates; the corporation from the shared state.
    r.setText(QStringLiteral("MemoStart"),
              dm.dspDate(dm.period().S, 1) + QStringLiteral("   ") + dm.dspDate(dm.period().E, 2));
    r.setText(QStringLiteral("meisyou"), st.HoujinMei);
    r.setText(QStringLiteral("bumonmei"),
              www.scalar(QStringLiteral("SELECT \"施設名\" FROM head LIMIT 1")).toString());

    // The month columns and 計: the query's fields from the first month on (at most 13 memos).
    QStringList fields;
    for (const auto& f : www.fields(table == 2 ? QStringLiteral("Mtukibetu2") : QStringLiteral("Mtukibetu"))) fields << f.name;
    // There is one column for each field from kFirstMonthColumn on, capped at the 13 memo pairs
    // the template holds.
    const int N = std::clamp(int(fields.size()) - pel::engine::kFirstMonthColumn, 0, 13);
    // All 13 pairs are hidden first, so that a shorter period shows none of the unused ones. Every
    // amount memo hides zeros when RadioGroup4 is at index 1.
    for (int k = 0; k < 13; ++k) {
        r.setVisible(memoName(k + 3), false);
        r.setVisible(memoName(k + 34), false);
        if (auto* m = r.findObject(memoName(k + 34)))
            m->hideZeros = o.index(QStringLiteral("RadioGroup4")) == 1;
    }
    const bool a3 = o.index(QStringLiteral("RadioGroup11")) == 1, landscape = o.index(QStringLiteral("RadioGroup10")) == 1;
    const int W = cp::usableWidthMm(a3 ? cp::Paper::A3 : cp::Paper::A4, landscape);
    const int w = monthColumnWidthMm(W, L, N);
    for (int k = 0; k < N; ++k) {
        const QString field = fields[pel::engine::kFirstMonthColumn + k];
        if (auto* h = r.findObject(memoName(k + 3))) {
            h->visible = true;
            // The heading is the field name with its outer blanks and every ideographic space
            // removed.
            h->text = field.trimmed().remove(QChar(0x3000));
            // Columns sit side by side from 70: with w 13, column 2 starts at 96.
            h->x = 70 + k * w;
            h->width = w;
        }
        if (auto* m = r.findObject(memoName(k + 34))) {
            m->visible = true;
            m->dataSet = QStringLiteral("frxDBDataset2");
            m->dataField = field;
            m->x = 70 + k * w;
            m->width = w;
        }
    }
    // The rules and shapes reach the right edge of the last column, 70 + N * w.
    for (const char* name : {"Line3", "Line4", "Shape1", "ShapeColor"})
        if (auto* o2 = r.findObject(QString::fromLatin1(name))) o2->width = 70 + N * w;
    r.setVisible(QStringLiteral("Line4"), table == 0);
    if (auto* p = r.findPage(QStringLiteral("page1"))) {
        p->paper = a3 ? QPageSize::A3 : QPageSize::A4;
        p->orientation = landscape ? pel::report::Orientation::Landscape : pel::report::Orientation::Portrait;
        p->leftMargin = L;
        p->rightMargin = 10;
        p->topMargin = 10;
        p->bottomMargin = 5;
    }
    cp::SetShading(r, o.index(QStringLiteral("RadioGroup8")) == 0);
    // This list shades its major totals a shade darker than the other prints.
    r.onBeforePrint(QStringLiteral("ShapeColor"), [&r] {
        // The object is set white first, so only rows whose FlgA is 3 come out grey. The lambda
        // refers to the Report owned by job.report, whose address stays the same when the job is
        // moved out.
        auto* o = r.object(QStringLiteral("ShapeColor"));
        o->color = Qt::white;
        if (r.value(QStringLiteral("frxDBDataset2"), QStringLiteral("FlgA")).toInt() == 3) o->color = QColor(0xDF, 0xDF, 0xDF);
    });
    job.columns = N;
    job.widthMm = w;
    return job;
}

}  // namespace pel::books
