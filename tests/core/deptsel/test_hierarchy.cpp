// The department hierarchy and the members of a chosen total.
#include "DeptselFixture.h"

#include "core/deptsel/BumonHierarchy.h"

#include <gtest/gtest.h>

using namespace pel::core::deptsel;
using depttest::Folders;

namespace {

std::vector<int> marked(const std::vector<BumonRow>& rows) {
    std::vector<int> out;
    for (const BumonRow& r : rows)
        if (r.F11.value_or(0) == 1) out.push_back(r.code);
    return out;
}

const BumonRow& row(const std::vector<BumonRow>& rows, int code) {
    for (const BumonRow& r : rows)
        if (r.code == code) return r;
    throw std::runtime_error("no row");
}

}  // namespace

TEST(BumonHierarchy, MembersOfTheChosenTotal) {
    struct Case {
        const char* name;
        int chosen;
        std::vector<int> f11;      // rows marked
        std::vector<int> members;  // input departments added up
    };
    const Case cases[] = {
        // The corporation row (level 0) takes every department included in totals.
        {"department 0", 0, {0, 10, 20, 21, 22, 31, 40}, {21, 22, 31, 40}},
        // A level-1 total takes the members of its nested totals, whether or not the nested
        // total itself is included, and stops at the next level-1 row.
        {"nested totals", 10, {10, 20, 21, 22, 31}, {21, 22, 31}},
        // A level-2 total: 21 and 22 are included, 23 is not; the walk stops at total 30.
        {"level 2", 20, {20, 21, 22}, {21, 22}},
        {"second level 2", 30, {30, 31}, {31}},
        // A total whose only department is not included adds up nothing.
        {"no members", 50, {50}, {}},
    };
    Folders f;
    f.addBumon(depttest::sampleTree());
    std::vector<BumonRow> base = loadBumon(f.aaa);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BumonRow> rows = base;
        buildHierarchy(rows, c.chosen);
        EXPECT_EQ(marked(rows), c.f11);
        EXPECT_EQ(memberCodes(rows), c.members);
    }
}

TEST(BumonHierarchy, LevelsAndEnclosingTotals) {
    Folders f;
    f.addBumon(depttest::sampleTree());
    std::vector<BumonRow> rows = loadBumon(f.aaa);
    // Leftovers of an earlier build are cleared.
    for (BumonRow& r : rows) {
        r.F9 = 7;
        r.S5 = QStringLiteral("x");
    }
    buildLevels(rows);

    const BumonRow& r21 = row(rows, 21);  // level 3 under 10 and 20
    EXPECT_EQ(r21.F5, 10);
    EXPECT_EQ(r21.F6, 20);
    EXPECT_FALSE(r21.F7);
    EXPECT_EQ(r21.S1, QStringLiteral("1"));
    EXPECT_EQ(r21.S2, QStringLiteral("1"));
    EXPECT_TRUE(r21.S3.isEmpty());
    EXPECT_EQ(row(rows, 23).F6, 20);  // not included in totals, still placed
    EXPECT_EQ(row(rows, 31).F5, 10);
    EXPECT_EQ(row(rows, 31).F6, 30);
    EXPECT_EQ(row(rows, 51).F5, 50);
    EXPECT_FALSE(row(rows, 40).F5);  // level 1: no enclosing total
    EXPECT_EQ(row(rows, 10).S1, QStringLiteral("10"));
    EXPECT_EQ(row(rows, 20).S2, QStringLiteral("20"));
    EXPECT_TRUE(row(rows, 20).S1.isEmpty());
    const BumonRow& r0 = row(rows, 0);
    EXPECT_FALSE(r0.F5);
    EXPECT_TRUE(r0.S1.isEmpty());
    for (const BumonRow& r : rows) {
        EXPECT_FALSE(r.F9);
        EXPECT_TRUE(r.S5.isEmpty());
    }
}

TEST(BumonHierarchy, WrittenToTheTable) {
    Folders f;
    f.addBumon(depttest::sampleTree());
    buildHierarchy(f.aaa, 20);
    EXPECT_EQ(f.bumon(21, QStringLiteral("F11")).toInt(), 1);
    EXPECT_TRUE(f.bumon(23, QStringLiteral("F11")).isNull());
    EXPECT_EQ(f.bumon(21, QStringLiteral("F6")).toInt(), 20);
    EXPECT_EQ(f.bumon(20, QStringLiteral("S2")).toString(), QStringLiteral("20"));
    EXPECT_EQ(memberCodes(f.aaa), (std::vector<int>{21, 22}));
    // Choosing another total moves the marks.
    buildHierarchy(f.aaa, 30);
    EXPECT_TRUE(f.bumon(21, QStringLiteral("F11")).isNull());
    EXPECT_EQ(memberCodes(f.aaa), (std::vector<int>{31}));
}
