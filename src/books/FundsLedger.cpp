/*
 * Builds the two work tables of the funds ledger. MakeLedgerTable loads the fund lines of kamoku2
 * and the chart links of kamoku into a Links object and writes one carry-forward row per fund line
 * into WTBL2. It then sends the debit and credit amounts of each selected journal line to the fund
 * lines they belong to, one WTBL2 row per amount. AddLedgerTotals reads WTBL2 back line by line in
 * SNo order and copies it into WTBL2B, adding renumbered rows, blanked repeated dates, the running
 * balance, month rows and a total row. Both go through RowWriter in one fifteen-field order, so
 * AddLedgerTotals needs WTBL2 filled first.
 */
#include "books/FundsLedger.h"

#include "books/LedgerJournal.h"
#include "books/MonthlySummary.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QSet>

#include <optional>

namespace pel::books {

using pel::db::Database;
using pel::db::TableDef;
using namespace ledgerjournal;

// Created on the first call; the screen and the print then read and change this same object.
FundLedgerState& fundLedgerState()
{
    static FundLedgerState state;
    return state;
}

namespace {

// Both tables share the fields and the key (Code, SNo); only the width of tekiyou1 differs. Code
// holds the fund line's SNo and SNo the row's place within that line.
TableDef fundTable(const QString& name, int tekiyou1Size)
{
    using namespace pel::db;
    return TableDef{name,
                    {Int(QStringLiteral("Code")), Int(QStringLiteral("SNo")), VarChar(QStringLiteral("kamoku"), 40),
                     Int(QStringLiteral("Denpyou_No")), Int(QStringLiteral("denpyou_Sub")), DateF(QStringLiteral("hizuke")),
                     VarChar(QStringLiteral("tekiyou1"), tekiyou1Size), VarChar(QStringLiteral("tekiyou2"), 40),
                     Money(QStringLiteral("Lkingaku")), Money(QStringLiteral("Rkingaku")), Money(QStringLiteral("zandaka")),
                     VarChar(QStringLiteral("aiteCode"), 5), VarChar(QStringLiteral("aitekamoku"), 40),
                     Int(QStringLiteral("FlgC")), Int(QStringLiteral("Flg"))},
                    {QStringLiteral("Code"), QStringLiteral("SNo")},
                    {}};
}

// This order is the index order RowWriter binds and AddLedgerTotals reads back: 1 SNo, 2 kamoku, 5
// hizuke, 6 tekiyou1, 8 Lkingaku, 9 Rkingaku, 10 zandaka, 13 FlgC, 14 Flg; kFieldCount must match
// the names and the placeholders.
const QString kFields = QStringLiteral(
    "Code, SNo, kamoku, Denpyou_No, denpyou_Sub, hizuke, tekiyou1, tekiyou2, Lkingaku, Rkingaku, zandaka,"
    " aiteCode, aitekamoku, FlgC, Flg");
constexpr int kFieldCount = 15;

// Writes rows of either table through one prepared statement; values in the field order above,
// NULL where missing.
class RowWriter {
public:
    RowWriter(Database& db, const QString& table)
        : st_(db.prepare(QStringLiteral("INSERT INTO ") + db.quoteIdent(table) + QStringLiteral(" (") + kFields
                         + QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
    {
    }
    void write(const QVariantList& v)
    {
        // Clearing first leaves every parameter not bound below as NULL, so a short list or a null
        // value never carries the previous row's value.
        st_.clearBindings();
        // Values past the fifteenth are ignored; a shorter list leaves the remaining fields NULL.
        for (int i = 0; i < v.size() && i < kFieldCount; ++i)
            if (!v[i].isNull()) st_.bind(i + 1, v[i]);
        st_.exec();
        // Resetting after each exec lets the one prepared statement run again for the next row.
        st_.reset();
    }

private:
    pel::db::Statement st_;
};

// A fund line as the distribution looks it up.
struct FundLine {
    QVariant SNo;
    QString name;
    int FlgC = 0;
    QString code;
    int FlgH = 0;
    Currency mae;
};

// An account of the work chart as the distribution reads it: flgG as text ("" for NULL), flgH,
// flgB.
struct ChartLinks {
    QString G;
    int H = 0, B = 0;
};

// NULL reads as 0, so a NULL flag and a 0 flag look alike here; the constructor checks isNull
// itself where that matters.
int flag(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

// The fund lines and the chart, kept in memory for the one pass over the journal.
class Links {
public:
    explicit Links(Database& www)
    {
        // Ordering by FlgC, code, SNo gives ordered_ its side-then-code order, and within one code
        // the lowest SNo comes first, which is the one the indexes below keep.
        const auto lines = www.rows(QStringLiteral(
            "SELECT SNo, \"科目名\", FlgC, code, FlgH, \"前残高\" FROM kamoku2 ORDER BY FlgC, code, SNo"));
        for (const auto& r : lines) {
            FundLine f;
            f.SNo = r.value(0);
            f.name = r.value(1).toString();
            f.FlgC = flag(r.value(2));
            f.code = r.value(3).toString();
            f.FlgH = flag(r.value(4));
            f.mae = r.value(5).isNull() ? Currency() : Currency::fromDouble(r.value(5).toDouble());
            const int idx = int(ordered_.size());
            ordered_.push_back(f);
            // Lines with a NULL FlgC or a side other than 0 or 1 stay in ordered_ and still get a
            // carry-forward row, but line() and linked() never find them.
            if (r.value(2).isNull() || f.FlgC < 0 || f.FlgC > 1) continue;
            // Only the first line per code on each side is indexed; a later line with the same
            // code is reached only through bySNo().
            if (!f.code.isEmpty() && !bySide_[f.FlgC].contains(f.code)) bySide_[f.FlgC].insert(f.code, idx);
            // Likewise the first line per FlgH; a NULL FlgH is not indexed, although flag() turned
            // it into 0.
            if (!byLink_.contains(f.FlgH) && !r.value(4).isNull()) byLink_.insert(f.FlgH, idx);
        }
        for (const auto& r : www.rows(QStringLiteral("SELECT code, FlgG, FlgH, FlgB FROM kamoku"))) {
            ChartLinks c;
            c.G = r.value(1).isNull() ? QString() : QString::number(r.value(1).toInt());
            c.H = flag(r.value(2));
            c.B = flag(r.value(3));
            chart_.insert(r.value(0).toString(), c);
        }
    }
    // The fund lines in SNo order (the carry-forward rows).
    std::vector<const FundLine*> bySNo() const
    {
        // These pointers stay valid because ordered_ is filled only in the constructor.
        std::vector<const FundLine*> out;
        for (const auto& f : ordered_) out.push_back(&f);
        // SNo is compared as a number (9 before 10); stable_sort keeps lines with equal SNo in
        // side-then-code order.
        std::stable_sort(out.begin(), out.end(),
                         [](const FundLine* a, const FundLine* b) { return a->SNo.toLongLong() < b->SNo.toLongLong(); });
        return out;
    }
    // An unknown code gives a default ChartLinks: empty G, H and B of 0.
    ChartLinks account(const QString& code) const { return chart_.value(code); }
    // The first line of the side (0 payments, 1 receipts) linked to the code.
    const FundLine* line(int side, const QString& code) const
    {
        if (code.isEmpty()) return nullptr;
        const auto it = bySide_[side].constFind(code);
        return it == bySide_[side].cend() ? nullptr : &ordered_[size_t(*it)];
    }
    // The first line, in side-then-code order, carrying the link number.
    const FundLine* linked(int flgH) const
    {
        const auto it = byLink_.constFind(flgH);
        return it == byLink_.cend() ? nullptr : &ordered_[size_t(*it)];
    }

private:
    std::vector<FundLine> ordered_;  // side-then-code order
    QHash<QString, int> bySide_[2];
    QHash<int, int> byLink_;
    QHash<QString, ChartLinks> chart_;
};

// The special lines: receipts "-1011" (flgH 11) and "-1020" (flgH 14 against no fund account),
// payments "-0011" (flgH 13), "-0012" (flgH 18), "-0020" (flgH 12). Each applies only when the line
// exists.
const FundLine* receiptTarget(const Links& k, const QString& code, int h, const QString& otherG)
{
    // Starts from the receipt line of the code itself, which may be null; a special line replaces
    // it only when that special line exists.
    const FundLine* t = k.line(1, code);
    if (h == 11) {
        if (const FundLine* s = k.line(1, QStringLiteral("-1011"))) t = s;
    } else if (h == 14 && otherG != QLatin1String("1")) {
        if (const FundLine* s = k.line(1, QStringLiteral("-1020"))) t = s;
    }
    return t;
}

const FundLine* paymentTarget(const Links& k, const QString& code, int h)
{
    const FundLine* t = k.line(0, code);
    // Example: h 18 picks "-0012"; any other h, including 0 for an unknown account, keeps the
    // code's own payment line.
    const char* special = h == 13 ? "-0011" : h == 18 ? "-0012" : h == 12 ? "-0020" : nullptr;
    if (special)
        if (const FundLine* s = k.line(0, QString::fromLatin1(special))) t = s;
    return t;
}

// Of an apportioned line a total department keeps the combined row (FlgT 0) only.
std::vector<const JournalLine*> departmentLines(const std::vector<JournalLine>& all, const LedgerSelection& sel)
{
    std::vector<const JournalLine*> out;
    out.reserve(all.size());
    // The (voucher, sub number) pairs that have a combined row (FlgT 0); filled only for the total
    // department.
    QSet<QPair<qint64, int>> combined;
    if (sel.InputBumon == 0)
        for (const JournalLine& l : all)
            if (!l.FlgT.isNull() && l.FlgT == 0) combined.insert({l.SNo, l.Sub_No});
    for (const JournalLine& l : all) {
        // An apportioned row is dropped only when its pair has a combined row; rows with NULL FlgT
        // pass, and so does every row for any other department.
        if (sel.InputBumon == 0 && !l.FlgT.isNull() && l.FlgT != 0 && combined.contains({l.SNo, l.Sub_No})) continue;
        out.push_back(&l);
    }
    return out;
}

}  // namespace

const TableDef& fundDistributionTableDef()
{
    static const TableDef def = fundTable(QStringLiteral("WTBL2"), 40);
    return def;
}

const TableDef& fundLedgerTableDef()
{
    static const TableDef def = fundTable(QStringLiteral("WTBL2B"), 82);
    return def;
}

QString FundDistribution::unplacedMessage() const
{
    return unplacedVoucherMessage(unplacedVouchers);
}

FundDistribution MakeLedgerTable(Database& www, const LedgerSelection& sel, pel::Progress* progress)
{
    const QDate from = sel.from, to = sel.to;
    const Links links(www);
    // departmentLines keeps pointers into this vector, so it must stay alive through the loop.
    const std::vector<JournalLine> all = readLines(www, ledgerjournal::LineSelection{from, to}).lines;

    FundDistribution result;
    // From the drop to the last row everything is in one transaction; the stop return below leaves
    // before commit.
    pel::db::Transaction tx(www);
    www.dropTable(QStringLiteral("WTBL2"));
    www.createTable(fundDistributionTableDef());
    RowWriter w(www, QStringLiteral("WTBL2"));
    // Carry-forward rows: Code is the fund line's SNo, SNo 0 sorts them first within their line,
    // and zandaka holds the opening balance; FlgC and Flg stay NULL.
    for (const FundLine* f : links.bySNo())
        w.write({f->SNo, 0, f->name, {}, {}, {}, {}, {}, {}, {}, money(f->mae)});

    // next runs across all fund lines, so within one Code the numbers rise in journal order but
    // with gaps; AddLedgerTotals renumbers them.
    qint64 next = 1;
    auto row = [&](const FundLine* target, const JournalLine& l, const QVariant& debit, const QVariant& credit, int side) {
        // The last value is FlgC, the side (0 payments, 1 receipts) that decides how
        // AddLedgerTotals moves the balance; zandaka and the counter fields stay NULL.
        w.write({target->SNo, next++, target->name, l.SNo, l.Sub_No, dateParam(l.hizuke), l.tekiyou1, l.tekiyou2,
                 debit, credit, {}, {}, {}, side});
        ++result.rows;
    };
    const auto lines = departmentLines(all, sel);
    pel::ProgressScope scope(progress, QStringLiteral("資金収支元帳を作成しています"), qint64(lines.size()));
    qint64 done = 0;
    for (const JournalLine* lp : lines) {
        // On a stop a fresh result with only stopped set is returned; the rows and unplaced
        // vouchers counted so far are dropped.
        if (!scope.step(done++)) {
            FundDistribution stopped;
            stopped.stopped = true;
            return stopped;
        }
        const JournalLine& l = *lp;
        if (!lineWritten(l, sel)) continue;
        // Debit and credit amounts that differ mark a compound line, which counts as touching
        // funds on both sides below.
        const bool mixed = l.Lkingaku.value() != l.Rkingaku.value();
        const ChartLinks dr = l.Lcode.isEmpty() ? ChartLinks{} : links.account(l.Lcode);
        const ChartLinks cr = l.Rcode.isEmpty() ? ChartLinks{} : links.account(l.Rcode);
        // The sides look in opposite order: the debit code tries payments first, the credit code
        // receipts first; empty text means no fund line has that code.
        QString drS = links.line(0, l.Lcode) ? QStringLiteral("0") : links.line(1, l.Lcode) ? QStringLiteral("1") : QString();
        QString crS = links.line(1, l.Rcode) ? QStringLiteral("1") : links.line(0, l.Rcode) ? QStringLiteral("0") : QString();
        const bool drFund = dr.G == QLatin1String("1"), crFund = cr.G == QLatin1String("1");
        const bool fundTouch = drFund || crFund || mixed;
        const QVariant L = money(l.Lkingaku), R = money(l.Rkingaku);

        // Both amounts are written here, except when the debit account has FlgB 2, the credit
        // account FlgB 1, neither is a fund account (FlgG 1) and the line is not compound.
        if ((dr.B == 2 || cr.B == 2) && !drS.isEmpty() && !crS.isEmpty()) {
            // Both sides are fund lines: the line is distributed as it stands.
            if (!fundTouch && dr.B == 2 && cr.B == 1) continue;
            if (drS == QLatin1String("0")) row(links.line(0, l.Lcode), l, L, {}, 0);
            else row(receiptTarget(links, l.Lcode, dr.H, cr.G), l, L, {}, 1);
            if (crS == QLatin1String("1")) row(links.line(1, l.Rcode), l, {}, R, 1);
            else row(paymentTarget(links, l.Rcode, cr.H), l, {}, R, 0);
            continue;
        }
        // Otherwise a side counts only when money moves on the other side.
        if (crFund || mixed) {
            if (drS == QLatin1String("0")) row(links.line(0, l.Lcode), l, L, {}, 0);
            else if (drS == QLatin1String("1")) row(receiptTarget(links, l.Lcode, dr.H, cr.G), l, L, {}, 1);
        }
        // A credit account with flgH 21 to 50 counts as a receipt whatever its code; e.g. flgH 30
        // goes to the first line, by side then code, whose FlgH is 30.
        const bool pooled = cr.H >= 21 && cr.H <= 50;
        if (pooled) crS = QStringLiteral("1");
        if (drFund || mixed) {
            if (crS == QLatin1String("1")) {
                const FundLine* t = pooled ? links.linked(cr.H) : links.line(1, l.Rcode);
                // Only a pooled credit can miss, since an unpooled "1" found its receipt line
                // above; a miss writes no row and lists the voucher number once.
                if (t) row(t, l, {}, R, 1);
                else if (!result.unplacedVouchers.contains(int(l.SNo))) result.unplacedVouchers << int(l.SNo);
            } else if (crS == QLatin1String("0")) {
                row(paymentTarget(links, l.Rcode, cr.H), l, {}, R, 0);
            }
        }
    }
    tx.commit();
    return result;
}

LedgerTotals AddLedgerTotals(Database& www, FundLedgerState& state)
{
    // The lines to lay out, in SNo order (the number is the table's key, never empty).
    QList<QVariant> lines;
    if (state.FundMode == 0) {
        lines << QVariant(state.FundLineSNo.toLongLong());
    } else {
        QString where;
        pel::db::Params params;
        if (state.FundMode == 2) {
            where = QStringLiteral(" WHERE SNo >= ? AND SNo <= ?");
            params.add(state.FundFrom.toLongLong()).add(state.FundTo.toLongLong());
        }
        for (const auto& r : www.rows(QStringLiteral("SELECT SNo FROM kamoku2") + where + QStringLiteral(" ORDER BY SNo"), params))
            lines << r.value(0);
    }

    LedgerTotals totals;
    pel::db::Transaction tx(www);
    www.dropTable(QStringLiteral("WTBL2B"));
    www.createTable(fundLedgerTableDef());
    RowWriter w(www, QStringLiteral("WTBL2B"));
    // The carry-forward row (SNo 0) comes first, then the distributed rows in journal order.
    auto rowsOf = www.prepare(QStringLiteral("SELECT ") + kFields + QStringLiteral(" FROM WTBL2 WHERE Code = ? ORDER BY SNo"));
    for (const QVariant& code : lines) {
        rowsOf.reset();
        rowsOf.clearBindings();
        rowsOf.bind(1, code);
        std::vector<QVariantList> rows;
        while (rowsOf.next()) {
            QVariantList v;
            for (int i = 0; i < kFieldCount; ++i) v << rowsOf.value(i);
            rows.push_back(std::move(v));
        }
        // Cleared before the empty check, so the returned totals are the last listed line's, zero
        // when that line has no rows in WTBL2.
        totals = {};
        if (rows.empty()) continue;
        // The first row is the carry-forward row.
        QVariantList cf = rows.front();
        // Copied unchanged apart from its description; it keeps SNo 0 and the opening balance.
        cf[6] = kFundCarryText;
        w.write(cf);
        const QVariant kamoku = cf[2];
        Currency balance = cf[10].isNull() ? Currency() : Currency::fromDouble(cf[10].toDouble());
        Currency monthL, monthR;
        auto amount = [](const QVariant& v) { return v.isNull() ? Currency() : Currency::fromDouble(v.toDouble()); };
        // The balance shown is the one reached before the current row, since the call comes before
        // that row is applied; Flg 1 marks the row for shading in the print.
        auto monthRow = [&](qint64 sno, int month) {
            w.write({code, sno, kamoku, {}, {}, {}, ledgerMonthText(month), {}, money(monthL), money(monthR),
                     money(balance), {}, {}, {}, 1});
            monthL = monthR = Currency();
        };
        // Example: each detail raises n before taking n + i, so the first two details get 2 and 4;
        // a month change at i 2 writes the month row at 5 and the detail at 7, keeping month rows
        // between the months they separate.
        qint64 n = 1;
        const qint64 count = qint64(rows.size()) - 1;
        QDate lastDate;
        for (qint64 i = 0; i < count; ++i) {
            QVariantList v = rows[size_t(i + 1)];
            const QDate date = v[5].toDate();
            // Month and year are both compared, so the same month of another year still closes a
            // month.
            if (i > 0 && (date.month() != lastDate.month() || date.year() != lastDate.year())) {
                monthRow(n + i, lastDate.month());
                ++n;
            }
            ++n;
            v[1] = n + i;
            // lastDate keeps the real date, because date was read before the blanking.
            if (i > 0 && date == lastDate) v[5] = QVariant();
            const Currency d = amount(v[8]), c = amount(v[9]);
            // A NULL side leaves the balance unchanged.
            const int side = v[13].isNull() ? -1 : v[13].toInt();
            if (side == 0) balance += d - c;
            else if (side == 1) balance += c - d;
            const bool sameDateNext = i + 1 < count && rows[size_t(i + 2)][5].toDate() == date;
            // Looked up in the unblanked rows, so the balance shows only on the last row of each
            // date.
            v[10] = sameDateNext ? QVariant() : money(balance);
            w.write(v);
            monthL += d;
            monthR += c;
            totals.debit += d;
            totals.credit += c;
            lastDate = date;
        }
        // A line with only its carry-forward row gets no month row, but the total row (SNo 3 then)
        // always comes last.
        if (count > 0) monthRow(n + count, lastDate.month());
        w.write({code, n + count + 2, kamoku, {}, {}, {}, kLedgerTotalText, {}, money(totals.debit),
                 money(totals.credit), money(balance)});
        totals.balance = balance;
        // Distributed rows only; the carry-forward, month and total rows are not counted.
        totals.count = int(count);
    }
    tx.commit();
    // So a later call without a new mode lays out the single line FundLineSNo.
    state.FundMode = 0;
    return totals;
}

}  // namespace pel::books
