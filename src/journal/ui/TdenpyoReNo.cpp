#include "journal/ui/TdenpyoReNo.h"

#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherTools.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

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
    auto* nav = new QHBoxLayout;
    auto* insert = new QPushButton(QStringLiteral("挿入"), this);
    connect(insert, &QPushButton::clicked, this, [this] { grid_->insertRow(grid_->rowCount()); });
    auto* remove = new QPushButton(QStringLiteral("削除"), this);
    connect(remove, &QPushButton::clicked, this, [this] {
        if (grid_->currentRow() >= 0) grid_->removeRow(grid_->currentRow());
    });
    nav->addWidget(insert);
    nav->addWidget(remove);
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
        www_.exec(QStringLiteral("DELETE FROM %1").arg(db::Database::quoteIdent(kConvTable)));
        for (int r = 0; r < grid_->rowCount(); ++r) {
            auto text = [&](int c) { return grid_->item(r, c) ? grid_->item(r, c)->text().trimmed() : QString(); };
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
    if (Prompt::yesNoCancel(kAskMapCodes, this) != ui::Answer::Yes) return;
    if (!post()) return;
    try {
        mapAccountCodes(aaa_, www_);
    } catch (const ToolError& e) {
        Prompt::error(e.message(), this);
    } catch (const db::DbError& e) {
        Prompt::error(e.message(), this);
    }
}

void TdenpyoReNo::done(int r)
{
    post();
    QDialog::done(r);
}

}  // namespace pel::journal
