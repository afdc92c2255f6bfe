// Folders of the older format "3.00": detection at start-up and the upgrade in place.
#include "SchemaFixture.h"

#include "common/TempDir.h"
#include "core/schema/DBIsamVup.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

using pel::db::Database;
using pel::db::VarChar;
using pel::schema::Folder;
using pel::schema::TDBIsamVup;
using pel::schema::TMakeTable;
using schematest::createOld;

namespace {

// These texts are compared exactly, so any change to the wording returned by the code under test
// must be copied here.
const QString kRefused =
    QStringLiteral("データのバージョンが異なるので、このソフトでは実行できませんので、終了します。");
const QString kDataOld = QStringLiteral("このデータはバージョンが異なるので、実行できません。終了します。");
const QString kAsk = QStringLiteral("新しいバージョンへデータ変更してもよいでしょうか。");

// Marks each table of the folder as the older format, which is what the format checks look at.
void markAllOlder(Database& d) {
    for (const QString& t : d.tableNames()) d.setFormatVersion(t, Database::OlderFormat);
}

// A data folder of the older generation: ratios in the chart's columns A00 …, department kinds
// in F1, no anbunwari; every table marked "3.00".
void makeOlderGeneration(Database& aaa) {
    // Each createOld call leaves out the listed fields and, where a VarChar is given, narrows that
    // field, so the upgrade has columns to add and widths to widen.
    createOld(aaa, Folder::Data, "kamoku", {"SNo", "FlgM", "FlgN", "FlgP"});
    createOld(aaa, Folder::Data, "kamoku2", {"FlgM", "FlgN", "FlgP"});
    createOld(aaa, Folder::Data, "BUMON", {"S5"});
    createOld(aaa, Folder::Data, "Head", {"PM6", "PM7", "PM8", "PM9", "PM10"},
              {VarChar("法人名", 40)});
    createOld(aaa, Folder::Data, "denpyou1", {"FlgX", "FlgY", "FlgZ"});
    // Checks that Head's row survives the rebuild while 法人名 widens from 40 to 100.
    aaa.exec("INSERT INTO Head (法人名) VALUES ('学校法人旧形式学園')");
    aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Lkingaku) "
             "VALUES (1, 1, '2015-04-01', '1000', 300)");
    // Kinds 0, 2, 1, 1, 3, 1 and two unnamed rows.
    aaa.exec("INSERT INTO BUMON (code, Bumonmei, F1) VALUES (0, '法人本部', 0), (1, '学園計', 2), "
             "(2, '高校', 1), (3, '中学', 1), (4, '幼稚園計', 3), (5, '幼稚園', 1), (6, '', 1), "
             "(7, NULL, 1)");
    // Only rows 1000 and 2000 are expected in anbunwari afterwards. A00 becomes 合計 and A01 to A05
    // become bumon1 to bumon5, so row 1000's A06 value 99 is not carried over.
    aaa.exec("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, A00, A01, A02, A03, A04, A05, A06) VALUES "
             "('1000', '人件費', 1, 2, 100, 10, 20, 30, 25, 15, 99), "
             "('1100', '現金', 1, 1, 100, 1, 1, 1, 1, 1, 1), "
             "('2000', '光熱費', 2, 3, 10, 1, 2, 3, 4, 0, 0)");
    // Marking comes last so that every table created above is covered.
    markAllOlder(aaa);
}

}  // namespace

TEST(SchemaOlderFormat, ProgramFolderInTheOlderFormatIsRefused) {
    peltest::TempDir tmp;
    pel::ui::ScopedScript script;
    Database hm;
    hm.open(tmp.sub("program"));
    // MkheadM creates the tables in the current format, so the check passes and shows nothing.
    TMakeTable::MkheadM(hm);
    EXPECT_TRUE(pel::schema::CheckProgramFolderFormat(hm).done);
    EXPECT_TRUE(script->shown.isEmpty());

    markAllOlder(hm);
    // The refusal comes back inside the Outcome; nothing is shown by the check.
    const pel::ui::Outcome refused = pel::schema::CheckProgramFolderFormat(hm);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.message.text, kRefused);
    EXPECT_TRUE(script->shown.isEmpty());  // the caller shows it

    // The maintenance upgrade moves every table to the current format.
    TDBIsamVup::DBIsamVUP1(hm);
    // After DBIsamVUP1 every table of the folder reads "4.00", and the same folder now passes the
    // check.
    for (const QString& t : hm.tableNames()) EXPECT_EQ(hm.formatVersion(t), "4.00");
    EXPECT_TRUE(pel::schema::CheckProgramFolderFormat(hm).done);
}

