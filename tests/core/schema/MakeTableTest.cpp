// Creation and upgrade of the program, data and work folders.
#include "SchemaFixture.h"

#include "common/TempDir.h"
#include "core/schema/MakeTable.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>
#include <algorithm>

using pel::db::Database;
using pel::db::Params;
using pel::db::VarChar;
using pel::schema::Folder;
using pel::schema::TMakeTable;
using schematest::createOld;
using schematest::dump;

namespace {

// Builds inclusive runs of names, e.g. fieldsOf("PM", 6, 10) gives PM6, PM7, PM8, PM9, PM10.
QStringList fieldsOf(const char* prefix, int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i) out << QString::fromUtf8(prefix) + QString::number(i);
    return out;
}

// A data folder as an older program left it: journal without FlgX…, per-line extras in
// denpyou1Sub, chart without SNo and FlgM…, fund lines in the old numbering, narrow notes and
// settings, departments without S5.
void makeOldDataFolder(Database& aaa) {
    // Each createOld call leaves out the listed fields and narrows any VarChar given, producing
    // the older layouts the upgrade must rebuild.
    createOld(aaa, Folder::Data, "denpyou1", {"FlgX", "FlgY", "FlgZ"});
    createOld(aaa, Folder::Data, "denpyou1Sub", {});
    createOld(aaa, Folder::Data, "kamoku", {"SNo", "FlgM", "FlgN", "FlgP"});
    createOld(aaa, Folder::Data, "kamoku2", {"FlgM", "FlgN", "FlgP"});
    createOld(aaa, Folder::Data, "Mkamoku2", {"FlgM", "FlgN", "FlgP"},
              {VarChar("注記", 40), VarChar("注記２", 40)});
    createOld(aaa, Folder::Data, "Head", fieldsOf("PM", 6, 10) + fieldsOf("image", 1, 5),
              {VarChar("法人名", 40)});
    createOld(aaa, Folder::Data, "BUMON", {"S5"});

    aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku) "
             "VALUES (1, 1, '2024-04-01', '1000', '1100', 5000, 5000), "
             "(1, 2, '2024-04-01', '1000', '1100', 700, 700), "
             "(2, 1, '2024-04-02', '1000', '1100', 10, 10)");
    // Extras exist only for lines (1,2) and (2,1). After the upgrade they read FlgX 3 and 1, and
    // line (1,1), which has no extra, gets null.
    aaa.exec("INSERT INTO denpyou1Sub (SNo, Sub_No, FlgSk) VALUES (1, 2, 3), (2, 1, 1)");
    // Only 建物貸借料支出 contains 建物貸借料; 機器貸借料 is there to prove that other 貸借料 names are left alone.
    aaa.exec("INSERT INTO kamoku (code, 科目名, FlgB) VALUES ('1000', '建物貸借料支出', 2), "
             "('1100', '現金', 1), ('1200', '機器貸借料', 2)");
    // Negative codes gain zeros to four digits after the minus, '-11' becoming '-0011'; the
    // positive '100' is unchanged.
    aaa.exec("INSERT INTO kamoku2 (SNo, 科目名, code) VALUES (1, 'a', '-11'), (2, 'b', '-12'), "
             "(3, 'c', '-20'), (4, '建物貸借料支出', '100')");
    // Mkamoku2 holds one copy of the lines per B_ID, and every copy is converted. Copy 0 carries
    // 注記 text that must survive widening from 40 to 100.
    aaa.exec("INSERT INTO Mkamoku2 (B_ID, SNo, 科目名, code, 注記) VALUES "
             "(0, 1, 'a', '-11', '注記の文'), (1, 1, 'a', '-11', NULL), (2, 1, 'a', '-11', NULL), "
             "(1, 2, 'b', '-12', NULL)");
    // This one row is read back as a single concatenation after Head is rebuilt.
    aaa.exec("INSERT INTO Head (法人名, 職印１, PM1) VALUES ('学校法人テスト学園', '理事長', 1)");
    aaa.exec("INSERT INTO BUMON (code, Bumonmei, F1) VALUES (0, '法人', 0), (1, '本部', 1)");
}

// For each catalogue table it checks existence, exact field layout, the key and the number of
// indexes; index names and fields are not compared here.
void expectCatalogueLayouts(Database& d, Folder folder) {
    for (const auto& def : pel::schema::catalogue(folder)) {
        SCOPED_TRACE(def.name.toStdString());
        ASSERT_TRUE(d.tableExists(def.name));
        EXPECT_EQ(schematest::layout(d.fields(def.name)), schematest::layout(def.fields));
        const pel::db::TableDef have = d.tableDef(def.name);
        EXPECT_EQ(have.key, def.key);
        EXPECT_EQ(have.indexes.size(), def.indexes.size());
    }
}

