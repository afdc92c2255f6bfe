// The breakdown screens of the trial balance: totals by sub-account (Tshisanhyou2) and by
// description (Tshisanhyou3), and their connection to the trial balance's buttons.
#include "books/ui/TotalsScreens.h"

#include "engine/ui/WorkJournalReady.h"
#include "books/DescriptionTotals.h"
#include "books/TotalsPrint.h"
#include "books/ui/TKintai.h"
#include "books/ui/Tshisanhyou1.h"
#include "books/ui/Tshisanhyou2.h"
#include "books/ui/Tshisanhyou3.h"
#include "controls/GridToExcel.h"
#include "controls/TLibGrid.h"
#include "core/dm/DM.h"
#include "core/print/ui/ShowWithHead.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>

namespace pel::books {

namespace {

// The row of totals under a grid: captioned read-only amounts.
QHBoxLayout* totalsRow(QWidget* parent, QLineEdit** edits, const QStringList& captions)
{
    // Builds the row from left to right: a stretch pushes everything to the right edge, then 合計,
    // then one caption and one read-only, right-aligned edit per caption. The edits array must
    // have at least captions.size() slots, filled in caption order.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new QLabel(QStringLiteral("合計"), parent));
    for (int i = 0; i < captions.size(); ++i) {
        row->addWidget(new QLabel(captions[i], parent));
        edits[i] = new QLineEdit(parent);
        edits[i]->setReadOnly(true);
        edits[i]->setAlignment(Qt::AlignRight);
        row->addWidget(edits[i]);
    }
    return row;
}

// Takes the totals row and the positions to read, and fills the edits in the order the positions
// are listed. Each value is rounded to whole yen and grouped the Japanese way, for example
// 1234567.5 becomes "1,234,568". A position past the row's end, or an empty totals result, shows
// "0". There must be no more positions than edits.
void showTotals(QLineEdit** edits, const QVariantList& sums, std::initializer_list<int> columns)
{
    const QLocale loc(QLocale::Japanese, QLocale::Japan);
    int i = 0;
    for (int c : columns) edits[i++]->setText(loc.toString(qint64(std::llround(sums.value(c).toDouble()))));
}

// Runs a print job into the preview; a template that cannot be loaded is told to the user.
void preview(QWidget* parent, const std::function<TotalsPrintJob()>& make)
{
    // The job is built inside the try, so any exception from make, such as a template that cannot
    // be loaded, ends as an error prompt and nothing is previewed.
    TotalsPrintJob job;
    try {
        job = make();
    } catch (const std::exception& e) {
        pel::ui::Prompt::error(QString::fromUtf8(e.what()), parent);
        return;
    }
    pel::core::print::ShowWithHead(*job.report, job.rows.get(), parent);
}

// A read-only list over a query of the work folder.
pel::controls::TLibGrid* listGrid(QWidget* parent)
{
    // Whole rows are selected and nothing can be edited. The caller adds the columns.
    auto* g = new pel::controls::TLibGrid(parent);
    g->setReadOnly(true);
    g->setRowSelect(true);
    return g;
}

// The grid is detached before the query closes and attached again only after it has reopened. It
// is therefore never bound to a closed query or one whose SQL is half set.
void reopen(pel::controls::TLibGrid* grid, pel::db::Dataset* query, const QString& sql, const pel::db::Params& params = {})
{
    grid->setDataset(nullptr);
    query->close();
    query->setSql(sql, params);
    query->setReadOnly(true);
    query->open();
    grid->setDataset(query);
}

// Detaches in the same order as reopen, grid first and then the query. This runs before the dialog
// finishes and before a rebuild, so the grid never reads a closed dataset.
void release(pel::controls::TLibGrid* grid, pel::db::Dataset* query)
{
    grid->setDataset(nullptr);
    query->close();
}

QPushButton* addButton(QHBoxLayout* row, QWidget* parent, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    row->addWidget(b);
    return b;
}

}  // namespace

// ---- totals by sub-account -------------------------------------------------------------------

Tshisanhyou2::Tshisanhyou2(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("補助科目集計"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("勘定科目"), this));
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setMinimumContentsLength(24);
    top->addWidget(DBLookupComboBox1, 1);
    BtnPrint = addButton(top, this, QStringLiteral("印      刷"));
    BtnExcel = addButton(top, this, QStringLiteral("エクセル出力"));
    auto* close = addButton(top, this, QStringLiteral("閉じる"));
    lay->addLayout(top);

