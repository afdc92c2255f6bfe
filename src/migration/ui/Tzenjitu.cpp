/*
 * Builds the 前年度事業活動実績 screen, where one department's prior-year actuals are typed into Mkamoku.
 * As in 繰越金設定, the first show runs opening(), which opens the filtered dataset, adds the columns
 * and loads the department through DBLookupComboBox1CloseUp. A department is switched only through
 * SelectZenjituBumon, which checks it, stores it as current, reapplies the filter and
 * recalculates. Before switching departments, toggling zero rows or closing, typed_ settles
 * unposted typing, and recalc posts the grid before running the shared recalculation.
 */
#include "migration/ui/DepartmentBar.h"
#include "migration/ui/Tzenjitu.h"

#include "controls/GridToExcel.h"
#include "controls/KeyAccess.h"
#include "controls/TLibGrid.h"
#include "core/deptsel/ui/BumonChkDM.h"
#include "core/dm/DM.h"
#include "core/dm/ScreenCaption.h"
#include "core/print/ui/ShowWithHead.h"
#include "engine/Calc5.h"
#include "masters/chart/ChartFlags.h"
#include "migration/opening/LevelRows.h"
#include "migration/opening/PriorActuals.h"
#include "platform/db/Database.h"
#include "platform/report/DbSource.h"
#include "platform/report/Report.h"
#include "platform/ui/Prompt.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pel::migration {

