#include "journal/ui/TdenpyoReNo.h"

#include "core/startup/ui/EditScreenLock.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherTools.h"
#include "journal/ui/ToolRun.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pel::journal {

using ui::Prompt;

TdenpyoReNo::TdenpyoReNo(db::Database& aaa, db::Database& www, QWidget* parent) : QDialog(parent), aaa_(aaa), www_(www)
{
    setObjectName(QStringLiteral("denpyoReNo"));
    setWindowTitle(QStringLiteral("伝票の科目コードの付替"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("伝票の科目コードの変更"), this));
    grid_ = new QTableWidget(1, 2, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("変更前"), QStringLiteral("変更後")});
    grid_->setAttribute(Qt::WA_InputMethodEnabled, false);
    layout->addWidget(grid_, 1);
    // The record navigator over the pairs: first, prior, next, last, insert, delete, edit, post.
    auto* nav = new QHBoxLayout;
    // Each button gets the hint as both tooltip and accessible name, and a width capped at 40
    // pixels.
    const auto add = [&](const char* name, const QString& text, const QString& hint, auto&& fn) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setMaximumWidth(40);
        connect(b, &QPushButton::clicked, this, fn);
        nav->addWidget(b);
        return b;
    };
    const auto moveTo = [this](int row) {
        if (grid_->rowCount() == 0) return;
        // Targets out of range are clamped: ◀ on the first row stays on row 0 and ▶ on the last
        // stays there; the column is kept, or becomes 0 when none is current.
        row = std::clamp(row, 0, grid_->rowCount() - 1);
        grid_->setCurrentCell(row, std::max(0, grid_->currentColumn()));
    };
    add("NavFirst", QStringLiteral("|◀"), QStringLiteral("先頭"), [moveTo] { moveTo(0); });
    add("NavPrior", QStringLiteral("◀"), QStringLiteral("前"), [this, moveTo] { moveTo(grid_->currentRow() - 1); });
    add("NavNext", QStringLiteral("▶"), QStringLiteral("次"), [this, moveTo] { moveTo(grid_->currentRow() + 1); });
    add("NavLast", QStringLiteral("▶|"), QStringLiteral("最後"), [this, moveTo] { moveTo(grid_->rowCount() - 1); });
    add("NavInsert", QStringLiteral("+"), QStringLiteral("挿入"), [this] {
        // The new row goes above the current one, or at the top when nothing is current.
        const int at = std::max(0, grid_->currentRow());
        grid_->insertRow(at);
        grid_->setCurrentCell(at, 0);
    });
    add("NavDelete", QStringLiteral("−"), QStringLiteral("削除"), [this] {
        if (grid_->currentRow() >= 0) grid_->removeRow(grid_->currentRow());
    });
    add("NavEdit", QStringLiteral("▲"), QStringLiteral("編集"), [this] {
        const int r = grid_->currentRow(), c = std::max(0, grid_->currentColumn());
        if (r < 0) return;
        // A cell never typed into has no item, so one is made before the editor opens.
        if (!grid_->item(r, c)) grid_->setItem(r, c, new QTableWidgetItem);
        grid_->editItem(grid_->item(r, c));
    });
    add("NavPost", QStringLiteral("✓"), QStringLiteral("保存"), [this] {
        // A cell still being typed is taken first.
        if (QWidget* editor = grid_->indexWidget(grid_->currentIndex())) {
            // commitData copies the editor's text into the item; without it, post would read the
            // cell as it was before the edit.
            emit grid_->itemDelegate()->commitData(editor);
            emit grid_->itemDelegate()->closeEditor(editor);
        }
        post();
    });
    nav->addStretch();
    layout->addLayout(nav);
    auto* run = new QPushButton(QStringLiteral("変換実行"), this);
    connect(run, &QPushButton::clicked, this, &TdenpyoReNo::execute);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(run);
    layout->addWidget(close);
    try {
        prepareCodeMap(www_);
    } catch (const db::DbError& e) {
        Prompt::error(e.message(), this);
    }
}

void TdenpyoReNo::setPair(int row, const QString& oldCode, const QString& newCode)
{
    while (grid_->rowCount() <= row) grid_->insertRow(grid_->rowCount());
    grid_->setItem(row, 0, new QTableWidgetItem(oldCode));
    grid_->setItem(row, 1, new QTableWidgetItem(newCode));
}

bool TdenpyoReNo::post()
{
    try {
        db::Transaction tx(www_);
        // The table is emptied first, so pairs removed from the grid also leave the table.
        www_.exec(QStringLiteral("DELETE FROM %1").arg(db::Database::quoteIdent(kConvTable)));
        for (int r = 0; r < grid_->rowCount(); ++r) {
            auto text = [&](int c) { return grid_->item(r, c) ? grid_->item(r, c)->text().trimmed() : QString(); };
            // Rows with a blank old code are skipped; a blank new code is still written.
            if (text(0).isEmpty()) continue;
            www_.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (OldCode, NewCode) VALUES (?, ?)")
                          .arg(db::Database::quoteIdent(kConvTable)),
                      {text(0), text(1)});
        }
        tx.commit();
        return true;
    } catch (const db::DbError& e) {
        Prompt::error(e.message(), this);
        return false;
    }
}

void TdenpyoReNo::execute()
{
    // Every voucher line's codes may change: the year is this command's alone.
    const core::SoleEditHold alone = core::holdYearAlone(aaa_, this);
    // The hold is kept until execute returns, so it covers the conversion below.
    if (!alone) return;
    if (Prompt::yesNoCancel(kAskMapCodes, this) != ui::Answer::Yes) return;
    // When the pairs cannot be written the conversion does not run, so it never works from a table
    // that differs from the grid.
    if (!post()) return;
    runTool(this, [&] { mapAccountCodes(aaa_, www_); });
}

void TdenpyoReNo::done(int r)
{
    // Every close writes the grid; a write error is shown, but the dialog still closes.
    post();
    QDialog::done(r);
}

}  // namespace pel::journal
