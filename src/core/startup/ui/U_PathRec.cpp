/*
 * Shows the PathRec table in an editable grid: No is read-only, while the year label and the path
 * can be edited. Each edited cell is written straight back by its No under a WritePass. Add
 * inserts MAX(No)+1 and delete removes by No, and both reload the grid from the table. Select
 * hands the row's path to selectRegisteredPath; only a result of 1 sets selected() and accepts.
 * The loading_ flag keeps the grid's own filling from being written back.
 */
#include "core/startup/ui/U_PathRec.h"

#include "core/dm/SharedState.h"
#include "core/startup/ui/DataFolderAsk.h"
#include "core/startup/DataLock.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace pel::core {

TPathRec::TPathRec(db::Database& hm, SharedState& st, QWidget* parent)
    : QDialog(parent), hm_(hm), st_(st) {
    setObjectName(QStringLiteral("PathRec"));
    setWindowTitle(QStringLiteral("データパス名の記録"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("変更前のデータパス名"), this));
    EditOld = new QLineEdit(this);
    EditOld->setObjectName(QStringLiteral("EditOld"));
    EditOld->setReadOnly(true);
    top->addWidget(EditOld, 1);
    v->addLayout(top);

    // Columns 0, 1 and 2 follow the SELECT order No, 会計年度, データパス名; storeCell, searchOpenFolder and
    // BtnSelectClick index by these positions.
    model_ = new QStandardItemModel(0, 3, this);
    model_->setHorizontalHeaderLabels(
        {QStringLiteral("No"), QStringLiteral("会計年度"), QStringLiteral("データパス名")});
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(model_);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->setVisible(false);
    Grid->setColumnWidth(0, 32);
    Grid->setColumnWidth(1, 200);
    Grid->setColumnWidth(2, 500);
    Grid->setMinimumWidth(760);
    v->addWidget(Grid, 1);

    auto* example = new QLabel(
        QStringLiteral("設定例\n　１　　　２００７年度会計　　　　　　　　　　　　　2007/\n"
                       "削除はデータパス名が消えるだけで、データフォルダは削除されません。"),
        this);
    v->addWidget(example);

    auto* buttons = new QHBoxLayout;
    BtnAdd = new QPushButton(QStringLiteral("追　　加"), this);
    BtnDelete = new QPushButton(QStringLiteral("削　　除"), this);
    BtnSelect = new QPushButton(QStringLiteral("選　　択"), this);
    BtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    for (auto* b : {BtnAdd, BtnDelete, BtnSelect, BtnCancel}) buttons->addWidget(b);
    v->addLayout(buttons);
    connect(BtnAdd, &QPushButton::clicked, this, [this] { BtnAddClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { BtnDeleteClick(); });
    connect(BtnSelect, &QPushButton::clicked, this, [this] { BtnSelectClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // loading_ is true throughout reload, so only cells the user edits reach storeCell.
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!loading_) storeCell(item->row(), item->column());
    });
    // Called here, so the grid is filled and the cursor placed before the dialog is first shown.
    FormActivate();
}

void TPathRec::FormActivate() {
    EditOld->setText(st_.DataPathName);
    try {
        // On a DbError the message is shown and searchOpenFolder still runs; on an empty grid it
        // asks for row -1, which setCurrentRow ignores.
        ensurePathRec(hm_);
        reload();
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
    searchOpenFolder(0);
}

void TPathRec::reload() {
    loading_ = true;
    model_->removeRows(0, model_->rowCount());
    // Without the table the grid simply stays empty instead of the SELECT failing.
    if (hm_.tableExists(QStringLiteral("PathRec"))) {
        const auto rows = hm_.rows(
            QStringLiteral("SELECT No, \"会計年度\", \"データパス名\" FROM PathRec ORDER BY No"));
        for (const auto& r : rows) {
            auto* no = new QStandardItem(r[0].toString());
            // No is the key that every UPDATE and DELETE matches on, so it cannot be edited in
            // place.
            no->setEditable(false);
            model_->appendRow({no, new QStandardItem(r[1].toString()), new QStandardItem(r[2].toString())});
        }
    }
    loading_ = false;
}

int TPathRec::rowCount() const { return model_->rowCount(); }
// -1 when nothing is current; BtnDeleteClick and BtnSelectClick then return at once.
int TPathRec::currentRow() const { return Grid->currentIndex().isValid() ? Grid->currentIndex().row() : -1; }
void TPathRec::setCurrentRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    // Column 1 is made current, so the cursor lands on the year label.
    Grid->setCurrentIndex(model_->index(row, 1));
    Grid->selectRow(row);
}

