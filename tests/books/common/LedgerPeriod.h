#pragma once
// The ledger selection the ledger fixtures hand over: the period their work head holds (the period
// the ledger screen hands over from the data module), with the given choices.
#include "books/GeneralLedger.h"

#include <QDate>

namespace bookstest {

inline pel::books::LedgerSelection inPeriod(pel::books::LedgerSelection s)
{
    s.from = QDate(2026, 4, 1);
    s.to = QDate(2027, 3, 31);
    return s;
}

inline pel::books::LedgerSelection inPeriod(int InputBumon = 0, bool ZAhyoji = false, bool naitoriF = false,
                                            int HeadPM1 = 0, int SeiriMode = 0, int MikessaiFlg = 0)
{
    pel::books::LedgerSelection s;
    s.InputBumon = InputBumon;
    s.ZAhyoji = ZAhyoji;
    s.naitoriF = naitoriF;
    s.HeadPM1 = HeadPM1;
    s.SeiriMode = SeiriMode;
    s.MikessaiFlg = MikessaiFlg;
    return inPeriod(s);
}

}  // namespace bookstest
