/*
 * Shows a dialog with three read-only tabs over the work database's WTBL9a and WTBL9b tables:
 * income accounts by tax category, expenditure accounts by tax category, and the voucher detail
 * list. The income and expenditure tabs share one dataset, Query1, whose SQL is swapped and
 * reopened on each tab change. Each of those two lists has a footer grid over its own summing
 * dataset. The detail list gets a calculated name column from a map that is read from the
 * syohizeiset table on first show. The button exports whichever list is in view, and closing the
 * dialog closes all four datasets.
 */
#include "statements/ui/U_syohizei_fm.h"

#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pel::statements {

using pel::controls::TLibXGrid;
using pel::db::Dataset;

namespace {

const QString kIncomeSql = QStringLiteral("Select * From WTBL9a where FlgC=1 and FlgF is not null Order By code");
const QString kExpenseSql = QStringLiteral("Select * From WTBL9a where FlgC=0 and FlgF is not null Order By code");
const QString kDetailSql = QStringLiteral("Select * From WTBL9b Order By code,DenpyoNo");

// Builds one SUM row over WTBL9a, with each sum aliased back to its column name so footer columns
// can bind by the same field names as the lists. For example, sumSql("where FlgC=1") gives "Select
// / Sum(kin)  kin, / Sum(kin0) kin0, … Sum(kin12) kin12, / Sum(kin13) kin13 / From WTBL9a / where
// FlgC=1", joined by newlines.
QString sumSql(const QString& condition)
{
    QStringList lines{QStringLiteral("Select"), QStringLiteral("Sum(kin)  kin,")};
    // kin13 is appended separately because it is the last column and must not take a trailing
    // comma.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 11, 12}) lines << QStringLiteral("Sum(kin%1) kin%1,").arg(i);
    lines << QStringLiteral("Sum(kin13) kin13") << QStringLiteral("From WTBL9a") << condition;
    return lines.join(QLatin1Char('\n'));
}

struct Column {
    const char* field;
    const char* title;
    int width;
};

// Amount columns are shown with "#,#": separators, a zero left blank.
void addColumns(TLibXGrid* grid, std::initializer_list<Column> cols)
{
    for (const Column& c : cols) {
        const QString field = QString::fromLatin1(c.field);
        // The format is chosen from the field name alone, so "kin12" gets "#,#" while "kamoku" or
        // "code" get none.
        const bool amount = field.startsWith(QLatin1String("kin"));
        grid->addColumn(field, QString::fromUtf8(c.title), c.width, amount ? QStringLiteral("#,#") : QString());
    }
}

// Every grid here is a view only: no row editing, insertion or deletion, and a click selects the
// whole row.
TLibXGrid* listGrid(QWidget* parent, Dataset* ds)
{
    auto* g = new TLibXGrid(parent);
    g->setDataset(ds);
    g->setReadOnly(true);
    g->setRowSelect(true);
    g->AllowInsert = false;
    g->AllowDelete = false;
    return g;
}

// The footer's spacer fields (code, kamoku, blank) are calculated and stay empty.
Dataset* sumDataset(pel::db::Database& www, QObject* parent, const QString& condition)
{
    auto* ds = new Dataset(www, parent);
    ds->setSql(sumSql(condition));
    for (const char* f : {"code", "kamoku", "blank"})
        ds->addCalculatedField(pel::db::VarChar(QString::fromLatin1(f), 10));
    ds->onCalcFields = [](Dataset&) {};
    return ds;
}

}  // namespace

