/*
 * Shows the check list of activity accounts beside their fund lines in a read-only eight-column
 * grid. The constructor has buildCheckList fill the work table WK05 in the given database, fills
 * the grid from it, then warns with the result's message when it has one. Ticking CheckBox1
 * re-reads WK05 with kCheckListFilter added, without rebuilding the table.
 */
#include "books/ui/Tshisanhyou_CHK.h"

#include "books/TrialBalance.h"
#include "platform/db/Database.h"
#include "platform/ui/Prompt.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace pel::books {

Tshisanhyou_CHK::Tshisanhyou_CHK(pel::db::Database& www, QWidget* parent) : QDialog(parent), www_(www)
{
    setWindowTitle(QStringLiteral("損益科目と資金科目のチェック一覧"));
    auto* lay = new QVBoxLayout(this);
    grid_ = new QTableWidget(this);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setColumnCount(8);
    grid_->setHorizontalHeaderLabels({QStringLiteral("科目コード"), QStringLiteral("科目名"), QStringLiteral("PL借方"),
                                      QStringLiteral("CF借方"), QStringLiteral("差"), QStringLiteral("PL貸方"),
                                      QStringLiteral("CF貸方"), QStringLiteral("差")});
    lay->addWidget(grid_);
    CheckBox1 = new QCheckBox(QStringLiteral("差が０円は表示しない"), this);
    lay->addWidget(CheckBox1);
    auto* close = new QPushButton(QStringLiteral("閉じる"), this);
    lay->addWidget(close);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { fill(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The list must be built before fill reads WK05.
    const CheckListResult r = buildCheckList(www_);
    fill();
    if (!r.message().isEmpty()) pel::ui::Prompt::warning(r.message(), parent);
}

void Tshisanhyou_CHK::fill()
{
    QString sql = QStringLiteral("SELECT kamoku_ID, kamokumei, kin1, kin2, kin3, kin4, kin5, kin6 FROM WK05");
    if (CheckBox1->isChecked()) sql += QStringLiteral(" WHERE ") + kCheckListFilter;
    // Rows are ordered by account code whether or not the filter is on.
    const auto rows = www_.rows(sql + QStringLiteral(" ORDER BY kamoku_ID"));
    grid_->setRowCount(int(rows.size()));
    const QLocale loc(QLocale::Japanese, QLocale::Japan);
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < 8; ++c) {
            const QVariant v = rows[i].value(c);
            QString text = v.isNull() ? QString() : v.toString();
            // Columns from index 2 on (kin1 to kin6) are amounts, rounded to whole yen with
            // Japanese thousands separators: 1234567.6 shows as 1,234,568. A null stays blank and
            // a zero shows as 0.
            if (c >= 2 && !v.isNull()) text = loc.toString(qint64(std::llround(v.toDouble())));
            auto* item = new QTableWidgetItem(text);
            if (c >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(i, c, item);
        }
}

}  // namespace pel::books
