/*
 * The standard-method consumption tax dialog, with two helpers shared by the tax dialogs: a
 * wait-cursor runner that turns a std::exception into an error box, and the row of help, run and
 * close buttons. The first show fills the period edits from readTaxPeriod; the run checks the
 * period, runs runStandardMethod, shows the result dialog modally and then accepts.
 */
#include "statements/ui/U_syohizei.h"

#include "controls/DocumentOpener.h"
#include "core/dm/DM.h"
#include "core/settings/ui/U_head.h"
#include "platform/ui/Prompt.h"
#include "statements/tax/ConsumptionTax.h"
#include "statements/ui/TaxPeriodEdits.h"
#include "statements/ui/U_syohizei_fm.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pel::statements {

bool runWithWaitCursor(QWidget* owner, const std::function<void()>& fn)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        fn();
    } catch (const std::exception& e) {
        // The cursor is restored before the error box so the box is not shown under the wait
        // cursor.
        QApplication::restoreOverrideCursor();
        pel::ui::Prompt::error(QString::fromStdString(e.what()), owner);
        return false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

void addRunButtons(QDialog* dialog, QBoxLayout* top, QPushButton*& run, QPushButton*& close)
{
    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("操作説明"), dialog);
    help->setObjectName(QStringLiteral("Panel8"));
    const QString address = pel::core::helpAddress(QStringLiteral("消費税計算"));
    help->setEnabled(!address.isEmpty());
    // The address is captured once, when the buttons are built.
    QObject::connect(help, &QPushButton::clicked, dialog, [address] { pel::controls::openDocument(address); });
    buttons->addWidget(help);
    run = new QPushButton(QStringLiteral("実　行"), dialog);
    // As the default button it is triggered by Enter in the dialog.
    run->setDefault(true);
    close = new QPushButton(QStringLiteral("閉じる"), dialog);
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(close);
    top->addLayout(buttons);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
}

Tsyohizei::Tsyohizei(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("syohizei"));
    setWindowTitle(QStringLiteral("消費税計算（本則計算）"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    period = new TaxPeriodEdits(this, grid);
    top->addLayout(grid);
    addRunButtons(this, top, BitBtn1, BtnClose);
    connect(BitBtn1, &QPushButton::clicked, this, &Tsyohizei::BitBtn1Click);
    resize(420, 250);
}

void Tsyohizei::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show reads the period, so typed dates survive hiding and showing again.
    if (activated_) return;
    activated_ = true;
    QDate s, t;
    readTaxPeriod(s, t);
    period->setPeriod(s, t);
}

void Tsyohizei::BitBtn1Click()
{
    // A date that does not exist keeps the dialog open with nothing written.
    if (!period->check()) return;
    const QDate start = period->start();
    const QDate end = period->end();
    // A failure of the run is shown; the dialog then closes as after a run.
    if (!runWithWaitCursor(this, [&] { runStandardMethod(pel::core::DM(), start, end); })) {
        reject();
        return;
    }
    {
        Tsyohizei_fm result(this);
        result.exec();
    }
    accept();
}

}  // namespace pel::statements
