/*
 * Shows the monthly summary in three read-only grids. They are filled from the work tables
 * Mtukibetu (balance sheet rows where FlgB is 1, activity rows where FlgB is 2 or more) and
 * Mtukibetu2 (fund statement). runMonthly computes the figures after the work journal check: first
 * in openSummary, then again at each view change and each toggle of 増減＋繰越額. The zero filter only
 * refills the grids and a tab change only reshows the option, so neither recomputes. Print goes
 * through the screen installed by registerMonthlyScreen and export through exportShownGrid; a
 * failed run empties all three grids.
 */
#include "books/ui/Ttukibetu.h"

#include "engine/ui/WorkJournalReady.h"
#include "books/ui/GridExport.h"
#include "books/ui/ScreenParts.h"
#include "books/ui/TtukibetuPForm.h"

#include "books/MonthlySummary.h"
#include "controls/GridSheet.h"
#include "core/dm/DM.h"
#include "engine/Monthly.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace pel::books {

namespace {

// A function-local static holds the installed print screen; while it is empty the print button
// does nothing.
std::function<void(QWidget*, int, int)>& printScreen()
{
    static std::function<void(QWidget*, int, int)> fn;
    return fn;
}

// The tabs' queries; the zero filter is applied to the rows read, not to the SQL.
QString tabSql(int tab)
{
    switch (tab) {
    case 0: return QStringLiteral("SELECT * FROM Mtukibetu WHERE FlgB=1 ORDER BY rowid");
    case 1: return QStringLiteral("SELECT * FROM Mtukibetu WHERE FlgB>=2 ORDER BY rowid");
    default: return QStringLiteral("SELECT * FROM Mtukibetu2 ORDER BY SNo");
    }
}

// "#,###": thousands separators, no decimals, zero (and empty) blank.
QString amountText(const QVariant& v)
{
    // Example: 1234.4 rounds to 1234 and shows as 1,234; 0.4 rounds to 0 and shows blank.
    if (v.isNull()) return {};
    const qint64 yen = std::llround(v.toDouble());
    if (yen == 0) return {};
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(yen);
}

// The index of the first month field in a table's field list; every column from it on is treated
// as an amount.
constexpr int kFirstMonth = pel::engine::kFirstMonthColumn;

}  // namespace

void Ttukibetu::setPrintScreen(std::function<void(QWidget*, int, int)> fn) { printScreen() = std::move(fn); }

