/*
 * Runs the chart-of-accounts dialog. Two datasets over the kamoku and kamoku2 tables each get a
 * grid on their own tab, and one navigator acts on whichever tab is current. The constructor only
 * builds widgets; the first show calls opening(), which restores the department-names option from
 * the Regist row, opens the tables and binds the grids. Actions that leave the grids first post
 * pending edits through postAll(), and the beforePost checks guard each row. Leaving goes through
 * reject() and closeChart(), which save the option and, unless the folder is a template or locked,
 * close the tables and push the chart, reopening them if the push fails.
 */
#include "masters/ui/Tkamoku.h"

#include "controls/GaugeView.h"
#include "controls/GridToExcel.h"
#include "controls/TLibGrid.h"
#include "core/dm/ScreenCaption.h"
#include "core/settings/Regist.h"
#include "core/settings/ui/U_head.h"
#include "core/startup/DataLock.h"
#include "core/tools/ui/CsvAsk.h"
#include "masters/chart/ChartFlags.h"
#include "masters/editor/ChartCsv.h"
#include "masters/editor/ChartLists.h"
#include "masters/editor/ChartPush.h"
#include "masters/editor/SubAccounts.h"
#include "masters/ui/ChartToolScreens.h"
#include "masters/ui/ScreenButton.h"
#include "masters/ui/THojokamoku.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/report/ui/Preview.h"
#include "platform/ui/Prompt.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace pel::masters {

namespace {

// Help topics are looked up through core::helpAddress. A topic with no address leaves its button
// disabled (see the end of build).
const QString kHelpTopic = QStringLiteral("勘定科目の設定");
const QString kChildCareTopic = QStringLiteral("認定こども園への対応");
// This Regist row in the program database holds the department-names option as parameter 2. It is
// read in opening() and written in closeChart().
constexpr int kRegistId = 151;

// An empty address is ignored rather than opened as an empty URL.
void openAddress(const QString& topic) {
    const QString address = core::helpAddress(topic);
    if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
}

}  // namespace

// Texts kept as static members so the checks and the buttons show one shared wording through
// ui::Prompt.
QString Tkamoku::subAccountRefusal() {
    return QStringLiteral("ここは入力科目ではありませんので、補助科目の設定は出来ません。");
}
QString Tkamoku::noLineNumberMessage() { return QStringLiteral("連番がありませんので確認してください。"); }
// Matches the 0..15 range that Table1.beforePost checks on FlgF.
QString Tkamoku::taxCodeRangeMessage() { return QStringLiteral("消費税は0から15までの数値で入力してください。"); }
// Shown by HiddenSpotDblClick just before the hidden buttons become visible.
QString Tkamoku::hiddenWarning() {
    return QStringLiteral("このボタンは、隠し機能です。万一このボタンが開いても絶対に実行しないでください。"
                          "入力した伝票・予算等が失われます。");
}

// Builds the lines for TaxMemo: a fixed list for method 0, a generated list for method 1, and an
// empty list for any other value, which makes opening() hide the memo.
QStringList Tkamoku::taxMemoLines(int taxMethod) {
    if (taxMethod == 0)
        return {QStringLiteral("【消費税区分】"), QStringLiteral("空白　消費税対象外の科目"), QStringLiteral("０　非課税科目"),
                QStringLiteral("１　課税科目"), QStringLiteral("２　課税個別対応科目"), QStringLiteral("３　使途特定の特定収入"),
                QStringLiteral("４　使途不特定の特定収入"), QStringLiteral("１１　課税科目8%"),
                QStringLiteral("１２　課税個別対応科目8%"), QStringLiteral("１３　使途特定の特定収入8%"),
                QStringLiteral("２１　(80%)課税科目"), QStringLiteral("２２　(80%)課税個別対応科目"),
                QStringLiteral("３１　(80%)課税科目8%"), QStringLiteral("３２　(80%)課税個別対応科目8%"),
                QStringLiteral("４１　(50%)課税科目"), QStringLiteral("４２　(50%)課税個別対応科目"),
                QStringLiteral("５１　(50%)課税科目8%"), QStringLiteral("５２　(50%)課税個別対応科目8%"),
                QStringLiteral("注意"), QStringLiteral("３，４，１３は"), QStringLiteral("課税仕入に係る特定収入"),
                QStringLiteral("課税仕入に係らないものは空白")};
    if (taxMethod == 1) {
        QStringList lines{QStringLiteral("【消費税区分】"), QStringLiteral("空白　消費税対象外の科目"),
                          QStringLiteral("０　非課税科目")};
        const int rates[] = {90, 80, 70, 60, 50, 40};
        for (int i = 0; i < 6; ++i)
            lines.append(QStringLiteral("%1　みなし仕入率%2％(8%)").arg(i + 1).arg(rates[i]));
        for (int i = 0; i < 6; ++i)
            lines.append(QStringLiteral("%1　みなし仕入率%2％(10%)").arg(i + 7).arg(rates[i]));
        return lines;
    }
    // Method 2, or any value other than 0 and 1, gets no memo.
    return {};
}

