// Layout of the main form: heading, three tabs of command buttons, the department list.
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/U_main.h"
#include "controls/FocusNav.h"
#include "controls/TLibXGrid.h"
#include "core/startup/InstallSettings.h"
#include "platform/shell/Shell.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pel::core {
namespace {

// Every menu button gets the same minimum size and a bold 11-point font. Its object name is the
// command id, which is also its key in buttons_.
QPushButton* makeButton(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumSize(190, 34);
    QFont f = b->font();
    f.setPointSize(11);
    f.setBold(true);
    b->setFont(f);
    return b;
}

// Word-wrapped so the long explanatory lines can break across the tab's width.
QLabel* note(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// A label without caption that answers a double-click (the hidden maintenance commands).
QLabel* hiddenTrigger(const QString& name, QWidget* parent) {
    // Having no caption, the label would take no room of its own; the minimum size leaves an area
    // to double-click. The double-click is caught by the form's event filter, installed in
    // buildTab.
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumSize(24, 16);
    return l;
}

}  // namespace

// Builds the heading and the three tabs, then connects each command's button to runCommand with
// that command's id. The connecting loop comes last because buttons_ is filled by the buildTab
// calls.
void Tmain::buildUi() {
    setObjectName(QStringLiteral("main"));
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);

    auto* heading = new QWidget(central);
    heading->setObjectName(QStringLiteral("PanelHeading"));
    heading->setAutoFillBackground(true);
    // The heading is coloured through its palette (dark blue, white text), which takes effect
    // because autoFillBackground is on.
    QPalette hp = heading->palette();
    hp.setColor(QPalette::Window, QColor(0, 64, 128));
    hp.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(hp);
    auto* hl = new QHBoxLayout(heading);
    auto* title = new QLabel(QStringLiteral("ミルテ"), heading);
    QFont tf = title->font();
    tf.setPointSize(20);
    tf.setBold(true);
    title->setFont(tf);
    L1 = new QLabel(heading);
    L1->setObjectName(QStringLiteral("L1"));
    QFont lf = L1->font();
    lf.setPointSize(14);
    L1->setFont(lf);
    L3 = new QLabel(heading);
    L3->setObjectName(QStringLiteral("L3"));
    hl->addWidget(title);
    hl->addSpacing(24);
    // L1 takes the heading row's stretch (factor 1), so L3 sits against the right edge.
    hl->addWidget(L1, 1);
    hl->addWidget(L3);
    outer->addWidget(heading);

    // The page index each tab is added at is the value of a command's tab field: 0, 1 and 2, in
    // this order.
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildTab(0), QStringLiteral("初期設定メニュー"));
    PageControl1->addTab(buildTab(1), QStringLiteral("メインメニュー"));
    PageControl1->addTab(buildTab(2), QStringLiteral("補助作業メニュー"));
    outer->addWidget(PageControl1, 1);
    setCentralWidget(central);
    resize(1000, 700);

    for (const auto& c : menuCommands()) {
        QPushButton* b = buttons_.value(c.id);
        // The id is copied out of the command so the lambda keeps its own value after the loop
        // moves on.
        const QString id = c.id;
        connect(b, &QPushButton::clicked, this, [this, id] { runCommand(id); });
    }
}

