/*
 * Helpers and a fixture for the annex screen tests. One helper types a value into a grid cell
 * through the grid's model, another exports a grid to a spreadsheet and reads its shared strings
 * back, and a third notes a run of the fixture's year. The fixture opens a temporary 2024 year
 * with one head row and registers the statement screens. It also routes every print preview into
 * pages as normalised text; SetUp installs that preview runner and TearDown removes it, so the
 * capture lasts one test.
 */
#include "AnnexYear.h"
#include "common/Waits.h"

#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "controls/TLibGrid.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "common/NotedRun.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/Document.h"
#include "platform/ui/ScriptedPrompt.h"
#include "statements/ui/StatementScreens.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace annextest {

bool typeCell(pel::controls::TLibGrid* grid, pel::db::Dataset* ds, const QString& key, const QVariant& keyValue,
              const QString& field, const QVariant& value)
{
    // The grid row is taken from the dataset's current record, so the record must be located
    // first; the code treats recNo as 1-based, so record 3 maps to model row 2.
    if (!ds->locate(key, {keyValue})) return false;
    QAbstractItemModel* m = grid->model();
    const QModelIndex cell = m->index(ds->recNo() - 1, grid->columnOfField(field));
    // A read-only cell returns false here, before setData is tried.
    if (!(m->flags(cell) & Qt::ItemIsEditable)) return false;
    // postEdits runs only when setData succeeded, and both must succeed for true.
    return m->setData(cell, value, Qt::EditRole) && grid->postEdits();
}

QString exportedTexts(pel::controls::TLibGrid* grid, const QString& folder)
{
    // The folder is cleared again right after the export, so it applies to this export only.
    pel::controls::setExcelExportFolder(folder);
    QString file;
    // The opener records the path the export hands over instead of opening a document; it stays
    // installed until the function returns.
    pel::controls::ScopedDocumentOpener opener([&](const QString& path) {
        file = path;
        return true;
    });
    pel::ui::ScopedScript script;
    script->answer(pel::ui::Answer::Yes);
    pel::controls::GridToExcel(grid);
    pel::controls::setExcelExportFolder(QString());
    // An empty path means the opener was never called, so no file was written and the result is
    // empty.
    if (file.isEmpty()) return {};
    QProcess p;
    // An xlsx file is a zip archive; unzip -p writes the shared-strings part, which holds the cell
    // texts, to standard output.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/sharedStrings.xml")});
    p.waitForFinished(peltest::kWaitMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void noteCurrentRun()
{
    pel::core::TDM& dm = pel::core::DM();
    pel::core::Period run;
    // The period runs from 2024-04-01 to 2025-03-31, the same dates as the head row written in
    // SetUp.
    run.K = QDate(2024, 4, 1);
    run.S = QDate(2024, 4, 1);
    run.E = QDate(2025, 3, 31);
    run.ran = true;
    run.form = pel::core::PeriodForm::Kikan;
    // The department comes from the current state, so the noted run matches the department the
    // screens read.
    run.bumonNo = dm.state().CurBumonNo;
    peltest::noteRun(dm, run);
}

void AnnexYear::SetUp()
{
    dm_ = std::make_unique<pel::core::ScopedDM>(tmp.path());
    auto& st = dm().state();
    QDir(tmp.path()).mkpath(QStringLiteral("2024"));
    // The 2024 folder is created just above; the data path points into it and ends with a slash.
    st.DataPathName = tmp.path() + QStringLiteral("/2024/");
    st.WorkPath.clear();
    dm().DataPath();
    pel::schema::MkheadM(dm().HM());
    www().createTable(pel::schema::table(pel::schema::Folder::Work, QStringLiteral("head")));
    www().exec(QStringLiteral("INSERT INTO head (\"法人名\", \"施設名\", \"自期日\", \"至期日\") "
                              "VALUES ('テスト学園', '高等学校', '2024-04-01', '2025-03-31')"));
    pel::statements::registerStatementScreens();
    // Each preview replaces the captured pages.
    pel::core::print::setPreviewRunner([this](const pel::report::Document& doc, const QString&) {
        pages.clear();
        for (int p = 0; p < doc.pageCount(); ++p) {
            QString s = doc.pageText(p);
            s.replace(QChar(0x3000), QLatin1Char(' '));
            pages << s.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
        }
    });
}

// The runner captures this fixture, so it is removed before the fixture is destroyed.
void AnnexYear::TearDown() { pel::core::print::setPreviewRunner(nullptr); }

}  // namespace annextest
