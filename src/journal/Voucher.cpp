/*
 * Keeps the in-memory voucher and the journal's denpyou1 rows in step: voucher numbers are found
 * and checked against the per-department blocks, grid text is turned into stored lines and back,
 * and a stored voucher is read with the names beside its codes. Deletions of whole vouchers are
 * counted in SakujoDenpyou, so voucherSinceRead can tell that a screen's voucher was deleted even
 * when a new one took its number. loadVoucher reads the lines and that count in one transaction; a
 * later write compares them with storedVoucherLines and voucherDeletions.
 */
#include "journal/Voucher.h"

#include "core/schema/Catalogue.h"
#include "journal/VoucherWrite.h"
#include "platform/db/Database.h"
#include "platform/text/LibUtil.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pel::journal {

using db::Currency;
using db::Database;

void VoucherState::clearLines(int sno, int maxGyou)
{
    // The cap keeps k inside DenpyoLines (records 0 … 100): maxGyou 99 clears records 1 … 99, and
    // a larger maxGyou stops at 100. Record 0 is never touched.
    const int n = std::min(maxGyou, kMaxLines);
    for (int k = 1; k <= n; ++k) {
        TDenpyou3 empty;
        empty.SNo = sno;
        empty.SuB_No = k;
        // The date is carried over from the record being replaced, so a cleared grid keeps the
        // date the screen set.
        empty.hizuke = DenpyoLines[k].hizuke;
        DenpyoLines[k] = empty;
    }
}

std::optional<VoucherBlock> voucherBlock(int bumon)
{
    // Department 0 has the fixed block 990001 … 999999.
    if (bumon == DeptAutoApportion) return VoucherBlock{AnbunDenpyoBase + 1, 999999};
    // From code 99 on a block would overlap department 0's numbers from 990000.
    if (bumon < 0 || bumon * BumonDenpyoBase >= AnbunDenpyoBase) return std::nullopt;
    // Department 5 gets 50001 … 59999; the last code accepted, 98, ends at 989999, just below
    // department 0's block.
    return VoucherBlock{bumon * BumonDenpyoBase + 1, bumon * BumonDenpyoBase + BumonDenpyoBase - 1};
}

int lastDenpyoNo(Database& aaa, int bumon, int headPM1)
{
    // One series ignores bumon and takes the highest number of the whole journal.
    if (headPM1 != 1) return int(aaa.scalar(QStringLiteral("SELECT MAX(SNo) FROM denpyou1")).toLongLong());
    // MAX with an equality on FlgT is one seek in the index (FlgT, SNo). Lines of department 0
    // may also carry a NULL department, which counts as 0.
    qint64 last = aaa.scalar(QStringLiteral("SELECT MAX(SNo) FROM denpyou1 WHERE FlgT = ?"), {bumon})
                      .toLongLong();
    // Only department 0 adds the NULL-department lines, taking the larger of the two maxima; these
    // are the same lines voucherList lists for it.
    if (bumon == DeptAutoApportion)
        last = std::max(last, aaa.scalar(QStringLiteral("SELECT MAX(SNo) FROM denpyou1 WHERE FlgT IS NULL"))
                                  .toLongLong());
    return int(last);
}

int NextDenpyoNo(Database& aaa, int bumon, int headPM1)
{
    int n = lastDenpyoNo(aaa, bumon, headPM1) + 1;
    // A department with no vouchers yet starts at its block's first number: department 3 with last
    // 0 gives n 1, moved to 30001; department 0 gives 990001. A last of 30005 gives 30006
    // unchanged.
    if (headPM1 == 1 && n < BumonDenpyoBase)
        n = (bumon == DeptAutoApportion ? AnbunDenpyoBase : bumon * BumonDenpyoBase) + n;
    return n;
}

bool fitsVoucherBlock(int n, int bumon, int headPM1)
{
    // One series accepts any positive number; per department, a code without a block (negative, or
    // 99 and up) makes every number fail.
    if (headPM1 != 1) return n > 0;
    const auto block = voucherBlock(bumon);
    return block && n >= block->first && n <= block->last;
}

std::vector<int> voucherList(Database& aaa, int bumon, int headPM1)
{
    std::vector<int> out;
    // Department 0 matches FlgT 0 and NULL through COALESCE, the same lines lastDenpyoNo counts
    // for it; other departments compare FlgT directly.
    db::Query q = headPM1 == 1
                      ? (bumon == DeptAutoApportion
                             ? aaa.query(QStringLiteral("SELECT DISTINCT SNo FROM denpyou1 WHERE "
                                                        "COALESCE(FlgT,0) = 0 ORDER BY SNo"))
                             : aaa.query(QStringLiteral("SELECT DISTINCT SNo FROM denpyou1 WHERE "
                                                        "FlgT = ? ORDER BY SNo"),
                                         {bumon}))
                      : aaa.query(QStringLiteral("SELECT DISTINCT SNo FROM denpyou1 ORDER BY SNo"));
    while (q.next()) out.push_back(int(q.toInt(0)));
    return out;
}

