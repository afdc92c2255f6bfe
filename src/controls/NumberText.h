#pragma once
// Numbers as the entry fields and grids type and show them. Amounts are handled as decimal text throughout, so
// a typed 0.1 or 123456789012.3456 shows exactly as typed, never as a binary approximation.
#include <QString>

namespace pel::controls {

// The number in a typed text (the text layer's NumStr), invalid for a text that holds a decimal
// point but no digit at all (".", "-.") and so is no number.
struct Decimal;
Decimal typedNumber(const QString& text);

// A decimal number split into its parts; `valid` is false for a text without any digit.
struct Decimal {
    bool valid = false;
    bool negative = false;
    QString intDigits;   // without leading zeros; empty for 0
    QString fracDigits;  // without trailing zeros
    // Parses "-123.45", "5.", ".5" (what NumStr leaves); anything else is not valid.
    static Decimal parse(const QString& plain);
    bool isZero() const { return intDigits.isEmpty() && fracDigits.isEmpty(); }
    // Rounded half away from zero to `places` decimals.
    Decimal rounded(int places) const;
    // Plain form: "-12.3", "0", "1234567.5".
    QString plain() const;
    double toDouble() const;
    // |value| > limit, for a whole-number limit.
    bool absExceeds(qint64 limit) const;
    // The value as integer units of 10^-scale for exact formatting (scale at most 18 digits in
    // all); false when it does not fit.
    bool toUnits(qint64* units, int* scale) const;
};

// Formats a decimal exactly by a display pattern ("#,##0.####", "#,#", sections "pos;neg;zero").
QString formatDecimal(const Decimal& value, const QString& pattern);

// The number format of amount fields.
inline const QString kAmountFormat = QStringLiteral("###,###,###,###,##0.####");

}  // namespace pel::controls
