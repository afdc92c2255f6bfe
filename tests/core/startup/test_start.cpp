// The start sequence driven headless: scripted answers to the login, the boxes and the
// data-folder dialog; the exact messages and what was written to the tables.
#include "StartupFixture.h"

#include "core/dm/DM.h"
#include "core/schema/Catalogue.h"
#include "core/startup/DataFolders.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/NewYearRecord.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_DataPath.h"
#include "core/startup/ui/U_main.h"
#include "core/tools/Repair.h"
#include "core/tools/ui/ToolScreens.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"
#include "common/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace pel::core;
using namespace startup_test;
using pel::ui::Answer;

namespace {

// The twelve commands a view-only login disables.
const QStringList kViewOnlyDisabled = {
    "BtnInput3", "BtnInput4", "BtnKaikeiKisyu", "BtnKurikoshi", "BtnYosan", "BtnShinnendo",
    "BtnBackup", "BtnBumonInOut", "BtnBumon", "BtnKamoku", "BtnAnbun", "BtnReIndex"};

// A program folder whose settings name an existing data folder "2024/".
struct Opened {
    ProgramFolder prog;
    QString data;
    // Builds the year folder "2024" with the given setup, then stores the relative path in headM,
    // so a start finds an existing year instead of asking for a folder.
    explicit Opened(const DataFolderSetup& setup = {}) {
        data = prog.dir + QStringLiteral("/2024");
        makeDataFolder(data, setup);
        prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
    }
};

// The start sequence run on a program folder with the default password, every question answered
// with `answer`.
struct StartAnswering {
    // Members are built in declaration order, so the DM, the scripted prompt and the login all
    // exist before the constructor body creates the window and runs the start.
    ScopedDM dm;
    pel::ui::ScopedScript script;
    LoginAs login{kDefaultPassword};
    // Held by pointer so the window is created only after the script's answer is set.
    std::unique_ptr<Tmain> w;
    StartAnswering(const QString& programDir, Answer answer) : dm(programDir) {
        // Every question raised during the start receives this same answer.
        script->answer(answer);
        w = std::make_unique<Tmain>(*dm);
        w->startSequence();
    }
};

}  // namespace

// Without the headM settings table, the start shows only the environment message, aborts and binds
// no data folder.
TEST(StartSequence, WithoutSettingsTableEnds) {
    ProgramFolder prog(/*withHeadM=*/false);
    ScopedDM dm(prog.dir);
    pel::ui::ScopedScript script;
    LoginAs login(kDefaultPassword);
    Tmain w(*dm);
    w.startSequence();
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("実行できる環境ではありませんので、終了します。")});
    EXPECT_TRUE(dm->state().StartAbort);
    EXPECT_FALSE(dm->isDataBound());
}

// A password that matches nothing aborts before any data folder is bound, so the title never shows
// the data path.
TEST(StartSequence, WrongPasswordEndsWithNothingOpened) {
    Opened f;
    ScopedDM dm(f.prog.dir);
    pel::ui::ScopedScript script;
    LoginAs login(QStringLiteral("1111"));
    Tmain w(*dm);
    w.startSequence();
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("ユーザーパスワードが違いますので、終了します。")});
    EXPECT_TRUE(dm->state().StartAbort);
    EXPECT_FALSE(dm->isDataBound());
    EXPECT_NE(w.windowTitle(), QStringLiteral("データパス名【2024/】"));
}

// Renaming the program file "Pelmora" makes the start stop with the file-name message alone,
// before any data folder is bound.
TEST(StartSequence, ProgramFileMustCarryTheEditionName) {
    Opened f;
    QFile::rename(f.prog.dir + "/Pelmora", f.prog.dir + "/Pelmora2");
    ScopedDM dm(f.prog.dir);
    pel::ui::ScopedScript script;
    LoginAs login(kDefaultPassword);
    Tmain w(*dm);
    w.startSequence();
    EXPECT_EQ(script->texts(),
              QStringList{QStringLiteral("実行プログラムのファイル名が変更されているために実行できません。")});
    EXPECT_FALSE(dm->isDataBound());
}

