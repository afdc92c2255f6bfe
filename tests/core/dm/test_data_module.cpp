/*
 * Tests the data module against a temporary program folder. Each test binds a data folder through
 * DataPath and creates the data and work tables with the DmTables helpers. It then runs the
 * percent-to-per-mille ratio conversion, the tax-code shift in ConstInitil, and the copies of a
 * department's chart between data and work tables. Results are compared as text through tableText.
 * A scripted prompt records any message, and write guards on the data database refuse writes to
 * chosen tables.
 */
#include "DmTables.h"

#include "common/TempDir.h"
#include "core/dm/Apportion.h"
#include "core/dm/DM.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

using namespace pel::core;
using pel::db::Database;

namespace {

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module is built on the temporary folder, which serves as the program folder that the
        // relative data name below is resolved against.
        dm = std::make_unique<ScopedDM>(tmp.path());
        st().DataPathName = "2024";  // relative: taken from the program folder
        // With WorkPath empty, DataPath chooses the work folder itself; the first test expects
        // WKData beside the data folder.
        st().WorkPath.clear();
        (*dm)->DataPath();
        // The tables are created only after DataPath has bound the folders, so aaa() and www()
        // refer to the bound databases; three departments match the bumon1 to bumon3 columns used
        // below.
        dmtest::createDataTables(aaa(), 3);
        dmtest::createWorkTables(www());
    }
    SharedState& st() { return (*dm)->state(); }
    Database& aaa() { return (*dm)->AAA(); }
    Database& www() { return (*dm)->WWW(); }

    peltest::TempDir tmp;
    std::unique_ptr<ScopedDM> dm;
};

TEST_F(DataFolder, DataPathBindsTheFoldersAndResetsThePeriodChoices)
{
    // DataPath turns the relative name into a full path with a trailing slash and creates
    // tables.db inside it.
    EXPECT_EQ(st().DataPathName, tmp.path() + "/2024/");
    EXPECT_EQ(st().WorkPath, tmp.path() + "/WKData/");
    EXPECT_TRUE(QFileInfo::exists(tmp.path() + "/2024/tables.db"));
    EXPECT_TRUE((*dm)->isDataBound());
    st().SeiriMode = 2;
    st().MikessaiFlg = 1;
    (*dm)->DataPath();
    EXPECT_EQ(st().SeiriMode, 0);
    EXPECT_EQ(st().MikessaiFlg, 0);
    EXPECT_TRUE(aaa().tableExists("denpyou1"));
}

TEST_F(DataFolder, OnlyTheWorkFolderGoesWithoutSyncs)
{
    // 0 = OFF, 2 = FULL
    EXPECT_EQ(www().scalar("PRAGMA synchronous").toInt(), 0);
    // Only the work database runs without syncs; the data database keeps full syncs.
    EXPECT_EQ(aaa().scalar("PRAGMA synchronous").toInt(), 2);
}

// ---- anbunrituhenkou ------------------------------------------------------------------------

struct RatioRowText {
    const char* code;
    int flgA;
    int total;
    int b1, b2, b3;
};

