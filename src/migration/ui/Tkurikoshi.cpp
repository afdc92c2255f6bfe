/*
 * Builds the 繰越金設定 screen, where one department's opening balances are typed, and the dialog for
 * one account's sub-account balances. The constructor lays out the department bar, a grid over
 * Mkamoku, the debit and credit total fields and the buttons. The first show calls opening(),
 * which opens the dataset, adds the columns and loads the department through ComboBox1Change.
 * Department changes, recalculation, Enter and closing all post the grid's edits first and stop if
 * that fails, and typed_ asks about unposted typing before a switch or close. recalc runs the
 * shared recalculation, then refreshes the grid and the totals that showTotals sums from the
 * database.
 */
#include "migration/ui/DepartmentBar.h"
#include "migration/ui/Tkurikoshi.h"

#include "controls/GridToExcel.h"
#include "controls/TLibGrid.h"
#include "core/deptsel/ui/BumonChkDM.h"
#include "core/dm/DM.h"
#include "core/dm/ScreenCaption.h"
#include "core/settings/ui/U_head.h"
#include "engine/Calc5.h"
#include "masters/chart/ChartFlags.h"
#include "migration/opening/OpeningBalances.h"
#include "migration/ui/TkurikoshiPForm.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace pel::migration {

namespace {

const QString kHelpTopic = QStringLiteral("繰越金設定");
const QColor kTotalInk(Qt::blue);
const QColor kTotalBack(193, 222, 253);

// Only whole units are shown: the double is cut to qlonglong, so 1234.9 shows as 1234, and the C
// locale keeps the digits independent of the user's locale.
QString money(db::Currency v) { return QLocale::c().toString(qlonglong(v.toDouble())); }

}  // namespace

