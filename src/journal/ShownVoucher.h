#pragma once
// The voucher behind a line a screen listed earlier (the general ledger, the entry screen's
// 仕訳一覧表 and 仕訳点検). Other clerks go on working while the list is shown: a voucher deleted
// since and its number taken by a new one, or the vouchers renumbered (伝票番号の付替え), leave
// another voucher under the number the line shows. Opening it from the list must not open that one
// as if it were the line's: the screen asks here first, and tells the clerk what became of it.
#include "core/dm/JournalLine.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <set>

namespace pel {
class Progress;
}
namespace pel::db {
class Database;
}

namespace pel::journal {

// What a list was read from: the data folder's state mark, the deletions counted per voucher
// number (voucherDeletions) and each voucher the list shows as it was stored (every column of
// every line), read together with the list (inside the transaction that reads it, or once the copy
// the list shows stands for the year).
struct ListRead {
    QString mark;  // empty: not known, every opening compares the voucher
    std::map<int, int> deletions;
    // The vouchers the list shows, each as a digest of its stored lines (storedVoucherDigest).
    std::map<int, QByteArray> vouchers;
    bool known = false;  // false: nothing noted yet (no list read)
    // The copy the list shows no longer stood for the year when it was noted (another clerk wrote
    // in between): no voucher of the list can be told to stand as shown.
    bool stale = false;
};
// Notes the mark, the deletions and the vouchers `shown`, in a read of their own unless one is
// open. `madeFrom`, when given, is the state mark the list's copy was made from (a period run's):
// a year that has moved on since makes the read stale. A busy account's ledger shows a good part
// of the year's vouchers: they are read under `progress`, and a stop there leaves the vouchers not
// yet read unnoted (once the year moves on, opening one tells the clerk it changed and the list is
// read again).
ListRead noteListRead(db::Database& aaa, const std::set<int>& shown,
                      const std::optional<QString>& madeFrom = std::nullopt, pel::Progress* progress = nullptr);

// One digest of the stored lines of voucher sno (every column as stored, NULL apart from 0 and
// text apart from a number, lines in key order); empty when it has none.
QByteArray storedVoucherDigest(db::Database& aaa, int sno);

enum class ShownVoucher {
    Same,     // the voucher stands as the list read it (or nothing of the year changed since)
    Deleted,  // its number is empty, or was freed by a deletion and taken again
    Changed,  // another voucher stands under the number (renumbered), or it was corrected
};
// What became of voucher sno, whose line the list shows (`listed`: false when the list no longer
// has the line), in the data folder aaa since `read`: the whole voucher is compared with what the
// list read (its lines, their count, every stored column of each).
ShownVoucher shownVoucherSince(db::Database& aaa, int sno, bool listed, const ListRead& read);

// What the clerk is told when the voucher is not the line's (empty for Same): the voucher was
// deleted, or renumbered or corrected, and the list is read again.
QString shownVoucherMessage(ShownVoucher since, int sno);

}  // namespace pel::journal