// The offered folder and the start date follow the fiscal year of the pinned day, and the year
// begins on April 1. For example, 2025-02-10 is in fiscal 2024, so the dialog offers "2024/" and
// the year runs from 2024-04-01; 2025-03-01 gives 2025-04-01.
TEST(StartSequence, FirstStartAsksForTheDataFolderAndOpensAnEmptyYear) {
    struct Case {
        QDate today;
        QDate kisyu;
    } cases[] = {{QDate(2025, 2, 10), QDate(2024, 4, 1)},
                 {QDate(2025, 1, 5), QDate(2024, 4, 1)},
                 {QDate(2025, 3, 1), QDate(2025, 4, 1)},
                 {QDate(2025, 12, 31), QDate(2025, 4, 1)}};
    for (const auto& c : cases) {
        ProgramFolder prog;
        TodayIs day(c.today);
        ScopedDM dm(prog.dir);
        pel::ui::ScopedScript script;
        script->answer(Answer::Yes);  // 新規にデータフォルダを作成しますがよろしいですか。
        LoginAs login(kDefaultPassword);
        QString offered;
        // Runs when the data-folder dialog opens: it records the offered path, replaces it with a
        // relative path without a trailing slash and executes. The stored path gains that slash.
        onModal<TDataPath>([&](TDataPath* d) {
            offered = d->EditPath->text();
            d->EditPath->setText(QStringLiteral("books/year"));
            d->BtnExec->click();
        });
        Tmain w(*dm);
        w.startSequence();
        const QString year = QString::number(c.kisyu.year());
        EXPECT_EQ(offered, year + "/");
        // The create-folder confirmation is the only message on a first start.
        EXPECT_EQ(script->texts(),
                  QStringList{QStringLiteral("新規にデータフォルダを作成しますがよろしいですか。")});
        EXPECT_EQ(w.windowTitle(), QStringLiteral("データパス名【books/year/】"));
        EXPECT_EQ(w.LabelPath->text(), w.windowTitle());
        EXPECT_EQ(w.PageControl1->currentIndex(), 0);
        EXPECT_EQ(prog.scalar("SELECT PathName1 FROM headM").toString(), QStringLiteral("books/year/"));
        const QString data = prog.dir + "/books/year";
        EXPECT_EQ(dataScalar(data, "SELECT \"会計期首\" FROM head").toString(),
                  c.kisyu.toString(Qt::ISODate));
        EXPECT_EQ(dataScalar(data, "SELECT \"自期日\" FROM head").toString(),
                  c.kisyu.toString(Qt::ISODate));
        // The end date is March 31 of the following calendar year, so 2024-04-01 runs to
        // 2025-03-31.
        EXPECT_EQ(dataScalar(data, "SELECT \"至期日\" FROM head").toString(),
                  QDate(c.kisyu.year() + 1, 3, 31).toString(Qt::ISODate));
        // PM1 * 10 + PM2 reads two flags as one number, so 11 means both are 1.
        EXPECT_EQ(dataScalar(data, "SELECT PM1 * 10 + PM2 FROM head").toInt(), 11);
        EXPECT_EQ(dm->state().KisyuDate, c.kisyu);
        EXPECT_EQ(dm->state().HeadPM1, 1);
        EXPECT_FALSE(dm->state().StartAbort);
    }
}

// The zero view password opens without any message and sets MirudakeFlg to 1. Exactly the twelve
// listed commands are disabled, and every other menu command stays enabled. Writes to the year's
// database and to the settings database throw DbError.
TEST(StartSequence, ViewOnlyLoginDisablesTheTwelveAndRefusesWrites) {
    Opened f;
    ScopedDM dm(f.prog.dir);
    pel::ui::ScopedScript script;
    LoginAs login(QStringLiteral("00000"));
    Tmain w(*dm);
    w.startSequence();
    ASSERT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
    EXPECT_EQ(dm->state().MirudakeFlg, 1);
    for (const auto& c : menuCommands())
        EXPECT_EQ(w.commandButton(c.id)->isEnabled(), !kViewOnlyDisabled.contains(c.id))
            << c.id.toStdString();
    EXPECT_THROW(dm->AAA().exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)"), pel::db::DbError);
    EXPECT_THROW(dm->HM().exec("UPDATE headM SET PM12 = 5"), pel::db::DbError);
    // The work folder stays writable for the calculations of the books.
    EXPECT_NO_THROW(dm->WWW().exec("DELETE FROM head WHERE 0"));
    // A disabled command does nothing even when called.
    w.runCommand("BtnKaikeiKisyu");
    EXPECT_TRUE(script->texts().isEmpty());
}