Tkurikoshi::Tkurikoshi(core::TDM& dm, bool locked, QWidget* parent)
    : QDialog(parent), AMkamokuTB(dm.AAA()), dm_(dm), locked_(locked || dm.AAA().isReadOnly()) {
    setWindowTitle(QStringLiteral("繰越金設定"));
    auto* layout = new QVBoxLayout(this);
    const DepartmentBar bar = makeDepartmentBar(this, "ComboBox1", 21, QStringLiteral("0円表示"));
    ComboBox1 = bar.combo;
    Labelbumon = bar.label;
    ZeroShow = bar.show;
    ZeroHide = bar.hide;
    layout->addLayout(bar.row);

    FixDBGrid1 = new controls::TLibGrid(this);
    FixDBGrid1->setObjectName(QStringLiteral("FixDBGrid1"));
    // Rows can be neither added nor removed here; Enter gets no built-in move, and OnEnter below
    // handles it.
    FixDBGrid1->AllowInsert = false;
    FixDBGrid1->AllowDelete = false;
    FixDBGrid1->setEnterMode(controls::TLibGrid::EnterMode::None);
    layout->addWidget(FixDBGrid1, 1);

    auto* sums = new QHBoxLayout;
    EditEx1 = new QLineEdit(this);
    EditEx1->setObjectName(QStringLiteral("EditEx1"));
    EditEx2 = new QLineEdit(this);
    EditEx2->setObjectName(QStringLiteral("EditEx2"));
    // The two totals are display-only and are filled only by showTotals.
    for (QLineEdit* e : {EditEx1, EditEx2}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    sums->addWidget(new QLabel(QStringLiteral("借方合計"), this));
    sums->addWidget(EditEx1);
    sums->addWidget(new QLabel(QStringLiteral("貸方合計"), this));
    sums->addWidget(EditEx2);
    layout->addLayout(sums);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(makeNavigator(this, AMkamokuTB, FixDBGrid1));
    Button1 = namedButton(this, "Button1", QStringLiteral("再計算"));
    Button2 = namedButton(this, "Button2", QStringLiteral("印　　刷"));
    Button3 = namedButton(this, "Button3", QStringLiteral("補助科目繰越金設定"));
    Button5 = namedButton(this, "Button5", QStringLiteral("エクセル出力"));
    Panel8 = namedButton(this, "Panel8", QStringLiteral("操作説明"));
    BitBtn1 = namedButton(this, "BitBtn1", QStringLiteral("閉じる"));
    for (QPushButton* b : {Button1, Button2, Button3, Button5, Panel8, BitBtn1}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // A year known to be locked (or read-only): 再計算 would write it, and is not offered.
    offerRecalc(Button1, locked_);

    // The help button works only when a help address exists for this topic; the address is looked
    // up again at click time.
    Panel8->setEnabled(!core::helpAddress(kHelpTopic).isEmpty());
    connect(Panel8, &QPushButton::clicked, this, [] {
        const QString a = core::helpAddress(kHelpTopic);
        if (!a.isEmpty()) QDesktopServices::openUrl(QUrl(a));
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { controls::GridToExcel(FixDBGrid1); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });
    connect(ZeroHide, &QRadioButton::toggled, this, [this] { applyFilter(); });
    // A double click opens the sub-account dialog; Button3Click itself ignores rows without FlgD
    // 1.
    connect(FixDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Button3Click(); });
    // Button3 follows the current row, so it is re-checked on every scroll.
    connect(&AMkamokuTB, &db::Dataset::afterScroll, this, [this] { updateButtons(); });

    // Refuses every insert at the dataset level, in addition to AllowInsert being false on the
    // grid.
    AMkamokuTB.beforeInsert = [](db::Dataset&) { return false; };
    // Rows whose FlgA is not "0" (the level totals) are blue on light blue; posting rows with FlgD
    // 1, the ones that open sub-accounts, are red.
    FixDBGrid1->OnGetCellParams = [](const controls::GridRow& r, const controls::GridColumn&, controls::CellParams& p) {
        if (chart::flagText(r.value(QStringLiteral("FlgA"))) != QLatin1String("0")) {
            p.foreground = kTotalInk;
            p.background = kTotalBack;
        } else if (chart::flagValue(r.value(QStringLiteral("FlgD"))) == 1) {
            p.foreground = Qt::red;
        }
    };
    // The balance is typed on posting rows (and level 10) without sub-accounts or FlgE 10 only.
    FixDBGrid1->RowReadOnly = [this](const controls::GridRow& r) {
        // Example: FlgA "10", FlgD 0 and FlgE other than "10" on a writable screen is editable;
        // FlgA "20", or FlgD 1, is read-only.
        const QString a = chart::flagText(r.value(QStringLiteral("FlgA")));
        return !writable_ || !(a == QLatin1String("0") || a == QLatin1String("10")) ||
               chart::flagValue(r.value(QStringLiteral("FlgD"))) == 1 ||
               chart::flagText(r.value(QStringLiteral("FlgE"))) == QLatin1String("10");
    };
    // Enter is always reported as handled, even when posting fails and nothing moves.
    FixDBGrid1->OnEnter = [this](controls::TLibGrid&) { return enterPressed(); };
    // typed_ watches the grid for typing that is not yet posted; when the clerk chooses to keep
    // it, its write posts the edits.
    typed_.watch(FixDBGrid1);
    typed_.write = [this] { return FixDBGrid1->postEdits(); };
    resize(900, 680);
}

Tkurikoshi::~Tkurikoshi() {
    // The dataset is a member and is destroyed before the base QDialog deletes the grid, so the
    // grid must drop its pointer first.
    if (FixDBGrid1) FixDBGrid1->setDataset(nullptr);
}

// Reads the shared current department, so it gives whatever ComboBox1Change last stored; a
// non-numeric code gives 0.
int Tkurikoshi::bumon() const { return dm_.state().CurBumonCode.toInt(); }

void Tkurikoshi::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // opening() runs on the first show only, not each time the dialog is shown again.
    if (!opened_) {
        opened_ = true;
        opening();
    }
}

// The filter is set before open so the first read is already limited to the department, and the
// combo's signal is connected only after the first load, so filling the list triggers no guard.
void Tkurikoshi::opening() {
    core::SharedState& st = dm_.state();
    setWindowTitle(core::screenCaption(QStringLiteral("繰越金設定"), st.DataPathName));
    fillDepartments(ComboBox1, dm_.AAA(), st.CurBumonCode.toInt());
    AMkamokuTB.setTableName(QStringLiteral("Mkamoku"));
    AMkamokuTB.setIndexFieldNames(QStringLiteral("B_ID;FlgC;FlgB;code"));
    AMkamokuTB.setFiltered(true);
    applyFilter();
    AMkamokuTB.open();
    FixDBGrid1->setDataset(&AMkamokuTB);
    FixDBGrid1->addColumn(QStringLiteral("code"), {}, 7).readOnly = true;
    FixDBGrid1->addColumn(QStringLiteral("科目名"), {}, 30).readOnly = true;
    FixDBGrid1->addColumn(QStringLiteral("期首繰越"), {}, 16, QStringLiteral("#,#"));
    FixDBGrid1->setFixedCols(2);
    FixDBGrid1->applyColumns();
    FixDBGrid1->setSelectedColumn(FixDBGrid1->columnOfField(QStringLiteral("期首繰越")));
    FixDBGrid1->setFocus();
    ComboBox1Change();
    // The row shown now, kept so that a refused switch can put the list back.
    shownDept_ = ComboBox1->currentIndex();
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        // Another department reloads the grid: a typed balance passes the guard first.
        if (!typed_.settle()) {
            // Blocks the signal so that restoring the index does not run this handler again.
            const QSignalBlocker block(ComboBox1);
            ComboBox1->setCurrentIndex(shownDept_);
            return;
        }
        shownDept_ = ComboBox1->currentIndex();
        ComboBox1Change();
    });
}

