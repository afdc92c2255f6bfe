/*
 * Formats numbers and dates as text, following the pattern rules set out in the header. Every
 * number is first turned into a Dec (a sign, a decimal digit string and a point position), so
 * rounding and digit placement act on exact decimal digits. FormatFloat picks a pattern section,
 * parses it into tokens and lays the rounded digits into them. Format parses %-directives and
 * reuses the same fixed, scientific and general helpers. Dates go through formatInto, which walks
 * the pattern one run of letters at a time and recurses for the composite tokens.
 */
#include "platform/text/Format.h"

#include "platform/text/Era.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace pel::text {

QString ShortDateFormat() { return QStringLiteral("yyyy/mm/dd"); }
QString LongDateFormat() { return QStringLiteral("yyyy'年'm'月'd'日'"); }

namespace {

// A number as its decimal digits: value = 0.d1d2d3… × 10^point, digits without leading or
// trailing zeros; no digits at all is zero.
struct Dec {
    bool neg = false;
    bool nan = false;
    bool inf = false;
    std::string dg;
    int point = 0;

    // NaN and infinities also have no digits, so they are excluded explicitly.
    bool zero() const { return !nan && !inf && dg.empty(); }

    // Stripping leading zeros moves the point left by the same count, so the value is kept: "0012"
    // with point 4 becomes "12" with point 2. Trailing zeros can be dropped without any shift.
    void normalise() {
        size_t lead = 0;
        while (lead < dg.size() && dg[lead] == '0') ++lead;
        dg.erase(0, lead);
        point -= static_cast<int>(lead);
        while (!dg.empty() && dg.back() == '0') dg.pop_back();
        // An all-zero value is reset to point 0 and a positive sign. The formatters rely on this
        // so that "-0" never prints.
        if (dg.empty()) {
            point = 0;
            neg = false;
        }
    }

    // Digit at position k after the decimal point (k < 0: before it; -1 is the units digit).
    char digitAt(int k) const {
        // Example: dg "12345" with point 2 is 12.345. Here k = -1 reads '2' and k = 0 reads '3';
        // places outside the stored digits are implicit zeros.
        const int idx = point + k;
        return idx >= 0 && idx < static_cast<int>(dg.size()) ? dg[static_cast<size_t>(idx)] : '0';
    }

    // Pads with zeros when the point lies past the stored digits: "12" with point 4 gives "1200".
    // A value below 1 gives an empty string rather than "0".
    std::string integerDigits() const {
        if (point <= 0) return {};
        std::string r = dg.substr(0, std::min(dg.size(), static_cast<size_t>(point)));
        r.append(static_cast<size_t>(point) - r.size(), '0');
        return r;
    }

    std::string fractionDigits(int n) const {
        std::string r;
        // Always returns exactly n characters, with zeros past the last stored digit.
        for (int k = 0; k < n; ++k) r.push_back(digitAt(k));
        return r;
    }

    // Rounds half away from zero to `decimals` places after the point.
    void roundTo(int decimals) {
        if (nan || inf) return;
        // cut is the index of the first digit to drop. For 12.345 (dg "12345", point 2) rounded to
        // 1 place, cut is 3 and "45" goes; '4' is below '5', so the result is 12.3.
        const int cut = point + decimals;
        if (cut >= static_cast<int>(dg.size())) return;
        // A negative cut means the value is below half a unit of the last kept place, as with 0.04
        // at 0 places (point -1). The value becomes zero.
        if (cut < 0) {
            dg.clear();
            normalise();
            return;
        }
        const bool up = dg[static_cast<size_t>(cut)] >= '5';
        dg.resize(static_cast<size_t>(cut));
        // Carry: trailing 9s turn to 0 and the first non-9 digit is raised by one. If every digit
        // was a 9, a leading 1 is inserted and the point moves right. For example, 9.96 to 1 place
        // gives "100" with point 2, which normalises to 10.
        if (up) {
            int i = cut - 1;
            while (i >= 0 && dg[static_cast<size_t>(i)] == '9') dg[static_cast<size_t>(i--)] = '0';
            if (i < 0) {
                dg.insert(dg.begin(), '1');
                ++point;
            } else {
                ++dg[static_cast<size_t>(i)];
            }
        }
        normalise();
    }

