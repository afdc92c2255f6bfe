/*
 * Runs the apportionment ratio screen over anbunwari: a grid with code, name and 合計 fixed, one
 * column per ratio field, and commands that recalculate, copy ratios down, rebuild the table and
 * move a marks CSV in and out. On first show, opening() may show the rows the chart asks for
 * without storing them; while fillPending_ is set the grid is read-only, and storeFill() writes
 * those rows before any command that writes. Enter on an editable row posts it, sums the ratios
 * into 合計 and steps one column right. Closing settles typed work, then canClose() keeps the screen
 * open while a row does not balance.
 */
#include "masters/ui/Tanbunsette.h"

#include "controls/TLibGrid.h"
#include "core/dm/ScreenCaption.h"
#include "masters/ui/ScreenButton.h"
#include "masters/bumon/Ratios.h"
#include "core/settings/ui/U_head.h"
#include "core/startup/DataLock.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/Tell.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace pel::masters {

namespace {

// kSkyBlue tints 合計; kPaleGreen tints the ratio columns that ratioColumns marks read-only.
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
const QColor kPaleGreen(0xED, 0xFE, 0xED);

const QString kFillNote = QStringLiteral(
    "勘定科目に合わせた行は、まだ保存されていません。按分比を入力するには「再計算」を押してください。");

}  // namespace

Tanbunsette::Tanbunsette(db::Database& aaa, const QString& DataPathName, const QString& programDir,
                         bool locked, QWidget* parent)
    : QDialog(parent), Table1(aaa), aaa_(aaa), programDir_(programDir), locked_(locked) {
    // The title joins the screen name with the data folder's name.
    setWindowTitle(core::screenCaption(QStringLiteral("按分比設定"), DataPathName));
    build();
}

Tanbunsette::~Tanbunsette() {
    // Table1 is a member and is destroyed before the dialog's child widgets, so the grid is
    // unbound first.
    if (DBGrid1) DBGrid1->setDataset(nullptr);
}

void Tanbunsette::build() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("按分比（1000分率）の設定"), this));
    layout->addWidget(new QLabel(QStringLiteral("按分割合は合計が1000になるように設定してください。"), this));
    FillNote = new QLabel(kFillNote, this);
    FillNote->setObjectName(QStringLiteral("FillNote"));
    FillNote->hide();
    layout->addWidget(FillNote);
    auto* tabs = new QTabWidget(this);
    DBGrid1 = new controls::TLibGrid(tabs);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->AllowInsert = false;
    DBGrid1->AllowDelete = false;
    DBGrid1->setEnterMode(controls::TLibGrid::EnterMode::NextColumn);
    tabs->addTab(DBGrid1, QStringLiteral("按分比（総勘定科目）"));
    layout->addWidget(tabs, 1);
    auto* buttons = new QHBoxLayout;
    Button1 = button(this, "Button1", QStringLiteral("再計算"));
    Button3 = button(this, "Button3", QStringLiteral("テーブル新規作成"));
    Button2 = button(this, "Button2", QStringLiteral("按分比自動設定"));
    Button4 = button(this, "Button4", QStringLiteral("CSV出力"));
    Button5 = button(this, "Button5", QStringLiteral("CSV入力"));
    // 操作説明: the help document's address is an installation setting; none set, nothing opens.
    Panel8 = button(this, "Panel8", QStringLiteral("操作説明"));
    // The button is enabled only if an address exists when the screen is built; the click reads
    // the address again, so an address removed since then opens nothing.
    Panel8->setEnabled(!core::helpAddress(QStringLiteral("按分比設定")).isEmpty());
    connect(Panel8, &QPushButton::clicked, this, [] {
        const QString address = core::helpAddress(QStringLiteral("按分比設定"));
        if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address));
    });
    CloseButton = button(this, "CloseButton", QStringLiteral("閉じる"));
    for (QPushButton* b : {Button1, Button3, Button2, Button4, Button5, Panel8, CloseButton}) buttons->addWidget(b);
    // A year known to be locked: the commands that write it are not offered (CSV出力 only reads).
    for (QPushButton* b : {Button1, Button3, Button2, Button5}) b->setEnabled(!locked_);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { reject(); });
    // A row whose FlgA is not 0 can never be edited; on a locked year no row can.
    DBGrid1->RowReadOnly = [this](const controls::GridRow& r) {
        return locked_ || r.asInteger(QStringLiteral("FlgA")) != 0;
    };
    DBGrid1->OnGetCellParams = [](const controls::GridRow& r, const controls::GridColumn&, controls::CellParams& p) {
        const int level = r.asInteger(QStringLiteral("FlgA"));
        // FlgA 10 is read-only like any nonzero level but keeps the default ink; every other
        // nonzero level is drawn blue.
        if (level != 0 && level != 10) p.foreground = Qt::blue;
    };
    DBGrid1->OnEnter = [this](controls::TLibGrid&) { return enterOnRow(); };
    typed_.watch(DBGrid1);
    // When the clerk chooses to write a pending cell or row, it is posted through the grid.
    typed_.write = [this] { return DBGrid1->postEdits(); };
    resize(1000, 640);
}

