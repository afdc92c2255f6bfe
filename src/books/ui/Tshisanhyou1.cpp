/*
 * Shows the trial balance in four tabs, each filled from a work-folder query and refilled whenever
 * the zero-amount choice changes. Its buttons reach screens in other modules only through
 * callbacks held in static holders, which those modules set at startup. activate() runs on each
 * program-started show and after a period change. It first computes the balance totals and caches
 * their texts in bs_ and pl_, then updates the bottom panel, then refills every tab. fillTabs
 * stores each row's FlgA and FlgD on its code cell, and the sub-account and description buttons
 * read those flags to decide what to open.
 */
#include "books/ui/Tshisanhyou1.h"

#include "books/TrialBalance.h"
#include "books/TrialBalancePrint.h"
#include "books/ui/GridExport.h"
#include "books/ui/Tshisanhyou1PForm.h"
#include "books/ui/Tshisanhyou_CHK.h"
#include "controls/DocumentOpener.h"
#include "controls/GridSheet.h"
#include "controls/GridToExcel.h"
#include "core/dm/DM.h"
#include "core/settings/ui/U_head.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QDesktopServices>
#include <QUrl>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace pel::books {

namespace {

// Each holder is a single process-wide function, empty until its setter runs. Every caller checks
// it first, so a callback that was never set simply does nothing.
std::function<void(QWidget*)>& periodChange()
{
    static std::function<void(QWidget*)> fn;
    return fn;
}
std::function<void(QWidget*, const QString&)>& subAccountTotals()
{
    static std::function<void(QWidget*, const QString&)> fn;
    return fn;
}
std::function<void(QWidget*, const QString&, const QString&)>& descriptionTotals()
{
    static std::function<void(QWidget*, const QString&, const QString&)> fn;
    return fn;
}
std::function<void(QWidget*)>& wageLedger()
{
    static std::function<void(QWidget*)> fn;
    return fn;
}

struct Column {
    QString field;
    QString title;
    // 0 shows whole yen and 1 shows one decimal place. Any value of 0 or more marks the column as
    // an amount for alignment and export.
    int decimals;  // -1: text
};

// field names a query column and is used to find its position; title is the header text. Tabs 1
// and 2 share the same fields and differ only in the width of the header characters. Tab 3, and
// any other value, gets the prior-year comparison.
std::vector<Column> columns(int tab)
{
    const Column code{QStringLiteral("code"), QStringLiteral("code"), -1};
    const Column name{QStringLiteral("科目名"), QStringLiteral("科目名"), -1};
    switch (tab) {
    case 0:
        return {code, name, {QStringLiteral("前残高"), QStringLiteral("前 残 高"), 0},
                {QStringLiteral("借方"), QStringLiteral("借    方"), 0}, {QStringLiteral("貸方"), QStringLiteral("貸    方"), 0},
                {QStringLiteral("残高合計"), QStringLiteral("当 残 高"), 0}};
    case 1:
        return {code, name, {QStringLiteral("予算"), QStringLiteral("予算"), 0}, {QStringLiteral("前残高"), QStringLiteral("前残高"), 0},
                {QStringLiteral("借方"), QStringLiteral("借    方"), 0}, {QStringLiteral("貸方"), QStringLiteral("貸    方"), 0},
                {QStringLiteral("残高合計"), QStringLiteral("当 残 高"), 0}, {QStringLiteral("差異"), QStringLiteral("差異"), 0},
                {QStringLiteral("比"), QStringLiteral("比(%)"), 1}};
    case 2:
        return {code, name, {QStringLiteral("予算"), QStringLiteral("予    算"), 0}, {QStringLiteral("前残高"), QStringLiteral("前 残 高"), 0},
                {QStringLiteral("借方"), QStringLiteral("借    方"), 0}, {QStringLiteral("貸方"), QStringLiteral("貸    方"), 0},
                {QStringLiteral("残高合計"), QStringLiteral("当 残 高"), 0}, {QStringLiteral("差異"), QStringLiteral("差    異"), 0},
                {QStringLiteral("比"), QStringLiteral("比（%）"), 1}};
    default:
        return {code, name, {QStringLiteral("前年実績"), QStringLiteral("前年実績"), 0}, {QStringLiteral("前残高"), QStringLiteral("前残高"), 0},
                {QStringLiteral("借方"), QStringLiteral("借    方"), 0}, {QStringLiteral("貸方"), QStringLiteral("貸    方"), 0},
                {QStringLiteral("残高合計"), QStringLiteral("当 残 高"), 0}, {QStringLiteral("差異２"), QStringLiteral("前年差異"), 0},
                {QStringLiteral("実績比"), QStringLiteral("比(%)"), 1}};
    }
}

QString amountText(const QVariant& v, int decimals)
{
    // A null value gives an empty cell rather than "0".
    if (v.isNull()) return {};
    const QLocale loc(QLocale::Japanese, QLocale::Japan);
    // Whole yen are rounded half away from zero, so 1234.5 gives "1,235". With one decimal place,
    // 12.345 gives "12.3".
    if (decimals == 0) return loc.toString(qint64(std::llround(v.toDouble())));
    return loc.toString(v.toDouble(), 'f', decimals);
}

}  // namespace

