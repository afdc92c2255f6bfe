// The forms of the voucher print: rows per form, filler rows, the voucher kind of each form, the
// thinning of apportioned lines.
#include "journal/print/VoucherForms.h"

#include <gtest/gtest.h>

using namespace pel::journal::print;
using pel::db::Currency;

namespace {

PrintLine line(int sno, int sub, const char* l, const char* r, int flgT = 1, qint64 amount = 100)
{
    PrintLine p;
    p.SNo = sno;
    p.Sub_No = sub;
    p.Lcode = QString::fromLatin1(l);
    p.Rcode = QString::fromLatin1(r);
    p.Lkingaku = p.Rkingaku = Currency::fromYen(amount);
    p.FlgT = flgT;
    return p;
}

std::vector<PrintLine> voucher(int sno, int count, const char* l = "51000", const char* r = "52000")
{
    std::vector<PrintLine> v;
    for (int i = 1; i <= count; ++i) v.push_back(line(sno, i, l, r));
    return v;
}

// Cash 01100 and deposits 01200 are fund accounts (FlgG 1); the rest are not (12000 equipment,
// 22000 a payable).
ChartKinds chart()
{
    ChartKinds c;
    c.flgG = {{"01100", 1}, {"01200", 1}, {"51000", 0}, {"52000", 0}, {"41000", 0}, {"12000", 0}, {"22000", 0}};
    return c;
}

// "form.row:SNo-Sub_No" for a line, "form.row:SNo*" for a filler.
QStringList layout(const std::vector<FormRow>& rows)
{
    QStringList out;
    for (const FormRow& r : rows)
        out << QStringLiteral("%1.%2:%3%4").arg(r.SNo1).arg(r.SNo2).arg(r.SNo).arg(
                   r.filler ? QStringLiteral("*") : QStringLiteral("-%1").arg(r.line.Sub_No));
    return out;
}

}  // namespace

