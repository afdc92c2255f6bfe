#pragma once
// What a voucher is, whichever way it comes in: typed in voucher entry or read from a file. Both
// ask this one check, so that a file can never store a voucher that entry would refuse.
//
// A stored voucher keeps these rules:
//  - its lines are on one date;
//  - every amount, and both totals, lie within the money range;
//  - its debit total equals its credit total;
//  - it has at most MaxGyou lines (the grid that corrects it holds no more);
//  - its number lies in its range: with one series above 0, per department inside the
//    department's block;
//  - with numbering per department, its lines are of one department (the voucher lists and the
//    blocks are per department, so a voucher over two would show under both).
#include "core/dm/JournalLine.h"
#include "platform/db/Currency.h"

#include <QDate>

#include <optional>
#include <set>

namespace pel::journal {

enum VoucherFault : unsigned {
    kVoucherSound = 0,
    kTwoDates = 1u << 0,
    kAmountOutOfRange = 1u << 1,  // an amount or a total beyond the money range
    kOutOfBalance = 1u << 2,      // said only when the totals are within the range
    kTooManyLines = 1u << 3,
    kTwoDepartments = 1u << 4,
    kNumberOutOfRange = 1u << 5,
};

// Whether sno may number a voucher of department bumon: with one series any number from 1 that
// the journal's voucher number holds; per department a number of the department's block.
bool voucherNumberFits(qint64 sno, int bumon, int headPM1);

class VoucherCheck {
public:
    VoucherCheck(int headPM1, int maxGyou);

    // One line: its date, its amounts (nullopt: beyond the money range) and its department
    // (NULL reads as 0, as everywhere in the journal).
    void add(const QDate& date, const std::optional<db::Currency>& debit, const std::optional<db::Currency>& credit,
             int department);
    // A stored line.
    void add(const core::JournalLine& line);

    int lines() const { return lines_; }
    // The faults of the voucher as added so far under number sno of department bumon (a set of
    // VoucherFault bits; kVoucherSound when it is a voucher entry would store).
    unsigned faults(qint64 sno, int bumon) const;

private:
    int headPM1_;
    int maxGyou_;
    int lines_ = 0;
    std::set<QDate> dates_;
    std::set<int> departments_;
    db::Currency debit_, credit_;
    bool outOfRange_ = false;
};

}  // namespace pel::journal