    // Rounds to `digits` significant digits.
    void roundSignificant(int digits) {
        if (zero() || nan || inf) return;
        // Significant digits become decimal places as digits - point. 12345 (point 5) at 3
        // significant digits rounds at -2 places, giving 12300.
        roundTo(digits - point);
    }
};

// Reads the double through printf's %.14e, which is 15 significant digits. Binary noise beyond
// that (2.675 held as 2.67499…) is therefore rounded away before any rounding the pattern asks
// for.
Dec fromDouble(double v) {
    Dec d;
    if (std::isnan(v)) {
        d.nan = true;
        return d;
    }
    if (std::isinf(v)) {
        d.inf = true;
        d.neg = v < 0;
        return d;
    }
    if (v == 0) return d;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // "d.dddddddddddddde±XX"
    const char* e = std::strchr(buf, 'e');
    // Takes the leading digit and the 14 after the dot. The exponent x of d.ddd×10^x becomes point
    // x+1 in the 0.ddd form, so 1.2345e+02 gives point 3.
    d.dg.push_back(buf[0]);
    for (const char* p = buf + 2; p < e; ++p) d.dg.push_back(*p);
    d.point = std::atoi(e + 1) + 1;
    d.neg = v < 0;
    d.normalise();
    return d;
}

// scale counts digits after the point: units 12345 with scale 4 give dg "12345" and point 1, i.e.
// 1.2345. A scale larger than the digit count gives a negative point.
Dec fromScaled(qint64 units, int scale) {
    Dec d;
    const bool neg = units < 0;
    // Through unsigned so that the smallest int64 has a magnitude.
    const unsigned long long mag =
        neg ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    d.dg = std::to_string(mag);
    d.point = static_cast<int>(d.dg.size()) - scale;
    d.neg = neg;
    d.normalise();
    return d;
}

QString specialText(const Dec& d) {
    if (d.nan) return QStringLiteral("NAN");
    // Called only once nan or inf is set, so anything that is not NaN is an infinity.
    return d.neg ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---- FormatFloat --------------------------------------------------------------------------

// Splits a pattern at ";" outside quotes.
QStringList sectionsOf(const QString& pattern) {
    // A ";" inside '…' or "…" stays in its section, and the quote characters are kept for
    // parseSection. A pattern without ";" gives one section; a trailing ";" adds an empty one.
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            cur += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            cur += c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

// One literal, digit placeholder or decimal point of a section, in pattern order. frac marks a
// placeholder that comes after the point.
struct Token {
    enum Type { Literal, Digit, Point } type;
    QString text;    // Literal
    char ph = '#';   // Digit: '0' or '#'
    bool frac = false;
};

struct Section {
    std::vector<Token> tokens;
    // Set by a comma anywhere in the section, whatever its position. applySection places
    // separators every three digits on its own.
    bool thousands = false;
    int intPlaces = 0;
    int minInt = 0;    // integer places from the first "0" on
    int fracPlaces = 0;
    int minFrac = 0;   // fraction places up to the last "0"
    bool hasPoint = false;
};

// Worked example: "#,##0.0#" gives intPlaces 4 with the first '0' at place 3, so minInt 1. It also
// gives fracPlaces 2 with the last '0' at fraction place 1, so minFrac 1.
Section parseSection(const QString& s) {
    Section sec;
    int firstZeroInt = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = s.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? s.size() : close;
            sec.tokens.push_back({Token::Literal, s.mid(i + 1, end - i - 1)});
            // An unclosed quote makes the rest of the section literal. i is left on the closing
            // quote, so the loop's ++i steps past it.
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            Token t{Token::Digit, {}, static_cast<char>(c.unicode()), sec.hasPoint};
            if (sec.hasPoint) {
                ++sec.fracPlaces;
                if (t.ph == '0') sec.minFrac = sec.fracPlaces;
            } else {
                if (t.ph == '0' && firstZeroInt < 0) firstZeroInt = sec.intPlaces;
                ++sec.intPlaces;
            }
            sec.tokens.push_back(t);
        } else if (c == QLatin1Char('.')) {
            // Only the first '.' is the decimal point; any later ones are dropped rather than
            // copied.
            if (!sec.hasPoint) {
                sec.hasPoint = true;
                sec.tokens.push_back({Token::Point, {}});
            }
        } else if (c == QLatin1Char(',')) {
            sec.thousands = true;
        } else {
            sec.tokens.push_back({Token::Literal, QString(c)});
        }
    }
    sec.minInt = firstZeroInt < 0 ? 0 : sec.intPlaces - firstZeroInt;
    return sec;
}

// Expects d already rounded to the section's fraction places. Integer digits are zero-padded up to
// minInt. Fraction digits are cut to the section's places, then trailing zeros are trimmed, but
// never below minFrac.
QString applySection(const Section& sec, const Dec& d, bool minus) {
    std::string intD = d.integerDigits();
    if (static_cast<int>(intD.size()) < sec.minInt)
        intD.insert(0, static_cast<size_t>(sec.minInt) - intD.size(), '0');
    const int L = static_cast<int>(intD.size());
    const int P = sec.intPlaces;

    const std::string frac = d.fractionDigits(sec.fracPlaces);
    // keep is how many fraction digits print. For 1.50 with "0.0#", frac is "50" and its second
    // digit is zero, so keep stays 1 and the result is 1.5.
    int keep = sec.minFrac;
    for (int k = sec.fracPlaces - 1; k >= keep; --k)
        if (frac[static_cast<size_t>(k)] != '0') {
            keep = k + 1;
            break;
        }

    QString out;
    if (minus) out += QLatin1Char('-');
    auto emitDigit = [&](int j) {
        out += QLatin1Char(intD[static_cast<size_t>(j)]);
        // right counts the integer digits still to come. A separator follows each digit that has a
        // multiple of three left after it, giving 1,234,567.
        const int right = L - 1 - j;
        if (sec.thousands && right > 0 && right % 3 == 0) out += QLatin1Char(',');
    };
    bool intDone = P == 0 && L == 0;
    // Handles sections with no integer placeholders, such as ".00". Their integer digits still
    // print, just before the point.
    auto emitAllInt = [&] {  // integer digits with no place of their own
        for (int j = 0; j < L; ++j) emitDigit(j);
        intDone = true;
    };
    int k = 0;       // integer place index
    int fk = 0;      // fraction place index
    for (const Token& t : sec.tokens) {
        switch (t.type) {
            case Token::Literal:
                out += t.text;
                break;
            case Token::Point:
                if (!intDone && P == 0) emitAllInt();
                // The point prints only if some fraction digit does, so 12 with "0.##" prints
                // "12".
                if (keep > 0) out += QLatin1Char('.');
                break;
            case Token::Digit:
                if (t.frac) {
                    if (fk < keep) out += QLatin1Char(frac[static_cast<size_t>(fk)]);
                    ++fk;
                } else {
                    // With more digits than placeholders, the first placeholder also takes the
                    // surplus. 12345 with "#,##0" (P 4, L 5) prints "12" at the first place and
                    // one digit at each of the others.
                    if (L > P) {
                        if (k == 0)
                            for (int j = 0; j <= L - P; ++j) emitDigit(j);
                        else
                            emitDigit(L - P + k);
                    } else if (k >= P - L) {
                        emitDigit(k - (P - L));
                    }
                    if (++k == P) intDone = true;
                }
                break;
        }
    }
    return out;
}

QString formatFloatDec(const QString& pattern, Dec d) {
    if (d.nan || d.inf) return specialText(d);
    // An empty pattern gives FloatToStr's form: 15 significant digits, with exponent form when the
    // point is past 15 or below -4. 1.5E-7 has point -6, so it prints with exponent point-1, which
    // is -7.
    if (pattern.isEmpty()) {
        // No pattern: the general form.
        d.roundSignificant(15);
        QString r;
        if (d.zero()) return QStringLiteral("0");
        if (d.neg) r += QLatin1Char('-');
        if (d.point > 15 || d.point < -4) {
            r += QLatin1Char(d.dg[0]);
            if (d.dg.size() > 1) r += QLatin1Char('.') + QString::fromLatin1(d.dg.substr(1).c_str());
            r += QLatin1Char('E') + QString::number(d.point - 1);
            return r;
        }
        const std::string i = d.integerDigits();
        r += i.empty() ? QStringLiteral("0") : QString::fromLatin1(i.c_str());
        const int fracLen = static_cast<int>(d.dg.size()) - d.point;
        if (fracLen > 0) r += QLatin1Char('.') + QString::fromLatin1(d.fractionDigits(fracLen).c_str());
        return r;
    }
    const QStringList secs = sectionsOf(pattern);
    auto usable = [&](int i) { return i < secs.size() && !secs[i].isEmpty(); };

    // Section index: 0 for positive values, 1 for negative, 2 for zero. A missing or empty section
    // falls back to the first.
    int idx = d.zero() ? 2 : (d.neg ? 1 : 0);
    if (!usable(idx)) idx = 0;
    Section sec = parseSection(secs[idx]);
    // Rounding uses the chosen section's places, so a value can only become zero at this step.
    // -0.004 at two places rounds to zero and is laid out with the zero section, or the first one;
    // normalise has already cleared its sign.
    d.roundTo(sec.fracPlaces);
    if (d.zero() && idx != 2) {
        idx = usable(2) ? 2 : 0;
        sec = parseSection(secs[idx]);
    }
    // Only the first section gets a minus sign; a negative section supplies its own mark.
    const bool minus = d.neg && idx == 0;
    return applySection(sec, d, minus);
}

// ---- Format -------------------------------------------------------------------------------

Dec decOf(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Int: return fromScaled(a.toInt(), 0);
        case FormatArg::Kind::Float: return fromDouble(a.toFloat());
        // Text is parsed as a double after trimming; text that does not parse counts as zero.
        case FormatArg::Kind::Text: {
            bool ok = false;
            const double v = a.text().trimmed().toDouble(&ok);
            return fromDouble(ok ? v : 0.0);
        }
    }
    return {};
}

