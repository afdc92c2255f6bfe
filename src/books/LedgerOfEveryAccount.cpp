#include "books/LedgerOfEveryAccount.h"

#include "books/LedgerJournal.h"
#include "core/dm/JournalLine.h"
#include "platform/db/Database.h"
#include "platform/db/DiskFull.h"
#include "platform/text/Format.h"
#include "platform/text/LibUtil.h"
#include "platform/text/Progress.h"

#include <QDate>
#include <QDir>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pel::books {

using pel::db::Database;
using pel::db::DbError;
using pel::db::Statement;
using pel::text::TrimSpaces;

namespace {

// ---- a row as it waits for WTBL2 --------------------------------------------------------------
// Its 19 values in WTBL2's order, each a tag and its bytes, after the row's length. Texts the rows
// share (names, codes, dates, the fixed texts) are kept once and named by their number.
enum Tag : char { kNull, kInt, kReal, kText, kShared, kNullSlot };
constexpr int kFields = 19;
constexpr int kBalanceField = 9;  // zandaka, decided only when the account's next line is seen

void putRaw(std::string& b, const void* p, std::size_t n) { b.append(static_cast<const char*>(p), n); }
void putNull(std::string& b) { b.push_back(kNull); }
void putInt(std::string& b, qint64 v)
{
    b.push_back(kInt);
    putRaw(b, &v, sizeof v);
}
void putReal(std::string& b, double v)
{
    b.push_back(kReal);
    putRaw(b, &v, sizeof v);
}
void putText(std::string& b, std::string_view t)
{
    b.push_back(kText);
    const quint32 n = quint32(t.size());
    putRaw(b, &n, sizeof n);
    b.append(t);
}
void putShared(std::string& b, quint32 id)
{
    b.push_back(kShared);
    putRaw(b, &id, sizeof id);
}
void putNulls(std::string& b, int n) { b.append(std::size_t(n), char(kNull)); }

// The row begun at `at` (its length written when it ends).
std::size_t beginRow(std::string& b)
{
    const std::size_t at = b.size();
    b.append(sizeof(quint32), '\0');
    return at;
}
void endRow(std::string& b, std::size_t at)
{
    const quint32 n = quint32(b.size() - at);
    std::memcpy(&b[at], &n, sizeof n);
}

// Whether the bytes come back the same from a QString (UTF-8 without an ill-formed sequence, a
// surrogate, an overlong form, a byte-order mark or a noncharacter): then they are bound as they
// are; anything else takes the way through a QString, as the one-account ledger binds it.
bool plainUtf8(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        char32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
        if (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
        if (cp == 0xFEFF || (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) return false;
        i += len;
    }
    return true;
}

// A column's text as the journal reader makes it (NULL empty, a real number as the program writes
// one, the rest as stored), in UTF-8; `scratch` holds it when it is not the stored bytes.
std::string_view textOf(const Statement& st, int c, std::string& scratch)
{
    switch (st.stored(c)) {
    case Statement::Stored::Null: return {};
    case Statement::Stored::Real: {
        const QByteArray b = st.toString(c).toUtf8();
        scratch.assign(b.constData(), std::size_t(b.size()));
        return scratch;
    }
    default: break;
    }
    const std::string_view bytes = st.utf8(c);
    if (plainUtf8(bytes)) return bytes;
    const QByteArray b = QString::fromUtf8(bytes.data(), qsizetype(bytes.size())).toUtf8();
    scratch.assign(b.constData(), std::size_t(b.size()));
    return scratch;
}

std::string utf8Of(const QString& s)
{
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), std::size_t(b.size()));
}

// The columns the ledger reads, in this order.
enum Column { cSNo, cSub, cDate, cL, cR, cLH, cRH, cLk, cRk, cT1, cT2, cLS, cRS, cT, cU, cV, cW, cX };
const char* const kColumns =
    "SELECT SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, Rkingaku, tekiyou1, tekiyou2, LflgS,"
    " RflgS, FlgT, FlgU, FlgV, FlgW, FlgX FROM denpyou1 WHERE ";