void putRatios(Database& db, std::initializer_list<RatioRowText> rows)
{
    for (const auto& r : rows)
        db.exec("INSERT INTO anbunwari (code, FlgA, \"合計\", bumon1, bumon2, bumon3) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {r.code, r.flgA, r.total, r.b1, r.b2, r.b3});
}

TEST_F(DataFolder, PerCentRatiosBecomePerMilleOnce)
{
    pel::ui::ScopedScript script;
    putRatios(aaa(), {{"4000", 1, 0, 0, 0, 0},   // a total row: not looked at, not changed
                      {"5100", 0, 0, 0, 0, 0},   // neither 100 nor 1000: passed over
                      {"5200", 0, 100, 50, 30, 20},
                      {"5300", 0, 90, 60, 30, 0},
                      {"5400", 0, 1000, 500, 500, 0}});
    // The 5200 row totals 100, so the conversion runs and every row's total and department ratios
    // are multiplied by 10: 50, 30 and 20 become 500, 300 and 200, 5300's 90 becomes 900, and
    // 5400's 1000 becomes 10000, while zeros stay 0.
    EXPECT_TRUE((*dm)->anbunrituhenkou());
    // The start screen tells the user on true.
    EXPECT_EQ(pel::core::kRatiosPerMilleMessage,
              "按分割を100分率から1000分率に変更しましたので、現在の按分率に10をかける処理を行います。");
    // The method itself shows nothing; telling the user is left to the caller on a true result.
    EXPECT_TRUE(script->texts().isEmpty());
    EXPECT_EQ(dmtest::tableText(aaa(), "anbunwari", {"code", "合計", "bumon1", "bumon2", "bumon3"}, "code"),
              (QList<QStringList>{{"4000", "0", "0", "0", "0"},
                                  {"5100", "0", "0", "0", "0"},
                                  {"5200", "1000", "500", "300", "200"},
                                  {"5300", "900", "600", "300", "0"},
                                  {"5400", "10000", "5000", "5000", "0"}}));
    // Now the first telling row totals 1000: nothing more happens.
    EXPECT_FALSE((*dm)->anbunrituhenkou());
    // No prompt was shown either, so a second call changes no values.
    EXPECT_TRUE(script->shown.isEmpty());
}

TEST_F(DataFolder, PerCentRatiosWaitForAFolderThatCanBeWritten)
{
    pel::ui::ScopedScript script;
    putRatios(aaa(), {{"5200", 0, 100, 50, 30, 20}});
    // The guard refuses writes to anbunwari whatever the case of the name, so the conversion
    // reports false, shows nothing and leaves 50 in place.
    aaa().setWriteGuard([](const QString& t) { return t.compare("anbunwari", Qt::CaseInsensitive) != 0; });
    EXPECT_FALSE((*dm)->anbunrituhenkou());
    EXPECT_TRUE(script->shown.isEmpty());
    EXPECT_EQ(aaa().scalar("SELECT bumon1 FROM anbunwari").toInt(), 50);
    aaa().setWriteGuard({});
    // Once writes are allowed again, the same call converts the row, so a refused run leaves the
    // conversion waiting rather than marked as done.
    EXPECT_TRUE((*dm)->anbunrituhenkou());
    EXPECT_EQ(aaa().scalar("SELECT bumon1 FROM anbunwari").toInt(), 500);
}

TEST_F(DataFolder, PerMilleRatiosAndEmptyTablesStayAsTheyAre)
{
    pel::ui::ScopedScript script;
    // An empty ratio table reports false.
    EXPECT_FALSE((*dm)->anbunrituhenkou());
    putRatios(aaa(), {{"5100", 0, 1000, 500, 500, 0}, {"5200", 0, 100, 100, 0, 0}});
    EXPECT_FALSE((*dm)->anbunrituhenkou());
    EXPECT_TRUE(script->shown.isEmpty());
    // 5200 keeps 100 because the first row, 5100, already totals 1000, so the table is taken as
    // per mille.
    EXPECT_EQ(aaa().scalar("SELECT bumon1 FROM anbunwari WHERE code='5200'").toInt(), 100);
}

// ---- ConstInitil ----------------------------------------------------------------------------

TEST_F(DataFolder, SimplifiedMethodShiftsTheTaxCodesOncePerFolder)
{
    // The Head row sets the values the mode checks read; PM9 0 means the folder has not been
    // shifted yet.
    aaa().exec("INSERT INTO Head (PM3, PM4, PM5, PM9) VALUES (1, 2, 1, 0)");
    aaa().exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, LflgS, RflgS) VALUES "
               "(1, 1, '2019-09-29', 6, 6), (2, 1, '2019-09-30', 6, 5), (3, 1, '2020-01-01', 12, 7),"
               "(4, 1, '2020-01-01', NULL, 3)");
    (*dm)->ConstInitil();
    EXPECT_EQ(st().SyohizeiMode, 1);
    EXPECT_EQ(st().NaitoriMode, 2);
    EXPECT_EQ(st().MaxGyou, 99);
    EXPECT_EQ(st().TaxCodeName[7], QStringLiteral("率90(10%)"));
    const auto codes = [&] {
        return dmtest::tableText(aaa(), "denpyou1", {"SNo", "LflgS", "RflgS"}, "SNo");
    };
    // Codes of 6 and above move up by one in rows dated 2019-09-30 or later: row 2 goes from 6 to
    // 7, row 3 from 12 and 7 to 13 and 8. Row 1, dated the day before, keeps 6, and a 5, a 3 or a
    // NULL stays as it is.
    const QList<QStringList> shifted{{"1", "6", "6"}, {"2", "7", "5"}, {"3", "13", "8"}, {"4", "", "3"}};
    EXPECT_EQ(codes(), shifted);
    // PM9 becomes 1 in the same run, so the second ConstInitil below finds the folder marked and
    // shifts nothing again.
    EXPECT_EQ(aaa().scalar("SELECT PM9 FROM Head").toInt(), 1);

    (*dm)->ConstInitil();  // the next opening
    EXPECT_EQ(codes(), shifted);
}

