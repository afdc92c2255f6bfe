#include "statements/annex/KoteimeisaiPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "statements/annex/Koteimeisai.h"
#include "statements/kessan/StatementNotes.h"

namespace pel::statements {

namespace cp = pel::core::print;
using cp::OptionSpec;

std::vector<OptionSpec> koteimeisaiPrintOptions()
{
    const QStringList doNot{QStringLiteral("する"), QStringLiteral("しない")};
    return {
        {OptionSpec::Choice, QStringLiteral("RadioGroup1"), QStringLiteral("法人名の表示"), {}, doNot, 1, {}, 0},
        {OptionSpec::Choice, QStringLiteral("RadioGroup2"), QStringLiteral("ページ番号の表示"), {}, doNot, 1, {}, 0},
        {OptionSpec::Choice, QStringLiteral("RadioGroup3"), QStringLiteral("様式の表示"), {}, doNot, 1, {}, 0},
        {OptionSpec::Edit, QStringLiteral("Edit1"), QStringLiteral("ページ番号"), {}, {}, 0, QStringLiteral("1"), 0},
    };
}

QString koteimeisaiNotesFile(const pel::core::TDM& dm)
{
    return dm.state().DataPathName + QStringLiteral("cyuki_koteimeisai") + dm.state().CurBumonCode + QStringLiteral(".txt");
}

AnnexPrintJob setupKoteimeisaiPrint(pel::core::TDM& dm, pel::db::Database& table, const cp::OptionValues& o)
{
    AnnexPrintJob job = loadAnnexPrint(QStringLiteral("koteimeisai_frxReport1"), table, koteimeisaiDisplaySql());
    auto& r = *job.report;
    auto& q = *job.query;

    r.setVisible(QStringLiteral("MemoHoujinmei"), o.index(QStringLiteral("RadioGroup1")) == 0);
    r.setVisible(QStringLiteral("SysMemo19"), o.index(QStringLiteral("RadioGroup2")) == 0);
    r.setVisible(QStringLiteral("Memo1"), o.index(QStringLiteral("RadioGroup3")) == 0);
    r.setText(QStringLiteral("memoStartEnd"), annexPeriodText(dm));
    r.setText(QStringLiteral("SysMemo19"), QStringLiteral("- ") + o.text(QStringLiteral("Edit1")) + QStringLiteral(" -"));
    QString notes;
    const bool shown = notesPrintText(koteimeisaiNotesFile(dm), &notes);
    r.setText(QStringLiteral("Memocyuki"), notes);
    r.band(QStringLiteral("ReportSummary1"))->visible = shown && !notes.isEmpty();

    r.onBeforePrint(QStringLiteral("MasterData1"), [&r, &q] {
        // A section row prints as its group's heading only.
        r.band(QStringLiteral("MasterData1"))->visible = q.value(QStringLiteral("FlgA")).toInt() != 2;
        const KoteiMarks m = koteimeisaiMarks(q.value(QStringLiteral("kamoku")).toString(),
                                              q.value(QStringLiteral("ruikeikubun")).toInt());
        r.object(QStringLiteral("Line1"))->visible = m.diagonal;
        r.object(QStringLiteral("memo26"))->visible = m.dash;
        r.object(QStringLiteral("memo19"))->hideZeros = m.hideZeroDepreciation;
    });
    return job;
}

}  // namespace pel::statements