// Returns the first column as strings, with null written as "∅" so that it differs from an empty
// string.
QStringList column(Database& d, const QString& sql) {
    QStringList out;
    for (const auto& row : d.rows(sql)) out << (row.value(0).isNull() ? "∅" : row.value(0).toString());
    return out;
}

// Keeps only the texts of the messages, for comparison and failure output.
QStringList texts(const pel::ui::Messages& notes) {
    QStringList out;
    for (const auto& m : notes) out << m.text;
    return out;
}

}  // namespace

// Builds all three folders from nothing, runs every step a second time and checks the second run
// changed nothing.
TEST(SchemaMakeTable, FreshFoldersAreCreatedAndASecondRunChangesNothing) {
    peltest::TempDir tmp;
    pel::ui::ScopedScript script;
    Database hm, aaa, www;
    hm.open(tmp.sub("program"));
    aaa.open(tmp.sub("data"));
    www.open(tmp.sub("work"));

    pel::ui::Messages notes;
    // Each step returns its messages instead of showing them. They are collected over both runs,
    // so a failure on the second run is caught too.
    notes += TMakeTable::MkheadM(hm);
    notes += TMakeTable::MkTableA(aaa);
    notes += TMakeTable::MkTableW(www, aaa);
    // Dumps after the first run; the second run must leave all three folders identical.
    const QStringList h1 = dump(hm), a1 = dump(aaa), w1 = dump(www);
    notes += TMakeTable::MkheadM(hm);
    notes += TMakeTable::MkTableA(aaa);
    notes += TMakeTable::MkTableW(www, aaa);
    EXPECT_EQ(dump(hm), h1);
    EXPECT_EQ(dump(aaa), a1);
    EXPECT_EQ(dump(www), w1);

    expectCatalogueLayouts(hm, Folder::Program);
    expectCatalogueLayouts(aaa, Folder::Data);
    expectCatalogueLayouts(www, Folder::Work);
    // kamoku3 is missing from the data catalogue's list but exists in the data folder after
    // MkTableW, which receives that folder as its second argument.
    EXPECT_TRUE(aaa.tableExists("kamoku3"));
    // strayIndexes must come back empty for all three folders.
    for (Database* d : {&hm, &aaa, &www}) EXPECT_EQ(schematest::strayIndexes(*d), QStringList());
    const auto journalIndexes = aaa.tableDef("denpyou1").indexes;
    const auto hizuke = std::find_if(journalIndexes.begin(), journalIndexes.end(),
                                     [](const auto& ix) { return ix.name == "hizuke"; });
    ASSERT_NE(hizuke, journalIndexes.end());
    // The hizuke index orders by date, then voucher, then line.
    EXPECT_EQ(hizuke->fields, QStringList({"hizuke", "SNo", "Sub_No"}));
    EXPECT_EQ(www.tableDef("denpyou1").key, QStringList({"SNo", "Sub_No", "FlgT"}));

    // The consumption-tax rates of an empty syohizei.
    EXPECT_EQ(aaa.rowCount("syohizei"), 15);
    // Row 13 is checked field by field; P5 stays null.
    const auto r = aaa.rows("SELECT zeimei, zeiritu, kubun, P1, P2, P3, P4, P5 FROM syohizei "
                            "WHERE zeiID = 13");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toString(), "使途特定の特定収入");
    EXPECT_DOUBLE_EQ(r[0][1].toDouble(), 1.08);
    EXPECT_EQ(r[0][2].toInt(), 3);
    EXPECT_DOUBLE_EQ(r[0][3].toDouble(), 108);
    EXPECT_DOUBLE_EQ(r[0][4].toDouble(), 6.3);
    EXPECT_DOUBLE_EQ(r[0][5].toDouble(), 17);
    EXPECT_DOUBLE_EQ(r[0][6].toDouble(), 63);
    EXPECT_TRUE(r[0][7].isNull());
    // The rows with kubun 4 are exactly IDs 4, 14 and 24.
    EXPECT_EQ(column(aaa, "SELECT zeiID FROM syohizei WHERE kubun = 4 ORDER BY zeiID"),
              QStringList({"4", "14", "24"}));
    EXPECT_TRUE(notes.isEmpty()) << texts(notes).join("\n").toStdString();
    EXPECT_TRUE(script->shown.isEmpty());
}