// A locked setup sets LockFlg to 1, shows the lock label with its date and hides the lock command.
TEST(StartSequence, LockedFolderShowsTheLabelAndRefusesVoucherWrites) {
    Opened f({.locked = true});
    ScopedDM dm(f.prog.dir);
    pel::ui::ScopedScript script;
    LoginAs login(kDefaultPassword);
    Tmain w(*dm);
    w.startSequence();
    EXPECT_EQ(dm->state().LockFlg, 1);
    EXPECT_FALSE(w.LabelLock->isHidden());
    EXPECT_EQ(w.LabelLock->text(), QStringLiteral("このデータはロックされています。\nロック期日：2025/05/31"));
    EXPECT_TRUE(w.commandButton("BtnLock")->isHidden());
    // Both the voucher insert and the account update are refused on the locked year.
    EXPECT_THROW(dm->AAA().exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)"), pel::db::DbError);
    EXPECT_THROW(dm->AAA().exec("UPDATE kamoku SET FlgA = 1"), pel::db::DbError);
    EXPECT_NO_THROW(dm->WWW().exec("DELETE FROM head WHERE 0"));
    // Reading the file directly confirms that the refused insert left no row behind.
    EXPECT_EQ(dataScalar(f.data, "SELECT COUNT(*) FROM denpyou1").toInt(), 0);
}

// With the master code the login is full. An unlocked year reports LockFlg as -1, hides the lock
// label and keeps the lock command visible. The header labels show the fixture's school name and
// last-update date, and inserts succeed.
TEST(StartSequence, UnlockedFolderOffersTheLockCommand) {
    Opened f;
    ScopedDM dm(f.prog.dir);
    pel::ui::ScopedScript script;
    LoginAs login(kMasterCode);
    Tmain w(*dm);
    w.startSequence();
    EXPECT_EQ(dm->state().MirudakeFlg, 0);
    EXPECT_EQ(dm->state().LockFlg, -1);
    EXPECT_TRUE(w.LabelLock->isHidden());
    EXPECT_FALSE(w.commandButton("BtnLock")->isHidden());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("データパス名【2024/】"));
    EXPECT_EQ(w.L1->text(), QStringLiteral("学校法人テスト学園"));
    EXPECT_EQ(w.L3->text(), QStringLiteral("最新更新日2024年10月03日"));
    EXPECT_NO_THROW(dm->AAA().exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)"));
}

// The first session makes department 2 current and closes the window, and closing stores it as
// PM12. The second session starts on the same folder and expects the cursor on department 2.
TEST(StartSequence, CloseStoresTheCurrentDepartmentAndTheNextStartSelectsIt) {
    Opened f;
    {
        ScopedDM dm(f.prog.dir);
        pel::ui::ScopedScript script;
        LoginAs login(kDefaultPassword);
        Tmain w(*dm);
        w.startSequence();
        ASSERT_TRUE(w.locateBumon(2));
        w.PageControl1->setCurrentIndex(0);  // the tab change makes the row current
        EXPECT_EQ(dm->state().CurBumonNo, 2);
        w.close();
    }
    // Checked after the first session's scope has ended, so everything the close wrote has been
    // released.
    EXPECT_EQ(f.prog.scalar("SELECT PM12 FROM headM").toInt(), 2);
    ScopedDM dm(f.prog.dir);
    pel::ui::ScopedScript script;
    LoginAs login(kDefaultPassword);
    Tmain w(*dm);
    w.startSequence();
    EXPECT_EQ(w.cursorBumonCode(), 2);
}

