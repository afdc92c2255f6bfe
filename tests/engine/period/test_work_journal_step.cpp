// A total's statements run posts its work journal without writing it; a reader has it built by
// readyWorkJournal. Whatever a reader then gets is the journal the statements beside it were
// posted from, or a refusal that asks for the period to be run again: after another clerk saved
// vouchers, after a second program on the same work folder ran another year, with the run's note
// damaged or gone, after the tax run. Reading the table never writes it.
#include "PeriodYear.h"

#include "common/FullDisk.h"
#include "common/TempDir.h"
#include "engine/PeriodRun.h"
#include "engine/RunNote.h"
#include "engine/WorkJournalStep.h"
#include "platform/db/Database.h"
#include "statements/tax/ConsumptionTax.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace pel::engine;
using Outcome = WorkJournalReady::Outcome;

namespace {

const QDate kFrom(2024, 4, 1);
const QDate kTo(2025, 3, 31);

class WorkJournalStep : public enginetest::PeriodYear {
protected:
    // The ledgers' run of the year for the current department; how many stages ran.
    int run(const QDate& from = kFrom, const QDate& to = kTo)
    {
        PeriodRequest r;
        r.form = PeriodForm::Kikan1B;
        r.from = from;
        r.to = to;
        int stages = 0;
        runPeriod(**dm, calc(), *calc5_, r, nullptr, [&](int, int) { ++stages; });
        return stages;
    }
    WorkJournalReady ready() { return readyWorkJournal(**dm, (*dm)->period(), nullptr); }
    // Every row of work denpyou1 in key order, as text.
    QStringList journal()
    {
        QStringList out;
        pel::db::Query q = www().query(QStringLiteral("SELECT * FROM denpyou1 ORDER BY SNo, Sub_No, FlgT"));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.columnCount(); ++i)
                row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    // The journal the total's build writes from the data folder as it is: the one its statements
    // were posted from while the data folder is unchanged.
    QStringList builtNow()
    {
        const int no = st().CurBumonNo;
        calc().makeDenpyou();
        st().CurBumonNo = no;
        st().CurBumonCode = QString::number(no);
        return journal();
    }
    int journalRows() { return int(www().scalar(QStringLiteral("SELECT count(*) FROM denpyou1")).toLongLong()); }
};

TEST_F(WorkJournalStep, ATotalsJournalIsBuiltByTheStepOnceAndIsTheOneItsStatementsWerePostedFrom)
{
    select(0);
    ASSERT_GT(run(), 0);
    // Left empty, and a read of it writes nothing: another connection sees what a reader sees.
    const QString mark = www().changeMark();
    EXPECT_EQ(journalRows(), 0);
    {
        pel::db::Database other;
        other.open(st().WorkPath);
        EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM denpyou1")).toLongLong(), 0);
    }
    EXPECT_EQ(www().changeMark(), mark);

    const int builds = workJournalBuilds;
    EXPECT_EQ(ready().outcome, Outcome::Built);
    EXPECT_EQ(st().CurBumonNo, 0) << "the current department is kept";
    const QStringList got = journal();
    EXPECT_EQ(ready().outcome, Outcome::Current);
    // The same request still takes the tables of the run, the journal with them.
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ready().outcome, Outcome::Current);
    EXPECT_EQ(workJournalBuilds, builds + 1);
    EXPECT_EQ(journal(), got);
    EXPECT_EQ(builtNow(), got);
    EXPECT_GT(got.size(), 0);
}

// Another clerk saves vouchers after the run: the statements stand for the year without them, so
// the journal is not built from the year with them. Run again, the reader has them.
TEST_F(WorkJournalStep, DataChangedAfterTheRunIsRefusedUntilThePeriodIsRunAgain)
{
    struct Case {
        const char* what;
        int department;
        int numbers;  // the saved vouchers are numbered after it
    };
    for (const Case& c : {Case{"a total, its journal left to the step", 0, 1000000},
                          Case{"a department, its journal written", 2, 2000000}}) {
        SCOPED_TRACE(c.what);
        select(c.department);
        ASSERT_GT(run(), 0);
        const QStringList before = journal();
        ASSERT_EQ(inAnotherProgram(st().DataPathName,
                                   [&](pel::core::TDM& other) {
                                       other.AAA().exec(
                                           QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, "
                                                          "Lkingaku, Rkingaku, FlgT) SELECT SNo + ?, Sub_No, hizuke, "
                                                          "Lcode, Rcode, Lkingaku, Rkingaku, FlgT FROM denpyou1 "
                                                          "WHERE FlgT = ? ORDER BY SNo LIMIT 3"),
                                           {c.numbers, 2});
                                       return 0;
                                   }),
                  0);
        const WorkJournalReady r = ready();
        EXPECT_EQ(r.outcome, Outcome::NotCurrent);
        EXPECT_EQ(r.message, kWorkJournalNotCurrentMessage);
        EXPECT_EQ(journal(), before) << "nothing built from the changed year";
        ASSERT_GT(run(), 0);
        EXPECT_TRUE(ready().ready());
        const QStringList after = journal();
        EXPECT_EQ(builtNow(), after);
        EXPECT_EQ(www().scalar(QStringLiteral("SELECT count(*) FROM denpyou1 WHERE SNo > ? AND SNo < ?"),
                               {c.numbers, c.numbers + 1000000})
                      .toInt(),
                  3)
            << "the saved lines are in it";
    }
}

