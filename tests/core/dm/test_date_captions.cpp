/*
 * Checks how accounting dates become captions. dspDate turns one date into era (和暦) or western
 * text, with an optional (自)/(至) prefix and space padding. rekiFormats builds the format strings
 * for a period's start date, end date and fiscal-year head. The data module's reki applies those
 * formats to the Head row of the work database. The last test needs a bound data module: DataPath
 * must run before Head is created, and reki must run before dispHeadText or the DispHead dataset's
 * field formats are read.
 */
#include "DmTables.h"

#include "common/TempDir.h"
#include "core/dm/DM.h"
#include "core/dm/DateCaptions.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

using namespace pel::core;

namespace {

// One dspDate expectation: kubun picks the plain, (自) or (至) style, wareki picks era (0) or
// western (1) years, and text is the exact UTF-8 result.
struct CaptionCase {
    QDate date;
    int kubun;
    int wareki;
    const char* text;
};

TEST(DateCaptions, DspDateInBothStyles)
{
    // Prefixed styles pad the month and day to two places with a space, so 5月1日 becomes " 5月 1日",
    // while kubun 0 never pads, in either year style.
    const CaptionCase cases[] = {
        // era boundaries: the last day of 昭和 and of 平成, the first of 平成 and of 令和 (year "01")
        {QDate(1989, 1, 7), 0, 0, "昭和64年1月7日"},
        {QDate(1989, 1, 8), 0, 0, "平成01年1月8日"},
        {QDate(2019, 4, 30), 0, 0, "平成31年4月30日"},
        {QDate(2019, 5, 1), 0, 0, "令和01年5月1日"},
        {QDate(2024, 4, 1), 0, 0, "令和06年4月1日"},
        {QDate(2019, 5, 1), 1, 0, "(自)令和01年 5月 1日"},
        {QDate(2019, 4, 30), 2, 0, "(至)平成31年 4月30日"},
        {QDate(1989, 1, 7), 2, 0, "(至)昭和64年 1月 7日"},
        {QDate(2025, 12, 31), 2, 0, "(至)令和07年12月31日"},
        // western years
        {QDate(2024, 4, 1), 0, 1, "2024年4月1日"},
        {QDate(2024, 4, 1), 1, 1, "(自)2024年 4月 1日"},
        {QDate(2025, 3, 31), 2, 1, "(至)2025年 3月31日"},
        {QDate(2025, 11, 10), 1, 1, "(自)2025年11月10日"},
        // anything else is empty
        {QDate(2024, 4, 1), 3, 0, ""},
        {QDate(2024, 4, 1), -1, 1, ""},
        {QDate(2024, 4, 1), 1, 2, ""},
        {QDate(), 1, 1, ""},
    };
    for (const auto& c : cases) {
        // Names the failing case by date and both flags, since several cases share a date.
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " kubun " + std::to_string(c.kubun)
                     + " wareki " + std::to_string(c.wareki));
        EXPECT_EQ(dspDate(c.date, c.kubun, c.wareki), QString::fromUtf8(c.text));
    }
}

// One period: its start and end dates and the year style. With p set to 1 the end date loses its
// (至) prefix and padding. kisyu, jiText and shiText are the expected head texts.
struct RekiCase {
    QDate ji, shi;
    int wareki, p;
    const char* kisyu;
    const char* jiText;
    const char* shiText;
};