    // The query runs on the work folder's database. Because it is a child of the dialog, it lives
    // as long as the dialog does.
    query_ = new pel::db::Dataset(core::DM().WWW(), this);
    DBGrid1 = listGrid(this);
    DBGrid1->addColumn(QStringLiteral("kamoku_CD"), QStringLiteral("科目No"), 6);
    DBGrid1->addColumn(QStringLiteral("科目名"), QStringLiteral("科目名"), 20);
    DBGrid1->addColumn(QStringLiteral("hojo_CD"), QStringLiteral("補助科目No"), 6);
    DBGrid1->addColumn(QStringLiteral("補助科目名"), QStringLiteral("補助科目名"), 20);
    // The four amount columns use the same name for field and title, formatted as whole numbers
    // with grouping.
    for (const char* f : {"前残高", "借方", "貸方", "残高合計"})
        DBGrid1->addColumn(QString::fromUtf8(f), QString::fromUtf8(f), 12, QStringLiteral("#,0"));
    lay->addWidget(DBGrid1, 1);
    // These captions match, in order, the totals columns 0, 1, 2 and 4 that select() reads.
    lay->addLayout(totalsRow(this, Total, {QStringLiteral("前残高"), QStringLiteral("借方"), QStringLiteral("貸方"),
                                           QStringLiteral("残高合計")}));

    // Fires only on a user's choice. The chosen item's data, the account code, becomes the key,
    // and the grid and totals are queried again.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this](int i) {
        key_ = DBLookupComboBox1->itemData(i).toString();
        select();
    });
    // key_ is read at click time, so the print follows the last account picked, not the one the
    // screen opened with.
    connect(BtnPrint, &QPushButton::clicked, this,
            [this] { preview(this, [this] { return subAccountPrint(core::DM().WWW(), key_); }); });
    connect(BtnExcel, &QPushButton::clicked, this, [this] { pel::controls::GridToExcel(DBGrid1); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Runs before Qt destroys the children, so the grid lets go of query_ before query_ itself is
// deleted.
Tshisanhyou2::~Tshisanhyou2() { DBGrid1->setDataset(nullptr); }

// An empty code means every account. Any other code, including the "00000" the trial balance
// sends, is kept as it is.
void Tshisanhyou2::setKey(const QString& code) { key_ = code.isEmpty() ? kAllAccounts : code; }

void Tshisanhyou2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A show from the window system, such as restoring a minimised window, reloads nothing. Only a
    // show started by the program refills the picker and the grid.
    if (e->spontaneous()) return;
    DBLookupComboBox1->clear();
    for (const auto& r : core::DM().WWW().rows(kSubAccountPickerSql))
        DBLookupComboBox1->addItem(r.value(1).toString(), r.value(0).toString());
    // If key_ is not among the picker's items, findData gives -1 and the combo shows no choice.
    // select() still queries with key_.
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(key_));
    select();
}

void Tshisanhyou2::select()
{
    // The same range parameters feed both the grid query and the totals query, so the totals
    // always match the rows listed.
    const auto range = subAccountRange(key_);
    reopen(DBGrid1, query_, kSubAccountGridSql, range);
    const auto sums = core::DM().WWW().rows(kSubAccountTotalsSql, range);
    showTotals(Total, sums.value(0), {0, 1, 2, 4});
}

void Tshisanhyou2::done(int r)
{
    // Releases the query before the dialog closes, whether it is accepted or rejected.
    release(DBGrid1, query_);
    QDialog::done(r);
}

// ---- totals by description -------------------------------------------------------------------