// A second program on the same work folder runs another year's total and builds its journal: this
// program's reader is refused, never handed that year's lines.
TEST_F(WorkJournalStep, ASecondProgramWithAnotherYearOnTheSameWorkFolderIsNotTakenForThisOne)
{
    select(0);
    ASSERT_GT(run(), 0);
    const QStringList ours = builtNow();
    ASSERT_GT(run(), 0);
    // Another year: a copy of this one with every voucher a year later.
    const QString otherYear = tmp.path() + QStringLiteral("/next/");
    (*dm)->closeData();
    ASSERT_TRUE(QDir().mkpath(otherYear));
    ASSERT_TRUE(QFile::copy(st().DataPathName + QStringLiteral("/tables.db"), otherYear + QStringLiteral("tables.db")));
    (*dm)->DataPath();
    const int rc = inAnotherProgram(otherYear, [this](pel::core::TDM& other) {
        other.AAA().exec(QStringLiteral("UPDATE denpyou1 SET hizuke = date(hizuke, '+1 year')"));
        TCalc1 c1(other);
        TCalc5 c5(other);
        PeriodRequest r;
        r.form = PeriodForm::Kikan1B;
        r.from = kFrom.addYears(1);
        r.to = kTo.addYears(1);
        runPeriod(other, c1, c5, r);
        return readyWorkJournal(other, other.period(), nullptr).outcome == Outcome::Built ? 0 : 4;
    });
    ASSERT_EQ(rc, 0);
    const QStringList theirs = journal();
    ASSERT_NE(theirs, ours);
    EXPECT_EQ(ready().outcome, Outcome::NotCurrent);
    EXPECT_EQ(journal(), theirs) << "the other program's journal is left alone";
    ASSERT_GT(run(), 0);
    EXPECT_EQ(ready().outcome, Outcome::Built);
    EXPECT_EQ(journal(), ours);
}

// A note that is gone (a repair drops it), damaged, changed after it was written, from before the
// machine went down, or that would have the journal built for other members than the total's
// stands for nothing: a refusal, never an empty or partial journal beside a filled work chart.
TEST_F(WorkJournalStep, ANoteThatCannotBeTrustedIsARefusal)
{
    const QString note = pel::core::TDM::kLastRunNote;
    // The note's text changed in place: it still parses.
    auto edit = [&](const char* pattern, const char* to) {
        const QString was = www().layerNote(note);
        QString changed = was;
        changed.replace(QRegularExpression(QString::fromLatin1(pattern)), QString::fromLatin1(to));
        ASSERT_NE(changed, was) << "the note holds " << pattern;
        www().setLayerNote(note, changed);
    };
    // The note written again whole (its fields and their digest agree) with one field changed.
    auto rewrite = [&](const std::function<void(RunNote&)>& change) {
        std::optional<RunNote> n = RunNote::read(**dm);
        ASSERT_TRUE(n);
        change(*n);
        n->write(**dm);
    };
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"gone", [&] { www().setLayerNote(note, QString()); }},
        {"damaged", [&] { www().setLayerNote(note, www().layerNote(note).left(20)); }},
        {"not a note", [&] { www().setLayerNote(note, QStringLiteral("[1, 2]")); }},
        {"members emptied", [&] { edit(R"("members":\[[^\]]*\])", R"("members":[])"); }},
        {"members a department the year lacks", [&] { edit(R"("members":\[[^\]]*\])", R"("members":[99])"); }},
        {"members one of the total's", [&] { edit(R"("members":\[[^\]]*\])", R"("members":[2])"); }},
        {"the journal said written over an empty one", [&] { edit(R"("journal":false)", R"("journal":true)"); }},
        {"written whole for one of the total's members", [&] { rewrite([](RunNote& n) { n.members = {2}; }); }},
        {"from another boot", [&] { rewrite([](RunNote& n) { n.boot = QStringLiteral("0"); }); }},
    };
    select(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(run(), 0);
        ASSERT_EQ(journalRows(), 0);
        c.act();
        EXPECT_EQ(ready().outcome, Outcome::NotCurrent);
        EXPECT_EQ(journalRows(), 0);
    }
}

// Two departments' runs of the same period differ in the department alone: the work tables of 2
// are never taken for those of 3, which a reader that still holds 3's period asks for.
TEST_F(WorkJournalStep, ADepartmentsRunIsNotTakenForAnothers)
{
    select(3);
    ASSERT_GT(run(), 0);
    const pel::core::Period three = (*dm)->period();
    select(2);
    ASSERT_GT(run(), 0);
    pel::core::Period asTwo = three;
    asTwo.bumonNo = 2;
    ASSERT_EQ(asTwo, (*dm)->period()) << "the same period but for the department";
    const QStringList two = journal();
    EXPECT_EQ(readyWorkJournal(**dm, three, nullptr).outcome, Outcome::NotCurrent);
    EXPECT_EQ(journal(), two);
    EXPECT_EQ(ready().outcome, Outcome::Current);
}

