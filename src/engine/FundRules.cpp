#include "engine/FundRules.h"

#include "masters/chart/ChartFlags.h"

#include <algorithm>

namespace pel::engine {

using pel::db::Currency;

namespace {

namespace chart = pel::chart;
namespace fundcode = pel::chart::fundcode;
namespace fundlink = pel::chart::fundlink;
namespace role = pel::chart::role;

enum class Side { None, Payment, Receipt };

// A link number (above 20) of the range the rules treat as linking an account to fund lines by
// FlgH: up to 79 for the choice of the side, up to 80 for the search of the line.
bool linkedBetween(int h, bool upToInclusive80)
{
    return h > fundlink::LinkThreshold && (upToInclusive80 ? h <= 80 : h < 80);
}

}  // namespace

FundLines::FundLines(std::vector<FundLine> lines) : lines_(std::move(lines))
{
    std::vector<int> order(lines_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const FundLine& x = lines_[std::size_t(a)];
        const FundLine& y = lines_[std::size_t(b)];
        if (x.FlgC != y.FlgC) return x.FlgC < y.FlgC;
        if (x.code != y.code) return x.code.toUtf8() < y.code.toUtf8();
        return x.SNo < y.SNo;
    });
    // The first line of each key in (FlgC, code, SNo) order is the one the look-ups find.
    for (int i : order) {
        const FundLine& l = lines_[std::size_t(i)];
        if ((l.FlgC == 0 || l.FlgC == 1) && !byCode_[l.FlgC].contains(l.code))
            byCode_[l.FlgC].insert(l.code, i);
        if (!byFlgH_.contains(l.FlgH)) byFlgH_.insert(l.FlgH, i);
        if ((l.FlgC == 0 || l.FlgC == 1) && !byFlgHSide_[l.FlgC].contains(l.FlgH))
            byFlgHSide_[l.FlgC].insert(l.FlgH, i);
    }
    closingReceivable_ = receipt(fundcode::ClosingReceivable);
    openingAdvance_ = receipt(fundcode::OpeningAdvance);
    closingPayable_ = payment(fundcode::ClosingPayable);
    closingNotes_ = payment(fundcode::ClosingNotes);
    openingPrepaid_ = payment(fundcode::OpeningPrepaid);
}

FundCodeLines FundLines::linesOf(const QString& code) const
{
    FundCodeLines f;
    // Also for an empty code: a side whose link number forces it looks for the line of its code,
    // and a line may carry none.
    f.hasCode = !code.isEmpty();
    f.payment = payment(code);
    f.receipt = receipt(code);
    return f;
}

int FundLines::find(int flgC, const QString& code) const
{
    return byCode_[flgC].value(code, -1);
}

int FundLines::byFlgH(int h) const
{
    return byFlgH_.value(h, -1);
}

int FundLines::byFlgH(int h, int flgC) const
{
    return byFlgHSide_[flgC].value(h, -1);
}

FundRoute routeFundLine(const FundAccount& dr, const FundAccount& cr, Currency L, Currency R,
                        const FundLines& lines)
{
    return routeFundLine(dr, lines.linesOf(dr.code), cr, lines.linesOf(cr.code), L, R, lines);
}

