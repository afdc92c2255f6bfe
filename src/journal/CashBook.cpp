#include "journal/CashBook.h"
#include "core/startup/Today.h"

#include "core/dm/JournalLine.h"
#include "core/dm/SharedState.h"
#include "journal/Voucher.h"
#include "journal/VoucherWrite.h"
#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <limits>

namespace pel::journal {

using db::Currency;
using db::Params;

namespace {

QVariant textOrNull(const QVariant& v)
{
    return v.isNull() || v.toString().isEmpty() ? QVariant() : v;
}

// InputMoto's columns in the order the book reads them.
const QString kCols = QStringLiteral(
    "SNo, Sub_No, hizuke, ACode, AHCode, BCode, BHcode, Okingaku, Ikingaku, tekiyou1, tekiyou2, FlgT");
enum Col { SNo, Sub, Day, A, AH, B, BH, Out, In, T1, T2, Dept };

// Positions of the journal columns the book reads by name (journalColumnList() order).
int jc(const char* name)
{
    return int(core::journalColumns().indexOf(QLatin1String(name)));
}
struct J {
    int sno = jc("SNo"), sub = jc("Sub_No"), day = jc("hizuke"), l = jc("Lcode"), lh = jc("LHcode"), r = jc("Rcode"),
        rh = jc("RHcode"), lAmt = jc("Lkingaku"), rAmt = jc("Rkingaku"), t1 = jc("tekiyou1"), t2 = jc("tekiyou2"),
        lTax = jc("LflgS"), rTax = jc("RflgS"), dept = jc("FlgT");
};
const J& j()
{
    static const J cols;
    return cols;
}

QDate dayOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Equal as stored values: NULL and "" alike, numbers as currency, dates as days. A row typed
// back to what it was, or a line another program stored again unchanged, is no change.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool ea = a.isNull() || a.toString().isEmpty(), eb = b.isNull() || b.toString().isEmpty();
    if (ea || eb) return ea == eb;
    if (isNumber(a) || isNumber(b)) {
        bool oka = false, okb = false;
        const double x = a.toDouble(&oka), y = b.toDouble(&okb);
        return oka && okb && Currency::fromDouble(x) == Currency::fromDouble(y);
    }
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate) return dayOf(a) == dayOf(b);
    return a.toString() == b.toString();
}

bool sameRow(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameValue(a[i], b[i])) return false;
    return true;
}

// The journal line a row is written as: a receipt debits the fund, a payment credits it (a row
// with both amounts is a receipt: the receipt assignment is applied last and wins).
struct RowLine {
    QString l, lh, r, rh;
    QVariant amount;
};
RowLine lineOf(const QVariantList& r)
{
    const bool receipt = !r[In].isNull();
    if (receipt) return {r[A].toString(), r[AH].toString(), r[B].toString(), r[BH].toString(), r[In]};
    return {r[B].toString(), r[BH].toString(), r[A].toString(), r[AH].toString(), r[Out]};
}

// A journal line on the fund account as the book's row (kCols order): a receipt when the fund is
// debited, a payment when it is credited, each with the fund side's amount; a transfer between
// two sub-accounts of the fund is a receipt in the debit sub-account's book and a payment in the
// credit one's. False when the line is neither in this book.
bool bookRow(const QVariantList& l, const CashScope& scope, QVariantList* row)
{
    const J& c = j();
    const QString lcode = l[c.l].toString(), rcode = l[c.r].toString();
    bool receipt = false, payment = false;
    if (lcode != rcode) {
        receipt = lcode == scope.fund;
        payment = !receipt && rcode == scope.fund;
    } else {
        receipt = l[c.lh].toString() == scope.fundSub;
        payment = l[c.rh].toString() == scope.fundSub;
    }
    if (!receipt && !payment) return false;
    *row = QVariantList(12);
    QVariantList& r = *row;
    r[SNo] = l[c.sno];
    r[Sub] = l[c.sub];
    r[Day] = l[c.day];
    r[T1] = l[c.t1];
    r[T2] = l[c.t2];
    r[Dept] = l[c.dept];
    // The fund's side, the counterpart's side and the fund side's amount into its column; a row
    // that is both takes the receipt last.
    auto take = [&](int fund, int fundSub, int other, int otherSub, int amount, int column) {
        r[A] = l[fund];
        r[AH] = l[fundSub];
        r[B] = l[other];
        r[BH] = l[otherSub];
        r[column] = l[amount];
    };
    if (payment) take(c.r, c.rh, c.l, c.lh, c.rAmt, Out);
    if (receipt) take(c.l, c.lh, c.r, c.rh, c.lAmt, In);
    return true;
}

