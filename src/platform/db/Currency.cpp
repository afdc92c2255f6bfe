#include "platform/db/Currency.h"

#include "platform/text/Format.h"

#include <cmath>

namespace pel::db {

const QString kMsgMoneyOutOfRange = QStringLiteral("金額が扱える範囲（±922,337,203,685,477円）を超えます。");

Currency Currency::fromDouble(double v) {
    if (std::isnan(v)) return Currency();
    // Beyond the range llround has no answer (it gives the smallest value on this machine,
    // a figure of the other sign).
    if (!holds(v)) throw MoneyOverflow();
    // The product rounded as the engine rounds it, where a double holds it to the unit. Beyond
    // (amounts of about 900 billion yen and more) the whole yen and the fraction are taken apart:
    // both are exact in a double, whereas the product near the top of the range would land on a
    // multiple of 1024 ten-thousandths.
    const double scaled = v * double(Scale);
    if (std::fabs(scaled) < 9007199254740992.0) return Currency(std::llround(scaled));
    const double whole = std::trunc(v);
    return Currency(inRange(std::int64_t(whole) * Scale + std::llround((v - whole) * double(Scale))));
}

bool Currency::holds(double v) {
    // MaxYen is exact in a double; the next double above it is a fraction of a yen beyond.
    return std::isfinite(v) && std::fabs(v) <= double(MaxYen);
}

double roundMoney(double v) {
    if (!std::isfinite(v)) return 0.0;
    const double scaled = v * double(Currency::Scale);
    if (std::fabs(scaled) < 9007199254740992.0) return double(std::llround(scaled)) / double(Currency::Scale);
    const double whole = std::trunc(v);
    return whole + double(std::llround((v - whole) * double(Currency::Scale))) / double(Currency::Scale);
}

QString moneyText(double v) {
    return Currency::holds(v) ? Currency::fromDouble(v).toString() : pel::text::FloatToStr(v);
}

std::int64_t Currency::roundYen() const {
    std::int64_t q = raw_ / Scale, r = raw_ % Scale;
    if (r >= Scale / 2) ++q;
    else if (r <= -Scale / 2) --q;
    return q;
}

Currency Currency::fromString(const QString& text, bool* ok) {
    QString s = text.trimmed();
    s.remove(QLatin1Char(','));
    bool good = false;
    std::int64_t result = 0;
    do {
        if (s.isEmpty()) break;
        int i = 0;
        bool neg = false;
        if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) { neg = s[0] == QLatin1Char('-'); i = 1; }
        std::int64_t whole = 0;
        int digits = 0;
        for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i, ++digits) {
            whole = whole * 10 + (s[i].unicode() - '0');
            if (whole > MaxYen) { digits = -1; break; }
        }
        if (digits < 0) break;
        std::int64_t frac = 0;
        int fracDigits = 0;
        bool roundUp = false;
        if (i < s.size() && s[i] == QLatin1Char('.')) {
            ++i;
            for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i) {
                int dgt = s[i].unicode() - '0';
                if (fracDigits < 4) { frac = frac * 10 + dgt; ++fracDigits; ++digits; }
                else if (fracDigits == 4) { roundUp = dgt >= 5; ++fracDigits; ++digits; }
            }
        }
        if (i != s.size() || digits == 0) {
            // Not plain decimal text: accept what a double reads (exponents and the like).
            bool dok = false;
            double d = s.toDouble(&dok);
            if (!dok || !holds(d)) break;
            result = fromDouble(d).raw_;
            good = true;
            break;
        }
        for (int k = std::min(fracDigits, 4); k < 4; ++k) frac *= 10;
        // Checked before the sum is formed: the top whole yen with a fraction of .5808 or more
        // would pass what 64 bits hold and come back as an amount of the other sign.
        const std::int64_t rest = frac + (roundUp ? 1 : 0);
        if (whole * Scale > MaxRaw - rest) break;
        result = whole * Scale + rest;
        if (neg) result = -result;
        good = true;
    } while (false);
    if (ok) *ok = good;
    return good ? Currency(result) : Currency();
}

QString Currency::toString() const {
    std::int64_t a = raw_ < 0 ? -raw_ : raw_;
    QString s = QString::number(a / Scale);
    std::int64_t f = a % Scale;
    if (f) {
        QString fs = QString::number(f).rightJustified(4, QLatin1Char('0'));
        while (fs.endsWith(QLatin1Char('0'))) fs.chop(1);
        s += QLatin1Char('.') + fs;
    }
    if (raw_ < 0) s.prepend(QLatin1Char('-'));
    return s;
}

Currency Currency::mulDiv(std::int64_t numerator, std::int64_t denominator) const {
    if (denominator == 0) return Currency();
    const __int128 q = __int128(raw_) * numerator / denominator;
    if (q < -__int128(MaxRaw) || q > __int128(MaxRaw)) throw MoneyOverflow();
    return Currency(std::int64_t(q));
}

}  // namespace pel::db
