// A period run whose inputs did not change reuses the work tables of the last run; any write to
// the year's data, or to the work tables, and any doubt about the work folder make the next run
// a full one.
#include "PeriodYear.h"

#include "books/GeneralLedger.h"
#include "books/TrialBalance.h"
#include "books/ui/Tmotocyou.h"
#include "books/ui/TrialBalanceScreen.h"
#include "books/ui/Tshisanhyou1.h"
#include "common/widgets/Modal.h"
#include "core/schema/MakeTable.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "engine/PeriodRun.h"
#include "engine/RunNote.h"
#include "engine/WorkJournalStep.h"
#include "engine/ui/Tkikan1B.h"
#include "platform/db/Database.h"
#include "statements/kessan/StatementData.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace pel::engine;

namespace {

class PeriodReuse : public enginetest::PeriodYear {
protected:
    static PeriodRequest request(int seiri = 0, const QDate& from = QDate(2024, 4, 1))
    {
        PeriodRequest r;
        r.form = PeriodForm::Kikan1B;
        r.from = from;
        r.to = QDate(2025, 3, 31);
        r.choices.seiri = seiri;
        return r;
    }
    // The ledgers' run; how many stages ran.
    int run(int seiri = 0, const QDate& from = QDate(2024, 4, 1))
    {
        int stages = 0;
        runPeriod(**dm, calc(), *calc5_, request(seiri, from), nullptr, [&](int, int) { ++stages; });
        return stages;
    }
    // The run of the request in another process on the same folders, which ends dead (no
    // destructor, no rollback, nothing noted) when the given stage is done. Its exit code: 0 when
    // it ended there, or with stage -1 when the run went through.
    int crashAfter(int stage, int seiri, const QDate& from = QDate(2024, 4, 1))
    {
        return inAnotherProgram(st().DataPathName, [&](pel::core::TDM& other) {
            TCalc1 c1(other);
            TCalc5 c5(other);
            runPeriod(other, c1, c5, request(seiri, from), nullptr, [&](int done, int) {
                if (done == stage) _exit(0);
            });
            return stage < 0 ? 0 : 2;
        });
    }
};

TEST_F(PeriodReuse, AnUnchangedSecondRunRunsNoStage)
{
    select(2);
    ASSERT_GT(run(), 0);
    const QString trial = kamokuValue(QStringLiteral("11100"), QStringLiteral("残高合計"));
    const int reused = periodRunsReused;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(periodRunsReused, reused + 1);
    EXPECT_EQ(kamokuValue(QStringLiteral("11100"), QStringLiteral("残高合計")), trial);
    // The same department selected again changes nothing.
    select(2);
    EXPECT_EQ(run(), 0);
    // Other choices, another period or another department run in full; the same again does not.
    EXPECT_GT(run(1), 0);
    EXPECT_GT(run(), 0);
    EXPECT_GT(run(0, QDate(2024, 10, 1)), 0);
    EXPECT_EQ(run(0, QDate(2024, 10, 1)), 0);
    select(0);
    EXPECT_GT(run(0, QDate(2024, 10, 1)), 0);
    EXPECT_EQ(run(0, QDate(2024, 10, 1)), 0);
}

TEST_F(PeriodReuse, AWriteOfEachKindMakesTheNextRunFull)
{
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
    // A voucher saved after it in a transaction of its own is a change all the same: the next
    // run is a full one and its cash holds the voucher's 1,000.
    const qint64 cash = kamokuValue(QStringLiteral("11100"), QStringLiteral("残高合計")).toLongLong();
    {
        pel::db::Transaction tx(aaa());
        aaa().exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, FlgT) "
                                  "VALUES (20999, 1, '2024-06-01', '11100', '41000', 1000, 1000, 2)"));
        tx.commit();
    }
    EXPECT_GT(run(), 0);
    EXPECT_EQ(kamokuValue(QStringLiteral("11100"), QStringLiteral("残高合計")).toLongLong(), cash + 1000);
    EXPECT_EQ(run(), 0);
}

