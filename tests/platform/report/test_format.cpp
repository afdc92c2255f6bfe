/*
 * Checks value formatting, the test for numeric zeros, the conversion of template number formats
 * to spreadsheet formats, and the parsing of bracketed expressions in text. formatValue takes a
 * value and a DisplayFormat made of a kind and a pattern, and each row of the cases table
 * exercises one rule.
 */
#include <gtest/gtest.h>

#include <QDate>

#include "platform/report/Expr.h"
#include "platform/report/Format.h"

using namespace pel::report;

TEST(ReportFormat, DisplayFormatsOfTheTemplates) {
    struct Case {
        const char* name;
        QVariant value;
        DisplayFormat fmt;
        QString expected;
    };
    // Three sections: positive, negative with a triangle in place of the minus, and zero.
    const DisplayFormat tri{FormatKind::Auto, "#,0;△#,0;#,0"};
    const DisplayFormat n20{FormatKind::Auto, "%2.0n"};
    const DisplayFormat era{FormatKind::Date, "ggee年mm月dd日"};
    const Case cases[] = {
        {"positive", 1234567.0, tri, "1,234,567"},
        {"negative gets a triangle, no minus", -1234.0, tri, "△1,234"},
        {"zero section", 0.0, tri, "0"},
        {"integer value", qint64(-5), tri, "△5"},
        {"percent n", 1234567.4, n20, "1,234,567"},
        {"percent n negative", -9876.0, n20, "-9,876"},
        {"era date from ISO text", QStringLiteral("2025-03-31"), era, "令和07年03月31日"},
        {"era date from a date", QDate(2019, 4, 30), era, "平成31年04月30日"},
        {"western date", QDate(2024, 4, 1), DisplayFormat{FormatKind::Auto, "yy-mm-dd"}, "24-04-01"},
        {"null prints nothing", QVariant(), tri, ""},
        {"text stays text", QStringLiteral("0012"), DisplayFormat{}, "0012"},
        {"a code keeps its zeros under a number format", QStringLiteral("0012"), tri, "0012"},
        {"text formatted as a number when the template says so", QStringLiteral("-1234"),
         DisplayFormat{FormatKind::Number, "#,0;△#,0;#,0"}, "△1,234"},
        {"whole double without decimals", 1500.0, DisplayFormat{}, "1500"},
        {"fraction without a format", 0.1 + 0.2, DisplayFormat{}, "0.3"},
        {"date without a format", QDate(2024, 4, 1), DisplayFormat{}, "2024/04/01"},
    };
    // Each failure names its case.
    for (const Case& c : cases) EXPECT_EQ(formatValue(c.value, c.fmt), c.expected) << c.name;
}

TEST(ReportFormat, OnlyNumbersCountAsZeros) {
    EXPECT_TRUE(isZeroNumber(0.0));
    EXPECT_TRUE(isZeroNumber(qint64(0)));
    // Only numeric values count: a string is text, null is neither, and 0.5 is not zero.
    EXPECT_FALSE(isZeroNumber(QStringLiteral("0")));
    EXPECT_FALSE(isZeroNumber(QVariant()));
    EXPECT_FALSE(isZeroNumber(0.5));
}

TEST(ReportFormat, SpreadsheetNumberFormats) {
    EXPECT_EQ(excelNumberFormat({FormatKind::Auto, "#,0;△#,0;#,0"}, false), "#,##0;\"△\"#,##0;#,##0");
    EXPECT_EQ(excelNumberFormat({FormatKind::Auto, "%2.0n"}, false), "#,##0");
    // Passing true adds an empty zero section, so a zero cell shows nothing in the sheet.
    EXPECT_EQ(excelNumberFormat({FormatKind::Auto, "%2.0n"}, true), "#,##0;-#,##0;");
    // A date pattern gives no number format.
    EXPECT_EQ(excelNumberFormat({FormatKind::Date, "yyyy/mm/dd"}, false), "");
}

TEST(ReportExpr, BracketsHoldExpressionsOrStayText) {
    // Three parts: text, the expression, text. <page> marks the text as needing the page number.
    auto ct = compileText("- [<page>+5-1] -");
    ASSERT_EQ(ct->parts.size(), 3u);
    EXPECT_TRUE(ct->usesPage);
    // Brackets that do not parse stay literal, so this text has no expression.
    auto lit = compileText("【整理伝票のみ】 [not an expression!]");
    EXPECT_FALSE(lit->hasExpr);
    auto f = compileText("[frxDBDatasetHead.\"法人名\"]様");
    ASSERT_EQ(f->parts.size(), 2u);
    EXPECT_EQ(f->parts[0].expr->type, Node::Type::Field);
    EXPECT_EQ(f->parts[0].expr->field, "法人名");
    // The second argument of SUM names the data band the aggregate counts over.
    auto agg = compileText("[SUM(<ds.\"a\">, MasterData2)]");
    ASSERT_TRUE(agg->hasExpr);
    EXPECT_EQ(agg->parts[0].expr->type, Node::Type::Aggregate);
    EXPECT_EQ(agg->parts[0].expr->dataBand, "MasterData2");
}