// Settings in headM at format 3.00 end the start with the older-format message and bind nothing. A
// year whose kamoku table is at 3.00 first shows the not-runnable message and then asks to
// convert. Yes converts the year to 4.00 and opens it; No adds the ending message, aborts and
// leaves PathName1 empty.
TEST(StartSequence, OlderFormatFolders) {
    const QString older = QStringLiteral("データのバージョンが異なるので、このソフトでは実行できませんので、終了します。");
    {
        // The program folder's settings in the older format end the start.
        Opened f;
        {
            // The inner scope ends this database object before the start opens the same folder.
            pel::db::Database hm;
            hm.open(f.prog.dir);
            hm.setFormatVersion("headM", "3.00");
        }
        ScopedDM dm(f.prog.dir);
        pel::ui::ScopedScript script;
        LoginAs login(kDefaultPassword);
        Tmain w(*dm);
        w.startSequence();
        EXPECT_EQ(script->texts(), QStringList{older});
        EXPECT_FALSE(dm->isDataBound());
    }
    for (const bool agree : {false, true}) {
        Opened f;
        {
            pel::db::Database d;
            d.open(f.data);
            d.setFormatVersion("kamoku", "3.00");
        }
        StartAnswering start(f.prog.dir, agree ? Answer::Yes : Answer::No);
        ScopedDM& dm = start.dm;
        pel::ui::ScopedScript& script = start.script;
        Tmain& w = *start.w;
        const QString notRunnable = QStringLiteral("このデータはバージョンが異なるので、実行できません。終了します。");
        const QString ask = QStringLiteral("新しいバージョンへデータ変更してもよいでしょうか。");
        if (agree) {
            EXPECT_EQ(script->texts(), (QStringList{notRunnable, ask}));
            EXPECT_FALSE(dm->state().StartAbort);
            EXPECT_EQ(dm->AAA().formatVersion("kamoku"), QStringLiteral("4.00"));
            EXPECT_EQ(w.windowTitle(), QStringLiteral("データパス名【2024/】"));
        } else {
            EXPECT_EQ(script->texts(), (QStringList{notRunnable, ask, older}));
            EXPECT_TRUE(dm->state().StartAbort);
            EXPECT_EQ(f.prog.scalar("SELECT PathName1 FROM headM").toString(), QString());
        }
    }
}

// A locked year whose tables are in the older format: the start neither asks for the upgrade nor
// writes it (a locked year takes no write); the year opens read-only, shown as locked, with no
// refusal on the way, and its file stays byte for byte.
TEST(StartSequence, ALockedYearInTheOlderFormatOpensWithoutTheUpgrade) {
    // Keeps the change mark and creates the work table kamoku3, as an earlier opening would leave
    // them. It then marks kamoku as 3.00 and locks the year. The start must not ask for or run the
    // upgrade.
    Opened f;
    {
        // The year as an earlier opening left it (its change mark, the table every opening
        // completes), then its tables marked older and the year locked.
        pel::db::Database d;
        d.open(f.data);
        d.keepChangeMark();
        d.createTable(pel::schema::table(pel::schema::Folder::Work, "kamoku3"));
        d.setFormatVersion("kamoku", "3.00");
        lockDataFolder(d);
    }
    // Byte snapshot of the year's file, compared after the start to prove nothing was written.
    const QByteArray before = peltest::bytesOf(f.data + "/tables.db");
    StartAnswering start(f.prog.dir, Answer::Yes);
    EXPECT_EQ(start.script->texts(), QStringList());
    EXPECT_FALSE(start.dm->state().StartAbort);
    EXPECT_EQ(start.w->windowTitle(), QStringLiteral("データパス名【2024/】"));
    EXPECT_EQ(start.dm->state().LockFlg, 1);
    EXPECT_EQ(start.dm->AAA().formatVersion("kamoku"), QStringLiteral("3.00"));
    EXPECT_TRUE(peltest::bytesOf(f.data + "/tables.db") == before);
}