std::optional<int> departmentOfNumber(int sno)
{
    // Only department 0's block is recognised; a number in another department's block gives
    // nullopt.
    if (sno > AnbunDenpyoBase) return DeptAutoApportion;
    return std::nullopt;
}

std::optional<Currency> typedAmount(const QString& text)
{
    // Digits the currency cannot hold are an amount out of range, not text that counts 0.
    static const QRegularExpression number(QStringLiteral("^[-+]?\\d+(\\.\\d*)?$"));
    bool ok = false;
    const Currency c = Currency::fromString(text, &ok);
    // Only a failed parse whose trimmed, comma-free text is a plain signed number means out of
    // range, such as a digit string too long for the currency; a failed parse of other text
    // returns the parser's value as it is.
    if (!ok && number.match(text.trimmed().remove(QLatin1Char(','))).hasMatch()) return std::nullopt;
    return c;
}

VoucherTotals voucherTotals(const std::vector<TDenpyou3>& lines)
{
    VoucherTotals t;
    try {
        for (const TDenpyou3& l : lines) {
            const std::optional<Currency> debit = typedAmount(l.Lkingaku), credit = typedAmount(l.Rkingaku);
            // A line beyond the range is thrown as MoneyOverflow, so the one handler below covers
            // it together with the additions and the difference.
            if (!debit || !credit) throw db::MoneyOverflow();
            t.debit += *debit;
            t.credit += *credit;
        }
        (void)t.difference();
    } catch (const db::MoneyOverflow&) {
        // The difference is computed above only so that an overflow of debit − credit also ends
        // here; both sums are dropped and outOfRange is set.
        return VoucherTotals{{}, {}, true};
    }
    return t;
}

QString defaultTaxClass(const chart::ChartRow& account)
{
    // flgF is optional: no default class gives "", and a class gives its number as text.
    return account.flgF ? QString::number(*account.flgF) : QString();
}

// ---- the grid's text form and the stored line ----------------------------------------------

namespace {

// Descriptions are VARCHAR(40): 40 bytes of the system code page, never half a character.
constexpr int kTekiyouBytes = 40;

QString amountText(const core::Amount& a)
{
    // Whole yen through llround of the double: 1234.5 shows as 1235, and -0.5 as -1; NULL shows as
    // "".
    return a.isNull() ? QString() : QString::number(qint64(std::llround(a.value().toDouble())));
}

QString flagText(const core::Flag& f)
{
    return f.isNull() ? QString() : QString::number(f.value());
}

core::Amount amountOrNull(const QString& s)
{
    // Only the empty text is NULL; the text is not trimmed here, unlike in smallOrNull.
    if (s.isEmpty()) return {};
    bool ok = false;
    const Currency c = Currency::fromString(s, &ok);
    // The whole conversion fails rather than storing an amount the currency cannot read.
    if (!ok) throw db::DbError(kMsgNotInteger.arg(s), db::DbError::Kind::Conversion);
    return core::Amount(c);
}

core::Flag smallOrNull(const QString& s)
{
    // Blank or spaces-only text is NULL; " 3 " stores 3.
    if (s.trimmed().isEmpty()) return {};
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok) throw db::DbError(kMsgNotInteger.arg(s), db::DbError::Kind::Conversion);
    return core::Flag(v);
}

}  // namespace

// Only stored columns are copied; the account, sub-account and department names stay empty for the
// caller to fill, as loadVoucher does.
TDenpyou3 toDenpyou3(const core::JournalLine& l)
{
    TDenpyou3 r;
    r.SNo = l.SNo;
    r.SuB_No = l.Sub_No;
    r.hizuke = l.hizuke;
    r.LCode = l.Lcode;
    r.RCode = l.Rcode;
    r.LHCode = l.LHcode;
    r.RHCode = l.RHcode;
    r.Lkingaku = amountText(l.Lkingaku);
    r.Rkingaku = amountText(l.Rkingaku);
    r.tekiyou1 = l.tekiyou1;
    r.tekiyou2 = l.tekiyou2;
    r.LflgS = flagText(l.LflgS);
    r.RflgS = flagText(l.RflgS);
    r.flgT = flagText(l.FlgT);
    r.flgU = l.FlgU;
    r.flgV = l.FlgV;
    r.flgW = l.FlgW;
    r.flgX = l.FlgX;
    r.flgY = l.FlgY;
    r.flgZ = l.FlgZ;
    return r;
}