// Every line of the period walks the date index, which gives the order too.
const char* const kPeriod = "hizuke >= ? AND hizuke <= ? ORDER BY hizuke, SNo, Sub_No, FlgT";
// One account's lines come through the indexes of its two sides and are put in the ledger's order
// by SQLite, which sorts in its own bounded memory and scratch files (the unary plus keeps the
// planner off the date index, which would walk every line of the period).
const char* const kAccount =
    "+hizuke >= ? AND +hizuke <= ? AND rowid IN (SELECT rowid FROM denpyou1 WHERE Lcode = ?"
    " UNION ALL SELECT rowid FROM denpyou1 WHERE Rcode = ?) ORDER BY +hizuke, SNo, Sub_No, FlgT";

// SQLite's own steps told to the progress while a statement gathers and sorts its rows before the
// first comes back; told to stop, the statement is interrupted (it only reads).
class ToldWhileSorting {
public:
    ToldWhileSorting(Database& db, std::function<bool()> told) : db_(db), told_(std::move(told))
    {
        if (told_ && db_.handle()) sqlite3_progress_handler(db_.handle(), kOps, &ToldWhileSorting::tick, this);
    }
    ~ToldWhileSorting()
    {
        if (told_ && db_.handle()) sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr);
    }
    ToldWhileSorting(const ToldWhileSorting&) = delete;
    ToldWhileSorting& operator=(const ToldWhileSorting&) = delete;
    bool stopped() const { return stopped_; }

private:
    // Often enough that a read waiting on a busy disk for its pages, which counts few steps of
    // SQLite's own, still tells the progress several times a second.
    static constexpr int kOps = 2000;
    static int tick(void* self)
    {
        auto* t = static_cast<ToldWhileSorting*>(self);
        if (!t->stopped_ && !t->told_()) t->stopped_ = true;
        return t->stopped_ ? 1 : 0;
    }
    Database& db_;
    std::function<bool()> told_;
    bool stopped_ = false;
};

struct FlagValue {
    bool null = true;
    int v = 0;
};
FlagValue flagOf(const Statement& st, int c)
{
    if (st.stored(c) == Statement::Stored::Null) return {};
    return {false, int(st.toInt(c))};
}

// One ledger of the build: its account, where its rows stand (as LedgerRows in GeneralLedger.cpp
// keeps them for the one-account ledger) and its rows not yet written.
struct Ledger {
    LedgerAccount acct;
    int side = -1;  // FlgC: 0 debit side, 1 credit side, otherwise the balance stays
    quint32 key = 0;
    Currency balance, monthL, monthR, totalL, totalR;
    qint64 n = 1;         // the rows written beside the lines (carry-forward, month rows) and one
    qint64 selected = 0;  // the selected lines so far
    int count = 0;
    int lastMonth = 0;
    QDate lastDate;
    bool any = false;
    // Of an apportioned line only its first row stays (the combined view): the last one kept.
    bool kept = false;
    int keptSNo = 0, keptSub = 0;
    // The last selected line's row, when it was written, waits for the next selected line: its
    // balance shows only when that one has another date (or there is none).
    bool pending = false;
    std::size_t pendingStart = 0, pendingSlot = 0;  // where it begins in `rows`, where its balance goes
    QDate pendingDate;
    Currency pendingBalance;
    std::string rows;  // rows not yet put aside or written
    std::vector<std::pair<qint64, qint64>> aside;  // (offset, bytes) in the scratch file, in order
};