// A damaged page in BUMON must not lock the user out of the repair: the start-up names the
// damaged folder and offers the repair; Yes repairs and opens the menu, No ends as before.
TEST(StartSequence, DamagedStartOffersTheRepair) {
    // Registers the repair screens the start offers; the test removes the two registrations it
    // relies on when it ends.
    registerToolScreens();
    const QString question = QStringLiteral("データフォルダ【2024/】のファイルが破損しています。\n"
                                            "破損ファイルの修復を実行しますか。");
    for (const bool repair : {true, false}) {
        SCOPED_TRACE(repair ? "repaired" : "declined");
        Opened f;
        {
            // Enough departments for BUMON to span several pages; one of its leaves is overwritten.
            pel::db::Database d;
            d.open(f.data);
            pel::db::Transaction t(d);
            // 390 departments with long names fill enough rows for BUMON to span several leaf
            // pages; one transaction keeps the inserts together.
            for (int code = 10; code < 400; ++code)
                d.exec("INSERT INTO BUMON (code, Bumonmei, F1, F4) VALUES (?, ?, 1, 1)",
                       {code, QStringLiteral("部門%1　学校法人の会計単位").arg(code)});
            t.commit();
            const qint64 pageSize = d.scalar("PRAGMA page_size").toLongLong();
            // dbstat lists BUMON's leaf pages, and OFFSET 1 picks the second one in page order.
            const qint64 page = d.scalar("SELECT pageno FROM dbstat WHERE name = 'BUMON' AND pagetype = 'leaf' "
                                         "ORDER BY pageno LIMIT 1 OFFSET 1")
                                    .toLongLong();
            ASSERT_GT(page, 0);
            // The connection is closed before the raw file is edited.
            d.close();
            QFile file(f.data + "/tables.db");
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Page numbers start at 1 and the first 8 bytes of a leaf page are its header, which
            // is left intact. With 4096-byte pages and page 5, writing starts at byte 16392 and
            // covers the remaining 4088 bytes.
            file.seek((page - 1) * pageSize + 8);
            file.write(QByteArray(int(pageSize) - 8, '\xA5'));
        }
        StartAnswering start(f.prog.dir, repair ? Answer::Yes : Answer::No);
        ScopedDM& dm = start.dm;
        pel::ui::ScopedScript& script = start.script;
        Tmain& w = *start.w;
        // The first message is always the repair question naming the damaged data folder.
        ASSERT_FALSE(script->texts().isEmpty());
        EXPECT_EQ(script->texts().first(), question);
        if (repair) {
            // After the repair, the done message appears, the shutdown text does not, the menu
            // opens with re-indexing enabled and the integrity check reports nothing.
            EXPECT_TRUE(script->texts().contains(repairDoneMessage())) << script->texts().join('|').toStdString();
            EXPECT_FALSE(script->texts().contains(QStringLiteral("問題が発生していますので、システムを終了します。　")));
            EXPECT_FALSE(dm->state().StartAbort);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("データパス名【2024/】"));
            EXPECT_TRUE(w.commandButton("BtnReIndex")->isEnabled());
            EXPECT_TRUE(dm->AAA().maintenance().integrityCheck().isEmpty());
        } else {
            // Declining the repair ends with the shutdown text and aborts the start.
            EXPECT_EQ(script->texts().last(), QStringLiteral("問題が発生していますので、システムを終了します。　"));
            EXPECT_TRUE(dm->state().StartAbort);
        }
    }
    ScreenRegistry::remove(QStringLiteral("TReIndex"));
    ScreenRegistry::remove(QStringLiteral("TdataBackUpB"));
}

// A work file that is no database at all: the question names the work folder; the repair cannot
// make it a database, so the start ends as before, without asking a second time.
TEST(StartSequence, DamagedStartNamesTheWorkFolderAndEndsWhenTheRepairFails) {
    registerToolScreens();
    Opened f;
    QDir(f.prog.dir).mkpath("WKData");
    {
        // 8192 filler bytes replace the work database, so no repair can turn it into a database.
        QFile file(f.prog.dir + "/WKData/tables.db");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, '\xA5'));
    }
    StartAnswering start(f.prog.dir, Answer::Yes);
    const QStringList texts = start.script->texts();
    const QString question = QStringLiteral("作業フォルダ【") + start.dm->state().WorkPath +
                             QStringLiteral("】のファイルが破損しています。\n破損ファイルの修復を実行しますか。");
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), question);
    EXPECT_EQ(texts.count(question), 1);
    EXPECT_EQ(texts.last(), QStringLiteral("問題が発生していますので、システムを終了します。　"));
    EXPECT_NE(start.w->windowTitle(), QStringLiteral("データパス名【2024/】"));
    ScreenRegistry::remove(QStringLiteral("TReIndex"));
    ScreenRegistry::remove(QStringLiteral("TdataBackUpB"));
}

