// The installer's program folder and the catalogue's layouts.
#include "SchemaFixture.h"

#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "core/schema/Setup.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using pel::db::Database;
using pel::schema::Folder;

// Installs into an empty temporary folder and checks the program tables against the catalogue, the
// exact HeadM field order, the single settings row, the work folder and a repeated install.
TEST(SchemaInstaller, ProgramFolderHoldsSettingsTablesInCatalogueOrder) {
    peltest::TempDir tmp;
    const QString program = tmp.sub(QStringLiteral("program"));
    pel::ui::Messages notes;
    pel::schema::InstallProgramFolder(program, notes);
    // InstallProgramFolder returns its problems in notes instead of showing them, so an empty list
    // means every step succeeded.
    EXPECT_TRUE(notes.isEmpty());

    Database hm;
    hm.open(program);
    for (const char* t : {"HeadM", "PathRec", "Regist"}) {
        SCOPED_TRACE(t);
        const QString name = QString::fromUtf8(t);
        ASSERT_TRUE(hm.tableExists(name));
        const pel::db::TableDef& def = pel::schema::table(Folder::Program, name);
        // Layouts are compared as ordered strings of name, type and width, so a reordered or
        // resized field fails here as well as a missing one.
        EXPECT_EQ(schematest::layout(hm.fields(name)), schematest::layout(def.fields));
        EXPECT_EQ(hm.tableDef(name).key, def.key);
    }
    // The settings row of the installation, in the order the start-up reads them.
    const QStringList headM = {
        "法人名 VARCHAR(100)", "施設名 VARCHAR(100)", "代表者 VARCHAR(20)", "郵便番号 VARCHAR(15)",
        "住所 VARCHAR(100)",   "電話 VARCHAR(15)",    "PM1 INTEGER",        "PM2 INTEGER",
        "PM3 INTEGER",         "PM4 INTEGER",         "PM5 INTEGER",        "PM6 INTEGER",
        "PM7 INTEGER",         "PM8 INTEGER",         "PM9 INTEGER",        "PM10 INTEGER",
        "PM11 INTEGER",        "PM12 INTEGER",        "PM13 INTEGER",       "PM14 INTEGER",
        "PM15 INTEGER",        "PassWord VARCHAR(10)", "PassWord1 VARCHAR(10)",
        "PassWord2 VARCHAR(10)", "PassCheck BOOLEAN", "PathName1 VARCHAR(100)",
        "PathName2 VARCHAR(100)", "PathName3 VARCHAR(100)"};
    EXPECT_EQ(schematest::layout(hm.fields("HeadM")), headM);
    // Exactly one row: the install seeds one settings row, and the second install below must not
    // add another.
    EXPECT_EQ(hm.rowCount("HeadM"), 1);
    // PathName1 starts null on a fresh installation.
    EXPECT_TRUE(hm.scalar("SELECT PathName1 FROM HeadM").isNull());
    // The dump is taken before closing so that the reinstall can be compared table by table and
    // row by row.
    const QStringList first = schematest::dump(hm);
    hm.close();

    // The work folder is prepared too.
    Database www;
    // WKData is a subfolder of the program folder.
    www.open(QDir(program).filePath("WKData"));
    EXPECT_TRUE(www.tableExists("DMem"));
    EXPECT_TRUE(www.tableExists("TEKIYOU"));
    www.close();

    // Installing again keeps the installation's row and changes nothing.
    pel::schema::InstallProgramFolder(program, notes);
    EXPECT_TRUE(notes.isEmpty());
    hm.open(program);
    EXPECT_EQ(schematest::dump(hm), first);
}

// Checks the shape of the catalogue itself; no database is opened.
TEST(SchemaCatalogue, NumberedFieldRunsAndSharedTables) {
    const auto& kamoku = pel::schema::table(Folder::Data, "kamoku");
    ASSERT_GE(kamoku.fieldIndex("A00"), 0);
    // A00 to A25 is one unbroken run of 26 fields, so A25 sits 25 positions after A00 and B00
    // follows it directly.
    EXPECT_EQ(kamoku.fieldIndex("A25") - kamoku.fieldIndex("A00"), 25);
    EXPECT_EQ(kamoku.fieldIndex("B00"), kamoku.fieldIndex("A25") + 1);
    EXPECT_EQ(kamoku.fields.back().name, "FlgP");

    const auto& mkamoku = pel::schema::table(Folder::Data, "Mkamoku");
    const int h = mkamoku.fieldIndex("補正額１");
    ASSERT_GE(h, 0);
    // 補正額１ to 補正額５ are consecutive, so the fifth is four positions after the first.
    EXPECT_EQ(mkamoku.fields[h + 4].name, "補正額５");
    EXPECT_EQ(mkamoku.field("注記")->size, 100);

    // kamoku3 belongs to both folders but only the work script creates it.
    EXPECT_NE(pel::schema::findTable(Folder::Data, "KAMOKU3"), nullptr);
    for (const auto& t : pel::schema::catalogue(Folder::Data)) EXPECT_NE(t.name, "kamoku3");
    EXPECT_EQ(pel::schema::catalogue(Folder::Work).back().name, "kamoku3");
    // 32 tables of the year and SakujoDenpyou, the count of each voucher number's deletions.
    EXPECT_EQ(pel::schema::catalogue(Folder::Data).size(), 33);

    // Every key and index names fields of its own table.
    for (Folder f : {Folder::Program, Folder::Data, Folder::Work}) {
        for (const auto& t : pel::schema::catalogue(f)) {
            // A key or index that names a field missing from its own table fails here, in each of
            // the three folders.
            for (const auto& k : t.key) EXPECT_TRUE(t.hasField(k)) << t.name.toStdString();
            for (const auto& ix : t.indexes)
                for (const auto& k : ix.fields) EXPECT_TRUE(t.hasField(k)) << t.name.toStdString();
        }
    }
}