class Build {
public:
    // mode: the ledger mode the accounts are built in (the carry-forward row's text).
    Build(Database& www, const LedgerSelection& sel, const QList<QVariantList>& accounts, int mode)
        : www_(www), sel_(sel)
    {
        empty_ = share(std::string());
        compound_ = share(utf8Of(kLedgerCompound));
        total_ = share(utf8Of(kLedgerTotalText));
        for (const auto& r : www.rows(QStringLiteral("SELECT code, \"科目名\" FROM kamoku")))
            codes_[utf8Of(r.value(0).toString())].name = share(utf8Of(TrimSpaces(r.value(1).toString())));
        for (const auto& r : www.rows(QStringLiteral("SELECT kamoku_CD, hojo_CD, \"補助科目名\" FROM hojokamoku")))
            subs_[subKey(utf8Of(r.value(0).toString()), utf8Of(r.value(1).toString()))] =
                share(utf8Of(r.value(2).toString()));
        ledgers_.reserve(std::size_t(accounts.size()));
        for (const auto& a : accounts) {
            Ledger g;
            g.acct = accountOf(a, mode);
            g.side = g.acct.flgC == QLatin1String("0") ? 0 : g.acct.flgC == QLatin1String("1") ? 1 : -1;
            const std::string code = utf8Of(g.acct.code);
            g.key = share(code);
            g.balance = g.acct.hasOpening ? g.acct.opening : Currency();
            auto it = codes_.find(code);
            if (it == codes_.end()) it = codes_.emplace(code, Code{-1, empty_}).first;
            it->second.ledger = int(ledgers_.size());
            ledgers_.push_back(std::move(g));
        }
        for (Ledger& g : ledgers_) carryForward(g);
    }

    // The lines of the period (of the one ledger's account when there is one) read once, in the
    // ledger's order; false when going said stop.
    bool read(const std::function<bool(qint64)>& going)
    {
        const bool one = ledgers_.size() == 1;
        Statement st(www_, QString::fromLatin1(kColumns) + QString::fromLatin1(one ? kAccount : kPeriod));
        pel::db::Params params{ledgerjournal::dateParam(sel_.from), ledgerjournal::dateParam(sel_.to)};
        if (one) params.add(ledgers_.front().acct.code).add(ledgers_.front().acct.code);
        st.bindAll(params);
        qint64 n = 0;
        const ToldWhileSorting told(www_, going ? std::function<bool()>([&] { return going(n); })
                                                : std::function<bool()>());
        // Putting the rows aside writes tens of megabytes, which a busy disk takes its time over:
        // the progress is told between its pieces, and a stop asked then ends the read after the
        // line.
        bool stopAsked = false;
        asideTold_ = [&] {
            if (!stopAsked && going && !going(n)) stopAsked = true;
        };
        try {
            while (st.next()) {
                if (++n % pel::core::kJournalReadStep == 0 && going && !going(n)) stopAsked = true;
                if (stopAsked) {
                    st.reset();
                    return false;
                }
                line(st);
            }
        } catch (const DbError&) {
            if (told.stopped()) return false;
            throw;
        }
        asideTold_ = {};
        if (stopAsked) return false;
        for (Ledger& g : ledgers_) end(g);
        return true;
    }

