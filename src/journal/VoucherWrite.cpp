#include "journal/VoucherWrite.h"

#include "journal/VoucherCheck.h"

#include "core/dm/SharedState.h"
#include "core/settings/YearSettings.h"
#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"
#include "platform/db/DiskFull.h"
#include "platform/text/LibUtil.h"

namespace pel::journal {

using db::Currency;
using db::Database;
using db::DbError;
using db::Params;
using db::Transaction;

namespace {

bool isAmount(const QString& s)
{
    if (s.isEmpty()) return true;
    bool ok = false;
    Currency::fromString(s, &ok);
    return ok;
}

// A line that cannot be stored as it is: a side with a code but no amount or an amount but no
// code, an amount that is not a number, or an account without a department.
bool incomplete(const TDenpyou3& r)
{
    const bool lSide = r.LCode.isEmpty() != r.Lkingaku.isEmpty();
    const bool rSide = r.RCode.isEmpty() != r.Rkingaku.isEmpty();
    const bool noDept = (!r.LCode.isEmpty() || !r.RCode.isEmpty()) && r.flgT.isEmpty();
    return lSide || rSide || noDept || !isAmount(r.Lkingaku) || !isAmount(r.Rkingaku);
}

}  // namespace

QString nextYearNotice(const QDate& kisyu, const QDate& latest)
{
    const QDate end = core::fiscalYearEnd(kisyu);
    if (!latest.isValid() || !end.isValid() || latest <= end) return {};
    const QString format = QStringLiteral("yyyy/MM/dd");
    return kMsgNextYearVoucher.arg(latest.toString(format), end.toString(format));
}

core::JournalLine storedLine(const TDenpyou3& line, const QDate& date, bool seiri, bool mikessai)
{
    core::JournalLine l = toJournalLine(line);
    l.hizuke = date;
    // The voucher's marks go on every line; unticked they are stored as NULL.
    l.FlgU = seiri ? core::Flag(1) : core::Flag();
    l.FlgV = mikessai ? core::Flag(1) : core::Flag();
    return l;
}

VoucherWriter::VoucherWriter(Database& aaa, core::SharedState& state, VoucherState& voucher)
    : aaa_(aaa), state_(state), voucher_(voucher)
{
}

QDate VoucherWriter::voucherDate(const VoucherInput& input, QString* error)
{
    int parts[3] = {0, 0, 0};
    const QString* texts[3] = {&input.year, &input.month, &input.day};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        parts[i] = texts[i]->trimmed().toInt(&ok);
        if (!ok) {
            if (error) *error = kMsgNotInteger.arg(*texts[i]);
            return {};
        }
    }
    const QDate d(parts[0], parts[1], parts[2]);
    if (!d.isValid() && error)
        *error = core::settings::kBadDateMessage.arg(QStringLiteral("%1/%2/%3")
                                               .arg(parts[0], 4, 10, QLatin1Char('0'))
                                               .arg(parts[1], 2, 10, QLatin1Char('0'))
                                               .arg(parts[2], 2, 10, QLatin1Char('0')));
    return d;
}

WriteResult VoucherWriter::refuse(const QString& text, MessageKind kind)
{
    WriteResult r;
    r.outcome = WriteOutcome::Refused;
    r.message = text;
    r.kind = kind;
    r.DenpyoNo = state_.DenpyoNo;
    return r;
}

QString VoucherWriter::checkSubAccounts(std::vector<TDenpyou3>& grid, WriteFault* at)
{
    QString noted;
    int line = 0;
    auto side = [&](const QString& code, QString& hcode, QString& hname, bool credit) {
        if (code.isEmpty()) return;
        const std::optional<chart::ChartRow> account = chart::ChartReader::dataFolder(aaa_).account(code);
        if (!account) return;
        if (account->flgD != 1) {
            hcode.clear();
            hname.clear();
        } else if (hcode.isEmpty()) {
            noted = code;
            *at = {line, WriteFault::Field::SubAccount, credit};
        }
    };
    for (TDenpyou3& row : grid) {
        ++line;
        side(row.LCode, row.LHCode, row.LHkamoku, false);
        side(row.RCode, row.RHCode, row.RHkamoku, true);
    }
    return noted;
}

void VoucherWriter::copyToLines(const std::vector<TDenpyou3>& grid, const QDate& date)
{
    const int maxGyou = std::min(state_.MaxGyou, kMaxLines);
    voucher_.clearLines(state_.DenpyoNo, maxGyou);
    for (int k = 1; k <= maxGyou && k <= int(grid.size()); ++k) {
        TDenpyou3 rec = grid[k - 1];
        rec.SNo = state_.DenpyoNo;
        if (rec.SuB_No <= 0) rec.SuB_No = k;
        rec.hizuke = date;
        if (state_.HeadPM1 == 1) rec.flgT = voucher_.DenpyoBumonCode;
        voucher_.DenpyoLines[k] = rec;
    }
}