// Both datasets share the chart database. A read-only database forces locked mode, so the grids,
// the navigator's writing buttons, CSV input and the push on close all treat the chart as locked.
Tkamoku::Tkamoku(db::Database& chart, TkamokuContext context, QWidget* parent)
    : QDialog(parent), Table1(chart), Table2(chart), chart_(chart), ctx_(std::move(context)) {
    if (chart_.isReadOnly()) ctx_.locked = true;
    setWindowTitle(QStringLiteral("勘定科目の設定"));
    // Only widgets are created here; the tables are opened later, in opening(), on the first show.
    build();
}

// Table1 and Table2 are members and are destroyed before QDialog's destructor deletes the child
// grids. Detaching here stops the grids from holding pointers to datasets that are already gone.
Tkamoku::~Tkamoku() {
    if (DBGrid1) DBGrid1->setDataset(nullptr);
    if (DBGrid2) DBGrid2->setDataset(nullptr);
}

// Builds a one-row navigator. Its buttons act on activeTable(), so the same buttons move through
// kamoku or kamoku2 depending on the current tab.
QWidget* Tkamoku::buildNavigator() {
    auto* nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    // Creates each button through the shared button() helper, stores it in the given member
    // pointer and narrows it to 32 pixels.
    const auto add = [&](QPushButton*& b, const char* name, const QString& text, const QString& hint) {
        b = button(nav, name, text, hint);
        b->setMaximumWidth(32);
        row->addWidget(b);
    };
    add(NavFirst, "NavFirst", QStringLiteral("|◀"), QStringLiteral("先頭"));
    add(NavPrior, "NavPrior", QStringLiteral("◀"), QStringLiteral("前"));
    add(NavNext, "NavNext", QStringLiteral("▶"), QStringLiteral("次"));
    add(NavLast, "NavLast", QStringLiteral("▶|"), QStringLiteral("最後"));
    add(NavInsert, "NavInsert", QStringLiteral("+"), QStringLiteral("挿入"));
    add(NavDelete, "NavDelete", QStringLiteral("−"), QStringLiteral("削除"));
    add(NavEdit, "NavEdit", QStringLiteral("▲"), QStringLiteral("編集"));
    add(NavPost, "NavPost", QStringLiteral("✓"), QStringLiteral("保存"));
    add(NavCancel, "NavCancel", QStringLiteral("✕"), QStringLiteral("取消"));
    // Wraps a navigator action so that a db::DbError becomes an error prompt instead of escaping
    // the slot. Focus goes back to the active grid whether or not the action failed.
    const auto guarded = [this](const std::function<void(db::Dataset&)>& fn) {
        return [this, fn] {
            try {
                fn(activeTable());
            } catch (const db::DbError& e) {
                ui::Prompt::error(e.message(), this);
            }
            activeGrid()->setFocus();
        };
    };
    // Each move posts the grid's open edit first; if the post is refused, for example by
    // beforePost, the cursor does not move.
    connect(NavFirst, &QPushButton::clicked, this, guarded([this](db::Dataset& t) {
        if (activeGrid()->postEdits()) t.first();
    }));
    connect(NavPrior, &QPushButton::clicked, this, guarded([this](db::Dataset& t) {
        if (activeGrid()->postEdits()) t.prior();
    }));
    connect(NavNext, &QPushButton::clicked, this, guarded([this](db::Dataset& t) {
        if (activeGrid()->postEdits()) t.next();
    }));
    connect(NavLast, &QPushButton::clicked, this, guarded([this](db::Dataset& t) {
        if (activeGrid()->postEdits()) t.last();
    }));
    connect(NavInsert, &QPushButton::clicked, this, guarded([this](db::Dataset& t) {
        // Insert needs an unlocked chart and a successful post of the current edit.
        if (!ctx_.locked && activeGrid()->postEdits()) t.insert();
    }));
    connect(NavDelete, &QPushButton::clicked, this, guarded([this](db::Dataset& t) {
        // Delete does nothing when the chart is locked or the table is empty, and otherwise asks
        // for confirmation first.
        if (ctx_.locked || t.isEmpty()) return;
        if (ui::Prompt::yesNo(QStringLiteral("削除してもよろしいですか？"), this)) t.deleteRecord();
    }));
    connect(NavEdit, &QPushButton::clicked, this, guarded([this](db::Dataset& t) {
        if (!ctx_.locked && !t.isEmpty()) t.edit();
    }));
    // Post calls the grid directly, outside the guard, and ignores whether the post succeeded.
    connect(NavPost, &QPushButton::clicked, this, [this] { activeGrid()->postEdits(); });
    connect(NavCancel, &QPushButton::clicked, this, guarded([](db::Dataset& t) {
        // Cancel only reaches the dataset while a row is being edited or inserted; in Browse state
        // it does nothing.
        if (t.state() != db::Dataset::State::Browse) t.cancel();
    }));
    return nav;
}

