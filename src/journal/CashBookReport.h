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
    // The lines the book leaves out but the totals count (CashBook::unequalRows): printed among
    // the rows, marked, so that the rows add up to the totals.
    QList<QVariantList> unequal;
};

// The mark of such a row (before its first description) and the note that explains it.
inline const QString kUnequalMark = QStringLiteral("※");
inline const QString kUnequalNote =
    QStringLiteral("※ 借方と貸方の金額が異なる仕訳の行です。画面の一覧には表示されませんが、合計には含まれています。");

// The four totals as the print words them ("繰越金" + amount + "円" …), whole yen "%10.0n".
QString cashTotalText(const QString& caption, db::Currency amount);

bool prepareCashBook(db::Database& www, db::Database& aaa, const CashBookPrint& p, report::Document& doc,
                     QString* error = nullptr);

}  // namespace pel::journal
