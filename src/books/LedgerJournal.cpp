#include "books/LedgerJournal.h"

#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"
#include "platform/text/Progress.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <tuple>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pel::books::ledgerjournal {

using pel::db::Database;
using pel::text::TrimSpaces;

namespace {

// The whole period walks the date index, which gives the order too.
const QString kPeriodWhere = QStringLiteral("hizuke >= ? AND hizuke <= ?");
// One account's lines are found through the indexes of both sides (the date is then only a
// filter: the unary plus keeps the planner off the date index, which would walk every line).
const QString kAccountWhere = QStringLiteral("+hizuke >= ? AND +hizuke <= ?");
const QString kLineOrder = QStringLiteral("hizuke, SNo, Sub_No, FlgT");

}  // namespace

namespace {

void readNames(Database& www, Journal& j)
{
    for (const auto& r : www.rows(QStringLiteral("SELECT code, \"科目名\" FROM kamoku")))
        j.accountName.insert(r.value(0).toString(), TrimSpaces(r.value(1).toString()));
    for (const auto& r : www.rows(QStringLiteral("SELECT kamoku_CD, hojo_CD, \"補助科目名\" FROM hojokamoku")))
        j.subName[r.value(0).toString()].insert(r.value(1).toString(), r.value(2).toString());
}

// Puts the lines in kLineOrder as SQLite orders it (an empty date or department first). The key
// is unique (voucher, line and department are the work journal's key), so the order is the
// query's exactly. The lines are moved, never copied.
void orderLines(std::vector<JournalLine>& lines)
{
    struct Key {
        qint64 day;
        int sno, sub;
        qint64 dept;
        std::size_t at;
    };
    std::vector<Key> keys;
    keys.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const JournalLine& l = lines[i];
        keys.push_back({l.hizuke.isValid() ? l.hizuke.toJulianDay() : std::numeric_limits<qint64>::min(), l.SNo,
                        l.Sub_No, l.FlgT.isNull() ? std::numeric_limits<qint64>::min() : qint64(l.FlgT.value()), i});
    }
    auto before = [](const Key& a, const Key& b) {
        return std::tie(a.day, a.sno, a.sub, a.dept) < std::tie(b.day, b.sno, b.sub, b.dept);
    };
    if (std::is_sorted(keys.begin(), keys.end(), before)) return;
    std::sort(keys.begin(), keys.end(), before);
    // The order applied in place, cycle by cycle: a second vector of a busy account's lines would
    // be as large again, fresh memory on every read.
    const std::size_t done = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (keys[i].at == done || keys[i].at == i) continue;
        JournalLine first = std::move(lines[i]);
        std::size_t to = i;
        while (keys[to].at != i) {
            const std::size_t from = keys[to].at;
            lines[to] = std::move(lines[from]);
            keys[to].at = done;
            to = from;
        }
        lines[to] = std::move(first);
        keys[to].at = done;
    }
}

