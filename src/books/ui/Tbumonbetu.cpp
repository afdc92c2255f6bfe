/*
 * Builds the departmental breakdown dialog: ten read-only tabs, each a TLibGrid over its own
 * Dataset whose SQL comes from breakdownTabSql, with one amount column per department starting at
 * field kFirstDept. The constructor lays out the controls, captions the last department column 総額
 * in the shared state, then opens every query. The zero-row choice refilters every tab, and done
 * and the destructor detach each grid from its dataset. The print button calls a hook that
 * registerBreakdownScreen installs, alongside the menu entry that refuses to open without the
 * utiwake tables.
 */
#include "books/ui/Tbumonbetu.h"

#include "books/ui/ScreenParts.h"
#include "books/ui/TBumonPForm.h"
#include "controls/GridToExcel.h"
#include "controls/TLibGrid.h"
#include "core/dm/DM.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/Breakdown.h"
#include "engine/StatementLines.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/text/LibUtil.h"
#include "platform/ui/Prompt.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pel::books {

namespace {

// A function-local static, so every dialog shares one hook; until setPrintScreen installs it, the
// print button does nothing.
std::function<void(QWidget*, int)>& printScreen()
{
    static std::function<void(QWidget*, int)> fn;
    return fn;
}

// The first department column of the breakdown tables.
constexpr int kFirstDept = 8;

}  // namespace

QString breakdownTabCaption(int tab)
{
    static const char* const captions[kBreakdownTabs] = {
        "貸借対照表統括表", "事業活動収支内訳表", "資金収支決算内訳表", "人件費内訳表",
        "事業活動収支予算書内訳表", "資金収支予算内訳表", "人件費予算内訳表",
        "次年度事業活動予算内訳表", "次年度資金収支予算内訳表", "次年度人件費予算内訳表"};
    // An index outside 0 … 9 yields an empty caption rather than reading past the table.
    return tab >= 0 && tab < kBreakdownTabs ? QString::fromUtf8(captions[tab]) : QString();
}

QString breakdownTabSql(pel::db::Database& www, int tab)
{
    // Tab 0 is the balance sheet; the other tabs fall into groups of three (actuals, budget, next
    // year) and cycle through activity, funds and personnel. For example, tab 5 gives kubun
    // (5-1)/3+1 = 2 and case (5-1)%3+1 = 2, which is the funds query on utiwake2 with kubun=2. Tab
    // 9 gives kubun 3 and the personnel query.
    const int kubun = tab == 0 ? 1 : (tab - 1) / 3 + 1;
    const QString accounts = QStringLiteral("utiwake");
    switch (tab == 0 ? 0 : (tab - 1) % 3 + 1) {
    case 0:
        return QStringLiteral("Select * From ") + pel::engine::balanceSheetRows(www, accounts) +
               QStringLiteral("  where FlgB=1 and kubun=1  Order By Code");
    case 1:
        return QStringLiteral("Select * From ") + pel::engine::activityScreenRows(www, accounts) +
               QStringLiteral("  where FlgB=2 and kubun=%1 Order By Code").arg(kubun);
    case 2: return QStringLiteral("Select * From utiwake2  where FlgB=2 and kubun=%1  Order By SNo").arg(kubun);
    default:
        return QStringLiteral("Select * From utiwake2  where FlgG>=500 and FlgG<=510 and kubun=%1  Order By FlgC,SNo").arg(kubun);
    }
}

QColor breakdownLevelColor(int level)
{
    switch (level) {
    case 1: return QColor(0xFF, 0xDF, 0xDF);  // pale red
    case 2: return QColor(0xDF, 0xEE, 0xFF);  // pale blue
    case 3: return QColor(0xFF, 0xFF, 0xDF);  // pale yellow
    case 4: return QColor(Qt::white);
    // Levels outside 1 … 4 give an invalid colour, which leaves the grid's own title colour.
    default: return {};
    }
}

void Tbumonbetu::setPrintScreen(std::function<void(QWidget*, int)> fn) { printScreen() = std::move(fn); }

