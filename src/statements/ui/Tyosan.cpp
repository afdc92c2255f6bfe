/*
 * Edits a department's budget in four tabs: this year's activity and funds charts, then next
 * year's. All four grids share Table2. Whenever the tab or the department changes,
 * UpdateBudgetButtons closes it, points it at Mkamoku or Mkamoku2, filters it to the current
 * department and reopens it under the active grid. typed_ guards each tab change, department
 * change and close, so unposted figures are dealt with first. FormShow runs once, on the first
 * show, and FormClose once, on the first accepted done. Budget work goes through guarded, which
 * shows any engine or database failure and returns false.
 */
#include "statements/ui/Tyosan.h"

#include "controls/DocumentOpener.h"
#include "controls/GridModel.h"
#include "controls/KeyAccess.h"
#include "controls/TLibXGrid.h"
#include "controls/TypedWork.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/dm/DM.h"
#include "core/dm/ScreenCaption.h"
#include "core/settings/Regist.h"
#include "core/settings/ui/U_head.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/EngineError.h"
#include "masters/chart/ChartFlags.h"
#include "masters/editor/ChartPush.h"
#include "platform/db/Database.h"
#include "platform/text/Format.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pel::statements {

using pel::budget::BudgetChart;
using pel::controls::GridColumn;
using pel::controls::GridRow;
using pel::controls::TLibXGrid;

