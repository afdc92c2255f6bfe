#pragma once
// The print of the cash and deposit book: the shown rows with the four totals of the balance
// panel.
#include "journal/CashBook.h"

namespace pel::report {
class Document;
}

namespace pel::journal {

struct CashBookPrint {
    QString title;   // the fund account's name, four blanks and the sub-account's name
    QString filter;  // the InputMoto rows shown (CashBook::shownFilter)
    CashBalance balance;
};

// The four totals as the print words them ("繰越金" + amount + "円" …), whole yen "%10.0n".
QString cashTotalText(const QString& caption, db::Currency amount);

bool prepareCashBook(db::Database& www, db::Database& aaa, const CashBookPrint& p, report::Document& doc,
                     QString* error = nullptr);

}  // namespace pel::journal