Tzenjitu::Tzenjitu(core::TDM& dm, bool locked, QWidget* parent)
    : QDialog(parent), Table1(dm.AAA()), dm_(dm), locked_(locked || dm.AAA().isReadOnly()) {
    setWindowTitle(QStringLiteral("前年度事業活動実績"));
    auto* layout = new QVBoxLayout(this);
    const DepartmentBar bar = makeDepartmentBar(this, "DBLookupComboBox1", 20, QStringLiteral("0円表示(印刷)"));
    DBLookupComboBox1 = bar.combo;
    Labelbumon = bar.label;
    ZeroShow = bar.show;
    ZeroHide = bar.hide;
    layout->addLayout(bar.row);

    // Only 事業活動 is offered in this edition; the two 就労支援 tabs are not shown.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* tab = new QWidget;
    auto* tabLayout = new QVBoxLayout(tab);
    LibXGrid1 = new controls::TLibGrid(tab);
    LibXGrid1->setObjectName(QStringLiteral("LibXGrid1"));
    LibXGrid1->AllowInsert = false;
    LibXGrid1->AllowDelete = false;
    // Enter moves to the next row; level sums are rebuilt only by recalc.
    LibXGrid1->setEnterMode(controls::TLibGrid::EnterMode::NextRow);
    tabLayout->addWidget(LibXGrid1);
    PageControl1->addTab(tab, QStringLiteral("事業活動"));
    layout->addWidget(PageControl1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(makeNavigator(this, Table1, LibXGrid1));
    Button3 = namedButton(this, "Button3", QStringLiteral("再計算"));
    Button2 = namedButton(this, "Button2", QStringLiteral("印　　刷"));
    Button5 = namedButton(this, "Button5", QStringLiteral("エクセル"));
    BitBtn1 = namedButton(this, "BitBtn1", QStringLiteral("閉じる"));
    for (QPushButton* b : {Button3, Button2, Button5, BitBtn1}) buttons->addWidget(b);
    layout->addLayout(buttons);
    // A year known to be locked (or read-only): 再計算 would write it, and is not offered.
    offerRecalc(Button3, locked_);

    connect(Button3, &QPushButton::clicked, this, [this] { DBLookupComboBox1CloseUp(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { controls::GridToExcel(LibXGrid1); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { reject(); });
    // Showing or hiding the zero rows reloads the grid: a typed actual passes the guard first
    // (キャンセル keeps the choice as it was).
    connect(ZeroHide, &QRadioButton::toggled, this, [this](bool hide) {
        if (!typed_.settle()) {
            // Both buttons are blocked so that restoring the choice fires no second toggle.
            const QSignalBlocker block(ZeroHide), block2(ZeroShow);
            (hide ? ZeroShow : ZeroHide)->setChecked(true);
            return;
        }
        applyFilter();
    });

    Table1.beforeInsert = [](db::Dataset&) { return false; };
    // Non-posting rows are coloured blue, except those with FlgG 112 or 132.
    LibXGrid1->OnGetCellParams = [](const controls::GridRow& r, const controls::GridColumn&, controls::CellParams& p) {
        const QString g = chart::flagText(r.value(QStringLiteral("FlgG")));
        if (chart::flagText(r.value(QStringLiteral("FlgA"))) != QLatin1String("0") && g != QLatin1String("112") &&
            g != QLatin1String("132")) {
            p.foreground = Qt::blue;
            p.background = QColor(193, 222, 253);
        }
    };
    // Only posting rows (FlgA "0") on a writable screen are editable, and not those with FlgG
    // "110" or FlgE "10".
    LibXGrid1->RowReadOnly = [this](const controls::GridRow& r) {
        return !writable_ || chart::flagText(r.value(QStringLiteral("FlgA"))) != QLatin1String("0") ||
               chart::flagText(r.value(QStringLiteral("FlgG"))) == QLatin1String("110") ||
               chart::flagText(r.value(QStringLiteral("FlgE"))) == QLatin1String("10");
    };
    typed_.watch(LibXGrid1);
    typed_.write = [this] { return LibXGrid1->postEdits(); };
    resize(900, 680);
}

Tzenjitu::~Tzenjitu() {
    // Detaches the grid before the Table1 member is destroyed, ahead of the QDialog base.
    if (LibXGrid1) LibXGrid1->setDataset(nullptr);
}

int Tzenjitu::bumon() const { return dm_.state().CurBumonCode.toInt(); }

void Tzenjitu::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!opened_) {
        opened_ = true;
        opening();
    }
}

void Tzenjitu::opening() {
    core::SharedState& st = dm_.state();
    // The list is positioned on CurBumonNo, the number the cancel path looks up again.
    fillDepartments(DBLookupComboBox1, dm_.AAA(), st.CurBumonNo);
    Table1.setTableName(QStringLiteral("Mkamoku"));
    Table1.setIndexFieldNames(QStringLiteral("B_ID;code"));
    // Filtered before open, so the first read already holds only this department's rows.
    Table1.setFiltered(true);
    applyFilter();
    Table1.open();
    setWindowTitle(core::screenCaption(QStringLiteral("前年度実績"), st.DataPathName));
    LibXGrid1->setDataset(&Table1);
    LibXGrid1->addColumn(QStringLiteral("code"), {}, 7).readOnly = true;
    LibXGrid1->addColumn(QStringLiteral("科目名"), {}, 30).readOnly = true;
    LibXGrid1->addColumn(QStringLiteral("前年実績"), QStringLiteral("前年度実績"), 16, QStringLiteral("#,#"));
    LibXGrid1->applyColumns();
    LibXGrid1->setSelectedColumn(LibXGrid1->columnOfField(QStringLiteral("前年実績")));
    LibXGrid1->setFocus();
    // The first load runs before the activation handler is connected, so filling the list triggers
    // no guard.
    DBLookupComboBox1CloseUp();
    // Another department reloads the grid: only a deliberate choice, and a typed actual first
    // passes the guard (キャンセル keeps the department shown).
    controls::chooseDeliberately(DBLookupComboBox1);
    // activated fires only on a user's choice, not on setCurrentIndex, so restoring the row does
    // not loop.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this] {
        if (!typed_.settle()) {
            // Puts back the row of the department last stored; findData gives -1 if that number is
            // not in the list.
            DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(dm_.state().CurBumonNo));
            return;
        }
        DBLookupComboBox1CloseUp();
    });
}