core::JournalLine toJournalLine(const TDenpyou3& r)
{
    core::JournalLine l;
    l.SNo = r.SNo;
    l.Sub_No = r.SuB_No;
    l.hizuke = r.hizuke;
    l.Lcode = r.LCode;
    l.Rcode = r.RCode;
    l.LHcode = r.LHCode;
    l.RHcode = r.RHCode;
    // The amount and flag conversions can throw DbError, so a grid line either converts whole or
    // yields no line at all.
    l.Lkingaku = amountOrNull(r.Lkingaku);
    l.Rkingaku = amountOrNull(r.Rkingaku);
    l.tekiyou1 = text::LeftBytes(r.tekiyou1, kTekiyouBytes);
    l.tekiyou2 = text::LeftBytes(r.tekiyou2, kTekiyouBytes);
    l.LflgS = smallOrNull(r.LflgS);
    l.RflgS = smallOrNull(r.RflgS);
    l.FlgT = smallOrNull(r.flgT);
    l.FlgU = r.flgU;
    l.FlgV = r.flgV;
    l.FlgW = r.flgW;
    l.FlgX = r.flgX;
    l.FlgY = r.flgY;
    l.FlgZ = r.flgZ;
    return l;
}

bool voucherStored(Database& aaa, int sno)
{
    return aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM denpyou1 WHERE SNo = ?"), {sno}).toLongLong() > 0;
}

int voucherDeletions(Database& aaa, int sno)
{
    // A year whose table was never created has no deletions; countVoucherDeletion creates the
    // table on first use.
    if (!aaa.tableExists(QStringLiteral("SakujoDenpyou"))) return 0;
    return aaa.scalar(QStringLiteral("SELECT Kaisu FROM SakujoDenpyou WHERE SNo = ?"), {sno}).toInt();
}

std::map<int, int> voucherDeletions(Database& aaa)
{
    std::map<int, int> out;
    if (!aaa.tableExists(QStringLiteral("SakujoDenpyou"))) return out;
    for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT SNo, Kaisu FROM SakujoDenpyou"))) out[r[0].toInt()] = r[1].toInt();
    return out;
}

void countVoucherDeletion(Database& aaa, int sno)
{
    // The table is made on the first deletion, from the data folder's catalogue.
    if (!aaa.tableExists(QStringLiteral("SakujoDenpyou")))
        aaa.createTable(schema::table(schema::Folder::Data, QStringLiteral("SakujoDenpyou")));
    // The upsert relies on SNo being unique: the first deletion inserts Kaisu 1, each later one
    // adds 1, and a NULL Kaisu counts as 0.
    aaa.exec(QStringLiteral("INSERT INTO SakujoDenpyou (SNo, Kaisu) VALUES (?, 1) "
                            "ON CONFLICT (SNo) DO UPDATE SET Kaisu = COALESCE(Kaisu, 0) + 1"),
             {sno});
}

SinceRead voucherSinceRead(Database& aaa, int sno, const std::vector<core::JournalLine>& asRead, int deletionsAtRead)
{
    const std::vector<core::JournalLine> now = storedVoucherLines(aaa, sno);
    // No lines at all means deleted. The count is checked before the lines because a new voucher
    // under the old number can differ from the read lines just as a correction would; only a moved
    // count shows it is another voucher.
    if (now.empty() || voucherDeletions(aaa, sno) != deletionsAtRead) return SinceRead::Deleted;
    return sameStoredLines(now, asRead) ? SinceRead::Same : SinceRead::Changed;
}

std::vector<core::JournalLine> storedVoucherLines(Database& aaa, int sno)
{
    return core::readJournalLines(aaa, QStringLiteral("denpyou1"),
                                  {QStringLiteral("SNo = ?"), {sno}, QStringLiteral("Sub_No")});
}