// Fixed notation with `decimals` places, optionally with thousands separators; never "-0".
QString fixed(Dec d, int decimals, bool thousands) {
    if (d.nan || d.inf) return specialText(d);
    d.roundTo(decimals);
    // Built as a FormatFloat pattern so that both share one layout. The "0" keeps one integer
    // digit, so 0.5 at 2 decimals prints "0.50". d.neg is already cleared for a value rounded to
    // zero.
    QString pat = thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0) pat += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return applySection(parseSection(pat), d, d.neg);
}

// Scientific notation of Format's %e: d.ddd…E+ddd with `precision` significant digits.
QString scientific(Dec d, int precision) {
    if (d.nan || d.inf) return specialText(d);
    precision = std::clamp(precision, 1, 18);
    d.roundSignificant(precision);
    QString r;
    if (d.neg) r += QLatin1Char('-');
    std::string digits = d.dg;
    // Pads the mantissa with zeros to exactly precision digits. A zero value has no digits, so it
    // prints all zeros with exponent +000.
    digits.append(static_cast<size_t>(precision) - std::min(digits.size(), size_t(precision)), '0');
    if (digits.empty()) digits = std::string(static_cast<size_t>(precision), '0');
    r += QLatin1Char(digits[0]);
    if (precision > 1) r += QLatin1Char('.') + QString::fromLatin1(digits.substr(1).c_str());
    const int exp = d.zero() ? 0 : d.point - 1;
    // The exponent is always signed and three digits long: 1234.5 at precision 3 gives 1.23E+003.
    r += QString(QLatin1Char('E')) + QLatin1Char(exp < 0 ? '-' : '+') +
         QStringLiteral("%1").arg(std::abs(exp), 3, 10, QLatin1Char('0'));
    return r;
}

