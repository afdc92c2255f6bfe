/*
 * Converts field values between what callers pass in and what SQLite stores, by the field's type.
 * toStorage gives text, a 64-bit integer, a rounded double, ISO date text or bytes, and throws a
 * DbError of kind Conversion when text is not of the type or a number is out of the field's range.
 * fromStorage turns a stored value back into the type the field promises. Dates try quickDate
 * before parseDate's Qt formats, and money goes through toReal, then checkedMoney, then
 * roundMoney.
 */
#include "platform/db/Database.h"

#include "platform/db/DbDetail.h"
#include "platform/db/MoneyText.h"

#include "platform/text/Cp932.h"
#include "platform/text/Format.h"

#include <climits>
#include <cmath>

namespace pel::db {

using namespace detail;

// ---- value conversion ---------------------------------------------------------------------------

namespace {

// The message quotes the text, the kind of value expected and the field name; since it never
// returns, callers need no value after calling it.
[[noreturn]] void conversionError(const FieldDef& f, const QString& text, const QString& what) {
    throw DbError(QStringLiteral("'%1' は%2として無効です（%3）。").arg(text, what, f.name), DbError::Kind::Conversion);
}

// A money value must be a finite amount the currency holds: anything else would be stored as
// a wrapped-around or zero amount.
double checkedMoney(const FieldDef& f, const QString& text, double v) {
    if (!std::isfinite(v)) conversionError(f, text, QStringLiteral("数値"));
    if (!Currency::holds(v))
        throw DbError(QStringLiteral("'%1' は金額として範囲外です（%2）。").arg(text, f.name), DbError::Kind::Conversion);
    return v;
}

// Digits of s from `at`, at least `least` and at most `most` of them; -1 when there are fewer.
int digitsAt(const QString& s, qsizetype& at, int least, int most) {
    // `at` moves past every digit read, even when fewer than `least` were found; the caller then
    // rejects the -1. Example: "2024/3/5" with `at` on 5, least 1 and most 2 reads 3 and leaves
    // `at` on the second '/'.
    int n = 0, v = 0;
    while (at < s.size() && n < most && s[at] >= u'0' && s[at] <= u'9') {
        v = v * 10 + (s[at].unicode() - u'0');
        ++at;
        ++n;
    }
    return n >= least ? v : -1;
}

// The forms a converted file nearly always holds, read without Qt's general date parser (a
// journal has a date on every one of its hundreds of thousands of lines): "yyyy/M/d", "yyyy-M-d"
// (one or two digits each), "yyyy.MM.dd" and "yyyyMMdd". Anything else is left to the formats.
QDate quickDate(const QString& s) {
    qsizetype at = 0;
    // The year must be exactly four digits. "20240305" (size 8, `at` 4 after the year) takes the
    // compact branch and gives month 03 and day 05. A bare "2024" is invalid here.
    const int y = digitsAt(s, at, 4, 4);
    if (y < 0) return QDate();
    if (at == s.size()) return QDate();
    if (s.size() == 8 && at == 4) {
        const int m = digitsAt(s, at, 2, 2), d = digitsAt(s, at, 2, 2);
        return m >= 0 && d >= 0 && at == s.size() ? QDate(y, m, d) : QDate();
    }
    const QChar sep = s[at];
    if (sep != u'/' && sep != u'-' && sep != u'.') return QDate();
    // With '.' each part needs two digits, so "2024.3.5" is refused here and left to the formats.
    // An impossible day such as 2024/2/30 gives an invalid QDate and also falls through.
    const int least = sep == u'.' ? 2 : 1;
    ++at;
    const int m = digitsAt(s, at, least, 2);
    if (m < 0 || at >= s.size() || s[at] != sep) return QDate();
    ++at;
    const int d = digitsAt(s, at, least, 2);
    if (d < 0 || at != s.size()) return QDate();
    return QDate(y, m, d);
}

QDate parseDate(const QString& s) {
    // Any invalid quick result falls through to each format in turn, then to an ISO date-time
    // whose date part is kept; if nothing matches, the result is an invalid QDate.
    if (const QDate quick = quickDate(s); quick.isValid()) return quick;
    static const char* formats[] = {"yyyy/MM/dd", "yyyy-MM-dd", "yyyy/M/d", "yyyy-M-d", "yyyyMMdd", "yyyy.MM.dd"};
    for (const char* f : formats) {
        QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid()) return d;
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (dt.isValid()) return dt.date();
    return QDate();
}

qint64 toWhole(const FieldDef& f, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = v.toDouble();
        // 9.2e18 keeps llround inside qint64's range, and llround rounds halves away from zero
        // (2.5 gives 3). The field's own range is checked afterwards by toStorage.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) conversionError(f, v.toString(), QStringLiteral("整数値"));
        return std::llround(d);
    }
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        bool ok = false;
        // The text has already been trimmed, so " 12 " reads as 12; "1.5" fails toLongLong and
        // throws.
        qint64 n = s.toLongLong(&ok);
        if (!ok) {
            // The engine's integer fields take "12" and "+12", not "1.5" or "abc".
            conversionError(f, s, QStringLiteral("整数値"));
        }
        return n;
    }
    default: break;
    }
    // A Currency rounds to whole yen, halves away from zero; other types go through QVariant's own
    // conversion.
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().roundYen();
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (!ok) conversionError(f, v.toString(), QStringLiteral("整数値"));
    return n;
}

