/*
 * Base dialog of the schedule screens: it lays out the grid, the hint, the print options and the
 * buttons, while subclasses supply print and openTable. The lock flag is read before anything is
 * built. openTable runs on the first showEvent only. storeOnWrite ties the shown dataset's post
 * and delete to copying the rebuilt table into the year. reject goes through typed_.settle so an
 * unposted edit is resolved first.
 */
#include "statements/ui/ScheduleScreen.h"

#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "statements/annex/AnnexTables.h"
#include "statements/annex/AnnexPrint.h"
#include "statements/ui/AnnexScreen.h"
#include "statements/ui/Tcyuki.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::statements {

ScheduleScreen::ScheduleScreen(QWidget* parent, const QString& helpTopic, const QString& notesHeading,
                               std::function<QString()> notesFile)
    : QDialog(parent)
{
    // Read once at construction; storeOnWrite returns early while locked, so a locked folder never
    // stores the copy.
    locked_ = pel::core::DM().state().LockFlg == 1;
    auto* top = new QVBoxLayout(this);
    LibXGrid1 = new pel::controls::TLibXGrid(this);
    LibXGrid1->setObjectName(QStringLiteral("LibXGrid1"));
    top->addWidget(LibXGrid1, 1);
    top->addWidget(new QLabel(QStringLiteral("摘要名等を入力することが出来ます。"), this));
    auto* row = new QHBoxLayout;
    // Options must exist before addKijun36Box, which reads RadioGroup3 at once to set the box's
    // visibility.
    options = new pel::core::print::PrintOptions(schedulePrintOptions(), this);
    row->addWidget(options);
    CheckBox1 = addKijun36Box(options, this);
    row->addWidget(CheckBox1);
    Button1 = new QPushButton(QStringLiteral("印　　刷"), this);
    Button2 = new QPushButton(QStringLiteral("エクセル出力"), this);
    Button3 = new QPushButton(QStringLiteral("注記"), this);
    Panel8 = helpButton(helpTopic, this);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {Button1, Button2, Button3, Panel8, BtnClose}) row->addWidget(b);
    top->addLayout(row);

    connect(Button1, &QPushButton::clicked, this, [this] { print(); });
    connect(Button2, &QPushButton::clicked, this, [this] { pel::controls::GridToExcel(LibXGrid1); });
    // notesFile is called at click time, not now, so the file name reflects the state when the
    // notes are edited.
    connect(Button3, &QPushButton::clicked, this,
            [this, notesHeading, notesFile = std::move(notesFile)] { editNotesText(this, notesHeading, notesFile()); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    typed_.watch(LibXGrid1);
    // settle uses this to post the grid's pending cell or row when the clerk chooses to write it.
    typed_.write = [this] { return LibXGrid1->postEdits(); };
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ScheduleScreen::storeOnWrite(pel::db::Dataset* shown, const pel::db::TableDef& def)
{
    if (locked_ || !shown) return;
    // def is captured by address, so the TableDef passed in must outlive these connections.
    const auto store = [this, table = &def] {
        auto& dm = pel::core::DM();
        try {
            // Each post or delete copies from dm.WWW() into dm.AAA(). A DbError is shown and not
            // rethrown, so the grid keeps the posted edit.
            storeAnnexCopy(dm.AAA(), dm.WWW(), *table);
        } catch (const pel::db::DbError& e) {
            pel::ui::Prompt::error(e.message(), this);
        }
    };
    connect(shown, &pel::db::Dataset::afterPost, this, store);
    connect(shown, &pel::db::Dataset::afterDelete, this, store);
}

void ScheduleScreen::reject()
{
    // When settle returns false the dialog stays open.
    if (!typed_.settle()) return;
    QDialog::reject();
}

void ScheduleScreen::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Guards against showing again (for example after a restore) rebuilding the table and
    // reconnecting the store.
    if (activated_) return;
    activated_ = true;
    openTable();
}

}  // namespace pel::statements
