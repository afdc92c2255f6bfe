#include "statements/annex/KihonkinPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"

namespace pel::statements {

QString kihonkinNotesFile(const pel::core::TDM& dm)
{
    return scheduleNotesFile(dm, QStringLiteral("cyuki_kihonkin"));
}

AnnexPrintJob setupKihonkinPrint(pel::core::TDM& dm, const pel::core::print::OptionValues& o, bool kijun36,
                                 const BasicFundBlocks& blocks)
{
    AnnexPrintJob job = loadAnnexPrint(QStringLiteral("kihonmeisai_frxReport1"), dm.WWW(), kihonkinPrintSql(blocks));
    auto& r = *job.report;
    auto& q = *job.query;
    applyScheduleOptions(r, dm, o, {QStringLiteral("Memo2"), QStringLiteral("SysMemo1"), QStringLiteral("Memocyuki")},
                         QStringLiteral("第十号様式"), kijun36, kihonkinNotesFile(dm));
    // Each fund's block, and the total's, is kept on one page where it fits (a group header over
    // the block: 第１号 to 第４号 by their row ranges, the total from 10000).
    q.addCalculatedField(QStringLiteral("Block"), [](const pel::report::DataSource& row) {
        const qint64 id = row.value(QStringLiteral("ID")).toLongLong();
        return QVariant(id >= 10000 ? 10 : id >= 5000 ? 4 : id >= 4000 ? 3 : id >= 3000 ? 2 : 1);
    });
    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q] {
        // P1 1: 要組入高 and 未組入高 unused; 2: 要組入高 only.
        const int p1 = q.value(QStringLiteral("P1")).toInt();
        r.object(QStringLiteral("MemoHi1"))->visible = p1 == 1 || p1 == 2;
        r.object(QStringLiteral("MemoHi2"))->visible = p1 == 1;
    });
    return job;
}

}  // namespace pel::statements