// The sides of a line differ: the book cannot show it as one receipt or payment.
bool unequalSides(const QVariantList& l)
{
    const QVariant lAmt = l[j().lAmt], rAmt = l[j().rAmt];
    return lAmt.isNull() != rAmt.isNull() || Currency::fromDouble(lAmt.toDouble()) != Currency::fromDouble(rAmt.toDouble());
}

}  // namespace

QString rowName(int sno, int sub)
{
    return QStringLiteral("%1-%2").arg(sno).arg(sub);
}

CashBook::CashBook(db::Database& aaa, db::Database& www, core::SharedState& st) : aaa_(aaa), www_(www), st_(st) {}

const QStringList& CashBook::columns()
{
    static const QStringList cols = kCols.split(QStringLiteral(", "));
    return cols;
}

QString CashBook::shownFilter(const CashScope& scope)
{
    if (scope.fundSub.isEmpty()) return QStringLiteral("(AHCode is null or AHCode = '')");
    return QStringLiteral("AHCode = '%1'").arg(QString(scope.fundSub).replace(QLatin1Char('\''), QStringLiteral("''")));
}

QList<QVariantList> CashBook::unequalRows(const CashScope& scope) const
{
    QList<QVariantList> out;
    const QList<QVariantList> lines = aaa_.rows(
        QStringLiteral("SELECT %1 FROM denpyou1 WHERE COALESCE(FlgT, 0) = ? AND (Lcode = ? OR Rcode = ?) "
                       "AND hizuke >= ? AND hizuke <= ? ORDER BY SNo, Sub_No")
            .arg(core::journalColumnList()),
        {scope.dept, scope.fund, scope.fund, scope.from.toString(Qt::ISODate), scope.to.toString(Qt::ISODate)});
    for (const QVariantList& l : lines) {
        QVariantList row;
        if (!unequalSides(l) || !bookRow(l, scope, &row)) continue;
        // The chosen sub-account's rows, as the book shows them.
        if (row[AH].toString() != scope.fundSub) continue;
        out << row;
    }
    return out;
}

QVariantList CashBook::readLine(const Key& key) const
{
    const QList<QVariantList> r =
        aaa_.rows(QStringLiteral("SELECT %1 FROM denpyou1 WHERE SNo = ? AND Sub_No = ?").arg(core::journalColumnList()),
                  {key.first, key.second});
    return r.isEmpty() ? QVariantList() : r.front();
}

QList<QVariantList> CashBook::shownRows(const CashScope& scope) const
{
    const db::Database::Select sel = www_.selectFrom(QStringLiteral("InputMoto"), shownFilter(scope),
                                                     QStringLiteral("SNo;Sub_No"), columns());
    return www_.rows(sel.sql, sel.params);
}

