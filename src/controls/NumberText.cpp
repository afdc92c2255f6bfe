#include "controls/NumberText.h"

#include <QStringList>

namespace pel::controls {
namespace {

// Half-width: ASCII up to U+007E and the half-width katakana; everything else is full-width.
bool isZenkaku(QChar c) {
    const ushort u = c.unicode();
    return !(u <= 0x7E || (u >= 0xFF61 && u <= 0xFF9F));
}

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
    return QStringLiteral("1") + r;
}

struct Section {
    QString prefix, suffix;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool grouping = false;
    bool hasDigits = false;
};

Section parseSection(const QString& p) {
    Section s;
    bool inFrac = false;
    bool seenDigit = false;
    QString literal;
    QChar quote;
    for (int i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            else literal += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (c == u'#' || c == u'0') {
            if (!seenDigit) {
                s.prefix = literal;
                literal.clear();
            }
            seenDigit = true;
            if (inFrac) {
                ++s.maxFrac;
                if (c == u'0') s.minFrac = s.maxFrac;
            } else if (c == u'0') {
                ++s.minInt;
            }
        } else if (c == u',' && !inFrac) {
            s.grouping = true;
        } else if (c == u'.' && !inFrac) {
            inFrac = true;
        } else {
            literal += c;
        }
    }
    if (seenDigit) s.suffix = literal;
    else s.prefix = literal;
    s.hasDigits = seenDigit;
    return s;
}

QString layout(const Decimal& v, const Section& s) {
    if (!s.hasDigits) return s.prefix;
    QString in = v.intDigits;
    while (in.size() < s.minInt) in.prepend(u'0');
    if (s.grouping && in.size() > 3) {
        QString g;
        const int first = in.size() % 3 == 0 ? 3 : in.size() % 3;
        g = in.left(first);
        for (int i = first; i < in.size(); i += 3) g += u',' + in.mid(i, 3);
        in = g;
    }
    QString frac = v.fracDigits;
    while (frac.size() < s.minFrac) frac += u'0';
    QString r = in;
    if (!frac.isEmpty()) r += u'.' + frac;
    return s.prefix + r + s.suffix;
}

}  // namespace

QString NumStr(const QString& text) {
    QString t;
    t.reserve(text.size());
    for (QChar c : text) t += isZenkaku(c) ? QChar(u' ') : c;
    QString r;
    if (t.contains(u'-')) r += u'-';
    bool dot = false;
    for (QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            r += c;
        } else if (c == u'.' && !dot) {
            r += c;
            dot = true;
        }
    }
    if (r.isEmpty() || r == QStringLiteral("-")) return QStringLiteral("0");
    return r;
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
    if (in.isEmpty() && fr.isEmpty()) return d;
    for (QChar c : in + fr)
        if (c < u'0' || c > u'9') return d;
    d.valid = true;
    d.intDigits = stripLeadingZeros(in);
    d.fracDigits = stripTrailingZeros(fr);
    if (d.isZero()) d.negative = false;
    return d;
}

Decimal Decimal::rounded(int places) const {
    if (!valid || fracDigits.size() <= places) return *this;
    Decimal r = *this;
    const bool up = fracDigits[places] >= u'5';
    QString digits = intDigits + fracDigits.left(places);
    if (up) digits = incrementDigits(digits.isEmpty() ? QStringLiteral("0") : digits);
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
    if (intDigits.size() != l.size()) return intDigits.size() > l.size();
    if (intDigits != l) return intDigits > l;
    return !fracDigits.isEmpty();
}

QString formatDecimal(const Decimal& value, const QString& pattern) {
    // Split into sections at semicolons outside quotes.
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    sections << cur;

    const Section first = parseSection(sections[0]);
    const Decimal r = value.rounded(first.maxFrac);
    if (r.isZero() && sections.size() >= 3 && !sections[2].isEmpty()) {
        const Section z = parseSection(sections[2]);
        return layout(r, z);
    }
    if (r.negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        const Section n = parseSection(sections[1]);
        Decimal a = value.rounded(n.maxFrac);
        a.negative = false;
        return layout(a, n);
    }
    QString out = layout(r, first);
    if (r.negative) out.prepend(u'-');
    return out;
}

}  // namespace pel::controls
