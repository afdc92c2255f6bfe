#include "journal/ShownVoucher.h"

#include "journal/OtherClerks.h"
#include "journal/Voucher.h"
#include "platform/db/Database.h"

namespace pel::journal {

using db::Database;
using db::Transaction;

ListRead noteListRead(Database& aaa)
{
    ListRead r;
    // Read together: no deletion comes between the mark and the counts.
    Transaction read(aaa, Transaction::Mode::Deferred);
    r.mark = aaa.stateMark();
    r.deletions = voucherDeletions(aaa);
    read.commit();
    r.known = true;
    return r;
}

ShownVoucher shownVoucherSince(Database& aaa, int sno, const std::optional<core::JournalLine>& shown,
                               const ListRead& read)
{
    Transaction now(aaa, Transaction::Mode::Deferred);
    // Nothing of the year was written since the list was read: the line is the voucher's.
    if (read.known && !read.mark.isEmpty() && aaa.stateMark() == read.mark) return ShownVoucher::Same;
    const auto d = read.deletions.find(sno);
    const int deletionsThen = d == read.deletions.end() ? 0 : d->second;
    if (!voucherStored(aaa, sno) || (read.known && voucherDeletions(aaa, sno) != deletionsThen))
        return ShownVoucher::Deleted;
    if (!shown) return ShownVoucher::Changed;
    const std::vector<core::JournalLine> stored = core::readJournalLines(
        aaa, QStringLiteral("denpyou1"), {QStringLiteral("SNo = ? AND Sub_No = ?"), {sno, shown->Sub_No}});
    now.commit();
    if (stored.empty()) return ShownVoucher::Changed;
    const core::JournalLine& a = stored.front();
    const core::JournalLine& b = *shown;
    // A department's share of an apportioned line carries the share, not the line's amounts.
    const bool share = a.FlgT.value() == 0 && b.FlgT.value() != 0;
    const bool same = a.hizuke == b.hizuke && a.Lcode == b.Lcode && a.Rcode == b.Rcode && a.LHcode == b.LHcode &&
                      a.RHcode == b.RHcode && a.tekiyou1 == b.tekiyou1 && a.tekiyou2 == b.tekiyou2 &&
                      a.FlgU.value() == b.FlgU.value() &&
                      (share || (a.Lkingaku.value() == b.Lkingaku.value() && a.Rkingaku.value() == b.Rkingaku.value()));
    return same ? ShownVoucher::Same : ShownVoucher::Changed;
}

QString shownVoucherMessage(ShownVoucher since, int sno)
{
    const std::set<int> number{sno};
    switch (since) {
    case ShownVoucher::Same: return {};
    case ShownVoucher::Deleted: return otherClerksMessage({}, number, {});
    case ShownVoucher::Changed: break;
    }
    return kMsgRenumberedOrChanged.arg(voucherNumbers(number)) + QLatin1Char('\n') + kMsgReloading;
}

}  // namespace pel::journal
