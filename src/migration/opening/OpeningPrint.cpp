/*
 * Builds the opening balance-sheet print. openingPrintOptions declares the print screen's choices
 * and edits, and setupOpeningPrint reads them back by the same object names. It loads the template
 * and binds a debit list (FlgC 0) and a credit list (FlgC 1), both narrowed by openingPrintFilter.
 * It then sets the shape heights, band fonts, title, end date, zero hiding and shading. The
 * returned job owns the report and holds shared pointers to both query sources.
 */
#include "migration/opening/OpeningPrint.h"

#include "migration/opening/OpeningBalances.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"

namespace pel::migration {

using core::print::OptionSpec;
namespace cp = core::print;

std::vector<OptionSpec> openingPrintOptions() {
    const QStringList doNot{QStringLiteral("する"), QStringLiteral("しない")};
    const QStringList print{QStringLiteral("印刷する"), QStringLiteral("印刷しない")};
    return {
        {OptionSpec::Choice, QStringLiteral("RadioGroup1"), QStringLiteral("０円の科目"), {}, print, 1, {}, 1},
        {OptionSpec::Choice, QStringLiteral("RadioGroup1B"), QStringLiteral("大科目の0円"), {}, print, 1, {}, 3},
        {OptionSpec::Choice, QStringLiteral("RadioGroup2"), QStringLiteral("印刷範囲"), {},
         {QStringLiteral("すべて印刷"), QStringLiteral("小科目を除く"), QStringLiteral("準大科目以上"),
          QStringLiteral("大科目以上")},
         0, {}, 2},
        {OptionSpec::Choice, QStringLiteral("RadioGroup4"), QStringLiteral("０円の表示"), {}, doNot, 1, {}, 4},
        {OptionSpec::Choice, QStringLiteral("RadioGroup8"), QStringLiteral("大科目の網掛け"), {}, doNot, 0, {}, 8},
        {OptionSpec::Edit, QStringLiteral("Edit1"), QStringLiteral("行間隔"), QStringLiteral("(標準　5mm)"), {}, 0,
         QStringLiteral("5"), 1, 2},
        {OptionSpec::Edit, QStringLiteral("Edit2"), QStringLiteral("フォントサイズ"), QStringLiteral("(標準　8)"), {}, 0,
         QStringLiteral("9"), 2, 2},
    };
}

OpeningPrintJob setupOpeningPrint(const cp::OptionValues& o, int seiriMode, db::Database& aaa, int bumon,
                                  const QString& endDateText) {
    // Both edits must hold whole numbers before anything is prepared.
    const int pitch = cp::wholeNumber(o.text(QStringLiteral("Edit1")));
    const int font = cp::wholeNumber(o.text(QStringLiteral("Edit2")));
    // Nothing is built until both numbers have parsed, so a bad edit leaves no half-made report.
    OpeningPrintJob job;
    job.report = std::make_unique<report::Report>();
    QString error;
    // A template that fails to load throws with the loader's text, and the new report is dropped
    // with the job.
    if (!job.report->loadNamed(QStringLiteral("kurikoshiPForm_frxReportBS"), &error)) throw report::ReportError(error);
    report::Report& r = *job.report;
    // The options map onto openingPrintFilter(zeroRows, range, majorZero). For example,
    // RadioGroup1 = 1, RadioGroup2 = 3 and RadioGroup1B = 0 give " and ((期首繰越<>0)  or (FlgA>=3) )
    // and (FlgA>=3) ".
    const QString filter = openingPrintFilter(o.index(QStringLiteral("RadioGroup1")), o.index(QStringLiteral("RadioGroup2")),
                                              o.index(QStringLiteral("RadioGroup1B")));
    // "b" fills the :b placeholder in openingPrintSql. Every filter starts with a space, so the
    // appended condition never runs into the name ":b".
    const db::Params p = db::Params::named({{QStringLiteral("b"), bumon}});
    job.debit = std::make_shared<report::QuerySource>(aaa, openingPrintSql(0, filter), p);
    job.credit = std::make_shared<report::QuerySource>(aaa, openingPrintSql(1, filter), p);
    r.setDataSource(QStringLiteral("dsetBSL"), job.debit);
    r.setDataSource(QStringLiteral("DsetBSR"), job.credit);

    // Both shading shapes take the row pitch, converted to millimetres, as their height.
    const double pitchMm = report::unitsToMm(cp::rowPitchUnits(pitch));
    // A shape or band missing from the template is skipped without error.
    for (const char* shape : {"ShapeColorL", "ShapeColorR"})
        if (auto* s = r.findObject(QString::fromLatin1(shape))) s->height = pitchMm;
    for (const char* band : {"masterData1", "masterData2"})
        if (auto* b = r.findBand(QString::fromLatin1(band))) b->font.size = font;
    r.setText(QStringLiteral("memoTitle"), QStringLiteral(" 貸 借 対 照 表") + cp::seiriSuffix(seiriMode));
    r.setText(QStringLiteral("MemoEnd"), endDateText);
    cp::SetHideZeros(r, 2, o.index(QStringLiteral("RadioGroup4")) == 1);
    // Index 0 is "する", so the first choice turns shading on and any other hides both shapes.
    const bool shade = o.index(QStringLiteral("RadioGroup8")) == 0;
    for (const char* shape : {"ShapeColorL", "ShapeColorR"})
        if (auto* s = r.findObject(QString::fromLatin1(shape))) s->visible = shade;
    cp::installShading(r, QStringLiteral("dsetBSL"), QStringLiteral("ShapeColorL"));
    cp::installShading(r, QStringLiteral("DsetBSR"), QStringLiteral("ShapeColorR"));
    return job;
}

}  // namespace pel::migration
