/*
 * Builds the two-step sibling import dialog. Step one lays the sibling's accounts (LinkD) and fund
 * lines (LinkCFD) beside this chart's kamoku and kamoku2, and step two lists the sibling
 * departments (SDbumon) whose 選択 column marks what Button6Click imports. Every command runs
 * through runStep and is followed by refresh, which re-reads all five grids from aaa_ and www_, so
 * the database is the only state and the grids are redrawn from it. filling_ keeps the cellChanged
 * handlers from writing back while refresh repaints. writable() disables the writing buttons and
 * cell editing, and done saves the folder and clears emptied links on every close.
 */
#include "migration/ui/TLinkD.h"

#include "core/dm/ScreenCaption.h"
#include "core/dm/SharedState.h"
#include "journal/tools/ToolError.h"
#include "migration/transfer/SiblingImport.h"
#include "migration/ui/MigrationRun.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pel::migration {

using ui::Prompt;

namespace {

// Every grid starts read-only and row-selecting with one column per header; callers widen the edit
// triggers afterwards where a cell may be typed in.
QTableWidget* table(const QStringList& headers, QWidget* parent)
{
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

// Fills a grid from rows; the rows whose `headingColumn` is not 0 are drawn in blue.
void fillGrid(QTableWidget* t, const QList<QVariantList>& rows, int headingColumn, int editableColumn = -1)
{
    // The current row survives a refill so the pointer stays where the clerk left it; if the table
    // shrank below it, the pointer falls back to row 0 (row 5 current, 3 rows after refill,
    // pointer goes to row 0).
    const int keep = t->currentRow();
    t->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        // headingColumn may lie past the visible columns: LibXGrid2 shows 4 columns but is passed
        // 4, the fifth value SFlgA, which is read here for the colour and never drawn because the
        // inner loop stops at columnCount.
        const bool heading = headingColumn >= 0 && rows[r][headingColumn].toInt() != 0;
        for (int c = 0; c < t->columnCount(); ++c) {
            auto* item = new QTableWidgetItem(rows[r][c].toString());
            if (heading) item->setForeground(Qt::blue);
            // Only editableColumn keeps the editable flag, and -1 locks every cell, so a table's
            // edit triggers let the clerk type in that one column only.
            if (c != editableColumn) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            t->setItem(r, c, item);
        }
    }
    if (keep >= 0 && keep < t->rowCount()) t->setCurrentCell(keep, 0);
    else if (t->rowCount() > 0) t->setCurrentCell(0, 0);
}

}  // namespace

