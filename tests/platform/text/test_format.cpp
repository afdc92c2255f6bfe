/*
 * Checks the number and date formatting functions against tables of pattern, value and expected
 * text. FormatFloat is covered for its sign sections, digit placeholders, grouping, quoted
 * literals and decimal rounding, and also through its integer and scaled overloads. FloatToStr,
 * the printf-like Format directives, and FormatDateTime with western and era patterns, times and
 * invalid dates are covered as well. Every case compares whole strings, so any padding or sign
 * difference fails the row.
 */
#include <gtest/gtest.h>

#include "platform/text/Format.h"

#include <limits>

using namespace pel::text;

// A pattern splits on ';' into positive, negative and zero sections. An empty or missing negative
// section falls back to the positive one with a leading minus. The zero section is chosen after
// rounding, so -0.4 under "#,0;△#,0;#,0" rounds to 0 and prints "0" rather than "△0". A '#' prints
// nothing for a zero digit, which is why "#,#" of 0 and "#.##" of 0 are empty.
TEST(FormatFloat, PatternsOfScreensAndReports) {
    struct {
        const char* pattern;
        double value;
        const char* expected;
    } cases[] = {
        // The table every FormatFloat reader knows.
        {"", 1234, "1234"},
        {"0", -1234, "-1234"},
        {"0", 0.5, "1"},
        {"0.00", 0.5, "0.50"},
        {"#.##", 0.5, ".5"},
        {"#.##", 0, ""},
        {"#,##0.00", -1234, "-1,234.00"},
        {"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
        {"#,##0.00;;Zero", 0, "Zero"},
        {"#,##0.00;;Zero", -1234, "-1,234.00"},
        // Negatives marked with △ and a zero section.
        {"#,0;△#,0;#,0", 1234567, "1,234,567"},
        {"#,0;△#,0;#,0", -1234, "△1,234"},
        {"#,0;△#,0;#,0", 0, "0"},
        {"#,0;△#,0;#,0", -0.4, "0"},  // rounds to zero: no "△0"
        {"#,0;△#,0;#,0", -0.5, "△1"},
        {"#,0;△#,#;#,0", -1000, "△1,000"},
        {"#,#;△#,#;#,#", 0, ""},
        {"#,#", 0, ""},
        {"#,###", 999, "999"},
        {"#,##0", -0.3, "0"},         // no "-0"
        {"#,##0", -999999.5, "-1,000,000"},
        // The number edit's display.
        {"###,###,###,###,##0.####", 1234.5, "1,234.5"},
        {"###,###,###,###,##0.####", 1234, "1,234"},
        {"###,###,###,###,##0.####", 0, "0"},
        {"###,###,###,###,##0.####", 0.00004, "0"},
        {"###,###,###,###,##0.####", 0.00005, "0.0001"},
        {"###,###,###,###,##0.####", -12.34567, "-12.3457"},
        {"###,###,###,###,##0.####", 123456789012345.0, "123,456,789,012,345"},
        // Decimal rounding, not binary: 2.675 and 1.005 are stored just below.
        {"0.00", 2.675, "2.68"},
        {"0.00", 1.005, "1.01"},
        {"0.00", -2.675, "-2.68"},
        // Literal text.
        {"#,0円", 1500, "1,500円"},
        {"'¥'#,0", -5, "-¥5"},
        {"#,0' ;'", 1, "1 ;"},
        {"\"(\"0\")\"", 7, "(7)"},
        {"000", 5, "005"},
        {"#", 0, ""},
    };
    for (const auto& c : cases) {
        // The trace names both pattern and value, because several rows share one pattern.
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::to_string(c.value));
        // Patterns and expectations go through UTF-8 because they carry △, 円 and ¥.
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.pattern), c.value), QString::fromUtf8(c.expected));
    }
}

