/*
 * Converts QVariant values to printed text under a DisplayFormat and translates display patterns
 * into spreadsheet number formats. toNumber and toDate are the shared coercions. When the format
 * kind is Auto, formatValue uses them to choose Date, Number or Text, then hands the pattern to
 * the text formatting helpers. Text values stay text unless the format kind says otherwise, so
 * codes keep their leading zeros. excelNumberFormat rebuilds a pattern section by section and,
 * when zeros are hidden, blanks the third section.
 */
#include "platform/report/Format.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include "platform/text/Format.h"

#include <cmath>

namespace pel::report {

bool isNumericType(const QVariant& v) {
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
            return true;
        default:
            return false;
    }
}

// Text is trimmed before parsing, so " 12.5 " gives 12.5. On false, *out is left untouched; Bool
// counts as 1 or 0.
bool toNumber(const QVariant& v, double* out) {
    if (!v.isValid() || v.isNull()) return false;
    if (isNumericType(v)) {
        *out = v.toDouble();
        return true;
    }
    switch (v.typeId()) {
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
    // Only numbers: a code "0" or "000" is text and prints as it is.
    double d;
    // The tolerance treats 0.00004 as zero; text values are never zero here.
    return v.typeId() != QMetaType::QString && toNumber(v, &d) && std::fabs(d) < 0.00005;
}

// Text counts as a date only when it starts with YYYY-MM-DD; anything after the first ten
// characters, such as a time, is ignored.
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

// Long and ULong are numeric but not listed here, so they take the double route below.
bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

bool isPatternChar(QChar c) { return c == '#' || c == '0' || c == '.' || c == ','; }

// Any '#', '0' or '%' in the pattern marks it as a number pattern.
bool looksNumeric(const QString& p) {
    return p.contains(QLatin1Char('#')) || p.contains(QLatin1Char('0')) || p.startsWith(QLatin1Char('%')) ||
           p.contains(QLatin1Char('%'));
}

// The test ignores case, and any 'g' in the pattern counts as a date marker.
bool looksDate(const QString& p) {
    QString q = p.toLower();
    return q.contains(QLatin1String("yy")) || q.contains(QLatin1String("mm")) || q.contains(QLatin1String("dd")) ||
           q.contains(QLatin1String("ee")) || q.contains(QLatin1Char('g'));
}

// "%2.0n" and the like: integers go through the exact form, text as it is.
QString formatPrintf(const QString& pattern, const QVariant& v) {
    if (v.typeId() == QMetaType::QString) return pel::text::Format(pattern, {v.toString()});
    double d = 0;
    if (!toNumber(v, &d)) return pel::text::Format(pattern, {v.toString()});
    if (isIntegral(v)) return pel::text::Format(pattern, {v.toLongLong()});
    return pel::text::Format(pattern, {d});
}

}  // namespace

QString formatValue(const QVariant& value, const DisplayFormat& fmt) {
    if (!value.isValid() || value.isNull()) return QString();
    // Without a pattern, or with the Text kind, text prints as it is and floating numbers and
    // dates use the screen conversions.
    if (fmt.pattern.isEmpty() || fmt.kind == FormatKind::Text) {
        if (value.typeId() == QMetaType::QString) return value.toString();
        // Without a format numbers and dates print as the screens show them.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return pel::text::FloatToStr(value.toDouble());
        if (value.typeId() == QMetaType::QDate) return pel::text::DateToStr(value.toDate());
        return value.toString();
    }
    FormatKind kind = fmt.kind;
    QDate date;
    double num = 0;
    // Auto example: the text "0012" with pattern "#,0" stays Text and prints "0012". Date text
    // takes the Date kind only when the pattern looks like a date pattern.
    if (kind == FormatKind::Auto) {
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            kind = FormatKind::Date;
        else if (value.typeId() == QMetaType::QString)
            // Text keeps its form (account codes keep their leading zeros); ISO date text takes
            // a date pattern. A number format applies to text only when the template says so.
            kind = toDate(value, &date) && looksDate(fmt.pattern) ? FormatKind::Date : FormatKind::Text;
        else if (toNumber(value, &num) && looksNumeric(fmt.pattern))
            kind = FormatKind::Number;
        else
            kind = FormatKind::Text;
    }
    if (kind == FormatKind::Date) {
        // A value that cannot be read as a date prints through QVariant::toString.
        if (!toDate(value, &date)) return value.toString();
        return pel::text::FormatDateTime(fmt.pattern, date);
    }
    if (kind == FormatKind::Text) {
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return pel::text::FloatToStr(value.toDouble());
        return value.toString();
    }
    if (kind == FormatKind::Number) {
        // A pattern containing '%' goes printf-style through formatPrintf; other number patterns
        // use FormatFloat, with integers through the qint64 overload.
        if (fmt.pattern.contains(QLatin1Char('%'))) return formatPrintf(fmt.pattern, value);
        if (!toNumber(value, &num)) return value.toString();
        if (isIntegral(value)) return pel::text::FormatFloat(fmt.pattern, qint64(value.toLongLong()));
        return pel::text::FormatFloat(fmt.pattern, num);
    }
    return value.toString();
}

// An empty pattern gives General. The Date and Text kinds give an empty string, meaning no number
// format.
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
                // A quoted run is copied up to the matching quote, or to the end of the section
                // when none follows.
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
    // The format is padded to positive;negative;zero with an empty zero section: "#,##0" becomes
    // "#,##0;-#,##0;" and General becomes "General;-General;".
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
