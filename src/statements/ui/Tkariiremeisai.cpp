#include "statements/ui/Tkariiremeisai.h"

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
#include "statements/annex/Kariiremeisai.h"
#include "statements/annex/KariiremeisaiPrint.h"
#include "statements/ui/AnnexScreen.h"
#include "statements/ui/Tcyuki.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::statements {

namespace cp = pel::core::print;

Tkariiremeisai::Tkariiremeisai(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kariiremeisai"));
    setWindowTitle(QStringLiteral("借入金明細書"));
    locked_ = pel::core::DM().state().LockFlg == 1;
    auto* top = new QVBoxLayout(this);
    LibXGrid1 = new pel::controls::TLibXGrid(this);
    LibXGrid1->setObjectName(QStringLiteral("LibXGrid1"));
    top->addWidget(LibXGrid1, 1);
    top->addWidget(new QLabel(QStringLiteral("摘要名等を入力することが出来ます。"), this));
    auto* row = new QHBoxLayout;
    options = new cp::PrintOptions(schedulePrintOptions(), this);
    row->addWidget(options);
    CheckBox1 = addKijun36Box(options, this);
    row->addWidget(CheckBox1);
    Button1 = new QPushButton(QStringLiteral("印　　刷"), this);
    Button2 = new QPushButton(QStringLiteral("エクセル出力"), this);
    Button3 = new QPushButton(QStringLiteral("注記"), this);
    Panel8 = helpButton(QStringLiteral("Tkariiremeisai"), this);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    for (QPushButton* b : {Button1, Button2, Button3, Panel8, BtnClose}) row->addWidget(b);
    top->addLayout(row);

    connect(Button1, &QPushButton::clicked, this, &Tkariiremeisai::print);
    connect(Button2, &QPushButton::clicked, this, [this] { pel::controls::GridToExcel(LibXGrid1); });
    connect(Button3, &QPushButton::clicked, this, [this] {
        editNotesText(this, QStringLiteral("借入金明細表の脚注"), kariiremeisaiNotesFile(pel::core::DM()));
    });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    setWindowState(windowState() | Qt::WindowMaximized);
}

Tkariiremeisai::~Tkariiremeisai() = default;

void Tkariiremeisai::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (activated_) return;
    activated_ = true;
    auto& dm = pel::core::DM();
    table_ = &BuildBorrowings(dm.AAA(), dm.WWW(), locked_);
    Table1 = new pel::db::Dataset(*table_, this);
    Table1->setTableName(QStringLiteral("kariiremeisai"));
    Table1->setIndexFieldNames(QStringLiteral("kamoku_CD;hojo_CD"));
    LibXGrid1->setDataset(Table1);
    LibXGrid1->AllowInsert = false;
    LibXGrid1->AllowDelete = false;
    const QString money = QStringLiteral("#,0;△#,0;#,0");
    // The codes, name and amounts come from the rebuild (the codes are the row's key); only the
    // rate, term and remark are typed.
    const std::vector<AnnexColumn> columns{
        {"kamoku_CD", "科目コード", 6, true, false}, {"hojo_CD", "補助コード", 6, true, false},
        {"kamoku", "科目名", 24, true, false},       {"kisyukin", "期首残高", 14, true, true},
        {"Rkin", "当期増加額", 14, true, true},     {"Lkin", "当期減少額", 14, true, true},
        {"Lkin2", "短期振替", 14, true, true},      {"zankin", "期末残高", 14, true, true},
        {"tekiyou1", "利率", 10, false, false},      {"tekiyou2", "返済期限", 14, false, false},
        {"tekiyou3", "摘要名", 30, false, false}};
    addAnnexColumns(LibXGrid1, columns, money);
    LibXGrid1->setReadOnly(locked_);
    Table1->open();
    Table1->first();
}

void Tkariiremeisai::print()
{
    if (!table_ || !LibXGrid1->postEdits()) return;
    AnnexPrintJob job;
    try {
        job = setupKariiremeisaiPrint(pel::core::DM(), *table_, options->values(), CheckBox1->isChecked());
    } catch (const pel::report::ReportError& e) {
        pel::ui::Prompt::show(e.message(), this);
        return;
    }
    cp::ShowWithHead(*job.report, job.query.get(), this);
}

void Tkariiremeisai::done(int r)
{
    if (Table1) Table1->close();
    QDialog::done(r);
}

}  // namespace pel::statements
