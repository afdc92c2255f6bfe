/*
 * Checks the data module's start state and how ScopedDM instances stack as the current module. It
 * also checks the tax captions, rate tables and tax factors that fillTaxTables and ConstInitil2
 * write into SharedState.
 */
#include "core/dm/DM.h"
#include "core/dm/TaxConstants.h"

#include <gtest/gtest.h>

using namespace pel::core;

TEST(DataModule, CreationSetsTheStartState)
{
    // The path need not exist: creating the module records it as ProgramDir and sets the start
    // values checked below.
    ScopedDM dm(QStringLiteral("/tmp/pel-dm-program"));
    const SharedState& s = dm->state();
    // DM() returns the module that the innermost live ScopedDM made.
    EXPECT_EQ(&DM(), &dm.dm());
    EXPECT_EQ(s.ProgramDir, QStringLiteral("/tmp/pel-dm-program"));
    EXPECT_EQ(s.CurBumonNo, -1);
    EXPECT_EQ(s.LockFlg, -1);
    EXPECT_EQ(s.TaxChangeDate, QDate(2019, 10, 1));
    EXPECT_TRUE(s.Flg999Out);
    EXPECT_EQ(s.KamokuCodeLen, 5);
    EXPECT_EQ(s.EditionCode, QStringLiteral("Pelmora"));
    EXPECT_EQ(dm->heigouShow, 0);
    EXPECT_EQ(dm->JA, 0);
}

TEST(DataModule, ScopedModulesNestAndRestore)
{
    // Outside any ScopedDM there is no module; while scopes are open, state() and DM() refer to
    // the innermost one.
    EXPECT_FALSE(hasDM());
    {
        ScopedDM outer(QStringLiteral("/tmp/a"));
        {
            ScopedDM inner(QStringLiteral("/tmp/b"));
            state().CurBumonNo = 3;
            EXPECT_EQ(DM().state().ProgramDir, QStringLiteral("/tmp/b"));
        }
        EXPECT_EQ(&DM(), &outer.dm());
        EXPECT_EQ(state().CurBumonNo, -1);  // each module has its own state
    }
    EXPECT_FALSE(hasDM());
    // With no module left, DM() throws std::logic_error instead of returning the last one.
    EXPECT_THROW(DM(), std::logic_error);
}

TEST(TaxConstants, CaptionsFollowTheMethod)
{
    // A bare SharedState is enough here: fillTaxTables reads SyohizeiMode and writes the caption,
    // rate and statement tables.
    SharedState s;
    s.SyohizeiMode = 0;
    fillTaxTables(s);
    EXPECT_EQ(s.TaxCodeName[1], QStringLiteral("課　税"));
    EXPECT_EQ(s.TaxCodeName[6], QStringLiteral("その他２"));
    EXPECT_EQ(s.TaxCodeName[7], QString());
    EXPECT_EQ(s.TaxCodeName[52], QStringLiteral("50%個軽8%"));

    // Modes 1 and 2 give the same captions and replace the mode 0 set, so an index filled in mode
    // 0 reads empty afterwards.
    for (int mode : {1, 2}) {
        s.SyohizeiMode = mode;
        fillTaxTables(s);
        EXPECT_EQ(s.TaxCodeName[0], QStringLiteral("非課税   "));
        EXPECT_EQ(s.TaxCodeName[7], QStringLiteral("率90(10%)"));
        EXPECT_EQ(s.TaxCodeName[12], QStringLiteral("率40(10%)"));
        EXPECT_EQ(s.TaxCodeName[21], QString());  // the standard captions are gone
    }

    // These tables are read after the mode 2 fill, so they do not change with the mode.
    EXPECT_DOUBLE_EQ(s.TaxRateByCode[2], 0.08);
    EXPECT_DOUBLE_EQ(s.TaxRateByCode[3], 0.10);
    EXPECT_DOUBLE_EQ(s.SimplifiedTaxMult[1], 0.1);
    EXPECT_DOUBLE_EQ(s.SimplifiedTaxMult[6], 0.6);
    EXPECT_DOUBLE_EQ(s.SimplifiedTaxMult[7], 0.1);
    EXPECT_DOUBLE_EQ(s.SimplifiedTaxMult[12], 0.6);
    EXPECT_EQ(s.StmtName[2], QStringLiteral("資金収支計算書"));
    EXPECT_EQ(s.StmtName[14], QStringLiteral("次年度事業活動収支予算内訳表"));
    EXPECT_EQ(s.StmtName[4], QString());
    EXPECT_EQ(s.BumonGroupMode, 1);
}

TEST(TaxConstants, FactorsChangeOnTheFirstOfOctober2019)
{
    ScopedDM dm(QStringLiteral("/tmp/pel-dm-program"));
    SharedState& s = dm->state();
    // ConstInitil2 picks the rate set from the date passed. The day before 2019-10-01 gives the 8%
    // factors and no reduced factor; the day itself gives the 10% ones, with 1.08 for the reduced
    // rate.
    dm->ConstInitil2(QDate(2019, 9, 30));
    EXPECT_DOUBLE_EQ(s.TaxRate, 0.08);
    EXPECT_DOUBLE_EQ(s.TaxGrossFactor, 1.08);
    EXPECT_DOUBLE_EQ(s.ReducedGrossFactor, 0.0);
    EXPECT_DOUBLE_EQ(s.LocalTaxRatio, 17.0 / 63.0);
    EXPECT_DOUBLE_EQ(s.TaxFactorByCode[1].factor, 1.08);
    EXPECT_DOUBLE_EQ(s.TaxFactorByCode[0].factor, 0.0);

    dm->ConstInitil2(QDate(2019, 10, 1));
    EXPECT_DOUBLE_EQ(s.TaxRate, 0.10);
    EXPECT_DOUBLE_EQ(s.ReducedGrossFactor, 1.08);
    EXPECT_DOUBLE_EQ(s.NationalTaxRate, 0.078);
    EXPECT_DOUBLE_EQ(s.ReducedNationalRate, 0.0624);
    EXPECT_DOUBLE_EQ(s.TaxFactorByCode[2].factor, 1.1);
}