namespace {

// Background of the highlighted rows that OnGetCellParams paints.
const QColor kLightBlue(0xE6, 0xF0, 0xFF);
// Display format given to every amount column that UpdateBudgetButtons adds.
const QString kAmount = QStringLiteral("#,#");

struct Col {
    const char* field;
    const char* title;  // empty: the field's name
    // Only the grid's own column flag; whether a cell can really be typed is decided by
    // budgetCellEditable in RowReadOnly.
    bool readOnly;
};

// The columns of the current-year tabs (1, 2) and of the next-year tabs (3, 4). Amounts show as
// stored, 基本金組入額合計 and its accounts unsigned (the statement screens show them negated):
// the accounts are typed here, and a sign shown on them would be stored with what is typed.
const std::vector<Col> kThisYear{{"code", "", true},         {"科目名", "", true},     {"当初予算", "", false},
                                 {"補正額１", "", false},    {"補正額２", "", false},  {"補正額３", "", false},
                                 {"補正額４", "", false},    {"予算", "予    算", true}, {"前年度予算", "", false},
                                 {"予算増減額", "", true},   {"注記", "科目注記", false}};
// The next-year tabs show the current 予算 and 予算増減額２ beside 次年度予算 for comparison, and here 当初予算 is
// read-only.
const std::vector<Col> kNextYear{{"code", "", true},
                                 {"科目名", "", true},
                                 {"次年度予算", "", false},
                                 {"予算", "当年度予算", true},
                                 {"予算増減額２", "予算増減額", true},
                                 {"当初予算", "", true},
                                 {"注記２", "科目注記", false}};

// An amount column is any field other than code, 科目名 and the 注記 fields. For example 補正額１ gets
// width 12 and the amount format, while 注記２ gets width 0 and no format.
bool isAmount(const QString& field)
{
    return field != QLatin1String("code") && field != QLatin1String("科目名") && !field.startsWith(QStringLiteral("注記"));
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// The screen is treated as locked when the caller says so or when the year's database is
// read-only. Every write below checks locked_.
Tyosan::Tyosan(pel::core::TDM& dm, bool locked, QWidget* parent)
    : QDialog(parent), Table2(dm.AAA()), dm_(dm), locked_(locked || dm.AAA().isReadOnly())
{
    setObjectName(QStringLiteral("yosan"));
    setWindowTitle(QStringLiteral("予算設定"));
    // No row can be added through a grid.
    Table2.beforeInsert = [](pel::db::Dataset&) { return false; };
    build();
}

// Members are destroyed before the QDialog base deletes the child grids, so each grid is detached
// here while Table2 still exists.
Tyosan::~Tyosan()
{
    for (TLibXGrid* g : FixDBGrid) g->setDataset(nullptr);
}

void Tyosan::build()
{
    auto* top = new QVBoxLayout(this);

    auto* head = new QHBoxLayout;
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMaxVisibleItems(20);
    // Each department's code is the item data, and CurBumonNo is matched against it with findData.
    for (const pel::core::Department& d : pel::core::DepartmentReader(dm_.AAA()).all())
        DBLookupComboBox1->addItem(d.name, d.code);
    head->addWidget(DBLookupComboBox1);
    Labelbumon = new QLabel(QStringLiteral("合計部門なので、データ入力は出来ません。"), this);
    Labelbumon->setObjectName(QStringLiteral("Labelbumon"));
    Labelbumon->setStyleSheet(QStringLiteral("color: red"));
    Labelbumon->hide();
    head->addWidget(Labelbumon);
    head->addStretch();
    // Only ZeroShow's toggled signal is connected below; in the exclusive group, ticking ZeroHide
    // also untoggles ZeroShow, so one signal covers both.
    auto* zero = new QGroupBox(QStringLiteral("0円表示"), this);
    auto* zl = new QHBoxLayout(zero);
    ZeroShow = new QRadioButton(QStringLiteral("する"), zero);
    ZeroHide = new QRadioButton(QStringLiteral("しない"), zero);
    ZeroShow->setChecked(true);
    auto* zg = new QButtonGroup(zero);
    zg->addButton(ZeroShow);
    zg->addButton(ZeroHide);
    zl->addWidget(ZeroShow);
    zl->addWidget(ZeroHide);
    head->addWidget(zero);
    top->addLayout(head);

    auto* checks = new QHBoxLayout;
    const QStringList revisions{QStringLiteral("補正額１"), QStringLiteral("補正額２"), QStringLiteral("補正額３"),
                                QStringLiteral("補正額４")};
    // DBCheckBox[0] … [3] hold the revisions 補正額１ … 補正額４. Their state is loaded in FormShow and
    // written by tickChanged.
    for (int n = 0; n < 4; ++n) {
        DBCheckBox[n] = new QCheckBox(revisions[n], this);
        DBCheckBox[n]->setObjectName(QStringLiteral("DBCheckBox%1").arg(n + 1));
        checks->addWidget(DBCheckBox[n]);
    }
    checks->addWidget(new QLabel(QStringLiteral("チェックをはずすと合計されません。"), this));
    checks->addStretch();
    top->addLayout(checks);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    for (int t = 0; t < 4; ++t) {
        auto* g = new TLibXGrid(this);
        g->setObjectName(QStringLiteral("FixDBGrid%1").arg(t + 1));
        g->AllowInsert = false;
        g->AllowDelete = false;
        g->setEnterMode(pel::controls::TLibGrid::EnterMode::NextRow);
        // Tabs 2 and 4 (indexes 1 and 3) hold the funds chart.
        const bool funds = t == 1 || t == 3;
        // Editability is decided per cell: the row's values and the column the cursor stands in
        // (a cell is only ever typed where the cursor is).
        g->RowReadOnly = [this, t, g](const GridRow& r) {
            // The column comes from the cursor, not from the cell asked about. When the cursor has
            // no valid column (for example -1), the whole row reads as read-only.
            const int c = g->currentIndex().column();
            const QList<GridColumn>& shown = g->datasetModel()->shown();
            if (c < 0 || c >= shown.size()) return true;
            // The tab is passed as 1 … 4, the same numbering tab() uses.
            return !pel::budget::budgetCellEditable(t + 1, pel::chart::flagText(r.value(QStringLiteral("FlgA"))),
                                                    r.asString(QStringLiteral("code")), shown[c].field,
                                                    inputDepartment(), locked_);
        };
        g->OnGetCellParams = [funds](const GridRow& r, const GridColumn&, pel::controls::CellParams& p) {
            // Highlights total rows (FlgA text other than "0") and, on funds tabs only, the row
            // with code #0020.
            if (pel::chart::flagText(r.value(QStringLiteral("FlgA"))) != QLatin1String("0") ||
                (funds && r.asString(QStringLiteral("code")) == QLatin1String("#0020"))) {
                p.foreground = Qt::blue;
                p.background = kLightBlue;
            }
        };
        // Enter always acts on the active tab's grid, whichever grid raised it.
        g->OnEnter = [this](pel::controls::TLibGrid&) { return enterOnRow(*grid()); };
        // Escape on a typed figure (its editor open, or the row changed) asks before dropping it.
        typed_.watch(g);
        FixDBGrid[t] = g;
        PageControl1->addTab(g, QString());
    }
    top->addWidget(PageControl1, 1);
    // A grid's figures are stored as its row is posted; a tab change asks while the grid left
    // still holds them.
    typed_.write = [this] {
        // Stops at the first grid whose post fails, and returns false so the tab change,
        // department change or close is refused.
        for (TLibXGrid* g : FixDBGrid)
            if (g->dataset() && !g->postEdits()) return false;
        return true;
    };

    auto* footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("予算の借方合計"), this));
    EditEx1 = new QLineEdit(this);
    EditEx1->setObjectName(QStringLiteral("EditEx1"));
    footer->addWidget(EditEx1);
    footer->addWidget(new QLabel(QStringLiteral("予算の貸方合計"), this));
    EditEx2 = new QLineEdit(this);
    EditEx2->setObjectName(QStringLiteral("EditEx2"));
    footer->addWidget(EditEx2);
    // The totals are only shown; ShowBudgetTotals fills them.
    for (QLineEdit* e : {EditEx1, EditEx2}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    top->addLayout(footer);

    auto* buttons = new QHBoxLayout;
    // The record navigator: first, prior, next, last row of the grid in view.
    const std::pair<const char*, void (pel::db::Dataset::*)()> moves[] = {
        {"|◀", &pel::db::Dataset::first}, {"◀", &pel::db::Dataset::prior},
        {"▶", &pel::db::Dataset::next}, {"▶|", &pel::db::Dataset::last}};
    for (const auto& [text, move] : moves) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        // The suffix is Navigator's size before the push, so the buttons are named DBNavigator1_0
        // … DBNavigator1_3.
        b->setObjectName(QStringLiteral("DBNavigator1_") + QString::number(Navigator.size()));
        Navigator.push_back(b);
        connect(b, &QPushButton::clicked, this, [this, move = move] {
            // Moves only when the active grid has an open dataset and its pending edit posts;
            // otherwise the click does nothing.
            if (pel::db::Dataset* ds = grid()->dataset(); ds && ds->isActive() && grid()->postEdits()) (ds->*move)();
        });
        buttons->addWidget(b);
    }
    Button2 = button(this, "Button2", QStringLiteral("再計算"));
    Button4 = button(this, "Button4", QStringLiteral("予算複写(事業=>資金)"));
    CheckBox1 = new QCheckBox(QStringLiteral("注記も含む"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Button1 = button(this, "Button1", QStringLiteral("予算書印刷"));
    Button7 = button(this, "Button7", QStringLiteral("補正予算書印刷"));
    Button3 = button(this, "Button3", QStringLiteral("予算複写（今年⇒次年）"));
    Button5 = button(this, "Button5", QStringLiteral("エクセル出力"));
    Panel8 = button(this, "Panel8", QStringLiteral("操作説明"));
    Panel3 = button(this, "Panel3", QStringLiteral("予備費振替について"));
    auto* close = button(this, "BtnClose", QStringLiteral("閉じる"));
    for (QWidget* w : std::initializer_list<QWidget*>{Button2, Button4, CheckBox1, Button1, Button7, Button3})
        buttons->addWidget(w);
    buttons->addStretch();
    top->addLayout(buttons);
    // The second row of commands: with the 次年度 tabs' copy commands shown, one row would be wider
    // than the smallest office screen (1280 pixels).
    auto* more = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button5, Panel8, Panel3}) more->addWidget(w);
    more->addStretch();
    more->addWidget(close);
    top->addLayout(more);
    // These three start hidden. UpdateBudgetButtons shows them by tab and department.
    Button4->hide();
    CheckBox1->hide();
    Button3->hide();

