// The saved options' read model: a missing row, NULL slots, slots an older layout lacks, and the
// write that appends the row.
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "core/settings/Regist.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace pel;

// An ID without a row reads as exists false, with NULL slots and choice 0. A stored row keeps its
// strings untrimmed, and a NULL P slot also reads as choice 0. A slot number past the layout, P21
// here, gives an invalid QVariant rather than a NULL one.
TEST(Regist, ReadsTheSlotsOfOneRow) {
    peltest::TempDir tmp;
    db::Database hm;
    hm.open(tmp.path());
    hm.createTable(schema::table(schema::Folder::Program, QStringLiteral("Regist")));
    hm.exec(QStringLiteral("INSERT INTO Regist (ID, P1, P20, S1, D1) VALUES (7, 2, NULL, '  data/ ', '2026-04-01')"));

    const core::RegistRow none = core::readRegist(hm, 8);
    EXPECT_FALSE(none.exists);
    EXPECT_TRUE(none.P(1).isNull());
    EXPECT_EQ(none.choice(1), 0);

    const core::RegistRow row = core::readRegist(hm, 7);
    EXPECT_TRUE(row.exists);
    EXPECT_EQ(row.choice(1), 2);
    EXPECT_TRUE(row.P(20).isNull());
    EXPECT_EQ(row.choice(20), 0);
    EXPECT_EQ(row.S(1), QStringLiteral("  data/ "));  // as stored
    EXPECT_EQ(row.S(2), QString());
    EXPECT_EQ(row.D(1).toString(), QStringLiteral("2026-04-01"));
    EXPECT_FALSE(row.P(21).isValid());

    // The first list sets P slots and the second sets S slots, each as a slot number and a value:
    // here P3 is 1 and S2 is "x". The row for ID 8 did not exist before, so the write adds it.
    core::writeRegist(hm, 8, {{3, 1}}, {{2, QStringLiteral("x")}});
    const core::RegistRow written = core::readRegist(hm, 8);
    EXPECT_TRUE(written.exists);
    EXPECT_EQ(written.choice(3), 1);
    EXPECT_EQ(written.S(2), QStringLiteral("x"));
}

// The table is created by hand with only ID, S1 and P1 to stand for an older layout. Slots it
// lacks read as NULL, not as invalid, unlike a slot past the catalogue's range.
TEST(Regist, AnOlderLayoutReadsItsMissingSlotsAsNull) {
    peltest::TempDir tmp;
    db::Database hm;
    hm.open(tmp.path());
    hm.exec(QStringLiteral("CREATE TABLE Regist (ID INTEGER PRIMARY KEY, S1 VARCHAR(100), P1 INTEGER)"));
    hm.exec(QStringLiteral("INSERT INTO Regist (ID, S1, P1) VALUES (1, 'a', 1)"));
    const core::RegistRow row = core::readRegist(hm, 1);
    EXPECT_EQ(row.choice(1), 1);
    EXPECT_EQ(row.S(1), QStringLiteral("a"));
    EXPECT_TRUE(row.P(2).isNull());
    EXPECT_TRUE(row.D(1).isNull());
}