// Lays out the top panel, the two tab pages and the side panel, wires the buttons and installs the
// beforePost checks. Nothing here opens or reads the tables; the colour rule reads rows only when
// cells are painted.
void Tkamoku::build() {
    auto* layout = new QVBoxLayout(this);

    TopPanel = new QFrame(this);
    TopPanel->setObjectName(QStringLiteral("TopPanel"));
    TopPanel->setFrameShape(QFrame::StyledPanel);
    auto* top = new QVBoxLayout(TopPanel);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(buildNavigator());
    Button1 = button(this, "Button1", QStringLiteral("科目印刷"));
    Button2 = button(this, "Button2", QStringLiteral("補助科目印刷"));
    Button8 = button(this, "Button8", QStringLiteral("チェック表印刷"));
    Button14 = button(this, "Button14", QStringLiteral("エクセル出力"));
    Panel8 = button(this, "Panel8", QStringLiteral("操作説明"));
    Panel4 = button(this, "Panel4", QStringLiteral("認定こども園への対応"));
    btnChenge = button(this, "btnChenge", QStringLiteral("科目コードの付替え"));
    CloseButton = button(this, "CloseButton", QStringLiteral("閉じる"));
    // The layout order differs from the creation order: btnChenge sits before the two help
    // buttons.
    for (QPushButton* b : {Button1, Button2, Button8, Button14, btnChenge, Panel8, Panel4, CloseButton})
        row1->addWidget(b);
    row1->addStretch(1);
    // The hidden spot: a blank at the right edge of the top panel.
    HiddenSpot = new QLabel(QStringLiteral("　　"), TopPanel);
    HiddenSpot->setObjectName(QStringLiteral("HiddenSpot"));
    // The label takes no clicks by itself. The dialog's eventFilter catches its double click.
    HiddenSpot->installEventFilter(this);
    row1->addWidget(HiddenSpot);
    top->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    auto* jumpLabel = new QLabel(QStringLiteral("資金収支科目へのコードジャンプ"), TopPanel);
    jumpLabel->setObjectName(QStringLiteral("Label2"));
    Button5 = button(this, "Button5", QStringLiteral("前方検索"));
    Button6 = button(this, "Button6", QStringLiteral("後方検索"));
    auto* hint = new QLabel(QStringLiteral("補助科目の設定は補助 = 1にして、ダブルクリック"), TopPanel);
    hint->setObjectName(QStringLiteral("Label1"));
    row2->addWidget(jumpLabel);
    row2->addWidget(Button5);
    row2->addWidget(Button6);
    row2->addSpacing(20);
    row2->addWidget(hint);
    row2->addStretch(1);
    top->addLayout(row2);

    // The work and CSV buttons start hidden and only HiddenSpotDblClick shows them; nothing hides
    // them again while the dialog stays open.
    HiddenButtons = new QWidget(TopPanel);
    HiddenButtons->setObjectName(QStringLiteral("HiddenButtons"));
    auto* row3 = new QHBoxLayout(HiddenButtons);
    row3->setContentsMargins(0, 0, 0, 0);
    BtnWork = button(HiddenButtons, "BtnWork", QStringLiteral("科目設定作業"));
    BtnCsvOut = button(HiddenButtons, "BtnCsvOut", QStringLiteral("ＣＳＶ出力"));
    BtnCsvIn = button(HiddenButtons, "BtnCsvIn", QStringLiteral("ＣＳＶ入力"));
    BtnHojoOut = button(HiddenButtons, "BtnHojoOut", QStringLiteral("補助科目出力"));
    BtnHojoIn = button(HiddenButtons, "BtnHojoIn", QStringLiteral("補助科目入力"));
    for (QPushButton* b : {BtnWork, BtnCsvOut, BtnCsvIn, BtnHojoOut, BtnHojoIn}) row3->addWidget(b);
    row3->addStretch(1);
    HiddenButtons->setVisible(false);
    top->addWidget(HiddenButtons);
    layout->addWidget(TopPanel);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* tab1 = new QWidget;
    auto* tab1Layout = new QHBoxLayout(tab1);
    DBGrid1 = new controls::TLibGrid(tab1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Both grids use the same Enter behaviour, set here and again for DBGrid2.
    DBGrid1->setEnterMode(controls::TLibGrid::EnterMode::NextColumnThenRow);
    tab1Layout->addWidget(DBGrid1, 1);

    auto* side = new QVBoxLayout;
    // Visibility of this panel is driven by updateHojoPanel() from the current account's FlgD.
    HojoPanel = new QGroupBox(tab1);
    HojoPanel->setObjectName(QStringLiteral("HojoPanel"));
    auto* hojo = new QVBoxLayout(HojoPanel);
    BtnHojo = button(HojoPanel, "BtnHojo", QStringLiteral("補助科目の設定"));
    auto* namesBox = new QGroupBox(QStringLiteral("部門別の名称"), HojoPanel);
    namesBox->setObjectName(QStringLiteral("RadioGroup1"));
    auto* namesRow = new QHBoxLayout(namesBox);
    NamesOwn = new QRadioButton(QStringLiteral("する"), namesBox);
    NamesOwn->setObjectName(QStringLiteral("NamesOwn"));
    NamesCommon = new QRadioButton(QStringLiteral("しない"), namesBox);
    NamesCommon->setObjectName(QStringLiteral("NamesCommon"));
    // しない is the default. opening() may switch it from the saved option, and departmentNames()
    // turns the pair into 0 or 1.
    NamesCommon->setChecked(true);
    namesRow->addWidget(NamesOwn);
    namesRow->addWidget(NamesCommon);
    BtnHojoName = button(HojoPanel, "BtnHojoName", QStringLiteral("部門別名称変更"));
    HojoNote = new QLabel(QStringLiteral("補助科目の設定の後で\n補助科目名は会計別の名称変更も可能です。"), HojoPanel);
    HojoNote->setObjectName(QStringLiteral("HojoNote"));
    hojo->addWidget(BtnHojo);
    hojo->addWidget(namesBox);
    hojo->addWidget(BtnHojoName);
    hojo->addWidget(HojoNote);
    side->addWidget(HojoPanel);
    Memo1 = new QLabel(QStringList{QStringLiteral("【小科目の設定】"), QStringLiteral("①　集計科目のFlgAを「1」にする。"),
                                   QStringLiteral("②　小科目に「1」をつける。"), QStringLiteral("【補助科目の設定】"),
                                   QStringLiteral("①　補助科目に「１」をつける。"),
                                   QStringLiteral("②　補助科目の設定ボタンを押す。")}
                           .join(QLatin1Char('\n')),
                       tab1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    side->addWidget(Memo1);
    // The text is filled in opening(), once ctx_.taxMethod has been applied.
    TaxMemo = new QLabel(tab1);
    TaxMemo->setObjectName(QStringLiteral("TaxMemo"));
    side->addWidget(TaxMemo);
    side->addStretch(1);
    tab1Layout->addLayout(side);
    PageControl1->addTab(tab1, QStringLiteral("勘定科目(B/S,P/L)"));

    auto* tab2 = new QWidget;
    auto* tab2Layout = new QVBoxLayout(tab2);
    DBGrid2 = new controls::TLibGrid(tab2);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setEnterMode(controls::TLibGrid::EnterMode::NextColumnThenRow);
    tab2Layout->addWidget(DBGrid2);
    // Each grid writes its row as it is posted: an open cell is the typed work a way out asks about.
    typed_.watch(DBGrid1);
    typed_.watch(DBGrid2);
    typed_.write = [this] { return postAll(); };
    PageControl1->addTab(tab2, QStringLiteral("資金収支の科目(C/F)"));
    layout->addWidget(PageControl1, 1);

    // Accounts with sub-accounts in red, the rows of roles 11 and 920 in blue (blue wins).
    const auto ink = [](const controls::GridRow& r, const controls::GridColumn&, controls::CellParams& p) {
        // A row with FlgG 920 and FlgD 1 ends blue, because the red test sits only in the else
        // branch. A row matching neither keeps the default colour.
        const int g = r.asInteger(QStringLiteral("FlgG"));
        if (g == 11 || g == 920) p.foreground = Qt::blue;
        else if (r.asInteger(QStringLiteral("FlgD")) == 1) p.foreground = Qt::red;
    };
    DBGrid1->OnGetCellParams = ink;
    DBGrid2->OnGetCellParams = ink;

    // The help buttons are enabled only if their address exists when the dialog is built.
    Panel8->setEnabled(!core::helpAddress(kHelpTopic).isEmpty());
    Panel4->setEnabled(!core::helpAddress(kChildCareTopic).isEmpty());
    connect(Panel8, &QPushButton::clicked, this, [] { openAddress(kHelpTopic); });
    connect(Panel4, &QPushButton::clicked, this, [] { openAddress(kChildCareTopic); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Button5 searches with forward = false and Button6 with forward = true.
    connect(Button5, &QPushButton::clicked, this, [this] { jumpToFundLine(false); });
    connect(Button6, &QPushButton::clicked, this, [this] { jumpToFundLine(true); });
    connect(Button8, &QPushButton::clicked, this, [this] { Button8Click(); });
    // The export always takes the grid of the current tab.
    connect(Button14, &QPushButton::clicked, this, [this] { controls::GridToExcel(activeGrid()); });
    connect(btnChenge, &QPushButton::clicked, this, [this] { btnChengeClick(); });
    // Close uses reject(), the same path Qt uses for Escape and the title-bar close, so every way
    // out goes through closeChart().
    connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(BtnHojo, &QPushButton::clicked, this, [this] { BtnHojoClick(); });
    connect(BtnHojoName, &QPushButton::clicked, this, [this] { BtnHojoNameClick(); });
    // toggled fires both when NamesOwn is checked and when it is unchecked, so this one connection
    // also covers choosing NamesCommon.
    connect(NamesOwn, &QRadioButton::toggled, this, [this] { updateHojoPanel(); });
    connect(BtnWork, &QPushButton::clicked, this, [this] { BtnWorkClick(); });
    connect(BtnCsvOut, &QPushButton::clicked, this, [this] { BtnCsvOutClick(); });
    connect(BtnCsvIn, &QPushButton::clicked, this, [this] { BtnCsvInClick(); });
    connect(BtnHojoOut, &QPushButton::clicked, this, [this] { BtnHojoOutClick(); });
    connect(BtnHojoIn, &QPushButton::clicked, this, [this] { BtnHojoInClick(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    // Scrolling and data changes refresh the panel so it follows the FlgD of the current account.
    connect(&Table1, &db::Dataset::afterScroll, this, [this] { updateHojoPanel(); });
    connect(&Table1, &db::Dataset::dataChanged, this, [this] { updateHojoPanel(); });

    // Values the tables must not take.
    Table1.beforePost = [this](db::Dataset& t) {
        const QString code = t.field(QStringLiteral("code")).asString();
        if (!chart::isAccountCode(code)) {
            ui::Prompt::show(chart::accountCodeMessage(), this);
            return false;
        }
        const db::Field& tax = t.field(QStringLiteral("FlgF"));
        if (!tax.isNull() && (tax.asInteger() < 0 || tax.asInteger() > 15)) {
            ui::Prompt::show(taxCodeRangeMessage(), this);
            return false;
        }
        return true;
    };
    // Table2 needs a line number (SNo). Its code may be empty, an account code or a special fund
    // code.
    Table2.beforePost = [this](db::Dataset& t) {
        if (t.field(QStringLiteral("SNo")).isNull()) {
            ui::Prompt::show(noLineNumberMessage(), this);
            return false;
        }
        const QString code = t.field(QStringLiteral("code")).asString();
        if (!code.isEmpty() && !chart::isAccountCode(code) && !chart::isSpecialFundCode(code)) {
            ui::Prompt::show(chart::accountCodeMessage(), this);
            return false;
        }
        return true;
    };
    resize(1100, 720);
}

// The work is deferred to the first show, so a dialog that is built but never shown opens no
// table. opened_ makes later shows do nothing.
void Tkamoku::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!opened_) {
        opened_ = true;
        opening();
    }
}

void Tkamoku::opening() {
    // The option is restored only when a program database is given and the folder is not a
    // template. A null or non-zero P(2) selects しない and zero selects する, matching what
    // departmentNames() writes back.
    if (ctx_.hm && !ctx_.templateMode) {
        try {
            const core::RegistRow row = core::readRegist(*ctx_.hm, kRegistId);
            if (row.exists) {
                const QVariant p2 = row.P(2);
                (p2.isNull() || p2.toInt() != 0 ? NamesCommon : NamesOwn)->setChecked(true);
            }
        } catch (const db::DbError&) {
            // No saved options: the screen's default stays.
        }
    }
    setWindowTitle(core::screenCaption(QStringLiteral("勘定科目設定"), ctx_.folder));
    // Table1 is ordered by code and Table2 by SNo. The navigator and the fund-line jump move
    // through the rows in these orders.
    Table1.setTableName(QStringLiteral("kamoku"));
    Table1.setIndexFieldNames(QStringLiteral("code"));
    Table1.open();
    Table2.setTableName(QStringLiteral("kamoku2"));
    Table2.setIndexFieldNames(QStringLiteral("SNo"));
    Table2.open();
    // bindGrids runs only after both tables are open. closeChart repeats the same order when it
    // reopens them after a failed push.
    bindGrids();
    const QStringList memo = taxMemoLines(ctx_.taxMethod);
    TaxMemo->setText(memo.join(QLatin1Char('\n')));
    // The memo is hidden when the tax method yields no lines.
    TaxMemo->setVisible(!memo.isEmpty());
    btnChenge->setEnabled(!ctx_.locked);
    // A locked year shows the chart only: the navigator's writing buttons go with the grid's typing.
    for (QPushButton* b : {NavInsert, NavDelete, NavEdit, NavPost}) b->setEnabled(!ctx_.locked);
    // Both tables are moved to their first rows before updateHojoPanel(), so the panel reflects
    // the first account.
    Table1.first();
    Table2.first();
    updateHojoPanel();
}

// Attaches each grid to its table and rebuilds its column list; it can run again after the tables
// are reopened because it clears the columns first. DBGrid2 has no FlgD or FlgF column. Both grids
// become read-only when the chart is locked.
void Tkamoku::bindGrids() {
    DBGrid1->setDataset(&Table1);
    DBGrid1->clearColumns();
    DBGrid1->addColumn(QStringLiteral("code"), QStringLiteral("科目ｺｰﾄﾞ"), 7);
    DBGrid1->addColumn(QStringLiteral("科目名"), {}, 30);
    for (const char* f : {"FlgA", "FlgB", "FlgC"}) DBGrid1->addColumn(QString::fromLatin1(f), {}, 4);
    DBGrid1->addColumn(QStringLiteral("FlgE"), QStringLiteral("小科目"), 5);
    DBGrid1->addColumn(QStringLiteral("FlgD"), QStringLiteral("補助科目"), 5);
    DBGrid1->addColumn(QStringLiteral("FlgG"), {}, 5);
    DBGrid1->addColumn(QStringLiteral("FlgH"), {}, 5);
    DBGrid1->addColumn(QStringLiteral("FlgF"), QStringLiteral("消費税"), 5);
    DBGrid1->setReadOnly(ctx_.locked);
    DBGrid1->applyColumns();

    DBGrid2->setDataset(&Table2);
    DBGrid2->clearColumns();
    DBGrid2->addColumn(QStringLiteral("SNo"), QStringLiteral("連番"), 6);
    DBGrid2->addColumn(QStringLiteral("code"), QStringLiteral("科目ｺｰﾄﾞ"), 7);
    DBGrid2->addColumn(QStringLiteral("科目名"), {}, 30);
    for (const char* f : {"FlgA", "FlgB", "FlgC"}) DBGrid2->addColumn(QString::fromLatin1(f), {}, 4);
    DBGrid2->addColumn(QStringLiteral("FlgE"), QStringLiteral("小科目"), 5);
    DBGrid2->addColumn(QStringLiteral("FlgG"), {}, 5);
    DBGrid2->addColumn(QStringLiteral("FlgH"), {}, 5);
    DBGrid2->setReadOnly(ctx_.locked);
    DBGrid2->applyColumns();
}

// Rereads both tables and repaints the grids after a tool screen or a CSV read has changed the
// data behind them.
void Tkamoku::refreshGrids() {
    Table1.refresh();
    Table2.refresh();
    DBGrid1->refresh();
    DBGrid2->refresh();
    updateHojoPanel();
}

// する maps to 0 and しない to 1. The same value is saved to the Regist row and cast to
// chart::DepartmentNames for the push.
int Tkamoku::departmentNames() const { return NamesOwn->isChecked() ? 0 : 1; }

// Shows the sub-account panel only outside template mode and only when the current kamoku row has
// FlgD 1; a closed or empty table hides it. The names button and note follow the する choice
// regardless of the row.
void Tkamoku::updateHojoPanel() {
    bool withSubs = false;
    if (Table1.isActive() && !Table1.isEmpty()) withSubs = Table1.field(QStringLiteral("FlgD")).asInteger() == 1;
    HojoPanel->setVisible(!ctx_.templateMode && withSubs);
    const bool own = NamesOwn->isChecked();
    BtnHojoName->setVisible(own);
    HojoNote->setVisible(own);
}

// Tab index 1 is the kamoku2 page; any other index, including 0, picks kamoku.
db::Dataset& Tkamoku::activeTable() { return PageControl1->currentIndex() == 1 ? Table2 : Table1; }
controls::TLibGrid* Tkamoku::activeGrid() { return PageControl1->currentIndex() == 1 ? DBGrid2 : DBGrid1; }

// DBGrid1 is posted first. If that fails, && skips DBGrid2 and the caller gets false.
bool Tkamoku::postAll() { return DBGrid1->postEdits() && DBGrid2->postEdits(); }

// Returns true after telling the user when the chart is locked, so callers can stop in one
// condition.
bool Tkamoku::refuseWhenLocked(const QString& table) {
    if (!ctx_.locked) return false;
    ui::Prompt::show(core::lockedMessage(table), this);
    return true;
}

// ---- sub-accounts ------------------------------------------------------------------------------

void Tkamoku::DBGrid1DblClick() {
    // A double click acts only on a row with FlgA 0. A non-zero FlgA shows the refusal; FlgD other
    // than 1 does nothing. Template mode is checked later, inside BtnHojoClick.
    if (Table1.isEmpty() || !DBGrid1->postEdits()) return;
    if (Table1.field(QStringLiteral("FlgA")).asInteger() != 0) {
        ui::Prompt::show(subAccountRefusal(), this);
        return;
    }
    if (Table1.field(QStringLiteral("FlgD")).asInteger() == 1) BtnHojoClick();
}

void Tkamoku::BtnHojoClick() {
    // The sub-accounts open over the chart: a typed cell passes the guard first.
    if (ctx_.templateMode || Table1.isEmpty() || !typed_.settle() || !DBGrid1->postEdits()) return;
    if (Table1.field(QStringLiteral("FlgA")).asInteger() != 0) {
        ui::Prompt::show(subAccountRefusal(), this);
        return;
    }
    // The sub-account screen gets the current row's code and FlgH plus the locked flag. It runs
    // modally, so Table1 stays on this row until it closes.
    THojokamoku screen(chart_, Table1.field(QStringLiteral("code")).asString(),
                       Table1.field(QStringLiteral("FlgH")).asInteger(), ctx_.locked, this);
    screen.exec();
}

void Tkamoku::BtnHojoNameClick() {
    if (ctx_.templateMode || Table1.isEmpty() || !typed_.settle() || !DBGrid1->postEdits()) return;
    // When unlocked, the department sub-accounts are completed for ctx_.bumonCount before the
    // names screen opens, and a failure stops here. When locked, the screen still opens without
    // that write.
    if (!ctx_.locked) {
        try {
            chart::completeDepartmentSubAccounts(chart_, ctx_.bumonCount);
        } catch (const db::DbError& e) {
            ui::Prompt::error(e.message(), this);
            return;
        }
    }
    // The callback is optional; without it the button only does the completion step.
    if (ctx_.openDepartmentNames) ctx_.openDepartmentNames(Table1.field(QStringLiteral("code")).asString(), this);
}

// ---- fund-line jump ----------------------------------------------------------------------------

void Tkamoku::jumpToFundLine(bool forward) {
    // Needs rows in both tables and both grids posted. The SNo/code pairs are read straight from
    // the database in SNo order, and each line whose code equals the current account's code is
    // marked.
    if (Table1.isEmpty() || Table2.isEmpty() || !postAll()) return;
    const QString code = Table1.field(QStringLiteral("code")).asString();
    QList<int> lines;  // line numbers in order, and which carry the code
    QList<bool> match;
    for (const QVariantList& r : chart_.rows(QStringLiteral("SELECT SNo, code FROM kamoku2 ORDER BY SNo"))) {
        lines.append(r.value(0).toInt());
        match.append(r.value(1).toString() == code);
    }
    // From the accounts tab the start lies just outside the list, and the page switches to the
    // fund lines even if nothing matches. From the fund tab the start is the current SNo's
    // position; an SNo absent from the query stops the search.
    int from;  // the line the search starts after
    if (PageControl1->currentIndex() == 0) {
        // From the accounts the search starts outside the list, so that the first (last) line is
        // examined too: an account whose line is the very first one is found.
        from = forward ? -1 : int(lines.size());
        PageControl1->setCurrentIndex(1);
    } else {
        from = int(lines.indexOf(Table2.field(QStringLiteral("SNo")).asInteger()));
        if (from < 0) return;
    }
    for (int i = forward ? from + 1 : from - 1; i >= 0 && i < lines.size(); i += forward ? 1 : -1) {
        if (!match[i]) continue;
        Table2.locate(QStringLiteral("SNo"), {lines[i]});
        DBGrid2->setFocus();
        return;
    }
}

// ---- prints --------------------------------------------------------------------------------------

void Tkamoku::showList(int list) {
    // Posts the grids and prepares the chosen list's document, then shows it in a modal preview.
    // The link check is skipped without a work database.
    const auto kind = static_cast<chart::ChartList>(list);
    if (!postAll()) return;
    if (kind == chart::ChartList::LinkCheck && !ctx_.work) return;
    QPushButton* trigger = kind == chart::ChartList::SubAccounts ? Button2
                           : kind == chart::ChartList::LinkCheck ? Button8
                                                                  : Button1;
    report::Document doc;
    QString error;
    // Without a work folder the chart database is passed as the work database; the link check
    // never reaches this point in that case.
    db::Database& work = ctx_.work ? *ctx_.work : chart_;
    if (!chart::prepareChartList(kind, chart_, work, doc, &error)) {
        ui::Prompt::show(error, this);
        return;
    }
    // The button that started the print stays disabled while the modal preview is open. The
    // preview's scope ends before the button is enabled again.
    trigger->setEnabled(false);
    {
        report::Preview preview(doc, chart::templateName(kind), this);
        preview.exec();
    }
    trigger->setEnabled(true);
    // Afterwards the process's current folder is set back to programDir, when one is given.
    if (!ctx_.programDir.isEmpty()) QDir::setCurrent(ctx_.programDir);
}

void Tkamoku::Button1Click() {
    // The accounts print follows the current tab: the fund-line list on tab 1, the account list
    // otherwise.
    showList(int(PageControl1->currentIndex() == 1 ? chart::ChartList::FundLines : chart::ChartList::Accounts));
}
void Tkamoku::Button2Click() { showList(int(chart::ChartList::SubAccounts)); }
void Tkamoku::Button8Click() { showList(int(chart::ChartList::LinkCheck)); }

// ---- tools and the hidden buttons ----------------------------------------------------------------

void Tkamoku::btnChengeClick() {
    // Both tool screens run modally on the same database after the grids are posted. The grids are
    // refreshed afterwards so rows the tool changed show up.
    if (!postAll()) return;
    Tkamoku_codeCNV screen(chart_, ctx_.work, ctx_.locked, this);
    screen.exec();
    refreshGrids();
}

void Tkamoku::BtnWorkClick() {
    if (!postAll()) return;
    Tkamoku_Work screen(chart_, ctx_.work, ctx_.locked, this);
    screen.exec();
    refreshGrids();
}

// Only a double click on the hidden spot is consumed; every other event goes to the base filter.
bool Tkamoku::eventFilter(QObject* watched, QEvent* e) {
    if (watched == HiddenSpot && e->type() == QEvent::MouseButtonDblClick) {
        HiddenSpotDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void Tkamoku::HiddenSpotDblClick() {
    ui::Prompt::show(hiddenWarning(), this);
    // The warning is shown before the buttons appear, and the buttons appear once it returns.
    HiddenButtons->setVisible(true);
}

// Shows the target folder, then writes each table's CSV into ctx_.folder. writeCsvAsking hands the
// writer an overwrite flag, and the first error stops the remaining tables.
void Tkamoku::writeCsv(const QStringList& tables) {
    if (!postAll()) return;
    ui::Prompt::show(ctx_.folder, this);
    for (const QString& t : tables) {
        const core::CsvWriteResult r = core::writeCsvAsking(
            [&](bool overwrite) { return chart::writeChartCsv(chart_, ctx_.folder, t, overwrite); }, this);
        if (!r.error.isEmpty()) {
            ui::Prompt::error(r.error, this);
            return;
        }
    }
}

void Tkamoku::readCsv(const QStringList& tables) {
    // tables.first() needs a non-empty list, which every caller here passes. A locked chart is
    // refused with a message naming that first table.
    if (refuseWhenLocked(tables.first()) || !postAll()) return;
    // Messages collected during the read are shown both after success and before a failure's
    // error.
    ui::Messages shown;  // shown as they came, before a failure's error
    try {
        chart::readChartCsv(chart_, ctx_.folder, tables, shown);
        ui::tell(shown, this);
    } catch (const db::DbError& e) {
        ui::tell(shown, this);
        ui::Prompt::error(e.message(), this);
    }
    // The grids are refreshed even after a failure, so they show whatever the read left in the
    // tables.
    refreshGrids();
}

void Tkamoku::BtnCsvOutClick() { writeCsv({QStringLiteral("kamoku"), QStringLiteral("kamoku2")}); }
void Tkamoku::BtnCsvInClick() {
    readCsv({QStringLiteral("kamoku"), QStringLiteral("kamoku2"), QStringLiteral("hojokamoku")});
}
void Tkamoku::BtnHojoOutClick() { writeCsv({QStringLiteral("hojokamoku")}); }
void Tkamoku::BtnHojoInClick() { readCsv({QStringLiteral("hojokamoku")}); }

// ---- close -----------------------------------------------------------------------------------------

bool Tkamoku::closeChart() {
    // A refused settle or post keeps the dialog open. The option is then saved, even for a locked
    // folder, before the template/locked exit.
    if (!typed_.settle() || !postAll()) return false;
    if (ctx_.hm && !ctx_.templateMode) {
        try {
            core::writeRegist(*ctx_.hm, kRegistId, {{2, departmentNames()}});
        } catch (const db::DbError&) {
            // The option is only a convenience; the chart does not depend on it.
        }
    }
    // Template and locked folders close here, without closing the tables or pushing.
    if (ctx_.templateMode || ctx_.locked) return true;

    // The grids let go of their tables while every copy is written.
    DBGrid1->setDataset(nullptr);
    DBGrid2->setDataset(nullptr);
    // The tables are closed, not only detached, for the push. On failure they are reopened and
    // rebound, and false keeps the dialog open so the user can try again.
    Table1.close();
    Table2.close();
    try {
        chart::PushChartToDepartments(chart_, static_cast<chart::DepartmentNames>(departmentNames()),
                                      &controls::gaugeView());
    } catch (const db::DbError& e) {
        ui::Prompt::error(chart::pushFailedMessage() + QLatin1Char('\n') + e.message(), this);
        Table1.open();
        Table2.open();
        bindGrids();
        updateHojoPanel();
        return false;
    }
    // The work-copy refresh runs only after a successful push. Its error is shown, but the close
    // still goes ahead.
    if (ctx_.refreshWorkCopy) {
        try {
            ctx_.refreshWorkCopy();
        } catch (const db::DbError& e) {
            ui::Prompt::error(e.message(), this);
        }
    }
    return true;
}

void Tkamoku::reject() {
    // closing_ makes a reject that arrives while closeChart is still running return at once
    // instead of pushing twice. The dialog only closes when closeChart returns true.
    if (closing_) return;
    closing_ = true;
    const bool done = closeChart();
    closing_ = false;
    if (done) QDialog::reject();
}

}  // namespace pel::masters
