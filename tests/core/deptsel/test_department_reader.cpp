// The departments' read model: names as stored, flags with NULL as 0, a missing code, the list in
// code order, and a write seen at the next call.
#include "common/TempDir.h"
#include "core/deptsel/DepartmentReader.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace pel;

namespace {

struct Departments {
    peltest::TempDir tmp;
    db::Database aaa;
    Departments() {
        aaa.open(tmp.path());
        aaa.createTable(schema::table(schema::Folder::Data, QStringLiteral("BUMON")));
        // Rows go in out of code order (2, 0, 1, 3), so the order of all() shows sorting by code.
        // Row 2's name keeps its blanks, and row 3 has no name and no level.
        aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F4, F15) VALUES "
                                "(2, ' 中学校 ', 1, 2, 1), (0, '合　計', NULL, 0, NULL), "
                                "(1, '法人', NULL, 1, NULL), (3, NULL, 1, NULL, NULL)"));
    }
};

}  // namespace

TEST(DepartmentReader, ReadsEachDepartmentAsStored) {
    Departments f;
    const core::DepartmentReader bumon(f.aaa);
    struct Case {
        const char* what;
        int code;
        bool exists;
        QString name;
        bool input;
        int level;
    };
    // For the missing code 9, contains is false, the name is empty and input is false, and the
    // level comes from a default Department that the case expects to be 0.
    const Case cases[] = {
        {"department 0 keeps its stored name", 0, true, QStringLiteral("合　計"), false, 0},
        {"a total department (F1 empty)", 1, true, QStringLiteral("法人"), false, 1},
        {"blanks of the name kept", 2, true, QStringLiteral(" 中学校 "), true, 2},
        {"no name, no level", 3, true, QString(), true, 0},
        {"missing code", 9, false, QString(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bumon.contains(c.code), c.exists);
        EXPECT_EQ(bumon.departmentName(c.code), c.name);
        EXPECT_EQ(bumon.isInput(c.code), c.input);
        // department returns an optional, so value_or stands in a default Department when the code
        // is missing.
        EXPECT_EQ(bumon.department(c.code).value_or(core::Department{}).F4, c.level);
    }
    EXPECT_EQ(bumon.department(2)->F15, 1);
    QList<int> codes;
    for (const core::Department& d : bumon.all()) codes << d.code;
    // Expected as 0, 1, 2, 3 although the rows were inserted as 2, 0, 1, 3.
    EXPECT_EQ(codes, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(bumon.highestCode(), 3);
}

TEST(DepartmentReader, SeesAWriteAtTheNextCall) {
    Departments f;
    // The reader is built before the write below, so the test shows the new row is read at the
    // next call.
    const core::DepartmentReader bumon(f.aaa);
    EXPECT_FALSE(bumon.contains(4));
    f.aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1) VALUES (4, '高校', 1)"));
    EXPECT_EQ(bumon.departmentName(4), QStringLiteral("高校"));
    EXPECT_EQ(bumon.highestCode(), 4);
    f.aaa.exec(QStringLiteral("DELETE FROM BUMON"));
    EXPECT_TRUE(bumon.all().isEmpty());
    // With the table emptied, all() is empty and highestCode falls back to 0.
    EXPECT_EQ(bumon.highestCode(), 0);
}