void Tanbunsette::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // opening() runs once, on the first show only; later shows keep the cursor and data where they
    // are.
    if (!opened_) {
        opened_ = true;
        opening();
    }
}

void Tanbunsette::opening() {
    // Opening writes nothing. The rows the chart asks for (all of them while the table is empty,
    // an account added or renamed since) are shown from memory: made in a transaction that is
    // rolled back once the list is read, and written by the clerk's first command that writes.
    fillPending_ = false;
    if (!locked_) {
        try {
            db::Transaction shown(aaa_);
            // Table1 is opened from the SQL only when rows were made, while the transaction is
            // still open; with zero made, the plain table below is shown.
            if (syncRatioRows(aaa_) > 0) {
                Table1.setSql(QStringLiteral("SELECT * FROM anbunwari ORDER BY code"));
                Table1.open();
                fillPending_ = true;
            }
        } catch (const db::DbError&) {
            // Locked or unwritable since: the stored rows are shown, and a command that writes
            // says why it cannot.
        }
    }
    // This is reached on a locked year, when nothing was made, or when the sync threw.
    if (!fillPending_) {
        Table1.setTableName(QStringLiteral("anbunwari"));
        Table1.open();
    }
    FillNote->setVisible(fillPending_);
    // Ckey is the code of the row Table1 opened on, or empty for an empty table; relocate finds it
    // again once the columns are rebuilt.
    Ckey = Table1.isEmpty() ? QString() : Table1.field(QStringLiteral("code")).asString();
    LabelBumonColumns();
    relocate(Ckey);
}

bool Tanbunsette::storeFill() {
    // Nothing is held in memory, so the calling command may go on at once.
    if (!fillPending_) return true;
    // The current code is kept so the cursor returns to the same account after Table1 is reopened.
    const QString code = Table1.isEmpty() ? QString() : Table1.field(QStringLiteral("code")).asString();
    try {
        // No Transaction wraps the sync here, unlike in opening().
        syncRatioRows(aaa_);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
        // On failure fillPending_ stays set, so the grid stays read-only on the rows in memory and
        // the caller stops.
        return false;
    }
    fillPending_ = false;
    FillNote->hide();
    // The grid is unbound before Table1 is closed and switched from the SQL to the table.
    DBGrid1->setDataset(nullptr);
    Table1.close();
    Table1.setTableName(QStringLiteral("anbunwari"));
    Table1.open();
    LabelBumonColumns();
    relocate(code);
    return true;
}