FundRoute routeFundLine(const FundAccount& dr, const FundCodeLines& drLines, const FundAccount& cr,
                        const FundCodeLines& crLines, Currency L, Currency R, const FundLines& lines)
{
    FundRoute route;
    const int GL = dr.present ? dr.FlgG : 0, GR = cr.present ? cr.FlgG : 0;
    const int HL = dr.present ? dr.FlgH : 0, HR = cr.present ? cr.FlgH : 0;
    const int BL = dr.present ? dr.FlgB : 0, BR = cr.present ? cr.FlgB : 0;
    const int CL = dr.present ? dr.FlgC : 0, CR = cr.present ? cr.FlgC : 0;

    // 1. The fund side of each account: the debit looks for a payment line first, the credit
    //    for a receipt line first.
    Side ds = Side::None, cs = Side::None;
    if (drLines.hasCode) {
        if (drLines.payment >= 0) ds = Side::Payment;
        else if (drLines.receipt >= 0) ds = Side::Receipt;
    }
    if (crLines.hasCode) {
        if (crLines.receipt >= 0) cs = Side::Receipt;
        else if (crLines.payment >= 0) cs = Side::Payment;
    }

    // 2. A fund line moves money: unequal sides or a fund account on either side; some link
    //    numbers force a side and make it one.
    bool fund = L != R || GL == role::FundAccount || GR == role::FundAccount;
    if (HL == fundlink::Receivable || HL == fundlink::Advance) {
        ds = Side::Receipt;
        fund = true;
    }
    if (HR == fundlink::Payable || HR == fundlink::NotesPayable || HR == fundlink::Prepaid) {
        cs = Side::Payment;
        fund = true;
    }

    // 3. Both accounts in the same fund group: a transfer within the funds.
    if (HL > 0 && HL == HR) return route;
    // 4. An equal-amount line with a side that neither has a role nor feeds a line.
    if (!fund && ((GL == 0 && ds == Side::None) || (GR == 0 && cs == Side::None))) return route;

    auto debitTarget = [&](bool searchByFlgH) {
        FundTarget t;
        if (ds == Side::Payment) {
            t.line = drLines.payment;
            if (t.line < 0 && searchByFlgH && linkedBetween(HL, true))
                t.line = CL == 1 ? lines.byFlgH(HL) : lines.byFlgH(HL, chart::PaymentLine);
        } else if (ds == Side::Receipt) {
            if (HL == fundlink::Receivable) t.line = lines.closingReceivable();
            else if (HL == fundlink::Advance && GR != role::FundAccount)
                t.line = lines.openingAdvance();
            if (t.line < 0) t.line = drLines.receipt;
        } else {
            return t;
        }
        t.missing = t.line < 0;
        return t;
    };
    auto creditTarget = [&](bool searchByFlgH) {
        FundTarget t;
        if (cs == Side::Receipt) {
            t.line = crLines.receipt;
            if (t.line < 0 && searchByFlgH && linkedBetween(HR, true))
                t.line = CR == 0 ? lines.byFlgH(HR) : lines.byFlgH(HR, chart::ReceiptLine);
        } else if (cs == Side::Payment) {
            if (HR == fundlink::Payable) t.line = lines.closingPayable();
            else if (HR == fundlink::NotesPayable) t.line = lines.closingNotes();
            else if (HR == fundlink::Prepaid) t.line = lines.openingPrepaid();
            if (t.line < 0) t.line = crLines.payment;
        } else {
            return t;
        }
        t.missing = t.line < 0;
        return t;
    };

    // 6. A revenue or expenditure account with fund sides on both accounts. Against a
    //    balance-sheet account an equal-amount line without a fund account moves no money,
    //    whichever side the activity account is on: the gain of a sale moved off the asset
    //    ("車両 / 設備売却差額") is no second receipt and no purchase.
    const int activity = chart::StatementIncomeExpenditure, sheet = chart::StatementBalanceSheet;
    if ((BL == activity || BR == activity) && ds != Side::None && cs != Side::None) {
        if (!fund && ((BL == activity && BR == sheet) || (BL == sheet && BR == activity))) return route;
        route.debit = debitTarget(false);
        route.credit = creditTarget(false);
        return route;
    }

    // 7. Link numbers make the sides; only a fund line is posted.
    if (linkedBetween(HL, false)) ds = Side::Payment;
    if (!fund) return route;
    route.debit = debitTarget(true);
    if (linkedBetween(HR, false)) cs = Side::Receipt;
    route.credit = creditTarget(true);
    return route;
}

QString invalidVoucherMessage(int SNo, int Sub_No)
{
    return QStringLiteral("伝票番号") + QString::number(SNo) + QStringLiteral("枝番")
           + QString::number(Sub_No)
           + QStringLiteral("には不正な伝票が含まれていますので、資金収支の集計がうまくできません。");
}

}  // namespace pel::engine
