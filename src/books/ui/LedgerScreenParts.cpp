/*
 * Small builders and formatters for the ledger screens. The read-only fields, the grid and the
 * totals row are created without a parent, for the caller's layout to place. The show functions
 * fill them from DM's period and from LedgerTotals. Amounts are rounded to whole yen and grouped
 * with the English locale's commas. The grid form leaves zero blank; the totals form shows 0.
 */
#include "books/ui/LedgerScreenParts.h"

#include "core/dm/DM.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QTableWidget>

namespace pel::books {

QLineEdit* ledgerReadOnlyField(int width, bool right)
{
    // No parent is given; the layout the caller adds it to takes it over.
    auto* e = new QLineEdit;
    e->setReadOnly(true);
    e->setFixedWidth(width);
    if (right) e->setAlignment(Qt::AlignRight);
    return e;
}

QLineEdit* ledgerPeriodField(int width)
{
    QLineEdit* e = ledgerReadOnlyField(width);
    // Shown, not typed into: painted on the window's colour, so that the dates do not look as if
    // they took the keys (the period is changed by 期間変更). They stay in the Tab order, where a
    // screen reader reads them out.
    QPalette p = e->palette();
    // Base is the colour behind the text, so giving it the Window colour produces the flat look
    // described above.
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    e->setPalette(p);
    return e;
}

QString ledgerAmountText(const QVariant& v)
{
    if (v.isNull()) return {};
    // Rounding goes half away from zero: 1234.5 becomes 1235 and shows as 1,235. A value that
    // rounds to 0, such as 0.4, shows blank.
    const qlonglong yen = qRound64(v.toDouble());
    // The English locale groups with commas whatever the system language is.
    return yen == 0 ? QString() : QLocale(QLocale::English).toString(yen);
}

QString ledgerTotalText(pel::db::Currency c)
{
    // Unlike ledgerAmountText, zero stays as 0, so a totals field never looks empty.
    return QLocale(QLocale::English).toString(qRound64(c.toDouble()));
}

void showLedgerPeriod(QLineEdit* from, QLineEdit* to)
{
    // S and E of DM's period fill the from field and the to field respectively.
    const core::Period& p = core::DM().period();
    from->setText(p.S.toString(QStringLiteral("yyyy/MM/dd")));
    to->setText(p.E.toString(QStringLiteral("yyyy/MM/dd")));
}

QTableWidget* ledgerGrid(const QStringList& heads)
{
    // The grid starts with no rows; the caller fills them.
    auto* grid = new QTableWidget(0, int(heads.size()));
    grid->setHorizontalHeaderLabels(heads);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->hide();
    return grid;
}

QHBoxLayout* ledgerTotalsRow(QLineEdit** debit, QLineEdit** credit, QLineEdit** balance)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("累計合計")));
    // Each out-parameter receives a new 120-pixel right-aligned field, added left to right after
    // the label.
    for (QLineEdit** e : {debit, credit, balance}) {
        *e = ledgerReadOnlyField(120, true);
        row->addWidget(*e);
    }
    return row;
}

void showLedgerTotals(const LedgerTotals& t, QLineEdit* debit, QLineEdit* credit, QLineEdit* balance,
                      QLineEdit* count)
{
    debit->setText(ledgerTotalText(t.debit));
    credit->setText(ledgerTotalText(t.credit));
    balance->setText(ledgerTotalText(t.balance));
    // The count is shown plain, without grouping.
    count->setText(QString::number(t.count));
}

}  // namespace pel::books