void Tanbunsette::LabelBumonColumns() {
    // Unbinding and binding again attaches the grid to Table1 as it is now open.
    DBGrid1->setDataset(nullptr);
    DBGrid1->setDataset(&Table1);
    DBGrid1->clearColumns();
    DBGrid1->addColumn(QStringLiteral("code"), {}, 5).readOnly = true;
    DBGrid1->addColumn(QStringLiteral("科目名"), {}, 30).readOnly = true;
    auto& total = DBGrid1->addColumn(QStringLiteral("合計"), {}, 10);
    total.readOnly = true;
    total.color = kSkyBlue;
    for (const RatioColumn& c : ratioColumns(aaa_)) {
        auto& col = DBGrid1->addColumn(c.field, c.caption, 10);
        if (c.readOnly) {
            col.readOnly = true;
            col.color = kPaleGreen;
        }
    }
    // FlgA, FlgB and FlgC are hidden columns.
    for (const char* hidden : {"FlgA", "FlgB", "FlgC"}) DBGrid1->addColumn(QString::fromLatin1(hidden)).visible = false;
    // Code, 科目名 and 合計 stay in place while the ratio columns scroll.
    DBGrid1->setFixedCols(3);
    // The whole grid is read-only on a locked year or while it shows rows from memory.
    DBGrid1->setReadOnly(locked_ || fillPending_);
    DBGrid1->applyColumns();
}

void Tanbunsette::relocate(const QString& code) {
    // An empty code, or one no longer in the table (for example after a rebuild), falls back to
    // the first row.
    if (code.isEmpty() || !Table1.locate(QStringLiteral("code"), {code})) Table1.first();
}

bool Tanbunsette::enterOnRow() {
    // Returns false on an empty table or a row with FlgA set, where no ratio can have been typed.
    if (Table1.isEmpty() || Table1.field(QStringLiteral("FlgA")).asInteger() != 0) return false;
    const QString code = Table1.field(QStringLiteral("code")).asString();
    // The column is read before posting, because the post and the relocate may move the selection.
    const int column = DBGrid1->selectedColumn();
    // A failed post still consumes Enter, so the cursor stays on the cell to correct.
    if (!DBGrid1->postEdits()) return true;
    int sum = 0;
    // For example, ratios of 600, 300 and 100 give 合計 1000.
    for (const RatioColumn& c : ratioColumns(aaa_)) sum += Table1.field(c.field).asInteger();
    Table1.edit();
    Table1.field(QStringLiteral("合計")).setAsInteger(sum);
    Table1.post();
    relocate(code);
    const QList<int> shown = DBGrid1->shownColumns();
    const int at = static_cast<int>(shown.indexOf(column));
    // Steps to the next shown column; on the last one the selection stays put.
    if (at >= 0 && at + 1 < shown.size()) DBGrid1->setSelectedColumn(shown[at + 1]);
    return true;
}

// On a locked folder a writing command says so and writes nothing.
static bool refuseLocked(bool locked, const char* table, QWidget* parent) {
    if (!locked) return false;
    ui::Prompt::show(core::lockedMessage(QString::fromLatin1(table)), parent);
    return true;
}

