#include "books/GeneralLedger.h"

#include "books/LedgerJournal.h"
#include "books/LedgerOfEveryAccount.h"

#include "core/tools/TableCsv.h"
#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"
#include "platform/text/Progress.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVariant>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pel::books {

using pel::db::Database;
using pel::db::TableDef;
using pel::text::TrimSpaces;

LedgerState& ledgerState()
{
    static LedgerState state;
    return state;
}

const TableDef& ledgerTableDef()
{
    using namespace pel::db;
    static const TableDef def{QStringLiteral("WTBL2"),
                              {Int(QStringLiteral("SNo")), Int(QStringLiteral("Denpyou_No")),
                               DateF(QStringLiteral("hizuke")), VarChar(QStringLiteral("tekiyou1"), 50),
                               VarChar(QStringLiteral("tekiyou2"), 50), VarChar(QStringLiteral("Ahojokamoku"), 20),
                               Money(QStringLiteral("Lkingaku")), Money(QStringLiteral("Rkingaku")),
                               Money(QStringLiteral("zandaka")), VarChar(QStringLiteral("aitekamoku"), 40),
                               VarChar(QStringLiteral("aiteCode"), 5), VarChar(QStringLiteral("Bhojokamoku"), 20),
                               Small(QStringLiteral("Flg")), Small(QStringLiteral("Sub_No")),
                               VarChar(QStringLiteral("Bumonmei"), 14), VarChar(QStringLiteral("zei"), 10),
                               Int(QStringLiteral("FlgT")), Int(QStringLiteral("FlgU")), Int(QStringLiteral("FlgX"))},
                              {},
                              {}};
    return def;
}

QString ledgerMonthText(int month)
{
    return QStringLiteral(" ＊＊ %1 月　計　＊＊").arg(month, 2, 10, QLatin1Char('0'));
}