void Tkurikoshi::applyFilter() {
    // Example: department 3 with zero rows hidden gives "B_ID=3 and FlgB=1 and 期首繰越<>0".
    QString f = QStringLiteral("B_ID=%1 and FlgB=1").arg(bumon());
    if (ZeroHide->isChecked()) f += QStringLiteral(" and 期首繰越<>0");
    AMkamokuTB.setFilter(f);
    // When called from opening() before open, only the filter is set; the grid is filled later.
    if (AMkamokuTB.isActive()) {
        AMkamokuTB.first();
        FixDBGrid1->refresh();
    }
    updateButtons();
}

void Tkurikoshi::ComboBox1Change() {
    // If posting fails, the shared department and the grid stay as they were.
    if (!FixDBGrid1->postEdits()) return;
    core::SharedState& st = dm_.state();
    // An empty list gives index -1, which is clamped to 0.
    const int i = std::max(0, ComboBox1->currentIndex());
    const int code = ComboBox1->itemData(i).toInt();
    // A total department asks for its members; cancelled, the grid stays as it was.
    if (!core::BumonChk(dm_, code, false, this)) return;
    st.CurBumonNo = code;
    st.CurBumonCode = QString::number(code);
    st.CurBumonMei = ComboBox1->itemText(i);
    // Only an input department that is not locked is editable; Labelbumon is shown for non-input
    // departments.
    const bool input = isInputDepartment(dm_.AAA(), code);
    writable_ = input && !locked_;
    FixDBGrid1->setReadOnly(!writable_);
    Labelbumon->setVisible(!input);
    applyFilter();
    // Showing a department is no command: empty balances are not made 0 by it.
    recalc(!input, false);
    // The user goes on typing amounts: the keys go to the balance column of the grid, not to the
    // department list that was just used.
    FixDBGrid1->setSelectedColumn(FixDBGrid1->columnOfField(QStringLiteral("期首繰越")));
    FixDBGrid1->setFocus();
}

