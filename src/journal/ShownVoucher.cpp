#include "journal/ShownVoucher.h"

#include "journal/OtherClerks.h"
#include "journal/Voucher.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QCryptographicHash>

#include <algorithm>
#include <vector>

namespace pel::journal {

using db::Database;
using db::Transaction;

namespace {

// Each column of a line as SQLite stores it (quote(): its type and value), so that a figure stored
// as text, NULL and 0, or 150 and 150.0 differ as the stored rows do.
const QString& quotedLine()
{
    static const QString list = [] {
        QStringList cols;
        for (const QString& c : core::journalColumns()) cols << QStringLiteral("quote(%1)").arg(Database::quoteIdent(c));
        return cols.join(QStringLiteral(" || '|' || "));
    }();
    return list;
}

// The digests of the vouchers `snos`, read in pieces of a few hundred numbers.
void readDigests(Database& aaa, const std::set<int>& snos, std::map<int, QByteArray>& out)
{
    constexpr std::size_t piece = 400;
    std::vector<int> all(snos.begin(), snos.end());
    for (std::size_t at = 0; at < all.size(); at += piece) {
        const std::size_t n = std::min(piece, all.size() - at);
        QStringList marks;
        db::Params params;
        for (std::size_t i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
            params.add(all[at + i]);
        }
        db::Query q = aaa.query(QStringLiteral("SELECT SNo, %1 FROM denpyou1 WHERE SNo IN (%2) ORDER BY %3")
                                    .arg(quotedLine(), marks.join(QLatin1Char(',')),
                                         core::JournalCondition::keyOrder()),
                                params);
        int current = 0;
        std::optional<QCryptographicHash> hash;
        const auto flush = [&] {
            if (hash) out[current] = hash->result();
            hash.reset();
        };
        while (q.next()) {
            const int sno = int(q.toInt(0));
            if (!hash || sno != current) {
                flush();
                current = sno;
                hash.emplace(QCryptographicHash::Sha256);
            }
            hash->addData(q.toString(1).toUtf8());
            hash->addData(QByteArrayView("\n"));
        }
        flush();
    }
}

}  // namespace

ListRead noteListRead(Database& aaa, const std::set<int>& shown, const std::optional<QString>& madeFrom)
{
    ListRead r;
    // Read together: no write comes between the mark, the counts and the vouchers.
    Transaction read(aaa, Transaction::Mode::Deferred);
    r.mark = aaa.stateMark();
    r.deletions = voucherDeletions(aaa);
    readDigests(aaa, shown, r.vouchers);
    read.commit();
    r.stale = madeFrom && *madeFrom != r.mark;
    r.known = true;
    return r;
}

QByteArray storedVoucherDigest(Database& aaa, int sno)
{
    std::map<int, QByteArray> one;
    readDigests(aaa, {sno}, one);
    return one.count(sno) ? one[sno] : QByteArray();
}

ShownVoucher shownVoucherSince(Database& aaa, int sno, bool listed, const ListRead& read)
{
    Transaction now(aaa, Transaction::Mode::Deferred);
    // Nothing of the year was written since the list was read: the line is the voucher's.
    if (read.known && !read.stale && !read.mark.isEmpty() && aaa.stateMark() == read.mark) return ShownVoucher::Same;
    const auto d = read.deletions.find(sno);
    const int deletionsThen = d == read.deletions.end() ? 0 : d->second;
    if (!voucherStored(aaa, sno) || (read.known && voucherDeletions(aaa, sno) != deletionsThen))
        return ShownVoucher::Deleted;
    if (!listed || read.stale) return ShownVoucher::Changed;
    // The whole voucher: a renumbering may leave under the number another voucher whose first
    // lines are the shown one's, and a correction may touch a line the list does not show.
    const auto asRead = read.vouchers.find(sno);
    const QByteArray stored = storedVoucherDigest(aaa, sno);
    now.commit();
    if (asRead == read.vouchers.end() || stored.isEmpty()) return ShownVoucher::Changed;
    return asRead->second == stored ? ShownVoucher::Same : ShownVoucher::Changed;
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
