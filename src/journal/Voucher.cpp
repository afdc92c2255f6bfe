#include "journal/Voucher.h"

#include "platform/db/Database.h"

#include <QRegularExpression>

namespace pel::journal {

using db::Currency;
using db::Database;

void VoucherState::clearLines(int sno, int maxGyou)
{
    const int n = std::min(maxGyou, kMaxLines);
    for (int k = 1; k <= n; ++k) {
        TDenpyou3 empty;
        empty.SNo = sno;
        empty.SuB_No = k;
        empty.hizuke = DenpyoLines[k].hizuke;
        DenpyoLines[k] = empty;
    }
}

std::optional<VoucherBlock> voucherBlock(int bumon)
{
    if (bumon == DeptAutoApportion) return VoucherBlock{AnbunDenpyoBase + 1, 999999};
    // From code 99 on a block would overlap department 0's numbers from 990000.
    if (bumon < 0 || bumon * BumonDenpyoBase >= AnbunDenpyoBase) return std::nullopt;
    return VoucherBlock{bumon * BumonDenpyoBase + 1, bumon * BumonDenpyoBase + BumonDenpyoBase - 1};
}

int lastDenpyoNo(Database& aaa, int bumon, int headPM1)
{
    if (headPM1 != 1) return int(aaa.scalar(QStringLiteral("SELECT MAX(SNo) FROM denpyou1")).toLongLong());
    // MAX with an equality on FlgT is one seek in the index (FlgT, SNo). Lines of department 0
    // may also carry a NULL department, which counts as 0.
    qint64 last = aaa.scalar(QStringLiteral("SELECT MAX(SNo) FROM denpyou1 WHERE FlgT = ?"), {bumon})
                      .toLongLong();
    if (bumon == DeptAutoApportion)
        last = std::max(last, aaa.scalar(QStringLiteral("SELECT MAX(SNo) FROM denpyou1 WHERE FlgT IS NULL"))
                                  .toLongLong());
    return int(last);
}

int NextDenpyoNo(Database& aaa, int bumon, int headPM1)
{
    int n = lastDenpyoNo(aaa, bumon, headPM1) + 1;
    if (headPM1 == 1 && n < BumonDenpyoBase)
        n = (bumon == DeptAutoApportion ? AnbunDenpyoBase : bumon * BumonDenpyoBase) + n;
    return n;
}

bool fitsVoucherBlock(int n, int bumon, int headPM1)
{
    if (headPM1 != 1) return n > 0;
    const auto block = voucherBlock(bumon);
    return block && n >= block->first && n <= block->last;
}

std::vector<int> voucherList(Database& aaa, int bumon, int headPM1)
{
    std::vector<int> out;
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
    if (sno > AnbunDenpyoBase) return DeptAutoApportion;
    return std::nullopt;
}

VoucherTotals voucherTotals(const std::vector<TDenpyou3>& lines)
{
    // Digits the currency cannot hold are an amount out of range, not text that counts 0.
    static const QRegularExpression number(QStringLiteral("^[-+]?\\d+(\\.\\d*)?$"));
    auto amount = [](const QString& text) {
        bool ok = false;
        const Currency c = Currency::fromString(text, &ok);
        if (!ok && number.match(text.trimmed().remove(QLatin1Char(','))).hasMatch()) throw db::MoneyOverflow();
        return c;
    };
    VoucherTotals t;
    try {
        for (const TDenpyou3& l : lines) {
            t.debit += amount(l.Lkingaku);
            t.credit += amount(l.Rkingaku);
        }
        (void)t.difference();
    } catch (const db::MoneyOverflow&) {
        return VoucherTotals{{}, {}, true};
    }
    return t;
}

}  // namespace pel::journal
