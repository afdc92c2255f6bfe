/*
 * Shows the 小数点チェック dialog. Each time it is shown, it fills a read-only four-column grid with up
 * to 10000 lines of denpyou1, ordered by hizuke, SNo and Sub_No, and puts the table's row count in
 * the box. Its one button shows each finding of fractionFindings as a separate message. A database
 * error in either step is shown as an error prompt and is not raised.
 */
#include "journal/ui/TkingakuCH.h"

#include "journal/tools/VoucherTools.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pel::journal {

TkingakuCH::TkingakuCH(db::Database& aaa, QWidget* parent) : QDialog(parent), aaa_(aaa)
{
    setObjectName(QStringLiteral("kingakuCH"));
    setWindowTitle(QStringLiteral("小数点チェック"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 4, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Lkingaku"), QStringLiteral("Rkingaku"), QStringLiteral("SNo"),
                                      QStringLiteral("Sub_No")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_, 1);
    count_ = new QLineEdit(this);
    count_->setReadOnly(true);
    layout->addWidget(count_);
    auto* run = new QPushButton(QStringLiteral("チェック"), this);
    connect(run, &QPushButton::clicked, this, &TkingakuCH::check);
    layout->addWidget(run);
}

void TkingakuCH::showEvent(QShowEvent* e)
{
    try {
        // The count covers the whole table, but the grid stops at 10000 rows, so the two can
        // differ.
        count_->setText(QString::number(aaa_.rowCount(QStringLiteral("denpyou1"))));
        const auto rows = aaa_.rows(QStringLiteral("SELECT Lkingaku, Rkingaku, SNo, Sub_No FROM denpyou1 "
                                                   "ORDER BY hizuke, SNo, Sub_No LIMIT 10000"));
        grid_->setRowCount(int(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 4; ++c) grid_->setItem(r, c, new QTableWidgetItem(rows[r][c].toString()));
    } catch (const db::DbError& err) {
        ui::Prompt::error(err.message(), this);
    }
    // This is reached after a caught error too, so the dialog still opens.
    QDialog::showEvent(e);
}

void TkingakuCH::check()
{
    try {
        // Each finding is its own prompt, shown one after another. A database error stops the
        // rest.
        for (const QString& finding : fractionFindings(aaa_)) ui::Prompt::show(finding, this);
    } catch (const db::DbError& e) {
        ui::Prompt::error(e.message(), this);
    }
}

}  // namespace pel::journal
