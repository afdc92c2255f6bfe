/*
 * Dialog that gathers the index-label choices: four account kinds, four levels, all accounts or
 * used accounts only, a label stock and a font count. choice packs these controls and the CF
 * member into an IndexChoice. run passes that, with DM's WWW database, to setupIndexPrint and
 * shows the report in the preview without a query. A refusal or a non-numeric value is shown as an
 * error, and the dialog stays open for another try.
 */
#include "books/ui/TIndex.h"

#include "core/dm/DM.h"
#include "core/print/PrintConventions.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/report/DataSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::books {

namespace {

// Builds a titled box of radio buttons whose ids are their positions in items, with the button at
// checked selected. The QButtonGroup belongs to the box and is returned through group.
QGroupBox* radioGroup(const QString& title, const QStringList& items, int checked, QButtonGroup** group, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* lay = new QVBoxLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        (*group)->addButton(b, i);
        lay->addWidget(b);
    }
    (*group)->button(checked)->setChecked(true);
    return box;
}

}  // namespace

TIndex::TIndex(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Index"));
    setWindowTitle(QStringLiteral("Index"));
    auto* lay = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    auto* panel1 = new QGroupBox(this);
    auto* l1 = new QVBoxLayout(panel1);
    CheckBox1 = new QCheckBox(QStringLiteral("資産科目"), panel1);
    CheckBox2 = new QCheckBox(QStringLiteral("負債科目"), panel1);
    CheckBox3 = new QCheckBox(QStringLiteral("収入科目"), panel1);
    CheckBox4 = new QCheckBox(QStringLiteral("支出科目"), panel1);
    // All four kinds start checked.
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) {
        c->setChecked(true);
        l1->addWidget(c);
    }
    auto* panel2 = new QGroupBox(this);
    auto* l2 = new QVBoxLayout(panel2);
    CheckBox5 = new QCheckBox(QStringLiteral("大科目(FlgA=3)"), panel2);
    CheckBox6 = new QCheckBox(QStringLiteral("中科目(FlgA=2)"), panel2);
    CheckBox7 = new QCheckBox(QStringLiteral("小科目の計科目(FlgA=1)"), panel2);
    CheckBox8 = new QCheckBox(QStringLiteral("入力科目(FlgA=0)"), panel2);
    // Of the four levels, only the input accounts start checked.
    CheckBox8->setChecked(true);
    for (QCheckBox* c : {CheckBox5, CheckBox6, CheckBox7, CheckBox8}) l2->addWidget(c);
    boxes->addWidget(panel1);
    boxes->addWidget(panel2);
    lay->addLayout(boxes);
    // Starts on 使用科目のみ, id 1; setUsedOnly and choice use the same ids.
    RadioGroup4 = radioGroup(QString(), {QStringLiteral("全ての科目"), QStringLiteral("使用科目のみ")}, 1, &used_, this);
    // The stock ids are positions in kIndexStocks, and the first one is selected.
    RadioGroup1 = radioGroup(QStringLiteral("用紙規格"), kIndexStocks, 0, &stock_, this);
    lay->addWidget(RadioGroup4);
    lay->addWidget(RadioGroup1);
    auto* font = new QHBoxLayout;
    // choice hands the font count over as text; run shows a NotANumber error raised while the job
    // is set up.
    Edit1 = new QLineEdit(QStringLiteral("8"), this);
    font->addWidget(new QLabel(QStringLiteral("フォント数"), this));
    font->addWidget(Edit1);
    lay->addLayout(font);
    lay->addWidget(new QLabel(QStringLiteral("コクヨ　タックインデックス（大）A4　４２面　に対応しています。"), this));
    auto* buttons = new QHBoxLayout;
    BtnRun = new QPushButton(QStringLiteral("実　　行"), this);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addStretch();
    buttons->addWidget(BtnRun);
    buttons->addWidget(cancel);
    lay->addLayout(buttons);
    // A run does not close the dialog, so another print can follow.
    connect(BtnRun, &QPushButton::clicked, this, [this] { run(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

IndexChoice TIndex::choice() const
{
    IndexChoice c;
    c.CF = CF;
    // Each array follows the order of its boxes: asset, liability, income, expense, then FlgA 3
    // down to FlgA 0.
    c.kinds = {CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(), CheckBox4->isChecked()};
    c.levels = {CheckBox5->isChecked(), CheckBox6->isChecked(), CheckBox7->isChecked(), CheckBox8->isChecked()};
    c.usedOnly = used_->checkedId() == 1;
    c.stock = stock_->checkedId();
    c.fontCount = Edit1->text();
    return c;
}

// true selects id 1, used accounts only.
void TIndex::setUsedOnly(bool on) { used_->button(on ? 1 : 0)->setChecked(true); }
void TIndex::setStock(int stock) { stock_->button(stock)->setChecked(true); }

bool TIndex::run()
{
    try {
        IndexPrintJob job = setupIndexPrint(core::DM().WWW(), choice());
        // The index labels are shown with no query of their own.
        return core::print::ShowWithHead(*job.report, nullptr, this);
    } catch (const core::print::NotANumber& e) {
        ui::Prompt::error(e.message(), this);
    } catch (const IndexRefused& e) {
        ui::Prompt::error(e.message(), this);
    }
    return false;
}

}  // namespace pel::books
