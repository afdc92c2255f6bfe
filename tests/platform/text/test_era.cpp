/*
 * Checks the era helpers on the first and last day of each era from 明治 to 令和. For a date they give
 * the era name, a one-letter initial and the era year. The reverse conversions turn a name or
 * initial plus a year into a western year or a full date. Other cases cover dates before the
 * table, invalid dates, years past an era's end and days that belong to the neighbouring era.
 */
#include <gtest/gtest.h>

#include "platform/text/Era.h"

using namespace pel::text;

TEST(Era, BoundariesOfEveryEra) {
    struct {
        QDate date;
        const char* name;
        char initial;
        int year;
    } cases[] = {
        {QDate(1868, 10, 23), "明治", 'M', 1},
        {QDate(1912, 7, 29), "明治", 'M', 45},
        {QDate(1912, 7, 30), "大正", 'T', 1},
        {QDate(1926, 12, 24), "大正", 'T', 15},
        {QDate(1926, 12, 25), "昭和", 'S', 1},
        {QDate(1989, 1, 7), "昭和", 'S', 64},
        {QDate(1989, 1, 8), "平成", 'H', 1},
        {QDate(2019, 4, 30), "平成", 'H', 31},
        {QDate(2019, 5, 1), "令和", 'R', 1},
        {QDate(2024, 4, 1), "令和", 'R', 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(eraName(c.date), QString::fromUtf8(c.name));
        EXPECT_EQ(eraInitial(c.date), QChar(c.initial));
        // The era year restarts at 1 on the era's first day: 1989-01-07 is 昭和64 and the next day
        // is 平成1.
        EXPECT_EQ(eraYear(c.date), c.year);
        // And back again.
        EXPECT_EQ(westernYear(QString::fromUtf8(c.name), c.year), c.date.year());
        EXPECT_EQ(westernYear(QString(QChar(c.initial)), c.year), c.date.year());
        EXPECT_EQ(dateOfEra(QString::fromUtf8(c.name), c.year, c.date.month(), c.date.day()), c.date);
    }
}

TEST(Era, OutsideTheTable) {
    EXPECT_EQ(eraOf(QDate(1868, 10, 22)), nullptr);
    EXPECT_EQ(eraYear(QDate(1868, 10, 22)), 0);
    EXPECT_TRUE(eraName(QDate()).isEmpty());
    EXPECT_TRUE(eraInitial(QDate()).isNull());

    // Closed eras reject years past their last one (昭和65, 平成32), but the current era has no upper
    // bound: 令和100 is 2018 + 100 = 2118. An initial matches in lower case ("h"), and so does the
    // first character of a name ("平").
    EXPECT_EQ(westernYear(QStringLiteral("昭和"), 65), 0);
    EXPECT_EQ(westernYear(QStringLiteral("平成"), 32), 0);
    EXPECT_EQ(westernYear(QStringLiteral("令和"), 0), 0);
    EXPECT_EQ(westernYear(QStringLiteral("令和"), 100), 2118);
    EXPECT_EQ(westernYear(QStringLiteral("h"), 2), 1990);
    EXPECT_EQ(westernYear(QStringLiteral("平"), 2), 1990);
    EXPECT_EQ(westernYear(QStringLiteral("慶応"), 2), 0);
    // Days that belong to the neighbouring era.
    EXPECT_FALSE(dateOfEra(QStringLiteral("平成"), 31, 5, 1).isValid());
    EXPECT_FALSE(dateOfEra(QStringLiteral("平成"), 1, 1, 7).isValid());
    EXPECT_FALSE(dateOfEra(QStringLiteral("令和"), 1, 2, 30).isValid());
}

TEST(Era, FirstYearCaptions) {
    // The two-digit caption zero-pads, and the 元 caption replaces only year 1.
    EXPECT_EQ(eraYearTwoDigits(1), QStringLiteral("01"));
    EXPECT_EQ(eraYearTwoDigits(31), QStringLiteral("31"));
    EXPECT_EQ(eraYearGannen(1), QStringLiteral("元"));
    EXPECT_EQ(eraYearGannen(6), QStringLiteral("6"));
}
