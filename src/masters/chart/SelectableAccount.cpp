#include "masters/chart/SelectableAccount.h"

#include "platform/db/Dataset.h"

namespace pel::chart {

namespace {

QVariant valueOf(db::Dataset& ds, const char* name) {
    db::Field* f = ds.findField(QString::fromUtf8(name));
    return f ? f->value() : QVariant();
}

}  // namespace

bool SelectableAccount(const ChartRow& a) {
    if (!a.isPosting()) return false;
    switch (a.flgG) {
    case role::CarryBalanceSheet:
    case role::CarryPreviousYear:
    case role::CarryFooter119:
    case role::CarryOld120:
    case role::PairTarget31:
    case role::PairTarget41:
        return false;
    default:
        break;
    }
    if (a.flgH == fundlink::NotPicked) return false;
    // Special postings of the balance sheet are made by their own steps, never picked.
    constexpr int specialFirst = 901, specialLast = 919;
    if (a.flgB == StatementBalanceSheet && a.flgG >= specialFirst && a.flgG <= specialLast) return false;
    return true;
}

bool SelectableAccount(db::Dataset& kamoku) { return SelectableAccount(currentChartRow(kamoku)); }

bool SelectableFundLine(const ChartRow& line) {
    return line.isPosting() && line.code != fundcode::ClosingFunds && line.code != fundcode::OpeningFunds;
}

bool SelectableFundLine(db::Dataset& kamoku2) { return SelectableFundLine(currentChartRow(kamoku2)); }

RowInk accountRowInk(bool selectable, int flgD) {
    if (!selectable) return RowInk::Refused;
    return flgD == 1 ? RowInk::HasSubAccounts : RowInk::Normal;
}

QColor inkColor(RowInk ink) {
    switch (ink) {
    case RowInk::Refused: return QColor(Qt::blue);
    case RowInk::HasSubAccounts: return QColor(Qt::red);
    case RowInk::Normal: break;
    }
    return {};
}

ChartRow currentChartRow(db::Dataset& ds) {
    ChartRow r;
    r.code = valueOf(ds, "code").toString();
    r.name = valueOf(ds, "科目名").toString();
    r.flgA = flagOrNull(valueOf(ds, "FlgA"));
    r.flgB = flagValue(valueOf(ds, "FlgB"));
    r.flgC = flagValue(valueOf(ds, "FlgC"));
    r.flgD = flagValue(valueOf(ds, "FlgD"));
    r.flgE = flagValue(valueOf(ds, "FlgE"));
    r.flgG = flagValue(valueOf(ds, "FlgG"));
    r.flgH = flagValue(valueOf(ds, "FlgH"));
    return r;
}

}  // namespace pel::chart
