#include "statements/ui/AnnexScreen.h"

#include "controls/DocumentOpener.h"
#include "controls/TLibXGrid.h"
#include "core/print/PrintConventions.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "core/settings/ui/U_head.h"
#include "platform/db/Dataset.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"
#include "statements/annex/AnnexPrint.h"

#include <QCheckBox>
#include <QPushButton>

namespace pel::statements {

void addAnnexColumns(pel::controls::TLibXGrid* grid, const std::vector<AnnexColumn>& columns,
                     const QString& moneyFormat)
{
    for (const AnnexColumn& c : columns) {
        auto& col = grid->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width,
                                    c.money ? moneyFormat : QString());
        col.readOnly = c.readOnly;
    }
}

pel::db::Dataset* openAnnexGrid(pel::controls::TLibXGrid* grid, pel::db::Database& db, const QString& table,
                                const QString& index, const QString& filter, const std::vector<AnnexColumn>& columns,
                                const QString& moneyFormat, bool readOnly)
{
    auto* ds = new pel::db::Dataset(db, grid);
    ds->setTableName(table);
    ds->setIndexFieldNames(index);
    if (!filter.isEmpty()) {
        ds->setFilter(filter);
        ds->setFiltered(true);
    }
    grid->setDataset(ds);
    grid->AllowInsert = false;
    grid->AllowDelete = false;
    addAnnexColumns(grid, columns, moneyFormat);
    grid->setReadOnly(readOnly);
    ds->open();
    ds->first();
    return ds;
}

QPushButton* helpButton(const QString& topic, QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("操作説明"), parent);
    b->setEnabled(!pel::core::helpAddress(topic).isEmpty());
    QObject::connect(b, &QPushButton::clicked, b, [topic] {
        const QString address = pel::core::helpAddress(topic);
        if (!address.isEmpty()) pel::controls::openDocument(address);
    });
    return b;
}

QCheckBox* addKijun36Box(pel::core::print::PrintOptions* options, QWidget* parent)
{
    auto* box = new QCheckBox(QStringLiteral("基準36関係と表示"), parent);
    box->setObjectName(QStringLiteral("CheckBox36"));
    auto sync = [options, box] { box->setVisible(options->index(QStringLiteral("RadioGroup3")) == 0); };
    sync();
    QObject::connect(options, &pel::core::print::PrintOptions::changed, box, [sync](const QString& name) {
        if (name.compare(QStringLiteral("RadioGroup3"), Qt::CaseInsensitive) == 0) sync();
    });
    return box;
}

void showAnnexPrint(QWidget* parent, const std::function<AnnexPrintJob()>& setup)
{
    AnnexPrintJob job;
    try {
        job = setup();
    } catch (const pel::core::print::NotANumber& e) {
        pel::ui::Prompt::show(e.message(), parent);
        return;
    } catch (const pel::report::ReportError& e) {
        pel::ui::Prompt::show(e.message(), parent);
        return;
    }
    pel::core::print::ShowWithHead(*job.report, job.query.get(), parent);
}

}  // namespace pel::statements
