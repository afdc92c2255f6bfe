/*
 * Shows the funds ledger of one fund line. The constructor lays out the buttons, the period and
 * name fields, the grid and the totals row. The first show opens the line picker, and each pick or
 * period change runs build. build has MakeLedgerTable distribute the lines under
 * Tmotocyou::selection(), adds the totals, and fillGrid reads WTBL2B into the grid. The chosen
 * line lives in fundLedgerState (FundLineSNo, FundLineFlgC, FundMode), which the print shares: it
 * may widen FundMode to a range or to every line, then calls kamokuSelect so the screen shows one
 * line again.
 */
#include "books/ui/Tmotocyou2.h"

#include "engine/ui/WorkJournalReady.h"
#include "books/ui/GridExport.h"
#include "books/ui/LedgerScreenParts.h"
#include "books/ui/TIndex.h"
#include "books/ui/Tmotocyou.h"
#include "books/ui/Tmotocyou2_P.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "core/dm/DM.h"
#include "engine/ui/Tkikan1B.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "masters/pickers/TFanc.h"
#include "masters/ui/Tkamoku2_SEL.h"
#include "platform/db/Database.h"
#include "platform/ui/DialogProgress.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pel::books {

namespace {

// Grid columns: WTBL2B field, heading.
const std::pair<const char*, const char*> kColumns[] = {
    {"Denpyou_No", "伝票番号"}, {"denpyou_Sub", "枝番号"}, {"hizuke", "日付"},        {"tekiyou1", "摘要名1"},
    {"tekiyou2", "摘要名２"},   {"Lkingaku", "借方金額"},  {"Rkingaku", "貸方金額"}, {"zandaka", "残高"}};
// Columns 5 to 7 (借方金額, 貸方金額, 残高) are formatted as amounts. With columns 0 and 1 they are the
// right-aligned columns, in both the grid and the spreadsheet.
constexpr int kFirstAmountColumn = 5;

}  // namespace