void Tanbunsette::Button1Click() {
    // A typed ratio is posted and the rows in memory are stored before recalculating, so the
    // totals include both.
    if (refuseLocked(locked_, "anbunwari", this) || !DBGrid1->postEdits() || !storeFill()) return;
    const QString code = Table1.isEmpty() ? QString() : Table1.field(QStringLiteral("code")).asString();
    try {
        recalcRatioTotals(aaa_);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    // The grid is refreshed even after an error, so it shows what the table holds.
    DBGrid1->refresh();
    relocate(code);
}

void Tanbunsette::Button2Click() {
    if (refuseLocked(locked_, "anbunwari", this) || Table1.isEmpty() || !DBGrid1->postEdits()) return;
    if (ui::Prompt::yesNoCancel(QStringLiteral("カーソル行の按分比で、カーソル行以下の按分比を自動設定します。"), this) !=
        ui::Answer::Yes)
        return;
    // The rows are stored only after a Yes, so Cancel writes nothing.
    if (!storeFill()) return;
    try {
        // The cursor row is the source; its ratios are copied to the rows from that code down.
        copyRatiosDown(aaa_, Table1.field(QStringLiteral("code")).asString());
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    DBGrid1->refresh();
    // The cursor goes back to the first row, not to the source row.
    Table1.first();
}

void Tanbunsette::Button3Click() {
    if (refuseLocked(locked_, "anbunwari", this)) return;
    if (ui::Prompt::yesNoCancel(QStringLiteral("現在の按分比率を削除してテーブルを新規作成します。"), this) !=
        ui::Answer::Yes) {
        // No or Cancel leaves the table as it is and only rebuilds the grid's columns.
        LabelBumonColumns();
        return;
    }
    // The grid is unbound and Table1 closed before the rebuild, and any rows held in memory are
    // dropped.
    DBGrid1->setDataset(nullptr);
    Table1.close();
    Table1.setTableName(QStringLiteral("anbunwari"));
    fillPending_ = false;
    FillNote->hide();
    try {
        rebuildRatioTable(aaa_);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    // Table1 is reopened even if the rebuild failed, and shows whatever the table now holds.
    Table1.open();
    LabelBumonColumns();
    Ckey = Table1.isEmpty() ? QString() : Table1.field(QStringLiteral("code")).asString();
    relocate(Ckey);
}

void Tanbunsette::Button4Click() {
    const QString file = ui::Prompt::saveFile(QStringLiteral("CSV出力"), programDir_ + QStringLiteral("/科目選択設定.CSV"),
                                              QStringLiteral("CSVファイル (*.csv)"));
    // An empty path means the file dialog was cancelled.
    if (file.isEmpty()) return;
    QString error;
    ui::Messages shown;
    const bool written = writeMarksCsv(aaa_, file, shown, &error);
    ui::tell(shown, this);
    // Messages gathered during the write come first; the error is shown only if the write failed
    // and gave a reason.
    if (!written && !error.isEmpty()) ui::Prompt::error(error, this);
}

void Tanbunsette::Button5Click() {
    // This refusal names kamoku rather than anbunwari.
    if (refuseLocked(locked_, "kamoku", this)) return;
    const QString file = ui::Prompt::openFile(QStringLiteral("CSV入力"), programDir_ + QStringLiteral("/科目選択設定.CSV"),
                                              QStringLiteral("CSVファイル (*.csv)"));
    if (file.isEmpty()) return;
    ui::Messages shown;  // shown as they came, before a failure's error
    try {
        readMarksCsv(aaa_, file, shown);
        ui::tell(shown, this);
    } catch (const db::DbError& e) {
        // Messages gathered before the failure are still shown, followed by the error.
        ui::tell(shown, this);
        ui::Prompt::error(e.message(), this);
    }
}

bool Tanbunsette::canClose() {
    // Shown from memory only: nothing of the screen was written, nothing to check.
    if (locked_ || fillPending_) return true;
    if (!DBGrid1->postEdits()) return false;
    try {
        recalcRatioTotals(aaa_, EmptyTotal::LeftEmpty);
        const QString bad = firstUnbalancedRow(aaa_);
        DBGrid1->refresh();
        if (bad.isEmpty()) return true;
        ui::Prompt::show(unbalancedMessage(bad), this);
        // The cursor moves to the first row that does not balance, and the screen stays open.
        relocate(bad);
        return false;
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
        // After a database error the clerk is told and the screen may close.
        return true;
    }
}

void Tanbunsette::reject() {
    // Escape, 閉じる and the window's close: a typed ratio is written, dropped or kept as the clerk
    // answers, before the closing check.
    if (!typed_.settle() || !canClose()) return;
    // The grid is unbound and Table1 closed before the dialog is dismissed.
    DBGrid1->setDataset(nullptr);
    Table1.close();
    QDialog::reject();
}

}  // namespace pel::masters
