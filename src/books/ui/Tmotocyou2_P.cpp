/*
 * The print dialog of the funds ledger. It offers three range choices, a panel with the first and
 * last line for a range, whether lines without a movement print, page numbers and two page-break
 * boxes. After accept, options() reads these into FundsLedgerPrintOptions; Tmotocyou2::print also
 * reads Label1 and Label3 directly. One fund-line picker is made on show and reused by every pick,
 * and done destroys it, so each opening of the dialog gets a new one.
 */
#include "books/ui/Tmotocyou2_P.h"

#include "core/dm/DM.h"
#include "engine/ui/RadioGroup.h"
#include "masters/ui/Tkamoku2_SEL.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::books {

Tmotocyou2_P::Tmotocyou2_P(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("motocyou2_P"));
    setWindowTitle(QStringLiteral("資金収支元帳の印刷"));
    // Index 0 (the line on screen), 1 (a range) or 2 (every line) becomes options().range.
    // Tmotocyou2::print turns 1 into FundMode 2 and 2 into FundMode 1.
    RadioGroup2 = new engine::RadioGroup(QStringLiteral("印刷範囲の選択"),
                                         {QStringLiteral("画面に表示されている科目を印刷する。"),
                                          QStringLiteral("勘定科目を範囲指定して、連続印刷をする。"),
                                          QStringLiteral("勘定科目をすべて連続印刷する。")},
                                         1, this);
    RadioGroup2->setItemIndex(0);

    Panel1 = new QWidget(this);
    auto* grid = new QGridLayout(Panel1);
    Button1 = new QPushButton(QStringLiteral("印刷開始科目"));
    Button2 = new QPushButton(QStringLiteral("印刷終了科目"));
    Label1 = new QLabel;
    Label2 = new QLabel;
    Label3 = new QLabel;
    Label4 = new QLabel;
    grid->addWidget(Button1, 0, 0);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(Button2, 1, 0);
    grid->addWidget(Label3, 1, 1);
    grid->addWidget(Label4, 1, 2);
    grid->setColumnStretch(2, 1);

    RadioGroup3 = new engine::RadioGroup(QStringLiteral("期間範囲内に取引のない科目"),
                                         {QStringLiteral("印刷する"), QStringLiteral("印刷しない")}, 2, this);
    // The default, 印刷しない, gives printEmpty false.
    RadioGroup3->setItemIndex(1);
    RadioGroup1 = new engine::RadioGroup(QStringLiteral("ページ番号"),
                                         {QStringLiteral("印刷する"), QStringLiteral("印刷しない")}, 2, this);
    RadioGroup1->setItemIndex(0);
    CheckBox1 = new QCheckBox(QStringLiteral("両面印刷時科目改頁"));
    CheckBox2 = new QCheckBox(QStringLiteral("科目改頁しないで印刷"));
    BitBtn1 = new QPushButton(QStringLiteral("印刷実行"));
    BitBtn2 = new QPushButton(QStringLiteral("キャンセル"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(RadioGroup2);
    v->addWidget(Panel1);
    v->addWidget(RadioGroup3);
    v->addWidget(RadioGroup1);
    v->addWidget(CheckBox1);
    v->addWidget(CheckBox2);
    v->addLayout(buttons);

    connect(RadioGroup2, &engine::RadioGroup::clicked, this, &Tmotocyou2_P::rangeChanged);
    connect(Button1, &QPushButton::clicked, this, [this] { pick(Label1, Label2); });
    connect(Button2, &QPushButton::clicked, this, [this] { pick(Label3, Label4); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Called directly so the first layout matches index 0, with the panel and the movement choice
    // hidden.
    rangeChanged(0);
}

Tmotocyou2_P::~Tmotocyou2_P() = default;

void Tmotocyou2_P::rangeChanged(int index)
{
    // The panel only for a range. The no-movement choice for a range and for every line, not for
    // the line on screen.
    Panel1->setVisible(index == 1);
    RadioGroup3->setVisible(index != 0);
    // The dialog is resized to what stays visible.
    adjustSize();
}

void Tmotocyou2_P::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Made on the first show only. pick makes one too if it runs before that.
    if (!picker_) picker_ = std::make_unique<masters::Tkamoku2_SEL>(core::DM().AAA(), this);
}

void Tmotocyou2_P::done(int r)
{
    // Dropped on each close, so the next show makes a new picker.
    picker_.reset();
    QDialog::done(r);
}

void Tmotocyou2_P::pick(QLabel* number, QLabel* name)
{
    // Only a range uses the first and last lines; with any other choice the click does nothing.
    if (RadioGroup2->itemIndex() != 1) return;
    if (!picker_) picker_ = std::make_unique<masters::Tkamoku2_SEL>(core::DM().AAA(), this);
    // The picker opens on the nearest line to the number already chosen. With an empty label it
    // opens where it stands.
    if (!number->text().isEmpty()) picker_->Table1.findNearest({number->text().toLongLong()});
    picker_->exec();
    // An empty table (eof and bof both true) leaves both labels as they were.
    if (picker_->Table1.eof() && picker_->Table1.bof()) return;
    // The SNo shown here is what print copies into FundFrom or FundTo.
    number->setText(QString::number(picker_->Table1.value(QStringLiteral("SNo")).toLongLong()));
    name->setText(picker_->Table1.value(QStringLiteral("科目名")).toString());
}

FundsLedgerPrintOptions Tmotocyou2_P::options() const
{
    FundsLedgerPrintOptions o;
    o.range = RadioGroup2->itemIndex();
    // Index 0 of each group is 印刷する, so 0 gives true.
    o.printEmpty = RadioGroup3->itemIndex() == 0;
    o.pageNumbers = RadioGroup1->itemIndex() == 0;
    o.duplexBreaks = CheckBox1->isChecked();
    o.noLineBreaks = CheckBox2->isChecked();
    return o;
}

}  // namespace pel::books