TEST_F(DataFolder, ShiftAndItsMarkAreOneTransaction)
{
    aaa().exec("INSERT INTO Head (PM3, PM9) VALUES (1, 0)");
    aaa().exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, LflgS, RflgS) VALUES (1, 1, '2020-01-01', 6, 6)");
    // The mark cannot be written (as in a locked folder): the codes must not move either, and the
    // folder still opens; the shift waits for an opening that can write.
    aaa().setWriteGuard([](const QString& table) { return table.compare("Head", Qt::CaseInsensitive) != 0; });
    // Refusing writes to Head makes the run fail quietly: the tax-code names are still set and
    // nothing is thrown.
    EXPECT_NO_THROW((*dm)->ConstInitil());
    EXPECT_EQ(st().TaxCodeName[7], QStringLiteral("率90(10%)"));
    aaa().setWriteGuard({});
    // No transaction is left open, and neither the code nor the mark changed, so the shift and its
    // mark are written together or not at all.
    EXPECT_FALSE(aaa().inTransaction());
    EXPECT_EQ(aaa().scalar("SELECT LflgS FROM denpyou1").toInt(), 6);
    EXPECT_EQ(aaa().scalar("SELECT PM9 FROM Head").toInt(), 0);
    (*dm)->ConstInitil();
    // The next opening that can write carries out the shift.
    EXPECT_EQ(aaa().scalar("SELECT LflgS FROM denpyou1").toInt(), 7);
}

TEST_F(DataFolder, NoShiftUnderTheStandardMethodOrWithoutTax)
{
    aaa().exec("INSERT INTO Head (PM3, PM5, PM9) VALUES (0, 0, 0)");
    aaa().exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, LflgS, RflgS) VALUES (1, 1, '2020-01-01', 6, 6)");
    (*dm)->ConstInitil();
    // Under this Head, MaxGyou is 20 and the folder stays unmarked.
    EXPECT_EQ(st().MaxGyou, 20);
    EXPECT_EQ(st().TaxCodeName[1], QStringLiteral("課　税"));
    EXPECT_EQ(aaa().scalar("SELECT PM9 FROM Head").toInt(), 0);

    // Without tax the folder is marked, so that a later switch to the simplified method never
    // shifts codes typed under the new numbering.
    aaa().exec("UPDATE Head SET PM3=2");
    (*dm)->ConstInitil();
    EXPECT_EQ(aaa().scalar("SELECT PM9 FROM Head").toInt(), 1);
    aaa().exec("UPDATE Head SET PM3=1");
    (*dm)->ConstInitil();
    // The folder was marked while PM3 was 2, so switching to 1 leaves the code 6 where it is.
    EXPECT_EQ(aaa().scalar("SELECT LflgS FROM denpyou1").toInt(), 6);
    EXPECT_EQ(st().TaxCodeName[0], QStringLiteral("非課税   "));
}

// ---- work copies ------------------------------------------------------------------------------

void putChart(Database& a)
{
    // Rows for departments 2 and 3 share account 1110, so the copies can be checked to take only
    // the current B_ID.
    a.exec("INSERT INTO Mkamoku (B_ID, code, \"科目名\", FlgA, FlgL, \"当初予算\", \"期首繰越\", "
           "\"前残高\", \"借方\", \"残高合計\", \"比\", \"注記\", SNo, FlgP) VALUES "
           "(2, '1110', '現金', 0, 7, 100, 5000, 1, 2, 3, 0.5, '注', 11, 9),"
           "(2, '5100', '人件費', 0, 0, 300, NULL, 9, 9, 9, 9, NULL, 12, NULL),"
           "(3, '1110', '現金', 0, 0, 999, 999, 0, 0, 0, 0, NULL, 11, NULL)");
    a.exec("INSERT INTO Mkamoku2 (B_ID, SNo, \"科目名\", FlgB, \"予算\", \"貸方\", code) VALUES "
           "(2, 10, '収入', 2, 70, 8, '5100'), (3, 10, '収入', 2, 80, 8, '5100')");
    a.exec("INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, \"補助科目名\", \"期首繰越\", \"前残高\") VALUES "
           "(2, '1110', '001', '本校金庫', 40, 7), (3, '1110', '001', '分校金庫', 50, 7)");
}