double toReal(const FieldDef& f, const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Currency>()) return v.value<Currency>().toDouble();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // Money text is read by Currency::fromString first, which takes commas and up to four
        // decimals and rounds on the fifth. On failure the code tells an out-of-range number apart
        // from text that is not a number.
        if (f.type == FieldType::Money) {
            bool ok = false;
            Currency c = Currency::fromString(s, &ok);
            if (!ok) {
                QString t = s;
                t.remove(QLatin1Char(','));
                // A number, but not one the currency holds: beyond the range even where the
                // nearest double is not (922337203685477.0001 reads as the top amount) and where
                // there is none (four hundred digits).
                const double d = t.toDouble(&ok);
                if ((ok && std::isfinite(d)) || isNumberText(t))
                    throw DbError(QStringLiteral("'%1' は金額として範囲外です（%2）。").arg(s, f.name), DbError::Kind::Conversion);
                conversionError(f, s, QStringLiteral("数値"));
            }
            return c.toDouble();
        }
        bool ok = false;
        QString t = s;
        // Commas are removed, so "1,234.5" reads as 1234.5.
        t.remove(QLatin1Char(','));
        double d = t.toDouble(&ok);
        if (!ok) conversionError(f, s, QStringLiteral("数値"));
        return d;
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1.0 : 0.0;
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok) conversionError(f, v.toString(), QStringLiteral("数値"));
    return d;
}

}  // namespace

