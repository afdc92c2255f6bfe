#pragma once
// The voucher behind a row of the general ledger, for 伝票の訂正. The ledger shows the year as its
// work journal read it; other clerks go on working meanwhile. A voucher deleted since and its
// number taken by a new one, or the vouchers renumbered (伝票番号の付替え), leave another voucher
// under the number the row shows: the correction must not open that one as if it were the row's.
#include <QString>

#include <map>

namespace pel::db {
class Database;
}

namespace pel::books {

// What the ledger was built from: the data folder's state mark and the deletions counted per
// voucher number (voucherDeletions), read together once the work journal stood for the year.
struct LedgerRead {
    QString mark;
    std::map<int, int> deletions;
    bool known = false;  // false: nothing noted yet (no ledger built)
};
LedgerRead noteLedgerRead(pel::db::Database& aaa);

enum class ShownVoucher {
    Same,     // the voucher stands as the ledger read it (or nothing of the year changed since)
    Deleted,  // its number is empty, or was freed by a deletion and taken again
    Changed,  // another voucher stands under the number (renumbered), or the line was corrected
};
// What became of voucher sno, whose line sub the ledger's row shows from the work journal of www
// (work denpyou1, the line labelled with department flgT when given), in the data folder aaa since
// `read`. The line is compared as the ledger shows it: date, accounts, sub-accounts, descriptions,
// the adjusting flag, and the amounts unless the row holds a department's share of an apportioned
// line.
ShownVoucher shownVoucherSince(pel::db::Database& aaa, pel::db::Database& www, int sno, int sub, const QVariant& flgT,
                               const LedgerRead& read);

}  // namespace pel::books