Tsyohizei_fm::Tsyohizei_fm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("syohizei_fm"));
    setWindowTitle(QStringLiteral("消費税計算の結果（本則計算）"));
    // All four datasets read the work database. The detail names come from the AAA database in
    // showEvent.
    pel::db::Database& www = pel::core::DM().WWW();

    Query1 = new Dataset(www, this);
    Query1->setSql(kIncomeSql);
    Query2 = new Dataset(www, this);
    Query2->setSql(kDetailSql);
    Query2->addCalculatedField(pel::db::VarChar(QStringLiteral("FlgXmei"), 100));
    // Runs per detail row. A null FlgX, or an ID missing from kisaiNames_, leaves FlgXmei null
    // rather than empty text. The map must be filled before Query2 opens, which showEvent ensures.
    Query2->onCalcFields = [this](Dataset& ds) {
        const auto& flgX = ds.field(QStringLiteral("FlgX"));
        const auto it = flgX.isNull() ? kisaiNames_.end() : kisaiNames_.find(flgX.asInteger());
        ds.field(QStringLiteral("FlgXmei")).setValue(it == kisaiNames_.end() ? QVariant() : QVariant(it->second));
    };
    // Income footer sums rows with FlgC=1, and the expenditure footer sums rows with FlgC=0,
    // matching the FlgC split of the two list queries.
    Sum = sumDataset(www, this, QStringLiteral("where FlgC=1"));
    Sum2 = sumDataset(www, this, QStringLiteral("where FlgC=0"));

    auto* top = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    top->addWidget(PageControl1);

    auto* income = new QWidget(PageControl1);
    auto* incomeLayout = new QVBoxLayout(income);
    LibXGrid1 = listGrid(income, Query1);
    addColumns(LibXGrid1, {{"code", "code", 6}, {"kamoku", "科目名", 20}, {"kin", "決済金額", 12},
                           {"kin0", "0.非課税", 12}, {"kin1", "1.課税", 12}, {"kin2", "2.課税個別対応", 12},
                           {"kin3", "3.特定（使途特定）", 12}, {"kin4", "4.特定（不特定）", 12},
                           {"kin5", "5.その他特定", 12}, {"kin11", "11.課税8%", 12},
                           {"kin12", "12.課税個別対応8%", 12}, {"kin13", "13.特定収入8%", 12},
                           {"kin6", "その他", 12}, {"kin21", "21.課税(80%)", 12},
                           {"kin22", "22.課税個別(80%)", 12}, {"kin31", "31.課税8%(80%)", 12},
                           {"kin32", "32.課税個別8%(80%)", 12}, {"kin41", "41.課税(50%)", 12},
                           {"kin42", "42.課税個別(50%)", 12}, {"kin51", "51.課税8%(50%)", 12},
                           {"kin52", "52.課税個別8%(50%)", 12}});
    LibXGrid4 = listGrid(income, Sum);
    // The totals stand under their list columns: the empty column is the one under 5.その他特定.
    addColumns(LibXGrid4, {{"code", "", 6}, {"kamoku", "合　　計", 20}, {"kin", "決済金額", 12},
                           {"kin0", "0.非課税", 12}, {"kin1", "1.課税", 12}, {"kin2", "2.課税個別対応", 12},
                           {"kin3", "3.特定（使途特定）", 12}, {"kin4", "4.特定（不特定）", 12},
                           {"blank", "", 12}, {"kin11", "軽減8%", 12}, {"kin12", "課税個別対応8%", 12},
                           {"kin13", "特定収入8%", 12}});
    // Caps the footer at about one header plus one row, so the list above takes the rest of the
    // tab's height.
    LibXGrid4->setMaximumHeight(64);
    incomeLayout->addWidget(LibXGrid1);
    incomeLayout->addWidget(LibXGrid4);
    PageControl1->addTab(income, QStringLiteral("収入科目の集計"));

    auto* expense = new QWidget(PageControl1);
    auto* expenseLayout = new QVBoxLayout(expense);
    // Binds to the same Query1 as LibXGrid1. The expenditure rows appear here only after
    // PageControl1Change has switched the SQL to kExpenseSql.
    LibXGrid3 = listGrid(expense, Query1);
    addColumns(LibXGrid3, {{"code", "code", 6}, {"kamoku", "科目名", 20}, {"kin", "決済金額", 12},
                           {"kin0", "0.非課税", 12}, {"kin1", "1.課税", 12}, {"kin2", "2.課税個別対応", 12},
                           {"kin11", "11.課税8%", 12}, {"kin12", "12.課税個別8%", 12}, {"kin6", "その他", 12},
                           {"kin21", "21.課税(80%)", 12}, {"kin22", "22.課税個別(80%)", 12},
                           {"kin31", "31.課税8%(80%)", 12}, {"kin32", "32.課税個別8%(80%)", 12},
                           {"kin41", "41.課税(50%)", 12}, {"kin42", "42.課税個別(50%)", 12},
                           {"kin51", "51.課税8%(50%)", 12}, {"kin52", "52.課税個別8%(50%)", 12}});
    LibXGrid5 = listGrid(expense, Sum2);
    addColumns(LibXGrid5, {{"code", "", 6}, {"kamoku", "合　　計", 20}, {"kin", "決済金額", 12},
                           {"kin0", "0.非課税", 12}, {"kin1", "1.課税", 12}, {"kin2", "2.課税個別対応", 12},
                           {"kin11", "軽減8%", 12}, {"kin12", "課税個別対応8%", 12}});
    LibXGrid5->setMaximumHeight(64);
    expenseLayout->addWidget(LibXGrid3);
    expenseLayout->addWidget(LibXGrid5);
    PageControl1->addTab(expense, QStringLiteral("支出科目の集計"));

    auto* detail = new QWidget(PageControl1);
    auto* detailLayout = new QVBoxLayout(detail);
    LibXGrid2 = listGrid(detail, Query2);
    addColumns(LibXGrid2, {{"denpyoNo", "伝票番号", 10}, {"hizuke", "日付", 9}, {"code", "code", 6},
                           {"kamoku", "科目名", 20}, {"kin", "決済金額", 12}, {"kin0", "0.非課税", 12},
                           {"kin1", "1.課税", 12}, {"kin2", "2.課税個別対応", 12},
                           {"kin3", "3.特定収入（使途特定）", 12}, {"kin4", "4.特定収入（不特定）", 12},
                           {"kin5", "5.その他特定", 12}, {"kin11", "11.課税8%", 12},
                           {"kin12", "12.課税個別8%", 12}, {"kin13", "13.特定8%", 12}, {"kin6", "その他", 12},
                           {"kin21", "21.課税(80%)", 12}, {"kin22", "22.課税個別(80%)", 12},
                           {"kin31", "31.課税8%(80%)", 12}, {"kin32", "32.課税個別8%(80%)", 12},
                           {"kin41", "41.課税(50%)", 12}, {"kin42", "42.課税個別(50%)", 12},
                           {"kin51", "51.課税8%(50%)", 12}, {"kin52", "52.課税個別8%(50%)", 12},
                           {"tekiyo", "摘要", 40}, {"FlgX", "code", 4}, {"FlgXmei", "記載事項", 30}});
    // Index 1 is the hizuke column because it is the second entry passed to addColumns above, so
    // reordering that list moves this date format.
    LibXGrid2->gridColumn(1).format = QStringLiteral("yy/mm/dd");
    detailLayout->addWidget(LibXGrid2);
    PageControl1->addTab(detail, QStringLiteral("仕訳明細一覧"));

    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("エクセル出力"), this);
    BtnClose = new QPushButton(QStringLiteral("閉じる"), this);
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    top->addLayout(buttons);

    connect(PageControl1, &QTabWidget::currentChanged, this, &Tsyohizei_fm::PageControl1Change);
    connect(Button1, &QPushButton::clicked, this, &Tsyohizei_fm::Button1Click);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog asks for the maximised state itself, after its controls exist.
    setWindowState(windowState() | Qt::WindowMaximized);
}

