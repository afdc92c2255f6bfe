#pragma once
// The voucher behind a line a screen listed earlier (the general ledger, the entry screen's
// 仕訳一覧表 and 仕訳点検). Other clerks go on working while the list is shown: a voucher deleted
// since and its number taken by a new one, or the vouchers renumbered (伝票番号の付替え), leave
// another voucher under the number the line shows. Opening it from the list must not open that one
// as if it were the line's: the screen asks here first, and tells the clerk what became of it.
#include "core/dm/JournalLine.h"

#include <QString>

#include <map>
#include <optional>

namespace pel::db {
class Database;
}

namespace pel::journal {

// What a list was read from: the data folder's state mark and the deletions counted per voucher
// number (voucherDeletions), read together with the list (inside the transaction that reads it,
// or once the copy the list shows stands for the year).
struct ListRead {
    QString mark;  // empty: not known, every opening compares the line
    std::map<int, int> deletions;
    bool known = false;  // false: nothing noted yet (no list read)
};
// Notes the mark and the deletions, in a read of their own unless one is open.
ListRead noteListRead(db::Database& aaa);

enum class ShownVoucher {
    Same,     // the voucher stands as the list read it (or nothing of the year changed since)
    Deleted,  // its number is empty, or was freed by a deletion and taken again
    Changed,  // another voucher stands under the number (renumbered), or the line was corrected
};
// What became of the voucher of the line `shown` (its SNo and Sub_No; nullopt when the list no
// longer has the line) in the data folder aaa since `read`. The line is compared as the lists show
// it: date, accounts, sub-accounts, descriptions, the adjusting flag, and the amounts unless the
// line shown is a department's share of an apportioned line.
ShownVoucher shownVoucherSince(db::Database& aaa, int sno, const std::optional<core::JournalLine>& shown,
                               const ListRead& read);

// What the clerk is told when the voucher is not the line's (empty for Same): the voucher was
// deleted, or renumbered or corrected, and the list is read again.
QString shownVoucherMessage(ShownVoucher since, int sno);

}  // namespace pel::journal