void CashBook::load(const CashScope& scope)
{
    static const QString inScope = QStringLiteral(
        "COALESCE(FlgT, 0) = ? AND (Lcode = ? OR Rcode = ?) AND hizuke >= ? AND hizuke <= ?");
    const db::Params scopeParams{scope.dept, scope.fund, scope.fund, scope.from.toString(Qt::ISODate),
                                 scope.to.toString(Qt::ISODate)};
    QList<QVariantList> lines;
    std::map<int, std::vector<core::JournalLine>> vouchers;
    std::map<int, int> deletions;
    {
        // The book's lines, their whole vouchers and the vouchers' deletions as of one moment.
        db::Transaction read(aaa_, db::Transaction::Mode::Deferred);
        lines = aaa_.rows(QStringLiteral("SELECT %1 FROM denpyou1 WHERE %2 ORDER BY SNo, Sub_No")
                              .arg(core::journalColumnList(), inScope),
                          scopeParams);
        for (core::JournalLine& l : core::readJournalLines(
                 aaa_, QStringLiteral("denpyou1"),
                 {QStringLiteral("SNo IN (SELECT SNo FROM denpyou1 WHERE %1)").arg(inScope), scopeParams,
                  QStringLiteral("SNo, Sub_No")}))
            vouchers[l.SNo].push_back(std::move(l));
        const std::map<int, int> deleted = voucherDeletions(aaa_);
        for (const auto& [sno, voucher] : vouchers) {
            const auto d = deleted.find(sno);
            deletions[sno] = d == deleted.end() ? 0 : d->second;
        }
        read.commit();
    }
    const J& c = j();
    std::map<Key, QVariantList> read;
    db::Transaction tx(www_);
    www_.exec(QStringLiteral("DELETE FROM InputMoto"));
    db::Statement ins(www_, QStringLiteral("INSERT INTO InputMoto (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)").arg(kCols));
    for (const QVariantList& l : lines) {
        QVariantList row;
        if (unequalSides(l) || !bookRow(l, scope, &row)) continue;
        ins.clearBindings();
        ins.bindAll(Params(row));
        ins.exec();
        read[{l[c.sno].toInt(), l[c.sub].toInt()}] = l;
    }
    tx.commit();
    asRead_ = std::move(read);
    vouchersRead_ = std::move(vouchers);
    deletionsRead_ = std::move(deletions);
    asShown_.clear();
    const db::Database::Select all =
        www_.selectFrom(QStringLiteral("InputMoto"), QString(), QStringLiteral("SNo;Sub_No"), columns());
    for (const QVariantList& r : www_.rows(all.sql, all.params)) asShown_[{r[SNo].toInt(), r[Sub].toInt()}] = r;
    added_.clear();
    asAppended_.clear();
    newVouchers_.clear();
    failed_ = false;
}

bool CashBook::typedSinceLoad(const CashScope& scope) const
{
    for (const QVariantList& r : shownRows(scope)) {
        const Key key{r[SNo].toInt(), r[Sub].toInt()};
        if (isAdded(key.first, key.second)) {
            const auto made = asAppended_.find(key);
            if (made == asAppended_.end() || !sameRow(made->second, r)) return true;
            continue;
        }
        const auto it = asShown_.find(key);
        if (it != asShown_.end() && !sameRow(it->second, r)) return true;
    }
    return false;
}

QString CashBook::checkRow(const QVariantList& r, const CashScope&) const
{
    const QString name = rowName(r[SNo].toInt(), r[Sub].toInt());
    const QDate day = dayOf(r[Day]);
    if (!day.isValid() || r[A].toString().isEmpty() || r[B].toString().isEmpty() ||
        (r[Out].isNull() && r[In].isNull()))
        return name + kMsgRowIncomplete;
    if (r[BH].toString() == QLatin1String("???")) return name + kMsgRowBadSubCode;
    if (st_.KisyuDate.isValid() && day < st_.KisyuDate) return name + kMsgRowBeforeKisyu;
    if (!chart::ChartReader::dataFolder(aaa_).contains(r[B].toString()))
        return name + kMsgRowIncomplete;
    return {};
}

