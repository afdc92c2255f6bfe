/*
 * Prepares a report with the header dataset bound to the data module's DispHead, then shows the
 * result in a modal preview or hands it to a runner installed by tests. PrepareWithHead binds and
 * opens the header and prepares the report. On every exit it closes the query and DispHead and
 * unbinds the source. ShowWithHead chains it with ShowPrepared under the report's name.
 */
#include "core/print/ui/ShowWithHead.h"

#include "core/dm/DM.h"
#include "platform/db/Dataset.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/report/ui/Preview.h"
#include "platform/ui/Prompt.h"

namespace pel::core::print {

namespace {
PreviewRunner& runner()
{
    // One runner serves the whole program; it stays empty until setPreviewRunner installs one.
    static PreviewRunner r;
    return r;
}
}  // namespace

PreviewRunner setPreviewRunner(PreviewRunner r)
{
    PreviewRunner old = std::move(runner());
    runner() = std::move(r);
    return old;
}

bool PrepareWithHead(pel::report::Report& r, pel::report::QuerySource* query, pel::report::Document& doc,
                     bool append)
{
    pel::db::Dataset& head = DM().DispHead();
    pel::report::DatasetSource headSource(head);
    r.setDataSource(QStringLiteral("frxDBDatasetHead"), &headSource);
    if (!head.isActive()) head.open();
    // Declared after headSource, the closer is destroyed first, so the report is unbound before
    // the source it points to goes away, on success and failure alike.
    struct Closer {
        pel::db::Dataset& head;
        pel::report::QuerySource* query;
        pel::report::Report& r;
        ~Closer()
        {
            if (query) query->close();
            head.close();
            r.setDataSource(QStringLiteral("frxDBDatasetHead"), static_cast<pel::report::DataSource*>(nullptr));
        }
    } closer{head, query, r};

    QString error;
    if (!r.prepare(doc, append, &error)) {
        pel::ui::Prompt::error(error);
        return false;
    }
    return true;
}

void ShowPrepared(const pel::report::Document& doc, const QString& key, QWidget* parent)
{
    // An installed runner replaces the modal preview entirely.
    if (runner()) {
        runner()(doc, key);
        return;
    }
    pel::report::Preview preview(doc, key, parent);
    preview.exec();
}

bool ShowWithHead(pel::report::Report& r, pel::report::QuerySource* query, QWidget* parent)
{
    pel::report::Document doc;
    if (!PrepareWithHead(r, query, doc, false)) return false;
    ShowPrepared(doc, r.name(), parent);
    return true;
}

}  // namespace pel::core::print