Tmotocyou2::Tmotocyou2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("motocyou2"));
    setWindowTitle(QStringLiteral("資金収支元帳"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // build uses mode 0. print sets 2 for a range of lines and 1 for every line.
    fundLedgerState().FundMode = 0;

    auto* top = new QHBoxLayout;
    BtnPeriod = new QPushButton(QStringLiteral("期間変更"));
    PeriodFrom = ledgerPeriodField(90);
    PeriodTo = ledgerPeriodField(90);
    BtnKamoku = new QPushButton(QStringLiteral("科目選択"));
    KamokuName = ledgerReadOnlyField(220);
    BtnPrint = new QPushButton(QStringLiteral("印　　刷"));
    BtnExcel = new QPushButton(QStringLiteral("エクセル出力"));
    BtnIndex = new QPushButton(QStringLiteral("インデックス"));
    BtnIndex->setToolTip(QStringLiteral("インデックスのタックシール印刷"));
    auto* close = new QPushButton(QStringLiteral("閉じる"));
    top->addWidget(BtnPeriod);
    top->addWidget(PeriodFrom);
    top->addWidget(new QLabel(QStringLiteral("～")));
    top->addWidget(PeriodTo);
    top->addWidget(BtnKamoku);
    top->addWidget(KamokuName);
    top->addWidget(BtnPrint);
    top->addWidget(BtnExcel);
    top->addWidget(BtnIndex);
    top->addStretch();
    top->addWidget(close);

    auto* second = new QHBoxLayout;
    Edit3 = ledgerReadOnlyField(70, true);
    second->addWidget(new QLabel(QStringLiteral("件数")));
    second->addWidget(Edit3);
    second->addStretch();

    Grid = ledgerGrid(kColumns);
    auto* bottom = ledgerTotalsRow(&EditEx1, &EditEx2, &EditEx3);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(second);
    v->addWidget(Grid, 1);
    v->addLayout(bottom);

    connect(BtnPeriod, &QPushButton::clicked, this, &Tmotocyou2::periodChange);
    connect(BtnKamoku, &QPushButton::clicked, this, &Tmotocyou2::kamokuSelect);
    connect(BtnPrint, &QPushButton::clicked, this, &Tmotocyou2::print);
    connect(BtnExcel, &QPushButton::clicked, this, [this] { excelExport(); });
    connect(BtnIndex, &QPushButton::clicked, this, &Tmotocyou2::indexLabels);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void Tmotocyou2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    const auto& st = core::DM().state();
    // Rebuilt on every show: the data path name in brackets, then the current department's name.
    setWindowTitle(QStringLiteral("データパス名【") + st.DataPathName + QStringLiteral("】") + st.CurBumonMei);
    showLedgerPeriod(PeriodFrom, PeriodTo);
    // activated_ makes only the first show open the picker; later shows only refresh the title and
    // period fields.
    if (!activated_) {
        activated_ = true;
        kamokuSelect();
    }
}

void Tmotocyou2::kamokuSelect()
{
    FundLedgerState& fs = fundLedgerState();
    {
        masters::Tkamoku2_SEL picker(core::DM().AAA(), this);
        // The picker opens on the line nearest the kept one. With FundLineSNo still empty,
        // toLongLong gives 0, so it starts from the nearest line to 0.
        picker.Table1.findNearest({fs.FundLineSNo.toLongLong()});
        picker.exec();
        // The picker cannot return without a row: its current row is taken.
        if (!picker.Table1.eof() || !picker.Table1.bof()) {
            fs.FundLineSNo = QString::number(picker.Table1.value(QStringLiteral("SNo")).toLongLong());
            fs.FundLineFlgC = QString::number(picker.Table1.value(QStringLiteral("FlgC")).toInt());
            KamokuName->setText(picker.Table1.value(QStringLiteral("科目名")).toString());
            // linePath_ goes into the print's title through fundsLedgerTitle.
            linePath_ = masters::Fanc().kamokumei2B(fs.FundLineSNo);
        }
    }
    // Runs whether or not a line was taken, so the kept line's ledger is made again.
    build();
}

void Tmotocyou2::periodChange()
{
    // The dialog's result is not checked: the period fields are refreshed and the ledger rebuilt
    // whether or not the period changed.
    engine::kikan1B().showModal();
    showLedgerPeriod(PeriodFrom, PeriodTo);
    build();
}

void Tmotocyou2::build()
{
    // Without a ready work journal nothing is built, and the grid and totals keep what they
    // showed.
    if (!engine::workJournalReady(this)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Painting is held off while the rows go in. Both exits, the normal one and the rethrow, turn
    // it back on and restore the cursor.
    Grid->setUpdatesEnabled(false);
    FundDistribution d;
    // Shown with a progress when it lasts; stopped while the lines are distributed, the grid
    // keeps the ledger it had; stopped while it is shown, the grid and the totals are left empty.
    ui::DialogProgress progress(this);
    try {
        auto& www = core::DM().WWW();
        // If the distribution is stopped, d.stopped skips the mode reset, the totals and the fill,
        // so the grid keeps its ledger.
        d = MakeLedgerTable(www, Tmotocyou::selection(), &progress);
        if (!d.stopped) {
            // Reset before the totals because a range or all-line print leaves FundMode at 1 or 2.
            fundLedgerState().FundMode = 0;
            const LedgerTotals t = AddLedgerTotals(www, fundLedgerState());
            const bool shown = fillGrid(&progress);
            // A fill stopped half way empties the grid, so empty totals (a default LedgerTotals)
            // are shown to match it.
            showLedgerTotals(shown ? t : LedgerTotals(), EditEx1, EditEx2, EditEx3, Edit3);
        }
    } catch (...) {
        Grid->setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
        throw;
    }
    Grid->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    // Shown after the cursor is restored, including after a stopped distribution, but not when an
    // exception escaped.
    if (!d.unplacedVouchers.isEmpty()) ui::Prompt::info(d.unplacedMessage(), this);
}

bool Tmotocyou2::fillGrid(pel::Progress* progress)
{
    QStringList fields;
    for (const auto& c : kColumns) fields << QString::fromLatin1(c.first);
    // The SELECT lists the fields in kColumns order, so value(c) of a row is grid column c. The
    // rows come ordered by Code, then SNo.
    const auto rows = core::DM().WWW().rows(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", "))
                                            + QStringLiteral(" FROM WTBL2B ORDER BY Code, SNo"));
    // step(r) returns false once the user stops the progress.
    pel::ProgressScope scope(progress, QStringLiteral("資金収支元帳を表示しています"), rows.size());
    Grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        if (!scope.step(r)) {
            // A stopped fill leaves no rows rather than a partial ledger.
            Grid->setRowCount(0);
            return false;
        }
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const QVariant v = rows[r].value(c);
            QString text;
            // Column 2 (日付) becomes yyyy/MM/dd; a null date gives an empty cell.
            if (c == 2) text = v.isNull() ? QString() : v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
            else if (c >= kFirstAmountColumn) text = ledgerAmountText(v);
            else text = v.toString();
            auto* item = new QTableWidgetItem(text);
            // Right-aligned: 伝票番号 and 枝番号 (0, 1) and the three amounts (5 to 7).
            if (c >= kFirstAmountColumn || c < 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid->setItem(r, c, item);
        }
    }
    // The first row becomes current only when there is one.
    if (!rows.isEmpty()) Grid->setCurrentCell(0, 0);
    return true;
}

