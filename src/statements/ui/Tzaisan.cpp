/*
 * A dialog for the property inventory: a grid over a zaisan table, a PrintOptions panel, a print
 * and a spreadsheet export. The first show rebuilds the table on a work copy and binds Table1 and
 * the grid to it; while the year is not locked, each post or delete in the grid stores the copy
 * back through storeZaisan. typed_ watches the grid so that closing settles any unposted edit
 * first, and print posts edits before building the report from the same table.
 */
#include "statements/ui/Tzaisan.h"

#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "core/dm/DM.h"
#include "engine/WorkJournalStep.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"
#include "statements/annex/Zaisan.h"
#include "statements/annex/ZaisanPrint.h"
#include "statements/ui/AnnexScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::statements {

namespace cp = pel::core::print;

Tzaisan::Tzaisan(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("zaisan"));
    setWindowTitle(QStringLiteral("財産目録"));
    // Read once at construction: LockFlg 1 makes the grid read-only and stops the stores for the
    // life of the dialog.
    locked_ = pel::core::DM().state().LockFlg == 1;
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;

    DBGrid1 = new pel::controls::TLibXGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEnterMode(pel::controls::TLibGrid::EnterMode::NextColumn);
    left->addWidget(DBGrid1, 1);
    left->addWidget(new QLabel(QStringLiteral("行を追加する場合"), this));
    left->addWidget(new QLabel(QStringLiteral("[+]を押して、行挿入をしてください。"), this));
    top->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    options = new cp::PrintOptions(zaisanPrintOptions(), this);
    right->addWidget(options);
    BtnPrint = new QPushButton(QStringLiteral("印　刷"), this);
    BtnExcel = new QPushButton(QStringLiteral("エクセル出力"), this);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {BtnPrint, BtnExcel, BtnClose}) right->addWidget(b);
    right->addStretch();
    top->addLayout(right);

    // Any option change re-evaluates Edit1, which is shown only while RadioGroup1's first choice
    // is picked.
    connect(options, &cp::PrintOptions::changed, this, [this](const QString&) { showStartPage(); });
    connect(BtnPrint, &QPushButton::clicked, this, &Tzaisan::print);
    connect(BtnExcel, &QPushButton::clicked, this, [this] { pel::controls::GridToExcel(DBGrid1); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    typed_.watch(DBGrid1);
    // The write hook that typed_ uses is the grid's own postEdits.
    typed_.write = [this] { return DBGrid1->postEdits(); };
    showStartPage();
    resize(1000, 640);
}

void Tzaisan::reject()
{
    // When settle returns false the dialog stays open with the edit in place.
    if (!typed_.settle()) return;
    QDialog::reject();
}

Tzaisan::~Tzaisan() = default;

void Tzaisan::showStartPage()
{
    options->control(QStringLiteral("Edit1"))->setVisible(options->index(QStringLiteral("RadioGroup1")) == 0);
}

void Tzaisan::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The rebuild and the bindings run once; later shows of the same dialog reuse them.
    if (activated_) return;
    activated_ = true;
    auto& dm = pel::core::DM();
    // Opening writes nothing to the year: the balances are brought up to date on a copy in the
    // work folder (the stored notes carried over), which the grid and the print show; the clerk's
    // write (a note, a line added or deleted) stores the copy's lines that differ in the year.
    pel::engine::writeScratchKeepingRun(dm, [&] { table_ = &openZaisan(dm.AAA(), dm.WWW(), true); });
    Table1 = new pel::db::Dataset(*table_, this);
    if (!locked_) {
        // A DbError from the store is shown in an error box instead of leaving the dataset's
        // signal handler.
        const auto store = [this] {
            auto& dm = pel::core::DM();
            try {
                storeZaisan(dm.AAA(), dm.WWW());
            } catch (const pel::db::DbError& e) {
                pel::ui::Prompt::error(e.message(), this);
            }
        };
        connect(Table1, &pel::db::Dataset::afterPost, this, store);
        connect(Table1, &pel::db::Dataset::afterDelete, this, store);
    }
    Table1->setTableName(QStringLiteral("zaisan"));
    Table1->setIndexFieldNames(QStringLiteral("code"));
    DBGrid1->setDataset(Table1);
    DBGrid1->addColumn(QStringLiteral("code"), QStringLiteral("code"), 6);
    DBGrid1->addColumn(QStringLiteral("科目名"), QStringLiteral("科目名"), 24);
    DBGrid1->addColumn(QStringLiteral("注記"), QStringLiteral("注記"), 60);
    // The balance column is read-only and tinted, since the balances are renewed at each opening
    // rather than typed.
    auto& balance = DBGrid1->addColumn(QStringLiteral("残高"), QStringLiteral("年度末"), 14, QStringLiteral("#,#;△#,#;#,#"));
    balance.readOnly = true;
    balance.color = QColor(0xFF, 0xFF, 0xD0);
    // A locked year allows neither edits nor added or deleted lines.
    DBGrid1->setReadOnly(locked_);
    DBGrid1->AllowInsert = !locked_;
    DBGrid1->AllowDelete = !locked_;
    Table1->open();
    // The spreadsheet's columns are headed as the grid's.
    if (auto* f = Table1->findField(QStringLiteral("残高"))) f->setDisplayLabel(QStringLiteral("年度末"));
    Table1->first();
    // The cursor starts in the note column, the column a clerk types into.
    DBGrid1->setSelectedColumn(DBGrid1->columnOfField(QStringLiteral("注記")));
}

void Tzaisan::print()
{
    // Nothing prints before the first show has built the table, or when pending edits fail to
    // post.
    if (!table_ || !DBGrid1->postEdits()) return;
    showAnnexPrint(this, [this] { return setupZaisanPrint(pel::core::DM(), *table_, options->values()); });
}

void Tzaisan::done(int r)
{
    // Table1 exists only after a show, so a dialog closed unshown has nothing to close.
    if (Table1) Table1->close();
    QDialog::done(r);
}

}  // namespace pel::statements
