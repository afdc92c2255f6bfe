/*
 * The simplified-method consumption tax dialog: period edits, a rounding choice and a choice
 * between two lists. The run checks the period, runs runSimplifiedMethod with the chosen rounding
 * and hands the list choice to a printer that previews by default and that setPrinter replaces for
 * every instance at once. The rounding is loaded from HM on the first show and saved on every
 * close; the dialog stays open after a run, failed or not.
 */
#include "statements/ui/U_syohizei2.h"

#include "core/dm/DM.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"
#include "statements/tax/ConsumptionTax.h"
#include "statements/tax/TaxPrint.h"
#include "statements/ui/TaxPeriodEdits.h"
#include "statements/ui/U_syohizei.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pel::statements {

namespace {

// The previewing print of the chosen list over the tables the run left.
void previewSimplified(QWidget* owner, int choice)
{
    SimplifiedPrintJob job;
    try {
        // A failure while preparing is shown and nothing is previewed.
        job = prepareSimplifiedPrint(SimplifiedPrint(choice), pel::core::DM());
    } catch (const std::exception& e) {
        pel::ui::Prompt::error(QString::fromUtf8(e.what()), owner);
        return;
    }
    pel::core::print::ShowWithHead(*job.report, job.query.get(), owner);
}

Tsyohizei2::Printer& printer()
{
    // A function-local static, so one printer serves every Tsyohizei2 and a replacement stays
    // until setPrinter is called again.
    static Tsyohizei2::Printer p = previewSimplified;
    return p;
}

QGroupBox* radioGroup(QWidget* owner, const QString& caption, const QStringList& items, QButtonGroup*& group)
{
    auto* box = new QGroupBox(caption, owner);
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    // No button is checked here; each caller checks its own default.
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return box;
}

}  // namespace

void Tsyohizei2::setPrinter(Printer p) { printer() = p ? std::move(p) : Printer(previewSimplified); }

Tsyohizei2::Tsyohizei2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("syohizei2"));
    setWindowTitle(QStringLiteral("syohizei2"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    period = new TaxPeriodEdits(this, grid);
    top->addLayout(grid);
    auto* options = new QHBoxLayout;
    RadioGroup1 = radioGroup(this, QStringLiteral("端数処理"),
                             {roundingName(TaxRounding::HalfUp), roundingName(TaxRounding::Down),
                              roundingName(TaxRounding::Up)},
                             rounding);
    // Button ids are list positions cast to and from TaxRounding here, in chosenRounding and in
    // showEvent, so the list must follow the enum's order; Down is the default until the saved
    // rounding is loaded.
    rounding->button(int(TaxRounding::Down))->setChecked(true);
    RadioGroup3 = radioGroup(this, QStringLiteral("選　択"),
                             {QStringLiteral("消費税集計一覧表"), QStringLiteral("消費税取引明細書")}, printChoice);
    printChoice->button(0)->setChecked(true);
    options->addWidget(RadioGroup1);
    options->addWidget(RadioGroup3);
    top->addLayout(options);
    addRunButtons(this, top, BitBtn1, BtnClose);
    connect(BitBtn1, &QPushButton::clicked, this, &Tsyohizei2::BitBtn1Click);
    resize(600, 350);
}

TaxRounding Tsyohizei2::chosenRounding() const { return TaxRounding(rounding->checkedId()); }

void Tsyohizei2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (activated_) return;
    activated_ = true;
    QDate s, t;
    readTaxPeriod(s, t);
    period->setPeriod(s, t);
    rounding->button(int(loadRounding(pel::core::DM().HM())))->setChecked(true);
}

void Tsyohizei2::BitBtn1Click()
{
    if (!period->check()) return;
    const QDate start = period->start();
    const QDate end = period->end();
    const TaxRounding r = chosenRounding();
    // On a failed run the error has been shown and nothing prints; the dialog stays open.
    if (!runWithWaitCursor(this, [&] { runSimplifiedMethod(pel::core::DM(), start, end, r); })) return;
    if (printer()) printer()(this, printChoice->checkedId());
}

void Tsyohizei2::done(int r)
{
    // The rounding is kept also when nothing was printed.
    runWithWaitCursor(this, [this] { saveRounding(pel::core::DM().HM(), chosenRounding()); });
    QDialog::done(r);
}

}  // namespace pel::statements