CashWriteResult CashBook::write(const CashScope& scope)
{
    // A locked or view-only year shows its rows for reading: there is nothing to write back.
    if (st_.LockFlg == 1 || st_.MirudakeFlg == 1 || aaa_.isReadOnly()) {
        failed_ = false;
        return {};
    }
    const QList<QVariantList> rows = shownRows(scope);
    // What this clerk changed: rows added here, and stored rows that differ from what was
    // loaded. A row the book neither loaded nor added is not its own and is left alone.
    auto changedHere = [&](const QVariantList& r) {
        const Key key{r[SNo].toInt(), r[Sub].toInt()};
        if (isAdded(key.first, key.second)) return true;
        const auto it = asShown_.find(key);
        return it != asShown_.end() && !sameRow(it->second, r);
    };
    for (const QVariantList& r : rows) {
        if (!changedHere(r)) continue;
        if (const QString m = checkRow(r, scope); !m.isEmpty()) {
            failed_ = true;
            return {CashWriteOutcome::Refused, m, {}};
        }
    }

    static const QString update = QStringLiteral(
        "UPDATE denpyou1 SET hizuke = ?, Lcode = ?, LHcode = ?, Rcode = ?, RHcode = ?, Lkingaku = ?, Rkingaku = ?, "
        "tekiyou1 = ?, tekiyou2 = ?, FlgT = ?, LflgS = ?, RflgS = ? WHERE SNo = ? AND Sub_No = ?");
    static const QString insert = QStringLiteral("INSERT INTO denpyou1 (%1) VALUES (%2)")
                                      .arg(core::journalColumnList(),
                                           QStringList(core::journalColumns().size(), QStringLiteral("?")).join(QLatin1Char(',')));
    const chart::ChartReader chart = chart::ChartReader::dataFolder(aaa_);
    auto taxOf = [&](const QString& code) {
        const std::optional<chart::ChartRow> acc = chart.account(code);
        return acc ? defaultTaxClass(*acc) : QString();
    };
    auto cut = [](const QVariant& t) { return textOrNull(t.isNull() ? t : QVariant(text::leftCp932Bytes(t.toString(), 40))); };
    const J& c = j();

    std::map<int, int> newNumber;        // provisional → taken new voucher number
    std::map<Key, Key> renamed;          // provisional key → written key
    std::map<Key, QVariantList> reread;  // the lines as written
    std::set<int> changedByOther, deletedByOther, lostEdits;
    // What became of the stored vouchers this write adds lines to or changes, asked before it
    // changes any; those still as read are read again as written, for the next write.
    std::map<int, SinceRead> since;
    std::map<int, std::vector<core::JournalLine>> rereadVouchers;
    std::map<int, int> rereadDeletions;
    // The latest day among the lines written with a new date (added, or their date changed): a
    // line past the year's end is told once, when its date is stored, not at every later edit.
    QDate latest;
    auto stored = [&](const QVariant& day) { latest = std::max(latest, dayOf(day)); };
    try {
        db::Transaction tx(aaa_);
        for (const QVariantList& r : rows) {
            const int sno = r[SNo].toInt();
            if (since.count(sno) || newVouchers_.count(sno) || !changedHere(r)) continue;
            since[sno] = sinceRead(sno);
        }
        for (const QVariantList& r : rows) {
            const Key key{r[SNo].toInt(), r[Sub].toInt()};
            if (isAdded(key.first, key.second) || !asShown_.count(key)) continue;
            const bool mine = changedHere(r);
            const QVariantList now = readLine(key);
            const auto was = asRead_.find(key);
            if (was == asRead_.end() || now.isEmpty() || !sameRow(now, was->second) || deletedSinceRead(key.first)) {
                // Another clerk's work stands; this book's copy of it is stale. A line that reads
                // as it did may still be another voucher's, made under a number freed meanwhile.
                (deletedSinceRead(key.first) ? deletedByOther : changedByOther).insert(key.first);
                if (mine) lostEdits.insert(key.first);
                continue;
            }
            if (!mine) continue;
            const RowLine w = lineOf(r);
            const QVariant amt = Currency::fromDouble(w.amount.toDouble()).toDouble();
            // A side keeps its tax class while its account stays; a new account brings its own.
            const QVariant lTax = w.l == now[c.l].toString() ? now[c.lTax] : textOrNull(taxOf(w.l));
            const QVariant rTax = w.r == now[c.r].toString() ? now[c.rTax] : textOrNull(taxOf(w.r));
            aaa_.exec(update, {dayOf(r[Day]).toString(Qt::ISODate), w.l, textOrNull(w.lh), w.r, textOrNull(w.rh), amt, amt,
                               cut(r[T1]), cut(r[T2]), r[Dept], lTax, rTax, key.first, key.second});
            reread[key] = readLine(key);
            if (dayOf(r[Day]) != dayOf(asShown_.at(key)[Day])) stored(r[Day]);
        }
        db::Statement ins(aaa_, insert);
        for (const QVariantList& r : rows) {
            const int sno = r[SNo].toInt(), sub = r[Sub].toInt();
            if (!isAdded(sno, sub)) continue;
            int realSno = sno;
            if (newVouchers_.count(sno)) {
                auto it = newNumber.find(sno);
                if (it == newNumber.end()) {
                    // A new voucher stays inside the department's number block, as in voucher
                    // entry: past it the number would be another department's.
                    const int n = freeNumber(scope);
                    if (!fitsVoucherBlock(n, scope.dept, st_.HeadPM1)) {
                        failed_ = true;
                        return {CashWriteOutcome::Refused, kMsgOutOfBlock, {}};
                    }
                    it = newNumber.emplace(sno, n).first;
                }
                realSno = it->second;
            } else if (const SinceRead s = since.at(sno); s != SinceRead::Same) {
                // A line is added to the voucher the book read, not to what another clerk made of
                // it since: a voucher deleted meanwhile would be made again, or the line would
                // join a new voucher that took the freed number.
                (s == SinceRead::Deleted ? deletedByOther : changedByOther).insert(sno);
                lostEdits.insert(sno);
                continue;
            }
            int realSub =
                aaa_.scalar(QStringLiteral("SELECT COALESCE(MAX(Sub_No), 0) + 1 FROM denpyou1 WHERE SNo = ?"), {realSno})
                    .toInt();
            // Nor a line number the book still shows for a line another clerk deleted.
            while (asShown_.count({realSno, realSub})) ++realSub;
            // Stored as the voucher entry stores a typed line: the accounts' default tax classes,
            // the same flags.
            const RowLine w = lineOf(r);
            TDenpyou3 t;
            t.SNo = realSno;
            t.SuB_No = realSub;
            t.LCode = w.l;
            t.LHCode = w.lh;
            t.RCode = w.r;
            t.RHCode = w.rh;
            t.Lkingaku = t.Rkingaku = Currency::fromDouble(w.amount.toDouble()).toString();
            t.tekiyou1 = r[T1].toString();
            t.tekiyou2 = r[T2].toString();
            t.LflgS = taxOf(w.l);
            t.RflgS = taxOf(w.r);
            t.flgT = r[Dept].isNull() ? QString() : QString::number(r[Dept].toInt());
            core::JournalLine line = storedLine(t, dayOf(r[Day]), false, false);
            line.SNo = realSno;
            line.Sub_No = realSub;
            ins.clearBindings();
            core::bindJournalLine(ins, 1, line);
            ins.exec();
            renamed[{sno, sub}] = {realSno, realSub};
            reread[{realSno, realSub}] = readLine({realSno, realSub});
            stored(r[Day]);
            if (newVouchers_.count(sno)) since[realSno] = SinceRead::Same;
        }
        // Nobody else writes while this transaction stands: a voucher that was as read is now
        // what was read with this write's changes.
        for (const auto& [sno, s] : since) {
            if (s != SinceRead::Same) continue;
            rereadVouchers[sno] = storedVoucherLines(aaa_, sno);
            rereadDeletions[sno] = voucherDeletions(aaa_, sno);
        }
        tx.commit();
    } catch (const std::exception& e) {
        // Rolled back: nothing of this write is stored, and the rows stay as typed.
        failed_ = true;
        return {CashWriteOutcome::Refused, writeFailedMessage(e), {}};
    }
    // The journal holds the written rows now: whatever happens below, they are no longer rows to
    // add (a second write would store them twice).
    for (auto& [key, line] : reread) asRead_[key] = std::move(line);
    for (auto& [sno, lines] : rereadVouchers) vouchersRead_[sno] = std::move(lines);
    for (const auto& [sno, n] : rereadDeletions) deletionsRead_[sno] = n;
    for (const auto& [from, to] : renamed) {
        added_.erase(from);
        asAppended_.erase(from);
    }
    for (auto it = newVouchers_.begin(); it != newVouchers_.end();)
        it = newNumber.count(*it) ? newVouchers_.erase(it) : std::next(it);
    try {
        // The written rows are stored lines from now on, under their numbers.
        if (!renamed.empty()) {
            db::Transaction tx(www_);
            for (const auto& [from, to] : renamed)
                www_.exec(QStringLiteral("UPDATE InputMoto SET SNo = ?, Sub_No = ? WHERE SNo = ? AND Sub_No = ?"),
                          {-to.first, -to.second, from.first, from.second});
            www_.exec(QStringLiteral("UPDATE InputMoto SET SNo = -SNo, Sub_No = -Sub_No WHERE SNo < 0"));
            tx.commit();
        }
        // What is stored now is what the next write compares the rows with.
        for (const QVariantList& r : shownRows(scope)) {
            const Key key{r[SNo].toInt(), r[Sub].toInt()};
            if (reread.count(key)) asShown_[key] = r;
        }
    } catch (const std::exception&) {
        // The book could not follow the journal: it reads the journal again, so that the two agree.
        try {
            load(scope);
        } catch (const std::exception&) {
            // Left as it stands; the written rows are not written again.
        }
    }
    failed_ = false;
    const QString notice = nextYearNotice(st_.KisyuDate, latest);
    if (changedByOther.empty() && deletedByOther.empty()) return {CashWriteOutcome::Written, {}, notice};
    return {CashWriteOutcome::Conflict,
            otherClerksMessage(changedByOther, deletedByOther,
                               lostEdits.empty() ? QString() : kMsgEditNotWritten.arg(voucherNumbers(lostEdits))),
            notice};
}

