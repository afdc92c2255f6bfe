/*
 * Shows the four statements as read-only tabs, each a grid over its own query on the work
 * database, with columns taken from a fixed table per tab. The first showing builds the statement
 * tables inside writeScratchKeepingRun, opens the four queries, gives their fields the export
 * headings, fills the period dates and runs the balance check; later showings do nothing. The
 * zero-amount choice reopens the first three queries with or without their filter. The export
 * buttons hand grids to GridToExcel, and the print button goes through a replaceable function
 * pointer that starts as openStatementPrint. Closing the dialog closes every query.
 */
#include "statements/ui/Tkessansyo1.h"

#include "controls/DocumentOpener.h"
#include "controls/GridToExcel.h"
#include "controls/TLibXGrid.h"
#include "core/dm/DM.h"
#include "core/settings/ui/U_head.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/WorkJournalStep.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "statements/kessan/StatementData.h"
#include "statements/ui/Tcyuki.h"
#include "statements/ui/TkessansyoPForm.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pel::statements {

using pel::controls::TLibXGrid;
using pel::db::Dataset;

namespace {

// One grid column of a tab: the dataset field it shows, its grid title, the display label set on
// the field once the query is open, its width and its display format.
struct Column {
    const char* field;
    const char* title;  // grid title; empty: the label
    const char* label;  // display label: the export's heading
    int width;
    const char* format;
};

// Returns the columns of tab 0 to 3, in the order the constructor builds the tabs; tab is not
// range-checked, so it must be one of those four. Tab 0 has five columns, tabs 1 and 3 have six,
// and tab 2 adds the note column for seven.
const std::vector<Column>& columnsOf(int tab)
{
    static const std::vector<Column> cols[4] = {
        {{"code", "code", "code", 6, ""},
         {"科目名", "科目名", "科目名", 30, ""},
         {"残高合計", "期    末", "当年度末", 14, "#,###"},
         {"前残高", "期    首", "前年度末", 14, "#,#"},
         {"差異", "増    減", "増減額", 14, "#,###"}},
        {{"code", "code", "code", 6, ""},
         {"科目名", "科目名", "科目名", 30, ""},
         {"予算", "予    算", "予算", 14, "#,###"},
         {"残高合計", "決    算", "当年度決算", 14, "#,###"},
         {"差異", "差    異", "差　　異", 14, "#,###"},
         {"比", "比", "比", 6, "#.#"}},
        {{"code", "code", "code", 6, ""},
         {"科目名", "科目名", "科目名", 30, ""},
         {"予算", "予　　算", "予　　算", 14, "#,###"},
         {"残高合計", "決    算", "決　　算", 14, "#,###"},
         {"差異", "差　　異", "差　　異", 14, "#,###"},
         {"比", "比", "比", 6, "#.#"},
         {"注記", "注記", "注記", 20, ""}},
        {{"code", "code", "code", 6, ""},
         {"科目名", "科目名", "科目名", 30, ""},
         {"予算", "予　　算", "予　　算", 14, "#,###"},
         {"残高合計", "決    算", "決　　算", 14, "#,###"},
         {"差異", "差　　異", "差　　異", 14, "#,###"},
         {"比", "比", "比", 6, "#.#"}},
    };
    return cols[tab];
}

// Holds the print function for the whole run of the program, starting as openStatementPrint.
Tkessansyo1::PrintScreen& printScreen()
{
    static Tkessansyo1::PrintScreen fn = openStatementPrint;
    return fn;
}

}  // namespace

// A null pointer puts openStatementPrint back, so the stored pointer is never left null.
void Tkessansyo1::setPrintScreen(PrintScreen fn) { printScreen() = fn ? fn : openStatementPrint; }