    // The help documents' addresses are installation settings; none set, the button is disabled.
    for (auto [b, topic] : {std::pair{Panel8, QStringLiteral("予算設定")}, std::pair{Panel3, QStringLiteral("予備費振替")}}) {
        // The address is captured by value when the screen is built, so a setting changed later
        // takes effect only on the next opening.
        const QString address = pel::core::helpAddress(topic);
        b->setEnabled(!address.isEmpty());
        connect(b, &QPushButton::clicked, this, [address] { pel::controls::openDocument(address); });
    }
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { printClick(Button1, QStringLiteral("TyosanPForm")); });
    connect(Button7, &QPushButton::clicked, this, [this] { printClick(Button7, QStringLiteral("TyosanPForm2")); });
    connect(Button5, &QPushButton::clicked, this, [this] {
        if (grid()->postEdits()) grid()->CopyExcel();
    });
    // Another department reloads the grid: only a deliberate choice, and typed figures first pass
    // the guard (キャンセル keeps the department shown).
    pel::controls::chooseDeliberately(DBLookupComboBox1);
    // activated fires only on the clerk's choice, not on the setCurrentIndex calls this screen
    // makes.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] {
        if (!typed_.settle()) {
            // Puts the combo back on the department still held in the shared state.
            DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(dm_.state().CurBumonNo));
            return;
        }
        DBLookupComboBox1CloseUp();
    });
    connect(ZeroShow, &QRadioButton::toggled, this, [this](bool) { RadioGroup4Click(); });
    for (int n = 0; n < 4; ++n)
        connect(DBCheckBox[n], &QCheckBox::toggled, this, [this, n](bool on) { tickChanged(n, on); });
    resize(1100, 700);
}