QVariant Database::toStorage(const FieldDef& f, const QVariant& v) {
    // Null, invalid and invalid-date values all store as NULL. Blank text is also stored as NULL
    // for numeric, date and boolean fields, but text fields keep it.
    if (!v.isValid() || v.isNull()) return QVariant();
    if (v.typeId() == QMetaType::QDate && !v.toDate().isValid()) return QVariant();
    const bool emptyText = v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
    switch (f.type) {
    case FieldType::VarChar:
    case FieldType::Char: {
        QString s;
        // Non-text values get fixed text forms before the CP932 byte cut.
        if (v.typeId() == QMetaType::QDate) s = dateText(v.toDate());
        else if (v.typeId() == QMetaType::Bool) s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (v.typeId() == QMetaType::Double) s = pel::text::FloatToStr(v.toDouble());
        else if (v.metaType() == QMetaType::fromType<Currency>()) s = v.value<Currency>().toString();
        else s = v.toString();
        // VARCHAR(n) is n bytes of CP932: the engine keeps only what fits, never half a character.
        if (f.size > 0) s = pel::text::leftCp932Bytes(s, f.size);
        return s;
    }
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc: {
        if (emptyText) return QVariant();
        qint64 n = toWhole(f, v);
        // SmallInt allows -32768..32767, while Integer and AutoInc allow 32-bit int. Example:
        // 40000 into a SmallInt throws instead of being cut.
        const qint64 lo = f.type == FieldType::SmallInt ? -32768 : INT_MIN;
        const qint64 hi = f.type == FieldType::SmallInt ? 32767 : INT_MAX;
        if (n < lo || n > hi)
            throw DbError(QStringLiteral("値 %1 はフィールド %2 の範囲外です。").arg(n).arg(f.name), DbError::Kind::Conversion);
        return QVariant::fromValue<qlonglong>(n);
    }
    case FieldType::Money:
        if (emptyText) return QVariant();
        // Example: "12.34567" is read by Currency as 12.3457, passes the range check, and
        // roundMoney keeps it at 12.3457.
        return roundMoney(checkedMoney(f, v.toString(), toReal(f, v)));
    case FieldType::Float: {
        if (emptyText) return QVariant();
        const double d = toReal(f, v);
        if (!std::isfinite(d)) conversionError(f, v.toString(), QStringLiteral("数値"));
        return d;
    }
    case FieldType::Date: {
        if (emptyText) return QVariant();
        QDate d;
        if (v.typeId() == QMetaType::QDate) d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime) d = v.toDateTime().date();
        else d = parseDate(v.toString().trimmed());
        if (!d.isValid()) conversionError(f, v.toString(), QStringLiteral("日付"));
        // Stored as "yyyy-MM-dd", which fromStorage reads back through its first ten characters.
        return d.toString(Qt::ISODate);
    }
    case FieldType::Boolean: {
        if (emptyText) return QVariant();
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            // Case and surrounding spaces are ignored; any other spelling throws.
            if (s == "true" || s == "t" || s == "1" || s == "yes" || s == "y") return QVariant::fromValue<qlonglong>(1);
            if (s == "false" || s == "f" || s == "0" || s == "no" || s == "n") return QVariant::fromValue<qlonglong>(0);
            conversionError(f, v.toString(), QStringLiteral("論理値"));
        }
        if (v.typeId() == QMetaType::Double) return QVariant::fromValue<qlonglong>(v.toDouble() != 0.0 ? 1 : 0);
        // Any other type stores 1 when it is a nonzero integer or true.
        return QVariant::fromValue<qlonglong>(v.toLongLong() != 0 || v.toBool() ? 1 : 0);
    }
    case FieldType::Blob:
        if (v.typeId() == QMetaType::QByteArray) return v;
        // Non-byte values are stored as the UTF-8 bytes of their text.
        return v.toString().toUtf8();
    }
    return v;
}

QVariant Database::fromStorage(const FieldDef& f, const QVariant& stored) {
    if (!stored.isValid() || stored.isNull()) return QVariant();
    switch (f.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        // A REAL stored in an integer column reads as the nearest whole number, halves away from
        // zero.
        if (stored.typeId() == QMetaType::Double) return QVariant::fromValue<qlonglong>(std::llround(stored.toDouble()));
        return QVariant::fromValue<qlonglong>(stored.toLongLong());
    case FieldType::Money:
    case FieldType::Float: return stored.toDouble();
    case FieldType::Date: {
        const QString s = stored.toString();
        // Only the first ten characters are read as an ISO date, so a value with a time after it
        // still reads; other forms fall back to parseDate.
        QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (!d.isValid()) d = parseDate(s);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Boolean:
        if (stored.typeId() == QMetaType::QString) {
            const QString s = stored.toString().toLower();
            // Only "true", "t" and "1" read as true; any other text reads as false.
            return s == "true" || s == "t" || s == "1";
        }
        return stored.toLongLong() != 0;
    case FieldType::Blob: return stored.typeId() == QMetaType::QByteArray ? stored : QVariant(stored.toString().toUtf8());
    case FieldType::VarChar:
    case FieldType::Char:
        // A REAL in a text column is read as FloatToStr text, and bytes are decoded as UTF-8.
        if (stored.typeId() == QMetaType::Double) return pel::text::FloatToStr(stored.toDouble());
        if (stored.typeId() == QMetaType::QByteArray) return QString::fromUtf8(stored.toByteArray());
        return stored.toString();
    }
    return stored;
}

}  // namespace pel::db
