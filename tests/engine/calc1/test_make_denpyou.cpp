// The work journal of the period for an input department, a total department and the past year.
#include "EngineYear.h"

#include "engine/EngineProgress.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

using namespace enginetest;
using pel::db::Database;

namespace {

const QString kJournalOrder = QStringLiteral("SNo, Sub_No, FlgT");

class makeDenpyou : public EngineYear {
protected:
    QList<QStringList> journal(const QString& table = QStringLiteral("denpyou1"))
    {
        return actual(table, QStringLiteral("expected_denpyou1_total0.csv"), kJournalOrder);
    }
};

struct JournalCase {
    const char* name;
    int department;         // selected through department selection
    const char* expected;   // expected work journal
    int curBumonAfter;      // CurBumonNo left by the build
};

TEST_F(makeDenpyou, BuildsTheJournalOfTheSelectedDepartment)
{
    const JournalCase cases[] = {
        {"input department 2: its lines and its shares", 2, "expected_denpyou1_bumon2.csv", 2},
        {"corporation total: members 2, 3, 4 and the summed shares", 0,
         "expected_denpyou1_total0.csv", 4},
        {"total 1: members 2 and 3 only", 1, "expected_denpyou1_total1.csv", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.department);
        calc().makeDenpyou();
        EXPECT_EQ(journal(), expected(c.expected));
        EXPECT_EQ(st().CurBumonNo, c.curBumonAfter);
        EXPECT_EQ(st().CurBumonCode, QString::number(c.curBumonAfter));
        // The department chosen at selection stays where the work chart set-up reads it.
        EXPECT_EQ(st().SelBumonNo, c.department);

        // A second run (from the same selection) gives the identical table.
        select(c.department);
        calc().makeDenpyou();
        EXPECT_EQ(journal(), expected(c.expected));
    }
}

TEST_F(makeDenpyou, NewYearRunBuildsOneDepartmentEvenForATotal)
{
    select(1);
    // The new-year run makes each department current by number, leaving the total's kind.
    st().NewYearMode = 1;
    st().CurBumonNo = 2;
    st().CurBumonCode = QStringLiteral("2");
    calc().makeDenpyou();
    const auto rows = journal();
    QList<QStringList> own;
    for (const auto& r : rows) {
        const QString T = r[13];
        EXPECT_TRUE(T == "2" || T == "0") << "line of department " << T.toStdString();
        if (T == "2") own << r;
    }
    EXPECT_EQ(own, expected("expected_denpyou1_bumon2.csv"));
    EXPECT_EQ(st().CurBumonNo, 2);
}

TEST_F(makeDenpyou, PastYearJournalComesFromThePastFolder)
{
    // Last year's folder: a copy of this one, in which department 3 has one voucher more.
    const QString past = tmp.sub(QStringLiteral("2023"), true);
    aaa().maintenance().backupTo(past);
    {
        Database copy;
        copy.open(past);
        copy.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, "
                                 "Rkingaku, FlgT) VALUES (30099, 1, '2024-03-01', '52000', '11100', "
                                 "70, 70, 3)"));
    }
    (*dm)->bindPastYear(past);

    select(2);
    www().exec(QStringLiteral("DELETE FROM denpyou1"));
    calc().makeDenpyouB();
    EXPECT_EQ(journal(QStringLiteral("denpyou1B")), expected("expected_denpyou1_bumon2.csv"));
    EXPECT_EQ(www().rowCount(QStringLiteral("denpyou1")), 0);  // the year's journal is not touched

    select(1);
    calc().makeDenpyouB();
    auto rows = journal(QStringLiteral("denpyou1B"));
    const auto extra = std::find_if(rows.begin(), rows.end(),
                                    [](const QStringList& r) { return r[0] == "30099"; });
    ASSERT_NE(extra, rows.end());
    EXPECT_EQ((*extra)[13], "3");
    rows.erase(extra);
    EXPECT_EQ(rows, expected("expected_denpyou1_total1.csv"));
    EXPECT_EQ(st().CurBumonNo, 3);
}

// Progress of the build reaches the caller's sink and ends.
struct RecordingProgress : pel::engine::EngineProgress {
    QStringList calls;
    void start(qint64 total) override { calls << QStringLiteral("start %1").arg(total); }
    void step(qint64 done) override { calls << QStringLiteral("step %1").arg(done); }
    void end() override { calls << QStringLiteral("end"); }
};

TEST_F(makeDenpyou, ReportsProgressAndNoMessage)
{
    pel::ui::ScopedScript script;
    RecordingProgress progress;
    calc().setProgress(&progress);
    select(0);
    calc().makeDenpyou();
    calc().setProgress(nullptr);
    ASSERT_GE(progress.calls.size(), 3);
    // 12 lines, then three indexes counted a quarter of the lines (3) each.
    EXPECT_EQ(progress.calls.front(), "start 21");
    EXPECT_EQ(progress.calls[progress.calls.size() - 2], "step 21");
    EXPECT_EQ(progress.calls.back(), "end");
    // Every department-0 voucher has a ratio row: nothing to report.
    EXPECT_TRUE(script->texts().isEmpty());
}

}  // namespace