SinceRead CashBook::sinceRead(int sno) const
{
    if (deletedSinceRead(sno)) return SinceRead::Deleted;
    const auto v = vouchersRead_.find(sno);
    if (v == vouchersRead_.end()) return SinceRead::Changed;
    // Every line read is still stored as read, under its number; lines another clerk added to
    // the voucher meanwhile stand beside them, as this book's added lines do beside theirs.
    std::map<int, const core::JournalLine*> now;
    const std::vector<core::JournalLine> stored = storedVoucherLines(aaa_, sno);
    for (const core::JournalLine& l : stored) now[l.Sub_No] = &l;
    for (const core::JournalLine& l : v->second) {
        const auto it = now.find(l.Sub_No);
        if (it == now.end() || !sameStoredLines({*it->second}, {l})) return SinceRead::Changed;
    }
    return SinceRead::Same;
}

bool CashBook::deletedSinceRead(int sno) const
{
    const auto d = deletionsRead_.find(sno);
    return !voucherStored(aaa_, sno) || voucherDeletions(aaa_, sno) != (d == deletionsRead_.end() ? 0 : d->second);
}

bool CashBook::showsVoucher(int sno) const
{
    const auto it = asShown_.lower_bound({sno, std::numeric_limits<int>::min()});
    return it != asShown_.end() && it->first.first == sno;
}