// The next start after a new-year run was killed, from the folders the kill left: a new year that
// was finished (renamed, with the run's mark) but not registered is registered and opened; a run
// killed before the rename leaves only its staging folder, which goes, the clerk is told that no
// new year was made, and the old year opens.
TEST(StartSequence, FinishesOrClearsANewYearRunThatWasKilled) {
    const struct {
        const char* name;
        bool renamed;
        QString title;
        QStringList register_;
        // register_ lists the expected PathRec rows as "No|year name|path"; told lists the
        // messages the start should show.
        QStringList told;
    } cases[] = {
        {"killed after the rename", true, QStringLiteral("データパス名【2025/】"),
         {QStringLiteral("1|2024 年度会計|2024/"), QStringLiteral("2|2025 年度会計|2025/")},
         {}},
        {"killed before the rename", false, QStringLiteral("データパス名【2024/】"),
         {QStringLiteral("1|2024 年度会計|2024/")},
         {QStringLiteral("前回の新年度更新処理は途中で終了したため、新年度【2025/】は作成されていません。\n"
                         "もう一度、新年度更新処理を実行してください。")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened f;
        // A killed run is modelled by either the finished folder "2025" or the staging folder with
        // its suffix.
        const QString made = f.prog.dir + (c.renamed ? QStringLiteral("/2025") : QStringLiteral("/2025") + kNewYearStagingSuffix);
        DataFolderSetup next;
        next.kisyu = QDate(2025, 4, 1);
        makeDataFolder(made, next);
        // The mark's run id "run-1" matches the pending record written below, which ties the
        // folder to that run.
        writeNewYearMark(made, QStringLiteral("run-1"));
        {
            pel::db::Database hm;
            hm.open(f.prog.dir);
            ensurePathRec(hm);
            hm.exec(QStringLiteral("INSERT INTO PathRec (No, 会計年度, データパス名) VALUES (1, '2024 年度会計', '2024/')"));
            // Pending record: run id, old path, new path and the new year's name, as a new-year
            // run leaves it before registration.
            recordNewYear(hm, {QStringLiteral("run-1"), QStringLiteral("2024/"), QStringLiteral("2025/"),
                               QStringLiteral("2025 年度会計")});
        }

        ScopedDM dm(f.prog.dir);
        pel::ui::ScopedScript script;
        LoginAs login(kDefaultPassword);
        Tmain w(*dm);
        w.startSequence();
        EXPECT_EQ(script->texts(), c.told) << script->texts().join('|').toStdString();
        EXPECT_EQ(w.windowTitle(), c.title);
        QStringList reg;
        for (const QVariantList& r : dm->HM().rows("SELECT No, 会計年度, データパス名 FROM PathRec ORDER BY No"))
            reg << r[0].toString() + "|" + r[1].toString() + "|" + r[2].toString();
        EXPECT_EQ(reg, c.register_);
        // The renamed year becomes the current path; otherwise "2024/" stays.
        EXPECT_EQ(dm->HM().scalar("SELECT PathName1 FROM headM").toString(), c.renamed ? "2025/" : "2024/");
        // In both cases the pending record, the staging folder and the mark file are all gone
        // after the start.
        EXPECT_FALSE(pendingNewYear(dm->HM()).has_value());
        EXPECT_FALSE(QFileInfo::exists(f.prog.dir + "/2025" + kNewYearStagingSuffix));
        EXPECT_FALSE(QFileInfo::exists(f.prog.dir + "/2025/" + kNewYearMarkFile));
        if (c.renamed) {
            // The opened work tables carry the new year's dates, from 2025-04-01 to 2026-03-31.
            EXPECT_EQ(dm->WWW().rows("SELECT 自期日, 至期日 FROM head").value(0),
                      (QVariantList{"2025-04-01", "2026-03-31"}));
        }
    }
}
