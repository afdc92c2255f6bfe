// The annex schedules of the annex fixture year as their builders leave them, against the figures
// derived by hand in tests/fixtures/annex_year/README.md: the borrowings schedule, the property
// inventory, the funds statement by activity section, the fixed-asset and the basic-fund
// schedules of 高校 for the whole year. The print goldens of the same year stay as guards behind
// these.
#include "statements/kessan/StatementsGoldenYear.h"

#include "core/schema/Catalogue.h"
#include "common/ExpectedRows.h"
#include "platform/db/Database.h"
#include "statements/annex/Kariiremeisai.h"
#include "statements/annex/KatudoShikin.h"
#include "statements/annex/Kihonkin.h"
#include "statements/annex/Koteimeisai.h"
#include "statements/annex/Zaisan.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using pel::db::Currency;
using pel::db::Database;

namespace {

using testfig::expectRows;
using testfig::Row;
using testfig::yen;

// Fixture that adds the kamoku3 table to the data folder when the base year lacks it, then loads
// the annex year script on top of the statements' year.
class AnnexYearFigures : public stmttest::StatementsGoldenYear {
protected:
    void SetUp() override
    {
        StatementsGoldenYear::SetUp();
        // The table is created only when missing and before year.sql runs.
        if (!aaa().tableExists(QStringLiteral("kamoku3")))
            aaa().createTable(pel::schema::table(pel::schema::Folder::Data, QStringLiteral("kamoku3")));
        runScript(QStringLiteral("year.sql"));
    }
    void runScript(const QString& name)
    {
        // PEL_FIXTURES_DIR must be a string literal, because it is joined to the folder name at
        // compile time.
        QFile f(QStringLiteral(PEL_FIXTURES_DIR "/annex_year/") + name);
        // A failed ASSERT in this void helper returns from runScript only, not from the calling
        // test.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        // The whole script is executed in one call and committed once.
        pel::db::Transaction tx(aaa());
        aaa().exec(QString::fromUtf8(f.readAll()));
        tx.commit();
    }
};

}  // namespace

