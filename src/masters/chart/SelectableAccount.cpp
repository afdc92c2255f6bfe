#include "masters/chart/SelectableAccount.h"

#include "platform/db/Dataset.h"

namespace pel::masters::chart {

namespace {

int flagOf(db::Dataset& ds, const char* name) {
    db::Field* f = ds.findField(QString::fromLatin1(name));
    return f ? f->asInteger() : 0;
}

}  // namespace

bool SelectableAccount(const AccountFlags& f) {
    if (f.FlgA != 0) return false;
    switch (f.FlgG) {
    case 110: case 112: case 119: case 120: case 31: case 41:
        return false;
    default:
        break;
    }
    if (f.FlgH == 130) return false;
    // Special postings of the balance sheet are entered through their own steps, never picked.
    if (f.FlgB == 1 && f.FlgG >= 901 && f.FlgG <= 919) return false;
    return true;
}

bool SelectableAccount(db::Dataset& kamoku) { return SelectableAccount(accountFlags(kamoku)); }

bool SelectableFundLine(int FlgA, const QString& code) {
    return FlgA == 0 && code != QLatin1String("#0020") && code != QLatin1String("#1020");
}

bool SelectableFundLine(db::Dataset& kamoku2) {
    db::Field* code = kamoku2.findField(QStringLiteral("code"));
    return SelectableFundLine(flagOf(kamoku2, "FlgA"), code ? code->asString() : QString());
}

RowInk accountRowInk(bool selectable, int FlgD) {
    if (!selectable) return RowInk::Refused;
    return FlgD == 1 ? RowInk::HasSubAccounts : RowInk::Normal;
}

QColor inkColor(RowInk ink) {
    switch (ink) {
    case RowInk::Refused: return QColor(Qt::blue);
    case RowInk::HasSubAccounts: return QColor(Qt::red);
    case RowInk::Normal: break;
    }
    return {};
}

AccountFlags accountFlags(db::Dataset& ds) {
    AccountFlags f;
    f.FlgA = flagOf(ds, "FlgA");
    f.FlgB = flagOf(ds, "FlgB");
    f.FlgD = flagOf(ds, "FlgD");
    f.FlgG = flagOf(ds, "FlgG");
    f.FlgH = flagOf(ds, "FlgH");
    return f;
}

}  // namespace pel::masters::chart
