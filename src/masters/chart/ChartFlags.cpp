/*
 * Turns raw flag values into numbers or text and classifies levels, statement kinds and codes;
 * each function depends only on its arguments.
 */
#include "masters/chart/ChartFlags.h"

namespace pel::chart {

std::optional<int> flagOrNull(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (ok) return n;
    // A flag stored as text ("1", " 2") reads as its number; anything else as 0.
    const int t = v.toString().trimmed().toInt(&ok);
    if (ok) return t;
    // Blank text, such as an empty cell, counts as NULL; only non-blank text that is not a number,
    // such as "x", falls through to 0.
    if (v.toString().trimmed().isEmpty()) return std::nullopt;
    return 0;
}

// NULL and blank both read as 0 here.
int flagValue(const QVariant& v) { return flagOrNull(v).value_or(0); }

QString flagText(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return QString();
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // A number stored as 3.0 gives "3", and text that is not a number is kept trimmed.
    return ok ? QString::number(n) : v.toString().trimmed();
}

int compareFlagText(const QString& a, const QString& b)
{
    // An ordinal, case-sensitive comparison, so "10" sorts before "3".
    return a.compare(b, Qt::CaseSensitive);
}

bool hasLevel(const QVariant& flgA) { return !flgA.isNull() && flgA.isValid(); }

bool isPostingLevel(int level) { return level == LevelPosting; }

bool totalBeforeMembers(int level) { return level >= LevelMiddleTotal && level <= LevelMajorTotal; }

bool totalAfterMembers(int level) {
    return (level >= LevelBlockTotal && level <= LevelTotal8) || level == LevelRunningTotal;
}

bool isTotalLevel(int level) { return totalBeforeMembers(level) || totalAfterMembers(level); }

bool isHeadingLevel(int level) {
    return level == LevelSubsectionHeading || level == LevelSectionHeading;
}

bool isDifferenceLevel(int level) { return level >= LevelTotal6 && level <= LevelTotal8; }

bool isActivityKind(int kind) {
    return kind == StatementIncomeExpenditure || kind == StatementSection3 ||
           kind == StatementSection4 || kind == StatementSection6;
}

bool isAccountCode(const QString& code) {
    // "10000" passes, while "01234", "1234" and "1000A" fail.
    if (code.size() != 5 || code.at(0) == QLatin1Char('0')) return false;
    for (const QChar c : code)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString accountCodeMessage() {
    return QStringLiteral("科目コードは先頭が0でない5桁の数字で入力してください。");
}

bool isSpecialFundCode(const QString& code) {
    return code == fundcode::ClosingFunds || code == fundcode::OpeningFunds ||
           code == fundcode::ClosingReceivable || code == fundcode::OpeningAdvance ||
           code == fundcode::ClosingPayable || code == fundcode::ClosingNotes ||
           code == fundcode::OpeningPrepaid;
}

}  // namespace pel::chart