// %g: the general form with `precision` significant digits.
QString general(Dec d, int precision) {
    if (d.nan || d.inf) return specialText(d);
    precision = std::clamp(precision, 1, 18);
    d.roundSignificant(precision);
    if (d.zero()) return QStringLiteral("0");
    QString r;
    if (d.neg) r += QLatin1Char('-');
    // Exponent form is used when the integer part needs more digits than precision allows, or when
    // point is below -4. The exponent is signed with at least two digits: 1234.5 at precision 2
    // rounds to "12" with point 4 and gives 1.2E+03.
    if (d.point > precision || d.point < -4) {
        r += QLatin1Char(d.dg[0]);
        if (d.dg.size() > 1) r += QLatin1Char('.') + QString::fromLatin1(d.dg.substr(1).c_str());
        const int exp = d.point - 1;
        r += QString(QLatin1Char('E')) + QLatin1Char(exp < 0 ? '-' : '+') +
             QStringLiteral("%1").arg(std::abs(exp), 2, 10, QLatin1Char('0'));
        return r;
    }
    const std::string i = d.integerDigits();
    r += i.empty() ? QStringLiteral("0") : QString::fromLatin1(i.c_str());
    const int fracLen = static_cast<int>(d.dg.size()) - d.point;
    if (fracLen > 0) r += QLatin1Char('.') + QString::fromLatin1(d.fractionDigits(fracLen).c_str());
    return r;
}

