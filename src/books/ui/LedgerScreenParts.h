#pragma once
// What the two ledger screens (勘定元帳, 資金収支元帳) share on screen: their read-only fields,
// the texts of amounts in the grid and in the totals, and the period of the last period run.
#include "platform/db/Currency.h"

#include <QString>
#include <QVariant>

class QLineEdit;

namespace pel::books {

// A read-only field of the given width, right-aligned for figures.
QLineEdit* ledgerReadOnlyField(int width, bool right = false);
// "#,#": whole yen grouped, nothing for zero or empty.
QString ledgerAmountText(const QVariant& v);
// A total below the grid: whole yen grouped, "0" for zero.
QString ledgerTotalText(pel::db::Currency c);
// The work head's 自期日 and 至期日 as "yyyy/MM/dd" into the two fields.
void showLedgerPeriod(QLineEdit* from, QLineEdit* to);

}  // namespace pel::books