TEST_F(AnnexYearFigures, BorrowingsPropertyAndActivitySectionsOfTheInputDepartment)
{
    // Each builder is called after runYear, so it reads the run's results.
    runYear(2);
    // With false, the schedule lands in and is read from the database the builder returns.
    Database& borrowings = pel::statements::BuildBorrowings(aaa(), www(), false, (*dm)->period());
    // Rows are keyed as account/sub-account. In each row the closing balance is the opening minus
    // Lkin and Lkin2 plus Rkin and Rkin2: 3,000,000 − 100,000 = 2,900,000, 2,000,000 + 1,000,000 =
    // 3,000,000, and 0 − 50,000 + 100,000 = 50,000.
    expectRows(borrowings, QStringLiteral("kariiremeisai"), QStringLiteral("kamoku_CD || '/' || hojo_CD"),
               {QStringLiteral("kisyukin"), QStringLiteral("Lkin"), QStringLiteral("Lkin2"), QStringLiteral("Rkin"),
                QStringLiteral("Rkin2"), QStringLiteral("zankin")},
               {
                   {"22100/101", {3'000'000, 0, 100'000, 0, 0, 2'900'000}},
                   {"22100/205", {2'000'000, 0, 0, 1'000'000, 0, 3'000'000}},
                   {"22500/999", {0, 50'000, 0, 0, 100'000, 50'000}},
               });

    Database& property = pel::statements::openZaisan(aaa(), www(), false);
    // Rows without a code are keyed by name. 19000 is 7,288,098 + 10,000,000 − 3,500,000 +
    // 6,000,000 = 19,788,098, so 12050 (12,500,000) is a subtotal that is not counted again. 29000
    // is 1,151,600 + 5,900,000 + 50,000 = 7,101,600, and 22100 is the sum of the two closing
    // balances of the borrowings above.
    expectRows(property, QStringLiteral("zaisan"), QStringLiteral("COALESCE(code, \"科目名\")"), {QStringLiteral("残高")},
               {
                   {"11100", {7'288'098}},  {"12100", {10'000'000}}, {"12110", {-3'500'000}},
                   {"12200", {6'000'000}},  {"12050", {12'500'000}}, {"19000", {19'788'098}},
                   {"21100", {1'151'600}},  {"22100", {5'900'000}},  {"22500", {50'000}},
                   {"29000", {7'101'600}},
               });
    // The net-assets row is found by its name; 19,788,098 − 7,101,600 gives the expected
    // 12,686,498.
    const auto net = property.rows(QStringLiteral("SELECT \"残高\" FROM zaisan WHERE \"科目名\" = ?"),
                                   {pel::statements::kNetAssetsName});
    ASSERT_EQ(net.size(), 1);
    EXPECT_EQ(yen(net[0].value(0)), 12'686'498);

    // The activity-section lines are read from kamoku3 in the work database. They chain as 150 =
    // 130 + 140 = 3,011,902, then 160 = 120 − 150 = 2,988,098, then 180 = 160 + 170 = 2,288,098,
    // which 190 repeats.
    pel::statements::openKatudoShikin(aaa(), www());
    expectRows(www(), QStringLiteral("kamoku3"), QStringLiteral("ID"), {QStringLiteral("残高合計")},
               {
                   {"110", {6'000'000}}, {"120", {6'000'000}},  {"130", {2'500'000}},
                   {"140", {511'902}},   {"150", {3'011'902}},  {"160", {2'988'098}},
                   {"170", {-700'000}},  {"180", {2'288'098}},  {"190", {2'288'098}},
               });
}

TEST_F(AnnexYearFigures, FixedAssetAndBasicFundSchedulesOfTheInputDepartment)
{
    // The script is loaded before the run, so the run includes its rows.
    runScript(QStringLiteral("fixed_assets.sql"));
    runYear(2);
    // Each row gives 期末 = 期首 + 増加 − 減少 and 差引 = 期末 − 累計: 10,000,000 + 500,000 = 10,500,000, minus
    // 3,000,000 = 7,500,000. For 11100, 5,000,000 + 6,000,000 − 3,711,902 = 7,288,098.
    Database& assets = pel::statements::BuildFixedAssets(aaa(), www(), false);
    // 期首, 増加 (debits), 減少 (credits), 期末, 減価償却累計額, 差引.
    expectRows(assets, QStringLiteral("koteimeisai"), QStringLiteral("code"),
               {QStringLiteral("kisyukin"), QStringLiteral("Lkin"), QStringLiteral("Rkin"), QStringLiteral("zankin"),
                QStringLiteral("ruikei"), QStringLiteral("saikin")},
               {
                   {"10200", {10'000'000, 500'000, 0, 10'500'000, 3'000'000, 7'500'000}},
                   {"10300", {5'000'000, 0, 0, 5'000'000, 0, 5'000'000}},
                   {"10400", {800'000, 0, 0, 800'000, 0, 800'000}},
                   {"11100", {5'000'000, 6'000'000, 3'711'902, 7'288'098, 0, 7'288'098}},
               });

    // The basic-fund rows are added and the year is run again before the schedule is built into
    // kihonkin in the work database.
    runScript(QStringLiteral("basic_fund.sql"));
    runYear(2);
    pel::statements::BuildBasicFund(www());
    // 要組入高, 組入高, 未組入高 of each block's brought-forward and closing rows, by the block's ID
    // range; kDash where the schedule prints a dash.
    constexpr qint64 kDash = -1;
    // A block is an inclusive ID range, and row is the item's label without its spacing.
    struct Fund {
        int from, to;
        const char* row;
        qint64 youkumi, kumi, mikumi;
    };
    // Unincorporated equals required minus incorporated, as in 15,000,000 − 14,000,000 =
    // 1,000,000; in the last block, 20,000,000 brought forward plus 2,100,000 incorporated gives
    // 22,100,000.
    const Fund funds[] = {
        {1000, 2999, "前期繰越高", 15'000'000, 14'000'000, 1'000'000},
        {1000, 2999, "当期末残高", 16'500'000, 15'500'000, 1'000'000},
        {3000, 3999, "前期繰越高", kDash, 3'000'000, kDash},
        {3000, 3999, "当期末残高", kDash, 3'500'000, kDash},
        {4000, 4999, "前期繰越高", kDash, 1'000'000, kDash},
        {4000, 4999, "当期末残高", kDash, 1'000'000, kDash},
        {5000, 5999, "前期繰越高", 3'000'000, 3'000'000, 0},
        {5000, 5999, "当期末残高", 3'100'000, 3'100'000, 0},
        {10000, 99999, "前期繰越高", kDash, 20'000'000, 1'000'000},
        {10000, 99999, "当期組入高", kDash, 2'100'000, kDash},
        {10000, 99999, "当期末残高", kDash, 22'100'000, 1'000'000},
    };
    for (const Fund& f : funds) {
        // A failure is labelled with the block's first ID and the row label.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(f.from).arg(QString::fromUtf8(f.row)).toStdString());
        // Full-width spaces are removed from meisyo, so a spaced-out label still matches the plain
        // one.
        const auto got = www().rows(QStringLiteral("SELECT youkumi, kumi, mikumi FROM kihonkin WHERE ID BETWEEN ? AND ? "
                                                   "AND REPLACE(meisyo, '　', '') = ?"),
                                    {f.from, f.to, QString::fromUtf8(f.row)});
        // Each block must hold exactly one row with that label.
        ASSERT_EQ(got.size(), 1);
        const qint64 want[3] = {f.youkumi, f.kumi, f.mikumi};
        for (int i = 0; i < 3; ++i)
            if (want[i] != kDash) {
                EXPECT_EQ(yen(got[0].value(i)), want[i]) << "column " << i;
            }
    }
}