    // The ledgers' rows into WTBL2 in the chart's order, the totals of the last one; false when
    // going said stop (at each ledger and every so many rows).
    bool write(const std::function<bool(int ledger)>& going, LedgerState& state, LedgerTotals& totals)
    {
        Statement ins(www_, QStringLiteral(
                                "INSERT INTO WTBL2 (SNo, Denpyou_No, hizuke, tekiyou1, tekiyou2, Ahojokamoku, Lkingaku,"
                                " Rkingaku, zandaka, aitekamoku, aiteCode, Bhojokamoku, Flg, Sub_No, Bumonmei, zei,"
                                " FlgT, FlgU, FlgX) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        std::string buf;
        std::fill(std::begin(bound_), std::end(bound_), Bound{});
        for (int k = 0; k < int(ledgers_.size()); ++k) {
            if (going && !going(k)) return false;
            Ledger& g = ledgers_[std::size_t(k)];
            state.LedgerCode = g.acct.code;
            state.LedgerFlgC = g.acct.flgC;
            qint64 written = 0;
            auto rowsOf = [&](const char* p, std::size_t n) {
                std::size_t at = 0;
                while (at + sizeof(quint32) <= n) {
                    quint32 len;
                    std::memcpy(&len, p + at, sizeof len);
                    if (at + len > n) break;
                    insert(ins, p + at + sizeof len);
                    at += len;
                    if (++written % 1024 == 0 && going && !going(k)) return std::size_t(-1);
                }
                return at;
            };
            for (const auto& [offset, bytes] : g.aside) {
                // A piece of the file at a time, a row cut by the piece's end taken with the next.
                if (!scratch_->seek(offset)) unreadable();
                buf.clear();
                qint64 left = bytes;
                while (left > 0) {
                    const qint64 take = std::min<qint64>(left, qint64(1) << 20);
                    const std::size_t had = buf.size();
                    buf.resize(had + std::size_t(take));
                    if (scratch_->read(buf.data() + had, take) != take) unreadable();
                    left -= take;
                    const std::size_t used = rowsOf(buf.data(), buf.size());
                    if (used == std::size_t(-1)) return false;
                    buf.erase(0, used);
                }
                if (!buf.empty()) unreadable();
            }
            if (rowsOf(g.rows.data(), g.rows.size()) == std::size_t(-1)) return false;
            std::string().swap(g.rows);
            totals = {g.totalL, g.totalR, g.balance, g.count};
        }
        // Every row is written: a stop asked now changes nothing.
        letGoOfScratch([&] {
            if (going) going(int(ledgers_.size()) - 1);
        });
        return true;
    }

private:
    struct Code {
        int ledger = -1;
        quint32 name = 0;
    };

    static std::string subKey(std::string_view code, std::string_view hojo)
    {
        std::string k;
        k.reserve(code.size() + hojo.size() + 1);
        k.append(code);
        k.push_back('\x1f');
        k.append(hojo);
        return k;
    }
    quint32 share(std::string text)
    {
        shared_.push_back(std::move(text));
        return quint32(shared_.size() - 1);
    }
    quint32 sharedText(std::unordered_map<qint64, quint32>& made, qint64 key, const QString& text)
    {
        auto it = made.find(key);
        if (it == made.end()) it = made.emplace(key, share(utf8Of(text))).first;
        return it->second;
    }
    const Code* code(std::string_view bytes)
    {
        key_.assign(bytes);
        const auto it = codes_.find(key_);
        return it == codes_.end() ? nullptr : &it->second;
    }
    quint32 subName(std::string_view code, std::string_view hojo)
    {
        key_.assign(code);
        key_.push_back('\x1f');
        key_.append(hojo);
        const auto it = subs_.find(key_);
        return it == subs_.end() ? empty_ : it->second;
    }
    // A date as WTBL2 stores it ("" for a date that is none), the last one kept.
    quint32 dateText(const QDate& d)
    {
        if (d != lastDay_ || !dayKnown_) {
            lastDay_ = d;
            dayKnown_ = true;
            lastDayText_ = sharedText(days_, d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::min(),
                                      ledgerjournal::dateParam(d).toString());
        }
        return lastDayText_;
    }

    // The line's values, read as the lines come.
    struct Line {
        int sno = 0, sub = 0;
        QDate date;
        FlagValue flgT, flgU, flgV, flgW, flgX, lflgS, rflgS;
        Currency lk, rk;
        std::string_view lcode, rcode;
    };

    void line(const Statement& st)
    {
        Line l;
        l.sno = int(st.toInt(cSNo));
        l.sub = int(st.toInt(cSub));
        l.lcode = textOf(st, cL, lcode_);
        l.rcode = textOf(st, cR, rcode_);
        // Apportioned lines combined: the shares that follow a line on the same accounts leave
        // both its ledgers at once (each one's last kept line is that line), without a lookup.
        const bool combined = sel_.InputBumon == 0 && sel_.ZAhyoji && sel_.HeadPM1 == 0;
        if (combined && lastKnown_ && l.sno == lastSNo_ && l.sub == lastSub_ && l.lcode == lastL_ &&
            l.rcode == lastR_)
            return;
        lastKnown_ = true;
        lastSNo_ = l.sno;
        lastSub_ = l.sub;
        lastL_.assign(l.lcode);
        lastR_.assign(l.rcode);
        const Code* left = code(l.lcode);
        const Code* right = code(l.rcode);
        const int a = left ? left->ledger : -1, b = right ? right->ledger : -1;
        if (a < 0 && b < 0) return;
        if (st.stored(cDate) == Statement::Stored::Text) {
            const std::string_view d = st.utf8(cDate);
            if (d != dateBytes_) {
                dateBytes_.assign(d);
                date_ = core::storedDate(d);
            }
            l.date = date_;
        } else {
            l.date = st.isNull(cDate) ? QDate() : st.toDate(cDate);
        }
        l.flgT = flagOf(st, cT);
        l.flgU = flagOf(st, cU);
        l.flgV = flagOf(st, cV);
        l.flgW = flagOf(st, cW);
        st_ = &st;
        line_ = &l;
        read_ = false;
        if (a >= 0) entry(ledgers_[std::size_t(a)], true, a == b);
        if (b >= 0 && b != a) entry(ledgers_[std::size_t(b)], false, true);
    }
    // The rest of the line, read for the first row it makes.
    void readRest()
    {
        if (read_) return;
        read_ = true;
        const Statement& st = *st_;
        Line& l = *line_;
        l.lk = st.isNull(cLk) ? Currency() : st.toCurrency(cLk);
        l.rk = st.isNull(cRk) ? Currency() : st.toCurrency(cRk);
        l.lflgS = flagOf(st, cLS);
        l.rflgS = flagOf(st, cRS);
        l.flgX = flagOf(st, cX);
        t1_ = textOf(st, cT1, t1Scratch_);
        t2_ = textOf(st, cT2, t2Scratch_);
        lsub_ = subName(l.lcode, textOf(st, cLH, hojoScratch_));
        rsub_ = subName(l.rcode, textOf(st, cRH, hojoScratch_));
    }

    // The line in ledger g, on its left side, its right side or both: selected and written as the
    // one-account ledger selects and writes it.
    void entry(Ledger& g, bool own_left, bool own_right)
    {
        const Line& l = *line_;
        bool keep = true;
        if (sel_.InputBumon == 0) {
            if (!sel_.ZAhyoji) {
                keep = l.flgT.v != 0;
            } else if (sel_.HeadPM1 == 0) {
                if (g.kept && g.keptSNo == l.sno && g.keptSub == l.sub) return;
                g.kept = true;
                g.keptSNo = l.sno;
                g.keptSub = l.sub;
                keep = l.flgT.null || l.flgT.v >= 0;
            } else {
                keep = !(l.sno > 990000 && l.flgT.v != 0);
            }
        }
        if (keep && sel_.naitoriF) keep = l.flgW.v == 0;
        if (!keep) return;
        const qint64 i = g.selected++;
        settle(g, l.date != g.pendingDate);
        // The period dialog's adjusting and unsettled choices.
        const int v = sel_.MikessaiFlg == 1 && l.flgV.v == 1 ? 1 : 0;
        int u = 0;
        if (sel_.SeiriMode == 1) u = l.flgU.v == 1 ? 1 : 0;
        else if (sel_.SeiriMode == 2) u = l.flgU.v == 1 ? 0 : 2;
        if (v != 0 || u != 0) return;
        readRest();

        const int month = l.date.month();
        if (g.any && month != g.lastMonth) {
            monthRow(g, g.n + i, g.lastMonth, true);
            ++g.n;
        }
        ++g.n;
        const Currency d = own_left ? l.lk : Currency(), c = own_right ? l.rk : Currency();
        if (g.side == 0) g.balance += d - c;
        else if (g.side == 1) g.balance += c - d;
        // The counter side: the right one's, unless the line is the account's on its right side.
        const bool compound = l.rk != l.lk;
        const std::string_view counter = own_right ? l.lcode : l.rcode;

        std::string& b = g.rows;
        const std::size_t at = beginRow(b);
        putInt(b, g.n + i);
        putInt(b, l.sno);
        if (!g.any || l.date != g.lastDate) putShared(b, dateText(l.date));
        else putNull(b);
        // Descriptions are bound as they are read: a text that is cut at 40 characters only where
        // its last one is half a pair, which text read from the file never is.
        putText(b, t1_);
        putText(b, t2_);
        putShared(b, own_right ? rsub_ : lsub_);
        if (own_left) putReal(b, d.toDouble());
        else putNull(b);
        if (own_right) putReal(b, c.toDouble());
        else putNull(b);
        g.pending = true;
        g.pendingStart = at;
        g.pendingSlot = b.size();
        g.pendingDate = l.date;
        g.pendingBalance = g.balance;
        b.push_back(kNullSlot);
        b.append(sizeof(double), '\0');
        if (compound) {
            putShared(b, compound_);
            putNull(b);
        } else {
            const Code* c2 = code(counter);
            putShared(b, c2 ? c2->name : empty_);
            putText(b, counter);
        }
        putShared(b, own_right ? lsub_ : rsub_);
        putNull(b);
        putInt(b, l.sub);
        putShared(b, g.key);
        const FlagValue& zei = !l.lflgS.null ? l.lflgS : l.rflgS;
        if (zei.null) putNull(b);
        else putShared(b, sharedText(zei_, zei.v, QString::number(zei.v)));
        if (l.flgT.null) putNull(b);
        else putInt(b, l.flgT.v);
        putInt(b, l.flgU.v);
        if (l.flgX.null) putNull(b);
        else putInt(b, l.flgX.v);
        endRow(b, at);
        held_ += qint64(b.size() - at);

        g.monthL += d;
        g.monthR += c;
        g.totalL += d;
        g.totalR += c;
        ++g.count;
        g.any = true;
        g.lastMonth = month;
        g.lastDate = l.date;
        if (held_ > ledgerBytesHeld) putAside();
    }

    // The waiting row's balance: shown, or not when the next selected line has the same date.
    void settle(Ledger& g, bool shown)
    {
        if (!g.pending) return;
        g.pending = false;
        if (!shown) return;
        const double v = g.pendingBalance.toDouble();
        g.rows[g.pendingSlot] = kReal;
        std::memcpy(&g.rows[g.pendingSlot + 1], &v, sizeof v);
    }

    void carryForward(Ledger& g)
    {
        std::string& b = g.rows;
        const std::size_t at = beginRow(b);
        putInt(b, 0);
        putNulls(b, 2);
        putShared(b, share(utf8Of(g.acct.openingText)));
        putNulls(b, 4);
        putReal(b, g.acct.opening.toDouble());
        putNulls(b, 5);
        putShared(b, g.key);
        putNulls(b, 4);
        endRow(b, at);
        held_ += qint64(b.size() - at);
    }
    void monthRow(Ledger& g, qint64 sno, int month, bool amounts)
    {
        std::string& b = g.rows;
        const std::size_t at = beginRow(b);
        putInt(b, sno);
        putNulls(b, 2);
        putShared(b, sharedText(months_, month, ledgerMonthText(month)));
        putNulls(b, 2);
        if (amounts) {
            putReal(b, g.monthL.toDouble());
            putReal(b, g.monthR.toDouble());
        } else {
            putNulls(b, 2);
        }
        putReal(b, g.balance.toDouble());
        putNulls(b, 3);
        putInt(b, 1);
        putNull(b);
        putShared(b, g.key);
        putNulls(b, 4);
        endRow(b, at);
        held_ += qint64(b.size() - at);
        g.monthL = g.monthR = Currency();
    }
    // The last month's row and the total.
    void end(Ledger& g)
    {
        settle(g, true);
        if (g.any) monthRow(g, g.n + g.selected, g.lastMonth, true);
        else monthRow(g, g.n + g.selected, 0, false);
        std::string& b = g.rows;
        const std::size_t at = beginRow(b);
        putInt(b, g.n + g.selected + 1);
        putNulls(b, 2);
        putShared(b, total_);
        putNulls(b, 2);
        putReal(b, g.totalL.toDouble());
        putReal(b, g.totalR.toDouble());
        putReal(b, g.balance.toDouble());
        putNulls(b, 5);
        putShared(b, g.key);
        putNulls(b, 4);
        endRow(b, at);
        held_ += qint64(b.size() - at);
    }

    // The rows held so far go to the scratch file, each ledger's as a piece of its own; a row
    // still waiting for its balance stays.
    void putAside()
    {
        if (!scratch_) {
            const QString folder = www_.folder().isEmpty() ? QDir::tempPath() : www_.folder();
            scratch_ = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/ledger-XXXXXX.tmp"));
            if (!scratch_->open()) unwritable();
        }
        qint64 left = 0;
        for (Ledger& g : ledgers_) {
            const std::size_t upTo = g.pending ? g.pendingStart : g.rows.size();
            if (upTo > 0) {
                const qint64 offset = scratch_->pos();
                for (std::size_t at = 0; at < upTo;) {
                    const qint64 take = qint64(std::min<std::size_t>(upTo - at, kAsidePiece));
                    if (scratch_->write(g.rows.data() + at, take) != take) unwritable();
                    at += std::size_t(take);
                    if (asideTold_) asideTold_();
                }
                g.aside.emplace_back(offset, qint64(upTo));
                g.rows.erase(0, upTo);
                if (g.pending) {
                    g.pendingStart -= upTo;
                    g.pendingSlot -= upTo;
                }
            }
            // What was put aside is let go: a buffer keeps its room otherwise.
            if (g.rows.empty()) std::string().swap(g.rows);
            else if (g.rows.capacity() > 2 * g.rows.size() + 4096) std::string(g.rows).swap(g.rows);
            left += qint64(g.rows.size());
        }
        held_ = left;
        ++ledgerRowsPutAside;
    }
    // The scratch file let go a piece at a time, told between the pieces: the system frees the
    // pages of hundreds of megabytes as the file is cut, which at once kept the window waiting.
    void letGoOfScratch(const std::function<void()>& told)
    {
        if (!scratch_) return;
        constexpr qint64 piece = qint64(32) << 20;
        for (qint64 size = scratch_->size(); size > 0;) {
            size = std::max<qint64>(0, size - piece);
            if (!scratch_->resize(size)) break;
            told();
        }
        scratch_.reset();
    }
    [[noreturn]] void unwritable() const
    {
        const bool full = scratch_ && scratch_->error() == QFileDevice::ResourceError;
        throw DbError(full ? pel::db::diskFullRunAgainMessage(QStringLiteral("総勘定元帳"))
                           : QStringLiteral("総勘定元帳の作業ファイルに書き込めません。(%1)")
                                 .arg(scratch_ ? scratch_->errorString() : QString()),
                      DbError::Kind::General);
    }
    [[noreturn]] void unreadable() const
    {
        throw DbError(QStringLiteral("総勘定元帳の作業ファイルを読めません。(%1)").arg(scratch_->errorString()),
                      DbError::Kind::General);
    }

    // One row into WTBL2, its values bound from their bytes.
    void insert(Statement& ins, const char* p)
    {
        for (int f = 1; f <= kFields; ++f) {
            const char tag = *p++;
            switch (tag) {
            case kInt: {
                qint64 v;
                std::memcpy(&v, p, sizeof v);
                p += sizeof v;
                ins.bindInt(f, v);
                break;
            }
            case kReal: {
                double v;
                std::memcpy(&v, p, sizeof v);
                p += sizeof v;
                ins.bindDouble(f, v);
                break;
            }
            case kText: {
                quint32 n;
                std::memcpy(&n, p, sizeof n);
                p += sizeof n;
                ins.bindUtf8(f, std::string_view(p, n));
                p += n;
                break;
            }
            case kShared: {
                quint32 id;
                std::memcpy(&id, p, sizeof id);
                p += sizeof id;
                // The key, the names and the dates repeat from row to row: bound again only when
                // they change (a binding stays from one run to the next).
                if (bound_[f].tag == kShared && bound_[f].id == id) continue;
                ins.bindUtf8(f, shared_[id]);
                bound_[f] = {kShared, id};
                continue;
            }
            case kNullSlot:
                p += sizeof(double);
                [[fallthrough]];
            case kNull:
                if (bound_[f].tag == kNull) continue;
                ins.bindNull(f);
                bound_[f] = {kNull, 0};
                continue;
            default: break;
            }
            bound_[f] = {};
        }
        ins.exec();
    }

    // What each parameter of the insert holds from the last row (tag kInt: anything else).
    struct Bound {
        char tag = kInt;
        quint32 id = 0;
    };
    Bound bound_[kFields + 1];
    // Told while rows are put aside (set while the lines are read).
    std::function<void()> asideTold_;
    static constexpr std::size_t kAsidePiece = std::size_t(1) << 20;
    Database& www_;
    const LedgerSelection& sel_;
    std::vector<Ledger> ledgers_;
    std::unordered_map<std::string, Code> codes_;
    std::unordered_map<std::string, quint32> subs_;
    std::vector<std::string> shared_;
    std::unordered_map<qint64, quint32> days_, months_, zei_;
    quint32 empty_ = 0, compound_ = 0, total_ = 0;
    qint64 held_ = 0;
    std::unique_ptr<QTemporaryFile> scratch_;
    // The line being read.
    const Statement* st_ = nullptr;
    Line* line_ = nullptr;
    bool read_ = false;
    std::string_view t1_, t2_;
    quint32 lsub_ = 0, rsub_ = 0;
    std::string key_, lcode_, rcode_, t1Scratch_, t2Scratch_, hojoScratch_, dateBytes_;
    // The last line's voucher, line and accounts.
    int lastSNo_ = 0, lastSub_ = 0;
    std::string lastL_, lastR_;
    bool lastKnown_ = false;
    QDate date_, lastDay_;
    bool dayKnown_ = false;
    quint32 lastDayText_ = 0;
};

}  // namespace

LedgerTotals buildLedgersInOnePass(Database& www, LedgerState& state, const LedgerSelection& sel,
                                   pel::Progress* progress, const QList<QVariantList>& accounts, int mode)
{
    const LedgerState before = state;
    auto stopped = [&] {
        state = before;
        LedgerTotals t;
        t.stopped = true;
        return t;
    };
    // The steps: the lines as they are read, then the ledgers as they are written. The journal's
    // length from its last row id (one account's from its indexes): counting the period's lines
    // would be a wait before the progress shows.
    const qint64 lines =
        accounts.size() == 1
            ? ledgerjournal::linesAtMost(www, ledgerjournal::LineSelection{sel.from, sel.to, accounts.front().value(0).toString()})
            : www.scalar(QStringLiteral("SELECT COALESCE(max(rowid), 0) FROM denpyou1")).toLongLong();
    pel::ProgressScope scope(progress, QStringLiteral("総勘定元帳を作成しています"), lines + qint64(accounts.size()));
    Build build(www, sel, accounts, mode);
    if (!build.read([&](qint64 read) { return scope.step(std::min(read, lines)); })) return stopped();

    LedgerTotals totals;
    pel::db::Transaction tx(www);
    createLedgerTable(www, [&] { scope.step(lines); });
    if (!build.write([&](int ledger) { return scope.step(lines + ledger); }, state, totals)) return stopped();
    tx.commit();
    state.LedgerHojoCode.clear();
    state.LedgerKind = 1;
    state.LedgerMode = 0;
    return totals;
}

}  // namespace pel::books