Tshisanhyou3::Tshisanhyou3(const QString& code, const QString& name, QWidget* parent)
    : QDialog(parent), TekiyouKamokuCode(code)
{
    setWindowTitle(QStringLiteral("摘要名による集計"));
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label1 = new QLabel(name, this);
    top->addWidget(Label1, 1);
    BtnPrint = addButton(top, this, QStringLiteral("印      刷"));
    BtnDetail = addButton(top, this, QStringLiteral("仕訳明細印刷"));
    BtnExcel = addButton(top, this, QStringLiteral("エクセル出力"));
    auto* close = addButton(top, this, QStringLiteral("閉じる"));
    lay->addLayout(top);

    query_ = new pel::db::Dataset(core::DM().WWW(), this);
    DBGrid1 = listGrid(this);
    DBGrid1->addColumn(QStringLiteral("tekiyoumei"), QStringLiteral("摘　　要　　名"), 30);
    DBGrid1->addColumn(QStringLiteral("kensu"), QStringLiteral("件数"), 6);
    DBGrid1->addColumn(QStringLiteral("kurikoshi"), QStringLiteral("前月残高"), 12, QStringLiteral("#,0"));
    DBGrid1->addColumn(QStringLiteral("Lkin"), QStringLiteral("借方"), 12, QStringLiteral("#,0"));
    DBGrid1->addColumn(QStringLiteral("Rkin"), QStringLiteral("貸方"), 12, QStringLiteral("#,0"));
    DBGrid1->addColumn(QStringLiteral("zandaka"), QStringLiteral("残高"), 12, QStringLiteral("#,0"));
    lay->addWidget(DBGrid1, 1);
    lay->addLayout(totalsRow(this, Total, {QStringLiteral("前月残高"), QStringLiteral("借方"), QStringLiteral("貸方"),
                                           QStringLiteral("残高")}));

    connect(BtnPrint, &QPushButton::clicked, this,
            [this] { preview(this, [this] { return descriptionPrint(core::DM().WWW(), Label1->text()); }); });
    connect(BtnDetail, &QPushButton::clicked, this, [this] {
        // Does nothing when there is no open query or no rows. Otherwise it prints the details of
        // the description in the query's current row.
        if (!query_->isActive() || query_->isEmpty()) return;
        const QString key = query_->value(QStringLiteral("tekiyoumei")).toString();
        // The key is captured by value, so the job uses the row that was current when the button
        // was clicked.
        preview(this, [key] { return descriptionDetailPrint(core::DM().WWW(), key); });
    });
    connect(BtnExcel, &QPushButton::clicked, this, [this] { pel::controls::GridToExcel(DBGrid1); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

Tshisanhyou3::~Tshisanhyou3() { DBGrid1->setDataset(nullptr); }

void Tshisanhyou3::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Builds only once. Since built_ is set at the start of build(), a screen that was already
    // built, or that failed to build, is not built again on show.
    if (e->spontaneous() || built_) return;
    build();
}

bool Tshisanhyou3::build()
{
    // Set before any step can fail, so a failed build is not retried when the dialog is later
    // shown.
    built_ = true;
    auto& dm = core::DM();
    const auto& st = dm.state();
    release(DBGrid1, query_);
    // Before the dialog is visible, as when registerBookScreens calls build() ahead of exec,
    // prompts go to the parent.
    QWidget* asker = isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    // If the work journal is not ready, the build stops with the grid already detached and reports
    // failure to the caller.
    if (!engine::workJournalReady(asker)) return false;
    try {
        // Rebuilds the description totals for this account. The arguments are the code, whether no
        // department is being input (InputBumon is 0), the SeiriMode and MikessaiFlg states, and
        // the current period. Any exception becomes an error prompt and a false result.
        buildDescriptionTotals(dm.WWW(),
                               {TekiyouKamokuCode, st.InputBumon == 0, st.SeiriMode, st.MikessaiFlg, dm.period()});
    } catch (const std::exception& e) {
        pel::ui::Prompt::error(QString::fromUtf8(e.what()), asker);
        return false;
    }
    reopen(DBGrid1, query_, kDescriptionGridSql);
    // Unlike the sub-account screen, the totals here are read from consecutive columns 0 to 3.
    showTotals(Total, dm.WWW().rows(kDescriptionTotalsSql).value(0), {0, 1, 2, 3});
    return true;
}

void Tshisanhyou3::done(int r)
{
    release(DBGrid1, query_);
    QDialog::done(r);
}

// ---- connection to the trial balance --------------------------------------------------------

void registerBookScreens()
{
    // Each callback opens its screen modally on the stack, so the screen is destroyed as soon as
    // it closes.
    Tshisanhyou1::setSubAccountTotals([](QWidget* parent, const QString& code) {
        Tshisanhyou2 d(parent);
        d.setKey(code);
        d.exec();
    });
    Tshisanhyou1::setDescriptionTotals([](QWidget* parent, const QString& code, const QString& name) {
        Tshisanhyou3 d(code, name, parent);
        // The screen is built before it is shown. If the build fails, the user sees the error and
        // the dialog never opens.
        if (d.build()) d.exec();
    });
    Tshisanhyou1::setWageLedger([](QWidget* parent) {
        TKintai d(parent);
        d.exec();
    });
}

}  // namespace pel::books