void Tzenjitu::applyFilter() {
    // Example: department 3 gives "B_ID=3 and " followed by APIndex as it stands, and hiding zero
    // rows adds the quoted 前年実績 test.
    QString f = QStringLiteral("B_ID=%1 and %2").arg(bumon()).arg(APIndex);
    if (ZeroHide->isChecked()) f += QStringLiteral(" and \"前年実績\"<>0");
    Table1.setFilter(f);
    if (Table1.isActive()) {
        Table1.first();
        LibXGrid1->refresh();
    }
}

void Tzenjitu::DBLookupComboBox1CloseUp() {
    if (!LibXGrid1->postEdits()) return;
    const int i = std::max(0, DBLookupComboBox1->currentIndex());
    const int code = DBLookupComboBox1->itemData(i).toInt();
    // A refused selection leaves the earlier writable_ state and label untouched.
    if (!SelectZenjituBumon(code, DBLookupComboBox1->itemText(i))) return;
    const bool input = isInputDepartment(dm_.AAA(), code);
    writable_ = input && !locked_;
    LibXGrid1->setReadOnly(!writable_);
    Labelbumon->setVisible(!input);
}

bool Tzenjitu::SelectZenjituBumon(int code, const QString& name) {
    // A cancelled department check shows 計算は中止されました and leaves the current department as it was.
    if (!core::BumonChk(dm_, code, false, this)) {
        ui::Prompt::show(QStringLiteral("計算は中止されました。"), this);
        return false;
    }
    core::SharedState& st = dm_.state();
    st.CurBumonNo = code;
    st.CurBumonCode = QString::number(code);
    st.CurBumonMei = name;
    applyFilter();
    // Member actuals are taken when InputBumon is 0.
    recalc(st.InputBumon == 0);
    return true;
}

void Tzenjitu::recalc(bool takeMembers) {
    if (!LibXGrid1->postEdits()) return;
    // A locked screen skips the write but still refreshes; a refusal leads to showLocked only when
    // lockedSince finds a lock taken since opening.
    if (!locked_ &&
        !runRecalculation(
            dm_, takeMembers, [this] { return takeMemberPriorActuals(dm_.AAA(), dm_.WWW(), bumon()); },
            [this] { SumPriorActualsUp(dm_.AAA(), bumon()); }, this) &&
        lockedSince(dm_.AAA()))
        showLocked();
    Table1.refresh();
    Table1.first();
    LibXGrid1->refresh();
}

void Tzenjitu::showLocked() {
    // Told once, by the refusal: from now on the screen is what a locked opening shows.
    locked_ = true;
    writable_ = false;
    LibXGrid1->setReadOnly(true);
    offerRecalc(Button3, true);
}

void Tzenjitu::Button2Click() {
    // Recalculates without taking member actuals, so the print reads current sums.
    recalc(false);
    report::Report r;
    QString error;
    if (!r.loadNamed(QStringLiteral("zenjitu_frxReport1"), &error)) {
        ui::Prompt::error(error, this);
        return;
    }
    // The print shows the rows the screen shows.
    report::QuerySource rows(dm_.AAA(), QString());
    // Uses the screen's own filter and order, so zero-hidden rows are left out of the print as
    // well.
    rows.setTable(QStringLiteral("Mkamoku"), Table1.filter(), QStringLiteral("B_ID;code"));
    r.setDataSource(QStringLiteral("frxDBDataset1"), &rows);
    r.setText(QStringLiteral("kijitu"), priorYearOpeningText(dm_.state().KisyuDate));
    r.setText(QStringLiteral("bumonmei"), dm_.state().CurBumonMei);
    core::print::ShowWithHead(r, &rows, this);
    // Printing may move the shared cursor, so the grid goes back to the first row.
    Table1.first();
}

void Tzenjitu::reject() {
    // Escape, 閉じる and the window's close: a typed actual is written, dropped or kept as the
    // clerk answers.
    if (!typed_.settle() || !LibXGrid1->postEdits()) return;
    // The closing recalculation does not take member actuals.
    recalc(false);
    QDialog::reject();
}

}  // namespace pel::migration
