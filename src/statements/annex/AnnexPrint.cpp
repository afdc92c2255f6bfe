/*
 * Helpers shared by the annex prints. loadAnnexPrint loads a named report template and binds a
 * query over the database to its dataset. The period, option and notes-file helpers feed
 * applyScheduleOptions, which shows, hides and fills the template's memos from the chosen options.
 * The option names built in schedulePrintOptions (RadioGroup1 to 3 and Edit1) are the same ones
 * applyScheduleOptions reads, so the two must be changed together.
 */
#include "statements/annex/AnnexPrint.h"

#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "statements/kessan/StatementNotes.h"

#include <QDate>

namespace pel::statements {

AnnexPrintJob loadAnnexPrint(const QString& name, pel::db::Database& db, const QString& sql)
{
    AnnexPrintJob job;
    job.report = std::make_unique<pel::report::Report>();
    QString error;
    // A failed load throws with the loader's own error text, and no query is made.
    if (!job.report->loadNamed(name, &error)) throw pel::report::ReportError(error);
    // The job keeps its own handle on the query beside the report that reads it.
    job.query = std::make_shared<pel::report::QuerySource>(db, sql);
    job.report->setDataSource(QStringLiteral("frxDBDataset1"), job.query);
    return job;
}

QString annexPeriodText(pel::core::TDM& dm)
{
    // Start and end are joined by "\r\n" so the period prints on two lines; the start is formatted
    // with kind 1 and the end with kind 2.
    return dm.dspDate(dm.period().S, 1) + QStringLiteral("\r\n") + dm.dspDate(dm.period().E, 2);
}

std::vector<pel::core::print::OptionSpec> schedulePrintOptions()
{
    using pel::core::print::OptionSpec;
    // Index 0 is する and index 1 is しない. applyScheduleOptions shows an object only at index 0.
    const QStringList doNot{QStringLiteral("する"), QStringLiteral("しない")};
    return {
        {OptionSpec::Choice, QStringLiteral("RadioGroup1"), QStringLiteral("法人名の表示"), {}, doNot, 1, {}, 0},
        {OptionSpec::Choice, QStringLiteral("RadioGroup2"), QStringLiteral("ページ番号の表示"), {}, doNot, 1, {}, 0},
        {OptionSpec::Choice, QStringLiteral("RadioGroup3"), QStringLiteral("様式の表示"), {}, doNot, 1, {}, 0},
        {OptionSpec::Edit, QStringLiteral("Edit1"), QStringLiteral("ページ番号"), {}, {}, 0, QStringLiteral("1"), 0},
    };
}

QString scheduleNotesFile(const pel::core::TDM& dm, const QString& stem)
{
    // The parts are simply concatenated with no separator added. For example, DataPathName
    // "D:/data/", stem "notes" and department "01" give "D:/data/notes01.txt".
    return dm.state().DataPathName + stem + dm.state().CurBumonCode + QStringLiteral(".txt");
}

void applyScheduleOptions(pel::report::Report& r, pel::core::TDM& dm, const pel::core::print::OptionValues& o,
                          const ScheduleObjects& objects, const QString& form, bool kijun36,
                          const QString& notesFile)
{
    r.setVisible(QStringLiteral("MemoHoujinmei"), o.index(QStringLiteral("RadioGroup1")) == 0);
    r.setVisible(objects.pageMemo, o.index(QStringLiteral("RadioGroup2")) == 0);
    r.setVisible(objects.form, o.index(QStringLiteral("RadioGroup3")) == 0);
    // The form text, for example "F" with kijun36 false, becomes "F（第36条関係）".
    r.setText(objects.form, form + (kijun36 ? QStringLiteral("（基準36関係）") : QStringLiteral("（第36条関係）")));
    r.setText(QStringLiteral("memoStartEnd"), annexPeriodText(dm));
    // Edit1 "3" prints as "- 3 -".
    r.setText(objects.pageMemo, QStringLiteral("- ") + o.text(QStringLiteral("Edit1")) + QStringLiteral(" -"));
    QString notes;
    // The notes memo is filled even when the read reports false, but the summary band shows only
    // when the read succeeds and the text is non-empty.
    const bool shown = notesPrintText(notesFile, &notes);
    r.setText(objects.notesMemo, notes);
    r.band(QStringLiteral("ReportSummary1"))->visible = shown && !notes.isEmpty();
}

}  // namespace pel::statements