qint64 intOf(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Int: return a.toInt();
        case FormatArg::Kind::Float: {
            const double v = a.toFloat();
            if (!std::isfinite(v)) return 0;
            // Fractions round half away from zero via llround; infinities and NaN give 0.
            return static_cast<qint64>(std::llround(v));
        }
        case FormatArg::Kind::Text: {
            bool ok = false;
            // Text must be a whole number: "1.5" fails to parse and gives 0.
            const qint64 v = a.text().trimmed().toLongLong(&ok);
            return ok ? v : 0;
        }
    }
    return 0;
}

QString textOf(const FormatArg& a) {
    switch (a.kind()) {
        case FormatArg::Kind::Int: return QString::number(a.toInt());
        case FormatArg::Kind::Float: return FloatToStr(a.toFloat());
        case FormatArg::Kind::Text: return a.text();
    }
    return {};
}

}  // namespace

QString FormatFloat(const QString& pattern, double value) {
    return formatFloatDec(pattern, fromDouble(value));
}

QString FormatFloat(const QString& pattern, qint64 value) {
    return formatFloatDec(pattern, fromScaled(value, 0));
}

QString FormatFloatScaled(const QString& pattern, qint64 units, int scale) {
    return formatFloatDec(pattern, fromScaled(units, std::clamp(scale, 0, 18)));
}

QString FloatToStr(double value) { return formatFloatDec(QString(), fromDouble(value)); }