// Index 0 … 3 of the tab widget selects FixDBGrid[0] … [3].
TLibXGrid* Tyosan::grid() const { return FixDBGrid[PageControl1->currentIndex()]; }
int Tyosan::tab() const { return PageControl1->currentIndex() + 1; }
// Odd tabs (1, 3) are the activity chart and even tabs (2, 4) the funds chart; tab 4 gives 4 % 2
// == 0, so Funds.
BudgetChart Tyosan::chart() const { return tab() % 2 == 0 ? BudgetChart::Funds : BudgetChart::Activity; }

bool Tyosan::readInputDepartment() const
{
    // Reads the department table again on each call. inputDepartment returns the cached input_
    // instead.
    return pel::core::DepartmentReader(dm_.AAA()).isInput(dm_.state().CurBumonNo);
}

pel::budget::Ticks Tyosan::ticks() const
{
    pel::budget::Ticks t{};
    for (int n = 0; n < 4; ++n) t[n] = DBCheckBox[n]->isChecked();
    return t;
}

// Runs fn under a wait cursor and turns an EngineError or a DbError into one message. A DbError's
// text first goes through budgetFailureMessage.
bool Tyosan::guarded(const std::function<void()>& fn)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        fn();
    } catch (const pel::engine::EngineError& e) {
        failure = e.message();
    } catch (const pel::db::DbError& e) {
        failure = pel::budget::budgetFailureMessage(e.message());
    }
    // The cursor is restored before the prompt, so the message box isn't shown under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    // True means the call raised neither of the two caught errors.
    if (failure.isEmpty()) return true;
    pel::ui::Prompt::show(failure, this);
    return false;
}

void Tyosan::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // showEvent fires on every show; opened_ limits FormShow, and the currentChanged connection it
    // makes, to the first one.
    if (opened_) return;
    opened_ = true;
    FormShow();
}

void Tyosan::FormShow()
{
    pel::core::SharedState& st = dm_.state();
    // Tab captions come from statement names 20 (activity) and 21 (funds); the next-year tabs
    // prefix 次年度 to them.
    PageControl1->setTabText(0, st.StmtName[20]);
    PageControl1->setTabText(1, st.StmtName[21]);
    PageControl1->setTabText(2, QStringLiteral("次年度") + st.StmtName[20]);
    PageControl1->setTabText(3, QStringLiteral("次年度") + st.StmtName[21]);
    // An empty revision check counts as ticked (budgetTicks reads it so); it is stored when the
    // clerk changes it, not on opening: a screen only looked at writes nothing to the year.
    pel::db::Database& aaa = dm_.AAA();
    const pel::budget::Ticks stored = pel::budget::budgetTicks(aaa);
    for (int n = 0; n < 4; ++n) {
        // The blocker keeps setChecked from emitting toggled, which would reach tickChanged and
        // write Head while the screen is only being opened.
        QSignalBlocker block(DBCheckBox[n]);
        DBCheckBox[n]->setChecked(stored[n]);
        DBCheckBox[n]->setEnabled(!locked_);
    }
    // The report header's period is given back as it was when the screen closes.
    if (dm_.period().S.isValid() || dm_.period().E.isValid()) headPeriod_ = dm_.period();
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(st.CurBumonNo));
    // For example CurBumonCode "3" gives "B_ID=3 and FlgB=2". Only FlgB 2 rows of the department
    // are listed.
    filter_ = QStringLiteral("B_ID=") + st.CurBumonCode + QStringLiteral(" and FlgB=2");
    setWindowTitle(core::screenCaption(QStringLiteral("予算設定"), st.DataPathName));
    input_ = readInputDepartment();
    shownTab_ = PageControl1->currentIndex();
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int now) {
        // On refusal the previous tab comes back with signals blocked, so this handler isn't
        // entered again for the reverting change.
        if (!typed_.settle()) {
            const QSignalBlocker block(PageControl1);
            PageControl1->setCurrentIndex(shownTab_);
            grid()->setFocus();
            return;
        }
        shownTab_ = now;
        PageControl1Change();
    });
    // The first load of Table2 and its columns. The department load after it runs the opening
    // recalculation with figures kept.
    PageControl1Change();
    DBLookupComboBox1CloseUp();
    // A locked screen can't recalculate or copy. The print buttons stay usable.
    if (locked_) {
        for (QPushButton* b : {Button2, Button3, Button4}) b->setEnabled(false);
    }
}

