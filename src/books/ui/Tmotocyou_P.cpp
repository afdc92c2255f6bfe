/*
 * The general-ledger print dialog. It offers a range choice built from kLedgerRangeNames, a panel
 * with the first and last account or sub-account taken from a picker, the shared PrintOptions
 * controls, two page-break boxes and a hidden font size. updateVisibility shows each part only for
 * the ranges that use it; after setBatch it hides the range choice and the panel. bounds, pruning
 * and setup turn the widgets into the values the print reads. The PrintOptions controls are loaded
 * under kRegLedgerPrint on the first show and saved on every close.
 */
#include "books/ui/Tmotocyou_P.h"

#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "masters/ui/Thojo_SEL.h"
#include "masters/ui/Tkamoku_SEL.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::books {

namespace cp = pel::core::print;

Tmotocyou_P::Tmotocyou_P(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("motocyou_P"));
    setWindowTitle(QStringLiteral("総勘定元帳の印刷"));
    auto* lay = new QVBoxLayout(this);

    RadioGroup2 = new QGroupBox(QStringLiteral("印刷範囲の選択"), this);
    auto* rl = new QVBoxLayout(RadioGroup2);
    ranges_ = new QButtonGroup(this);
    // Each button's id is its index in kLedgerRangeNames, so checkedId casts straight to
    // LedgerRange in range(), setRange and radioRange.
    for (int i = 0; i < kLedgerRangeNames.size(); ++i) {
        auto* b = new QRadioButton(kLedgerRangeNames[i], RadioGroup2);
        ranges_->addButton(b, i);
        rl->addWidget(b);
    }
    // Index 0 is checked by default.
    ranges_->button(0)->setChecked(true);
    lay->addWidget(RadioGroup2);

    Panel1 = new QWidget(this);
    auto* pl = new QGridLayout(Panel1);
    Button1 = new QPushButton(QStringLiteral("印刷開始科目"), Panel1);
    Button2 = new QPushButton(QStringLiteral("印刷終了科目"), Panel1);
    // Label5 and Label7 are hidden. For a sub-account range they hold the kamoku_CD of the first
    // and last sub-account.
    for (QLabel** l : {&Label1, &Label2, &Label3, &Label4, &Label5, &Label7}) *l = new QLabel(Panel1);
    Label5->hide();
    Label7->hide();
    pl->addWidget(Button1, 0, 0);
    pl->addWidget(Label1, 0, 1);
    pl->addWidget(Label2, 0, 2);
    pl->addWidget(Button2, 1, 0);
    pl->addWidget(Label3, 1, 1);
    pl->addWidget(Label4, 1, 2);
    lay->addWidget(Panel1);

    options_ = new cp::PrintOptions(ledgerPrintOptions(), this);
    lay->addWidget(options_);
    CheckBox1 = new QCheckBox(QStringLiteral("両面印刷時科目改頁"), this);
    CheckBox2 = new QCheckBox(QStringLiteral("科目改頁しないで印刷"), this);
    lay->addWidget(CheckBox1);
    lay->addWidget(CheckBox2);
    // Hidden with "9". setup() passes its text as the font size.
    fontSize = new QLineEdit(QStringLiteral("9"), this);
    fontSize->hide();

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("印刷実行"), this);
    BitBtn2 = new QPushButton(QStringLiteral("キャンセル"), this);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    lay->addLayout(buttons);

    connect(ranges_, &QButtonGroup::idClicked, this, [this] { updateVisibility(); });
    connect(Button1, &QPushButton::clicked, this, &Tmotocyou_P::chooseFirst);
    connect(Button2, &QPushButton::clicked, this, &Tmotocyou_P::chooseLast);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    updateVisibility();
}

void Tmotocyou_P::setBatch()
{
    // In batch mode the range choice and the panel are hidden, and RadioGroup3 is shown whatever
    // range is checked.
    batch_ = true;
    updateVisibility();
}

LedgerRange Tmotocyou_P::range() const { return LedgerRange(ranges_->checkedId()); }

void Tmotocyou_P::setRange(LedgerRange r)
{
    // A range with no button changes nothing checked, but the visibility is still reapplied.
    if (auto* b = ranges_->button(int(r))) b->setChecked(true);
    updateVisibility();
}

