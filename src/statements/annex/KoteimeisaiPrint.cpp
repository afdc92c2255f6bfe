#include "statements/annex/KoteimeisaiPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "statements/annex/Koteimeisai.h"
#include "statements/kessan/StatementNotes.h"

#include <QDate>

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

KoteimeisaiPrintJob setupKoteimeisaiPrint(pel::core::TDM& dm, pel::db::Database& table, const cp::OptionValues& o)
{
    KoteimeisaiPrintJob job;
    job.report = std::make_unique<pel::report::Report>();
    QString error;
    if (!job.report->loadNamed(QStringLiteral("koteimeisai_frxReport1"), &error)) throw pel::report::ReportError(error);
    auto& r = *job.report;
    job.query = std::make_shared<pel::report::QuerySource>(table, koteimeisaiDisplaySql());
    r.setDataSource(QStringLiteral("frxDBDataset1"), job.query);
    auto& q = *job.query;

    r.setVisible(QStringLiteral("MemoHoujinmei"), o.index(QStringLiteral("RadioGroup1")) == 0);
    r.setVisible(QStringLiteral("SysMemo19"), o.index(QStringLiteral("RadioGroup2")) == 0);
    r.setVisible(QStringLiteral("Memo1"), o.index(QStringLiteral("RadioGroup3")) == 0);
    QDate ji, shi;
    const auto head = dm.WWW().rows(QStringLiteral("SELECT \"自期日\", \"至期日\" FROM head LIMIT 1"));
    if (!head.isEmpty()) {
        ji = QDate::fromString(head.first().value(0).toString(), Qt::ISODate);
        shi = QDate::fromString(head.first().value(1).toString(), Qt::ISODate);
    }
    r.setText(QStringLiteral("memoStartEnd"), dm.dspDate(ji, 1) + QStringLiteral("\r\n") + dm.dspDate(shi, 2));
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
