/*
 * Shows the basic-fund schedule as a maximized dialog. The constructor rebuilds the work kihonkin
 * table with BuildBasicFund, opens it in the grid ordered by RowNo, and wires the buttons. print
 * posts any pending grid edit, then hands setupKihonkinPrint the print options, the 基準36 check and
 * the four block checks. The hidden rebuild command runs the same build again on the open dataset,
 * and done closes that dataset before the dialog finishes.
 */
#include "statements/ui/Tkihonmeisai.h"

#include "engine/ui/WorkJournalReady.h"
#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "statements/annex/Kihonkin.h"
#include "statements/annex/KihonkinPrint.h"
#include "statements/ui/AnnexScreen.h"
#include "statements/ui/Tcyuki.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::statements {

namespace cp = pel::core::print;

Tkihonmeisai::Tkihonmeisai(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kihonmeisai"));
    setWindowTitle(QStringLiteral("基本金明細表"));
    auto& dm = pel::core::DM();
    auto* top = new QVBoxLayout(this);
    LibXGrid1 = new pel::controls::TLibXGrid(this);
    LibXGrid1->setObjectName(QStringLiteral("LibXGrid1"));
    top->addWidget(LibXGrid1, 1);

    auto* row = new QHBoxLayout;
    auto* blocks = new QGroupBox(QStringLiteral("チェックで印刷"), this);
    auto* blockRow = new QHBoxLayout(blocks);
    // Pointers to the four members let one loop create, label, tick and place each box. Every box
    // starts ticked, so each block's check reads true until the clerk clears it.
    QCheckBox** boxes[] = {&CheckBox1, &CheckBox2, &CheckBox3, &CheckBox4};
    for (int i = 0; i < 4; ++i) {
        *boxes[i] = new QCheckBox(QString::number(i + 1) + QStringLiteral("号基本金"), blocks);
        (*boxes[i])->setChecked(true);
        blockRow->addWidget(*boxes[i]);
    }
    row->addWidget(blocks);
    // The print options widget is built from the schedule options, and the 基準36 box below is made
    // with it as its first argument.
    options = new cp::PrintOptions(schedulePrintOptions(), this);
    row->addWidget(options);
    CheckBox5 = addKijun36Box(options, this);
    row->addWidget(CheckBox5);
    Button1 = new QPushButton(QStringLiteral("印　刷"), this);
    Button3 = new QPushButton(QStringLiteral("実　行"), this);
    // Hidden, so its rebuild slot can't be clicked here; the table is rebuilt at every opening
    // anyway.
    Button3->hide();
    Button4 = new QPushButton(QStringLiteral("エクセル"), this);
    Button5 = new QPushButton(QStringLiteral("注記"), this);
    Panel8 = helpButton(QStringLiteral("Tkihonmeisai"), this);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    // Lays the commands out left to right in this order, after the block checks, the options and
    // the 基準36 box.
    for (QPushButton* b : {Button1, Button3, Button4, Button5, Panel8, BtnClose}) row->addWidget(b);
    top->addLayout(row);

    connect(Button1, &QPushButton::clicked, this, &Tkihonmeisai::print);
    connect(Button3, &QPushButton::clicked, this, &Tkihonmeisai::rebuild);
    // The export reads the grid itself, so it takes whatever the grid shows at the moment of the
    // click.
    connect(Button4, &QPushButton::clicked, this, [this] { pel::controls::GridToExcel(LibXGrid1); });
    connect(Button5, &QPushButton::clicked, this, [this] {
        editNotesText(this, QStringLiteral("基本金明細表の脚注"), kihonkinNotesFile(pel::core::DM()));
    });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Built from scratch at every opening; what is typed lasts until the next one.
    BuildBasicFund(dm.WWW());
    // The amount format has positive, negative and zero sections, so -1500 shows as △1,500 and 0
    // as 0. The last argument is true only when LockFlg is 1.
    Table1 = openAnnexGrid(LibXGrid1, dm.WWW(), QStringLiteral("kihonkin"), QStringLiteral("RowNo"), {},
                           {{"ID", "ID", 6, true, false},
                            {"meisyo", "事項", 30, false, false},
                            {"youkumi", "要組入高", 14, false, true},
                            {"kumi", "組入高", 14, false, true},
                            {"mikumi", "未組入高", 14, false, true},
                            {"tekiyou", "摘要", 30, false, false}},
                           QStringLiteral("#,0;△#,0;#,0"), dm.state().LockFlg == 1);
    setWindowState(windowState() | Qt::WindowMaximized);
}

Tkihonmeisai::~Tkihonmeisai() = default;

void Tkihonmeisai::rebuild()
{
    // When the work journal isn't ready, the rebuild stops before touching the dataset.
    if (!pel::engine::workJournalReady(this)) return;
    // Closed first and reopened after the build, so the grid reads the rebuilt rows instead of the
    // ones it held before.
    Table1->close();
    BuildBasicFund(pel::core::DM().WWW());
    Table1->open();
    Table1->first();
}

void Tkihonmeisai::print()
{
    // An edit that can't be posted stops the print, so the print never reads the table with a row
    // still in the grid's editor.
    if (!LibXGrid1->postEdits()) return;
    showAnnexPrint(this, [this] {
        // The five checks are read inside the callback; the four block flags go over in order,
        // block 1 first.
        return setupKihonkinPrint(pel::core::DM(), options->values(), CheckBox5->isChecked(),
                                  {CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(),
                                   CheckBox4->isChecked()});
    });
}

void Tkihonmeisai::done(int r)
{
    // Table1 stays null only if the constructor never reached openAnnexGrid, hence the check.
    if (Table1) Table1->close();
    QDialog::done(r);
}

}  // namespace pel::statements
