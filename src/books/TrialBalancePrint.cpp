/*
 * Turns the trial-balance print options into a ready report. The option list describes the
 * controls, and ZeroWhere, ZeroWhereSub and CountWhere build filter text from the chosen indices.
 * planPrint uses that text to pick, for a print kind and view, the template, the master and detail
 * SQL, the memo count and any fixed settings. setupTrialBalancePrint reads the options, asks
 * planPrint for the plan and loads the template. It then binds the master query, passed through
 * onShownChart, and an optional detail query linked on code, and applies zero hiding, page setup
 * and shading.
 */
#include "books/TrialBalancePrint.h"

#include <algorithm>

namespace pel::books {

using pel::core::print::OptionSpec;

std::vector<OptionSpec> trialBalancePrintOptions()
{
    // Both lists put the affirmative answer at index 0. The code below therefore reads RadioGroup1
    // or RadioGroup4 == 1 as leaving zeros out, and RadioGroup8, RadioGroup14 or RadioGroup5 == 0
    // as switching the feature on.
    const QStringList doNot{QStringLiteral("する"), QStringLiteral("しない")};
    const QStringList print{QStringLiteral("印刷する"), QStringLiteral("印刷しない")};
    return {
        {OptionSpec::Choice, QStringLiteral("RadioGroup1"), QStringLiteral("０円の科目"), {}, print, 1, {}, 1},
        {OptionSpec::Choice, QStringLiteral("RadioGroup1B"), QStringLiteral("大科目の0円"), {}, print, 1, {}, 7},
        {OptionSpec::Choice, QStringLiteral("RadioGroup4"), QStringLiteral("０円表示"), {}, doNot, 1, {}, 4},
        {OptionSpec::Choice, QStringLiteral("RadioGroup2"), QStringLiteral("印刷範囲"), {},
         {QStringLiteral("全ての科目"), QStringLiteral("小科目は表示しない"), QStringLiteral("準大科目以上を表示"),
          QStringLiteral("大科目以上を表示")},
         0, {}, 2},
        {OptionSpec::Choice, QStringLiteral("RadioGroup8"), QStringLiteral("大科目の網掛け"), {}, doNot, 0, {}, 8},
        {OptionSpec::Choice, QStringLiteral("RadioGroup14"), QStringLiteral("打出し日の表示"), {}, doNot, 0, {}, 14},
        {OptionSpec::Choice, QStringLiteral("RadioGroup5"), QStringLiteral("ページ番号の印刷"), {}, doNot, 1, {}, 0},
        {OptionSpec::Edit, QStringLiteral("Edit3"), QStringLiteral("開始ページ番号"), {}, {}, 0, QStringLiteral("1"), 0},
        {OptionSpec::Edit, QStringLiteral("Edit1"), QStringLiteral("行間隔"), QStringLiteral("(標準　5)"), {}, 0,
         QStringLiteral("5"), 1, 2},
        {OptionSpec::Edit, QStringLiteral("Edit2"), QStringLiteral("フォントサイズ"), QStringLiteral("(標準　9)"), {}, 0,
         QStringLiteral("9"), 2, 2},
        {OptionSpec::Edit, QStringLiteral("Edit4"), QStringLiteral("左余白  15mm"), {}, {}, 0, QStringLiteral("15"), 4, 2,
         true},
    };
}

// The result starts with " and", so it can be appended straight after a where clause. With
// zeroRows 1 a row stays when any of its amounts is nonzero, or when its FlgA is at least 3 (at
// least 4 when majorZero is 1). The budget column counts for views 1 and 2, and the prior-year
// column for any other view but 0. For example view 1, zeroRows 1, majorZero 0, range 0 gives the
// four amount tests or [予算]<>0 or FlgA>=3, then and (FlgA>=0).
QString ZeroWhere(int view, int zeroRows, int majorZero, int range)
{
    QString zero = QStringLiteral(" ");
    if (zeroRows == 1) {
        const QString base = QStringLiteral(" and ( ([前残高]<>0) or ([借方]<>0) or ([貸方]<>0) or ([残高合計]<>0)");
        switch (view) {
        case 0: zero = base + QStringLiteral(" "); break;
        case 1: zero = base + QStringLiteral(" or ([予算]<>0)"); break;
        case 2: zero = base + QStringLiteral(" or ([予算]<>0) "); break;
        default: zero = base + QStringLiteral(" or ([前年実績]<>0) "); break;
        }
        zero += majorZero == 0 ? QStringLiteral(" or (FlgA>=3) ) ") : QStringLiteral(" or (FlgA>=4) ) ");
    }
    // Range 1 drops FlgE 1 and FlgG 510 rows. Ranges 2 and 3 keep only rows of FlgA at least 2 or
    // 3, plus FlgG 999 rows at any level. Range 0 adds nothing.
    QString level;
    switch (range) {
    case 1: level = QStringLiteral(" and (FlgE<>1)  and (FlgG<>510)"); break;
    case 2: level = QStringLiteral(" and ((FlgA>=2) or (FlgG=999)) "); break;
    case 3: level = QStringLiteral(" and ((FlgA>=3) or (FlgG=999)) "); break;
    default: break;
    }
    // FlgA>=0 is added whatever the options, so rows with a negative FlgA never print.
    return zero + level + QStringLiteral(" and (FlgA>=0)");
}

QString ZeroWhereSub(int zeroRows)
{
    // Starting with 1=1 lets callers append " and ..." whether or not the zero test was added.
    QString s = QStringLiteral(" where 1=1 ");
    if (zeroRows == 1)
        s += QStringLiteral(" and (([前残高]<>0) or ([借方]<>0) or ([貸方]<>0) or ([残高合計]<>0)) ");
    return s;
}

QString CountWhere(int zeroRows)
{
    QString s = QStringLiteral(" where 1=1 ");
    // Only the count is tested here: WTBL7 rows without a positive cnt drop out when zero rows are
    // not printed.
    if (zeroRows == 1) s += QStringLiteral("and cnt>0 ");
    return s;
}

std::optional<PrintPlan> planPrint(PrintKind kind, int view, int zeroRows, int majorZero, int range)
{
    const QString zw = ZeroWhere(view, zeroRows, majorZero, range);
    const QString bs = QStringLiteral("Select * From kamoku where (kamoku.FlgB=1) ");
    const QString pl = QStringLiteral("Select * From kamoku where (kamoku.FlgB=2) ");
    // Sub-account rows are selected per account through the :code parameter and kept in hojo_CD
    // order.
    const QString hojo = QStringLiteral("Select * From hojokamoku ") + ZeroWhereSub(zeroRows) +
                         QStringLiteral(" and kamoku_CD = :code Order By hojo_CD");
    PrintPlan p;
    // Kind A serves all four views; any other view gives no plan.
    if (kind == PrintKind::A) {
        switch (view) {
        case 0:
            p = {QStringLiteral("Tshisanhyou1PForm_frxReport5a"), QStringLiteral("frxDBDataset5a"),
                 bs + zw + QStringLiteral(" Order By FlgC , code "), QStringLiteral("frxDBDataset5b"), hojo, 10, false,
                 {}};  // the hidden detail band keeps its data set bound
            break;
        case 1:
        case 3:
            p = {view == 1 ? QStringLiteral("Tshisanhyou1PForm_frxReport7B") : QStringLiteral("Tshisanhyou1PForm_frxReport7C"),
                 QStringLiteral("frxDBDataset6a"), pl + zw + QStringLiteral(" Order By code "), {}, {}, 7, {},
                 QStringLiteral("10")};
            break;
        case 2:
            p = {QStringLiteral("Tshisanhyou1PForm_frxReport3B"), QStringLiteral("frxDBDataset3"),
                 QStringLiteral("Select * From kamoku2 where (FlgB=2)") + zw + QStringLiteral(" Order By SNo "), {}, {},
                 7, {}, QStringLiteral("10")};
            break;
        default: return std::nullopt;
        }
        return p;
    }
    // Kinds B and C print only the balance sheet and the activity statement.
    if (view != 0 && view != 1) return std::nullopt;
    if (kind == PrintKind::B) {
        if (view == 0)
            p = {QStringLiteral("Tshisanhyou1PForm_frxReport5a"), QStringLiteral("frxDBDataset5a"),
                 bs + zw + QStringLiteral("Order By FlgC , code "), QStringLiteral("frxDBDataset5b"), hojo, 10, true, {}};
        else
            p = {QStringLiteral("Tshisanhyou1PForm_frxReport6a"), QStringLiteral("frxDBDataset6a"),
                 pl + zw + QStringLiteral("Order By code "), QStringLiteral("frxDBDataset6b"), hojo, 8, true, {}};
        return p;
    }
    // Kind C pairs either chart with the WTBL7 rows of the same code as its detail.
    p = {QStringLiteral("Tshisanhyou1PForm_frxReportC1"), QStringLiteral("frxDSC1a"), (view == 0 ? bs : pl) + zw + QStringLiteral("Order By Code "),
         QStringLiteral("frxDSC1b"),
         QStringLiteral("Select * From WTBL7") + CountWhere(zeroRows) + QStringLiteral(" and code = :code Order By Code"),
         9, {}, {}};
    return p;
}

QString trialBalanceTitle(int view, int seiriMode)
{
    // An out-of-range view leaves the name part empty, since QList::value returns a default
    // QString.
    return QStringLiteral("試算表（") + kViewNames.value(view) + pel::core::print::seiriSuffix(seiriMode) +
           QStringLiteral("）");
}

int trialBalanceLeftMargin(const QString& text)
{
    // For example "12" gives 12 and "25" gives 19.
    return std::min(pel::core::print::wholeNumberOr(text, 19), 19);
}

}  // namespace pel::books

