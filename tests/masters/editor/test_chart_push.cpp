// The close's push of the chart into the department copies, over the chart_push fixture: the
// copies of every department, 999 and 1000 equal the golden files after an add, a rename, a
// delete and a cleared FlgD, with every amount left as it was; a failure half-way changes nothing.
#include "EditorFixture.h"

#include "masters/editor/ChartPush.h"
#include "platform/db/DbError.h"
#include "platform/text/Progress.h"

#include <gtest/gtest.h>

using namespace pel;
using namespace editortest;

namespace {

struct NamesCase {
    const char* label;
    chart::DepartmentNames names;
    const char* expectedSubAccounts;
};

class ChartPushGolden : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ChartPushGolden, CopiesEqualTheGoldenFilesAndKeepTheirAmounts) {
    const NamesCase& c = GetParam();
    PushFolder f;
    runFixtureSql(f.aaa, QStringLiteral("edit.sql"));
    QList<qint64> steps;
    qint64 total = -1;
    FunctionProgress progress([&](qint64 done, qint64 t) {
        steps.append(done);
        total = t;
        return true;
    });
    chart::PushChartToDepartments(f.aaa, c.names, &progress);

    EXPECT_EQ(dumpAccountCopies(f.aaa), expectedLines(QStringLiteral("Mkamoku.txt")));
    EXPECT_EQ(dumpLineCopies(f.aaa), expectedLines(QStringLiteral("Mkamoku2.txt")));
    EXPECT_EQ(dumpSubAccountCopies(f.aaa), expectedLines(QString::fromLatin1(c.expectedSubAccounts)));
    // The sub-accounts of 預金 (FlgD cleared) left the master in the same close.
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT kamoku_CD, hojo_CD FROM hojokamoku ORDER BY 1, 2")),
              (QStringList{QStringLiteral("11010|001"), QStringLiteral("11010|002"), QStringLiteral("11010|900")}));
    // N + 1 steps for the four BUMON rows, 999 and 1000.
    EXPECT_EQ(total, 5);
    EXPECT_EQ(steps.last(), 5);

    // A second push finds nothing to change.
    const QStringList before = dumpSubAccountCopies(f.aaa) + dumpAccountCopies(f.aaa) + dumpLineCopies(f.aaa);
    chart::PushChartToDepartments(f.aaa, c.names);
    EXPECT_EQ(dumpSubAccountCopies(f.aaa) + dumpAccountCopies(f.aaa) + dumpLineCopies(f.aaa), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ChartPushGolden,
    ::testing::Values(NamesCase{"Keep", chart::DepartmentNames::Keep, "Mhojokamoku_keep.txt"},
                      NamesCase{"Overwrite", chart::DepartmentNames::Overwrite, "Mhojokamoku_overwrite.txt"}),
    [](const ::testing::TestParamInfo<NamesCase>& i) { return std::string(i.param.label); });

TEST(ChartPush, AFailureHalfWayLeavesEveryTableAsItWas) {
    PushFolder f;
    runFixtureSql(f.aaa, QStringLiteral("edit.sql"));
    const auto all = [&] {
        return dumpAccountCopies(f.aaa) + dumpLineCopies(f.aaa) + dumpSubAccountCopies(f.aaa) +
               dump(f.aaa, QStringLiteral("SELECT * FROM hojokamoku ORDER BY 1, 2"));
    };
    const QStringList before = all();
    // Department 2's new fund line cannot be written.
    f.aaa.exec(QStringLiteral("CREATE TEMP TRIGGER fail_push BEFORE INSERT ON main.Mkamoku2 WHEN NEW.B_ID = 2"
                              " BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    EXPECT_THROW(chart::PushChartToDepartments(f.aaa, chart::DepartmentNames::Keep), db::DbError);
    EXPECT_FALSE(f.aaa.inTransaction());
    EXPECT_EQ(all(), before);
}

// The activity-section statement of a department reads the ties from that department's copies:
// a push gives every copy the master's FlgM, whether the copy had none, another one or is new.
TEST(ChartPush, EveryCopyTakesTheActivitySectionTieOfItsLine) {
    PushFolder f;
    runFixtureSql(f.aaa, QStringLiteral("edit.sql"));
    f.aaa.exec(QStringLiteral("UPDATE kamoku2 SET FlgM = SNo * 10 WHERE FlgA = 0"));
    f.aaa.exec(QStringLiteral("UPDATE Mkamoku2 SET FlgM = 999 WHERE B_ID = 2"));
    chart::PushChartToDepartments(f.aaa, chart::DepartmentNames::Keep);
    const QString copies = QStringLiteral(
        "SELECT COUNT(*) FROM Mkamoku2 c JOIN kamoku2 m ON m.SNo = c.SNo WHERE c.B_ID = ?");
    const QString tied = copies + QStringLiteral(" AND c.FlgM IS m.FlgM");
    const int lines = f.aaa.rowCount(QStringLiteral("kamoku2"));
    for (int b : chart::copyDepartments(f.aaa)) {
        SCOPED_TRACE(b);
        EXPECT_EQ(f.aaa.scalar(copies, {b}).toInt(), lines);
        EXPECT_EQ(f.aaa.scalar(tied, {b}).toInt(), lines);
    }
    EXPECT_GT(f.aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM Mkamoku2 WHERE FlgM > 0")).toInt(), 0);
}

TEST(ChartPush, CopyDepartmentsAreTheBumonCodesThen999And1000) {
    PushFolder f;
    EXPECT_EQ(chart::copyDepartments(f.aaa), (QList<int>{0, 1, 2, 3, 999, 1000}));
}

}  // namespace
