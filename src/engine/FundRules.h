#pragma once
// Which lines of the fund receipts and payments statement (kamoku2) a voucher line feeds, and
// with which side. The rules look only at the flags of the two accounts, the two amounts and the
// fund lines; where the amounts then go (period columns, opening figure, a department column of
// a breakdown) is the caller's business.
#include "platform/db/Currency.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace pel::engine {

// One side's account as the fund rules see it. An account that is not in the chart has no flags:
// present is false and every flag counts as empty.
struct FundAccount {
    bool present = false;
    QString code;      // the voucher side's code (may be empty)
    int FlgB = 0;      // NULL counts as 0
    int FlgC = 0;
    int FlgG = 0;      // 0: no role (empty or 0)
    int FlgH = 0;
};

// The fund rules' view of an account row of any chart table that carries FlgB, FlgC, FlgG and
// FlgH; nullptr when the side's code is not in the chart.
template <typename Row>
FundAccount fundAccountOf(const Row* r, const QString& code)
{
    FundAccount f;
    f.code = code;
    if (!r) return f;
    f.present = true;
    f.FlgB = r->FlgB;
    f.FlgC = r->FlgC;
    f.FlgG = r->FlgG;
    f.FlgH = r->FlgH;
    return f;
}

// The fund lines carrying one side's code, found once per account (positions in
// FundLines::lines(), -1 when none) so that routing a voucher line looks nothing up by text.
struct FundCodeLines {
    bool hasCode = false;  // the side's code is not empty
    int payment = -1;      // the payment line carrying the code (an empty code too)
    int receipt = -1;      // the receipt line carrying the code (an empty code too)
};

// One fund line as the rules need it.
struct FundLine {
    int SNo = 0;
    QString code;
    int FlgC = 0;  // 0 payment line, 1 receipt line
    int FlgH = 0;
};

// The fund lines with the look-ups the rules make, built once.
class FundLines {
public:
    FundLines() = default;
    // lines in any order; positions in this vector are what the look-ups return.
    explicit FundLines(std::vector<FundLine> lines);

    const std::vector<FundLine>& lines() const { return lines_; }
    // The payment (FlgC 0) or receipt (FlgC 1) line carrying the code: the first in (FlgC, code,
    // SNo) order; -1 when none.
    int payment(const QString& code) const { return find(0, code); }
    int receipt(const QString& code) const { return find(1, code); }
    // Both of the above for a side's code, for routing many lines of one account.
    FundCodeLines linesOf(const QString& code) const;
    // The first line in (FlgC, code, SNo) order whose FlgH is h; -1 when none.
    int byFlgH(int h) const;
    // The lines of the fixed codes the rules name (found once when the lines are read).
    int closingReceivable() const { return closingReceivable_; }
    int openingAdvance() const { return openingAdvance_; }
    int closingPayable() const { return closingPayable_; }
    int closingNotes() const { return closingNotes_; }
    int openingPrepaid() const { return openingPrepaid_; }
    // The first line of the side (0 payment, 1 receipt) in (FlgC, code, SNo) order whose FlgH is h.
    int byFlgH(int h, int flgC) const;

private:
    int find(int flgC, const QString& code) const;
    std::vector<FundLine> lines_;
    QHash<QString, int> byCode_[2];
    QHash<int, int> byFlgH_;
    QHash<int, int> byFlgHSide_[2];
    int closingReceivable_ = -1, openingAdvance_ = -1, closingPayable_ = -1, closingNotes_ = -1, openingPrepaid_ = -1;
};

// Where one side goes: a fund line (index into FundLines::lines()), or nowhere; missing is set
// when the side should feed a line but none was found (the voucher is then reported).
struct FundTarget {
    int line = -1;
    bool missing = false;
    bool posted() const { return line >= 0; }
};

struct FundRoute {
    FundTarget debit;
    FundTarget credit;
    bool anyMissing() const { return debit.missing || credit.missing; }
};

// The route of one counted voucher line (debit account dr with amount L, credit account cr with
// amount R). Both targets unposted: the line leaves the fund statement alone.
FundRoute routeFundLine(const FundAccount& dr, const FundAccount& cr, pel::db::Currency L,
                        pel::db::Currency R, const FundLines& lines);
// The same with the lines of the two codes found beforehand (FundLines::linesOf): the form the
// posting passes use once per journal line; the code texts of dr and cr are not read.
FundRoute routeFundLine(const FundAccount& dr, const FundCodeLines& drLines, const FundAccount& cr,
                        const FundCodeLines& crLines, pel::db::Currency L, pel::db::Currency R,
                        const FundLines& lines);

// The finding shown for a voucher whose fund side has no line to go to.
QString invalidVoucherMessage(int SNo, int Sub_No);

}  // namespace pel::engine