void Tyosan::done(int r)
{
    // While the typed figures aren't settled the dialog stays open. closed_ makes a later done
    // skip both the guard and FormClose.
    if (!closed_ && !typed_.settle()) return;
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(r);
}

void Tyosan::FormClose()
{
    if (!locked_)
        guarded([&] {
            // Written only when the screen isn't locked, and only through guarded, so a failure is
            // shown without stopping the close.
            pel::core::writeRegist(dm_.HM(), kRegYosan, {});
        });
    if (headPeriod_)
        guarded([&] {
            // Gives the work folder and the shared period back the values saved in FormShow.
            pel::core::setWorkPeriod(dm_, headPeriod_->S, headPeriod_->E);
            dm_.setPeriod(*headPeriod_);
        });
    // Posts the grid in view, so the recalculation and the corrections below see its last row.
    grid()->postEdits();
    recalc();
    if (!locked_) guarded([&] { pel::budget::applyBudgetCorrections(dm_.AAA(), ticks()); });
    // Grids are detached before Table2 closes, so no grid holds the dataset while it is closed.
    for (TLibXGrid* g : FixDBGrid) g->setDataset(nullptr);
    Table2.close();
}

bool Tyosan::recalc(pel::budget::Keep keep)
{
    // A locked screen writes nothing, and this counts as success.
    if (locked_) return true;
    // The department and chart are read before any change, so a call from DBLookupComboBox1CloseUp
    // recalculates the department being left.
    const int bumon = dm_.state().CurBumonNo;
    const BudgetChart c = chart();
    const bool ok = guarded([&] { pel::budget::recalcBudget(dm_.AAA(), bumon, c, ticks(), keep); });
    // Refreshed even after a failure, so the grid shows what is stored.
    if (Table2.isActive()) grid()->refresh();
    return ok;
}

void Tyosan::DBLookupComboBox1CloseUp(pel::budget::Keep keep)
{
    pel::core::SharedState& st = dm_.state();
    grid()->postEdits();
    // A recalculation that failed is reported once: the chosen department is then shown as stored.
    const bool recalculated = recalc(keep);
    const int code = DBLookupComboBox1->currentData().toInt();
    const auto& chk = pel::core::bumonChk();
    // A department check that is installed and refuses the code shows kYosanStopped and keeps the
    // previous department.
    if (chk && !chk(code, false)) {
        pel::ui::Prompt::show(kYosanStopped, this);
        DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(st.CurBumonNo));
    } else {
        st.CurBumonNo = code;
        st.CurBumonCode = QString::number(code);
        st.CurBumonMei = DBLookupComboBox1->currentText();
        // This filter wraps FlgB=2 in parentheses; FormShow's does not.
        filter_ = QStringLiteral("B_ID=") + st.CurBumonCode + QStringLiteral(" and (FlgB=2)");
        input_ = readInputDepartment();
        // When the recalculation of the previous department failed, the chosen department is shown
        // as stored, with no recalculation.
        if (!locked_ && recalculated) {
            // A total department's budget is its members' sums; an input department's own figures
            // are brought up to date on both charts.
            const BudgetChart c = chart();
            guarded([&] {
                if (!inputDepartment()) {
                    // Each message the summing returns is shown in turn.
                    for (const QString& m : pel::budget::sumCorporationBudget(dm_.AAA(), dm_.WWW(), code, ticks(), keep))
                        pel::ui::Prompt::show(m, this);
                } else {
                    pel::budget::recalcBudget(dm_.AAA(), code, c, ticks(), keep);
                    // On a funds tab the activity chart is recalculated as well; on an activity
                    // tab one call covers it.
                    if (c != BudgetChart::Activity)
                        pel::budget::recalcBudget(dm_.AAA(), code, BudgetChart::Activity, ticks(), keep);
                }
            });
        }
    }
    Labelbumon->setVisible(!inputDepartment());
    // Rebuilds Table2 with the new filter_, so the grid now lists the chosen department.
    UpdateBudgetButtons();
    ShowBudgetTotals();
    // A department without its own chart copy gets kYosanNoChart, even after the rows above are
    // loaded.
    if (pel::chart::departmentLacksCopy(dm_.AAA(), st.CurBumonNo)) pel::ui::Prompt::show(kYosanNoChart, this);
}

