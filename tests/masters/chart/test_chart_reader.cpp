// The chart's read model: which chart it reads, names as stored, flags with NULL as 0, and a code
// that is not in the chart.
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "masters/chart/ChartReader.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace pel;

namespace {

// Each chart lives in its own subfolder with its own database. The data folder's chart has three
// rows: a name with blanks at both ends, a row whose name and flags are all NULL, and a row with
// FlgC 1. The work folder's chart holds one row for 11100, with another name and FlgD NULL.
struct TwoCharts {
    peltest::TempDir tmp;
    db::Database aaa, www;
    TwoCharts() {
        aaa.open(tmp.sub(QStringLiteral("data"), true));
        www.open(tmp.sub(QStringLiteral("WKData"), true));
        aaa.createTable(schema::table(schema::Folder::Data, QStringLiteral("kamoku")));
        www.createTable(schema::table(schema::Folder::Work, QStringLiteral("kamoku")));
        aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgC, FlgD) VALUES "
                                "('11100', ' 現金 ', 0, 0, 1), ('11200', NULL, NULL, NULL, NULL), "
                                "('41000', '授業料', 0, 1, 0)"));
        // The work copy was taken before the account was renamed and 41000 added.
        www.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgC, FlgD) VALUES "
                                "('11100', '現金預金', 0, 0, NULL)"));
    }
};

}  // namespace

// Each reader is bound to one database. Code 11100 is in both charts, but each reader answers with
// its own row.
TEST(ChartReader, AnswersFromTheChartItWasMadeFor) {
    TwoCharts f;
    const chart::ChartReader data = chart::ChartReader::dataFolder(f.aaa);
    const chart::ChartReader work = chart::ChartReader::workCopy(f.www);
    struct Case {
        const char* what;
        // The reference ties every case to the `data` or `work` reader above, so the cases must
        // not outlive them.
        const chart::ChartReader& chart;
        QString code;
        bool exists;
        QString name;
        bool subAccounts;
        int side;
    };
    const Case cases[] = {
        {"blanks of the name kept", data, QStringLiteral("11100"), true, QStringLiteral(" 現金 "), true, 0},
        {"empty name and flags", data, QStringLiteral("11200"), true, QString(), false, 0},
        {"credit side", data, QStringLiteral("41000"), true, QStringLiteral("授業料"), false, 1},
        {"missing code", data, QStringLiteral("99999"), false, QString(), false, 0},
        {"code with a blank is another code", data, QStringLiteral("11100 "), false, QString(), false, 0},
        {"work copy: its own name", work, QStringLiteral("11100"), true, QStringLiteral("現金預金"), false, 0},
        {"work copy: not yet copied", work, QStringLiteral("41000"), false, QString(), false, 0},
    };
    // For every code, contains() and account() must agree on whether it exists. For a code that
    // does not exist, the name, sub-accounts and side fall back to empty, false and 0. The
    // expected side follows the row's FlgC (0 for 11100, 1 for 41000), and sub-accounts follow
    // FlgD (1 on 11100 in data gives true; NULL in the work copy gives false).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.chart.contains(c.code), c.exists);
        EXPECT_EQ(c.chart.account(c.code).has_value(), c.exists);
        EXPECT_EQ(c.chart.accountName(c.code), c.name);
        EXPECT_EQ(c.chart.hasSubAccounts(c.code), c.subAccounts);
        EXPECT_EQ(c.chart.side(c.code), c.side);
    }
    // The whole row keeps an empty level apart from level 0.
    EXPECT_FALSE(data.account(QStringLiteral("11200"))->flgA.has_value());
    EXPECT_EQ(data.account(QStringLiteral("11100"))->flgA, 0);
}

// The reader is made once, before the UPDATE, and never remade. The new name and FlgD 1 can
// therefore only come from reading the table again at each call.
TEST(ChartReader, SeesAWriteAtTheNextCall) {
    TwoCharts f;
    const chart::ChartReader data = chart::ChartReader::dataFolder(f.aaa);
    EXPECT_EQ(data.accountName(QStringLiteral("41000")), QStringLiteral("授業料"));
    f.aaa.exec(QStringLiteral("UPDATE kamoku SET 科目名 = '入学金', FlgD = 1 WHERE code = '41000'"));
    EXPECT_EQ(data.accountName(QStringLiteral("41000")), QStringLiteral("入学金"));
    EXPECT_TRUE(data.hasSubAccounts(QStringLiteral("41000")));
}
