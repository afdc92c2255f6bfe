#include "statements/ui/Tkoteimeisai.h"

#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"
#include "statements/annex/Koteimeisai.h"
#include "statements/annex/KoteimeisaiPrint.h"
#include "statements/ui/AnnexScreen.h"
#include "statements/ui/Tcyuki.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::statements {

namespace cp = pel::core::print;

Tkoteimeisai::Tkoteimeisai(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("koteimeisai"));
    setWindowTitle(QStringLiteral("固定資産明細書"));
    locked_ = pel::core::DM().state().LockFlg == 1;
    auto* top = new QVBoxLayout(this);
    LibXGrid1 = new pel::controls::TLibXGrid(this);
    LibXGrid1->setObjectName(QStringLiteral("LibXGrid1"));
    top->addWidget(LibXGrid1, 1);
    top->addWidget(new QLabel(QStringLiteral("摘要名等を入力することが出来ます。"), this));
    auto* row = new QHBoxLayout;
    options = new cp::PrintOptions(koteimeisaiPrintOptions(), this);
    row->addWidget(options);
    CheckBox1 = addKijun36Box(options, this);
    row->addWidget(CheckBox1);
    Button1 = new QPushButton(QStringLiteral("印　　刷"), this);
    Button2 = new QPushButton(QStringLiteral("エクセル出力"), this);
    Button3 = new QPushButton(QStringLiteral("注記"), this);
    Panel8 = helpButton(QStringLiteral("Tkoteimeisai"), this);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {Button1, Button2, Button3, Panel8, BtnClose}) row->addWidget(b);
    top->addLayout(row);

    connect(Button1, &QPushButton::clicked, this, &Tkoteimeisai::print);
    connect(Button2, &QPushButton::clicked, this, [this] { pel::controls::GridToExcel(LibXGrid1); });
    connect(Button3, &QPushButton::clicked, this, [this] {
        editNotesText(this, QStringLiteral("固定資産明細表の脚注"), koteimeisaiNotesFile(pel::core::DM()));
    });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    setWindowState(windowState() | Qt::WindowMaximized);
}

Tkoteimeisai::~Tkoteimeisai() = default;

void Tkoteimeisai::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (activated_) return;
    activated_ = true;
    auto& dm = pel::core::DM();
    table_ = &BuildFixedAssets(dm.AAA(), dm.WWW(), locked_);
    Query1 = new pel::db::Dataset(*table_, this);
    Query1->setTableName(QStringLiteral("koteimeisai"));
    Query1->setIndexFieldNames(QStringLiteral("code"));
    Query1->setFilter(QStringLiteral("kamoku not like '%累計額%' and (FlgA=2 or kisyukin<>0 or Lkin<>0 or "
                                     "Rkin<>0 or zankin<>0 or ruikei<>0)"));
    Query1->setFiltered(true);
    LibXGrid1->setDataset(Query1);
    LibXGrid1->AllowInsert = false;
    LibXGrid1->AllowDelete = false;
    const std::vector<AnnexColumn> columns{
        {"code", "コード", 6, true, false},          {"kamoku", "科目名", 24, true, false},
        {"kisyukin", "期首金額", 14, true, true},    {"Lkin", "借方金額", 14, true, true},
        {"Rkin", "貸方金額", 14, true, true},        {"zankin", "期末残高", 14, true, true},
        {"ruikei", "減価償却累計額", 14, true, true}, {"saikin", "差引残高", 14, true, true},
        {"tekiyou", "摘要名", 30, false, false}};
    addAnnexColumns(LibXGrid1, columns, QStringLiteral("#,0;△#,#;#,0"));
    LibXGrid1->setReadOnly(locked_);
    Query1->open();
    Query1->first();
}

void Tkoteimeisai::print()
{
    if (!table_ || !LibXGrid1->postEdits()) return;
    AnnexPrintJob job;
    try {
        job = setupKoteimeisaiPrint(pel::core::DM(), *table_, options->values(), CheckBox1->isChecked());
    } catch (const pel::report::ReportError& e) {
        pel::ui::Prompt::show(e.message(), this);
        return;
    }
    cp::ShowWithHead(*job.report, job.query.get(), this);
}

void Tkoteimeisai::done(int r)
{
    if (Query1) Query1->close();
    QDialog::done(r);
}

}  // namespace pel::statements