TEST(SchemaOlderFormat, OlderDataFolderIsConvertedAndThenOpens) {
    peltest::TempDir tmp;
    pel::ui::ScopedScript script;
    Database hm, aaa, www;
    hm.open(tmp.sub("program"));
    TMakeTable::MkheadM(hm);
    aaa.open(tmp.sub("data"));
    makeOlderGeneration(aaa);
    www.open(tmp.sub("work"));
    // The work journal lacks FlgT, the third key field, and holds one row. After the conversion
    // the table is gone, and a later MkTableW recreates it with the key SNo, Sub_No, FlgT.
    createOld(www, Folder::Work, "denpyou1", {"FlgT"});  // the old key of the work journal
    www.exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)");
    markAllOlder(www);
    // The work folder is closed here because the check receives it by path; it is reopened only
    // after the conversion.
    www.close();

    // The question is only built, not asked: the caller shows the notice and asks the question.
    const auto question = pel::schema::olderDataFolderQuestion(aaa);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->notice.text, kDataOld);
    EXPECT_EQ(question->question, kAsk);
    EXPECT_EQ(question->icon, pel::ui::Icon::Warning);
    pel::ui::Messages notes;
    // Passing true, as if the question had been accepted, converts both the data folder and the
    // work folder named by its path, returning no notes and showing nothing.
    EXPECT_TRUE(pel::schema::CheckDataFolderFormat(hm, aaa, tmp.sub("work"), true, notes).done);
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(script->shown.isEmpty());
    www.open(tmp.sub("work"));

    for (const QString& t : aaa.tableNames()) EXPECT_EQ(aaa.formatVersion(t), "4.00") << t.toStdString();
    for (const QString& t : www.tableNames()) EXPECT_EQ(www.formatVersion(t), "4.00") << t.toStdString();
    // The old work journal is dropped rather than converted.
    EXPECT_FALSE(www.tableExists("denpyou1"));

    // Unnamed departments are gone; kinds became levels.
    const auto bumon = aaa.rows("SELECT code, F4, F1 FROM BUMON ORDER BY code");
    const QList<std::tuple<int, int, QVariant>> expected = {
        {0, 0, {}}, {1, 1, {}}, {2, 2, 1}, {3, 2, 1}, {4, 2, {}}, {5, 3, 1}};
    // Six rows left confirms the two unnamed departments were removed.
    ASSERT_EQ(bumon.size(), expected.size());
    for (int i = 0; i < bumon.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bumon[i][0].toInt(), std::get<0>(expected[i]));
        EXPECT_EQ(bumon[i][1].toInt(), std::get<1>(expected[i]));
        // For F1 only nullness and the value 1 matter.
        EXPECT_EQ(bumon[i][2].isNull(), std::get<2>(expected[i]).isNull());
        if (!bumon[i][2].isNull()) {
            EXPECT_EQ(bumon[i][2].toInt(), 1);
        }
    }

    // One ratio column per department after 合計, the ratios taken from A00, A01 … in order.
    const QStringList fields = schematest::layout(aaa.fields("anbunwari"));
    // The first five fields are skipped. Five bumon columns follow 合計, one for each department
    // left besides code 0.
    EXPECT_EQ(fields.mid(5), QStringList({"合計 INTEGER", "bumon1 INTEGER", "bumon2 INTEGER",
                                          "bumon3 INTEGER", "bumon4 INTEGER", "bumon5 INTEGER"}));
    const auto ratios = aaa.rows("SELECT code, 科目名, FlgA, FlgB, FlgC, 合計, bumon1, bumon2, "
                                 "bumon3, bumon4, bumon5 FROM anbunwari ORDER BY code");
    // Two rows: chart row 1100 does not reach anbunwari.
    ASSERT_EQ(ratios.size(), 2);
    QStringList first;
    for (const QVariant& v : ratios[0]) first << (v.isNull() ? "∅" : v.toString());
    // Row 1000 traced through: FlgA 1 and FlgB 2 are kept, FlgC is null, 合計 is A00's 100, and
    // bumon1 to bumon5 are A01 to A05 (10, 20, 30, 25, 15).
    EXPECT_EQ(first, QStringList({"1000", "人件費", "1", "2", "∅", "100", "10", "20", "30", "25", "15"}));
    EXPECT_EQ(ratios[1][0].toString(), "2000");
    // Row 2000 keeps its A00 of 10 as 合計.
    EXPECT_EQ(ratios[1][5].toInt(), 10);

    // The old layouts were rebuilt with their rows.
    EXPECT_EQ(aaa.scalar("SELECT 法人名 FROM Head").toString(), "学校法人旧形式学園");
    EXPECT_EQ(aaa.fieldWidth("Head", "法人名"), 100);
    EXPECT_EQ(aaa.scalar("SELECT Lkingaku FROM denpyou1").toInt(), 300);

    // The folder now opens as a current one: no question, the steps change nothing more.
    script->clear();
    EXPECT_FALSE(pel::schema::olderDataFolderQuestion(aaa));
    // This time the open work Database is passed instead of a path, and with no older tables left
    // the check succeeds without converting.
    EXPECT_TRUE(pel::schema::CheckDataFolderFormat(hm, aaa, &www, false, notes).done);
    TMakeTable::MkTableA(aaa);
    TMakeTable::MkTableW(www, aaa);
    const QStringList a1 = schematest::dump(aaa);
    TMakeTable::MkTableA(aaa);
    TMakeTable::MkTableW(www, aaa);
    // Repeating MkTableA and MkTableW on the converted folders leaves the data dump unchanged.
    EXPECT_EQ(schematest::dump(aaa), a1);
    // MkTableW recreated the work journal that the conversion dropped, with its three-field key.
    EXPECT_EQ(www.tableDef("denpyou1").key, QStringList({"SNo", "Sub_No", "FlgT"}));
    EXPECT_TRUE(script->shown.isEmpty());
}

