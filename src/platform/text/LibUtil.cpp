/*
 * Implements the blank, account-name, CP932 byte-cut, full-width and number routines as free
 * functions with no shared state. Each returns a new value and leaves its input unchanged. A
 * private code-point walk, midChars, serves both account-name forms, and ZenkakuToSpace runs ahead
 * of NumStr so that full-width characters drop out before digits are read.
 */
#include "platform/text/LibUtil.h"

#include "platform/text/Cp932.h"

#include <QList>

namespace pel::text {

namespace {

constexpr char16_t kHalfBlank = u' ';
constexpr char16_t kFullBlank = u'\u3000';
const QChar kSlash(u'／');

bool isBlank(QChar c) { return c == QChar(kHalfBlank) || c == QChar(kFullBlank); }

}  // namespace

QString DelSpaces(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (!isBlank(c)) r.append(c);
    return r;
}

QString DelSpaces2(const QString& s) {
    QString t = s;
    t.replace(QChar(kFullBlank), QChar(kHalfBlank));
    t.remove(QChar(kHalfBlank));
    return t;
}

QString TrimSpaces(const QString& s) {
    QString t = s;
    t.replace(QChar(kFullBlank), QChar(kHalfBlank));
    qsizetype b = 0, e = t.size();
    while (b < e && t.at(b).unicode() <= 32) ++b;
    while (e > b && t.at(e - 1).unicode() <= 32) --e;
    return t.mid(b, e - b);
}

QString TrimSpaceLR(const QString& s, const QString& sides) {
    // A `sides` of "lr" trims both ends, while one holding neither letter, such as "x", trims
    // nothing.
    const bool left = sides.isEmpty() || sides.contains(QLatin1Char('L'), Qt::CaseInsensitive);
    const bool right = sides.isEmpty() || sides.contains(QLatin1Char('R'), Qt::CaseInsensitive);
    qsizetype b = 0, e = s.size();
    if (left)
        while (b < e && isBlank(s.at(b))) ++b;
    if (right)
        while (e > b && isBlank(s.at(e - 1))) --e;
    return s.mid(b, e - b);
}

namespace {

// Up to n characters (code points) of s from UTF-16 position pos.
QString midChars(const QString& s, qsizetype pos, int n) {
    qsizetype end = pos;
    // A high surrogate followed by a low one advances two units as one character, and a lone
    // surrogate advances one. The walk stops at the end of s, so an n past the end takes the rest.
    for (int i = 0; i < n && end < s.size(); ++i) {
        if (s.at(end).isHighSurrogate() && end + 1 < s.size() && s.at(end + 1).isLowSurrogate())
            end += 2;
        else
            end += 1;
    }
    return s.mid(pos, end - pos);
}

}  // namespace

QString NameAfterSlash(const QString& name) {
    const qsizetype slash = name.indexOf(kSlash);
    if (slash < 0) return name;
    const auto half = name.count(QChar(kHalfBlank));
    const auto full = name.count(QChar(kFullBlank));
    return QString(half, QChar(kHalfBlank)) + QString(full, QChar(kFullBlank)) +
           midChars(name, slash + 1, 100);
}

QString JustifyName(const QString& name) {
    qsizetype i = 0;
    while (i < name.size() && isBlank(name.at(i))) ++i;
    const QString indent = name.left(i);
    // Blanks after the indent are removed before the slash is sought, so the slash is found in the
    // compacted text.
    QString part = DelSpaces(name.mid(i));
    const qsizetype slash = part.indexOf(kSlash);
    if (slash >= 0) part = midChars(part, slash + 1, 100);

    // Counting UCS-4 makes a supplementary character count as one. For example, "売上" gets 10
    // blanks, giving 2+10+2 = 14 columns, and "売上高" gets 4 per gap, giving 3·2+2·4 = 14.
    const QList<uint> chars = part.toUcs4();
    int gap = 0;
    switch (chars.size()) {
        case 2: gap = 10; break;
        case 3: gap = 4; break;
        case 4: gap = 2; break;
        case 5: gap = 1; break;
        default: return indent + part;
    }
    QString spread;
    for (qsizetype k = 0; k < chars.size(); ++k) {
        if (k > 0) spread += QString(gap, QChar(kHalfBlank));
        const char32_t c = chars[k];
        spread += QString::fromUcs4(&c, 1);
    }
    return indent + spread;
}

QByteArray LeftBytes(const QByteArray& cp932, int n) {
    if (n <= 0) return {};
    if (n >= cp932.size()) return cp932;
    // Walk from the start: a trail byte can take a lead byte's value, so only the walk knows
    // whether byte n starts a character.
    int pos = 0;
    while (pos < n) {
        const auto b = static_cast<unsigned char>(cp932.at(pos));
        // The CP932 lead bytes lie in 0x81–0x9F and 0xE0–0xFC, and any other byte is one
        // single-byte character.
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const int w = lead ? 2 : 1;
        // For example, with bytes 41 82 A0 and n = 2, 0x41 moves pos to 1, then 0x82 is a lead
        // whose pair would end at 3 > 2, so the cut is left(1).
        if (pos + w > n) break;
        pos += w;
    }
    return cp932.left(pos);
}

QString LeftBytes(const QString& s, int n) { return leftCp932Bytes(s, n); }

bool IsZenkaku(char32_t c) {
    if (c <= 0x7E) return false;
    if (c >= 0xFF61 && c <= 0xFF9F) return false;
    return true;
}

QString ZenkakuToSpace(const QString& s) {
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // The pair is consumed together, so the result is one unit shorter than s for each such
        // character.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            r.append(QChar(kHalfBlank));  // every supplementary character is full-width
            ++i;
        } else {
            r.append(IsZenkaku(c) ? QChar(kHalfBlank) : c);
        }
    }
    return r;
}

QString NumStr(const QString& s) {
    const QString t = ZenkakuToSpace(s);
    QString digits;
    bool point = false;
    bool anyDigit = false;
    for (QChar c : t) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
            anyDigit = true;
        } else if (c == QLatin1Char('.') && !point) {
            digits.append(c);
            point = true;
        }
    }
    // A text without digits is no number at all; "." or "-." would not convert.
    if (!anyDigit) return QStringLiteral("0");
    // The sign is found anywhere in the text, so "12-" gives "-12".
    return t.contains(QLatin1Char('-')) ? QLatin1Char('-') + digits : digits;
}

int PosStr(const QString& part, const QString& s) {
    if (part.isEmpty() || s.isEmpty()) return 0;
    // indexOf gives −1 for a missing part, which the +1 turns into 0, while PosStr("b", "abc")
    // gives 2.
    return static_cast<int>(s.indexOf(part)) + 1;
}

}  // namespace pel::text