TLinkD::TLinkD(db::Database& aaa, db::Database& www, db::Database& hm, core::SharedState& st, QWidget* parent)
    : QDialog(parent), aaa_(aaa), www_(www), hm_(hm), st_(st)
{
    setObjectName(QStringLiteral("LinkD"));
    setWindowTitle(core::screenCaption(QStringLiteral("ソルダのインポート"), st.DataPathName));
    setModal(true);
    resize(1000, 700);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("コンバートプログラムがある場所"), this));
    Edit1 = new QLineEdit(this);
    Edit1->setPlaceholderText(QStringLiteral("例） /home/user/convert"));
    top->addWidget(Edit1, 1);
    auto* browse = new QPushButton(QStringLiteral("参　照"), this);
    connect(browse, &QPushButton::clicked, this, &TLinkD::Button1Click);
    top->addWidget(browse);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    top->addWidget(close);
    layout->addLayout(top);

    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);

    // Step 1: links.
    auto* page1 = new QWidget(PageControl1);
    auto* l1 = new QVBoxLayout(page1);
    auto* buttons = new QHBoxLayout;
    // A null slot leaves the button unconnected; the button is returned so the caller can disable
    // it.
    auto add = [&](const QString& caption, void (TLinkD::*slot)()) {
        auto* b = new QPushButton(caption, page1);
        if (slot) connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    // The converter is a program of the sibling product for another system: it is not started
    // here, its six files are read from the folder above.
    add(QStringLiteral("社福データ取出"), nullptr)->setEnabled(false);
    add(QStringLiteral("社福データ読込"), &TLinkD::Button3Click);
    add(QStringLiteral("資金収支科目テーブル作成・更新"), &TLinkD::Button4Click);
    add(QStringLiteral("資金収支自動連結"), &TLinkD::Button5Click);
    l1->addLayout(buttons);
    auto* inner = new QTabWidget(page1);
    const QString note = QStringLiteral("右の表で科目をダブルクリックをすると、左の表の行ポインタのある場所に連結科目が入ります。");
    // left and right are references to the member pointers, so each call sets the two grids of its
    // tab; the sibling grid gets stretch 3 and this chart 2.
    auto pair = [&](const QString& title, QTableWidget*& left, const QStringList& lh, QTableWidget*& right, const QStringList& rh) {
        auto* page = new QWidget(inner);
        auto* g = new QVBoxLayout(page);
        auto* heads = new QHBoxLayout;
        heads->addWidget(new QLabel(QStringLiteral("社会福祉法人の科目"), page));
        heads->addWidget(new QLabel(QStringLiteral("学校法人の科目"), page));
        g->addLayout(heads);
        auto* grids = new QHBoxLayout;
        left = table(lh, page);
        right = table(rh, page);
        grids->addWidget(left, 3);
        grids->addWidget(right, 2);
        g->addLayout(grids, 1);
        g->addWidget(new QLabel(note, page));
        inner->addTab(page, title);
    };
    pair(QStringLiteral("勘定科目"), LibXGrid2,
         {QStringLiteral("コード"), QStringLiteral("社福科目名"), QStringLiteral("コード"), QStringLiteral("学校科目名")}, LibXGrid1,
         {QStringLiteral("コード"), QStringLiteral("学校科目名")});
    pair(QStringLiteral("資金収支科目"), LibXGrid3,
         {QStringLiteral("連番"), QStringLiteral("コード"), QStringLiteral("科目名"), QStringLiteral("連番"), QStringLiteral("コード"),
          QStringLiteral("科目名")},
         LibXGrid4, {QStringLiteral("連番"), QStringLiteral("コード"), QStringLiteral("科目名")});
    l1->addWidget(inner, 1);
    PageControl1->addTab(page1, QStringLiteral("手順１　科目連結"));
    // The linked code can be typed away: an emptied link keeps no name or flags (LinkDGDel,
    // LinkCFDGDel).
    for (QTableWidget* t : {LibXGrid2, LibXGrid3}) {
        // AnyKeyPressed lets a keystroke open the cell, but fillGrid left only the linked-code
        // column editable, and linkEdited accepts nothing there but an emptied cell.
        t->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        connect(t, &QTableWidget::cellChanged, this, [this, t](int row, int column) { linkEdited(t, row, column); });
    }
    // A double-click on this chart links it to the row under the left grid's pointer, not to the
    // clicked row's neighbour.
    connect(LibXGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { LibXGrid1DblClick(row); });
    connect(LibXGrid4, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { LibXGrid4DblClick(row); });

    // Step 2: import.
    auto* page2 = new QWidget(PageControl1);
    auto* l2 = new QVBoxLayout(page2);
    l2->addWidget(new QLabel(QStringLiteral("社会福祉法人会計の部門です。読み込みたい部門の選択に１を入れてください。"), page2));
    DBGrid1 = table({QStringLiteral("コード"), QStringLiteral("部門名"), QStringLiteral("選択")}, page2);
    DBGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Each committed 選択 cell is written straight to SDbumon.P1; text that is not an integer stores
    // NULL, so anything but a number unmarks the department. The filling_ check skips the
    // cellChanged signals raised by fillGrid's own setItem calls.
    connect(DBGrid1, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (filling_ || column != 2) return;
        bool ok = false;
        const int v = DBGrid1->item(row, 2)->text().trimmed().toInt(&ok);
        runStep(this, [&] {
            www_.exec(QStringLiteral("UPDATE SDbumon SET P1=? WHERE code=?"),
                      {ok ? QVariant(v) : QVariant(), DBGrid1->item(row, 0)->text().toInt()});
        });
    });
    l2->addWidget(DBGrid1, 1);
    l2->addWidget(new QLabel(QStringLiteral("インポートされる学校法人会計の部門"), page2));
    Edit2 = new QLineEdit(st.CurBumonMei, page2);
    Edit2->setReadOnly(true);
    l2->addWidget(Edit2);
    auto* run = new QPushButton(QStringLiteral("インポートの実行"), page2);
    connect(run, &QPushButton::clicked, this, &TLinkD::Button6Click);
    l2->addWidget(run);
    PageControl1->addTab(page2, QStringLiteral("手順２　データ取り込み"));
    // The screen opens on step two, index 1.
    PageControl1->setCurrentIndex(1);

    try {
        // A folder saved in hm_ by an earlier close wins; with none, the program folder is
        // offered.
        const QString kept = readSiblingFolder(hm_);
        Edit1->setText(kept.isEmpty() ? st.ProgramDir : kept);
        // The year's link tables are made by the first command that writes them: opening the
        // screen writes nothing to the year. A locked year or a view-only login only shows what an
        // earlier run left.
        if (writable()) prepareSiblingWorkTables(www_);
    } catch (const db::DbError& e) {
        Prompt::error(e.message(), this);
    }
    // A locked year or a view-only login writes nothing here: no button that writes, no grid
    // cell that writes when typed in.
    for (const QString& c : {QStringLiteral("社福データ読込"), QStringLiteral("資金収支科目テーブル作成・更新"),
                             QStringLiteral("資金収支自動連結"), QStringLiteral("インポートの実行")})
        if (QPushButton* b = button(c)) b->setEnabled(writable());
    if (!writable())
        for (QTableWidget* t : {LibXGrid2, LibXGrid3, DBGrid1}) t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A cell writes as it is committed: only the cell still open is typed work.
    for (QTableWidget* t : {LibXGrid2, LibXGrid3, DBGrid1}) typed_.watchCells(t);
    // Filled last, after the edit triggers and the watch are set.
    refresh();
}