TEST(SchemaOlderFormat, DecliningTheConversionForgetsTheDataFolder) {
    peltest::TempDir tmp;
    pel::ui::ScopedScript script;
    Database hm, aaa;
    hm.open(tmp.sub("program"));
    TMakeTable::MkheadM(hm);
    // PathName1 and PM5 are seeded so the test can tell that declining clears the first and keeps
    // the second.
    hm.exec("INSERT INTO HeadM (PathName1, PM5) VALUES ('/old/data/', 1234)");
    aaa.open(tmp.sub("data"));
    makeOlderGeneration(aaa);
    const QStringList before = schematest::dump(aaa);

    const auto question = pel::schema::olderDataFolderQuestion(aaa);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->notice.text, kDataOld);
    EXPECT_EQ(question->question, kAsk);
    pel::ui::Messages notes;
    // A null work folder and false as the answer: the data folder is refused instead of converted.
    const pel::ui::Outcome refused = pel::schema::CheckDataFolderFormat(hm, aaa, nullptr, false, notes);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.message.text, kRefused);
    EXPECT_TRUE(script->shown.isEmpty());
    // Declining forgets the data folder by nulling PathName1; the other settings are kept.
    EXPECT_TRUE(hm.scalar("SELECT PathName1 FROM HeadM").isNull());
    EXPECT_EQ(hm.scalar("SELECT PM5 FROM HeadM").toInt(), 1234);
    // The data folder is left exactly as it was, with no partial conversion.
    EXPECT_EQ(schematest::dump(aaa), before);
}