TEST(SchemaMakeTable, OlderDataFolderIsUpgradedOnceAndKeepsItsRows) {
    peltest::TempDir tmp;
    pel::ui::ScopedScript script;
    Database aaa;
    aaa.open(tmp.sub("data"));
    makeOldDataFolder(aaa);

    // The first MkTableA upgrades the old folder and the second must change nothing; neither
    // returns notes or shows a box.
    pel::ui::Messages notes = TMakeTable::MkTableA(aaa);
    const QStringList first = dump(aaa);
    notes += TMakeTable::MkTableA(aaa);
    EXPECT_EQ(dump(aaa), first);
    EXPECT_TRUE(notes.isEmpty()) << texts(notes).join("\n").toStdString();
    EXPECT_TRUE(script->shown.isEmpty()) << script->texts().join("\n").toStdString();

    expectCatalogueLayouts(aaa, Folder::Data);
    EXPECT_EQ(schematest::strayIndexes(aaa), QStringList());

    // The per-line extras are folded into FlgX and removed.
    EXPECT_EQ(column(aaa, "SELECT FlgX FROM denpyou1 ORDER BY SNo, Sub_No"),
              QStringList({"∅", "3", "1"}));
    // denpyou1Sub is emptied once its values are folded into FlgX.
    EXPECT_EQ(aaa.rowCount("denpyou1Sub"), 0);
    // Amounts come through the rebuild unchanged, in voucher and line order.
    EXPECT_EQ(column(aaa, "SELECT Lkingaku FROM denpyou1 ORDER BY SNo, Sub_No"),
              QStringList({"5000", "700", "10"}));

    // Fund-line codes of the older numbering, in the lines and every department copy.
    EXPECT_EQ(column(aaa, "SELECT code FROM kamoku2 ORDER BY SNo"),
              QStringList({"-0011", "-0012", "-0020", "100"}));
    EXPECT_EQ(column(aaa, "SELECT code FROM Mkamoku2 ORDER BY B_ID, SNo"),
              QStringList({"-0011", "-0011", "-0012", "-0011"}));
    // The note text of copy 0 survives the widening.
    EXPECT_EQ(column(aaa, "SELECT 注記 FROM Mkamoku2 WHERE B_ID = 0"), QStringList({"注記の文"}));
    // 注記２ is widened from 40 to 100.
    EXPECT_EQ(aaa.fieldWidth("Mkamoku2", "注記２"), 100);

    // 貸借料 becomes 賃借料 only in names that read 建物貸借料.
    EXPECT_EQ(column(aaa, "SELECT 科目名 FROM kamoku ORDER BY code"),
              QStringList({"建物賃借料支出", "現金", "機器貸借料"}));
    // The renaming also reaches the fund lines in kamoku2.
    EXPECT_EQ(column(aaa, "SELECT 科目名 FROM kamoku2 WHERE SNo = 4"), QStringList({"建物賃借料支出"}));

    // The year's settings keep their values in the wider layout.
    EXPECT_EQ(aaa.fieldWidth("Head", "法人名"), 100);
    // A null in any part would make the whole concatenation null, so one matching string proves
    // all three values were kept.
    EXPECT_EQ(column(aaa, "SELECT 法人名 || '/' || 職印１ || '/' || PM1 FROM Head"),
              QStringList({"学校法人テスト学園/理事長/1"}));
    // The departments keep their rows while S5 is added.
    EXPECT_EQ(column(aaa, "SELECT Bumonmei FROM BUMON ORDER BY code"), QStringList({"法人", "本部"}));
}