// A screen's own scratch tables (the ledger's WTBL2, the statements' WTBL) are no change of what
// the run read: the next run takes the work tables as they are. A real write after the scratch,
// or before it, still makes the next run full.
TEST_F(PeriodReuse, AScreensScratchKeepsTheRunAndARealChangeStillCounts)
{
    select(2);
    struct Case {
        const char* what;
        std::function<void()> scratch;
    };
    const Case cases[] = {
        {"the ledger of every account",
         [&] {
             // As the screen takes it first (refused after a change of the year: the ledger is
             // then built over what the work folder holds, a scratch write all the same).
             readyWorkJournal(**dm, (*dm)->period(), nullptr);
             pel::books::LedgerState ls;
             ls.LedgerMode = 1;
             const pel::books::LedgerTotals t =
                 pel::books::BuildAccountLedger(www(), ls, pel::books::Tmotocyou::selection());
             ASSERT_FALSE(t.stopped);
             ASSERT_GT(www().rowCount(QStringLiteral("WTBL2")), 0);
         }},
        {"the statements' table", [&] { pel::statements::prepareStatementTables(www()); }},
    };
    const QString workWrite = QStringLiteral("DELETE FROM kamoku WHERE rowid = (SELECT max(rowid) FROM kamoku)");
    const QString dataWrite =
        QStringLiteral("UPDATE denpyou1 SET Lkingaku = Lkingaku + 1 WHERE rowid = (SELECT min(rowid) FROM denpyou1)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(run(1), 0);
        ASSERT_GT(run(), 0);
        const QString mark = www().changeMark();
        writeScratchKeepingRun(**dm, c.scratch);
        ASSERT_NE(www().changeMark(), mark) << "the scratch was written";
        EXPECT_EQ(run(), 0);
        writeScratchKeepingRun(**dm, c.scratch);
        EXPECT_EQ(run(), 0) << "again";
        // A real change after the scratch: to the work tables, to the year.
        for (const QString& write : {workWrite, dataWrite}) {
            writeScratchKeepingRun(**dm, c.scratch);
            (write == workWrite ? www() : aaa()).exec(write);
            EXPECT_GT(run(), 0) << qPrintable(write);
            // A real change before the scratch: the scratch does not make the run current again.
            (write == workWrite ? www() : aaa()).exec(write);
            writeScratchKeepingRun(**dm, c.scratch);
            EXPECT_GT(run(), 0) << qPrintable(write);
        }
        // The scratch written the plain way is a write like any other.
        EXPECT_EQ(run(), 0);
        c.scratch();
        EXPECT_GT(run(), 0);
    }
}

// The request's key is every field of the shared state the stages are handed: a setting that no
// hand-kept list would have named still makes the next run full.
TEST_F(PeriodReuse, AnyChangedSettingOfTheSharedStateMakesTheNextRunFull)
{
    select(2);
    struct Case {
        const char* what;
        std::function<void(pel::core::SharedState&)> set;
    };
    const Case cases[] = {
        {"the breakdown's column grouping", [](pel::core::SharedState& s) { s.BumonGroupMode = 2; }},
        {"the tax rate of the year", [](pel::core::SharedState& s) { s.TaxRate += 0.01; }},
        {"a statement title", [](pel::core::SharedState& s) { s.StmtName[3] += QStringLiteral("X"); }},
        {"era or western years", [](pel::core::SharedState& s) { s.WarekiFlg = 1 - s.WarekiFlg; }},
    };
    ASSERT_GT(run(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run(), 0);
        c.set(st());
        EXPECT_GT(run(), 0);
    }
    EXPECT_EQ(run(), 0);
}