#include "books/TrialBalance.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"

namespace pel::books {

std::optional<TrialBalancePrintJob> setupTrialBalancePrint(PrintKind kind, int view,
                                                           const pel::core::print::OptionValues& o, int seiriMode,
                                                           pel::db::Database& www)
{
    namespace cp = pel::core::print;
    // The plan comes first, so a kind and view without a plan returns nothing before the edits are
    // parsed or the template is loaded.
    const auto plan = planPrint(kind, view, o.index(QStringLiteral("RadioGroup1")),
                                o.index(QStringLiteral("RadioGroup1B")), o.index(QStringLiteral("RadioGroup2")));
    if (!plan) return std::nullopt;
    // Both edits must hold whole numbers before anything is prepared.
    const int pitch = cp::wholeNumber(o.text(QStringLiteral("Edit1")));
    const int font = cp::wholeNumber(o.text(QStringLiteral("Edit2")));

    TrialBalancePrintJob job;
    job.report = std::make_unique<pel::report::Report>();
    QString error;
    if (!job.report->loadNamed(plan->templateName, &error))
        throw pel::report::ReportError(error);
    auto& r = *job.report;
    // The master query goes through onShownChart so FlgG 130 rows print with 前残高 and 差異 empty, as
    // on screen. The detail query is used as built.
    job.master = std::make_shared<pel::report::QuerySource>(www, onShownChart(www, plan->masterSql));
    r.setDataSource(plan->masterDataSet, job.master);
    if (!plan->detailDataSet.isEmpty()) {
        job.detail = std::make_shared<pel::report::QuerySource>(www, plan->detailSql);
        r.setDataSource(plan->detailDataSet, job.detail);
        // Links the detail data set to the master on the code field of both.
        r.setMasterDetail(plan->detailDataSet, plan->masterDataSet, {{QStringLiteral("code"), QStringLiteral("code")}});
    }
    // Child1 is touched only when the plan sets it; otherwise the template's own setting stays.
    if (plan->child1)
        if (auto* b = r.findBand(QStringLiteral("Child1"))) b->visible = *plan->child1;

    cp::SetHideZeros(r, plan->memoCount, o.index(QStringLiteral("RadioGroup4")) == 1);
    cp::PageSetup s;
    // A plan's margin text replaces the Edit4 value, so views 1 to 3 of print A print with a 10 mm
    // margin whatever was typed.
    s.leftMarginMm = trialBalanceLeftMargin(plan->marginText.value_or(o.text(QStringLiteral("Edit4"))));
    s.rowPitchMm = pitch;
    s.fontSize = font;
    s.title = trialBalanceTitle(view, seiriMode);
    s.printDate = o.index(QStringLiteral("RadioGroup14")) == 0;
    s.pageNumbers = o.index(QStringLiteral("RadioGroup5")) == 0;
    // The start page goes into the page-number expression: only a whole number is taken.
    s.startPage = QString::number(cp::wholeNumberOr(o.text(QStringLiteral("Edit3")), 1));
    cp::SetupTitleAndPeriod(r, s);
    cp::SetShading(r, o.index(QStringLiteral("RadioGroup8")) == 0);
    cp::installShading(r, plan->masterDataSet);
    return job;
}

}  // namespace pel::books