TEST(WTBL8, FormsFillersAndBreaks)
{
    auto concat = [](std::vector<PrintLine> a, const std::vector<PrintLine>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<PrintLine> lines;
        int n;
        int forms;
        int rows;
        int fillers;
    } cases[] = {
        {"9 lines on 7", voucher(5, 9), 7, 2, 14, 5},
        {"7 lines on 7", voucher(5, 7), 7, 1, 7, 0},
        {"25 lines on 20", voucher(5, 25), 20, 2, 25, 0},
        {"two vouchers on 7", concat(voucher(5, 2), voucher(6, 3)), 7, 2, 14, 9},
        {"two vouchers on 20", concat(voucher(5, 2), voucher(6, 3)), 20, 2, 5, 0},
        {"one per form", concat(voucher(5, 2), voucher(6, 1)), 1, 3, 3, 0},
        {"nothing", {}, 7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = buildForms(c.lines, {c.n, false}, chart(), {});
        int forms = 0, fillers = 0;
        for (const FormRow& r : rows) {
            forms = std::max(forms, r.SNo1);
            fillers += r.filler;
        }
        EXPECT_EQ(forms, c.forms);
        EXPECT_EQ(int(rows.size()), c.rows);
        EXPECT_EQ(fillers, c.fillers);
    }
    EXPECT_EQ(layout(buildForms(voucher(5, 9), {7, false}, chart(), {})),
              QStringList({"1.1:5-1", "1.2:5-2", "1.3:5-3", "1.4:5-4", "1.5:5-5", "1.6:5-6", "1.7:5-7", "2.1:5-8",
                           "2.2:5-9", "2.3:5*", "2.4:5*", "2.5:5*", "2.6:5*", "2.7:5*"}));
    // The forms show the voucher number followed by 1 and by 2.
    EXPECT_EQ(pageNumberOf(0, 1), 1);
    EXPECT_EQ(pageNumberOf(0, 8), 2);
    EXPECT_EQ(pageNumberOf(2, 20), 1);
    EXPECT_EQ(pageNumberOf(2, 21), 2);
    EXPECT_EQ(pageNumberOf(5, 4), 4);
}

TEST(WTBL8, VoucherKindOfEachForm)
{
    struct Case {
        const char* name;
        std::vector<PrintLine> lines;
        bool byAccounts;
        QString title;
    } cases[] = {
        {"cash paid out", {line(1, 1, "51000", "01100")}, true, "出金伝票"},
        {"cash received", {line(1, 1, "01100", "41000")}, true, "入金伝票"},
        {"transfer", {line(1, 1, "51000", "52000")}, true, "振替伝票"},
        {"fund on both sides", {line(1, 1, "01100", "01200")}, true, "仕 訳 伝 票"},
        {"receipt then transfer", {line(1, 1, "01100", "41000"), line(1, 2, "51000", "52000")}, true, "振替伝票"},
        {"two payments", {line(1, 1, "51000", "01100"), line(1, 2, "52000", "01200")}, true, "出金伝票"},
        {"payment then both funds", {line(1, 1, "51000", "01100"), line(1, 2, "01100", "01200")}, true, "出金伝票"},
        {"cash received, credit side empty", {line(1, 1, "01100", "")}, true, "入金伝票"},
        {"a credit side only", {line(1, 1, "", "22000")}, true, "振替伝票"},
        {"none: cash received", {line(1, 1, "01100", "41000")}, false, "振替伝票"},
        {"none: fund on both sides", {line(1, 1, "01100", "01200")}, false, "振替伝票"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rows = buildForms(c.lines, {7, c.byAccounts}, chart(), {});
        settleVoucherKinds(rows);
        EXPECT_EQ(formTitle(rows.front().FlgC), c.title);
    }
    // なし: every form of a long voucher is a transfer voucher.
    auto rows = buildForms(voucher(3, 9, "01100", "41000"), {7, false}, chart(), {});
    settleVoucherKinds(rows);
    for (const FormRow& r : rows) {
        if (r.SNo2 == 1) {
            EXPECT_EQ(formTitle(r.FlgC), QStringLiteral("振替伝票"));
        }
    }
}

TEST(WTBL8, ApportionedLinesThinnedAndNamed)
{
    // A total department's journal: the department-0 line, then its shares on departments 1
    // and 2; an ordinary line of department 2.
    std::vector<PrintLine> lines = {line(9, 1, "51000", "52000", 0, 300), line(9, 1, "51000", "52000", 1, 100),
                                    line(9, 1, "51000", "52000", 2, 200), line(9, 2, "51000", "52000", 2, 50),
                                    line(10, 1, "51000", "52000", 1, 10), line(10, 1, "51000", "52000", 2, 20)};
    const auto thin = thinApportioned(lines);
    QStringList kept;
    for (const PrintLine& l : thin) kept << QStringLiteral("%1-%2/%3").arg(l.SNo).arg(l.Sub_No).arg(int(l.FlgT));
    EXPECT_EQ(kept, QStringList({"9-1/0", "9-2/2", "10-1/1"}));

    const QHash<int, QString> names{{1, QStringLiteral("高 等　学校")}, {2, QStringLiteral("中学校")}};
    const auto rows = buildForms(thin, {7, false}, chart(), names);
    EXPECT_EQ(rows[0].Bumonmei, QStringLiteral("自動按分"));
    EXPECT_EQ(rows[1].Bumonmei, QStringLiteral("中学校"));
    EXPECT_EQ(rows[7].Bumonmei, QStringLiteral("高等学校"));
    EXPECT_EQ(rows[7].SNo1, 2);  // voucher 10 starts its own form
}

TEST(WTBL8, CircledKindOfAVoucher)
{
    // One word circled per voucher, from where its fund accounts stand over all its lines: the
    // asset or liability side of the other account decides nothing, nor does a line without a
    // fund account or an empty side.
    const CircledKinds in{true, false, false}, out{false, true, false}, transfer{false, false, true};
    // A salary paid net of the withholding: 教員人件費 350,000 against cash 315,000, and a
    // second line with only the credit 預り金 35,000.
    PrintLine salary = line(1, 1, "51000", "01100", 1, 350000);
    salary.Rkingaku = Currency::fromYen(315000);
    const PrintLine withheld = line(1, 2, "", "22000", 1, 35000);
    struct Case {
        const char* name;
        std::vector<PrintLine> lines;
        CircledKinds want;
    } cases[] = {
        {"cash against income", {line(1, 1, "01100", "41000")}, in},
        {"cash against a payable", {line(1, 1, "01100", "22000")}, in},
        {"expense paid in cash", {line(1, 1, "51000", "01100")}, out},
        {"payable paid from the bank", {line(1, 1, "22000", "01200")}, out},
        {"equipment bought on credit", {line(1, 1, "12000", "22000")}, transfer},
        {"travel left payable", {line(1, 1, "51000", "22000")}, transfer},
        {"expense against income", {line(1, 1, "51000", "41000")}, transfer},
        {"cash moved to the bank", {line(1, 1, "01200", "01100")}, transfer},
        {"several receipts", {line(1, 1, "01100", "41000"), line(1, 2, "01200", "41000")}, in},
        {"a receipt, then a transfer", {line(1, 1, "01100", "41000"), line(1, 2, "51000", "52000")}, in},
        {"a transfer, then a payment", {line(1, 1, "51000", "52000"), line(1, 2, "51000", "01100")}, out},
        {"a salary net of the withholding", {salary, withheld}, out},
        {"the withholding line first", {withheld, salary}, out},
        {"a receipt and a payment", {line(1, 1, "01100", "41000"), line(1, 2, "51000", "01200")}, transfer},
        {"a debit side only, to cash", {line(1, 1, "01100", "")}, in},
    };
    for (const Case& c : cases) EXPECT_EQ(circledKinds(c.lines, chart()), c.want) << c.name;
}