// Builds HeadM without PathName3 and Regist with S1 at width 50, then checks the rebuild keeps
// every value.
TEST(SchemaMakeTable, SettingsOfTheProgramFolderKeepTheirValues) {
    peltest::TempDir tmp;
    pel::ui::ScopedScript script;
    Database hm;
    hm.open(tmp.sub("program"));
    createOld(hm, Folder::Program, "HeadM", {"PathName3"});
    createOld(hm, Folder::Program, "Regist", {}, {VarChar("S1", 50)});
    hm.exec("INSERT INTO HeadM (法人名, PM4, PM5, PM12, PassCheck, PathName1, PathName2) "
            "VALUES ('学校法人テスト学園', 12345, 4321, 3, 1, '/data/2024/', 'x')");
    // Row 3759 holds nulls, to check that nulls copy through as nulls.
    hm.exec("INSERT INTO Regist (ID, S1, P1, F1, D1) VALUES (1, '保存値', 7, 1.5, '2024-04-01'), "
            "(3759, NULL, 2, NULL, NULL)");

    const pel::ui::Messages notes = TMakeTable::MkheadM(hm);
    expectCatalogueLayouts(hm, Folder::Program);
    const auto r = hm.rows("SELECT 法人名, PM4, PM5, PM12, PassCheck, PathName1, PathName2, "
                           "PathName3 FROM HeadM");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0].toString(), "学校法人テスト学園");
    EXPECT_EQ(r[0][1].toInt(), 12345);
    EXPECT_EQ(r[0][2].toInt(), 4321);
    EXPECT_EQ(r[0][3].toInt(), 3);
    EXPECT_EQ(r[0][4].toInt(), 1);
    EXPECT_EQ(r[0][5].toString(), "/data/2024/");
    EXPECT_EQ(r[0][6].toString(), "x");
    // PathName3 is added as null to the existing row.
    EXPECT_TRUE(r[0][7].isNull());
    // S1 is widened from 50 to 100.
    EXPECT_EQ(hm.fieldWidth("Regist", "S1"), 100);
    // COALESCE is needed because S1 is null on row 3759, which would otherwise null the whole
    // string.
    EXPECT_EQ(column(hm, "SELECT ID || ':' || COALESCE(S1, '') || ':' || P1 FROM Regist ORDER BY ID"),
              QStringList({"1:保存値:7", "3759::2"}));
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(script->shown.isEmpty());

    // The second MkheadM must leave the rebuilt folder unchanged.
    const QStringList first = dump(hm);
    TMakeTable::MkheadM(hm);
    EXPECT_EQ(dump(hm), first);
}

TEST(SchemaMakeTable, FailingStepsShowTheirTextsAndTheRestGoesOn) {
    peltest::TempDir tmp;
    pel::ui::ScopedScript script;
    Database aaa;
    aaa.open(tmp.sub("data"));
    createOld(aaa, Folder::Data, "denpyou1", {"FlgX", "FlgY", "FlgZ"});
    createOld(aaa, Folder::Data, "Head", fieldsOf("PM", 6, 10));
    // A value that no longer converts in the new layout: the field's name is shown and the row
    // is still copied.
    createOld(aaa, Folder::Data, "Convkamoku", {"FlgF"}, {VarChar("NFlgA", 10)});
    aaa.exec("INSERT INTO Convkamoku (code, 科目名, NFlgA) VALUES ('1000', '現金', 'abc')");
    // The guard refuses writes to denpyou1 and Head, ignoring case, so those steps fail while all
    // others can write.
    aaa.setWriteGuard([](const QString& t) {
        return t.compare("denpyou1", Qt::CaseInsensitive) != 0 &&
               t.compare("Head", Qt::CaseInsensitive) != 0;
    });

    // The texts come back in the order the steps ran, as plain boxes for the screen to show;
    // the step itself shows nothing.
    const pel::ui::Messages notes = TMakeTable::MkTableA(aaa);
    // Three texts in the order the steps ran: the journal step's text first and the name of the
    // field whose value did not convert, NFlgA, last.
    EXPECT_EQ(texts(notes), QStringList({"A denpyou1 2023-10-11", "AAA", "NFlgA"}));
    for (const auto& m : notes) EXPECT_EQ(m.box, pel::ui::Message::Box::Plain);
    EXPECT_TRUE(script->shown.isEmpty());
    // The journal upgrade failed, so FlgX is still missing.
    EXPECT_FALSE(aaa.hasField("denpyou1", "FlgX"));
    // Convkamoku still gains FlgF even though one value failed to convert.
    EXPECT_TRUE(aaa.hasField("Convkamoku", "FlgF"));
    // The value 'abc' that fails to convert becomes null while the rest of the row is copied.
    EXPECT_EQ(column(aaa, "SELECT 科目名 || '/' || COALESCE(NFlgA, 'null') FROM Convkamoku"),
              QStringList({"現金/null"}));
    EXPECT_EQ(aaa.rowCount("syohizei"), 15);  // later steps ran
}