TEST_F(DataFolder, WkamokuCopyTakesTheDepartmentsChartWithoutResults)
{
    putChart(aaa());
    // This stale work row disappears, because the copy replaces the work table's contents.
    www().exec("INSERT INTO kamoku (code) VALUES ('9999')");  // left from an earlier run
    st().CurBumonNo = 2;
    st().CurBumonCode = "2";
    (*dm)->WkamokuCopy();
    // Result columns (前残高, 借方, 残高合計, 比) come across as NULL, while budgets, the opening carry,
    // flags, notes, SNo and FlgP are kept.
    EXPECT_EQ(dmtest::tableText(www(), "kamoku",
                                {"code", "科目名", "FlgL", "当初予算", "期首繰越", "前残高", "借方",
                                 "残高合計", "比", "注記", "SNo", "FlgP"},
                                "code"),
              (QList<QStringList>{{"1110", "現金", "7", "100", "5000", "", "", "", "", "注", "11", "9"},
                                  {"5100", "人件費", "0", "300", "", "", "", "", "", "", "12", ""}}));
    EXPECT_EQ(dmtest::tableText(www(), "kamoku2", {"SNo", "予算", "貸方", "code"}, "SNo"),
              (QList<QStringList>{{"10", "70", "", "5100"}}));
    // Sub-accounts keep their amounts.
    EXPECT_EQ(dmtest::tableText(www(), "hojokamoku", {"hojo_CD", "補助科目名", "期首繰越", "前残高"}, "hojo_CD"),
              (QList<QStringList>{{"001", "本校金庫", "40", "7"}}));

    // WkhojoCopy renews the names of the rows it finds and adds none.
    aaa().exec("UPDATE Mhojokamoku SET \"補助科目名\"='新金庫' WHERE B_ID=2");
    aaa().exec("INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, \"補助科目名\") VALUES (2, '1110', '002', '別')");
    (*dm)->WkhojoCopy();
    // 002 exists only in the data folder and is not added, while 001 takes its new name.
    EXPECT_EQ(dmtest::tableText(www(), "hojokamoku", {"hojo_CD", "補助科目名"}, "hojo_CD"),
              (QList<QStringList>{{"001", "新金庫"}}));
}

TEST_F(DataFolder, CopyWdataToMdataWritesTheResultsBack)
{
    putChart(aaa());
    st().CurBumonNo = 2;
    st().CurBumonCode = "2";
    (*dm)->WkamokuCopy();
    www().exec("UPDATE kamoku SET \"前残高\"=10, \"残高合計\"=1234.5, \"比\"=0.25 WHERE code='1110'");
    // This account has no partner in Mkamoku, so writing back skips it.
    www().exec("INSERT INTO kamoku (code, \"科目名\") VALUES ('7777', '部門にない科目')");
    www().exec("UPDATE kamoku2 SET \"貸方\"=55");
    www().exec("UPDATE hojokamoku SET \"残高\"=66");
    (*dm)->CopyWdataToMdata();
    // Only department 2's rows receive the work values. Its 5100 row gets back the NULLs the copy
    // left, and department 3 keeps 0 and 999.
    EXPECT_EQ(dmtest::tableText(aaa(), "Mkamoku", {"B_ID", "code", "前残高", "残高合計", "比", "期首繰越"}, "B_ID, code"),
              (QList<QStringList>{{"2", "1110", "10", "1234.5000", "0.2500", "5000"},
                                  {"2", "5100", "", "", "", ""},
                                  {"3", "1110", "0", "0", "0", "999"}}));
    EXPECT_EQ(aaa().scalar("SELECT COUNT(*) FROM Mkamoku").toInt(), 3);  // no partner: passed over
    EXPECT_EQ(dmtest::tableText(aaa(), "Mkamoku2", {"B_ID", "貸方"}, "B_ID"),
              (QList<QStringList>{{"2", "55"}, {"3", "8"}}));
    // Department 3's sub-account 残高 stays NULL; only department 2's row takes the 66.
    EXPECT_EQ(dmtest::tableText(aaa(), "Mhojokamoku", {"B_ID", "残高"}, "B_ID"),
              (QList<QStringList>{{"2", "66"}, {"3", ""}}));
}

TEST_F(DataFolder, WtukibetuCopyLaysOutTheMonthlyRows)
{
    putChart(aaa());
    www().exec("INSERT INTO Mtukibetu (code) VALUES ('0000')");
    st().CurBumonNo = 3;
    st().CurBumonCode = "3";
    (*dm)->WtukibetuCopy();
    EXPECT_EQ(dmtest::tableText(www(), "Mtukibetu", {"code", "科目名", "FlgA", "FlgL", "FlgAN", "前残高"}, "code"),
              (QList<QStringList>{{"1110", "現金", "0", "0", "", ""}}));
    EXPECT_EQ(dmtest::tableText(www(), "Mtukibetu2", {"SNo", "科目名", "FlgB", "Code", "前残高"}, "SNo"),
              (QList<QStringList>{{"10", "収入", "2", "5100", ""}}));
}

}  // namespace