// The integer overloads keep every digit instead of passing through a double's rounding.
TEST(FormatFloat, ExactIntegersAndScaledMoney) {
    // qint64's minimum has no positive counterpart in qint64, yet its 19 digits must still print
    // in full.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,0"), std::numeric_limits<qint64>::min()),
              QStringLiteral("-9,223,372,036,854,775,808"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,0;△#,0"), qint64(-1234567890123)),
              QStringLiteral("△1,234,567,890,123"));
    // An int zero still selects the zero section.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,0;△#,0;#,0"), 0), QStringLiteral("0"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,0;△#,0"), -5L), QStringLiteral("△5"));
    // An unsigned value above INT_MAX must not wrap negative.
    EXPECT_EQ(FormatFloat(QStringLiteral("#,0"), 4000000000U), QStringLiteral("4,000,000,000"));
    EXPECT_EQ(FormatThousands(-2500), QStringLiteral("-2,500"));
    // Ten-thousandths of a yen.
    EXPECT_EQ(FormatFloatScaled(QStringLiteral("#,0.####"), 123456789, 4), QStringLiteral("12,345.6789"));
    // The scaled overload reads the integer as having the given number of implied decimals. With 4
    // decimals, 123456789 is 12345.6789. -5000 is -0.5, which rounds away from zero to -1, while
    // -4999 is -0.4999 and rounds to 0.
    EXPECT_EQ(FormatFloatScaled(QStringLiteral("#,0"), -5000, 4), QStringLiteral("-1"));
    EXPECT_EQ(FormatFloatScaled(QStringLiteral("#,0"), -4999, 4), QStringLiteral("0"));
    // Because the rounded value is zero, the zero section wins over the negative one, giving ゼロ.
    EXPECT_EQ(FormatFloatScaled(QStringLiteral("#,0;△#,0;ゼロ"), -4999, 4), QStringLiteral("ゼロ"));

    // FloatToStr prints the shortest digits that read back, with no trailing zeros.
    EXPECT_EQ(FloatToStr(1234.5), QStringLiteral("1234.5"));
    EXPECT_EQ(FloatToStr(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(FloatToStr(100), QStringLiteral("100"));
    // Negative zero prints without its sign.
    EXPECT_EQ(FloatToStr(-0.0), QStringLiteral("0"));
    EXPECT_EQ(FloatToStr(0.00001), QStringLiteral("0.00001"));
    // A large magnitude like 1e20 switches to exponent form with an upper-case E and no padding.
    // 0.00001 still prints plainly, but -1.5e-7 switches to exponent form too.
    EXPECT_EQ(FloatToStr(1e20), QStringLiteral("1E20"));
    EXPECT_EQ(FloatToStr(-1.5e-7), QStringLiteral("-1.5E-7"));
    // NaN prints as the upper-case word.
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
}

TEST(Format, Directives) {
    // got holds text already formatted when the array is built, so the loop only compares.
    struct {
        const char* name;
        QString got;
        const char* expected;
    } cases[] = {
        {"%2.0n thousands", Format(QStringLiteral("%2.0n"), {1234567.0}), "1,234,567"},
        {"%2.0n narrow", Format(QStringLiteral("%2.0n"), {5.0}), " 5"},
        {"%2.0n negative", Format(QStringLiteral("%2.0n"), {-1234.5}), "-1,235"},
        {"%2.0n no -0", Format(QStringLiteral("%2.0n"), {-0.4}), " 0"},
        {"%15.0n int", Format(QStringLiteral("%15.0n"), {1000}), "          1,000"},
        {"%n default 2 places", Format(QStringLiteral("%n"), {1234.5}), "1,234.50"},
        {"%d", Format(QStringLiteral("%d"), {42}), "42"},
        {"%2d", Format(QStringLiteral("%2d"), {4}), " 4"},
        {"%.2d", Format(QStringLiteral(" ＊＊ %.2d 月　計　＊＊"), {4}), " ＊＊ 04 月　計　＊＊"},
        {"%.5d-%.2d", Format(QStringLiteral("%.5d-%.2d"), {123, 4}), "00123-04"},
        {"%.3d negative", Format(QStringLiteral("%.3d"), {-5}), "-005"},
        {"%.d", Format(QStringLiteral("%.d 件"), {7}), "7 件"},
        {"%d of a float rounds", Format(QStringLiteral("%d"), {2.5}), "3"},
        {"%s", Format(QStringLiteral("%s"), {"abc"}), "abc"},
        {"%5s %s", Format(QStringLiteral("%5s %s"), {"123", "現金"}), "  123 現金"},
        {"%3d %S", Format(QStringLiteral("%3d %S"), {2, "本部"}), "  2 本部"},
        {"%-5s", Format(QStringLiteral("%-5s|"), {"ab"}), "ab   |"},
        {"%.2s", Format(QStringLiteral("%.2s"), {"abc"}), "ab"},
        {"%s of a number", Format(QStringLiteral("%s/%s"), {12, 0.5}), "12/0.5"},
        {"%.1f", Format(QStringLiteral("%.1f"), {2.25}), "2.3"},
        {"%.1f no -0", Format(QStringLiteral("%.1f"), {-0.04}), "0.0"},
        {"%f", Format(QStringLiteral("%f"), {1}), "1.00"},
        {"caption", Format(QStringLiteral("(自)%s年%2d月%2d日"), {"令和06", 4, 1}), "(自)令和06年 4月 1日"},
        {"western caption", Format(QStringLiteral("(至)%4d年%2d月%2d日"), {2025, 3, 31}), "(至)2025年 3月31日"},
        {"%%", Format(QStringLiteral("%d%%"), {5}), "5%"},
        {"missing argument", Format(QStringLiteral("%d %d"), {1}), "1 %d"},
        {"unknown type", Format(QStringLiteral("%q"), {1}), "%q"},
        {"index", Format(QStringLiteral("%1:s %0:s"), {"a", "b"}), "b a"},
        {"star width", Format(QStringLiteral("%*d"), {4, 7}), "   7"},
        {"%x", Format(QStringLiteral("%x"), {255}), "FF"},
        {"%m", Format(QStringLiteral("%20m"), {1234}), "              ¥1,234"},
        {"%m negative", Format(QStringLiteral("%m"), {-5.0}), "-¥5"},
        {"%e", Format(QStringLiteral("%e"), {1234.5}), "1.23450000000000E+003"},
        {"%g", Format(QStringLiteral("%g"), {0.5}), "0.5"},
        {"%g voucher number", Format(QStringLiteral("%g"), {123456.0}), "123456"},
        {"-  %2g line number", Format(QStringLiteral("-  %2g"), {3}), "-   3"},
        {"path example", Format(QStringLiteral("(例２) C:\\%.4d\\"), {2024}), "(例２) C:\\2024\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));
    }
    // The double overload of FormatThousands rounds to a whole number before grouping: -1234567.4
    // becomes -1,234,567.
    EXPECT_EQ(FormatThousands(-1234567.4), QStringLiteral("-1,234,567"));
    EXPECT_EQ(FormatThousands(qint64(-1000)), QStringLiteral("-1,000"));
}

// Date letters are case-insensitive. g gives the era's first character, gg its full name, e the
// era year and ee the year in two digits. Text in ' or " is copied as is, an empty pair '' adds
// nothing, and ddddd, dddddd and c give whole-date forms.
TEST(FormatDateTime, PatternsAndEras) {
    // A Monday, so ddd and dddd yield 月 and 月曜日.
    const QDate d(2024, 4, 1);  // a Monday
    struct {
        const char* pattern;
        QDate date;
        const char* expected;
    } cases[] = {
        {"yyyy/mm/dd", d, "2024/04/01"},
        {"YYYY/MM/DD", d, "2024/04/01"},
        {"yyyy-mm-dd", d, "2024-04-01"},
        {"yy/mm/dd", d, "24/04/01"},
        {"mm/dd", d, "04/01"},
        {"yyyymm", d, "202404"},
        {"yyyy年m月d日", d, "2024年4月1日"},
        {"yyyy'年'm'月'd'日'", QDate(2025, 12, 31), "2025年12月31日"},
        {"yyyy' 年度", d, "2024 年度"},               // an unclosed quote runs to the end
        {"ggee年m月d日", d, "令和06年4月1日"},
        {"ggee\"年\"m\"月\"d\"日\"", d, "令和06年4月1日"},
        {"gg''ee' 年度", d, "令和06 年度"},
        {"ge", d, "令6"},
        {"\"(自)\"yyyy\"年\" m\"月\" d\"日\"", d, "(自)2024年 4月 1日"},
        // Era boundaries.
        {"ggee", QDate(1989, 1, 7), "昭和64"},
        {"ggee", QDate(1989, 1, 8), "平成01"},
        {"ggee", QDate(2019, 4, 30), "平成31"},
        {"ggee", QDate(2019, 5, 1), "令和01"},
        {"gge", QDate(1926, 12, 25), "昭和1"},
        {"ddd dddd", d, "月 月曜日"},
        {"ddddd", d, "2024/04/01"},
        {"dddddd", d, "2024年4月1日"},
        {"c", d, "2024/04/01"},
        {"mmm", d, "4月"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.pattern), c.date), QString::fromUtf8(c.expected));
    }
    // The 7 ms component appears as "007" under zzz.
    const QDateTime t(QDate(2024, 4, 1), QTime(13, 5, 9, 7));
    // mm is minutes here because it follows an hour field.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd hh:mm:ss"), t), QStringLiteral("2024/04/01 13:05:09"));
    // "mm" after an hour is minutes, even with quoted text between them.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\"hh\"時\"mm\"分\""),
                             QDateTime(QDate(2024, 10, 7), QTime(13, 5))),
              QStringLiteral("2024年10月07日13時05分"));
    // nn is always minutes, and am/pm switches to a 12-hour clock: 13 becomes 1 and the marker
    // becomes "pm".
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn am/pm"), t), QStringLiteral("1:05 pm"));
    // ampm gives the Japanese marker 午後 in place of am/pm.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ampm h時"), t), QStringLiteral("午後 1時"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), t), QStringLiteral("13:05:09.007"));
    // With a time part, c appends the time to the short date.
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), t), QStringLiteral("2024/04/01 13:05:09"));
    // An invalid date formats as an empty string rather than as zeros.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd"), QDate()), QString());
    EXPECT_EQ(DateToStr(QDate(2019, 5, 1)), QStringLiteral("2019/05/01"));
}
