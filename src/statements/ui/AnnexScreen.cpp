/*
 * Builds widgets shared by the annex screens: grid columns from a list of AnnexColumn, a help
 * button tied to a topic, and a check box whose visibility follows a print option. Each widget is
 * created with the given parent.
 */
#include "statements/ui/AnnexScreen.h"

#include "controls/DocumentOpener.h"
#include "controls/TLibXGrid.h"
#include "core/print/ui/PrintOptions.h"
#include "core/settings/ui/U_head.h"

#include <QCheckBox>
#include <QPushButton>

namespace pel::statements {

void addAnnexColumns(pel::controls::TLibXGrid* grid, const std::vector<AnnexColumn>& columns,
                     const QString& moneyFormat)
{
    for (const AnnexColumn& c : columns) {
        // The field name is read as Latin-1 and the title as UTF-8. Only money columns get
        // moneyFormat; the others get an empty format.
        auto& col = grid->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width,
                                    c.money ? moneyFormat : QString());
        col.readOnly = c.readOnly;
    }
}

QPushButton* helpButton(const QString& topic, QWidget* parent)
{
    auto* b = new QPushButton(QStringLiteral("操作説明"), parent);
    // Enabled once at creation; the click looks the address up again and opens only if it is still
    // non-empty.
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
    // Shown only while RadioGroup3's index is 0. The box syncs once now, then on each changed
    // signal whose name matches case-insensitively.
    auto sync = [options, box] { box->setVisible(options->index(QStringLiteral("RadioGroup3")) == 0); };
    sync();
    QObject::connect(options, &pel::core::print::PrintOptions::changed, box, [sync](const QString& name) {
        if (name.compare(QStringLiteral("RadioGroup3"), Qt::CaseInsensitive) == 0) sync();
    });
    return box;
}

}  // namespace pel::statements