QString Tmotocyou2::excelExport()
{
    QList<controls::GridSheetColumn> columns;
    for (int c = 0; c < Grid->columnCount(); ++c)
        columns << controls::GridSheetColumn{Grid->horizontalHeaderItem(c)->text(), c == 3 || c == 4 ? 30.0 : 12.0,
                                             c >= kFirstAmountColumn || c < 2};
    QString path;
    exportShownGrid(Grid, columns, QStringLiteral("motocyou2"), QStringLiteral("資金収支元帳"), this, &path);
    return path;
}

void Tmotocyou2::print()
{
    auto& dm = core::DM();
    auto& www = dm.WWW();
    dm.reki(0);
    // The heading carries the period start and end from dspDate (formats 1 and 2), the corporation
    // name and the current department.
    const FundsLedgerHeading heading{dm.dspDate(dm.period().S, 1) + QStringLiteral(" ") + dm.dspDate(dm.period().E, 2),
                                     dm.state().HoujinMei, dm.state().CurBumonMei};
    Tmotocyou2_P dialog(this);
    // A cancelled dialog returns before the state, the work tables or the screen change.
    if (dialog.exec() != QDialog::Accepted) return;
    const FundsLedgerPrintOptions o = dialog.options();
    FundLedgerState& fs = fundLedgerState();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool rebuilt = false;
    try {
        // Range 1 (a range of lines) becomes FundMode 2 and range 2 (every line) becomes FundMode
        // 1. The first and last line numbers come from the dialog's Label1 and Label3.
        // AddLedgerTotals then works in that mode, and pruneFundLedgers drops ledgers without a
        // movement unless printEmpty is set.
        if (o.range != 0) {
            fs.FundMode = o.range == 1 ? 2 : 1;
            fs.FundFrom = dialog.Label1->text();
            fs.FundTo = dialog.Label3->text();
            // Set before the calls that may throw, so the single-line ledger is made again after a
            // report error too.
            rebuilt = true;
            AddLedgerTotals(www, fs);
            pruneFundLedgers(www, o.printEmpty);
        }
        FundsLedgerPrintJob job =
            setupFundsLedgerPrint(www, o, heading, fundsLedgerTitle(linePath_, dm.state().SeiriMode), fs.FundLineSNo,
                                  [](const QString& line) { return masters::Fanc().kamokumei2B(line); });
        // Restored before the preview so the preview is not shown under the wait cursor.
        QApplication::restoreOverrideCursor();
        core::print::ShowWithHead(*job.report, job.rows.get(), this);
    } catch (const report::ReportError& e) {
        QApplication::restoreOverrideCursor();
        ui::Prompt::error(e.message(), this);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    // The screen shows a single line's ledger again.
    if (rebuilt) kamokuSelect();
}

void Tmotocyou2::indexLabels()
{
    TIndex index(this);
    // The index dialog's two kind boxes are cleared and hidden before it opens.
    for (QCheckBox* kind : {index.CheckBox1, index.CheckBox2}) {
        kind->setChecked(false);
        kind->hide();
    }
    index.CF = 1;
    index.exec();
}

void registerFundsLedgerScreen()
{
    // The screen runs modally on the context's parent and returns 0 however it was closed.
    core::ScreenRegistry::add(QStringLiteral("Tmotocyou2"), [](const core::ScreenContext& c) {
        Tmotocyou2 s(c.parent);
        s.exec();
        return 0;
    });
}

}  // namespace pel::books