Tkessansyo1::Tkessansyo1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kessansyo1"));
    setWindowTitle(QStringLiteral("決算書"));
    pel::db::Database& www = pel::core::DM().WWW();
    auto* top = new QVBoxLayout(this);

    auto* period = new QHBoxLayout;
    DBEdit1 = new QLineEdit(this);
    DBEdit2 = new QLineEdit(this);
    // The period fields only show the dates written at the first showing.
    for (QLineEdit* e : {DBEdit1, DBEdit2}) e->setReadOnly(true);
    period->addWidget(DBEdit1);
    period->addWidget(new QLabel(QStringLiteral("～"), this));
    period->addWidget(DBEdit2);
    period->addStretch();
    auto* zeroBox = new QGroupBox(QStringLiteral("０円科目の表示"), this);
    auto* zeroLayout = new QHBoxLayout(zeroBox);
    zeroRows = new QButtonGroup(zeroBox);
    // Button ids 0 and 1 are what zeroRowsClick receives: 0 keeps zero-amount rows, 1 filters them
    // out.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(i == 0 ? QStringLiteral("する") : QStringLiteral("しない"), zeroBox);
        zeroRows->addButton(b, i);
        zeroLayout->addWidget(b);
    }
    // Zero-amount rows are shown until the user picks otherwise, matching the unfiltered queries.
    zeroRows->button(0)->setChecked(true);
    period->addWidget(zeroBox);
    top->addLayout(period);

    PageControl1 = new QTabWidget(this);
    static const char* captions[] = {"貸借対照表", "事業活動収支計算書", "資金収支計算書", "人件費内訳表"};
    for (int t = 0; t < 4; ++t) {
        queries[t] = new Dataset(www, this);
        // Tabs 0 and 1 take SQL built from the work database, tabs 2 and 3 SQL chosen by tab
        // number alone; the queries get only their SQL here and open at the first showing.
        queries[t]->setSql(t == 0 ? browserBalanceSheetSql(www) : t == 1 ? browserActivitySql(www) : browserTabSql(t));
        auto* g = new TLibXGrid(PageControl1);
        g->setDataset(queries[t]);
        g->setReadOnly(true);
        g->setRowSelect(true);
        g->AllowInsert = false;
        g->AllowDelete = false;
        for (const Column& c : columnsOf(t))
            g->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width, QString::fromUtf8(c.format));
        grids[t] = g;
        PageControl1->addTab(g, QString::fromUtf8(captions[t]));
    }
    top->addWidget(PageControl1);

    auto* buttons = new QGridLayout;
    auto button = [&](const char* text, int row, int col) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        buttons->addWidget(b, row, col);
        return b;
    };
    BtnPrint = button("印　　刷", 0, 0);
    BtnPrint->setToolTip(QStringLiteral("貸借対照表は小科目以上、収支計算書は中科目以上の印刷"));
    BtnExcel = button("エクセル出力", 0, 1);
    BtnExcelAll = button("一括エクセル出力", 0, 2);
    BtnCyuki = button("決算書注記", 0, 3);
    BtnCheck = button("決算時の確認事項", 0, 4);
    BtnZaisan = button("財産目録", 1, 0);
    BtnKatudo = button("活動区分資金", 1, 1);
    BtnKotei = button("固定資産明細表", 1, 2);
    BtnKariire = button("借入金明細表", 1, 3);
    BtnKihon = button("基本金明細表", 1, 4);
    BtnClose = button("閉じる", 1, 5);
    top->addLayout(buttons);

    // idClicked passes the button id, 0 or 1, straight to zeroRowsClick.
    connect(zeroRows, &QButtonGroup::idClicked, this, &Tkessansyo1::zeroRowsClick);
    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        // The current tab index is passed as the statement number, so the tab order has to follow
        // the print screen's statement order.
        if (printScreen()) printScreen()(this, PageControl1->currentIndex());
    });
    connect(BtnExcel, &QPushButton::clicked, this,
            [this] { pel::controls::GridToExcel(grids[PageControl1->currentIndex()]); });
    connect(BtnExcelAll, &QPushButton::clicked, this, &Tkessansyo1::excelAllClick);
    // Each annex button opens a screen by its registered name through ScreenRegistry, with this
    // dialog as parent.
    auto annex = [this](QPushButton* b, const char* screen) {
        connect(b, &QPushButton::clicked, this,
                [this, screen] { pel::core::ScreenRegistry::open(QString::fromLatin1(screen), this); });
    };
    annex(BtnZaisan, "Tzaisan");
    annex(BtnKatudo, "TkatudoShikin");
    annex(BtnKotei, "Tkoteimeisai");
    annex(BtnKariire, "Tkariiremeisai");
    annex(BtnKihon, "Tkihonmeisai");
    connect(BtnCyuki, &QPushButton::clicked, this, [this] {
        // The notes menu runs modally and is destroyed when the lambda returns.
        Tcyuki2 menu(this);
        menu.exec();
    });
    connect(BtnCheck, &QPushButton::clicked, this, [] {
        // The button does nothing when no help address is set for this name.
        const QString address = pel::core::helpAddress(QStringLiteral("決算時の確認事項"));
        if (!address.isEmpty()) pel::controls::openDocument(address);
    });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    setWindowState(windowState() | Qt::WindowMaximized);
}