// Finds the first row at or after `from` whose path equals the open folder's DataPathName, or else
// takes the last row. Example: paths A, B, C with B open: from 0 gives row 1, from 2 finds nothing
// and gives row 2.
void TPathRec::searchOpenFolder(int from) {
    const int n = model_->rowCount();
    for (int r = std::max(from, 0); r < n; ++r) {
        if (model_->item(r, 2)->text() == st_.DataPathName) {
            setCurrentRow(r);
            return;
        }
    }
    setCurrentRow(n - 1);
}

void TPathRec::storeCell(int row, int column) {
    // Column 0 holds the key and is never written.
    if (column == 0) return;
    const int no = model_->item(row, 0)->text().toInt();
    const QString value = model_->item(row, column)->text();
    try {
        // The pass covers only PathRec and lasts until the end of this try block.
        const WritePass pass(hm_, {QStringLiteral("PathRec")});
        hm_.exec(column == 1 ? QStringLiteral("UPDATE PathRec SET \"会計年度\" = ? WHERE No = ?")
                             : QStringLiteral("UPDATE PathRec SET \"データパス名\" = ? WHERE No = ?"),
                 {value, no});
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
}

void TPathRec::BtnAddClick() {
    try {
        const WritePass pass(hm_, {QStringLiteral("PathRec")});
        // On an empty table MAX(No) is NULL, which toInt reads as 0, so the first row gets No 1;
        // with Nos 1, 2, 5 the next is 6.
        const int last = hm_.scalar(QStringLiteral("SELECT MAX(No) FROM PathRec")).toInt();
        // Only No is inserted; the new row is made current so its label and path can be typed in
        // and stored cell by cell.
        hm_.exec(QStringLiteral("INSERT INTO PathRec (No) VALUES (?)"), {last + 1});
        reload();
        setCurrentRow(model_->rowCount() - 1);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
}

void TPathRec::BtnDeleteClick() {
    const int row = currentRow();
    if (row < 0) return;
    // Only Yes deletes; No and Cancel both leave the row.
    if (ui::Prompt::yesNoCancel(QStringLiteral("カーソルポインタがあるレコードを削除します。"), this,
                                ui::Icon::Warning) != ui::Answer::Yes)
        return;
    try {
        const WritePass pass(hm_, {QStringLiteral("PathRec")});
        hm_.exec(QStringLiteral("DELETE FROM PathRec WHERE No = ?"),
                 {model_->item(row, 0)->text().toInt()});
        reload();
        // The cursor keeps its index, or moves to the new last row when the last row was deleted;
        // an emptied list gives -1, which is ignored.
        setCurrentRow(std::min(row, model_->rowCount() - 1));
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
}

void TPathRec::BtnSelectClick() {
    const int row = currentRow();
    if (row < 0) return;
    int r = 0;
    try {
        // The path is taken as the grid shows it in column 2.
        r = selectRegisteredPath(model_->item(row, 2)->text(), hm_, st_, this);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
        return;
    }
    // A negative result puts the cursor back on the open folder, searching from the chosen row on;
    // 0 keeps the dialog open as it is.
    if (r < 0) searchOpenFolder(row);
    if (r != 1) return;
    selected_ = true;
    accept();
}

}  // namespace pel::core
