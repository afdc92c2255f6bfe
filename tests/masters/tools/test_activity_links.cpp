// The ties of fund lines to the activity-section lines: section numbering, ID renumbering with the
// ties following, the copies taking the ties, and the template fill of an empty table.
#include "masters/chart/ChartFixture.h"
#include "masters/chart/ChartTemplate.h"
#include "masters/tools/ActivityLinks.h"
#include "masters/tools/ToolsFixture.h"

#include <gtest/gtest.h>

using namespace pel;
using toolstest::addActivityLine;
using toolstest::addLine;
using toolstest::dump;

namespace {

// Traced from the first case, a level-10 heading raises FlgK and leaves its own FlgL empty. A
// level-9 line raises FlgL inside the section, and level-0 lines copy the current pair. So 10, 9,
// 0, 0, 9, 0 gives FlgL ∅, 1, 1, 1, 2, 2.
TEST(Tkamoku_PelmLogic, SectionNumbering) {
    struct Case {
        const char* what;
        QList<std::pair<int, int>> lines;  // level, FlgB
        QStringList expected;              // ID|FlgK|FlgL
    };
    // In the second case, a heading with FlgB 2 starts its section at FlgL 1, and the level-9 line
    // after it also gets 1. The line before the first heading keeps both fields empty.
    const Case cases[] = {
        {"10 9 0 0 9 0", {{10, 0}, {9, 0}, {0, 0}, {0, 0}, {9, 0}, {0, 0}},
         {"1|1|∅", "2|1|1", "3|1|1", "4|1|1", "5|1|2", "6|1|2"}},
        {"lines before the first heading keep theirs; FlgB 2 heading gets FlgL 1",
         {{0, 0}, {10, 0}, {9, 0}, {9, 0}, {10, 2}, {9, 0}, {0, 0}},
         {"1|∅|∅", "2|1|∅", "3|1|1", "4|1|2", "5|2|1", "6|2|1", "7|2|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets fresh folders, so IDs restart at 1 and no rows carry over from the
        // previous case.
        toolstest::Folders f;
        int id = 1;
        for (const auto& [level, flgB] : c.lines) addActivityLine(f.aaa, id++, QStringLiteral("x"), level, flgB);
        chart::NumberLinkSections(f.aaa);
        EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT ID, FlgK, FlgL FROM kamoku3 ORDER BY ID")), c.expected);
    }
}

// With 60 headings in a row, FlgK must climb to 60 on the last one. This shows the numbering has
// no fixed cap.
TEST(Tkamoku_PelmLogic, NumberingReachesEveryHeading) {
    toolstest::Folders f;
    for (int i = 1; i <= 60; ++i) addActivityLine(f.aaa, i, QStringLiteral("h"), 10);
    chart::NumberLinkSections(f.aaa);
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT FlgK FROM kamoku3 WHERE ID = 60")).toInt(), 60);
}

// Renumbering gives the kamoku3 lines IDs 10, 20, 30 and 40 in their old ID order, keeping the
// names. Each kamoku2 FlgM that pointed at an old ID is rewritten to the new ID of the same line.
TEST(Tkamoku_PelmLogic, IdRenumberingKeepsTiesAndOrder) {
    toolstest::Folders f;
    // High IDs and a tie above every line would have met the parked numbers of a fixed range.
    const int ids[] = {3, 7, 9990, 9995};
    for (int id : ids) addActivityLine(f.aaa, id, QStringLiteral("L%1").arg(id), 0);
    addLine(f.aaa, 100, QStringLiteral("10000"), QStringLiteral("a"), 0, 1, 0, 0, 7);
    addLine(f.aaa, 200, QStringLiteral("10010"), QStringLiteral("b"), 0, 1, 0, 0, 9995);
    addLine(f.aaa, 300, QStringLiteral("10020"), QStringLiteral("c"), 0, 1, 0, 0, 3);
    addLine(f.aaa, 400, QStringLiteral("10030"), QStringLiteral("d"), 0, 1, 0, 0, 0);
    chart::renumberActivityIds(f.aaa);
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT ID, 科目名 FROM kamoku3 ORDER BY ID")),
              (QStringList{"10|L3", "20|L7", "30|L9990", "40|L9995"}));
    // The LEFT JOIN shows "∅" for SNo 400. Its FlgM of 0 matched no line before renumbering and
    // still matches none after.
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT k2.SNo, k3.科目名 FROM kamoku2 k2 LEFT JOIN kamoku3 k3 ON k2.FlgM = k3.ID"
                                         " ORDER BY k2.SNo")),
              (QStringList{"100|L7", "200|L9995", "300|L3", "400|∅"}));
}

TEST(Tkamoku_PelmLogic, ClosingGivesEveryCopyItsLinesTie) {
    toolstest::Folders f;
    addActivityLine(f.aaa, 10, QStringLiteral("h"), 10);
    addActivityLine(f.aaa, 20, QStringLiteral("x"), 0);
    addLine(f.aaa, 100, QStringLiteral("10000"), QStringLiteral("a"), 0, 1, 0, 0, 20);
    addLine(f.aaa, 200, QStringLiteral("10010"), QStringLiteral("b"), 0, 1, 0, 0, 0);
    f.aaa.exec(QStringLiteral("INSERT INTO Mkamoku2 (B_ID, SNo, FlgM) VALUES (1, 100, 0), (2, 100, 5), (1, 200, 9),"
                              " (1, 300, 4)"));
    chart::closeActivityLinks(f.aaa);
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT B_ID, SNo, FlgM FROM Mkamoku2 ORDER BY B_ID, SNo")),
              (QStringList{"1|100|20", "1|200|0", "1|300|4", "2|100|20"}));
    // Closing also numbers the sections: the heading and the line under it both end with FlgK 1.
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT ID, FlgK FROM kamoku3 ORDER BY ID")), (QStringList{"10|1", "20|1"}));
}

TEST(Tkamoku_PelmLogic, EmptyTableFilledFromTheTemplate) {
    peltest::TempDir tmp;
    // The expected rows are read from the installed template's Data1 kamoku3. The test therefore
    // follows whatever the template holds rather than hard-coded lines.
    const QString program = charttest::programWithCsv(tmp);
    chart::InstallChartTemplates(program);
    db::Database tpl;
    tpl.open(program + QStringLiteral("/KM/Data1"));
    const QStringList templateLines = dump(tpl, QStringLiteral("SELECT ID, 科目名, FlgA, FlgB, FlgC FROM kamoku3 ORDER BY ID"));
    // Without this check, an empty template would make the comparison below pass on two empty
    // lists.
    ASSERT_FALSE(templateLines.isEmpty());

    toolstest::Folders f;
    EXPECT_TRUE(chart::fillActivityLinesFromTemplate(f.aaa, program));
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT ID, 科目名, FlgA, FlgB, FlgC FROM kamoku3 ORDER BY ID")), templateLines);

    toolstest::Folders missing;
    // When the program folder does not exist, the fill returns false and writes nothing into
    // kamoku3.
    EXPECT_FALSE(chart::fillActivityLinesFromTemplate(missing.aaa, tmp.sub(QStringLiteral("nowhere"))));
    EXPECT_EQ(missing.aaa.rowCount(QStringLiteral("kamoku3")), 0);
}

}  // namespace
