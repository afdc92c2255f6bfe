#include "platform/report/Format.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace pel::report {

bool toNumber(const QVariant& v, double* out) {
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            *out = v.toDouble();
            return true;
        case QMetaType::Bool:
            *out = v.toBool() ? 1 : 0;
            return true;
        case QMetaType::QString: {
            bool ok = false;
            double d = v.toString().trimmed().toDouble(&ok);
            if (ok) *out = d;
            return ok;
        }
        default:
            return false;
    }
}

bool isZeroNumber(const QVariant& v) {
    double d;
    return toNumber(v, &d) && std::fabs(d) < 0.00005;
}

bool toDate(const QVariant& v, QDate* out) {
    if (v.typeId() == QMetaType::QDate) {
        *out = v.toDate();
        return out->isValid();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        *out = v.toDateTime().date();
        return out->isValid();
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
            QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid()) {
                *out = d;
                return true;
            }
        }
    }
    return false;
}

namespace {

QString groupThousands(const QString& digits) {
    QString r;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) r += QLatin1Char(',');
        r += digits[i];
    }
    return r;
}

// Rounds half away from zero to `dec` decimals and returns the digits of |v| as "int.frac".
QString fixedDigits(double v, int dec) {
    long double scale = std::pow(10.0L, dec);
    long double r = std::round(std::fabs(static_cast<long double>(v)) * scale + 1e-9L) / scale;
    return QString::number(double(r), 'f', dec);
}

bool isPatternChar(QChar c) { return c == '#' || c == '0' || c == '.' || c == ','; }

bool looksNumeric(const QString& p) {
    return p.contains(QLatin1Char('#')) || p.contains(QLatin1Char('0')) || p.startsWith(QLatin1Char('%')) ||
           p.contains(QLatin1Char('%'));
}

bool looksDate(const QString& p) {
    QString q = p.toLower();
    return q.contains(QLatin1String("yy")) || q.contains(QLatin1String("mm")) || q.contains(QLatin1String("dd")) ||
           q.contains(QLatin1String("ee")) || q.contains(QLatin1Char('g'));
}

struct Era {
    QDate start;
    const char16_t* name;
};

const Era kEras[] = {
    {QDate(2019, 5, 1), u"令和"},
    {QDate(1989, 1, 8), u"平成"},
    {QDate(1926, 12, 25), u"昭和"},
    {QDate(1912, 7, 30), u"大正"},
    {QDate(1868, 1, 25), u"明治"},
};

}  // namespace

