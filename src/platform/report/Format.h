#pragma once
// Display formats of report memos, in the notation the templates use:
//  - float patterns with up to three sections "positive;negative;zero": "#,0;△#,0;#,0", "#,##0",
//    "0.00", literal text in quotes or as plain non-pattern characters ("△", "円");
//  - printf-like formats "%2.0n" (thousands separators), "%d", "%.2f", "%s";
//  - date patterns "yyyy/mm/dd", "yy-mm-dd", "ggee年mm月dd日" (Japanese era and its year),
//    with quoted literals.
// formatValue() decides which kind of format a value takes; the formatting itself is the shared
// text formatter's (pel::text::FormatFloat, Format, FormatDateTime), so screens and prints agree.
#include <QString>
#include <QVariant>

namespace pel::report {

enum class FormatKind { Auto, Number, Date, Text };

struct DisplayFormat {
    FormatKind kind = FormatKind::Auto;  // Auto: by the value (a date value or ISO date text is a date)
    QString pattern;                     // empty: the value as it is
    bool isEmpty() const { return pattern.isEmpty(); }
};

// The value formatted for printing. Null values print as an empty string.
QString formatValue(const QVariant& value, const DisplayFormat& fmt);

// True when v is a number (or a text that is one) equal to zero; HideZeros blanks such values.
bool isZeroNumber(const QVariant& v);

// The value as a number when it is one (numeric type, or text that reads as a number).
// True for the integer and floating-point variant types (not text, not bool).
bool isNumericType(const QVariant& v);
bool toNumber(const QVariant& v, double* out);

// The value as a date when it is one (QDate, QDateTime or ISO "YYYY-MM-DD" text).
bool toDate(const QVariant& v, class QDate* out);

// The spreadsheet number format that shows numbers like the display format (used by the xlsx
// export, which writes amounts as numbers). Empty when the format is no number format.
QString excelNumberFormat(const DisplayFormat& fmt, bool hideZeros);

}  // namespace pel::report