QString VoucherWriter::checkApportioned()
{
    auto total = [&](const QString& code) {
        return aaa_.scalar(QStringLiteral("SELECT \"合計\" FROM anbunwari WHERE code = ?"), {code})
            .toLongLong();
    };
    const int maxGyou = std::min(state_.MaxGyou, kMaxLines);
    for (int i = 1; i <= maxGyou; ++i) {
        const TDenpyou3& r = voucher_.DenpyoLines[i];
        if (r.flgT != QLatin1String("0") || r.LCode.isEmpty() || r.RCode.isEmpty()) continue;
        const bool l = total(r.LCode) == 1000;
        const bool c = total(r.RCode) == 1000;
        if (!l && !c) return kMsgNotApportioned.arg(i);
        if (l && c) return kMsgBothApportioned.arg(i);
    }
    // A line of department 0 is split by the ratios as a whole: both sides must be equal.
    for (int i = 1; i <= maxGyou; ++i) {
        const TDenpyou3& r = voucher_.DenpyoLines[i];
        if (r.flgT == QLatin1String("0") && r.Lkingaku != r.Rkingaku) return kMsgCompound.arg(i);
    }
    return {};
}

void VoucherWriter::insertLines(const VoucherInput& input, const QDate& date, int sno)
{
    static const QString ins = QStringLiteral("INSERT INTO denpyou1 (%1) VALUES (%2)")
                                   .arg(core::journalColumnList(),
                                        QStringList(core::journalColumns().size(), QStringLiteral("?"))
                                            .join(QLatin1Char(',')));
    db::Statement st(aaa_, ins);
    const int maxGyou = std::min(state_.MaxGyou, kMaxLines);
    for (int k = 1; k <= maxGyou; ++k) {
        TDenpyou3& r = voucher_.DenpyoLines[k];
        r.SNo = sno;
        if (r.isBlank()) continue;
        core::bindJournalLine(st, 1, storedLine(r, date, input.seiri, input.mikessai));
        st.exec();
    }
}

bool taxClassListed(const core::SharedState& st, const QString& code)
{
    if (code.isEmpty()) return true;
    bool ok = false;
    const int n = code.toInt(&ok);
    if (!ok || code != QString::number(n)) return false;
    // The classes of the screen's legend for the year's method.
    static const QList<int> standard{0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 21, 22, 31, 32, 41, 42, 51, 52};
    return st.SyohizeiMode == 0 ? standard.contains(n) : n >= 0 && n <= 12;
}