Tbumonbetu::Tbumonbetu(QWidget* parent) : QDialog(parent)
{
    auto& dm = core::DM();
    auto& st = dm.state();
    setObjectName(QStringLiteral("bumonbetu"));
    setWindowTitle(QStringLiteral("データパス名【") + st.DataPathName + QStringLiteral("】") + st.CurBumonMei);
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("部門別集計"), this));
    PeriodFrom = new QLineEdit(this);
    PeriodTo = new QLineEdit(this);
    const QDate from = dm.period().S, to = dm.period().E;
    for (auto [edit, date] : {std::pair{PeriodFrom, from}, std::pair{PeriodTo, to}}) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        // An invalid period date shows as an empty field rather than as a malformed date.
        edit->setText(date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString());
        edit->setMaximumWidth(110);
    }
    top->addWidget(PeriodFrom);
    top->addWidget(new QLabel(QStringLiteral("～"), this));
    top->addWidget(PeriodTo);
    top->addWidget(zeroRowsChoice(this, &ZeroShow, &ZeroHide));
    Button1 = new QPushButton(QStringLiteral("印　　刷"), this);
    Button2 = new QPushButton(QStringLiteral("エクセル出力"), this);
    Panel9 = helpButton(this, QStringLiteral("内訳表"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    for (auto* b : {Button1, Button2, Panel9, close}) top->addWidget(b);
    top->addStretch(1);
    lay->addLayout(top);

    PageControl1 = new QTabWidget(this);
    for (int t = 0; t < kBreakdownTabs; ++t) {
        queries_[t] = new pel::db::Dataset(dm.WWW(), this);
        grids_[t] = new pel::controls::TLibGrid(this);
        grids_[t]->setReadOnly(true);
        PageControl1->addTab(grids_[t], breakdownTabCaption(t));
    }
    lay->addWidget(PageControl1, 1);

    // The total column is captioned 総額 here and in the print opened from here.
    if (st.BumonColCount >= 1 && st.BumonColCount <= int(st.BumonColName.size()))
        st.BumonColName[std::size_t(st.BumonColCount - 1)] = QStringLiteral("総額");
    // This call must follow the renaming, so that the last department column is captioned 総額.
    openQueries();

    connect(ZeroShow, &QRadioButton::toggled, this, [this] { RadioGroup1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (printScreen()) printScreen()(this, PageControl1->currentIndex());
    });
    // GridToExcel reports its own failure; nothing more is said here.
    connect(Button2, &QPushButton::clicked, this,
            [this] { pel::controls::GridToExcel(grids_[PageControl1->currentIndex()]); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

Tbumonbetu::~Tbumonbetu()
{
    // The grids let go of their datasets before the dialog's children are deleted.
    for (auto* g : grids_) g->setDataset(nullptr);
}

void Tbumonbetu::openQueries()
{
    const auto& st = core::DM().state();
    const int N = st.BumonColCount;
    for (int t = 0; t < kBreakdownTabs; ++t) {
        auto* q = queries_[t];
        auto* g = grids_[t];
        // The grid is detached first, so it reads nothing while its query is closed, given new SQL
        // and reopened.
        g->setDataset(nullptr);
        q->close();
        q->setSql(breakdownTabSql(core::DM().WWW(), t));
        q->setReadOnly(true);
        // The chk=1 filter is always set, but it only takes effect while 'しない' is checked.
        q->setFilter(QStringLiteral("chk=1"));
        q->setFiltered(ZeroHide->isChecked());
        q->open();
        // Shown: code, name, the member departments and 総額; the flags, the elimination, kei,
        // SNo and the helper fields stay hidden.
        const QStringList names = q->fieldNames();
        g->clearColumns();
        g->addColumn(QStringLiteral("code"));
        g->addColumn(QStringLiteral("科目名"));
        // The loop is bounded both by the department count and by the fields the query actually
        // returned. For example, with N = 3 the fields 8, 9 and 10 are shown, captioned with
        // BumonColName[0 … 2].
        for (int k = 0; k < N && kFirstDept + k < names.size(); ++k) {
            const QString caption = pel::text::TrimSpaces(st.BumonColName[std::size_t(k)]);
            q->field(kFirstDept + k).setDisplayLabel(caption);
            auto& c = g->addColumn(names[kFirstDept + k], caption, 15, QStringLiteral("#,###"));
            c.titleColor = breakdownLevelColor(st.BumonColLevel[std::size_t(k)]);
        }
        g->setDataset(q);
    }
}

void Tbumonbetu::RadioGroup1Click()
{
    const bool hide = ZeroHide->isChecked();
    for (int t = 0; t < kBreakdownTabs; ++t) {
        queries_[t]->setFiltered(hide);
        // Toggling the filter changes which rows each query yields, so every grid must re-read.
        grids_[t]->refresh();
    }
}

void Tbumonbetu::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The funds check and its warning run on the first showing only, not each time the dialog is
    // shown again.
    if (checked_) return;
    checked_ = true;
    if (!pel::engine::breakdownFundsBalanced(core::DM().WWW()))
        pel::ui::Prompt::show(pel::engine::kUnbalancedStatementMessage, this);
}

void Tbumonbetu::done(int r)
{
    for (int t = 0; t < kBreakdownTabs; ++t) {
        // Each grid is detached before its query closes, so no grid reads from a closed dataset.
        grids_[t]->setDataset(nullptr);
        queries_[t]->close();
    }
    QDialog::done(r);
}

void registerBreakdownScreen()
{
    Tbumonbetu::setPrintScreen([](QWidget* parent, int tab) {
        TBumonPForm f(parent);
        f.setChoice(tab);
        f.exec();
    });
    pel::core::ScreenRegistry::add(QStringLiteral("Tbumonbetu"), [](const pel::core::ScreenContext& c) {
        int result = 0;
        auto& www = core::DM().WWW();
        // The work tables come from the breakdown dialog's run; without them there is nothing to show.
        if (!www.tableExists(QStringLiteral("utiwake")) || !www.tableExists(QStringLiteral("utiwake2"))) {
            // This refusal returns before the working directory is reset below.
            pel::ui::Prompt::warning(kMsgNoBreakdownTables, c.parent);
            return 0;
        }
        try {
            // A failure while building or running the dialog, such as opening a query, is reported
            // as an error and the screen returns 0.
            Tbumonbetu s(c.parent);
            result = s.exec();
        } catch (const std::exception& e) {
            pel::ui::Prompt::error(QString::fromUtf8(e.what()), c.parent);
            result = 0;
        }
        // The program folder becomes the current directory again whether the dialog ended normally
        // or threw.
        QDir::setCurrent(core::DM().state().ProgramDir);
        return result;
    });
}

}  // namespace pel::books