void Tkurikoshi::recalc(bool takeMembers, bool tidyEmpty) {
    // On a locked screen the recalculation is skipped, but the grid and totals are still
    // refreshed. runRecalculation returning false leads to showLocked only when lockedSince finds
    // a lock taken since the screen opened.
    if (!FixDBGrid1->postEdits()) return;
    if (!locked_ &&
        !runRecalculation(
            dm_, takeMembers, [this] { return takeMemberOpeningBalances(dm_.AAA(), dm_.WWW(), bumon()); },
            [this, tidyEmpty] { RecalcOpeningTotals(dm_.AAA(), bumon(), tidyEmpty); }, this) &&
        lockedSince(dm_.AAA()))
        showLocked();
    // The refresh runs in every case, so the grid shows what is stored after the recalculation or
    // refusal.
    AMkamokuTB.refresh();
    AMkamokuTB.first();
    FixDBGrid1->refresh();
    showTotals();
}

void Tkurikoshi::showLocked() {
    // Told once, by the refusal: from now on the screen is what a locked opening shows.
    locked_ = true;
    writable_ = false;
    FixDBGrid1->setReadOnly(true);
    offerRecalc(Button1, true);
}

void Tkurikoshi::showTotals() {
    // Reset before summing, so a failed pass leaves nothing from the previous department.
    debit_ = credit_ = {};
    try {
        for (const QVariantList& r : dm_.AAA().rows(
                 QStringLiteral("SELECT FlgA, FlgC, 期首繰越 FROM Mkamoku WHERE B_ID = ? AND FlgB = 1"), {bumon()})) {
            // Only posting rows (FlgA "0") are counted, so level totals are not counted twice.
            // FlgC "0" adds to debit, "1" to credit, and any other value is skipped: posting rows
            // of 100 debit and 40 credit plus a level row of 140 give 100 and 40.
            if (chart::flagText(r.value(0)) != QLatin1String("0")) continue;
            const db::Currency v = db::Currency::fromDouble(r.value(2).toDouble());
            const QString side = chart::flagText(r.value(1));
            if (side == QLatin1String("0")) debit_ += v;
            else if (side == QLatin1String("1")) credit_ += v;
        }
    } catch (const db::MoneyOverflow& e) {
        // A total the currency cannot hold is not shown wrapped around.
        EditEx1->clear();
        EditEx2->clear();
        debit_ = credit_ = {};
        ui::Prompt::show(e.message(), this);
        return;
    }
    EditEx1->setText(money(debit_));
    EditEx2->setText(money(credit_));
}

bool Tkurikoshi::enterPressed() {
    // Enter is still reported as handled when posting fails; the cursor does not move.
    if (!FixDBGrid1->postEdits()) return true;
    const int row = AMkamokuTB.recNo();
    if (writable_) {
        try {
            // Level totals are recomputed after each entered amount; a failure is reported, but
            // the refresh and totals still follow.
            SumOpeningBalances(dm_.AAA(), bumon());
        } catch (const db::DbError& e) {
            ui::Prompt::error(recalcFailedMessage() + QLatin1Char('\n') + e.message(), this);
        }
        AMkamokuTB.refresh();
    }
    showTotals();
    // Moves one row down, clamped to recordCount: on the last of 12 rows, row + 1 = 13 becomes 12
    // and the cursor stays.
    AMkamokuTB.setRecNo(std::min(row + 1, AMkamokuTB.recordCount()));
    FixDBGrid1->refresh();
    return true;
}

void Tkurikoshi::updateButtons() {
    // A closed or empty dataset hides the button, as does a row without FlgD 1.
    const bool subs = AMkamokuTB.isActive() && !AMkamokuTB.isEmpty() &&
                      chart::flagValue(AMkamokuTB.field(QStringLiteral("FlgD")).value()) == 1;
    Button3->setVisible(subs);
}

// As an explicit command this uses the default tidyEmpty true, so empty balances become 0; member
// balances are taken when InputBumon is 0.
void Tkurikoshi::Button1Click() { recalc(dm_.state().InputBumon == 0); }

