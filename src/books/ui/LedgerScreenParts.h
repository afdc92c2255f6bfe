#pragma once
// What the two ledger screens (勘定元帳, 資金収支元帳) share on screen: their read-only fields,
// the texts of amounts in the grid and in the totals, and the period of the last period run.
#include "books/GeneralLedger.h"
#include "platform/db/Currency.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

class QHBoxLayout;
class QLineEdit;
class QTableWidget;

namespace pel::books {

// A read-only field of the given width, right-aligned for figures.
QLineEdit* ledgerReadOnlyField(int width, bool right = false);
// A date of the period the ledger shows: read-only and painted as such.
QLineEdit* ledgerPeriodField(int width);
// "#,#": whole yen grouped, nothing for zero or empty.
QString ledgerAmountText(const QVariant& v);
// A total below the grid: whole yen grouped, "0" for zero.
QString ledgerTotalText(pel::db::Currency c);
// The period's 自期日 and 至期日 (TDM::period) as "yyyy/MM/dd" into the two fields.
void showLedgerPeriod(QLineEdit* from, QLineEdit* to);

// The ledger grid: read-only, whole rows selected one at a time, rows in alternate colours,
// columns headed by the second text of each (field, heading) pair.
QTableWidget* ledgerGrid(const QStringList& heads);
template <std::size_t N>
QTableWidget* ledgerGrid(const std::pair<const char*, const char*> (&columns)[N])
{
    QStringList heads;
    for (const auto& c : columns) heads << QString::fromUtf8(c.second);
    return ledgerGrid(heads);
}
// The row "累計合計" with the debit, credit and balance fields it makes.
QHBoxLayout* ledgerTotalsRow(QLineEdit** debit, QLineEdit** credit, QLineEdit** balance);
// The totals of the last build into those fields and the count field.
void showLedgerTotals(const LedgerTotals& t, QLineEdit* debit, QLineEdit* credit, QLineEdit* balance,
                      QLineEdit* count);

}  // namespace pel::books