int CashBook::freeNumber(const CashScope& scope) const
{
    // Above the department's last voucher, and none the book shows (another clerk may have
    // deleted the last one meanwhile: the book would show two vouchers under one number) nor one
    // the journal holds for another department.
    int n = NextDenpyoNo(aaa_, scope.dept, st_.HeadPM1);
    while (showsVoucher(n) || voucherStored(aaa_, n)) ++n;
    return n;
}

int CashBook::highestLine(int sno) const
{
    int high = aaa_.scalar(QStringLiteral("SELECT COALESCE(MAX(Sub_No), 0) FROM denpyou1 WHERE SNo = ?"), {sno}).toInt();
    for (const auto& [s, sub] : added_)
        if (s == sno) high = std::max(high, sub);
    // A line the book still shows holds its number, though another clerk may have deleted it.
    for (auto it = asShown_.lower_bound({sno, std::numeric_limits<int>::min()}); it != asShown_.end() && it->first.first == sno; ++it)
        high = std::max(high, it->first.second);
    return high;
}

std::pair<int, int> CashBook::append(const CashScope& scope, const QDate& day, int sno, int lastSub)
{
    int sub = lastSub + 1;
    if (sno == 0) {
        sno = NextDenpyoNo(aaa_, scope.dept, st_.HeadPM1);
        // Another new voucher of this showing not yet written, or a voucher the book shows,
        // holds the number already.
        while (newVouchers_.count(sno) || showsVoucher(sno)) ++sno;
        newVouchers_.insert(sno);
        sub = 1;
    }
    www_.exec(QStringLiteral("INSERT INTO InputMoto (SNo, Sub_No, hizuke, ACode, AHCode, FlgT) VALUES (?,?,?,?,?,?)"),
              {sno, sub, (day.isValid() ? day : core::today()).toString(Qt::ISODate), scope.fund,
               textOrNull(scope.fundSub), scope.dept});
    added_.insert({sno, sub});
    const db::Database::Select made = www_.selectFrom(QStringLiteral("InputMoto"), QStringLiteral("SNo = %1 and Sub_No = %2").arg(sno).arg(sub),
                                                      QStringLiteral("SNo;Sub_No"), columns());
    const QList<QVariantList> rows = www_.rows(made.sql, made.params);
    if (!rows.isEmpty()) asAppended_[{sno, sub}] = rows.front();
    return {sno, sub};
}

