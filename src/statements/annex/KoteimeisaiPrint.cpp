/*
 * Sets up the fixed-asset schedule print over the rows chosen by koteimeisaiDisplaySql. It applies
 * the shared schedule options with the form 第八号様式 and the schedule's notes file. Before each data
 * row is printed, it decides from the current record whether the band shows at all and which
 * depreciation marks appear.
 */
#include "statements/annex/KoteimeisaiPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "statements/annex/Koteimeisai.h"

namespace pel::statements {

namespace cp = pel::core::print;
using cp::OptionSpec;

// The options are exactly the shared schedule options.
std::vector<OptionSpec> koteimeisaiPrintOptions() { return schedulePrintOptions(); }

QString koteimeisaiNotesFile(const pel::core::TDM& dm)
{
    return scheduleNotesFile(dm, QStringLiteral("cyuki_koteimeisai"));
}

AnnexPrintJob setupKoteimeisaiPrint(pel::core::TDM& dm, pel::db::Database& table, const cp::OptionValues& o,
                                    bool kijun36)
{
    AnnexPrintJob job = loadAnnexPrint(QStringLiteral("koteimeisai_frxReport1"), table, koteimeisaiDisplaySql());
    auto& r = *job.report;
    auto& q = *job.query;

    applyScheduleOptions(r, dm, o, {QStringLiteral("Memo1"), QStringLiteral("SysMemo19"), QStringLiteral("Memocyuki")},
                         QStringLiteral("第八号様式"), kijun36, koteimeisaiNotesFile(dm));

    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q] {
        // A section row prints as its group's heading only.
        r.band(QStringLiteral("MasterData1"))->visible = q.value(QStringLiteral("FlgA")).toInt() != 2;
        // The marks are recomputed for each row from its account name and ruikeikubun.
        const KoteiMarks m = koteimeisaiMarks(q.value(QStringLiteral("kamoku")).toString(),
                                              q.value(QStringLiteral("ruikeikubun")).toInt());
        r.object(QStringLiteral("Line1"))->visible = m.diagonal;
        r.object(QStringLiteral("memo26"))->visible = m.dash;
        r.object(QStringLiteral("memo19"))->hideZeros = m.hideZeroDepreciation;
    });
    return job;
}

}  // namespace pel::statements