// Recalculates first so the print reads current totals, without turning empty balances into 0.
void Tkurikoshi::Button2Click() {
    recalc(dm_.state().InputBumon == 0, false);
    TkurikoshiPForm print(dm_, bumon(), this);
    print.exec();
}

void Tkurikoshi::Button3Click() {
    // Repeats updateButtons' test because a double click reaches here even while the button is
    // hidden.
    if (AMkamokuTB.isEmpty() || chart::flagValue(AMkamokuTB.field(QStringLiteral("FlgD")).value()) != 1) return;
    if (!FixDBGrid1->postEdits()) return;
    const QString code = AMkamokuTB.field(QStringLiteral("code")).asString();
    {
        Tkurikoshi2 subs(dm_.AAA(), bumon(), code, !writable_, this);
        subs.exec();
    }
    // Unless the screen is locked, the sub-account sum is carried into the account even when the
    // dialog was read-only.
    if (!locked_) {
        try {
            takeSubAccountSum(dm_.AAA(), bumon(), code);
        } catch (const db::DbError& e) {
            ui::Prompt::error(e.message(), this);
        }
    }
    AMkamokuTB.refresh();
    FixDBGrid1->refresh();
}

void Tkurikoshi::reject() {
    // Escape, 閉じる and the window's close: a typed balance is written, dropped or kept as the
    // clerk answers.
    if (!typed_.settle() || !FixDBGrid1->postEdits()) return;
    // Resets the choice to show all rows; through the toggled signal this reapplies the filter
    // before the final recalculation.
    ZeroShow->setChecked(true);
    recalc(dm_.state().InputBumon == 0, false);
    QDialog::reject();
}

// ---- Tkurikoshi2 ---------------------------------------------------------------------------------

Tkurikoshi2::Tkurikoshi2(db::Database& aaa, int bumon, const QString& kamokuCode, bool readOnly, QWidget* parent)
    : QDialog(parent), Table1(aaa) {
    setWindowTitle(QStringLiteral("補助科目の繰越金設定"));
    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new controls::TLibGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->AllowInsert = false;
    DBGrid1->AllowDelete = false;
    // Unlike the main grid, Enter here moves to the next row with no extra summing.
    DBGrid1->setEnterMode(controls::TLibGrid::EnterMode::NextRow);
    layout->addWidget(DBGrid1, 1);
    CloseButton = namedButton(this, "CloseButton", QStringLiteral("閉じる"));
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
    connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
    Table1.setTableName(QStringLiteral("Mhojokamoku"));
    Table1.setIndexFieldNames(QStringLiteral("B_ID;kamoku_CD;hojo_CD"));
    Table1.beforeInsert = [](db::Dataset&) { return false; };
    Table1.open();
    // Limits the rows to this department's sub-accounts of the one account.
    Table1.setRange({bumon, kamokuCode}, {bumon, kamokuCode});
    DBGrid1->setDataset(&Table1);
    DBGrid1->addColumn(QStringLiteral("hojo_CD"), QStringLiteral("コード番号"), 6).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("補助科目名"), {}, 24).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("期首繰越"), {}, 16, QStringLiteral("#,###"));
    // Read-only when the caller asks for it or the database refuses writes.
    DBGrid1->setReadOnly(readOnly || aaa.isReadOnly());
    DBGrid1->applyColumns();
    DBGrid1->setSelectedColumn(DBGrid1->columnOfField(QStringLiteral("期首繰越")));
    typed_.watch(DBGrid1);
    typed_.write = [this] { return DBGrid1->postEdits(); };
    resize(520, 400);
}

// Detaches the grid before the Table1 member is destroyed, as in Tkurikoshi.
Tkurikoshi2::~Tkurikoshi2() {
    if (DBGrid1) DBGrid1->setDataset(nullptr);
}

void Tkurikoshi2::reject() {
    // Unposted typing is settled and posted first; if either fails, the dialog stays open.
    if (!typed_.settle() || !DBGrid1->postEdits()) return;
    QDialog::reject();
}

}  // namespace pel::migration