Tkessansyo1::~Tkessansyo1() = default;

void Tkessansyo1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first showing prepares, so showing the dialog again keeps the open queries and the
    // chosen zero-row filter.
    if (activated_) return;
    activated_ = true;
    auto& dm = pel::core::DM();
    pel::db::Database& www = dm.WWW();
    // WTBL is the screen's own: making it afresh leaves the period run standing for the next opening.
    pel::engine::writeScratchKeepingRun(dm, [&] { prepareStatementTables(www); });
    setWindowTitle(QStringLiteral("データパス名【") + dm.state().DataPathName + QStringLiteral("】") +
                   dm.state().CurBumonMei);
    // Labels can only be set once a query is open and has its fields; a column whose field the
    // query lacks is skipped.
    for (int t = 0; t < 4; ++t) {
        queries[t]->open();
        // The display labels head the exported sheets' columns.
        for (const Column& c : columnsOf(t)) {
            const QString f = QString::fromUtf8(c.field);
            if (auto* field = queries[t]->findField(f)) field->setDisplayLabel(QString::fromUtf8(c.label));
        }
    }
    DBEdit1->setText(dm.period().S.toString(Qt::ISODate));
    DBEdit2->setText(dm.period().E.toString(Qt::ISODate));
    // An unbalanced statement only brings up a warning; the screen still opens with its figures.
    if (!CheckStatementBalance(www)) pel::ui::Prompt::show(kUnbalancedMessage, this);
    // With the data locked the notes cannot be reached from here.
    if (dm.state().LockFlg == 1) BtnCyuki->setEnabled(false);
}

// Only the first three queries take the filter; the personnel breakdown on tab 3 always shows
// every row. Choosing id 0 switches filtering off but leaves the filter text set.
void Tkessansyo1::zeroRowsClick(int id)
{
    // A query reads its rows when it opens, so the filter takes effect on opening again.
    for (int t = 0; t < 3; ++t) {
        queries[t]->close();
        queries[t]->setFilter(browserZeroFilter(t));
        queries[t]->setFiltered(id == 1);
        queries[t]->open();
    }
}

// Each tab is made current before its grid is exported, and the first tab is shown again at the
// end.
void Tkessansyo1::excelAllClick()
{
    for (int t = 0; t < 4; ++t) {
        PageControl1->setCurrentIndex(t);
        pel::controls::GridToExcel(grids[t]);
    }
    PageControl1->setCurrentIndex(0);
}

void Tkessansyo1::done(int r)
{
    for (Dataset* q : queries) q->close();
    QDialog::done(r);
}

}  // namespace pel::statements
