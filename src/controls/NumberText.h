#pragma once
// Numbers as the entry fields and grids type and show them: the number hidden in a typed text,
// and a display pattern of the "#,##0.##" kind. Amounts are handled as decimal text throughout, so
// a typed 0.1 or 123456789012.3456 shows exactly as typed, never as a binary approximation.
#include <QString>

namespace pel::controls {

// The number in a typed text: full-width characters do not count (they turn into blanks); the
// result is negative when a "-" stands anywhere; then every digit and the first "." in order.
// An empty result or a lone "-" gives "0". The result may still be no number (".", "-.").
QString NumStr(const QString& text);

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
};

// Formats a decimal by a display pattern of "#", "0", ",", "." and literal text, with up to three
// sections "positive;negative;zero" as the desktop formats have them: "#,##0.####" shows
// 1234567.5 as 1,234,567.5, "#,#" shows 0 as an empty text. Rounds half away from zero to the
// pattern's places.
QString formatDecimal(const Decimal& value, const QString& pattern);

// The number format of amount fields.
inline const QString kAmountFormat = QStringLiteral("###,###,###,###,##0.####");

}  // namespace pel::controls