void TLinkD::reject()
{
    // When settle returns false the close is abandoned and the dialog stays open.
    if (!typed_.settle()) return;
    QDialog::reject();
}

bool TLinkD::writable() const
{
    // A 1 in LockFlg or MirudakeFlg, or either database opened read-only, makes the screen
    // view-only; hm_ is not consulted here, done checks it on its own.
    return st_.LockFlg != 1 && st_.MirudakeFlg != 1 && !aaa_.isReadOnly() && !www_.isReadOnly();
}

QPushButton* TLinkD::button(const QString& caption) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    return nullptr;
}

void TLinkD::refresh()
{
    // filling_ stays set across the whole refill and is cleared after the catch, so a database
    // error never leaves the cell handlers silenced.
    filling_ = true;
    // A table that no run has made yet (a year only viewed or locked) shows as empty.
    auto rowsOf = [](db::Database& d, const QString& table, const QString& sql) {
        // Only LinkD, LinkCFD and SDbumon are checked; kamoku and kamoku2 are read directly, so a
        // missing chart raises DbError and the grids after it keep their old rows.
        return d.tableExists(table) ? d.rows(sql) : QList<QVariantList>();
    };
    try {
        fillGrid(LibXGrid2,
                 rowsOf(aaa_, QStringLiteral("LinkD"),
                        QStringLiteral("SELECT Skamoku_CD, Skamokumei, Gkamoku_CD, Gkamokumei, SFlgA FROM LinkD ORDER BY Skamoku_CD")),
                 4, 2);
        // FlgA is the third value but the grid has two columns, so it only colours the row.
        fillGrid(LibXGrid1, aaa_.rows(QStringLiteral("SELECT code, \"科目名\", FlgA FROM kamoku ORDER BY code")), 2);
        fillGrid(LibXGrid3,
                 rowsOf(aaa_, QStringLiteral("LinkCFD"),
                        QStringLiteral("SELECT Skamoku_SNo, Skamoku_CD, Skamokumei, Gkamoku_SNo, Gkamoku_CD, Gkamokumei FROM LinkCFD "
                                       "ORDER BY Skamoku_SNo")),
                 -1, 3);
        fillGrid(LibXGrid4, aaa_.rows(QStringLiteral("SELECT SNo, code, \"科目名\", FlgA FROM kamoku2 ORDER BY SNo")), 3);
        fillGrid(DBGrid1,
                 rowsOf(www_, QStringLiteral("SDbumon"), QStringLiteral("SELECT code, bumonmei, P1 FROM SDbumon ORDER BY code")), -1, 2);
    } catch (const db::DbError& e) {
        Prompt::error(e.message(), this);
    }
    filling_ = false;
}

void TLinkD::linkEdited(QTableWidget* t, int row, int column)
{
    // The linked code sits in column 2 of the LinkD grid and column 3 of the LinkCFD grid,
    // matching the editableColumn passed in refresh.
    const bool accounts = t == LibXGrid2;
    if (filling_ || column != (accounts ? 2 : 3)) return;
    const QString text = t->item(row, column)->text().trimmed();
    // Any non-empty text, or an edit on a view-only screen, is undone by redrawing from the table;
    // typing 110 over a link reverts to the stored code.
    if (!writable() || !text.isEmpty()) {
        refresh();  // links are made by double-click in the right-hand grid
        return;
    }
    runStep(this, [&] {
        // LinkD is keyed by the text code in column 0, LinkCFD by the integer serial there.
        if (accounts)
            aaa_.exec(QStringLiteral("UPDATE LinkD SET Gkamoku_CD=NULL WHERE Skamoku_CD=?"), {t->item(row, 0)->text()});
        else
            aaa_.exec(QStringLiteral("UPDATE LinkCFD SET Gkamoku_SNo=NULL WHERE Skamoku_SNo=?"), {t->item(row, 0)->text().toInt()});
        // Strips the name and flags of links left without a code, as the constructor's note says.
        clearEmptyLinks(aaa_);
    });
    refresh();
}

