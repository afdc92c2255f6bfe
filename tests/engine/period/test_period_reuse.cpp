// A period run whose inputs did not change reuses the work tables of the last run; any write to
// the year's data, or to the work tables, makes the next run a full one.
#include "PeriodYear.h"

#include "engine/PeriodRun.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace pel::engine;

namespace {

class PeriodReuse : public enginetest::PeriodYear {
protected:
    // The ledgers' run of the whole year; how many stages ran.
    int run(PeriodForm form = PeriodForm::Kikan1B, int seiri = 0) {
        PeriodRequest r;
        r.form = form;
        r.from = QDate(2024, 4, 1);
        r.to = QDate(2025, 3, 31);
        r.choices.seiri = seiri;
        int stages = 0;
        runPeriod(**dm, calc(), *calc5_, r, nullptr, [&](int, int) { ++stages; });
        return stages;
    }
};

TEST_F(PeriodReuse, AnUnchangedSecondRunRunsNoStage) {
    select(2);
    ASSERT_GT(run(), 0);
    const QString trial = kamokuValue(QStringLiteral("11100"), QStringLiteral("残高合計"));
    const int reused = periodRunsReused;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(periodRunsReused, reused + 1);
    EXPECT_EQ(kamokuValue(QStringLiteral("11100"), QStringLiteral("残高合計")), trial);
    // Another request, another department or the work folder opened afresh run in full.
    EXPECT_GT(run(PeriodForm::Kikan1B, 1), 0);
    EXPECT_GT(run(), 0);
    select(0);
    EXPECT_GT(run(), 0);
    EXPECT_EQ(run(), 0);
}

TEST_F(PeriodReuse, AWriteOfEachKindMakesTheNextRunFull) {
    select(2);
    struct Case {
        const char* what;
        const char* sql;
        bool work;  // written to the work folder
    };
    const Case cases[] = {
        {"journal", "UPDATE denpyou1 SET Lkingaku = Lkingaku + 1 WHERE rowid = (SELECT min(rowid) FROM denpyou1)", false},
        {"chart", "UPDATE Mkamoku SET 科目名 = 科目名 || 'X' WHERE rowid = 1", false},
        {"budget", "UPDATE Mkamoku SET 予算 = 1000 WHERE rowid = 1", false},
        {"departments", "UPDATE BUMON SET Bumonmei = Bumonmei || 'X' WHERE rowid = 1", false},
        {"ratios", "UPDATE anbunwari SET bumon1 = bumon1 WHERE rowid = 1", false},
        {"year settings", "UPDATE Head SET PM2 = PM2", false},
        {"a new table", "CREATE TABLE scratch_x (a INTEGER)", false},
        {"work tables", "DELETE FROM kamoku WHERE rowid = 1", true},
    };
    ASSERT_GT(run(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run(), 0);
        (c.work ? www() : aaa()).exec(QString::fromUtf8(c.sql));
        EXPECT_GT(run(), 0);
    }
    // A write rolled back takes its new mark with it: the year is as the last run read it.
    EXPECT_EQ(run(), 0);
    {
        pel::db::Transaction tx(aaa());
        aaa().exec(QStringLiteral("UPDATE Head SET PM2 = 99"));
    }
    EXPECT_EQ(run(), 0);
}

TEST_F(PeriodReuse, ARunCutShortOrAMissingMarkRunsInFull) {
    select(2);
    ASSERT_GT(run(), 0);
    // The note of the last run gone (a work folder rebuilt, a run that did not end).
    www().setLayerNote(QStringLiteral(".run"), QString());
    EXPECT_GT(run(), 0);
    // A data folder keeping no mark (one of an older program, another tool's copy).
    aaa().exec(QStringLiteral("DELETE FROM _meta WHERE name = '.changes'"));
    EXPECT_GT(run(), 0);
    EXPECT_GT(run(), 0);
}

}  // namespace