void Tyosan::Button2Click()
{
    // Runs the department load for the department already chosen, keeping sections as well as
    // figures.
    DBLookupComboBox1CloseUp(pel::budget::Keep::FiguresAndSections);
    // Switching back to 0円表示 する reapplies the filter through ZeroShow's toggled signal, but only
    // when ZeroHide was ticked.
    ZeroShow->setChecked(true);
    pel::ui::Prompt::show(kYosanRecalcNotice, this);
}

// A tab change needs the table switched, the totals redone and the zero filter put back on, in
// that order.
void Tyosan::PageControl1Change()
{
    UpdateBudgetButtons();
    ShowBudgetTotals();
    RadioGroup4Click();
}

void Tyosan::UpdateBudgetButtons()
{
    for (TLibXGrid* g : FixDBGrid) {
        // Every grid attached to Table2 posts before it is detached. A post that fails is not
        // checked here.
        if (g->dataset()) g->postEdits();
        g->setDataset(nullptr);
    }
    Table2.close();
    const bool funds = chart() == BudgetChart::Funds;
    // The funds chart lives in Mkamoku2, ordered by B_ID;SNo, and the activity chart in Mkamoku,
    // ordered by B_ID;code. enterOnRow keys rows by the same SNo or code.
    Table2.setTableName(funds ? QStringLiteral("Mkamoku2") : QStringLiteral("Mkamoku"));
    Table2.setIndexFieldNames(funds ? QStringLiteral("B_ID;SNo") : QStringLiteral("B_ID;code"));
    // Sets only the department filter; RadioGroup4Click adds the zero-hiding condition afterwards.
    Table2.setFilter(filter_);
    Table2.setFiltered(true);
    Button7->setVisible(!nextYear());
    Button3->setVisible(nextYear());
    // The activity-to-funds copy is offered only on funds tabs of input departments, and its 注記
    // option only on funds tabs.
    Button4->setVisible(funds && inputDepartment());
    CheckBox1->setVisible(funds);
    Table2.open();
    TLibXGrid* g = grid();
    g->setDataset(&Table2);
    g->clearColumns();
    // Columns are rebuilt on each call, from kNextYear on tabs 3 and 4 and from kThisYear on tabs
    // 1 and 2.
    for (const Col& c : nextYear() ? kNextYear : kThisYear) {
        const QString field = QString::fromUtf8(c.field);
        GridColumn& col = g->addColumn(field, QString::fromUtf8(c.title), isAmount(field) ? 12 : 0,
                                       isAmount(field) ? kAmount : QString());
        col.readOnly = c.readOnly;
    }
    // The first two columns, code and 科目名, stay fixed while the amounts scroll.
    g->setFixedCols(2);
    g->applyColumns();
    Table2.first();
}

void Tyosan::RadioGroup4Click()
{
    // The filter isn't changed while the grid's edit can't be posted.
    if (!grid()->postEdits()) return;
    QString f = filter_;
    if (ZeroHide->isChecked())
        f += nextYear() ? QStringLiteral(" and (\"予算\"<>0 or \"FlgA\">=7 or \"次年度予算\"<>0 )")
                        : QStringLiteral(" and (\"予算\"<>0 or \"前年度予算\"<>0 or \"FlgA\">=7)");
    Table2.setFilter(f);
    grid()->refresh();
}