CashWriteResult CashBook::remove(int sno, int sub)
{
    const Key key{sno, sub};
    if (!isAdded(sno, sub)) {
        db::Transaction tx(aaa_);
        const QVariantList now = readLine(key);
        const auto was = asRead_.find(key);
        if (was == asRead_.end() || now.isEmpty() || !sameRow(now, was->second) || deletedSinceRead(sno)) {
            // Deleting what another clerk changed would undo their work unseen.
            const bool gone = deletedSinceRead(sno);
            return {CashWriteOutcome::Conflict,
                    otherClerksMessage(gone ? std::set<int>{} : std::set<int>{sno}, gone ? std::set<int>{sno} : std::set<int>{},
                                       kMsgLineNotDeleted.arg(voucherNumbers({sno}))),
                    {}};
        }
        aaa_.exec(QStringLiteral("DELETE FROM denpyou1 WHERE SNo = ? AND Sub_No = ?"), {sno, sub});
        int k = 0;
        for (const QVariantList& r :
             aaa_.rows(QStringLiteral("SELECT Sub_No FROM denpyou1 WHERE SNo = ? ORDER BY Sub_No"), {sno}))
            aaa_.exec(QStringLiteral("UPDATE denpyou1 SET Sub_No = ? WHERE SNo = ? AND Sub_No = ?"), {++k, sno, r[0]});
        // Its last line gone, the voucher is deleted.
        if (k == 0) countVoucherDeletion(aaa_, sno);
        tx.commit();
        asRead_.erase(key);
        asShown_.erase(key);
    }
    added_.erase(key);
    asAppended_.erase(key);
    www_.exec(QStringLiteral("DELETE FROM InputMoto WHERE SNo = ? AND Sub_No = ?"), {sno, sub});
    return {};
}