QRadioButton* Tmotocyou_P::radioRange(LedgerRange r) const
{
    return qobject_cast<QRadioButton*>(ranges_->button(int(r)));
}

void Tmotocyou_P::updateVisibility()
{
    const int r = ranges_->checkedId();
    RadioGroup2->setVisible(!batch_);
    // The panel is shown for ranges 1 and 2 and RadioGroup5 for ranges 1 and 3. Range 0 also hides
    // RadioGroup3, unless in batch mode. Example: r = 3 outside batch shows RadioGroup3 and
    // RadioGroup5 but no panel.
    Panel1->setVisible(!batch_ && (r == 1 || r == 2));
    options_->control(QStringLiteral("RadioGroup3"))->setVisible(batch_ || r != 0);
    options_->control(QStringLiteral("RadioGroup5"))->setVisible(!batch_ && (r == 1 || r == 3));
    adjustSize();
}

void Tmotocyou_P::chooseFirst() { choose(true); }
void Tmotocyou_P::chooseLast() { choose(false); }

void Tmotocyou_P::choose(bool first)
{
    QLabel* code = first ? Label1 : Label3;
    QLabel* name = first ? Label2 : Label4;
    QLabel* account = first ? Label5 : Label7;
    // The account picker opens on the nearest code to the one shown, or on "00000" when none is
    // shown. An empty table keeps the labels.
    if (range() == LedgerRange::AccountRange) {
        masters::Tkamoku_SEL picker(core::DM().AAA(), this);
        picker.Table1.findNearest({code->text().isEmpty() ? QStringLiteral("00000") : code->text()});
        picker.exec();
        if (!picker.Table1.eof() || !picker.Table1.bof()) {
            code->setText(picker.Table1.value(QStringLiteral("code")).toString());
            name->setText(picker.Table1.value(QStringLiteral("科目名")).toString());
        }
    } else if (range() == LedgerRange::SubAccountRange) {
        // The sub-account picker reads the WWW database, searches by the hidden account label and
        // fills the account, sub-account code and name.
        masters::Thojo_SEL2 picker(core::DM().WWW(), this);
        picker.Table1.findNearest({account->text().isEmpty() ? QStringLiteral("00000") : account->text()});
        picker.exec();
        if (!picker.Table1.eof() || !picker.Table1.bof()) {
            account->setText(picker.Table1.value(QStringLiteral("kamoku_CD")).toString());
            code->setText(picker.Table1.value(QStringLiteral("hojo_CD")).toString());
            name->setText(picker.Table1.value(QStringLiteral("補助科目名")).toString());
        }
    }
}

LedgerRangeBounds Tmotocyou_P::bounds() const
{
    // For a sub-account range: the first and last account from Label5 and Label7, then the
    // sub-account codes from Label1 and Label3. Any other range: Label1 and Label3 with empty
    // sub-account bounds.
    if (range() == LedgerRange::SubAccountRange)
        return {Label5->text(), Label7->text(), Label1->text(), Label3->text()};
    return {Label1->text(), Label3->text(), {}, {}};
}

LedgerPruning Tmotocyou_P::pruning() const
{
    LedgerPruning p;
    // Index 0 of each option group means print.
    p.printInactive = options_->index(QStringLiteral("RadioGroup3")) == 0;
    p.printWithSubs = options_->index(QStringLiteral("RadioGroup5")) == 0;
    return p;
}

LedgerPrintSetup Tmotocyou_P::setup() const
{
    LedgerPrintSetup s;
    s.pageNumbers = options_->index(QStringLiteral("RadioGroup1")) == 0;
    s.departmentColumns = options_->index(QStringLiteral("RadioGroup4")) == 0;
    s.duplex = CheckBox1->isChecked();
    s.noPageBreak = CheckBox2->isChecked();
    s.fontSize = fontSize->text();
    return s;
}

void Tmotocyou_P::showEvent(QShowEvent* e)
{
    // Loaded once, so showing the same dialog again keeps the user's changes; visibility is set
    // again after the load.
    if (!loaded_) {
        loaded_ = true;
        options_->load(core::DM().HM(), kRegLedgerPrint);
        updateVisibility();
    }
    QDialog::showEvent(e);
}

void Tmotocyou_P::done(int r)
{
    // Kept whether or not anything is printed.
    options_->save(core::DM().HM(), kRegLedgerPrint);
    QDialog::done(r);
}

}  // namespace pel::books
