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
    // The first line in (FlgC, code, SNo) order whose FlgH is h; -1 when none.
    int byFlgH(int h) const;
    // The first line of the side (0 payment, 1 receipt) in (FlgC, code, SNo) order whose FlgH is h.
    int byFlgH(int h, int flgC) const;

private:
    int find(int flgC, const QString& code) const;
    std::vector<FundLine> lines_;
    QHash<QString, int> byCode_[2];
    QHash<int, int> byFlgH_;
    QHash<int, int> byFlgHSide_[2];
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

// The finding shown for a voucher whose fund side has no line to go to.
QString invalidVoucherMessage(int SNo, int Sub_No);

}  // namespace pel::engine