Tsyohizei_fm::~Tsyohizei_fm() = default;

void Tsyohizei_fm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show loads the names and opens the datasets, so hiding and reshowing the
    // dialog neither rereads nor reopens them.
    if (shown_) return;
    shown_ = true;
    // The recording-exception names of the data folder, read once when the lists open.
    kisaiNames_.clear();
    pel::db::Database& aaa = pel::core::DM().AAA();
    // Without the syohizeiset table the map stays empty and every FlgXmei is null.
    if (aaa.tableExists(QStringLiteral("syohizeiset")))
        for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT SkisaiID, Skisaimei FROM syohizeiset")))
            kisaiNames_[r.value(0).toInt()] = r.value(1).toString();
    // Query2 opens only after kisaiNames_ is filled, because its calculated field reads the map
    // when rows are fetched.
    Query1->open();
    Query2->open();
    Sum->open();
    Sum2->open();
    // When the income tab is already current this emits no currentChanged, so Query1 relies on the
    // kIncomeSql it was given in the constructor.
    PageControl1->setCurrentIndex(0);
}

void Tsyohizei_fm::PageControl1Change(int index)
{
    // Closes Query1 before setSql so the new statement takes effect on reopen. The detail tab
    // (index 2) keeps whatever SQL Query1 last had and just reopens it.
    Query1->close();
    if (index == 0) Query1->setSql(kIncomeSql);
    else if (index == 1) Query1->setSql(kExpenseSql);
    Query1->open();
}

TLibXGrid* Tsyohizei_fm::currentList() const
{
    // Any index other than 1 or 2, including -1 with no tab, falls back to the income list. Footer
    // grids are never returned.
    switch (PageControl1->currentIndex()) {
    case 1: return LibXGrid3;
    case 2: return LibXGrid2;
    default: return LibXGrid1;
    }
}

void Tsyohizei_fm::Button1Click() { pel::controls::GridToExcel(currentList()); }

// Both accept and reject pass through here, including the 閉じる button's reject, so every path that
// closes the dialog closes the four datasets.
void Tsyohizei_fm::done(int r)
{
    for (Dataset* ds : {Query1, Query2, Sum, Sum2}) ds->close();
    QDialog::done(r);
}

}  // namespace pel::statements