WriteResult VoucherWriter::write(VoucherInput& input)
{
    // 1-2: the date, not before the start of the fiscal year (its end is not tested: the
    // year-end carry moves the later vouchers into the next year).
    QString error;
    const QDate date = voucherDate(input, &error);
    if (!date.isValid()) return refuse(kErrorPrefix + error, MessageKind::Message);
    if (state_.KisyuDate.isValid() && date < state_.KisyuDate)
        return refuse(kMsgBeforeKisyu, MessageKind::Message);

    // 3-4: sub-accounts; the grid keeps the codes emptied here whatever happens next.
    WriteFault fault;
    const QString noted = checkSubAccounts(input.grid, &fault);
    copyToLines(input.grid, date);
    if (!noted.isEmpty()) {
        const bool hasSubs =
            aaa_.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM hojokamoku WHERE kamoku_CD = ?)"), {noted}).toBool();
        WriteResult r = refuse((hasSubs ? kMsgSubAccountNotGiven : kMsgNoSubAccount).arg(noted), MessageKind::Message);
        r.fault = fault;
        return r;
    }
    // A tax class the year's method does not have would be summed under no class at all.
    for (int k = 1; k <= int(input.grid.size()); ++k) {
        const TDenpyou3& l = input.grid[size_t(k - 1)];
        if (l.isBlank()) continue;
        for (const bool credit : {false, true}) {
            const QString& tax = credit ? l.RflgS : l.LflgS;
            if (taxClassListed(state_, tax)) continue;
            WriteResult r = refuse(kMsgNoTaxClass.arg(tax), MessageKind::Message);
            r.fault = {k, WriteFault::Field::TaxClass, credit};
            return r;
        }
    }

    const int maxGyou = std::min(state_.MaxGyou, kMaxLines);
    // The check every voucher passes, however it comes in (a file's too). The grid gives one
    // date and, per department, one department; the totals and the number are what it can fault.
    VoucherCheck check(state_.HeadPM1, maxGyou);
    for (int k = 1; k <= maxGyou; ++k) {
        const TDenpyou3& l = voucher_.DenpyoLines[k];
        if (!l.isBlank()) check.add(date, typedAmount(l.Lkingaku), typedAmount(l.Rkingaku), l.flgT.toInt());
    }
    const unsigned faults = check.faults(std::max(state_.DenpyoNo, 1), voucher_.DenpyoBumonNo);
    // An amount or a sum the currency cannot hold is named as such, before the lines are judged.
    if (faults & kAmountOutOfRange) return refuse(kMsgTotalOutOfRange, MessageKind::Message);

    // 5: every line complete.
    for (int k = 1; k <= maxGyou; ++k)
        if (incomplete(voucher_.DenpyoLines[k])) return refuse(kMsgIncomplete, MessageKind::ErrorBox);

    // 6-7: department-0 lines pair one apportioned account with one that is not, equal amounts.
    const QString apportion = checkApportioned();
    if (!apportion.isEmpty()) return refuse(apportion, MessageKind::Message);

    // 8: the voucher balances.
    if (faults & kOutOfBalance) return refuse(kMsgIncomplete, MessageKind::ErrorBox);

    // 9: one transaction. A new voucher takes its number again in here, so that a voucher another
    // user stored meanwhile moves this one to the next free number.
    // Lines the screen never loaded from the journal (a new voucher's, written from another tab,
    // where the screen is in correction mode) are a new voucher too: stored under the shown
    // number they could replace a voucher another clerk stored there meanwhile.
    const bool isNew = state_.DenpyoFlg == 1 || voucher_.asLoaded.empty();
    int sno = state_.DenpyoNo;
    try {
        Transaction tx(aaa_);
        if (isNew) {
            sno = NextDenpyoNo(aaa_, voucher_.DenpyoBumonNo, state_.HeadPM1);
            if (check.faults(sno, voucher_.DenpyoBumonNo) & kNumberOutOfRange)
                return refuse(kMsgOutOfBlock, MessageKind::Message);
            // A number of the department's block may still be held by a voucher of another
            // department from one-series days; deleting "its old rows" would lose that voucher.
            if (voucherStored(aaa_, sno)) return refuse(kMsgNumberTaken.arg(sno), MessageKind::Message);
        } else {
            if (const SinceLoaded since = sinceLoaded(sno); since != SinceLoaded::Same) {
                WriteResult r = refuse(otherClerksMessage(since == SinceLoaded::Changed ? std::set<int>{sno} : std::set<int>{},
                                                          since == SinceLoaded::Deleted ? std::set<int>{sno} : std::set<int>{},
                                                          kMsgEditNotWritten.arg(voucherNumbers({sno}))),
                                       MessageKind::Message);
                r.outcome = WriteOutcome::Conflict;
                return r;
            }
            // A stored voucher longer than the grid (an import, a lowered line count) would lose
            // the lines the screen cannot hold.
            if (aaa_.scalar(QStringLiteral("SELECT COUNT(*) FROM denpyou1 WHERE SNo = ?"), {sno}).toLongLong() >
                maxGyou)
                return refuse(kMsgTooManyLines, MessageKind::Message);
        }
        aaa_.exec(QStringLiteral("DELETE FROM denpyou1 WHERE SNo = :PM1"), Params::named({{"PM1", sno}}));
        aaa_.exec(QStringLiteral("DELETE FROM denpyou1Sub WHERE SNo = :PM1"), Params::named({{"PM1", sno}}));
        insertLines(input, date, sno);
        // A correction that leaves no line deletes the voucher.
        if (!isNew && !voucherStored(aaa_, sno)) countVoucherDeletion(aaa_, sno);
        tx.commit();
    } catch (const std::exception& e) {
        // Rolled back by the guard. The lines, the date and the mode stay as typed.
        for (int k = 1; k <= maxGyou; ++k) voucher_.DenpyoLines[k].SNo = state_.DenpyoNo;
        WriteResult r = refuse(writeFailedMessage(e), MessageKind::Message);
        r.outcome = WriteOutcome::Failed;
        return r;
    }
    state_.DenpyoNo = sno;
    WriteResult r;
    r.outcome = WriteOutcome::Written;
    r.DenpyoNo = sno;
    return r;
}

QString writeFailedMessage(const std::exception& e)
{
    const auto* dbe = dynamic_cast<const DbError*>(&e);
    if (dbe && (dbe->kind() == DbError::Kind::ReadOnly || db::diskFull(*dbe))) return dbe->message();
    return kMsgWriteErrorB;
}

VoucherWriter::SinceLoaded VoucherWriter::sinceLoaded(int sno)
{
    return voucherSinceRead(aaa_, sno, voucher_.asLoaded, voucher_.deletionsAtLoad);
}

ui::Outcome VoucherWriter::remove()
{
    const int sno = state_.DenpyoNo;
    try {
        Transaction tx(aaa_);
        // Deleting what another clerk corrected since would undo their work unseen.
        switch (sinceLoaded(sno)) {
        case SinceLoaded::Changed:
            return ui::Outcome::refused(otherClerksMessage({sno}, {}, kMsgLineNotDeleted.arg(voucherNumbers({sno}))));
        case SinceLoaded::Deleted:
            return ui::Outcome::refused(otherClerksMessage({}, {sno}, QString()));
        case SinceLoaded::Same:
            break;
        }
        aaa_.exec(QStringLiteral("DELETE FROM denpyou1 WHERE SNo = :PM1"), Params::named({{"PM1", sno}}));
        aaa_.exec(QStringLiteral("DELETE FROM denpyou1Sub WHERE SNo = :PM1"), Params::named({{"PM1", sno}}));
        countVoucherDeletion(aaa_, sno);
        tx.commit();
    } catch (const DbError& e) {
        return ui::Outcome::refused(e.kind() == DbError::Kind::ReadOnly ? e.message()
                                                                         : kErrorPrefix + e.message());
    }
    return {};
}

}  // namespace pel::journal