// Fills the work folder with older tables and rows, and puts an older kamoku3 in the data folder,
// before one MkTableW run.
TEST(SchemaMakeTableW, WorkFolderIsRenewedAndLastingTablesSurvive) {
    peltest::TempDir tmp;
    pel::ui::ScopedScript script;
    Database aaa, www;
    aaa.open(tmp.sub("data"));
    www.open(tmp.sub("work"));
    TMakeTable::MkTableA(aaa);
    // kamoku3 is created in the older layout in the data folder; MkTableW must rebuild it there
    // and keep its row.
    createOld(aaa, Folder::Data, "kamoku3", {"FlgK", "FlgL", "FlgM"});
    aaa.exec("INSERT INTO kamoku3 (ID, 科目名) VALUES (1, '教育活動')");

    // TEKIYOU, DMem, Head and WKTBL0 are expected to keep their rows; kamoku is expected to be
    // emptied.
    createOld(www, Folder::Work, "TEKIYOU", {"BMNFlg"});
    www.exec("INSERT INTO TEKIYOU (code1, code2, RenNo, 摘要名) VALUES ('1000', '1100', 1, '授業料')");
    createOld(www, Folder::Work, "DMem", {"FlgX", "FlgY", "FlgZ"});
    www.exec("INSERT INTO DMem (GID, SNo, Sub_No, Lcode, tekiyou1) VALUES (1, 1, 1, '1000', 'ひな形')");
    createOld(www, Folder::Work, "Head", {}, {VarChar("職印１", 8)});
    www.exec("INSERT INTO Head (法人名, 職印１) VALUES ('学園', '印')");
    createOld(www, Folder::Work, "kamoku", {"SNo", "FlgM", "FlgN", "FlgP"});
    www.exec("INSERT INTO kamoku (code, 科目名) VALUES ('1000', '前回の作業')");
    createOld(www, Folder::Work, "WKTBL0", {});
    www.exec("INSERT INTO WKTBL0 (renNo, code1, F) VALUES (1, '1000', 0)");

    const pel::ui::Messages notes = TMakeTable::MkTableW(www, aaa);
    EXPECT_TRUE(notes.isEmpty()) << texts(notes).join("\n").toStdString();
    EXPECT_TRUE(script->shown.isEmpty()) << script->texts().join("\n").toStdString();
    expectCatalogueLayouts(www, Folder::Work);
    // The work chart starts empty and drops the previous session's row.
    EXPECT_EQ(www.rowCount("kamoku"), 0);
    // BMNFlg is added as null to the kept row.
    EXPECT_EQ(column(www, "SELECT 摘要名 || '/' || COALESCE(BMNFlg, 'null') FROM TEKIYOU"),
              QStringList({"授業料/null"}));
    EXPECT_EQ(column(www, "SELECT tekiyou1 FROM DMem"), QStringList({"ひな形"}));
    EXPECT_EQ(column(www, "SELECT 職印１ FROM Head"), QStringList({"印"}));
    // 職印１ is widened from 8 to 12 and keeps its value.
    EXPECT_EQ(www.fieldWidth("Head", "職印１"), 12);
    EXPECT_EQ(www.rowCount("WKTBL0"), 1);
    EXPECT_EQ(schematest::layout(aaa.fields("kamoku3")),
              schematest::layout(pel::schema::table(Folder::Data, "kamoku3").fields));
    // The data-folder row of kamoku3 survives its rebuild.
    EXPECT_EQ(column(aaa, "SELECT 科目名 FROM kamoku3"), QStringList({"教育活動"}));
    EXPECT_EQ(schematest::strayIndexes(www), QStringList());

    const QStringList w1 = dump(www), a1 = dump(aaa);
    // A second MkTableW changes neither folder.
    TMakeTable::MkTableW(www, aaa);
    EXPECT_EQ(dump(www), w1);
    EXPECT_EQ(dump(aaa), a1);
}

TEST(SchemaMakeTable, TaxCodeShiftMovesCodesAboveFiveFromTheChangeOn) {
    peltest::TempDir tmp;
    Database aaa;
    aaa.open(tmp.sub("data"));
    TMakeTable::MkTableA(aaa);
    // Head starts with PM3 1 and PM9 0; the conversion sets PM9 to 1.
    aaa.exec("INSERT INTO Head (PM3, PM9) VALUES (1, 0)");
    // Lines before 2019-09-30 keep 6/7. From that date on, codes above five go up by one: 5/6
    // becomes 5/7, 7/null becomes 8/null, and 0/9 becomes 0/10.
    aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, LflgS, RflgS) VALUES "
             "(1, 1, '2019-09-29', 6, 7), (2, 1, '2019-09-30', 5, 6), (3, 1, '2020-04-01', 7, NULL), "
             "(3, 2, '2020-04-01', 0, 9)");
    TMakeTable::conv_kanizei(aaa);
    EXPECT_EQ(column(aaa, "SELECT COALESCE(LflgS, 'n') || '/' || COALESCE(RflgS, 'n') FROM denpyou1 "
                          "ORDER BY SNo, Sub_No"),
              QStringList({"6/7", "5/7", "8/n", "0/10"}));
    EXPECT_EQ(aaa.scalar("SELECT PM9 FROM Head").toInt(), 1);
}