// The tax run of a total builds its tables straight from the year and leaves the work chart its
// own: no journal is built behind it, and the ledgers' reader is refused afterwards.
TEST_F(WorkJournalStep, TheTaxRunAfterATotalsRunBuildsNoJournalAndLeavesNoneForReaders)
{
    select(0);
    ASSERT_GT(run(), 0);
    const pel::core::Period ran = (*dm)->period();
    const int builds = workJournalBuilds;
    pel::statements::runStandardMethod(**dm, kFrom, kTo);
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(workJournalBuilds, builds);
    EXPECT_EQ(ready().outcome, Outcome::NotCurrent);
    // Nor does the run's note stand for the rewritten work chart for a reader that still holds
    // the run's period (another program's tax run on the same work folder).
    EXPECT_EQ(readyWorkJournal(**dm, ran, nullptr).outcome, Outcome::NotCurrent);
    EXPECT_EQ(journalRows(), 0);
}

// Another clerk saves while the step builds a total's journal: the build holds the year only while
// it reads a piece of it, so the save goes through at once (its wait for the file cut short here),
// and the build, which no longer stands for the year the statements came from, is refused and
// leaves nothing behind.
TEST_F(WorkJournalStep, AnotherClerksSaveDuringTheBuildGoesThroughAndEndsIt)
{
    select(0);
    ASSERT_GT(run(), 0);
    int peer = -2;
    pel::FunctionProgress progress([&](qint64, qint64) {
        if (peer == -2 && !(*dm)->AAA().inTransaction())
            peer = inAnotherProgram(st().DataPathName, [](pel::core::TDM& other) {
                other.AAA().exec(QStringLiteral("PRAGMA busy_timeout=300"));
                other.AAA().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, "
                                                "Rkingaku, FlgT) SELECT SNo + 3000000, Sub_No, hizuke, Lcode, Rcode, "
                                                "Lkingaku, Rkingaku, FlgT FROM denpyou1 ORDER BY SNo LIMIT 3"));
                return 0;
            });
        return true;
    });
    const WorkJournalReady r = readyWorkJournal(**dm, (*dm)->period(), &progress);
    EXPECT_EQ(peer, 0) << "the other clerk's save went through during the build";
    EXPECT_EQ(r.outcome, Outcome::NotCurrent);
    EXPECT_EQ(r.message, kWorkJournalNotCurrentMessage);
    EXPECT_EQ(journalRows(), 0);
}

// The user stops the build (中止) in its middle, once it has read the year and while it makes the
// indexes: the work journal stays as it was and the run's note unbuilt, so that the next reader
// builds it whole.
TEST_F(WorkJournalStep, AStopDuringTheBuildLeavesTheJournalAsItWas)
{
    select(0);
    ASSERT_GT(run(), 0);
    // Told at the first line, after the year's one piece, after the first index: stopped there.
    int calls = 0;
    pel::FunctionProgress stopAtTheThird([&](qint64, qint64) { return ++calls < 3; });
    const WorkJournalReady r = readyWorkJournal(**dm, (*dm)->period(), &stopAtTheThird);
    EXPECT_EQ(r.outcome, Outcome::Stopped);
    EXPECT_EQ(r.message, pel::cancelledMessage());
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(journalRows(), 0);
    EXPECT_EQ(ready().outcome, Outcome::Built);
    EXPECT_EQ(journal(), builtNow());
}

// The disk fills up while the step writes a total's journal: the user is told that the disk is
// full (not the engine's own words), the work journal stays as it was and the run's note unbuilt,
// and once there is room again the next reader builds it whole.
TEST_F(WorkJournalStep, AFullDiskDuringTheBuildSaysSoAndLeavesTheJournalAsItWas)
{
    select(0);
    (*dm)->closeData();
    {
        // The work folder's files are opened again on a disk that has room for what they hold.
        peltest::FullDisk disk(std::numeric_limits<qint64>::max(), QDir(st().WorkPath).path().toStdString() + "/tables.db");
        (*dm)->DataPath();
        ASSERT_GT(run(), 0);
        ASSERT_EQ(journalRows(), 0);
        www().exec(QStringLiteral("VACUUM"));
        peltest::FullDisk::limitTo(QFileInfo(QDir(st().WorkPath).filePath(QStringLiteral("tables.db"))).size());
        const WorkJournalReady r = ready();
        EXPECT_GT(peltest::FullDisk::refused(), 0);
        EXPECT_EQ(r.outcome, Outcome::DiskFull);
        EXPECT_EQ(r.message, QStringLiteral("ディスクに空きがないため、集計した仕訳を書き込めませんでした。"
                                            "ディスクの空きを増やしてから、もう一度実行してください。"));
        EXPECT_EQ(journalRows(), 0);
        peltest::FullDisk::limitTo(std::numeric_limits<qint64>::max());
        EXPECT_EQ(ready().outcome, Outcome::Built);
        EXPECT_EQ(journal(), builtNow());
        (*dm)->closeData();
    }
    (*dm)->DataPath();
}

}  // namespace