// Room for n lines, made before the read. The list is fresh memory on every read, and its first
// touch costs the system a page fault per 4 KiB: at a million lines about a fifth of one
// account's read, where a smaller year's list comes from memory the process already holds. A
// long list is therefore backed by huge pages where the system offers them (a fault per 2 MiB).
// Only a hint: where it is refused, the list is the same.
void reserveLines(std::vector<JournalLine>& lines, qint64 n)
{
    lines.reserve(std::size_t(std::max<qint64>(n, 0)));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const std::uintptr_t bytes = lines.capacity() * sizeof(JournalLine);
    if (bytes < 4 * kHuge) return;
    const auto start = reinterpret_cast<std::uintptr_t>(lines.data());
    const std::uintptr_t from = (start + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t to = (start + bytes) & ~(kHuge - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

}  // namespace

namespace {

// An account's lines are read through the set of their row ids, which SQLite makes whole before
// the first line comes back: for a busy account or a piece of accounts, hundreds of thousands of
// index entries, a wait of its own. The read's progress is told meanwhile as well; told to stop,
// the statement is interrupted (it only reads) and the read ends as a stopped one.
class ToldWhileStepping {
public:
    ToldWhileStepping(Database& db, std::function<bool()> told) : db_(db), told_(std::move(told))
    {
        if (told_ && db_.handle()) sqlite3_progress_handler(db_.handle(), kEvery, &ToldWhileStepping::tick, this);
    }
    ~ToldWhileStepping()
    {
        if (told_ && db_.handle()) sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr);
    }
    ToldWhileStepping(const ToldWhileStepping&) = delete;
    ToldWhileStepping& operator=(const ToldWhileStepping&) = delete;
    bool stopped() const { return stopped_; }

private:
    static constexpr int kEvery = 20000;  // SQLite's steps between two calls
    static int tick(void* self)
    {
        auto* t = static_cast<ToldWhileStepping*>(self);
        if (!t->stopped_ && !t->told_()) t->stopped_ = true;
        return t->stopped_ ? 1 : 0;
    }
    Database& db_;
    std::function<bool()> told_;
    bool stopped_ = false;
};

}  // namespace

namespace {

// One side's lines of the selection's account or accounts ("%1" the side's letter).
QString sideLines(const LineSelection& s, QChar side)
{
    if (!s.codes.isEmpty()) {
        QStringList marks(s.codes.size(), QStringLiteral("?"));
        return QStringLiteral("FROM denpyou1 WHERE %1code IN (%2)").arg(side).arg(marks.join(QLatin1Char(',')));
    }
    return (s.sub ? QStringLiteral("FROM denpyou1 WHERE %1code = ? AND %1Hcode = ?")
                  : QStringLiteral("FROM denpyou1 WHERE %1code = ?"))
        .arg(side);
}

// The account (and sub-account), or the accounts, once per side.
pel::db::Params sideParams(const LineSelection& s, pel::db::Params params = {})
{
    for (int k = 0; k < 2; ++k) {
        if (!s.codes.isEmpty()) {
            for (const QString& c : s.codes) params.add(c);
            continue;
        }
        params.add(s.code);
        if (s.sub) params.add(s.hojo);
    }
    return params;
}

bool everyAccount(const LineSelection& s) { return s.code.isEmpty() && s.codes.isEmpty(); }

pel::db::Params periodParams(const LineSelection& s)
{
    return {dateParam(s.from), dateParam(s.to)};
}

}  // namespace

qint64 linesAtMost(Database& www, const LineSelection& s)
{
    // The date index counts the period's lines without reading one.
    if (everyAccount(s))
        return std::max<qint64>(
            www.scalar(QStringLiteral("SELECT count(*) FROM denpyou1 WHERE ") + kPeriodWhere, periodParams(s)).toLongLong(),
            0);
    // The side indexes count the account's lines of the whole year on either side (a line with
    // the account on both sides twice): at least as many as the read finds. The period's lines
    // are not counted beside: walking the date index over a long year is a wait of its own,
    // before the progress shows, for every account opened.
    const qint64 n = www.scalar(QStringLiteral("SELECT (SELECT count(*) %1) + (SELECT count(*) %2)")
                                    .arg(sideLines(s, QLatin1Char('L')), sideLines(s, QLatin1Char('R'))),
                                sideParams(s))
                         .toLongLong();
    return std::max<qint64>(n, 0);
}

std::optional<Journal> readLines(Database& www, const LineSelection& s, qint64 atMost,
                                 const std::function<bool(qint64)>& going)
{
    Journal j;
    readNames(www, j);
    reserveLines(j.lines, atMost);
    try {
        if (everyAccount(s)) {
            pel::core::readJournalLines(www, QStringLiteral("denpyou1"), {kPeriodWhere, periodParams(s), kLineOrder},
                                        j.lines, going);
            return j;
        }
        // The two sides' index ranges give the row ids alone; SQLite keeps them as a sorted set
        // and fetches the rows in row-id order, so that each page of the table is read once
        // however many sub-accounts the account has. The lines are put in order afterwards in
        // memory.
        const QString where = kAccountWhere + QStringLiteral(" AND rowid IN (SELECT rowid %1 UNION ALL SELECT rowid %2)")
                                                  .arg(sideLines(s, QLatin1Char('L')), sideLines(s, QLatin1Char('R')));
        const ToldWhileStepping told(www, going ? std::function<bool()>([&] { return going(qint64(j.lines.size())); })
                                                : std::function<bool()>());
        try {
            pel::core::readJournalLines(www, QStringLiteral("denpyou1"),
                                        {where, sideParams(s, periodParams(s)), QString()}, j.lines, going);
        } catch (const pel::db::DbError&) {
            if (told.stopped()) return std::nullopt;
            throw;
        }
    } catch (const pel::Cancelled&) {
        return std::nullopt;
    }
    orderLines(j.lines);
    return j;
}

std::optional<std::vector<std::pair<QDate, qint64>>> linesPerDay(Database& www, const LineSelection& s,
                                                                 const std::function<bool(qint64)>& going)
{
    // The same lines readLines finds for the selection (a line with the account on both sides
    // once), only their dates read; counted here rather than grouped by SQLite, so that a busy
    // account's count tells the progress as it goes.
    pel::db::Statement st(www, QStringLiteral("SELECT hizuke FROM denpyou1 WHERE ") + kAccountWhere +
                                   QStringLiteral(" AND rowid IN (SELECT rowid %1 UNION ALL SELECT rowid %2)")
                                       .arg(sideLines(s, QLatin1Char('L')), sideLines(s, QLatin1Char('R'))));
    st.bindAll(sideParams(s, periodParams(s)));
    std::map<QDate, qint64> days;
    qint64 n = 0;
    const ToldWhileStepping told(www, going ? std::function<bool()>([&] { return going(n); }) : std::function<bool()>());
    try {
        while (st.next()) {
            ++days[st.toDate(0)];
            if (++n % pel::core::kJournalReadStep == 0 && going && !going(n)) return std::nullopt;
        }
    } catch (const pel::db::DbError&) {
        if (told.stopped()) return std::nullopt;
        throw;
    }
    return std::vector<std::pair<QDate, qint64>>(days.cbegin(), days.cend());
}

qint64 linesOfAccount(Database& www, const QString& code)
{
    return www
        .scalar(QStringLiteral("SELECT (SELECT count(*) FROM denpyou1 WHERE Lcode = ?) + "
                               "(SELECT count(*) FROM denpyou1 WHERE Rcode = ?)"),
                {code, code})
        .toLongLong();
}

Journal readLines(Database& www, const LineSelection& s)
{
    return *readLines(www, s, linesAtMost(www, s), {});
}

bool lineWritten(const JournalLine& l, const LedgerSelection& sel)
{
    const int v = sel.MikessaiFlg == 1 && l.FlgV == 1 ? 1 : 0;
    int u = 0;
    if (sel.SeiriMode == 1) u = l.FlgU == 1 ? 1 : 0;
    else if (sel.SeiriMode == 2) u = l.FlgU == 1 ? 0 : 2;
    return v == 0 && u == 0;
}

QVariant dateParam(const QDate& d)
{
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

QVariant money(Currency c)
{
    return QVariant::fromValue(c.toDouble());
}

}  // namespace pel::books::ledgerjournal