Ttukibetu::Ttukibetu(QWidget* parent) : QDialog(parent)
{
    auto& st = core::DM().state();
    setWindowTitle(QStringLiteral("データパス名【") + st.DataPathName + QStringLiteral("】") + st.CurBumonMei);
    setWindowState(windowState() | Qt::WindowMaximized);
    auto* lay = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* view = new QGroupBox(this);
    auto* vl = new QHBoxLayout(view);
    ViewChange = new QRadioButton(QStringLiteral("月別増減"), view);
    ViewRunning = new QRadioButton(QStringLiteral("月別累計"), view);
    ViewChange->setChecked(true);
    vl->addWidget(ViewChange);
    vl->addWidget(ViewRunning);
    top->addWidget(view);
    top->addWidget(zeroRowsChoice(this, &ZeroShow, &ZeroHide));
    CheckBox1 = new QCheckBox(QStringLiteral("増減＋繰越額"), this);
    // Stays hidden until updateCheckBox shows it on the activity tab in the monthly-change view.
    CheckBox1->setVisible(false);
    top->addWidget(CheckBox1);
    Button2 = new QPushButton(QStringLiteral("印　　刷"), this);
    Button3 = new QPushButton(QStringLiteral("エクセル出力"), this);
    Panel9 = helpButton(this, QStringLiteral("月別集計"));
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    for (auto* b : {Button2, Button3, Panel9, close}) top->addWidget(b);
    top->addStretch(1);
    lay->addLayout(top);

    PageControl1 = new QTabWidget(this);
    for (int t = 0; t < 3; ++t) {
        grids_[t] = new QTableWidget(this);
        grids_[t]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grids_[t]->setAlternatingRowColors(true);
        grids_[t]->verticalHeader()->setVisible(false);
        PageControl1->addTab(grids_[t], st.StmtName[t]);
    }
    lay->addWidget(PageControl1);

    // Only the button being turned on reacts, so one switch of view runs one recomputation, not
    // two.
    connect(ViewChange, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioGroup1Click();
    });
    connect(ViewRunning, &QRadioButton::toggled, this, [this](bool on) {
        if (on) RadioGroup1Click();
    });
    // Toggling 増減＋繰越額 recomputes, because runMonthly takes the tick as an argument.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { RadioGroup1Click(); });
    // ZeroShow's toggled signal fires both as it turns on and as it turns off, so this one
    // connection refills the grids for either choice, without a new run.
    connect(ZeroShow, &QRadioButton::toggled, this, [this] { fillTabs(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { updateCheckBox(); });
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (printScreen()) printScreen()(this, PageControl1->currentIndex(), mode());
    });
    connect(Button3, &QPushButton::clicked, this, [this] {
        // The button is disabled for the length of the export and enabled again afterwards,
        // whatever the result.
        Button3->setEnabled(false);
        exportTab(PageControl1->currentIndex());
        Button3->setEnabled(true);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// 1 for 月別累計 and 0 for 月別増減; this value goes to runMonthly and to the print screen.
int Ttukibetu::mode() const { return ViewRunning->isChecked() ? 1 : 0; }

bool Ttukibetu::openSummary()
{
    const bool ok = compute();
    fillTabs();
    return ok;
}

bool Ttukibetu::compute()
{
    MonthlyRunResult r;
    // The journal check runs before the wait cursor is set; when it reports the journal not ready,
    // runMonthly is not called.
    const bool journal = engine::workJournalReady(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (journal) r = runMonthly(core::DM(), mode(), CheckBox1->isChecked());
    } catch (const std::exception& e) {
        r.message = QStringLiteral("集計できませんでした。\n") + QString::fromUtf8(e.what());
    }
    // The catch swallows the exception, so the cursor is restored on both the normal and the
    // exception path.
    QApplication::restoreOverrideCursor();
    if (!r.ok) {
        // Nothing of the run is kept; the grids show no figures of a half-done run. (A journal
        // that was not ready has been told already.)
        if (journal) pel::ui::Prompt::warning(r.message, this);
        for (QTableWidget* g : grids_) {
            g->clear();
            g->setRowCount(0);
            g->setColumnCount(0);
        }
        return false;
    }
    // Vouchers the run could not place only raise a warning; the run still counts as done.
    if (!r.unplacedVouchers.isEmpty()) pel::ui::Prompt::warning(r.unplacedMessage(), this);
    return true;
}

void Ttukibetu::RadioGroup1Click()
{
    updateCheckBox();
    // The grids are refilled only after a successful run; a failed run has already emptied them.
    if (compute()) fillTabs();
}

void Ttukibetu::updateCheckBox()
{
    // Shown only on the activity tab in the monthly-change view; the tick is kept while hidden.
    CheckBox1->setVisible(PageControl1->currentIndex() == 1 && mode() == 0);
}

void Ttukibetu::fillTabs()
{
    auto& www = core::DM().WWW();
    const bool hide = ZeroHide->isChecked();
    for (int tab = 0; tab < 3; ++tab) {
        QTableWidget* g = grids_[tab];
        // Tabs 0 and 1 read the same table; tabSql decides which rows each shows.
        const QString table = tab == 2 ? QStringLiteral("Mtukibetu2") : QStringLiteral("Mtukibetu");
        QStringList names;
        for (const auto& f : www.fields(table)) names << f.name;
        // Shown: the key, the name and every field from the first month on.
        QList<int> shown{0, 1};
        // Example: if kFirstMonth were 5 and the table had 17 fields, the grid would show fields
        // 0, 1 and 5 to 16, which is 14 columns.
        for (int i = kFirstMonth; i < names.size(); ++i) shown << i;
        // The flag and kubun columns are found by name, so they need not be among the shown
        // columns.
        const int flgA = int(names.indexOf(QStringLiteral("FlgA"))), flgD = int(names.indexOf(QStringLiteral("FlgD")));
        const int kubun = int(names.indexOf(QStringLiteral("kubun")));
        g->clear();
        g->setColumnCount(int(shown.size()));
        QStringList titles;
        for (int i : shown) titles << names[i];
        g->setHorizontalHeaderLabels(titles);
        const auto rows = www.rows(tabSql(tab));
        // Sized first for every row read, then trimmed to the rows that pass the filter.
        g->setRowCount(int(rows.size()));
        int r = 0;
        for (const auto& row : rows) {
            // With the filter on, only rows whose kubun is 1 stay.
            if (hide && row.value(kubun).toInt() != 1) continue;
            QColor colour;
            // FlgD 1 (red) is tested after FlgA 3 (blue), so red wins when both hold.
            if (row.value(flgA).toString() == QLatin1String("3")) colour = Qt::blue;
            if (row.value(flgD).toString() == QLatin1String("1")) colour = Qt::red;
            for (int c = 0; c < shown.size(); ++c) {
                const bool amount = shown[c] >= kFirstMonth;
                auto* item = new QTableWidgetItem(amount ? amountText(row.value(shown[c])) : row.value(shown[c]).toString());
                if (amount) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (colour.isValid()) item->setForeground(colour);
                g->setItem(r, c, item);
            }
            ++r;
        }
        // Drops the empty rows left over when the filter skipped some.
        g->setRowCount(r);
        // Width 15 characters for the amounts; the fund grid's line number 50 pixels.
        const int charWidth = g->fontMetrics().horizontalAdvance(QLatin1Char('0'));
        // The unit is the width of the digit 0 in the grid's own font, so the widths follow the
        // font size.
        for (int c = 2; c < shown.size(); ++c) g->setColumnWidth(c, 15 * charWidth);
        if (tab == 2) g->setColumnWidth(0, 50);
    }
}

bool Ttukibetu::exportTab(int tab)
{
    QTableWidget* g = grids_[tab];
    QList<pel::controls::GridSheetColumn> columns;
    for (int c = 0; c < g->columnCount(); ++c) {
        const QString title = g->horizontalHeaderItem(c) ? g->horizontalHeaderItem(c)->text() : QString();
        // The key and name columns get width 12; the amount columns (index 2 on) get width 14 and
        // have the third entry set.
        columns << pel::controls::GridSheetColumn{title, c < 2 ? 12.0 : 14.0, c >= 2};
    }
    // The headers are those fillTabs set; the tab's caption and the name tukibetu go to
    // exportShownGrid along with the grid.
    return exportShownGrid(g, columns, QStringLiteral("tukibetu"), PageControl1->tabText(tab), this, &lastExport_);
}

void registerMonthlyScreen()
{
    // The installed print screen opens the print form modally, with the current tab as its table
    // and mode() as its view.
    Ttukibetu::setPrintScreen([](QWidget* parent, int tab, int mode) {
        TtukibetuPForm f(parent);
        f.RG3 = tab;
        f.RadioGroup5 = mode;
        f.exec();
    });
    // The screen runs modally only when its first computation succeeds; otherwise the result stays
    // 0.
    pel::core::ScreenRegistry::add(QStringLiteral("Ttukibetu"), [](const pel::core::ScreenContext& c) {
        int result = 0;
        {
            // The inner block destroys the screen before the working directory is reset.
            Ttukibetu s(c.parent);
            if (s.openSummary()) result = s.exec();
        }
        // The current directory goes back to the program folder on either outcome.
        QDir::setCurrent(core::DM().state().ProgramDir);
        return result;
    });
}

}  // namespace pel::books
