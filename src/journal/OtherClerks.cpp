/*
 * Builds the text shown to a clerk. voucherNumbers wraps each number in 【】, in ascending set
 * order. otherClerksMessage joins with newlines one line per changed voucher, one per deleted
 * voucher, the optional notDone text and the reloading line.
 */
#include "journal/OtherClerks.h"

#include <QStringList>

namespace pel::journal {

QString voucherNumbers(const std::set<int>& numbers)
{
    QString out;
    for (int n : numbers) out += QStringLiteral("【%1】").arg(n);
    return out;
}

QString otherClerksMessage(const std::set<int>& changed, const std::set<int>& deleted, const QString& notDone)
{
    QStringList m;
    // A one-element set per number gives each voucher its own line.
    for (int n : changed) m << kMsgChangedByOther.arg(voucherNumbers({n}));
    for (int n : deleted) m << kMsgDeletedByOther.arg(voucherNumbers({n}));
    if (!notDone.isEmpty()) m << notDone;
    m << kMsgReloading;
    return m.join(QLatin1Char('\n'));
}

}  // namespace pel::journal