bool sameStoredLines(const std::vector<core::JournalLine>& a, const std::vector<core::JournalLine>& b)
{
    auto same = [](const core::JournalLine& x, const core::JournalLine& y) {
        return x.SNo == y.SNo && x.Sub_No == y.Sub_No && x.hizuke == y.hizuke && x.Lcode == y.Lcode &&
               x.Rcode == y.Rcode && x.LHcode == y.LHcode && x.RHcode == y.RHcode && x.Lkingaku.sameAs(y.Lkingaku) &&
               x.Rkingaku.sameAs(y.Rkingaku) && x.tekiyou1 == y.tekiyou1 && x.tekiyou2 == y.tekiyou2 &&
               x.LflgS.sameAs(y.LflgS) && x.RflgS.sameAs(y.RflgS) && x.FlgT.sameAs(y.FlgT) && x.FlgU.sameAs(y.FlgU) &&
               x.FlgV.sameAs(y.FlgV) && x.FlgW.sameAs(y.FlgW) && x.FlgX.sameAs(y.FlgX) && x.FlgY.sameAs(y.FlgY) &&
               x.FlgZ.sameAs(y.FlgZ);
    };
    // The four-iterator std::equal also returns false when the line counts differ, so an added or
    // removed line counts as a change.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

std::optional<LoadedVoucher> loadVoucher(Database& aaa, Database& subAccounts, int sno)
{
    std::vector<core::JournalLine> stored;
    int deletions = 0;
    {
        // The lines and the deletions count as of one moment.
        db::Transaction read(aaa, db::Transaction::Mode::Deferred);
        stored = storedVoucherLines(aaa, sno);
        deletions = voucherDeletions(aaa, sno);
        read.commit();
    }
    // No stored line: the number holds no voucher.
    if (stored.empty()) return std::nullopt;

    // Each statement is prepared once and rebound for every line; the reset after a row is read
    // lets the next bind run.
    db::Statement account(aaa, QStringLiteral("SELECT \"科目名\", FlgD, FlgF FROM kamoku WHERE code = ?"));
    db::Statement department(aaa, QStringLiteral("SELECT Bumonmei FROM BUMON WHERE code = ?"));
    db::Statement sub(subAccounts,
                      QStringLiteral("SELECT \"補助科目名\" FROM hojokamoku WHERE kamoku_CD = ? AND hojo_CD = ?"));
    struct Account {
        QString name, FlgF;
        int FlgD = 0;
    };
    auto accountOf = [&](const QString& code) {
        Account a;
        if (code.isEmpty()) return a;
        account.bindText(1, code);
        if (account.next()) {
            a.name = text::TrimSpaces(account.toString(0));
            a.FlgD = int(account.toInt(1));
            a.FlgF = account.toString(2);
            account.reset();
        }
        return a;
    };
    // A department's name; null for none (the line's department is NULL, or not in BUMON).
    auto departmentOf = [&](const core::Flag& code) -> std::optional<QString> {
        if (code.isNull()) return std::nullopt;
        department.bindInt(1, code.value());
        if (!department.next()) return std::nullopt;
        const QString name = department.toString(0);
        department.reset();
        return name;
    };
    auto subName = [&](const QString& account, const QString& code) {
        if (code.isEmpty()) return QString();
        sub.bindText(1, account).bindText(2, code);
        if (!sub.next()) return QString();
        const QString name = text::TrimSpaces(sub.toString(0));
        sub.reset();
        return name;
    };

    LoadedVoucher v;
    int k = 0;
    for (const core::JournalLine& s : stored) {
        TDenpyou3 l = toDenpyou3(s);
        l.SNo = sno;
        // Grid lines are renumbered 1, 2, 3 … whatever the stored Sub_No, so stored 1, 3, 7 become
        // grid 1, 2, 3, while `stored` keeps the original numbers for the write's comparison.
        l.SuB_No = ++k;
        const Account left = accountOf(s.Lcode), right = accountOf(s.Rcode);
        l.Lkamoku = left.name;
        l.Rkamoku = right.name;
        l.LflgD = left.FlgD;
        l.RflgD = right.FlgD;
        l.LflgF = left.FlgF;
        l.RflgF = right.FlgF;
        // FlgT 0 is the automatic apportionment and shows its fixed name; any other code is looked
        // up in BUMON, and a code not found there shows "".
        l.Bumonmei = s.FlgT != 0 ? text::TrimSpaces(departmentOf(s.FlgT).value_or(QString())) : kAutoApportionName;
        l.naitoriBumonmei = s.FlgW != 0 ? departmentOf(s.FlgW).value_or(QString()) : QString();
        // Sub-account names come from subAccounts, keyed by the line's account and sub code
        // together.
        l.LHkamoku = subName(s.Lcode, s.LHcode);
        l.RHkamoku = subName(s.Rcode, s.RHcode);
        // These flags are overwritten on each line, so the voucher's flags are those of its last
        // line.
        v.seiri = s.FlgU == 1;
        v.mikessai = s.FlgV == 1;
        v.lines.push_back(std::move(l));
    }
    v.stored = std::move(stored);
    v.deletions = deletions;
    return v;
}

}  // namespace pel::journal