void Tshisanhyou1::setPeriodChange(std::function<void(QWidget*)> fn) { periodChange() = std::move(fn); }
void Tshisanhyou1::setSubAccountTotals(std::function<void(QWidget*, const QString&)> fn)
{
    subAccountTotals() = std::move(fn);
}
void Tshisanhyou1::setDescriptionTotals(std::function<void(QWidget*, const QString&, const QString&)> fn)
{
    descriptionTotals() = std::move(fn);
}
void Tshisanhyou1::setWageLedger(std::function<void(QWidget*)> fn) { wageLedger() = std::move(fn); }

bool Tshisanhyou1::eventFilter(QObject* o, QEvent* e)
{
    // The hidden wage-ledger button appears on a double click of the empty label and stays.
    if (o == Label1 && e->type() == QEvent::MouseButtonDblClick) BtnKintai->setVisible(true);
    // The event is passed on, not consumed. Nothing here hides the button again while the dialog
    // is open.
    return QDialog::eventFilter(o, e);
}

Tshisanhyou1::Tshisanhyou1(QWidget* parent) : QDialog(parent)
{
    auto& st = core::DM().state();
    // The title carries the data path name in brackets followed by the current department name,
    // both read once when the dialog is built.
    setWindowTitle(QStringLiteral("データパス名【") + st.DataPathName + QStringLiteral("】") + st.CurBumonMei);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* zero = new QGroupBox(QStringLiteral("０円科目の表示"), this);
    auto* zl = new QHBoxLayout(zero);
    ZeroShow = new QRadioButton(QStringLiteral("する"), zero);
    ZeroHide = new QRadioButton(QStringLiteral("しない"), zero);
    ZeroShow->setChecked(true);  // not kept: "する" at every opening
    zl->addWidget(ZeroShow);
    zl->addWidget(ZeroHide);
    top->addWidget(zero);
    BtnPeriod = new QPushButton(QStringLiteral("集計期間の変更"), this);
    BtnPrint = new QPushButton(QStringLiteral("印　　刷"), this);
    BtnPrint->setToolTip(QStringLiteral("貸借形式での印刷をします。"));
    BtnCheck = new QPushButton(QStringLiteral("P/LとC/Fの点検"), this);
    BtnHojo = new QPushButton(QStringLiteral("補助科目集計"), this);
    BtnHojo->setToolTip(QStringLiteral("補助科目を付けた科目で実行してください。"));
    BtnTekiyou = new QPushButton(QStringLiteral("摘要名集計"), this);
    BtnTekiyou->setToolTip(QStringLiteral("カーソル位置の科目について、「摘要名」別に金額集計します。"));
    BtnKintai = new QPushButton(QStringLiteral("賃金管理"), this);
    BtnKintai->setVisible(false);
    // 操作説明: the help document's address is an installation setting; none set, nothing opens.
    Panel8 = new QPushButton(QStringLiteral("操作説明"), this);
    // Whether a help address exists is checked only when the dialog is built. The click reads the
    // address again before opening it.
    Panel8->setEnabled(!core::helpAddress(QStringLiteral("試算表")).isEmpty());
    connect(Panel8, &QPushButton::clicked, this, [] {
        const QString address = core::helpAddress(QStringLiteral("試算表"));
        if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
    });
    BtnExcel = new QPushButton(QStringLiteral("エクセル出力"), this);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    // The buttons are placed in this order, not in the order they were created.
    for (auto* b : {BtnPeriod, BtnExcel, BtnPrint, BtnCheck, BtnHojo, BtnTekiyou, BtnKintai, Panel8, close}) top->addWidget(b);
    lay->addLayout(top);

    PageControl1 = new QTabWidget(this);
    // The first three tab captions come from the statement names in the shared state. The fourth
    // is fixed.
    const QString captions[4] = {st.StmtName[0], st.StmtName[1], st.StmtName[2],
                                 QStringLiteral("事業活動収支計算書(前年対比)")};
    for (int t = 0; t < 4; ++t) {
        grids_[t] = new QTableWidget(this);
        grids_[t]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        PageControl1->addTab(grids_[t], captions[t]);
    }
    lay->addWidget(PageControl1);

    auto* bottom = new QHBoxLayout;
    Label2 = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Label3 = new QLabel(this);
    Edit2 = new QLineEdit(this);
    for (auto* e : {Edit1, Edit2}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    bottom->addWidget(Label2);
    bottom->addWidget(Edit1);
    bottom->addWidget(Label3);
    bottom->addWidget(Edit2);
    Label1 = new QLabel(this);
    // A minimum width keeps Label1 large enough to double-click even when it has no text.
    Label1->setMinimumWidth(60);
    Label1->installEventFilter(this);
    bottom->addWidget(Label1, 1);
    lay->addLayout(bottom);

    // Only ZeroShow is connected. The two buttons are exclusive within their group, so any switch
    // toggles ZeroShow exactly once and every tab is refilled once.
    connect(ZeroShow, &QRadioButton::toggled, this, [this] { fillTabs(); });
    // All tabs are already filled, so a tab change only updates the bottom panel and the button
    // visibility.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { bottomPanel(); });
    connect(BtnPeriod, &QPushButton::clicked, this, [this] {
        if (periodChange()) periodChange()(this);
        // Runs after the modal period dialog returns, even when no callback is set. It recomputes
        // the totals and refills every tab for the new period.
        activate();
    });
    connect(BtnPrint, &QPushButton::clicked, this, [this] {
        Tshisanhyou1PForm f(this);
        // The print form starts on the tab that is currently shown.
        f.RG3 = PageControl1->currentIndex();
        f.exec();
    });
    connect(BtnExcel, &QPushButton::clicked, this, [this] {
        // Disabled while it runs, so that a second click cannot start a second export.
        BtnExcel->setEnabled(false);
        exportTab(PageControl1->currentIndex());
        BtnExcel->setEnabled(true);
    });
    connect(BtnCheck, &QPushButton::clicked, this, [this] {
        Tshisanhyou_CHK chk(core::DM().WWW(), this);
        chk.exec();
    });
    // The current row of tabs 1 and 2: code, name, FlgA and FlgD (kept on the code cell).
    auto current = [this](QString* code, QString* name, QVariant* flgA, QVariant* flgD) {
        const int tab = PageControl1->currentIndex();
        // Gives false on tabs 2 and 3, when there is no current row, or when the row has no code
        // cell.
        if (tab != 0 && tab != 1) return false;
        QTableWidget* g = grids_[tab];
        const int r = g->currentRow();
        if (r < 0 || !g->item(r, 0)) return false;
        *code = g->item(r, 0)->text();
        *name = g->item(r, 1) ? g->item(r, 1)->text() : QString();
        *flgA = g->item(r, 0)->data(Qt::UserRole);
        *flgD = g->item(r, 0)->data(Qt::UserRole + 1);
        return true;
    };
    connect(BtnHojo, &QPushButton::clicked, this, [this, current] {
        QString code, name;
        QVariant a, d;
        // The account code is sent only when its FlgD is set and not empty. In every other case,
        // including tab 3 and accounts without sub-accounts, "00000" is sent instead.
        const bool has = current(&code, &name, &a, &d) && !d.isNull() && !d.toString().isEmpty();
        if (subAccountTotals()) subAccountTotals()(this, has ? code : QStringLiteral("00000"));
    });
    connect(BtnTekiyou, &QPushButton::clicked, this, [this, current] {
        QString code, name;
        QVariant a, d;
        // Only a posting account of tabs 1 and 2; anything else does nothing.
        if (!current(&code, &name, &a, &d) || a.isNull() || a.toInt() != 0) return;
        if (descriptionTotals()) descriptionTotals()(this, code, name);
    });
    connect(BtnKintai, &QPushButton::clicked, this, [this] {
        if (wageLedger()) wageLedger()(this);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // A screenful of accounts on the smallest office screen (1280 × 1024), whatever the totals
    // check says while the window opens.
    resize(1040, 800);
}

void Tshisanhyou1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Restoring a minimised window does not count the totals again or show their messages again.
    if (!e->spontaneous()) activate();
}

void Tshisanhyou1::activate()
{
    // The totals check runs before anything is filled. Each of its messages is shown as a separate
    // prompt, and the figures are cached as whole-yen texts for bottomPanel.
    const Totals t = CheckTotals(core::DM().WWW());
    const QLocale loc(QLocale::Japanese, QLocale::Japan);
    bs_ = loc.toString(qint64(t.bs.roundYen()));
    pl_ = loc.toString(qint64(t.pl.roundYen()));
    for (const QString& m : t.messages()) pel::ui::Prompt::info(m, this);
    bottomPanel();
    fillTabs();
}

void Tshisanhyou1::bottomPanel()
{
    const int tab = PageControl1->currentIndex();
    // On tab 2 the sub-account and description buttons are hidden. On tab 3 they stay visible, but
    // `current` rejects that tab.
    BtnHojo->setVisible(tab != 2);
    BtnTekiyou->setVisible(tab != 2);
    // Tab 3 leaves the labels and amounts exactly as the last tab set them.
    if (tab == 3) return;  // keeps what the previous tab left
    if (tab == 2) {
        Currency l, r;
        // On tab 2 the debit and credit sums are queried again each time the tab is shown, not
        // cached.
        fundSums(core::DM().WWW(), l, r);
        const QLocale loc(QLocale::Japanese, QLocale::Japan);
        Label2->setText(QStringLiteral("借方合計"));
        Label3->setText(QStringLiteral("貸方合計"));
        Edit1->setText(loc.toString(qint64(l.roundYen())));
        Edit2->setText(loc.toString(qint64(r.roundYen())));
        return;
    }
    Label2->setText(QStringLiteral("翌年度繰越収支差額（B/S）"));
    Label3->setText(QStringLiteral("翌年度繰越収支差額（P/L）"));
    Edit1->setText(bs_);
    Edit2->setText(pl_);
}

bool Tshisanhyou1::exportTab(int tab)
{
    QList<pel::controls::GridSheetColumn> sheetColumns;
    // Code and name columns export 12 wide as text. Amount columns export 14 wide as numbers.
    for (const auto& c : columns(tab)) sheetColumns << pel::controls::GridSheetColumn{c.title, c.decimals < 0 ? 12.0 : 14.0, c.decimals >= 0};
    // The rows as shown (the zero filter applied); amounts go out as numbers.
    return exportShownGrid(grids_[tab], sheetColumns, QStringLiteral("shisanhyou"), PageControl1->tabText(tab), this,
                           &lastExport_);
}

// Rebuilds all four tabs, not just the current one, so switching tabs never needs a query.
void Tshisanhyou1::fillTabs()
{
    auto& www = core::DM().WWW();
    const bool hide = ZeroHide->isChecked();
    for (int tab = 0; tab < 4; ++tab) {
        const auto cols = columns(tab);
        QTableWidget* g = grids_[tab];
        g->clear();
        g->setColumnCount(int(cols.size()));
        QStringList titles;
        for (const auto& c : cols) titles << c.title;
        g->setHorizontalHeaderLabels(titles);
        QList<QVariantList> shown;
        for (const auto& row : www.rows(onShownChart(www, tabSql(tab)))) shown << row;
        // Field positions of this query.
        const auto names = www.rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"),
                                    {tab == 2 ? QStringLiteral("kamoku2") : QStringLiteral("kamoku")});
        auto pos = [&](const QString& f) {
            for (int i = 0; i < names.size(); ++i)
                if (names[i].value(0).toString() == f) return i;
            return -1;
        };
        const int zan = pos(QStringLiteral("残高合計"));
        // Besides the total balance, keepsRow gets the opening balance on tab 0 and the budget on
        // the other tabs.
        const int second = pos(tab == 0 ? QStringLiteral("前残高") : QStringLiteral("予算"));
        const int flgA = pos(QStringLiteral("FlgA")), flgD = pos(QStringLiteral("FlgD"));
        int r = 0;
        // Space is made for every row first. Rows that are filtered out are skipped without
        // advancing r, and the table is trimmed to r afterwards.
        g->setRowCount(int(shown.size()));
        for (const auto& row : shown) {
            // A field the table lacks (position -1) or a null value counts as zero.
            auto money = [&](int i) { return i < 0 || row.value(i).isNull() ? Currency() : Currency::fromDouble(row.value(i).toDouble()); };
            if (hide && !keepsRow(tab, money(zan), money(second))) continue;
            QColor colour;
            if (row.value(flgA).toInt() != 0) colour = Qt::blue;
            // When both flags are set, red from FlgD overrides blue from FlgA. A table without
            // FlgA reads as 0, so its rows are never blue.
            if (flgD >= 0 && row.value(flgD).toInt() == 1) colour = Qt::red;
            for (int c = 0; c < int(cols.size()); ++c) {
                // A column whose field is not in the table gets position -1 and an invalid value,
                // so its cell is left blank.
                const QVariant v = row.value(pos(cols[size_t(c)].field));
                auto* item = new QTableWidgetItem(cols[size_t(c)].decimals < 0 ? v.toString()
                                                                               : amountText(v, cols[size_t(c)].decimals));
                if (cols[size_t(c)].decimals >= 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (colour.isValid()) item->setForeground(colour);
                if (c == 0) {
                    // The flags are kept on the code cell for the sub-account and description
                    // buttons. Without an FlgD field the value is null, and the sub-account button
                    // then sends "00000".
                    item->setData(Qt::UserRole, row.value(flgA));
                    item->setData(Qt::UserRole + 1, flgD >= 0 ? row.value(flgD) : QVariant());
                }
                g->setItem(r, c, item);
            }
            ++r;
        }
        g->setRowCount(r);
    }
}

}  // namespace pel::books