QString Format(const QString& fmt, std::initializer_list<FormatArg> argList) {
    const std::vector<FormatArg> args(argList);
    QString out;
    // Index of the argument the next directive takes. An "index:" prefix moves it, and later
    // directives carry on from that point.
    size_t next = 0;
    const qsizetype n = fmt.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = fmt.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        const qsizetype start = i;
        if (i + 1 < n && fmt.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        ++i;
        auto readNumber = [&](int& v) {
            bool any = false;
            v = 0;
            // isDigit also accepts digits of other scripts, so only ASCII digits are read here.
            while (i < n && fmt.at(i).isDigit() && fmt.at(i).unicode() < 128) {
                v = v * 10 + (fmt.at(i).unicode() - '0');
                ++i;
                any = true;
            }
            return any;
        };
        auto takeArg = [&]() -> const FormatArg* {
            return next < args.size() ? &args[next++] : nullptr;
        };
        // [index:]
        {
            const qsizetype save = i;
            int idx = 0;
            // A number counts as an index only when ':' follows it; otherwise i is reset so the
            // number is read again as the width.
            if (readNumber(idx) && i < n && fmt.at(i) == QLatin1Char(':'))
                next = static_cast<size_t>(idx), ++i;
            else
                i = save;
        }
        bool left = false;
        if (i < n && fmt.at(i) == QLatin1Char('-')) left = true, ++i;
        int width = -1;
        // '*' takes the width from the next argument, before the value itself is taken.
        if (i < n && fmt.at(i) == QLatin1Char('*')) {
            const FormatArg* a = takeArg();
            width = a ? static_cast<int>(intOf(*a)) : -1;
            ++i;
        } else {
            int w = 0;
            if (readNumber(w)) width = w;
        }
        int prec = -1;
        if (i < n && fmt.at(i) == QLatin1Char('.')) {
            ++i;
            if (i < n && fmt.at(i) == QLatin1Char('*')) {
                const FormatArg* a = takeArg();
                prec = a ? static_cast<int>(intOf(*a)) : 0;
                ++i;
            } else {
                int p = 0;
                readNumber(p);
                prec = p;  // "%.d": precision 0
            }
        }
        // A directive cut off by the end of fmt is copied as it stands.
        if (i >= n) {
            out += fmt.mid(start);
            break;
        }
        // Type letters are case-insensitive. A non-ASCII character maps to 0 and falls into the
        // unknown case.
        const char type = static_cast<char>(fmt.at(i).toLower().unicode() < 128
                                                ? fmt.at(i).toLower().unicode()
                                                : 0);
        const FormatArg* a = nullptr;
        QString text;
        bool known = true;
        switch (type) {
            case 'd':
            case 'u':
            case 'x': {
                a = takeArg();
                if (!a) break;
                qint64 v = intOf(*a);
                if (type == 'u' && v < 0) v = 0;
                const bool neg = v < 0;
                // The magnitude is computed as unsigned so that the smallest int64 can be negated.
                const unsigned long long mag =
                    neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
                QString digits = type == 'x' ? QString::number(mag, 16).toUpper() : QString::number(mag);
                // On integers, precision is a minimum digit count, zero-padded after the sign:
                // %.3d of -7 gives "-007".
                if (prec > digits.size()) digits = QString(prec - digits.size(), QLatin1Char('0')) + digits;
                text = neg ? QLatin1Char('-') + digits : digits;
                break;
            }
            case 'f':
            case 'n':
                a = takeArg();
                // The default is two decimals, capped at 18; %n adds thousands separators.
                if (a) text = fixed(decOf(*a), prec < 0 ? 2 : std::min(prec, 18), type == 'n');
                break;
            case 'm': {
                // Japanese currency: "¥1,234", "-¥1,234", no decimals unless asked for.
                a = takeArg();
                if (!a) break;
                Dec d = decOf(*a);
                const QString num = fixed(d, prec < 0 ? 0 : std::min(prec, 18), true);
                // The yen mark goes after the minus sign, so -1234 gives "-¥1,234".
                text = num.startsWith(QLatin1Char('-')) ? QStringLiteral("-¥") + num.mid(1)
                                                        : QStringLiteral("¥") + num;
                break;
            }
            case 'e':
                a = takeArg();
                if (a) text = scientific(decOf(*a), prec < 0 ? 15 : prec);
                break;
            case 'g':
                a = takeArg();
                if (a) text = general(decOf(*a), prec < 0 ? 15 : prec);
                break;
            case 's':
                a = takeArg();
                if (a) {
                    text = textOf(*a);
                    // On %s, precision cuts the text to that many characters.
                    if (prec >= 0 && prec < text.size()) text = text.left(prec);
                }
                break;
            default:
                known = false;
        }
        // Copies the directive from '%' through the type character. A missing argument leaves next
        // where it was.
        if (!known || !a) {
            out += fmt.mid(start, i - start + 1);
            continue;
        }
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

QString FormatThousands(double value, int decimals) {
    return fixed(fromDouble(value), std::clamp(decimals, 0, 18), true);
}

QString FormatThousands(qint64 value) { return fixed(fromScaled(value, 0), 0, true); }

// ---- Dates --------------------------------------------------------------------------------

namespace {

// Indexed by dayOfWeek() % 7. Qt numbers the days Monday 1 to Sunday 7, so Sunday maps to 0.
const char16_t* const kDayShort[] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
const char16_t* const kDayLong[] = {u"日曜日", u"月曜日", u"火曜日", u"水曜日",
                                    u"木曜日", u"金曜日", u"土曜日"};

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

void formatInto(QString& out, const QString& pattern, const QDateTime& v, int depth);

// True when the pattern holds an am/pm marker, which makes its hours 12-hour.
bool hasAmPm(const QString& p) {
    // A marker anywhere in the pattern makes every h in it 12-hour, including an h that comes
    // before the marker.
    const QString l = p.toLower();
    return l.contains(QStringLiteral("am/pm")) || l.contains(QStringLiteral("a/p")) ||
           l.contains(QStringLiteral("ampm"));
}

void formatInto(QString& out, const QString& p, const QDateTime& v, int depth) {
    // depth limits how far c, t, ddddd and dddddd recurse into other patterns; past two levels
    // nothing is written.
    if (depth > 2) return;
    const QDate date = v.date();
    const QTime time = v.time();
    const bool twelve = hasAmPm(p);
    QChar last;  // the last letter token, to read "m" after "h" as minutes
    const qsizetype n = p.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = p.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = p.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close;
            out += p.mid(i + 1, end - i - 1);
            // i moves past the closing quote; an unclosed quote ends the pattern.
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('/')) {
            out += QChar(kDateSeparator);
            ++i;
            continue;
        }
        if (c == QLatin1Char(':')) {
            out += QChar(kTimeSeparator);
            ++i;
            continue;
        }
        const QChar u = c.toUpper();
        if (u == QLatin1Char('A')) {
            const QString rest = p.mid(i);
            if (rest.startsWith(QStringLiteral("am/pm"), Qt::CaseInsensitive)) {
                const QString src = rest.left(5);
                // am/pm prints the pattern's own letters in their case, so "AM/PM" gives "AM" or
                // "PM". a/p likewise picks the first or third character.
                out += time.hour() < 12 ? src.left(2) : src.mid(3, 2);
                i += 5;
            } else if (rest.startsWith(QStringLiteral("a/p"), Qt::CaseInsensitive)) {
                out += time.hour() < 12 ? rest.at(0) : rest.at(2);
                i += 3;
            } else if (rest.startsWith(QStringLiteral("ampm"), Qt::CaseInsensitive)) {
                out += time.hour() < 12 ? QStringLiteral("午前") : QStringLiteral("午後");
                i += 4;
            } else {
                // An 'a' that starts no marker is copied.
                out += c;
                ++i;
            }
            continue;
        }
        if (!(u >= QLatin1Char('A') && u <= QLatin1Char('Z'))) {
            out += c;
            ++i;
            continue;
        }
        int count = 1;
        while (i + count < n && p.at(i + count).toUpper() == u) ++count;
        QChar tok = u;
        // An m right after an h token means minutes. last changes only on letter tokens, so the
        // ':' in "h:mm" does not break the link.
        if (tok == QLatin1Char('M') && last == QLatin1Char('H')) tok = QLatin1Char('N');
        switch (tok.unicode()) {
            case 'Y':
                // y and yy give two digits; three or more give four. 2024 prints as "24" or
                // "2024".
                out += count <= 2 ? two(date.year() % 100) : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
                break;
            case 'G': {
                const QString name = eraName(date);
                out += count == 1 ? name.left(1) : name;
                break;
            }
            case 'E': {
                // Dates before 明治 fall back to the western year. ee of era year 1 gives "01".
                const int y = eraOf(date) ? eraYear(date) : date.year();
                out += count == 1 ? QString::number(y) : two(y);
                break;
            }
            case 'M':
                if (count == 1) out += QString::number(date.month());
                else if (count == 2) out += two(date.month());
                else out += QString::number(date.month()) + QStringLiteral("月");
                break;
            case 'D':
                if (count == 1) out += QString::number(date.day());
                else if (count == 2) out += two(date.day());
                else if (count == 3) out += QString::fromUtf16(kDayShort[date.dayOfWeek() % 7]);
                else if (count == 4) out += QString::fromUtf16(kDayLong[date.dayOfWeek() % 7]);
                else if (count == 5) formatInto(out, ShortDateFormat(), v, depth + 1);
                else formatInto(out, LongDateFormat(), v, depth + 1);
                break;
            case 'H': {
                int h = time.hour();
                if (twelve) {
                    // In 12-hour form, 0 and 12 both print as 12, and 13 prints as 1.
                    h %= 12;
                    if (h == 0) h = 12;
                }
                out += count == 1 ? QString::number(h) : two(h);
                break;
            }
            case 'N':
                out += count == 1 ? QString::number(time.minute()) : two(time.minute());
                break;
            case 'S':
                out += count == 1 ? QString::number(time.second()) : two(time.second());
                break;
            case 'Z':
                // z and zz print the milliseconds unpadded; zzz and longer pad them to three
                // digits.
                out += count <= 2 ? QString::number(time.msec())
                                  : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
                break;
            case 'T':
                formatInto(out, count == 1 ? QStringLiteral("h:nn") : QStringLiteral("h:nn:ss"), v,
                           depth + 1);
                break;
            case 'C':
                formatInto(out, ShortDateFormat(), v, depth + 1);
                // c adds the time only when it is not midnight.
                if (time != QTime(0, 0)) {
                    out += QLatin1Char(' ');
                    formatInto(out, QStringLiteral("h:nn:ss"), v, depth + 1);
                }
                break;
            default:
                // Any other letter run is copied as written.
                out += p.mid(i, count);
                break;
        }
        last = tok;
        i += count;
    }
}

}  // namespace

QString FormatDateTime(const QString& pattern, const QDateTime& value) {
    if (!value.isValid()) return {};
    QString out;
    formatInto(out, pattern, value, 0);
    return out;
}

QString FormatDateTime(const QString& pattern, const QDate& value) {
    if (!value.isValid()) return {};
    // A plain date is formatted at midnight, so time tokens print zeros and c gives the date
    // alone.
    return FormatDateTime(pattern, QDateTime(value, QTime(0, 0), Qt::UTC));
}

QString DateToStr(const QDate& d) { return FormatDateTime(ShortDateFormat(), d); }

}  // namespace pel::text
