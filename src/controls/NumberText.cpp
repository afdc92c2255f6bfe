/*
 * Keeps a decimal number as a sign plus two digit strings, so that no value passes through binary
 * floating point until formatting needs it. parse normalises the text: leading zeros off, trailing
 * fraction zeros off, no negative zero. rounded works digit by digit on that string, and
 * absExceeds compares digit strings. toUnits turns the digits into one integer and a scale for
 * exact formatting. formatDecimal uses that path and falls back to a double only past 18 digits.
 */
#include "controls/NumberText.h"

#include "platform/text/Format.h"
#include "platform/text/LibUtil.h"

namespace pel::controls {
namespace {

QString stripLeadingZeros(const QString& s) {
    int i = 0;
    while (i < s.size() && s[i] == u'0') ++i;
    return s.mid(i);
}

QString stripTrailingZeros(const QString& s) {
    int n = s.size();
    while (n > 0 && s[n - 1] == u'0') --n;
    return s.left(n);
}

// Adds one to a string of decimal digits ("999" -> "1000").
QString incrementDigits(const QString& digits) {
    QString r = digits;
    int i = r.size() - 1;
    while (i >= 0) {
        if (r[i] == u'9') {
            r[i] = u'0';
            --i;
        } else {
            r[i] = QChar(r[i].unicode() + 1);
            return r;
        }
    }
    // A carry through every digit lengthens the number: "999" becomes "000" and then "1000".
    return QStringLiteral("1") + r;
}

}  // namespace

Decimal typedNumber(const QString& text) {
    // The converted text only feeds the digit check; NumStr still receives the original text.
    const QString t = text::ZenkakuToSpace(text);
    bool digit = false;
    for (QChar ch : t) digit = digit || (ch >= u'0' && ch <= u'9');
    // "." has a point but no digit and is refused; everything else is whatever parse makes of
    // NumStr's result.
    if (!digit && t.contains(u'.')) return Decimal();
    return Decimal::parse(text::NumStr(text));
}

Decimal Decimal::parse(const QString& plain) {
    Decimal d;
    QString s = plain.trimmed();
    if (s.startsWith(u'-')) {
        d.negative = true;
        s.remove(0, 1);
    }
    const int dot = s.indexOf(u'.');
    QString in = dot < 0 ? s : s.left(dot);
    QString fr = dot < 0 ? QString() : s.mid(dot + 1);
    // "" or a lone "-" has no digits and stays invalid.
    if (in.isEmpty() && fr.isEmpty()) return d;
    for (QChar c : in + fr)
        if (c < u'0' || c > u'9') return d;
    d.valid = true;
    d.intDigits = stripLeadingZeros(in);
    d.fracDigits = stripTrailingZeros(fr);
    // "-0.00" parses as plain 0, so no negative zero is shown.
    if (d.isZero()) d.negative = false;
    return d;
}

Decimal Decimal::rounded(int places) const {
    if (!valid || fracDigits.size() <= places) return *this;
    Decimal r = *this;
    // The digit just past `places` decides. For 2.345 to 2 places, '5' rounds up: "234" becomes
    // "235", split after 1 digit gives 2.35. The sign is kept, so halves round away from zero.
    const bool up = fracDigits[places] >= u'5';
    QString digits = intDigits + fracDigits.left(places);
    // 0.7 to 0 places has no digits left, so it rounds "0" up to "1".
    if (up) digits = incrementDigits(digits.isEmpty() ? QStringLiteral("0") : digits);
    // A carry can add an integer digit: 9.99 to 1 place makes "99" into "100", giving 10.0, which
    // is stored as 10.
    const int intLen = digits.size() - places;
    r.intDigits = stripLeadingZeros(digits.left(intLen));
    r.fracDigits = stripTrailingZeros(digits.mid(intLen));
    if (r.isZero()) r.negative = false;
    return r;
}

QString Decimal::plain() const {
    QString r = intDigits.isEmpty() ? QStringLiteral("0") : intDigits;
    if (!fracDigits.isEmpty()) r += u'.' + fracDigits;
    if (negative) r.prepend(u'-');
    return r;
}

double Decimal::toDouble() const { return plain().toDouble(); }

bool Decimal::absExceeds(qint64 limit) const {
    const QString l = QString::number(limit);
    // Without leading zeros, a longer digit string is larger, and equal lengths compare as text.
    // 1000.5 against 1000 has equal integer digits but a fraction, so it exceeds.
    if (intDigits.size() != l.size()) return intDigits.size() > l.size();
    if (intDigits != l) return intDigits > l;
    return !fracDigits.isEmpty();
}

bool Decimal::toUnits(qint64* units, int* scale) const {
    // 18 digits always fit a qint64.
    if (!valid || intDigits.size() + fracDigits.size() > 18) return false;
    bool ok = false;
    // -12.34 gives units -1234 with scale 2; zero gives 0 units.
    const qint64 u = (intDigits + fracDigits).isEmpty() ? 0 : (intDigits + fracDigits).toLongLong(&ok);
    if (!ok && !(intDigits + fracDigits).isEmpty()) return false;
    *units = negative ? -u : u;
    *scale = static_cast<int>(fracDigits.size());
    return true;
}

QString formatDecimal(const Decimal& value, const QString& pattern) {
    qint64 units = 0;
    int scale = 0;
    // Past 18 digits the double is used, and the last digits may no longer be exact.
    if (value.toUnits(&units, &scale)) return text::FormatFloatScaled(pattern, units, scale);
    return text::FormatFloat(pattern, value.toDouble());
}

}  // namespace pel::controls
