/*
 * Builds the property inventory print over zaisanPrintSql rows, shaped by its own five options.
 * The row pitch is read before the template is loaded, so a bad pitch stops the job first. The
 * pitch is applied to the row band and its shading. The title, period end and page number are then
 * set, and the corporation and department names are shown or hidden as chosen.
 */
#include "statements/annex/ZaisanPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "statements/annex/Zaisan.h"

#include <QDate>

namespace pel::statements {

namespace cp = pel::core::print;
using cp::OptionSpec;

std::vector<OptionSpec> zaisanPrintOptions()
{
    // Index 0 means print and index 1 means do not. Page numbers default to off, while the
    // corporation and department names default to on.
    const QStringList doNot{QStringLiteral("す　る"), QStringLiteral("しない")};
    return {
        {OptionSpec::Choice, QStringLiteral("RadioGroup1"), QStringLiteral("ページ数の印刷"), {}, doNot, 1, {}, 0},
        {OptionSpec::Edit, QStringLiteral("Edit1"), QStringLiteral("開始ページ番号"), {}, {}, 0, QStringLiteral("1"), 0},
        {OptionSpec::Edit, QStringLiteral("Edit2"), QStringLiteral("行間"), {}, {}, 0, QStringLiteral("5"), 0},
        {OptionSpec::Choice, QStringLiteral("RadioGroup2"), QStringLiteral("法人名の印刷"), {}, doNot, 0, {}, 0},
        {OptionSpec::Choice, QStringLiteral("RadioGroup3"), QStringLiteral("部門名の印刷"), {}, doNot, 0, {}, 0},
    };
}

AnnexPrintJob setupZaisanPrint(pel::core::TDM& dm, pel::db::Database& table, const cp::OptionValues& o)
{
    const int pitchMm = cp::wholeNumber(o.text(QStringLiteral("Edit2")));
    const bool pages = o.index(QStringLiteral("RadioGroup1")) == 0;
    // start is filled only when page numbers are printed.
    const QString start = pages ? QString::number(cp::wholeNumber(o.text(QStringLiteral("Edit1")))) : QString();

    AnnexPrintJob job = loadAnnexPrint(QStringLiteral("zaisan_frxReport1"), table, zaisanPrintSql());
    auto& r = *job.report;

    // The shading shape and the band get the same height, so the colour fills each row exactly.
    const double pitch = pel::report::unitsToMm(cp::rowPitchUnits(pitchMm));
    r.object(QStringLiteral("ShapeColor"))->height = pitch;
    r.band(QStringLiteral("MasterData1"))->height = pitch;
    r.setText(QStringLiteral("memoTitle"), QStringLiteral(" 財　産　目　録"));
    // The inventory is dated at the period's end.
    r.setText(QStringLiteral("memoEnd"), dm.dspDate(dm.period().E, 0));
    r.setVisible(QStringLiteral("Memohoujin"), o.index(QStringLiteral("RadioGroup2")) == 0);
    r.setVisible(QStringLiteral("Memobumon"), o.index(QStringLiteral("RadioGroup3")) == 0);
    r.setVisible(QStringLiteral("SysMemo1"), pages);
    // With start 5, the first page prints as "- 5 -" because the expression adds start − 1 to the
    // page number.
    if (pages) r.setText(QStringLiteral("SysMemo1"), QStringLiteral("- [<page#>+") + start + QStringLiteral("-1] -"));
    return job;
}

}  // namespace pel::statements