TEST(DateCaptions, RekiPatternsLineUpMonthsAndDays)
{
    const RekiCase cases[] = {
        {QDate(2024, 4, 1), QDate(2025, 3, 31), 1, 0, "2024 年度", "(自)2024年 4月 1日",
         "(至)2025年 3月31日"},
        {QDate(2024, 4, 1), QDate(2025, 3, 31), 1, 1, "2024 年度", "(自)2024年 4月 1日",
         "2025年3月31日"},
        {QDate(2024, 10, 15), QDate(2025, 12, 5), 1, 0, "2024 年度", "(自)2024年10月15日",
         "(至)2025年12月 5日"},
        {QDate(2024, 4, 1), QDate(2025, 3, 31), 0, 0, "令和06 年度", "(自)令和06年 4月 1日",
         "(至)令和07年 3月31日"},
        {QDate(2019, 4, 1), QDate(2020, 3, 31), 0, 1, "平成31 年度", "(自)平成31年 4月 1日",
         "令和02年3月31日"},
        {QDate(2019, 5, 1), QDate(2019, 12, 31), 0, 0, "令和01 年度", "(自)令和01年 5月 1日",
         "(至)令和01年12月31日"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.jiText));
        // The formats are built from both dates, so each date gets its own era: the start
        // 2019-04-01 gives 平成31 while the end 2020-03-31 gives 令和02.
        const HeadDateFormats f = rekiFormats(c.ji, c.shi, c.wareki, c.p);
        // 会計期首 is shown from the start of the year, the same date here.
        EXPECT_EQ(formatHeadDate(c.ji, f.kaikeiKisyu), QString::fromUtf8(c.kisyu));
        EXPECT_EQ(formatHeadDate(c.ji, f.jiKijitsu), QString::fromUtf8(c.jiText));
        EXPECT_EQ(formatHeadDate(c.shi, f.shiKijitsu), QString::fromUtf8(c.shiText));
    }
    // The format is built around the actual digits: for 2024-04-01 a space is quoted before the
    // one-digit month and the one-digit day, whereas the end-date format checked below for 3月31日
    // has a space before the month only.
    EXPECT_EQ(rekiFormats(QDate(2024, 4, 1), QDate(2025, 3, 31), 1, 0).jiKijitsu,
              QStringLiteral("\"(自)\"yyyy\"年\" m\"月\" d\"日\""));
    // Era formats use gg and ee with single-quoted literals instead of the western double-quoted
    // ones.
    EXPECT_EQ(rekiFormats(QDate(2024, 4, 1), QDate(2025, 3, 31), 0, 1).shiKijitsu,
              QStringLiteral("gg''ee'年'm'月'd'日'"));
}

TEST(DateCaptions, RekiSetsTheFormatsOfTheReportHeader)
{
    peltest::TempDir tmp;
    ScopedDM dm(tmp.path());
    dm->state().DataPathName = tmp.sub("2024", true);
    dm->state().WorkPath = tmp.sub("WKData", true);
    // DataPath binds the data and work folders from the two state paths set above; Head is then
    // made in the work database (WWW) and given one period row.
    dm->DataPath();
    dm->WWW().createTable(dmtest::head());
    dm->WWW().exec("INSERT INTO Head (\"会計期首\", \"自期日\", \"至期日\") VALUES (?, ?, ?)",
                   {QDate(2024, 4, 1), QDate(2024, 4, 1), QDate(2025, 3, 31)});

    // reki reads the Head row and stores the formats, so after each WarekiFlg change reki must run
    // again before the texts change.
    dm->state().WarekiFlg = 1;
    dm->reki(0);
    EXPECT_EQ(dm->dispHeadText("自期日"), QStringLiteral("(自)2024年 4月 1日"));
    EXPECT_EQ(dm->dispHeadText("至期日"), QStringLiteral("(至)2025年 3月31日"));
    EXPECT_EQ(dm->dispHeadText("会計期首"), QStringLiteral("2024 年度"));
    EXPECT_EQ(dm->dispHeadFormats().shiKijitsu, QStringLiteral("\"(至)\"yyyy\"年\" m\"月\"d\"日\""));

    // With p = 1 only the end date loses its prefix and padding; the start date and the year head
    // stay as they were.
    dm->reki(1);
    EXPECT_EQ(dm->dispHeadText("至期日"), QStringLiteral("2025年3月31日"));

    dm->state().WarekiFlg = 0;
    dm->reki(0);
    EXPECT_EQ(dm->dispHeadText("自期日"), QStringLiteral("(自)令和06年 4月 1日"));
    // The data module's dspDate takes the year style from the state's WarekiFlg rather than from
    // an argument.
    EXPECT_EQ(dm->dspDate(QDate(2024, 4, 1), 0), QStringLiteral("令和06年4月1日"));

    // The report-header dataset carries the formats, whether it was open at reki or opens later.
    pel::db::Dataset& head = dm->DispHead();
    head.open();
    EXPECT_EQ(head.field("自期日").displayFormat(), dm->dispHeadFormats().jiKijitsu);
    dm->state().WarekiFlg = 1;
    dm->reki(1);
    // reki updates the field formats of a DispHead that is already open; here the end date's
    // format appears in single-quoted form.
    EXPECT_EQ(head.field("至期日").displayFormat(), QStringLiteral("yyyy'年'm'月'd'日'"));
    EXPECT_EQ(head.field("会計期首").displayFormat(), QStringLiteral("yyyy' 年度"));

    // Binding the folders again closes the shared datasets; they open again on the new binding.
    dm->DataPath();
    EXPECT_FALSE(head.isActive());
    head.open();
    // The formats survive the rebinding, and the reopened dataset still reads the same Head row.
    EXPECT_EQ(head.field("至期日").displayFormat(), QStringLiteral("yyyy'年'm'月'd'日'"));
    EXPECT_EQ(head.field("至期日").asDate(), QDate(2025, 3, 31));
    head.close();
}

}  // namespace
