/*
 * A dialog for printing a budget statement: a radio group picks the statement, three buttons start
 * prints Ａ, Ｂ and Ａ', and a PrintOptions panel holds the other settings. RadioGroup3Click shows
 * each print button only for the statements it serves and enables four options, then
 * RadioGroup1Click shows P3 only for the second P1 choice. The options are loaded from
 * kRegYosanPForm on each show and saved on every close. Each print gathers the statement, the
 * hide-prior flag, the date and the option values into a BudgetPrintRequest and hands them to one
 * of three setup functions.
 */
#include "statements/ui/TyosanPForm.h"
#include "core/startup/Today.h"

#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "statements/budget/BudgetPrint.h"
#include "statements/ui/PrintSetUp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::statements {

namespace cp = pel::core::print;

TyosanPForm::TyosanPForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("yosanPForm"));
    setWindowTitle(QStringLiteral("予算書印刷"));
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* choice = new QGroupBox(QString(), this);
    choice->setObjectName(QStringLiteral("RadioGroup3"));
    auto* cl = new QVBoxLayout(choice);
    statements_ = new QButtonGroup(this);
    const auto& names = core::DM().state().StmtName;
    const QStringList items = budgetStatementItems(names[20], names[21]);
    // Button ids are the item positions, so statement() returns a position that RadioGroup3Click
    // compares with the Budget statement values.
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], choice);
        statements_->addButton(b, i);
        cl->addWidget(b);
    }
    // Checking the first button means checkedId never returns -1 before the user chooses.
    statements_->button(0)->setChecked(true);
    left->addWidget(choice);
    Button1 = new QPushButton(QStringLiteral("印　刷　Ａ"), this);
    Button2 = new QPushButton(QStringLiteral("印　刷　Ｂ"), this);
    Button3 = new QPushButton(QStringLiteral("印　刷　Ａ'"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("前年度予算を表示しない"), this);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    DateTimePicker1->setCalendarPopup(true);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button2, Button3, CheckBox1, DateTimePicker1, close})
        left->addWidget(w);
    left->addStretch();
    lay->addLayout(left);
    options_ = new cp::PrintOptions(budgetPrintOptions(), this, 3);
    lay->addWidget(options_);

    // idClicked fires on clicks and not on setChecked, which is why setStatement calls
    // RadioGroup3Click itself.
    connect(statements_, &QButtonGroup::idClicked, this, [this] { RadioGroup3Click(); });
    connect(options_, &cp::PrintOptions::changed, this, [this](const QString& name) {
        if (name == QLatin1String("P1")) RadioGroup1Click();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { printA(); });
    connect(Button2, &QPushButton::clicked, this, [this] { printB(); });
    connect(Button3, &QPushButton::clicked, this, [this] { printA2(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(870, 520);
}

int TyosanPForm::statement() const { return statements_->checkedId(); }

void TyosanPForm::setStatement(int item)
{
    // An item with no button keeps the current choice, but the buttons and options are still
    // refreshed.
    if (auto* b = statements_->button(item)) b->setChecked(true);
    RadioGroup3Click();
}

void TyosanPForm::RadioGroup3Click()
{
    const int s = statement();
    Button1->setVisible(true);
    Button2->setVisible(s == BudgetActivity || s == BudgetFunds);
    Button3->setVisible(s == BudgetActivity || s == BudgetActivityNext);
    // Depends on the enum order: every statement valued below BudgetPersonnel gets P4, P5, P8 and
    // P10 enabled, and the rest get them disabled.
    const bool statementItem = s < BudgetPersonnel;
    for (const char* n : {"P4", "P5", "P8", "P10"}) options_->control(QString::fromLatin1(n))->setEnabled(statementItem);
    RadioGroup1Click();
}

void TyosanPForm::RadioGroup1Click()
{
    options_->control(QStringLiteral("P3"))->setVisible(options_->index(QStringLiteral("P1")) == 1);
}

void TyosanPForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Loading comes before RadioGroup3Click so that P3's visibility follows the loaded P1 choice;
    // the date is not saved and resets to today on every show.
    options_->load(core::DM().HM(), kRegYosanPForm);
    RadioGroup3Click();
    DateTimePicker1->setDate(core::today());
}

void TyosanPForm::done(int r)
{
    // The options are kept however the screen closes, printed or not.
    options_->save(core::DM().HM(), kRegYosanPForm);
    QDialog::done(r);
}

template <typename Setup>
bool TyosanPForm::print(Setup&& setup)
{
    BudgetPrintRequest req;
    req.item = statement();
    req.hidePrior = CheckBox1->isChecked();
    req.printDate = DateTimePicker1->date();
    const cp::OptionValues o = options_->values();
    // A null job from setUpPrint means nothing is previewed and the print reports false.
    auto job = setUpPrint(this, [&] { return setup(req, o, core::DM()); });
    if (!job) return false;
    // The result is ShowWithHead's, so the caller learns whether the preview was shown.
    return cp::ShowWithHead(*job->report, job->query.get(), this);
}

bool TyosanPForm::printA() { return print(setupBudgetPrintA); }
bool TyosanPForm::printB() { return print(setupBudgetPrintB); }
bool TyosanPForm::printA2() { return print(setupBudgetPrintA2); }

}  // namespace pel::statements
