#include "journal/ShownVoucher.h"

#include "journal/OtherClerks.h"
#include "journal/Voucher.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/text/Progress.h"

#include <QCryptographicHash>

#include <algorithm>
#include <functional>
#include <vector>

namespace pel::journal {

using db::Database;
using db::Transaction;

namespace {

// The columns of a line, read as SQLite stores them.
const QString& lineColumns()
{
    static const QString list = [] {
        QStringList cols;
        for (const QString& c : core::journalColumns()) cols << Database::quoteIdent(c);
        return cols.join(QStringLiteral(", "));
    }();
    return list;
}

// Each column of the current line as it is stored, its storage class first, so that a figure stored
// as text, NULL and 0, or 150 and 150.0 differ as the stored rows do.
void addStoredLine(QCryptographicHash& hash, const db::Statement& st, int columns)
{
    for (int c = 1; c <= columns; ++c) {
        const db::Statement::Stored kind = st.stored(c);
        const char tag = char('0' + int(kind));
        hash.addData(QByteArrayView(&tag, 1));
        switch (kind) {
        case db::Statement::Stored::Null: break;
        case db::Statement::Stored::Integer: {
            const qint64 v = st.toInt(c);
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v));
            break;
        }
        case db::Statement::Stored::Real: {
            const double v = st.toDouble(c);
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v));
            break;
        }
        case db::Statement::Stored::Text:
        case db::Statement::Stored::Blob: {
            const std::string_view b = st.utf8(c);
            const quint32 n = quint32(b.size());
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
            hash.addData(QByteArrayView(b.data(), qsizetype(b.size())));
            break;
        }
        }
    }
}

// The digests of the vouchers `snos`, read in pieces of a few hundred numbers; going, when given,
// is told the vouchers read so far after each piece, and false from it ends the read there (the
// vouchers not read have no digest).
bool readDigests(Database& aaa, const std::set<int>& snos, std::map<int, QByteArray>& out,
                 const std::function<bool(qint64)>& going = {})
{
    constexpr std::size_t piece = 400;
    const int columns = int(core::journalColumns().size());
    std::vector<int> all(snos.begin(), snos.end());
    for (std::size_t at = 0; at < all.size(); at += piece) {
        if (going && !going(qint64(at))) return false;
        const std::size_t n = std::min(piece, all.size() - at);
        QStringList marks;
        db::Params params;
        for (std::size_t i = 0; i < n; ++i) {
            marks << QStringLiteral("?");
            params.add(all[at + i]);
        }
        db::Statement st(aaa, QStringLiteral("SELECT SNo, %1 FROM denpyou1 WHERE SNo IN (%2) ORDER BY %3")
                                  .arg(lineColumns(), marks.join(QLatin1Char(',')), core::JournalCondition::keyOrder()));
        st.bindAll(params);
        int current = 0;
        std::optional<QCryptographicHash> hash;
        const auto flush = [&] {
            if (hash) out[current] = hash->result();
            hash.reset();
        };
        qint64 read = 0;
        while (st.next()) {
            const int sno = int(st.toInt(0));
            if (!hash || sno != current) {
                flush();
                // Told within the piece as well: its lines may wait on a busy disk.
                if (++read % 32 == 0 && going && !going(qint64(at) + read)) return false;
                current = sno;
                hash.emplace(QCryptographicHash::Sha256);
            }
            addStoredLine(*hash, st, columns);
            hash->addData(QByteArrayView("\n"));
        }
        flush();
    }
    return true;
}

}  // namespace

ListRead noteListRead(Database& aaa, const std::set<int>& shown, const std::optional<QString>& madeFrom,
                      pel::Progress* progress)
{
    ListRead r;
    // Read together: no write comes between the mark, the counts and the vouchers.
    Transaction read(aaa, Transaction::Mode::Deferred);
    r.mark = aaa.stateMark();
    r.deletions = voucherDeletions(aaa);
    {
        pel::ProgressScope scope(progress, QStringLiteral("伝票を読んでいます"), qint64(shown.size()));
        readDigests(aaa, shown, r.vouchers, [&](qint64 done) { return scope.step(done); });
    }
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
