/*
 * Notes what a ledger was built from and later tells whether the voucher behind a ledger row still
 * stands as it was read. noteLedgerRead takes the data folder's state mark and the deletion counts
 * per voucher number inside one deferred transaction. shownVoucherSince first compares those with
 * the current ones. It then compares the stored line in aaa with the line that the work journal of
 * www shows.
 */
#include "books/LedgerVoucher.h"

#include "core/dm/JournalLine.h"
#include "journal/Voucher.h"
#include "platform/db/Database.h"

#include <QVariant>

namespace pel::books {

using pel::db::Database;
using pel::db::Transaction;

LedgerRead noteLedgerRead(Database& aaa)
{
    LedgerRead r;
    // Read together: no deletion comes between the mark and the counts.
    Transaction read(aaa, Transaction::Mode::Deferred);
    r.mark = aaa.stateMark();
    r.deletions = journal::voucherDeletions(aaa);
    read.commit();
    r.known = true;
    return r;
}

ShownVoucher shownVoucherSince(Database& aaa, Database& www, int sno, int sub, const QVariant& flgT,
                               const LedgerRead& read)
{
    Transaction now(aaa, Transaction::Mode::Deferred);
    // Nothing of the year was written since the ledger was read: the row is the voucher's.
    if (read.known && !read.mark.isEmpty() && aaa.stateMark() == read.mark) return ShownVoucher::Same;
    const auto d = read.deletions.find(sno);
    // A number missing from the noted counts had 0 deletions then. So a first deletion of voucher
    // 12 since the read gives Deleted, even if the number was taken again.
    const int deletionsThen = d == read.deletions.end() ? 0 : d->second;
    if (!journal::voucherStored(aaa, sno) || (read.known && journal::voucherDeletions(aaa, sno) != deletionsThen))
        return ShownVoucher::Deleted;
    const std::vector<core::JournalLine> stored = core::readJournalLines(
        aaa, QStringLiteral("denpyou1"), {QStringLiteral("SNo = ? AND Sub_No = ?"), {sno, sub}});
    now.commit();
    core::JournalCondition shownLine(QStringLiteral("SNo = ? AND Sub_No = ?"), {sno, sub});
    if (!flgT.isNull()) {
        shownLine.where += QStringLiteral(" AND FlgT IS ?");
        shownLine.params.add(flgT);
    }
    const std::vector<core::JournalLine> shown = core::readJournalLines(www, QStringLiteral("denpyou1"), shownLine);
    if (stored.empty() || shown.empty()) return ShownVoucher::Changed;
    // Only the first line found on each side is compared.
    const core::JournalLine& a = stored.front();
    const core::JournalLine& b = shown.front();
    // A department's share of an apportioned line carries the share, not the line's amounts.
    const bool share = a.FlgT.value() == 0 && b.FlgT.value() != 0;
    const bool same = a.hizuke == b.hizuke && a.Lcode == b.Lcode && a.Rcode == b.Rcode && a.LHcode == b.LHcode &&
                      a.RHcode == b.RHcode && a.tekiyou1 == b.tekiyou1 && a.tekiyou2 == b.tekiyou2 &&
                      a.FlgU.value() == b.FlgU.value() &&
                      (share || (a.Lkingaku.value() == b.Lkingaku.value() && a.Rkingaku.value() == b.Rkingaku.value()));
    return same ? ShownVoucher::Same : ShownVoucher::Changed;
}

}  // namespace pel::books