// Makes the buttons of one tab's commands and stores each in buttons_ by id. It lays them in a
// grid filled column by column, six rows to a column, then adds what is particular to the tab. For
// example, the eighth button placed (n = 7) goes to row 7 % 6 = 1 of column 7 / 6 = 1.
QWidget* Tmain::buildTab(int tab) {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout;
    int n = 0;
    for (const auto& c : menuCommands()) {
        if (c.tab != tab) continue;
        QPushButton* b = makeButton(c.caption, c.id, page);
        buttons_.insert(c.id, b);
        // Skipped before n counts it, so the grid leaves no gap. The third tab's panel takes this
        // button.
        if (c.id == QLatin1String("BtnBumonInOut")) continue;  // on its own panel below
        grid->addWidget(b, n % 6, n / 6);
        ++n;
    }

    if (tab == 0) {
        auto* v = new QVBoxLayout(page);
        v->addLayout(grid);
        v->addWidget(note(QStringLiteral("按分比設定は、按分仕訳をするときのみ有効"), page));
        v->addWidget(note(QStringLiteral("前年実績対比は必須事項ではありません。"), page));
        auto* h = new QHBoxLayout;
        QLabel* t1 = hiddenTrigger(QStringLiteral("LabelHidden1"), page);
        QLabel* t2 = hiddenTrigger(QStringLiteral("LabelHidden2"), page);
        // The form filters these labels' events. The ラテオ ⇒ ラテナ button starts hidden beside the
        // first label.
        t1->installEventFilter(this);
        t2->installEventFilter(this);
        BtnRateoRatena = makeButton(QStringLiteral("ラテオ ⇒ ラテナ"), QStringLiteral("BtnRateoRatena"), page);
        BtnRateoRatena->setVisible(false);
        connect(BtnRateoRatena, &QPushButton::clicked, this, [this] { commandRateoRatena(); });
        h->addWidget(t1);
        h->addWidget(BtnRateoRatena);
        h->addStretch();
        h->addWidget(t2);
        v->addLayout(h);
        v->addStretch();
        return page;
    }

    if (tab == 1) {
        auto* h = new QHBoxLayout(page);
        auto* left = new QVBoxLayout;
        // Read-only with whole-row selection and no insert or delete, so the department list
        // serves only for choosing.
        DBGrid1 = new controls::TLibXGrid(page);
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setReadOnly(true);
        DBGrid1->setRowSelect(true);
        DBGrid1->AllowInsert = false;
        DBGrid1->AllowDelete = false;
        DBGrid1->addColumn(QStringLiteral("code"), QStringLiteral("部門No"), 6);
        DBGrid1->addColumn(QStringLiteral("Bumonmei"), QStringLiteral("区　　分　　名"), 30);
        DBGrid1->addColumn(QStringLiteral("F1"), QStringLiteral("入力＝1"), 7);
        // F4, F12 and F11 are columns of the grid but hidden from view.
        DBGrid1->addColumn(QStringLiteral("F4"), QStringLiteral("集計区分"), 7).visible = false;
        DBGrid1->addColumn(QStringLiteral("F12"), QStringLiteral("集計=1"), 7).visible = false;
        DBGrid1->addColumn(QStringLiteral("F11"), QStringLiteral("F11"), 4).visible = false;
        DBGrid1->setMinimumWidth(380);
        // The form also filters the grid's events, besides the click connected below.
        DBGrid1->installEventFilter(this);
        connect(DBGrid1, &QTableView::clicked, this, [this] { DBGrid1Click(); });
        left->addWidget(DBGrid1, 1);
        LabelPath = new QLabel(page);
        LabelPath->setObjectName(QStringLiteral("LabelPath"));
        LabelPath->setAutoFillBackground(true);
        // The path label is painted yellow with black text; autoFillBackground makes the palette's
        // window colour show.
        QPalette yp = LabelPath->palette();
        yp.setColor(QPalette::Window, QColor(255, 255, 0));
        yp.setColor(QPalette::WindowText, Qt::black);
        LabelPath->setPalette(yp);
        left->addWidget(LabelPath);
        LabelLock = new QLabel(page);
        LabelLock->setObjectName(QStringLiteral("LabelLock"));
        QPalette rp = LabelLock->palette();
        rp.setColor(QPalette::WindowText, Qt::red);
        LabelLock->setPalette(rp);
        // LabelLock has red text and starts hidden.
        LabelLock->setVisible(false);
        left->addWidget(LabelLock);
        // With stretch factors 2 and 3, the list gets two fifths of any spare width and the
        // buttons three fifths.
        h->addLayout(left, 2);

        auto* right = new QVBoxLayout;
        right->addLayout(grid);
        BtnClose = makeButton(QStringLiteral("終　　了"), QStringLiteral("BtnClose"), page);
        connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
        // From the department list, Tab (or Enter, the department chosen) goes on to the
        // commands in their order, 振替仕訳入力 first, and 終了 after them.
        QWidget* previous = DBGrid1;
        // setTabOrder chains each pair in turn. The order is therefore menuCommands' order, not
        // the grid's column-by-column placement.
        for (const auto& c : menuCommands()) {
            if (c.tab != 1) continue;
            QWidget::setTabOrder(previous, buttons_.value(c.id));
            previous = buttons_.value(c.id);
        }
        QWidget::setTabOrder(previous, BtnClose);
        // Enter in the list moves focus to the next widget in the chain (the first tab-1 command)
        // and returns true.
        DBGrid1->OnEnter = [](controls::TLibGrid& g) {
            controls::focusNeighbour(&g, true);
            return true;
        };
        right->addWidget(BtnClose);
        auto* web = new QWidget(page);
        web->setObjectName(QStringLiteral("PanelWeb"));
        auto* wl = new QHBoxLayout(web);
        BtnHomePage = makeButton(QStringLiteral("HPを開く"), QStringLiteral("BtnHomePage"), web);
        BtnVersionUp = makeButton(QStringLiteral("バージョンアップ"), QStringLiteral("BtnVersionUp"), web);
        BtnRemote = makeButton(QStringLiteral("リモートメンテナンス"), QStringLiteral("BtnRemote"), web);
        BtnNews = makeButton(QStringLiteral("最新情報"), QStringLiteral("BtnNews"), web);
        for (auto* b : {BtnHomePage, BtnVersionUp, BtnRemote, BtnNews}) {
            b->setMinimumWidth(120);
            wl->addWidget(b);
        }
        // The addresses come from the install settings and are handed to the shell to open.
        connect(BtnHomePage, &QPushButton::clicked, this, [this] {
            shell::OpenDocument(setting(setting::HomePageUrl));
        });
        connect(BtnNews, &QPushButton::clicked, this, [this] {
            shell::OpenDocument(setting(setting::NewsUrl));
        });
        connect(BtnVersionUp, &QPushButton::clicked, this, [this] { commandVersionUp(); });
        connect(BtnRemote, &QPushButton::clicked, this, [this] { commandRemote(); });
        right->addWidget(web);
        right->addStretch();
        h->addLayout(right, 3);
        return page;
    }

    // Any tab other than 0 and 1 gets this layout; buildUi calls it only with 2.
    auto* v = new QVBoxLayout(page);
    v->addLayout(grid);
    PanelBumonInOut = new QWidget(page);
    PanelBumonInOut->setObjectName(QStringLiteral("PanelBumonInOut"));
    auto* pl = new QHBoxLayout(PanelBumonInOut);
    // This relies on the tabs being built in the order 0, 1, 2. By this third call, BtnBumonInOut
    // exists in buttons_ whichever tab its command names.
    pl->addWidget(buttons_.value(QStringLiteral("BtnBumonInOut")));
    // The button is moved under this panel from wherever its command's tab made it, so it shows on
    // this tab.
    buttons_.value(QStringLiteral("BtnBumonInOut"))->setParent(PanelBumonInOut);
    pl->addStretch();
    v->addWidget(PanelBumonInOut);
    v->addWidget(note(QStringLiteral("新年度更新処理は、前年度のデータフォルダから新しい年度のデータフォルダを作成します。"), page));
    v->addWidget(note(QStringLiteral("破損ファイルの修復は、必ずバックアップを取ってから実行してください。"), page));
    auto* h = new QHBoxLayout;
    QLabel* t3 = hiddenTrigger(QStringLiteral("LabelHidden3"), page);
    t3->installEventFilter(this);
    BtnReIndex2 = makeButton(QStringLiteral("破損ファイルの修復"), QStringLiteral("BtnReIndex2"), page);
    // 破損ファイルの修復 starts hidden beside the third hidden trigger.
    BtnReIndex2->setVisible(false);
    connect(BtnReIndex2, &QPushButton::clicked, this, [this] { commandReIndex2(); });
    h->addWidget(t3);
    h->addWidget(BtnReIndex2);
    h->addStretch();
    v->addLayout(h);
    v->addStretch();
    return page;
}

}  // namespace pel::core