void Tyosan::ShowBudgetTotals()
{
    // Cleared first, so a failed read leaves both boxes empty instead of showing the previous
    // department's totals.
    EditEx1->clear();
    EditEx2->clear();
    pel::budget::BudgetTotals t;
    try {
        t = pel::budget::budgetTotals(dm_.AAA(), dm_.state().CurBumonNo, chart());
    } catch (const pel::db::DbError& e) {
        pel::ui::Prompt::show(e.message(), this);
        return;
    }
    const auto show = [](QLineEdit* e, pel::db::Currency c) {
        // The amount is formatted into a 25-wide field with no decimals, then trimmed, so the
        // right-aligned box shows no padding.
        e->setText(pel::text::Format(QStringLiteral("%25.0n"), {c.toDouble()}).trimmed());
    };
    // Next-year tabs show next year's debit and credit totals; this-year tabs show the current
    // ones.
    show(EditEx1, nextYear() ? t.nextDebit : t.debit);
    show(EditEx2, nextYear() ? t.nextCredit : t.credit);
}

bool Tyosan::enterOnRow(TLibXGrid& g)
{
    // A locked, closed or empty table leaves Enter to the grid.
    if (locked_ || !Table2.isActive() || Table2.isEmpty()) return false;
    // true is returned when the row can't be posted, unlike every other path here.
    if (!g.postEdits()) return true;
    // Total rows (FlgA other than "0") are not revised.
    if (pel::chart::flagText(Table2.field(QStringLiteral("FlgA")).value()) != QLatin1String("0")) return false;
    const bool funds = chart() == BudgetChart::Funds;
    // The row key is SNo on the funds chart and code on the activity chart, matching Table2's
    // index for that chart.
    const QVariant key = Table2.field(funds ? QStringLiteral("SNo") : QStringLiteral("code")).value();
    const int bumon = dm_.state().CurBumonNo;
    const BudgetChart c = chart();
    const bool next = nextYear();
    guarded([&] { pel::budget::reviseBudgetRow(dm_.AAA(), c, bumon, key, next, ticks()); });
    // The totals are redone after the row's revision, even when guarded reported a failure.
    ShowBudgetTotals();
    return false;
}

void Tyosan::tickChanged(int n, bool on)
{
    if (locked_) return;
    // n runs 0 … 3, so the second box (n = 1) sets Head.chk2 to its new state.
    guarded([&] { dm_.AAA().exec(QStringLiteral("UPDATE Head SET chk%1 = ?").arg(n + 1), {on}); });
}

void Tyosan::printClick(QPushButton* b, const QString& screen)
{
    if (!grid()->postEdits()) return;
    // The print reads the section numbers.
    recalc(pel::budget::Keep::FiguresAndSections);
    // The button stays disabled while the print screen is open, so a second click can't open it
    // again; the tab index tells that screen which chart and year to print.
    b->setEnabled(false);
    pel::core::ScreenRegistry::open(screen, this, PageControl1->currentIndex());
    b->setEnabled(true);
}

void Tyosan::Button3Click()
{
    if (locked_ || !grid()->postEdits()) return;
    // Asks with a warning icon; only yes copies.
    if (!pel::ui::Prompt::yesNo(kYosanCopyToNext, this, pel::ui::Icon::Warning)) return;
    const int bumon = dm_.state().CurBumonNo;
    const BudgetChart c = chart();
    // Copies into the next-year figures of the current department and chart.
    guarded([&] { pel::budget::copyThisYearToNext(dm_.AAA(), c, bumon); });
    grid()->refresh();
    Table2.first();
}

void Tyosan::Button4Click()
{
    if (locked_ || !grid()->postEdits()) return;
    if (!pel::ui::Prompt::yesNo(kYosanCopyToFunds, this)) return;
    const int bumon = dm_.state().CurBumonNo;
    const bool next = nextYear(), notes = CheckBox1->isChecked();
    guarded([&] { pel::budget::copyActivityToFunds(dm_.AAA(), bumon, next, notes, ticks()); });
    // Rebuilds the table and columns so the copied rows are read again, then puts back the zero
    // filter that the rebuild dropped.
    UpdateBudgetButtons();
    RadioGroup4Click();
    ShowBudgetTotals();
}

}  // namespace pel::statements