namespace {

using namespace ledgerjournal;

// The department's line selection over one ledger's lines (indices into the journal, in order).
std::vector<int> selectLines(const std::vector<JournalLine>& all, const std::vector<int>& idx, const LedgerSelection& sel,
                             bool internalFilter)
{
    const bool dropInternal = internalFilter && sel.naitoriF;
    std::vector<int> out;
    out.reserve(idx.size());
    const JournalLine* keptBefore = nullptr;
    for (int k : idx) {
        const JournalLine& l = all[size_t(k)];
        bool keep = true;
        if (sel.InputBumon == 0) {
            if (!sel.ZAhyoji) {
                keep = l.FlgT != 0;
            } else if (sel.HeadPM1 == 0) {
                // Of an apportioned line only its first row (the combined one) stays.
                if (keptBefore && keptBefore->SNo == l.SNo && keptBefore->Sub_No == l.Sub_No) continue;
                keptBefore = &l;
                keep = l.FlgT.isNull() || l.FlgT >= 0;
            } else {
                keep = !(l.SNo > 990000 && l.FlgT != 0);
            }
        }
        if (keep && dropInternal) keep = l.FlgW == 0;
        if (keep) out.push_back(k);
    }
    return out;
}

// otherwise hold half a character).
QString cutHalfPair(const QString& s, bool atLeast)
{
    const bool len = atLeast ? s.size() >= 40 : s.size() == 40;
    if (len && s.at(39).isHighSurrogate()) return s.left(39);
    return s;
}

// Writes WTBL2 rows through one prepared statement.
class LedgerWriter {
public:
    explicit LedgerWriter(Database& www)
        : st_(www.prepare(QStringLiteral(
              "INSERT INTO WTBL2 (SNo, Denpyou_No, hizuke, tekiyou1, tekiyou2, Ahojokamoku, Lkingaku, Rkingaku,"
              " zandaka, aitekamoku, aiteCode, Bhojokamoku, Flg, Sub_No, Bumonmei, zei, FlgT, FlgU, FlgX)"
              " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
    {
    }
    // A detail row, bound value by value (the bulk of a year's rows): the texts are shared ones,
    // the amounts NULL where not given.
    struct Detail {
        qint64 sno = 0;
        const QDate* date = nullptr;
        QString t1, t2, ahojo, bhojo, aName;
        const QString* aCode = nullptr;
        const Currency *debit = nullptr, *credit = nullptr, *balance = nullptr;
        QString zei;
        bool hasZei = false;
    };
    void detail(const Detail& r, const JournalLine& l, const QString& key)
    {
        st_.clearBindings();
        st_.bindInt(1, r.sno);
        st_.bindInt(2, l.SNo);
        if (r.date) st_.bindUtf8(3, utf8(dateText(*r.date)));
        // Descriptions are each line's own: converted as they are bound, not kept (keeping them
        // would hold a copy of every line's text until the ledger is written).
        st_.bindText(4, r.t1);
        st_.bindText(5, r.t2);
        st_.bindUtf8(6, utf8(r.ahojo));
        if (r.debit) st_.bindDouble(7, r.debit->toDouble());
        if (r.credit) st_.bindDouble(8, r.credit->toDouble());
        if (r.balance) st_.bindDouble(9, r.balance->toDouble());
        st_.bindUtf8(10, utf8(r.aName));
        if (r.aCode) st_.bindUtf8(11, utf8(*r.aCode));
        st_.bindUtf8(12, utf8(r.bhojo));
        st_.bindInt(14, l.Sub_No);
        st_.bindUtf8(15, utf8(key));
        if (r.hasZei) st_.bindUtf8(16, utf8(r.zei));
        if (!l.FlgT.isNull()) st_.bindInt(17, l.FlgT);
        st_.bindInt(18, l.FlgU);
        if (!l.FlgX.isNull()) st_.bindInt(19, l.FlgX);
        st_.exec();
        st_.reset();
    }
    // A date as the table stores it, made once per date.
    QString dateText(const QDate& d)
    {
        auto it = dates_.constFind(d);
        if (it == dates_.cend()) it = dates_.insert(d, dateParam(d).toString());
        return *it;
    }
    // Values in the table's field order; missing ones are NULL.
    void write(const QVariantList& v)
    {
        st_.clearBindings();
        for (int i = 0; i < v.size(); ++i) {
            if (v[i].isNull()) continue;
            if (v[i].typeId() == QMetaType::QString) st_.bindUtf8(i + 1, utf8(v[i].toString()));
            else st_.bind(i + 1, v[i]);
        }
        st_.exec();
        st_.reset();
    }

private:
    // The UTF-8 bytes of a text, converted once per shared text: the journal's texts, the names
    // and the ledger keys are shared strings, found again by their buffer (kept alive here, so
    // a buffer cannot come back holding another text).
    std::string_view utf8(const QString& s)
    {
        auto it = bytes_.find(s.constData());
        if (it == bytes_.end()) it = bytes_.emplace(s.constData(), std::make_pair(s, s.toUtf8())).first;
        return {it->second.second.constData(), size_t(it->second.second.size())};
    }
    pel::db::Statement st_;
    QHash<QDate, QString> dates_;
    std::unordered_map<const QChar*, std::pair<QString, QByteArray>> bytes_;
};

// A flag's text: the small whole numbers shared, anything else converted.
QString smallText(int n)
{
    static const QStringList small = [] {
        QStringList l;
        for (int i = 0; i < 100; ++i) l << QString::number(i);
        return l;
    }();
    if (n >= 0 && n < 100) return small[n];
    return QString::number(n);
}

LedgerTotals stoppedTotals()
{
    LedgerTotals t;
    t.stopped = true;
    return t;
}

// One ledger's rows, from the carry-forward row to the total, its selected lines handed over in
// the ledger's order, all at once or a date range after another: the balance, the month's and the
// year's sums and the order numbers carry from one range to the next. A range ends with its last
// day's lines (whether the balance shows on a line depends on the next line's date).
class LedgerRows {
public:
    // Writes the carry-forward row.
    LedgerRows(LedgerWriter& w, const LedgerAccount& acct, const LedgerSelection& sel)
        : w_(w), acct_(acct), sel_(sel), key_(acct.code + acct.hojo),
          balance_(acct.hasOpening ? acct.opening : Currency())
    {
        if (acct_.hasOpening)
            w_.write({0, {}, {}, acct_.openingText, {}, {}, {}, {}, money(acct_.opening), {}, {}, {}, {}, {}, key_});
    }
    // The next lines (indices into j's lines, in order, none before the last day handed over
    // already). going, when given, is asked at every line (the build's progress); false when it
    // said no.
    bool add(const Journal& j, const std::vector<int>& lines, const std::function<bool()>& going = {})
    {
        const std::vector<JournalLine>& all = j.lines;
        auto ownLeft = [&](const JournalLine& l) {
            return l.Lcode == acct_.code && (!acct_.sub || l.LHcode == acct_.hojo);
        };
        auto ownRight = [&](const JournalLine& l) {
            return l.Rcode == acct_.code && (!acct_.sub || l.RHcode == acct_.hojo);
        };
        const qint64 size = qint64(lines.size());
        for (qint64 k = 0; k < size; ++k) {
            if (going && !going()) return false;
            const qint64 i = before_ + k;  // the line's place in the whole ledger
            const JournalLine& l = all[size_t(lines[size_t(k)])];
            if (!lineWritten(l, sel_)) continue;
            const int month = l.hizuke.month();
            if (any_ && month != lastMonth_) {
                monthRow(n_ + i, lastMonth_, true);
                ++n_;
            }
            ++n_;
            LedgerWriter::Detail r;
            const bool left = ownLeft(l), right = ownRight(l);
            Currency d, c;
            if (left) {
                d = l.Lkingaku;
                r.debit = &d;
                r.ahojo = j.sub(l.Lcode, l.LHcode);
                r.bhojo = j.sub(l.Rcode, l.RHcode);
                if (l.Rkingaku.value() != l.Lkingaku.value()) r.aName = kLedgerCompound;
                else {
                    r.aName = j.account(l.Rcode);
                    r.aCode = &l.Rcode;
                }
            }
            if (right) {
                c = l.Rkingaku;
                r.credit = &c;
                r.ahojo = j.sub(l.Rcode, l.RHcode);
                r.bhojo = j.sub(l.Lcode, l.LHcode);
                r.aCode = nullptr;
                if (l.Rkingaku.value() != l.Lkingaku.value()) r.aName = kLedgerCompound;
                else {
                    r.aName = j.account(l.Lcode);
                    r.aCode = &l.Lcode;
                }
            }
            if (acct_.flgC == QLatin1String("0")) balance_ += d - c;
            else if (acct_.flgC == QLatin1String("1")) balance_ += c - d;
            const bool sameDateNext = k + 1 < size && all[size_t(lines[size_t(k + 1)])].hizuke == l.hizuke;
            if (!l.LflgS.isNull()) r.zei = smallText(l.LflgS);
            else if (!l.RflgS.isNull()) r.zei = smallText(l.RflgS);
            r.hasZei = !l.LflgS.isNull() || !l.RflgS.isNull();
            r.t1 = acct_.sub ? l.tekiyou1 : cutHalfPair(l.tekiyou1, false);
            r.t2 = acct_.sub ? l.tekiyou2 : cutHalfPair(l.tekiyou2, false);
            r.sno = n_ + i;
            if (!any_ || l.hizuke != lastDate_) r.date = &l.hizuke;
            if (!sameDateNext) r.balance = &balance_;
            w_.detail(r, l, key_);
            monthL_ += d;
            monthR_ += c;
            totalL_ += d;
            totalR_ += c;
            ++count_;
            any_ = true;
            lastMonth_ = month;
            lastDate_ = l.hizuke;
        }
        before_ += size;
        return true;
    }
    // The last month's row and the total.
    LedgerTotals end()
    {
        if (any_) monthRow(n_ + before_, lastMonth_, true);
        else monthRow(n_ + before_, 0, false);
        if (acct_.sub) ++n_;
        w_.write({n_ + before_ + 1, {}, {}, kLedgerTotalText, {}, {}, money(totalL_), money(totalR_), money(balance_),
                  {}, {}, {}, {}, {}, key_});
        return {totalL_, totalR_, balance_, count_};
    }

private:
    void monthRow(qint64 sno, int month, bool amounts)
    {
        w_.write({sno, {}, {}, ledgerMonthText(month), {}, {}, amounts ? money(monthL_) : QVariant(),
                  amounts ? money(monthR_) : QVariant(), money(balance_), {}, {}, {}, 1, {}, key_});
        monthL_ = monthR_ = Currency();
    }

    LedgerWriter& w_;
    const LedgerAccount& acct_;
    const LedgerSelection& sel_;
    const QString key_;
    Currency balance_;
    qint64 n_ = 1;        // the rows written beside the lines (carry-forward, month rows) and one
    qint64 before_ = 0;   // the selected lines handed over in earlier ranges
    Currency monthL_, monthR_, totalL_, totalR_;
    int count_ = 0;
    int lastMonth_ = 0;
    QDate lastDate_;
    bool any_ = false;
};

// One ledger over its selected lines, from the carry-forward row to the total. going, when
// given, is asked at every line (the build's progress) and ends the writing with stopped totals
// when it says no.
LedgerTotals writeLedger(LedgerWriter& w, const LedgerAccount& acct, const Journal& j, const std::vector<int>& lines,
                         const LedgerSelection& sel, const std::function<bool()>& going = {})
{
    LedgerRows rows(w, acct, sel);
    if (!rows.add(j, lines, going)) return stoppedTotals();
    return rows.end();
}

bool ledgerLayout(Database& www, const QString& table = QStringLiteral("WTBL2"))
{
    if (!www.tableExists(table)) return false;
    const auto fields = www.fields(table);
    const auto& want = ledgerTableDef().fields;
    if (fields.size() != want.size()) return false;
    for (int i = 0; i < want.size(); ++i)
        if (fields[i].name.compare(want[i].name, Qt::CaseInsensitive) != 0) return false;
    return true;
}

const QString kLedgerProgressText = QStringLiteral("総勘定元帳を作成しています");

// The journal lines of each ledger key, in the journal's order; a line with the key on both sides
// counts once. going is asked now and then: nothing when it says stop.
// only, when given: the keys kept (the accounts of a piece; the counter sides' are not needed).
std::optional<QHash<QString, std::vector<int>>> groupLines(const std::vector<JournalLine>& all, bool sub,
                                                           const std::function<bool()>& going,
                                                           const QSet<QString>* only = nullptr)
{
    QHash<QString, std::vector<int>> by;
    for (int k = 0; k < int(all.size()); ++k) {
        if ((k + 1) % pel::core::kJournalReadStep == 0 && !going()) return std::nullopt;
        const JournalLine& l = all[size_t(k)];
        const QString a = sub ? l.Lcode + l.LHcode : l.Lcode;
        const QString b = sub ? l.Rcode + l.RHcode : l.Rcode;
        if (!only || only->contains(a)) by[a].push_back(k);
        if (b != a && (!only || only->contains(b))) by[b].push_back(k);
    }
    return by;
}

// A build's progress from its start: first the journal's lines as they are read, then the build's
// own steps (its ledgers, or one ledger's lines) past them. A stop while the lines are read ends
// the build before anything is written.
class LedgerRead {
public:
    // oneLedger: the build steps through the lines read rather than through `ledgers`.
    LedgerRead(Database& www, const LineSelection& which, pel::Progress* progress, bool oneLedger, qint64 ledgers)
        : oneLedger_(oneLedger), atMost_(linesAtMost(www, which)),
          scope_(progress, kLedgerProgressText, atMost_ + (oneLedger ? atMost_ : ledgers))
    {
        journal_ = readLines(www, which, atMost_, [this](qint64 read) { return scope_.step(read); });
    }
    const Journal& journal() const { return *journal_; }
    // The lines of each account (sub: sub-account) key, grouped once under the progress; null when
    // the build was stopped.
    using Grouped = QHash<QString, std::vector<int>>;
    const Grouped* byKey(bool sub)
    {
        if (!journal_) return nullptr;
        std::optional<Grouped>& g = sub ? bySub_ : byAccount_;
        if (!g) g = groupLines(journal_->lines, sub, [this] { return again(); });
        return g ? &*g : nullptr;
    }
    // The build's step k.
    bool step(qint64 k)
    {
        at_ = k;
        return scope_.step(atMost_ + k);
    }
    // Asked at every line a ledger writes: one ledger's lines are its steps; a ledger among many
    // tells its own step again, so that a busy account's ledger is no wait without progress.
    bool line() { return oneLedger_ ? step(at_ + 1) : again(); }
    // The step the build is at told again, while it works between steps.
    bool again() { return scope_.step(atMost_ + at_); }
    std::function<bool()> lines()
    {
        return [this] { return line(); };
    }

private:
    bool oneLedger_;
    qint64 atMost_;
    qint64 at_ = 0;
    pel::ProgressScope scope_;
    std::optional<Journal> journal_;
    std::optional<Grouped> byAccount_, bySub_;
};

// A period cut into ranges of whole days, each with at most `most` of the counted lines (a day
// with more by itself a range of its own): one after another they cover the period from `from` to
// `to`, so that together they select what the period selects. Each range with its lines at most.
struct DayRange {
    QDate from, to;
    qint64 lines = 0;
};
std::vector<DayRange> dayRanges(const std::vector<std::pair<QDate, qint64>>& days, const QDate& from, const QDate& to,
                                qint64 most)
{
    std::vector<DayRange> out;
    DayRange r{from, to, 0};
    for (const auto& [day, n] : days) {
        if (r.lines > 0 && r.lines + n > most) {
            r.to = day.addDays(-1);
            out.push_back(r);
            r = DayRange{day, to, 0};
        }
        r.lines += n;
    }
    out.push_back(r);
    return out;
}

// The ledgers of a range of accounts, a piece of accounts at a time: each piece's lines are read through the indexes of the two sides, put in
// the ledger's order and written, and let go before the next piece is read. So the build holds
// about ledgerPieceLines lines however long the year is, where reading the whole period at once
// held every line of it. A line is read once for each piece one of its sides falls in. An account
// busier than a piece by itself is a piece of its own read a range of days at a time: its days
// counted first through its indexes, then each range's lines read (the account's index entries
// walked again for each range, its other lines passed over by their date) and written, the
// ledger's balance and sums carried from one range to the next.
LedgerTotals buildLedgersInPieces(Database& www, LedgerState& state, const LedgerSelection& sel,
                                  pel::Progress* progress, const QList<QVariantList>& accounts)
{
    const LedgerState before = state;
    // The steps: each piece's lines as they are read (about twice the work journal's lines in all,
    // a line counted for each side), then each of its accounts as it is written. The journal's
    // length from its last row id: counting the period's lines would be a wait before the
    // progress shows.
    const qint64 journal = www.scalar(QStringLiteral("SELECT COALESCE(max(rowid), 0) FROM denpyou1")).toLongLong();
    pel::ProgressScope scope(progress, kLedgerProgressText, 2 * journal + qint64(accounts.size()));
    qint64 linesRead = 0, done = 0;
    auto stopped = [&] {
        state = before;
        return stoppedTotals();
    };
    // The next piece: the accounts from `first` on while their lines stay within the piece's size,
    // each account's lines counted in the indexes as the piece is made (a busy account's count
    // takes a moment; counting every account beforehand would be a wait without progress).
    struct Piece {
        int first = 0, end = 0;  // accounts [first, end)
        qint64 lines = 0;        // at most
    };
    std::vector<qint64> counted(size_t(accounts.size()), -1);
    auto pieceFrom = [&](int first) {
        Piece piece{first, first, 0};
        while (piece.end < int(accounts.size())) {
            qint64& n = counted[size_t(piece.end)];
            if (n < 0) n = linesOfAccount(www, accounts[piece.end].value(0).toString());
            if (piece.lines > 0 && piece.lines + n > ledgerPieceLines) break;
            piece.lines += n;
            ++piece.end;
        }
        return piece;
    };
    LedgerTotals totals;
    pel::db::Transaction tx(www);
    createLedgerTable(www, [&] { scope.step(linesRead + done); });
    LedgerWriter w(www);
    static const std::vector<int> none;
    auto here = [&] { return scope.step(linesRead + done); };
    for (Piece piece = pieceFrom(0); piece.first < int(accounts.size()); piece = pieceFrom(piece.end)) {
        // An account with more lines than a piece by itself: a range of its days at a time.
        if (piece.end == piece.first + 1 && piece.lines > ledgerPieceLines) {
            const LedgerAccount acct = accountOf(accounts[piece.first], state.LedgerMode);
            state.LedgerCode = acct.code;
            state.LedgerFlgC = acct.flgC;
            // The days counted first, the progress going over half the account's lines, the
            // ranges read over the other half.
            const qint64 half = piece.lines / 2;
            const auto days = linesPerDay(www, LineSelection{sel.from, sel.to, acct.code}, [&](qint64 counted) {
                return scope.step(linesRead + std::min(counted, half) + done);
            });
            if (!days) return stopped();
            linesRead += half;
            LedgerRows rows(w, acct, sel);
            qint64 readHere = 0;
            for (const auto& [from, to, lines] : dayRanges(*days, sel.from, sel.to, ledgerPieceLines)) {
                std::optional<Journal> j = readLines(www, LineSelection{from, to, acct.code}, lines, [&](qint64 read) {
                    return scope.step(linesRead + std::min(readHere + read, piece.lines - half) + done);
                });
                if (!j) return stopped();
                ++ledgerRangesRead;
                readHere += lines;
                const auto grouped = groupLines(j->lines, false, here, nullptr);
                if (!grouped) return stopped();
                const auto it = grouped->constFind(acct.code);
                if (!rows.add(*j, selectLines(j->lines, it == grouped->cend() ? none : *it, sel, true), here))
                    return stopped();
            }
            linesRead += piece.lines - half;
            ++done;
            totals = rows.end();
            continue;
        }
        LineSelection which{sel.from, sel.to};
        QSet<QString> codes;
        for (int i = piece.first; i < piece.end; ++i) {
            which.codes << accounts[i].value(0).toString();
            codes.insert(which.codes.back());
        }
        std::optional<Journal> j = readLines(www, which, piece.lines, [&](qint64 read) {
            return scope.step(linesRead + std::min(read, piece.lines) + done);
        });
        if (!j) return stopped();
        ++ledgerRangesRead;
        linesRead += piece.lines;
        const auto grouped = groupLines(j->lines, false, here, &codes);
        if (!grouped) return stopped();
        for (int i = piece.first; i < piece.end; ++i) {
            if (!here()) return stopped();
            ++done;
            const LedgerAccount acct = accountOf(accounts[i], state.LedgerMode);
            state.LedgerCode = acct.code;
            state.LedgerFlgC = acct.flgC;
            const auto it = grouped->constFind(acct.code);
            const auto lines = selectLines(j->lines, it == grouped->cend() ? none : *it, sel, true);
            totals = writeLedger(w, acct, *j, lines, sel, here);
            if (totals.stopped) return stopped();
        }
    }
    tx.commit();
    state.LedgerHojoCode.clear();
    state.LedgerKind = 1;
    state.LedgerMode = 0;
    return totals;
}

}  // namespace

// waiting, when given, is called now and then while the rows of the last build are let go (a
// ledger of every account holds millions of rows, whose pages take seconds to free on a busy
// machine): the build's progress keeps the window alive there.
void createLedgerTable(Database& www, const std::function<void()>& waiting)
{
    if (waiting && www.tableExists(QStringLiteral("WTBL2")))
        www.execAside(QStringLiteral("DELETE FROM WTBL2"), [&] {
            waiting();
            return true;
        });
    www.dropTable(QStringLiteral("WTBL2"));
    www.createTable(ledgerTableDef());
}

LedgerAccount accountOf(const QVariantList& a, int mode)
{
    LedgerAccount acct;
    acct.code = a.value(0).toString();
    acct.flgC = a.value(2).isNull() ? QString() : QString::number(a.value(2).toInt());
    acct.opening = a.value(3).isNull() ? Currency() : Currency::fromDouble(a.value(3).toDouble());
    acct.openingText =
        mode == 1 ? cutHalfPair(QStringLiteral("【") + TrimSpaces(a.value(1).toString()) + QStringLiteral("】    繰越"), true)
                  : QStringLiteral("繰越");
    return acct;
}

LedgerTotals BuildAccountLedger(Database& www, LedgerState& state, const LedgerSelection& sel, pel::Progress* progress)
{
    const LedgerState before = state;
    const LedgerSelection& p = sel;
    QString where;
    switch (state.LedgerMode) {
    case 1: where = QStringLiteral(" WHERE FlgA = 0"); break;
    case 2:
        where = QStringLiteral(" WHERE FlgA = 0 AND code >= ? AND code <= ?");
        break;
    default: where = QStringLiteral(" WHERE code = ?"); break;
    }
    pel::db::Params chartParams;
    if (state.LedgerMode == 2) chartParams = pel::db::Params{state.LedgerFrom, state.LedgerTo};
    else if (state.LedgerMode != 1) chartParams = pel::db::Params{state.LedgerCode};
    const auto accounts = www.rows(
        QStringLiteral("SELECT code, \"科目名\", FlgC, \"前残高\" FROM kamoku") + where + QStringLiteral(" ORDER BY code"),
        chartParams);

    // Every account a step; one account's ledger counts its lines instead.
    const bool one = accounts.size() == 1;
    if (!one && state.LedgerMode == 1) return buildLedgersInOnePass(www, state, sel, progress, accounts, 1);
    // A busy account's lines would be held whole: its ledger is made as it reads them.
    if (one && state.LedgerMode == 0 && linesOfAccount(www, accounts.front().value(0).toString()) > ledgerLinesHeld)
        return buildLedgersInOnePass(www, state, sel, progress, accounts, 0);
    if (!one && state.LedgerMode != 0) return buildLedgersInPieces(www, state, sel, progress, accounts);
    LedgerRead read(www, LineSelection{p.from, p.to, state.LedgerMode == 0 ? state.LedgerCode : QString()}, progress,
                    one, accounts.size());
    const auto* byAccount = read.byKey(false);
    if (!byAccount) return stoppedTotals();
    const auto& grouped = *byAccount;
    const Journal& j = read.journal();

    LedgerTotals totals;
    pel::db::Transaction tx(www);
    createLedgerTable(www, [&] { read.again(); });
    LedgerWriter w(www);
    static const std::vector<int> none;
    qint64 done = 0;
    for (const auto& a : accounts) {
        if (!read.step(done++)) {
            state = before;
            return stoppedTotals();
        }
        const LedgerAccount acct = accountOf(a, state.LedgerMode);
        state.LedgerCode = acct.code;
        state.LedgerFlgC = acct.flgC;
        const auto it = grouped.constFind(acct.code);
        const auto lines = selectLines(j.lines, it == grouped.cend() ? none : *it, sel, true);
        totals = writeLedger(w, acct, j, lines, sel, read.lines());
        if (totals.stopped) {
            state = before;
            return totals;
        }
    }
    tx.commit();
    state.LedgerHojoCode.clear();
    state.LedgerKind = 1;
    state.LedgerMode = 0;
    return totals;
}

LedgerTotals BuildSubAccountLedger(Database& www, LedgerState& state, const LedgerSelection& sel, pel::Progress* progress)
{
    const LedgerState before = state;
    const LedgerSelection& p = sel;
    struct Target {
        QString code, hojo, flgC;
    };
    std::vector<Target> targets;
    if (state.LedgerMode == 1) {
        const auto rows = www.rows(
            QStringLiteral("SELECT h.kamoku_CD, h.hojo_CD, k.FlgC FROM hojokamoku AS h, kamoku AS k"
                           " WHERE h.kamoku_CD = k.code AND h.kamoku_CD || h.hojo_CD >= ?"
                           " AND h.kamoku_CD || h.hojo_CD <= ? ORDER BY h.kamoku_CD, h.hojo_CD"),
            {state.LedgerSubFrom + state.LedgerSubFromHojo, state.LedgerSubTo + state.LedgerSubToHojo});
        for (const auto& r : rows)
            targets.push_back({r.value(0).toString(), r.value(1).toString(),
                               r.value(2).isNull() ? QString() : QString::number(r.value(2).toInt())});
    } else {
        targets.push_back({state.LedgerCode, state.LedgerHojoCode, state.LedgerFlgC});
    }

    const bool one = targets.size() == 1;
    LedgerRead read(www,
                    state.LedgerMode != 1 ? LineSelection{p.from, p.to, state.LedgerCode, true, state.LedgerHojoCode}
                                          : LineSelection{p.from, p.to},
                    progress, one, qint64(targets.size()));
    const auto* bySub = read.byKey(true);
    if (!bySub) return stoppedTotals();
    const auto& grouped = *bySub;
    const Journal& j = read.journal();

    LedgerTotals totals;
    pel::db::Transaction tx(www);
    if (ledgerLayout(www)) www.emptyTable(QStringLiteral("WTBL2"));
    else createLedgerTable(www);
    LedgerWriter w(www);
    static const std::vector<int> none;
    qint64 done = 0;
    for (const auto& t : targets) {
        if (!read.step(done++)) {
            state = before;
            return stoppedTotals();
        }
        LedgerAccount acct;
        acct.sub = true;
        acct.code = t.code;
        acct.hojo = t.hojo;
        acct.flgC = t.flgC;
        acct.openingText = QStringLiteral("繰り越し");
        const auto open = www.rows(
            QStringLiteral("SELECT \"前残高\" FROM hojokamoku WHERE kamoku_CD = ? AND hojo_CD = ?"), {t.code, t.hojo});
        acct.hasOpening = !open.isEmpty();
        if (acct.hasOpening && !open.first().value(0).isNull())
            acct.opening = Currency::fromDouble(open.first().value(0).toDouble());
        state.LedgerCode = t.code;
        state.LedgerHojoCode = t.hojo;
        state.LedgerFlgC = t.flgC;
        const auto it = grouped.constFind(t.code + t.hojo);
        const auto lines = selectLines(j.lines, it == grouped.cend() ? none : *it, sel, false);
        totals = writeLedger(w, acct, j, lines, sel, read.lines());
        if (totals.stopped) {
            state = before;
            return totals;
        }
    }
    tx.commit();
    state.LedgerKind = 2;
    state.LedgerMode = 0;
    return totals;
}

bool BuildBatchLedgers(Database& www, LedgerState& state, const LedgerSelection& sel, pel::Progress* progress)
{
    const LedgerState before = state;
    const LedgerSelection& p = sel;
    const auto accounts = www.rows(QStringLiteral(
        "SELECT code, FlgC, \"前残高\", FlgD FROM kamoku WHERE FlgA = 0 ORDER BY code"));
    struct Sub {
        QString hojo;
        QVariant opening;
    };
    QHash<QString, std::vector<Sub>> subs;
    for (const auto& r : www.rows(QStringLiteral(
             "SELECT kamoku_CD, hojo_CD, \"前残高\" FROM hojokamoku ORDER BY kamoku_CD, hojo_CD")))
        subs[r.value(0).toString()].push_back({r.value(1).toString(), r.value(2)});

    LedgerRead read(www, LineSelection{p.from, p.to}, progress, false, accounts.size());
    const auto* accountLines = read.byKey(false);
    const auto* subLines = accountLines ? read.byKey(true) : nullptr;
    if (!subLines) return false;
    const auto& byAccount = *accountLines;
    const auto& bySub = *subLines;
    const Journal& j = read.journal();
    const std::vector<JournalLine>& all = j.lines;
    static const std::vector<int> none;
    auto linesOf = [&](const QHash<QString, std::vector<int>>& by, const QString& key) -> const std::vector<int>& {
        const auto it = by.constFind(key);
        return it == by.cend() ? none : *it;
    };

    pel::db::Transaction tx(www);
    createLedgerTable(www);
    LedgerWriter w(www);
    qint64 done = 0;
    for (const auto& a : accounts) {
        if (!read.step(done++)) {
            state = before;
            return false;
        }
        LedgerAccount acct;
        acct.code = a.value(0).toString();
        acct.flgC = a.value(1).isNull() ? QString() : QString::number(a.value(1).toInt());
        state.LedgerCode = acct.code;
        state.LedgerFlgC = acct.flgC;
        const auto sit = subs.constFind(acct.code);
        // An account marked as having sub-accounts but without any keeps its account ledger:
        // otherwise its postings would be missing from the book.
        if (a.value(3).toInt() == 1 && sit != subs.cend()) {
            acct.sub = true;
            acct.openingText = QStringLiteral("繰り越し");
            for (const Sub& s : *sit) {
                acct.hojo = s.hojo;
                acct.opening = s.opening.isNull() ? Currency() : Currency::fromDouble(s.opening.toDouble());
                state.LedgerHojoCode = s.hojo;
                if (writeLedger(w, acct, j, selectLines(all, linesOf(bySub, acct.code + acct.hojo), sel, false), sel,
                                read.lines())
                        .stopped) {
                    state = before;
                    return false;
                }
            }
            continue;
        }
        acct.opening = a.value(2).isNull() ? Currency() : Currency::fromDouble(a.value(2).toDouble());
        acct.openingText = QStringLiteral("繰越");
        if (writeLedger(w, acct, j, selectLines(all, linesOf(byAccount, acct.code), sel, true), sel, read.lines())
                .stopped) {
            state = before;
            return false;
        }
    }
    // The holding table of the batch keeps a copy of what was printed.
    if (!ledgerLayout(www, QStringLiteral("WTBL2C"))) {
        www.dropTable(QStringLiteral("WTBL2C"));
        pel::db::TableDef hold = ledgerTableDef();
        hold.name = QStringLiteral("WTBL2C");
        www.createTable(hold);
    }
    www.exec(QStringLiteral("DELETE FROM WTBL2C"));
    www.exec(QStringLiteral("INSERT INTO WTBL2C SELECT * FROM WTBL2"));
    tx.commit();
    state.LedgerMode = 0;
    return true;
}

pel::core::CsvWriteResult LedgerCsv(Database& www, const QString& fileName, bool overwrite, pel::Progress* progress)
{
    const QStringList labels{QStringLiteral("伝票番号"), QStringLiteral("枝番号"),   QStringLiteral("日付"),
                             QStringLiteral("相手科目"), QStringLiteral("補助科目"), QStringLiteral("借方金額"),
                             QStringLiteral("貸方金額"), QStringLiteral("残高"),     QStringLiteral("摘要名１"),
                             QStringLiteral("摘要名２"), {}, {}, {}, {}, {}, {}, QStringLiteral("税区分"), {},
                             QStringLiteral("決算整理")};
    pel::core::CsvFileOptions options;
    options.overwrite = overwrite;
    options.progress = progress;
    options.what = QStringLiteral("総勘定元帳を書き出しています");
    // WTBL2 is written afresh by every build: its last row id is its count.
    options.rows = www.scalar(QStringLiteral("SELECT COALESCE(max(rowid), 0) FROM WTBL2")).toLongLong();
    return pel::core::QueryToCsvFile(
        www,
        QStringLiteral(
            "SELECT Denpyou_No, Sub_No, hizuke, aitekamoku, Ahojokamoku, Lkingaku, Rkingaku, zandaka, tekiyou1,"
            " tekiyou2, Bhojokamoku, SNo, Flg,"
            " CASE WHEN hizuke IS NULL THEN '' ELSE substr(hizuke, 1, 4) || substr(hizuke, 6, 2) END AS nengatu,"
            " aiteCode, Bumonmei, zei, FlgT, FlgU, FlgX FROM WTBL2 ORDER BY rowid"),
        {}, fileName, labels, options);
}

}  // namespace pel::books