// Whatever leaves a doubt about the work tables means a full run: no note (a work folder made
// anew), a note from before the machine went down, a data folder that stopped keeping its mark.
// A data folder that keeps no mark is followed by its file's own state: any write to it, one
// past this program's layer included, means a full run.
TEST_F(PeriodReuse, AnyDoubtMeansAFullRun)
{
    select(2);
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const QString note = QStringLiteral(".run");
    const Case cases[] = {
        {"the work folder made anew",
         [&] {
             (*dm)->closeData();
             ASSERT_TRUE(QFile::remove(st().WorkPath + QStringLiteral("/tables.db")));
             (*dm)->DataPath();
             pel::schema::TMakeTable::MakeTableW(www());
         }},
        {"the machine went down since",
         [&] {
             // Written whole, so that the note is refused for its boot alone.
             std::optional<pel::engine::RunNote> n = pel::engine::RunNote::read(**dm);
             ASSERT_TRUE(n);
             ASSERT_FALSE(n->boot.isEmpty());
             n->boot = QStringLiteral("0");
             n->write(**dm);
         }},
        {"a data folder that keeps no mark", [&] { aaa().exec(QStringLiteral("DELETE FROM _meta WHERE name = '.changes'")); }},
    };
    ASSERT_GT(run(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(run(), 0);
        c.act();
        EXPECT_GT(run(), 0);
    }
    EXPECT_EQ(run(), 0) << "nothing written to the file since";
    {
        pel::db::Database other;
        other.open(st().DataPathName);
        other.exec(QStringLiteral("UPDATE denpyou1 SET Lkingaku = Lkingaku + 1 WHERE rowid = (SELECT min(rowid) FROM denpyou1)"));
    }
    EXPECT_GT(run(), 0) << "written past this program's layer";
}

// A program that ends dead in the middle of a run, or between the last stage and the note, leaves
// work tables that the next run does not take for its own.
TEST_F(PeriodReuse, ARunCutShortByACrashIsRunAgain)
{
    select(2);
    const int stages = run();
    ASSERT_GT(stages, 1);
    ASSERT_EQ(run(), 0);
    struct Case {
        const char* what;
        int stage;      // the crash after it
        int askedSeiri; // the request asked afterwards
    };
    const Case cases[] = {
        {"after the first stage, the request the last note was made for", 1, 0},
        {"after the last stage, the request of the run that crashed", stages, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(crashAfter(c.stage, 1), 0);
        EXPECT_EQ(run(c.askedSeiri), stages);
        EXPECT_EQ(run(c.askedSeiri), 0);
    }
}

// 試算表 as the main menu opens it: the ledger period dialog with 実行, then the screen. Opened a
// second time on the unchanged year it runs nothing and shows the same figures; a voucher written
// in between makes it run again. The carried lines show no 前残高 while the work chart keeps it.
TEST_F(PeriodReuse, TrialBalanceOpenedTwiceFromItsDialogRunsOnce)
{
    pel::books::registerTrialBalanceScreen();
    // 未払金 of department 2 as a carried line (its carried amount 1,000,000 at the year start).
    aaa().exec(QStringLiteral("UPDATE Mkamoku SET FlgG = 130 WHERE B_ID = 2 AND code = '21100'"));
    select(2);
    struct Shown {
        QStringList cells;  // every cell of the four tabs, and the bottom panel
        QString carried;    // 前残高 of 未払金 on the balance-sheet tab
        QString cash;       // 前残高 of 現金預金 there
        int runs = 0;
    };
    auto open = [&] {
        Shown s;
        pel::core::PeriodDialogOptions o;
        o.comparisonVisible = true;
        o.naitoriVisible = true;
        const int reused = periodRunsReused;
        peltest::onModal<Tkikan1B>([&](Tkikan1B* d) {
            enginetest::typePeriod(d, QDate(2024, 4, 1), QDate(2025, 3, 31));
            d->BitBtn1->click();
        });
        EXPECT_EQ(pel::core::ScreenRegistry::open(QStringLiteral("kikan1B"), nullptr, o), 1);
        s.runs = periodRunsReused == reused ? 1 : 0;
        peltest::onModal<pel::books::Tshisanhyou1>([&](pel::books::Tshisanhyou1* w) {
            for (int t = 0; t < 4; ++t) {
                QTableWidget* g = w->grid(t);
                for (int r = 0; r < g->rowCount(); ++r)
                    for (int c = 0; c < g->columnCount(); ++c) {
                        const QString text = g->item(r, c) ? g->item(r, c)->text() : QString();
                        s.cells << text;
                        if (t == 0 && c == 2 && g->item(r, 0)->text() == QStringLiteral("21100")) s.carried = text;
                        if (t == 0 && c == 2 && g->item(r, 0)->text() == QStringLiteral("11100")) s.cash = text;
                    }
            }
            s.cells << w->Edit1->text() << w->Edit2->text();
            w->close();
        });
        pel::core::ScreenRegistry::open(QStringLiteral("Tshisanhyou1"), nullptr);
        return s;
    };
    const Shown first = open();
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(first.carried, QString());
    EXPECT_EQ(first.cash, QStringLiteral("5,000,000"));
    EXPECT_EQ(kamokuValue(QStringLiteral("21100"), QStringLiteral("前残高")), QStringLiteral("1000000"));
    const Shown second = open();
    EXPECT_EQ(second.runs, 0);
    EXPECT_EQ(second.cells, first.cells);
    // A voucher line saved since.
    aaa().exec(QStringLiteral("UPDATE denpyou1 SET Lkingaku = Lkingaku WHERE rowid = (SELECT min(rowid) FROM denpyou1)"));
    EXPECT_EQ(open().runs, 1);
    // The screen's own check, once at each opening, as the figures are the same each time.
    EXPECT_EQ(prompt().texts(), QStringList(3, pel::books::kMsgBsPlDiffer));
}

}  // namespace
