/*
 * Builds the monthly summary print form: a radio group of the three statement names, one print
 * button and the option panel built from monthlyPrintOptions. Options are loaded from
 * kRegMonthlyPrint on the first show, which also selects the table given in RG3. They are saved on
 * each close. A print passes the chosen table and the summary's view (RadioGroup5) to
 * setupMonthlyPrint and previews the job's report over its query.
 */
#include "books/ui/TtukibetuPForm.h"

#include "books/MonthlyPrint.h"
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

TtukibetuPForm::TtukibetuPForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("月別集計の印刷"));
    setFixedSize(714, 386);
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* choice = new QGroupBox(QString(), this);
    choice->setObjectName(QStringLiteral("RadioGroup3"));
    auto* cl = new QVBoxLayout(choice);
    tables_ = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(core::DM().state().StmtName[i], choice);
        tables_->addButton(b, i);
        cl->addWidget(b);
    }
    tables_->button(0)->setChecked(true);
    left->addWidget(choice);
    Button2 = new QPushButton(QStringLiteral("印　　刷"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    left->addWidget(Button2);
    left->addWidget(close);
    left->addStretch();
    lay->addLayout(left);
    options_ = new cp::PrintOptions(monthlyPrintOptions(), this);
    options_->control(QStringLiteral("Edit3"))->setVisible(false);  // kept, read by nothing
    lay->addWidget(options_);
    // RadioGroup1B shows only while RadioGroup1's entry at index 1 is chosen; this runs on every
    // option change and once at construction.
    auto update = [this] {
        options_->control(QStringLiteral("RadioGroup1B"))->setVisible(options_->index(QStringLiteral("RadioGroup1")) == 1);
    };
    connect(options_, &cp::PrintOptions::changed, this, update);
    connect(Button2, &QPushButton::clicked, this, [this] { print(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    update();
}

int TtukibetuPForm::table() const { return tables_->checkedId(); }

void TtukibetuPForm::showEvent(QShowEvent* e)
{
    if (!loaded_) {
        loaded_ = true;
        options_->load(core::DM().HM(), kRegMonthlyPrint);
        // Applied again once the loaded values are in place.
        options_->control(QStringLiteral("RadioGroup1B"))->setVisible(options_->index(QStringLiteral("RadioGroup1")) == 1);
        // An RG3 with no button (outside 0 to 2) leaves the first table checked.
        if (auto* b = tables_->button(RG3)) b->setChecked(true);
    }
    QDialog::showEvent(e);
}

void TtukibetuPForm::done(int r)
{
    // Kept whether or not anything was printed.
    options_->save(core::DM().HM(), kRegMonthlyPrint);
    QDialog::done(r);
}

bool TtukibetuPForm::print()
{
    // RG3 is updated from the choice, so it names the table actually printed.
    RG3 = table();
    MonthlyPrintJob job;
    try {
        job = setupMonthlyPrint(RG3, RadioGroup5, options_->values(), core::DM());
    } catch (const std::exception& e) {
        pel::ui::Prompt::error(QString::fromUtf8(e.what()), this);
        return false;
    }
    return cp::ShowWithHead(*job.report, job.query.get(), this);
}

}  // namespace pel::books
