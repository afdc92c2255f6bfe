/*
 * Decides from a chart row's code and flags whether a picker may offer the row, and which ink the
 * picker draws it in. The dataset overloads turn the current row into a ChartRow through
 * currentChartRow, which reads each field by name via selectionRow. They then apply the same
 * rules, so a grid row and a plain ChartRow are judged alike.
 */
#include "masters/chart/SelectableAccount.h"

#include "platform/db/Dataset.h"

namespace pel::chart {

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
    // Both bounds count: FlgG 905 on a balance-sheet account is refused, while the same 905 on an
    // account of another statement passes this test.
    if (a.flgB == StatementBalanceSheet && a.flgG >= specialFirst && a.flgG <= specialLast) return false;
    return true;
}

bool SelectableAccount(db::Dataset& kamoku) { return SelectableAccount(currentChartRow(kamoku)); }

bool SelectableFundLine(const ChartRow& line) {
    return line.isPosting() && line.code != fundcode::ClosingFunds && line.code != fundcode::OpeningFunds;
}

bool SelectableFundLine(db::Dataset& kamoku2) { return SelectableFundLine(currentChartRow(kamoku2)); }

// A refused row is drawn blue even when it has sub-accounts; red only marks a selectable row with
// FlgD 1.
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

ChartRow selectionRow(const std::function<QVariant(const QString& field)>& value) {
    ChartRow r;
    r.code = value(QStringLiteral("code")).toString();
    r.flgA = flagOrNull(value(QStringLiteral("FlgA")));
    r.flgB = flagValue(value(QStringLiteral("FlgB")));
    r.flgD = flagValue(value(QStringLiteral("FlgD")));
    r.flgG = flagValue(value(QStringLiteral("FlgG")));
    r.flgH = flagValue(value(QStringLiteral("FlgH")));
    return r;
}

ChartRow currentChartRow(db::Dataset& ds) {
    return selectionRow([&ds](const QString& name) {
        db::Field* f = ds.findField(name);
        return f ? f->value() : QVariant();
    });
}

}  // namespace pel::chart
