/*
 * Sets up the print of the activity-section statement over the work folder. It loads the template
 * with the print SQL and hooks each section header to print its receipts/payments label. The row
 * hook hides heading levels, places the name column by FlgM and toggles the mask and the blank
 * child band. The period text is set once, before the preview runs.
 */
#include "statements/annex/KatudoShikinPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Currency.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "statements/annex/KatudoShikin.h"

namespace pel::statements {

using pel::report::Report;

namespace {

// The name column: one centimetre in with the narrow framed cell beside it, half a centimetre in,
// or at the left edge over the whole width.
struct NamePlace {
    double x, width;
    bool marker;
};

// Every choice ends at 110 (x plus width). FlgM 2 alone drops the framed cell Memo11, and any
// value other than 1 or 2 takes the deepest indent.
NamePlace namePlace(int flgM)
{
    switch (flgM) {
    case 1: return {5, 105, true};
    case 2: return {0, 110, false};
    default: return {10, 100, true};
    }
}

}  // namespace

AnnexPrintJob setupKatudoShikinPrint(pel::core::TDM& dm)
{
    pel::db::Database& www = dm.WWW();
    AnnexPrintJob job = loadAnnexPrint(QStringLiteral("katudoShikin_frxReport1"), www, katudoShikinPrintSql());
    Report& r = *job.report;
    auto& q = *job.query;

    r.onBeforePrint(QStringLiteral("GroupHeader2"), [&r, &q] {
        r.setText(QStringLiteral("MemoSide"),
                  q.value(QStringLiteral("FlgC")).toInt() == 1 ? QStringLiteral("収入") : QStringLiteral("支出"));
    });
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q] {
        const int level = q.value(QStringLiteral("FlgA")).toInt();
        const QString name = q.value(QStringLiteral("科目名")).toString();
        // Headings print in the group headers.
        r.band(QStringLiteral("MasterData1"))->visible = level != 9 && level != 10;
        // The mask shows only on a level-8 line named 小計.
        r.object(QStringLiteral("mask"))->visible = name == QStringLiteral("小計") && level == 8;
        const NamePlace p = namePlace(q.value(QStringLiteral("FlgM")).toInt());
        auto* memo = r.object(QStringLiteral("Memo3"));
        memo->x = p.x;
        memo->width = p.width;
        r.object(QStringLiteral("Memo11"))->visible = p.marker;
        r.band(QStringLiteral("Child1"))->visible =
            level == 4 && pel::db::Currency::fromDouble(q.value(QStringLiteral("残高合計")).toDouble()) == pel::db::Currency();
    });

    r.setText(QStringLiteral("memokijitu"), annexPeriodText(dm));
    return job;
}

}  // namespace pel::statements