void TLinkD::Button1Click()
{
    const QString dir = Prompt::chooseFolder(QStringLiteral("フォルダ参照"), Edit1->text(), this);
    // The folder keeps a trailing slash whether or not the chooser returns one; a cancelled
    // chooser leaves the field alone.
    if (!dir.isEmpty()) Edit1->setText(dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'));
}

void TLinkD::Button3Click()
{
    QStringList dead;
    // The messages are shown one by one only when the step succeeds; the grids are redrawn either
    // way.
    if (runStep(this, [&] { dead = loadSiblingFiles(aaa_, www_, Edit1->text().trimmed()); }))
        for (const QString& m : dead) Prompt::show(m, this);
    refresh();
}

void TLinkD::Button4Click()
{
    // Cancel and No both leave the tables untouched.
    if (Prompt::yesNoCancel(kAskFundTable, this, ui::Icon::Warning) != ui::Answer::Yes) return;
    runStep(this, [&] { refreshFundLinks(aaa_, www_); });
    refresh();
}

void TLinkD::Button5Click()
{
    runStep(this, [&] { autoLinkFundLines(aaa_); });
    refresh();
    // After the automatic link the three grids' pointers go to the top; LibXGrid1 keeps its
    // pointer.
    for (QTableWidget* t : {LibXGrid2, LibXGrid3, LibXGrid4})
        if (t->rowCount() > 0) t->setCurrentCell(0, 0);
}

void TLinkD::LibXGrid1DblClick(int row)
{
    // With no pointer row on the left grid, or a view-only screen, the double-click does nothing.
    const int at = LibXGrid2->currentRow();
    if (!writable() || row < 0 || at < 0) return;
    QString message;
    bool linked = false;
    runStep(this, [&] { linked = linkAccount(aaa_, LibXGrid2->item(at, 0)->text(), LibXGrid1->item(row, 0)->text(), &message); });
    // The message is shown whether or not the link was made.
    if (!message.isEmpty()) Prompt::show(message, this);
    if (!linked) return;
    refresh();
    // On to the next sibling account that takes a link.
    int next = LibXGrid2->rowCount() - 1;
    for (int r = at + 1; r < LibXGrid2->rowCount(); ++r) {
        const int f = aaa_.scalar(QStringLiteral("SELECT COALESCE(SFlgA,0) FROM LinkD WHERE Skamoku_CD=?"), {LibXGrid2->item(r, 0)->text()}).toInt();
        if (f == 0 || f == 10) {
            next = r;
            break;
        }
    }
    LibXGrid2->setCurrentCell(next, 0);
}

void TLinkD::LibXGrid4DblClick(int row)
{
    const int at = LibXGrid3->currentRow();
    if (!writable() || row < 0 || at < 0) return;
    QString message;
    bool linked = false;
    runStep(this, [&] {
        linked = linkFundLine(aaa_, LibXGrid3->item(at, 0)->text().toInt(), LibXGrid4->item(row, 0)->text().toInt(), &message);
    });
    if (!message.isEmpty()) Prompt::show(message, this);
    if (!linked) return;
    refresh();
    int next = LibXGrid3->rowCount() - 1;
    for (int r = at + 1; r < LibXGrid3->rowCount(); ++r) {
        const int f = aaa_.scalar(QStringLiteral("SELECT COALESCE(SFlgA,0) FROM LinkCFD WHERE Skamoku_SNo=?"), {LibXGrid3->item(r, 0)->text().toInt()}).toInt();
        // Fund lines also stop on flag 8, which the account grid passes over.
        if (f == 0 || f == 10 || f == 8) {
            next = r;
            break;
        }
    }
    LibXGrid3->setCurrentCell(next, 0);
}

void TLinkD::Button6Click()
{
    if (Prompt::yesNoCancel(kAskSiblingImport, this, ui::Icon::Warning) != ui::Answer::Yes) return;
    QString report;
    // The report shows only when the step succeeded and returned text; the target is
    // st_.CurBumonNo, the department shown in Edit2.
    if (runStep(this, [&] { report = importSibling(aaa_, www_, st_.CurBumonNo, st_.HeadPM1); }) && !report.isEmpty())
        Prompt::show(report, this);
}

void TLinkD::done(int r)
{
    try {
        // A view-only login keeps the program settings as they were.
        if (st_.MirudakeFlg != 1 && !hm_.isReadOnly()) writeSiblingFolder(hm_, Edit1->text().trimmed());
        if (writable()) clearEmptyLinks(aaa_);
    } catch (const db::DbError& e) {
        Prompt::error(e.message(), this);
    }
    // Reached even after a database error, so the screen always closes.
    QDialog::done(r);
}

}  // namespace pel::migration
