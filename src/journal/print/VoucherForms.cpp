#include "journal/print/VoucherForms.h"

namespace pel::journal::print {

std::vector<PrintLine> thinApportioned(const std::vector<PrintLine>& lines)
{
    std::vector<PrintLine> out;
    out.reserve(lines.size());
    const PrintLine* prev = nullptr;
    for (const PrintLine& l : lines) {
        const bool repeat = prev && prev->SNo == l.SNo && prev->Sub_No == l.Sub_No && l.FlgT != 0;
        prev = &l;
        if (!repeat) out.push_back(l);
    }
    return out;
}

std::optional<int> lineKind(const PrintLine& l, const ChartKinds& chart, bool kindByAccounts)
{
    if (!kindByAccounts) return Furikae;
    // A side that names an account of the chart other than a fund account decides the kind; an
    // empty side (the other half of a compound voucher's line) holds no account, and so no fund
    // account either: it counts with the accounts that are not funds.
    auto notFund = [&chart](const QString& code) {
        if (code.trimmed().isEmpty()) return true;
        const auto it = chart.flgG.constFind(code);
        return it != chart.flgG.cend() && it.value() != 1;
    };
    std::optional<int> kind;
    if (notFund(l.Lcode)) kind = Shukkin;
    if (notFund(l.Rcode)) kind = kind ? Furikae : Nyukin;
    return kind;
}

namespace {
QString withoutBlanks(QString s)
{
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x3000));
    return s;
}
}  // namespace

std::vector<FormRow> buildForms(const std::vector<PrintLine>& lines, const FormOptions& o, const ChartKinds& chart,
                                const QHash<int, QString>& departmentName)
{
    const int n = o.perForm < 1 ? 1 : o.perForm;
    const bool fill = n != 20;
    std::vector<FormRow> rows;
    int form = 0;
    size_t i = 0;
    while (i < lines.size()) {
        const int sno = lines[i].SNo;
        size_t end = i;
        while (end < lines.size() && lines[end].SNo == sno) ++end;  // the voucher's lines
        while (i < end) {
            ++form;
            for (int r = 1; r <= n; ++r) {
                FormRow row;
                row.SNo1 = form;
                row.SNo2 = r;
                row.SNo = sno;
                if (i < end) {
                    const PrintLine& l = lines[i++];
                    row.line = l;
                    row.Bumonmei = l.FlgT == 0 ? QStringLiteral("自動按分")
                                                 : withoutBlanks(departmentName.value(l.FlgT));
                    row.FlgC = lineKind(l, chart, o.kindByAccounts);
                } else if (fill) {
                    row.filler = true;
                } else {
                    break;
                }
                rows.push_back(std::move(row));
            }
        }
    }
    return rows;
}

void settleVoucherKinds(std::vector<FormRow>& rows)
{
    std::optional<int> remembered;
    int voucher = 0;
    bool first = true;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (first || it->SNo != voucher) {
            first = false;
            voucher = it->SNo;
            remembered = it->FlgC;
            continue;
        }
        if (remembered && it->FlgC != remembered)
            it->FlgC = Furikae;
        else
            remembered = it->FlgC;
    }
}

QString formTitle(const std::optional<int>& flgC)
{
    if (!flgC) return QStringLiteral("仕 訳 伝 票");
    switch (*flgC) {
    case Shukkin: return QStringLiteral("出金伝票");
    case Nyukin: return QStringLiteral("入金伝票");
    default: return QStringLiteral("振替伝票");
    }
}

QString taxClassText(const QVariant& flgS)
{
    return flgS.isNull() ? QString() : flgS.toString().trimmed();
}

int pageNumberOf(int layout, int subNo)
{
    if (layout == 5) return subNo;
    const int per = layout == 2 ? 20 : 7;
    return (subNo - 1) / per + 1;
}

CircledKinds circledKinds(const std::vector<PrintLine>& lines, const ChartKinds& chart)
{
    // Where the voucher's fund accounts stand, over all its lines: only credited is a payment,
    // only debited a receipt, both or neither a transfer. An empty side names no account.
    auto fund = [&chart](const QString& code) {
        const auto it = chart.flgG.constFind(code);
        return !code.trimmed().isEmpty() && it != chart.flgG.cend() && it.value() == 1;
    };
    bool debited = false, credited = false;
    for (const PrintLine& l : lines) {
        debited = debited || fund(l.Lcode);
        credited = credited || fund(l.Rcode);
    }
    CircledKinds k;
    if (debited && !credited) k.nyukin = true;
    else if (credited && !debited) k.shukkin = true;
    else k.furikae = true;
    return k;
}

}  // namespace pel::journal::print
