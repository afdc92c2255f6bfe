#pragma once
// Number and date formatting with the patterns that screens, reports and CSV files are written
// in, following the rules of the formatting routines the screens were designed around:
//
//  - FormatFloat patterns ("#,0;△#,0;#,0", "#,##0", "###,###,###,###,##0.####"): up to three
//    sections separated by ";" for positive, negative and zero values; "0" is a digit that always
//    prints, "#" a digit that prints only when significant, the first "." the decimal point (it
//    is left out when no decimal digit prints), any "," asks for thousands separators, text in
//    '…' or "…" and any other character is copied. A negative value formatted by a negative
//    section prints without its minus sign (the section supplies its own mark, such as △); an
//    empty or missing section falls back to the first one (with "-" for negatives). Rounding is
//    half away from zero on the value's decimal digits. A value that rounds to zero takes the
//    zero section, or the first without a sign: "-0" and "△0" never print.
//  - Format directives ("%2.0n", "%d", "%.2d", "%5s", "%.1f", "%s年%2d月%2d日"):
//    %[index:][-][width][.precision]type with the types d u x f n m e g s and "%%"; width pads
//    with blanks (to the left, or to the right after "-"), counted in characters.
//  - Date patterns ("yyyy/mm/dd", "yyyy'年'm'月'd'日'", "ggee年m月d日", "yy/mm/dd"): y, m, d,
//    g (era abbreviation, "令"), gg (era name, "令和"), e (era year), ee (two-digit era year),
//    h, n (or m after h), s, z, t, c, am/pm, "/" and ":", quoted text; an unclosed quote runs to
//    the end. Letters are recognised in either case. Names are the Japanese ones (月 names
//    "4月", weekdays "月"/"月曜日", 午前/午後).
//
// Exponent forms ("0.00E+00") are not supported: "E" is copied like any other character.
//
// Numbers come as double, as int64 (exact), or as int64 units of 10^-scale (exact money values:
// a db::Currency prints with FormatFloatScaled(pattern, c.raw(), 4)). Doubles are taken at 15
// significant digits, so that binary noise (2.675 stored as 2.67499…) does not change a rounding.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <initializer_list>
#include <type_traits>

namespace pel::text {

// Settings of the Japanese system these formats are designed for.
inline constexpr char16_t kDateSeparator = u'/';
inline constexpr char16_t kTimeSeparator = u':';
QString ShortDateFormat();  // "yyyy/mm/dd" (the program sets it at start)
QString LongDateFormat();   // "yyyy'年'm'月'd'日'"

QString FormatFloat(const QString& pattern, double value);
QString FormatFloat(const QString& pattern, qint64 value);
// Any other integer type (int, long, unsigned) goes through the exact int64 form.
template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, qint64> && !std::is_same_v<T, bool>)
QString FormatFloat(const QString& pattern, T value) {
    return FormatFloat(pattern, static_cast<qint64>(value));
}
// value = units × 10^-scale (scale 0 … 18), formatted exactly.
QString FormatFloatScaled(const QString& pattern, qint64 units, int scale);

// The shortest text of a value with up to 15 significant digits ("1234.5", "0.1", "1E20",
// "1.5E-7"), as numbers are shown and written when no format is given.
QString FloatToStr(double value);

// One argument of Format.
class FormatArg {
public:
    enum class Kind { Int, Float, Text };
    FormatArg(int v) : kind_(Kind::Int), i_(v) {}
    FormatArg(long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(long long v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Int), i_(v) {}
    FormatArg(unsigned long v) : kind_(Kind::Int), i_(static_cast<qint64>(v)) {}
    FormatArg(unsigned long long v) : kind_(Kind::Int), i_(static_cast<qint64>(v)) {}
    FormatArg(double v) : kind_(Kind::Float), d_(v) {}
    FormatArg(const QString& v) : kind_(Kind::Text), s_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), s_(QString::fromUtf8(v)) {}
    FormatArg(QChar v) : kind_(Kind::Text), s_(v) {}

    Kind kind() const { return kind_; }
    qint64 toInt() const { return i_; }
    double toFloat() const { return d_; }
    const QString& text() const { return s_; }

private:
    Kind kind_;
    qint64 i_ = 0;
    double d_ = 0;
    QString s_;
};

// Fills the directives of fmt from args. A directive without an argument, or of an
// unknown type, is copied as it stands instead of failing; a number given to %s prints as text,
// a fraction given to %d is rounded half away from zero.
QString Format(const QString& fmt, std::initializer_list<FormatArg> args);

// Thousands separators and `decimals` places: Format("%.<decimals>n").
QString FormatThousands(double value, int decimals = 0);
QString FormatThousands(qint64 value);
template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, qint64> && !std::is_same_v<T, bool>)
QString FormatThousands(T value) {
    return FormatThousands(static_cast<qint64>(value));
}

QString FormatDateTime(const QString& pattern, const QDateTime& value);
QString FormatDateTime(const QString& pattern, const QDate& value);

// The date in the short date format ("2024/04/01"); empty for an invalid date.
QString DateToStr(const QDate& d);

}  // namespace pel::text
