/*
 * Shows the print options of the opening balance sheet and prints it. The options are loaded once,
 * on the first show, from the HM database under kRegOpeningPrint, and saved there in done on every
 * close. Button1Click builds the job from the current options and the year's start date, then
 * shows the report with its heading.
 */
#include "migration/ui/TkurikoshiPForm.h"

#include "core/dm/DM.h"
#include "core/print/ui/PrintOptions.h"
#include "core/print/ui/ShowWithHead.h"
#include "migration/opening/OpeningPrint.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::migration {

namespace cp = core::print;

TkurikoshiPForm::TkurikoshiPForm(core::TDM& dm, int bumon, QWidget* parent) : QDialog(parent), dm_(dm), bumon_(bumon) {
    setWindowTitle(QStringLiteral("繰越金設定印刷"));
    auto* layout = new QHBoxLayout(this);
    Options = new cp::PrintOptions(openingPrintOptions(), this);
    layout->addWidget(Options);
    auto* side = new QVBoxLayout;
    Button1 = new QPushButton(QStringLiteral("印　刷"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    side->addWidget(Button1);
    side->addWidget(close);
    side->addStretch(1);
    layout->addLayout(side);
    connect(Options, &cp::PrintOptions::changed, this, [this] { updateVisibility(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    resize(540, 340);
    updateVisibility();
}

void TkurikoshiPForm::updateVisibility() {
    // RadioGroup1B is shown only while RadioGroup1 has its second choice (index 1).
    Options->control(QStringLiteral("RadioGroup1B"))->setVisible(Options->index(QStringLiteral("RadioGroup1")) == 1);
}

void TkurikoshiPForm::showEvent(QShowEvent* e) {
    if (!loaded_) {
        loaded_ = true;
        try {
            // A read failure keeps the built-in option values.
            Options->load(dm_.HM(), kRegOpeningPrint);
        } catch (const db::DbError&) {
            // No saved options: the design values stay.
        }
        updateVisibility();
    }
    QDialog::showEvent(e);
}

void TkurikoshiPForm::done(int r) {
    // Kept whether or not anything was printed.
    try {
        // Save errors are ignored, so closing never fails because of them.
        Options->save(dm_.HM(), kRegOpeningPrint);
    } catch (const db::DbError&) {
    }
    QDialog::done(r);
}

bool TkurikoshiPForm::Button1Click() {
    const core::SharedState& st = dm_.state();
    OpeningPrintJob job;
    try {
        // The opening balance sheet is dated the day before the year's first day.
        job = setupOpeningPrint(Options->values(), st.SeiriMode, dm_.AAA(), bumon_,
                                dm_.dspDate(st.KisyuDate.addDays(-1), 0));
    } catch (const cp::NotANumber& e) {
        ui::Prompt::error(e.message(), this);
        return false;
    } catch (const report::ReportError& e) {
        ui::Prompt::error(QString::fromStdString(e.what()), this);
        return false;
    }
    // Returns whether the report was shown; the debit source is closed after showing, in either
    // case.
    const bool shown = cp::ShowWithHead(*job.report, job.credit.get(), this);
    job.debit->close();
    return shown;
}

}  // namespace pel::migration
