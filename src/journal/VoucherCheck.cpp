/*
 * Collects a voucher's lines one at a time and reports which voucher rules they break, as a set of
 * VoucherFault bits. add records the dates, departments, line count and running totals; faults
 * then judges them together with the voucher number.
 */
#include "journal/VoucherCheck.h"

#include "journal/Voucher.h"

#include <limits>

namespace pel::journal {

bool voucherNumberFits(qint64 sno, int bumon, int headPM1)
{
    // The journal's SNo is a whole number of 32 bits: a larger one would be stored as another.
    if (sno < 1 || sno > std::numeric_limits<int>::max()) return false;
    // The narrowing to int is exact only after the range check above: 2147483648 fails there
    // instead of wrapping.
    return fitsVoucherBlock(int(sno), bumon, headPM1);
}

VoucherCheck::VoucherCheck(int headPM1, int maxGyou) : headPM1_(headPM1), maxGyou_(maxGyou) {}

void VoucherCheck::add(const QDate& date, const std::optional<db::Currency>& debit,
                       const std::optional<db::Currency>& credit, int department)
{
    // The line is counted before the amount check, so a line beyond the money range still adds to
    // kTooManyLines, its date and its department.
    ++lines_;
    dates_.insert(date);
    departments_.insert(department);
    if (!debit || !credit) {
        outOfRange_ = true;
        return;
    }
    // Once out of range, the totals are no longer kept; faults then reports kAmountOutOfRange and
    // never kOutOfBalance.
    if (outOfRange_) return;
    try {
        debit_ += *debit;
        credit_ += *credit;
        (void)(debit_ - credit_);
    } catch (const db::MoneyOverflow&) {
        outOfRange_ = true;
    }
}

void VoucherCheck::add(const core::JournalLine& line)
{
    add(line.hizuke, line.Lkingaku.value(), line.Rkingaku.value(), line.FlgT.value());
}

unsigned VoucherCheck::faults(qint64 sno, int bumon) const
{
    unsigned f = kVoucherSound;
    // Dates and departments are sets, so duplicates count once; two departments are a fault only
    // with per-department numbering.
    if (dates_.size() > 1) f |= kTwoDates;
    if (outOfRange_) f |= kAmountOutOfRange;
    else if (debit_ != credit_) f |= kOutOfBalance;
    if (lines_ > maxGyou_) f |= kTooManyLines;
    if (headPM1_ == 1 && departments_.size() > 1) f |= kTwoDepartments;
    if (!voucherNumberFits(sno, bumon, headPM1_)) f |= kNumberOutOfRange;
    return f;
}

}  // namespace pel::journal