CashBalance CashBook::balance(const CashScope& scope) const
{
    return sums(scope, nullptr);
}

CashBalance CashBook::shownBalance(const CashScope& scope, const QVariantList* editing) const
{
    QList<QVariantList> rows = shownRows(scope);
    if (editing) {
        const Key key{(*editing)[SNo].toInt(), (*editing)[Sub].toInt()};
        bool replaced = false;
        for (QVariantList& r : rows) {
            if (Key{r[SNo].toInt(), r[Sub].toInt()} != key) continue;
            r = *editing;
            replaced = true;
        }
        if (!replaced) rows << *editing;
    }
    return sums(scope, &rows);
}

CashBalance CashBook::sums(const CashScope& scope, const QList<QVariantList>* rows) const
{
    QDate kisyu = st_.KisyuDate;
    const QVariant head = aaa_.scalar(QStringLiteral("SELECT \"会計期首\" FROM head LIMIT 1"));
    if (!head.isNull() && QDate::fromString(head.toString(), Qt::ISODate).isValid())
        kisyu = QDate::fromString(head.toString(), Qt::ISODate);

    const bool sub = !scope.fundSub.isEmpty();
    const QVariant opening =
        sub ? aaa_.scalar(QStringLiteral("SELECT \"期首繰越\" FROM Mhojokamoku WHERE kamoku_CD = ? AND hojo_CD = ? AND B_ID = ?"),
                          {scope.fund, scope.fundSub, scope.dept})
            : aaa_.scalar(QStringLiteral("SELECT \"期首繰越\" FROM Mkamoku WHERE code = ? AND B_ID = ?"), {scope.fund, scope.dept});

    // KL, KR before the period; L, R within it (the fund on the debit or credit side, on the
    // chosen sub-account when there is one).
    Currency kl, kr, l, r;
    auto add = [&](const QDate& day, const QString& lcode, const QString& lh, const QString& rcode, const QString& rh,
                   Currency lAmt, Currency rAmt) {
        if (!day.isValid() || day < kisyu || day > scope.to) return;
        const bool before = day < scope.from;
        if (lcode == scope.fund && (!sub || lh == scope.fundSub)) (before ? kl : l) += lAmt;
        if (rcode == scope.fund && (!sub || rh == scope.fundSub)) (before ? kr : r) += rAmt;
    };
    // The shown stored rows stand for the lines they were read from.
    std::set<Key> inBook;
    if (rows)
        for (const QVariantList& row : *rows) {
            const Key key{row[SNo].toInt(), row[Sub].toInt()};
            if (!isAdded(key.first, key.second) && asShown_.count(key)) inBook.insert(key);
        }
    db::Query q = aaa_.query(
        QStringLiteral("SELECT SNo, Sub_No, hizuke, Lcode, LHcode, Rcode, RHcode, Lkingaku, Rkingaku FROM denpyou1 "
                       "WHERE COALESCE(FlgT, 0) = ? AND (Lcode = ? OR Rcode = ?) AND hizuke >= ? AND hizuke <= ?"),
        {scope.dept, scope.fund, scope.fund, kisyu.toString(Qt::ISODate), scope.to.toString(Qt::ISODate)});
    while (q.next()) {
        if (inBook.count({int(q.toInt(0)), int(q.toInt(1))})) continue;
        add(dayOf(q.toString(2)), q.toString(3), q.toString(4), q.toString(5), q.toString(6),
            Currency::fromDouble(q.toDouble(7)), Currency::fromDouble(q.toDouble(8)));
    }
    if (rows)
        for (const QVariantList& row : *rows) {
            const RowLine w = lineOf(row);
            const Currency amt = Currency::fromDouble(w.amount.toDouble());
            add(dayOf(row[Day]), w.l, w.lh, w.r, w.rh, amt, amt);
        }
    const Currency k = Currency::fromDouble(opening.toDouble());
    return {k + kl - kr, l, r, k + kl + l - kr - r};
}

}  // namespace pel::journal
