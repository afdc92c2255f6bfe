/*
 * Dialog that picks which breakdown statement to print and with what options. It hands the choice
 * to setupBreakdownPrint and shows the resulting report in the preview. The option panel is loaded
 * from the saved settings on the first show and saved back whenever the dialog closes through
 * done. updateVisibility runs after every change of option or statement, so only the controls that
 * apply to the chosen statement are shown.
 */
#include "books/ui/TBumonPForm.h"

#include "books/BreakdownPrint.h"
#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::books {

namespace cp = pel::core::print;

TBumonPForm::TBumonPForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BumonPForm"));
    setWindowTitle(QStringLiteral("部門別集計の印刷"));
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* box = new QGroupBox(QString(), this);
    box->setObjectName(QStringLiteral("RadioGroup3"));
    auto* bl = new QVBoxLayout(box);
    RadioGroup3 = new QButtonGroup(this);
    // Button ids are the items' positions, so setChoice and choice use the same numbers as
    // breakdownChoiceItems.
    const QStringList items = breakdownChoiceItems();
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        RadioGroup3->addButton(b, i);
        bl->addWidget(b);
    }
    // The first statement is checked from the start, so choice has an id before the user clicks
    // anything.
    RadioGroup3->button(0)->setChecked(true);
    left->addWidget(box);
    Button1 = new QPushButton(QStringLiteral("印　  刷"), this);
    Button4 = new QPushButton(QStringLiteral("印　刷　Ａ'"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    left->addWidget(Button1);
    left->addWidget(Button4);
    left->addWidget(close);
    left->addStretch();
    lay->addLayout(left);
    options_ = new cp::PrintOptions(breakdownPrintOptions(), this, 2);
    lay->addWidget(options_);

    // Every option change and every statement click re-runs updateVisibility.
    connect(options_, &cp::PrintOptions::changed, this, [this] { updateVisibility(); });
    connect(RadioGroup3, &QButtonGroup::idClicked, this, [this] { updateVisibility(); });
    // Button1 prints the statement itself; Button4 prints its A' form.
    connect(Button1, &QPushButton::clicked, this, [this] { print(false); });
    connect(Button4, &QPushButton::clicked, this, [this] { print(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    updateVisibility();
}

void TBumonPForm::setChoice(int c)
{
    // An id with no button leaves the current choice unchanged, but the controls are still brought
    // back in line.
    if (auto* b = RadioGroup3->button(c)) b->setChecked(true);
    updateVisibility();
}

int TBumonPForm::choice() const { return RadioGroup3->checkedId(); }

void TBumonPForm::updateVisibility()
{
    const int c = choice();
    // RadioGroup1B shows only while RadioGroup1 stands at its second item.
    options_->control(QStringLiteral("RadioGroup1B"))->setVisible(options_->index(QStringLiteral("RadioGroup1")) == 1);
    // RadioGroup14 shows only for the three fund statements.
    options_->control(QStringLiteral("RadioGroup14"))->setVisible(c == BdFunds || c == BdFundsBudget || c == BdFundsNext);
    // Print A' is offered only for the activity statements.
    Button4->setVisible(isActivityChoice(c));
}

void TBumonPForm::showEvent(QShowEvent* e)
{
    if (!loaded_) {
        // The saved values are loaded on the first show only, so a later show keeps what is
        // already on screen.
        loaded_ = true;
        // 印刷範囲 starts from 全ての科目 before the saved value; an empty saved margin keeps 15.
        options_->setIndex(QStringLiteral("RadioGroup2"), 0);
        options_->load(core::DM().HM(), kRegBreakdownPrint);
        // The loaded values can change RadioGroup1, so visibility is worked out again.
        updateVisibility();
    }
    QDialog::showEvent(e);
}

void TBumonPForm::done(int r)
{
    // Kept whether or not anything was printed.
    options_->save(core::DM().HM(), kRegBreakdownPrint);
    QDialog::done(r);
}

bool TBumonPForm::print(bool printA)
{
    BreakdownPrintJob job;
    // A value that is not a number is shown as an error and a refused statement as a warning. Any
    // other std::exception shows its what() text. In each case nothing reaches the preview.
    try {
        job = setupBreakdownPrint(choice(), printA, options_->values(), core::DM());
    } catch (const cp::NotANumber& e) {
        pel::ui::Prompt::error(e.message(), this);
        return false;
    } catch (const BreakdownRefused& e) {
        pel::ui::Prompt::warning(e.message(), this);
        return false;
    } catch (const std::exception& e) {
        pel::ui::Prompt::error(QString::fromUtf8(e.what()), this);
        return false;
    }
    // The report is shown together with its query, which the job owns until this method returns.
    const bool shown = cp::ShowWithHead(*job.report, job.query.get(), this);
    // The sums source, when the job has one, is closed once ShowWithHead returns.
    if (job.sums) job.sums->close();
    return shown;
}

}  // namespace pel::books
