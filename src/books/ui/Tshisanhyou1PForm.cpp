/*
 * Builds the trial balance print form: a radio group of the views in kViewNames, three print
 * buttons and the shared print-option panel. Each button runs one print. The options are loaded
 * from the registry row kRegTrialBalancePrint on the first show, which also applies the view set
 * in RG3. They are saved on every close. A print asks setupTrialBalancePrint for a job and, when
 * one comes back, hands its report and master dataset to the preview.
 */
#include "books/ui/Tshisanhyou1PForm.h"

#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::books {

namespace cp = pel::core::print;

Tshisanhyou1PForm::Tshisanhyou1PForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("試算表印刷"));
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* choice = new QGroupBox(QString(), this);
    choice->setObjectName(QStringLiteral("RadioGroup3"));
    auto* cl = new QVBoxLayout(choice);
    views_ = new QButtonGroup(this);
    for (int i = 0; i < kViewNames.size(); ++i) {
        auto* b = new QRadioButton(kViewNames[i], choice);
        views_->addButton(b, i);
        cl->addWidget(b);
    }
    // The first view is checked here so that checkedId never returns -1 before the first show
    // applies RG3.
    views_->button(0)->setChecked(true);
    left->addWidget(choice);
    Button1 = new QPushButton(QStringLiteral("印　刷　Ａ"), this);
    Button2 = new QPushButton(QStringLiteral("印　刷　Ｂ"), this);
    Button2->setToolTip(QStringLiteral("補助科目での金額集計が出来ます。"));
    Button3 = new QPushButton(QStringLiteral("印　刷　C"), this);
    Button3->setToolTip(QStringLiteral("摘要名での金額集計が出来ます。"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    for (auto* b : {Button1, Button2, Button3, close}) left->addWidget(b);
    left->addStretch();
    lay->addLayout(left);
    options_ = new cp::PrintOptions(trialBalancePrintOptions(), this);
    lay->addWidget(options_);

    // Both a view click and any option change recompute which buttons and option controls show.
    connect(views_, &QButtonGroup::idClicked, this, [this] { updateVisibility(); });
    connect(options_, &cp::PrintOptions::changed, this, [this] { updateVisibility(); });
    connect(Button1, &QPushButton::clicked, this, [this] { print(PrintKind::A); });
    connect(Button2, &QPushButton::clicked, this, [this] { print(PrintKind::B); });
    connect(Button3, &QPushButton::clicked, this, [this] { print(PrintKind::C); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Run once now so the buttons match view 0 before the form is first shown.
    updateVisibility();
}

int Tshisanhyou1PForm::view() const { return views_->checkedId(); }

void Tshisanhyou1PForm::setView(int v)
{
    if (auto* b = views_->button(v)) b->setChecked(true);
    updateVisibility();
}

void Tshisanhyou1PForm::updateVisibility()
{
    // Prints B and C are offered only for the balance sheet and activity views; RadioGroup1B shows
    // only while RadioGroup1's entry at index 1 is chosen.
    const bool detail = view() == BalanceSheet || view() == Activity;
    Button2->setVisible(detail);
    Button3->setVisible(detail);
    options_->control(QStringLiteral("RadioGroup1B"))->setVisible(options_->index(QStringLiteral("RadioGroup1")) == 1);
}

void Tshisanhyou1PForm::showEvent(QShowEvent* e)
{
    // Loading waits for the first show, so an RG3 set after construction is still applied; later
    // shows keep what the user chose.
    if (!loaded_) {
        loaded_ = true;
        options_->load(core::DM().HM(), kRegTrialBalancePrint);
        // An RG3 with no matching button changes nothing, and the first view stays checked.
        setView(RG3);
    }
    QDialog::showEvent(e);
}

void Tshisanhyou1PForm::done(int r)
{
    // Kept whether or not anything was printed.
    options_->save(core::DM().HM(), kRegTrialBalancePrint);
    QDialog::done(r);
}

bool Tshisanhyou1PForm::print(PrintKind kind)
{
    std::optional<TrialBalancePrintJob> job;
    try {
        // A non-numeric option value raises NotANumber; its message is shown, no preview opens and
        // false is returned.
        job = setupTrialBalancePrint(kind, view(), options_->values(), core::DM().state().SeiriMode,
                                     core::DM().WWW());
    } catch (const cp::NotANumber& e) {
        pel::ui::Prompt::error(e.message(), this);
        return false;
    }
    // An empty job means the view has no print of this kind, so nothing is shown.
    if (!job) return false;
    const bool shown = cp::ShowWithHead(*job->report, job->master.get(), this);
    // The detail dataset, when the job has one, is closed after the preview returns, whether or
    // not the preview was shown.
    if (job->detail) job->detail->close();
    return shown;
}

}  // namespace pel::books