QString formatFloat(const QString& pattern, double v) {
    // Split sections on ';' outside quotes.
    QStringList sections;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) quote = QChar();
        } else if (c == '"' || c == '\'') {
            quote = c;
            cur += c;
        } else if (c == ';') {
            sections << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    sections << cur;

    QString sec = sections[0];
    bool minus = false;
    if (std::fabs(v) < 0.00005 && sections.size() >= 3) {
        sec = sections[2];
        v = 0;
    } else if (v < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        sec = sections[1];
    } else if (v < 0) {
        minus = true;
    }

    // Analyse the section: literal text before and after the digit pattern.
    QString prefix, suffix, pat;
    bool seenPattern = false;
    for (int i = 0; i < sec.size(); ++i) {
        QChar c = sec[i];
        if (c == '"' || c == '\'') {
            int j = int(sec.indexOf(c, i + 1));
            if (j < 0) j = int(sec.size());
            QString lit = sec.mid(i + 1, j - i - 1);
            (seenPattern ? suffix : prefix) += lit;
            i = j;
        } else if (isPatternChar(c) && !(seenPattern && !suffix.isEmpty())) {
            seenPattern = true;
            pat += c;
        } else {
            (seenPattern ? suffix : prefix) += c;
        }
    }
    if (pat.isEmpty()) return prefix + suffix;

    const int dot = int(pat.indexOf(QLatin1Char('.')));
    const QString intPat = dot < 0 ? pat : pat.left(dot);
    const QString decPat = dot < 0 ? QString() : pat.mid(dot + 1);
    const bool thousands = intPat.contains(QLatin1Char(','));
    const int minInt = int(intPat.count(QLatin1Char('0')));
    const int maxDec = int(decPat.count(QLatin1Char('0')) + decPat.count(QLatin1Char('#')));
    const int minDec = int(decPat.count(QLatin1Char('0')));

    QString digits = fixedDigits(v, maxDec);
    QString ip = digits, fp;
    if (maxDec > 0) {
        ip = digits.section(QLatin1Char('.'), 0, 0);
        fp = digits.section(QLatin1Char('.'), 1, 1);
        while (fp.size() > minDec && fp.endsWith(QLatin1Char('0'))) fp.chop(1);
    }
    // A value that rounds to zero carries no minus sign.
    if (minus && ip.count(QLatin1Char('0')) == ip.size() && fp.count(QLatin1Char('0')) == fp.size()) minus = false;
    if (ip == QLatin1String("0") && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(QLatin1Char('0'));
    if (thousands) ip = groupThousands(ip);
    QString body = ip;
    if (!fp.isEmpty()) body += QLatin1Char('.') + fp;
    return (minus ? QStringLiteral("-") : QString()) + prefix + body + suffix;
}

QString formatPrintf(const QString& pattern, const QVariant& v) {
    const int pct = int(pattern.indexOf(QLatin1Char('%')));
    if (pct < 0) return pattern;
    int i = pct + 1;
    bool left = false;
    if (i < pattern.size() && pattern[i] == '-') {
        left = true;
        ++i;
    }
    int width = 0;
    while (i < pattern.size() && pattern[i].isDigit()) width = width * 10 + pattern[i++].digitValue();
    int prec = -1;
    if (i < pattern.size() && pattern[i] == '.') {
        ++i;
        prec = 0;
        while (i < pattern.size() && pattern[i].isDigit()) prec = prec * 10 + pattern[i++].digitValue();
    }
    if (i >= pattern.size()) return pattern;
    const QChar type = pattern[i].toLower();
    const QString before = pattern.left(pct), after = pattern.mid(i + 1);
    QString body;
    double d = 0;
    const bool num = toNumber(v, &d);
    switch (type.unicode()) {
        case 'd':
            body = num ? QString::number(qint64(std::llround(d))) : v.toString();
            if (num && prec > 0) {
                QString digits = QString::number(std::llabs(std::llround(d)));
                while (digits.size() < prec) digits.prepend(QLatin1Char('0'));
                body = (d < 0 ? QStringLiteral("-") : QString()) + digits;
            }
            break;
        case 'n':
        case 'm': {
            if (!num) {
                body = v.toString();
                break;
            }
            int dec = prec < 0 ? 2 : prec;
            QString digits = fixedDigits(d, dec);
            QString ip = dec > 0 ? digits.section(QLatin1Char('.'), 0, 0) : digits;
            QString fp = dec > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
            bool zero = ip.count(QLatin1Char('0')) == ip.size() && fp.count(QLatin1Char('0')) == fp.size();
            body = (d < 0 && !zero ? QStringLiteral("-") : QString()) + groupThousands(ip);
            if (!fp.isEmpty()) body += QLatin1Char('.') + fp;
            break;
        }
        case 'f':
        case 'e':
        case 'g': {
            if (!num) {
                body = v.toString();
                break;
            }
            int dec = prec < 0 ? 2 : prec;
            if (type == 'f') {
                QString digits = fixedDigits(d, dec);
                bool zero = digits.count(QLatin1Char('0')) + digits.count(QLatin1Char('.')) == digits.size();
                body = (d < 0 && !zero ? QStringLiteral("-") : QString()) + digits;
            } else {
                body = QString::number(d, type.toLatin1(), prec < 0 ? 6 : prec);
            }
            break;
        }
        default:  // 's' and anything unknown: the value as text
            body = v.toString();
            if (prec >= 0) body = body.left(prec);
            break;
    }
    if (body.size() < width) {
        const QString pad(width - body.size(), QLatin1Char(' '));
        body = left ? body + pad : pad + body;
    }
    return before + body + after;
}

QString formatDate(const QString& pattern, const QDate& d) {
    if (!d.isValid()) return QString();
    const Era* era = nullptr;
    for (const Era& e : kEras)
        if (d >= e.start) {
            era = &e;
            break;
        }
    const int eraYear = era ? d.year() - era->start.year() + 1 : d.year();
    QString out;
    const QString p = pattern;
    int i = 0;
    auto run = [&](QChar c) {
        int n = 0;
        while (i + n < p.size() && p[i + n].toLower() == c) ++n;
        return n;
    };
    while (i < p.size()) {
        const QChar c = p[i];
        const QChar lc = c.toLower();
        if (c == '"' || c == '\'') {
            int j = int(p.indexOf(c, i + 1));
            if (j < 0) j = int(p.size());
            out += p.mid(i + 1, j - i - 1);
            i = j + 1;
            continue;
        }
        int n = 0;
        if (lc == 'y') {
            n = run('y');
            out += n <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0')) : QString::number(d.year());
        } else if (lc == 'm') {
            n = run('m');
            if (n >= 3)
                out += QLocale(QLocale::Japanese).monthName(d.month(), n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else
                out += n == 2 ? QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0')) : QString::number(d.month());
        } else if (lc == 'd') {
            n = run('d');
            out += n == 2 ? QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0')) : QString::number(d.day());
        } else if (lc == 'g') {
            n = run('g');
            QString name = era ? QString::fromUtf16(era->name) : QString();
            out += n == 1 ? name.left(1) : name;
        } else if (lc == 'e') {
            n = run('e');
            out += n >= 2 ? QStringLiteral("%1").arg(eraYear, 2, 10, QLatin1Char('0')) : QString::number(eraYear);
        } else {
            out += c;
            n = 1;
        }
        i += n;
    }
    return out;
}

QString formatValue(const QVariant& value, const DisplayFormat& fmt) {
    if (!value.isValid() || value.isNull()) return QString();
    if (fmt.pattern.isEmpty() || fmt.kind == FormatKind::Text) {
        if (value.typeId() == QMetaType::Double) {
            double d = value.toDouble();
            if (std::fabs(d - std::round(d)) < 1e-9 && std::fabs(d) < 1e15) return QString::number(qint64(std::llround(d)));
            return QString::number(d, 'g', 15);
        }
        if (value.typeId() == QMetaType::QDate) return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
        return value.toString();
    }
    FormatKind kind = fmt.kind;
    QDate date;
    double num = 0;
    if (kind == FormatKind::Auto) {
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            kind = FormatKind::Date;
        else if (toNumber(value, &num) && looksNumeric(fmt.pattern))
            kind = FormatKind::Number;
        else if (toDate(value, &date) && looksDate(fmt.pattern))
            kind = FormatKind::Date;
        else
            kind = looksNumeric(fmt.pattern) ? FormatKind::Number : FormatKind::Text;
    }
    if (kind == FormatKind::Date) {
        if (!toDate(value, &date)) return value.toString();
        return formatDate(fmt.pattern, date);
    }
    if (kind == FormatKind::Number) {
        if (fmt.pattern.contains(QLatin1Char('%'))) return formatPrintf(fmt.pattern, value);
        if (!toNumber(value, &num)) return value.toString();
        return formatFloat(fmt.pattern, num);
    }
    return value.toString();
}

QString excelNumberFormat(const DisplayFormat& fmt, bool hideZeros) {
    QString base;
    if (fmt.pattern.isEmpty()) {
        base = QStringLiteral("General");
    } else if (fmt.kind == FormatKind::Date || fmt.kind == FormatKind::Text) {
        return QString();
    } else if (fmt.pattern.contains(QLatin1Char('%'))) {
        // "%2.0n" and friends: thousands separators with the given decimals.
        int dot = int(fmt.pattern.indexOf(QLatin1Char('.')));
        int dec = 2;
        if (dot >= 0) {
            dec = 0;
            for (int i = dot + 1; i < fmt.pattern.size() && fmt.pattern[i].isDigit(); ++i)
                dec = dec * 10 + fmt.pattern[i].digitValue();
        }
        const bool sep = fmt.pattern.contains(QLatin1Char('n')) || fmt.pattern.contains(QLatin1Char('m'));
        base = sep ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (dec > 0) base += QLatin1Char('.') + QString(dec, QLatin1Char('0'));
    } else {
        // Quote the literal characters of each section, keep the digit pattern.
        QStringList out;
        for (const QString& sec : fmt.pattern.split(QLatin1Char(';'))) {
            QString s, lit;
            auto flush = [&] {
                if (!lit.isEmpty()) s += QLatin1Char('"') + lit + QLatin1Char('"');
                lit.clear();
            };
            for (int i = 0; i < sec.size(); ++i) {
                QChar c = sec[i];
                if (c == '"' || c == '\'') {
                    int j = int(sec.indexOf(c, i + 1));
                    if (j < 0) j = int(sec.size());
                    lit += sec.mid(i + 1, j - i - 1);
                    i = j;
                } else if (isPatternChar(c)) {
                    flush();
                    s += c;
                } else {
                    lit += c;
                }
            }
            flush();
            // "#,0" shows thousands separators on screen; spell it the way spreadsheets expect.
            s.replace(QLatin1String("#,0"), QLatin1String("#,##0"));
            out << s;
        }
        base = out.join(QLatin1Char(';'));
    }
    if (hideZeros) {
        QStringList secs = base.split(QLatin1Char(';'));
        if (base == QLatin1String("General")) secs = {QStringLiteral("General"), QStringLiteral("-General")};
        while (secs.size() < 2) secs << QLatin1Char('-') + secs[0];
        if (secs.size() < 3) secs << QString();
        secs[2] = QString();
        base = secs.join(QLatin1Char(';'));
    }
    return base;
}

}  // namespace pel::report
