// Commands of the main menu: department checks, the exclusive-use test, refusals, the registry of
// later screens and what runs afterwards.
#include "StartupFixture.h"

#include "common/ClerkPeer.h"
#include "common/FileBytes.h"
#include "common/LockPeer.h"
#include "common/PeerProgram.h"
#include "common/widgets/Modal.h"

#include "core/deptsel/BumonHierarchy.h"
#include "controls/TLibEdit.h"
#include "core/deptsel/ui/U_Heigou.h"
#include "core/dm/DM.h"
#include "core/settings/ui/RegisterScreens.h"
#include "core/startup/DataLock.h"
#include "core/startup/EditLock.h"
#include "core/startup/MenuCommands.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_DataPath.h"
#include "core/startup/ui/U_Lock.h"
#include "core/startup/ui/U_PathRec.h"
#include "core/startup/ui/U_PW.h"
#include "core/startup/ui/U_main.h"
#include "core/startup/ui/EditScreenLock.h"
#include "core/startup/Today.h"
#include "core/tools/LockSettle.h"
#include "core/tools/RepairReport.h"
#include "core/tools/ui/ToolScreens.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/FolderUse.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QDateEdit>
#include <QDialog>
#include <QProcess>
#include <QThread>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>

using namespace pel::core;
using namespace startup_test;
using pel::ui::Answer;

namespace {

struct Menu {
    ProgramFolder prog;
    QString data;
    ScopedDM dm;
    std::unique_ptr<Tmain> w;
    explicit Menu(const QString& password = kDefaultPassword, const DataFolderSetup& setup = {})
        : data(prog.dir + "/2024"), dm((makeDataFolder(prog.dir + "/2024", setup),
                                        prog.exec("UPDATE headM SET PathName1 = '2024/'"), prog.dir)) {
        pel::ui::ScopedScript script;
        LoginAs login(password);
        w = std::make_unique<Tmain>(*dm);
        w->startSequence();
    }
};

// Registers a screen for the guard's lifetime and counts its openings.
struct FakeScreen {
    QString name;
    int result;
    int opened = 0;
    ScreenOptions options;
    std::function<void()> onOpen;
    FakeScreen(QString n, int r = 1) : name(std::move(n)), result(r) {
        ScreenRegistry::add(name, [this](const ScreenContext& c) {
            ++opened;
            options = c.options;
            if (onOpen) onOpen();
            return result;
        });
    }
    ~FakeScreen() { ScreenRegistry::remove(name); }
};

}  // namespace

TEST(MainMenu, TabsAndStartingTab) {
    Menu m;
    ASSERT_EQ(m.w->PageControl1->count(), 3);
    EXPECT_EQ(m.w->PageControl1->tabText(0), QStringLiteral("初期設定メニュー"));
    EXPECT_EQ(m.w->PageControl1->tabText(1), QStringLiteral("メインメニュー"));
    EXPECT_EQ(m.w->PageControl1->tabText(2), QStringLiteral("補助作業メニュー"));
    EXPECT_EQ(m.w->PageControl1->currentIndex(), 1);
    EXPECT_EQ(m.w->cursorBumonCode(), 0);
}

TEST(MainMenu, ScreensNotRegisteredAnswerWithANotice) {
    Menu m;
    pel::ui::ScopedScript script;
    m.w->runCommand("BtnKamoku");
    EXPECT_EQ(script->texts(), QStringList{ScreenRegistry::notice("Tkamoku")});
}

// The exclusive test sees exactly the data folder's editing lock, whoever holds it and in either
// way: another program, another connection, another screen of this program, a clerk's voucher
// entry. An open dataset is no editing.
TEST(MainMenu, CheckExclusiveSeesTheEditingLock) {
    Menu m;
    FakeScreen thead("Thead");
    const QStringList exclusive{"BtnKaikeiKisyu", "BtnYosan", "BtnKamoku", "BtnAnbun"};
    pel::db::Database other;
    other.open(m.data);
    QDialog screen;
    EditLock second;
    const struct {
        const char* name;
        std::function<void()> hold, release;
        bool refused;
    } holders[] = {
        {"another screen of this program",
         [&] { ASSERT_TRUE(holdEditLock(&screen, m.dm->AAA())); screen.show(); }, [&] { screen.close(); }, true},
        {"another connection", [&] { ASSERT_TRUE(second.tryAcquire(other.folder())); },
         [&] { second.release(); }, true},
        {"a clerk entering vouchers elsewhere",
         [&] { ASSERT_TRUE(second.tryAcquire(other.folder(), EditHold::Shared)); }, [&] { second.release(); }, true},
        {"a table open elsewhere", [&] { ASSERT_TRUE(other.locks().acquireShared("head")); },
         [&] { other.locks().releaseShared("head"); }, false},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.name);
        h.hold();
        {
            pel::ui::ScopedScript script;
            thead.opened = 0;
            for (const QString& id : exclusive) m.w->runCommand(id);
            EXPECT_EQ(script->texts().count(QStringLiteral("他のユーザーが編集中なので実行できません。")),
                      h.refused ? 4 : 0);
            EXPECT_EQ(thead.opened, h.refused ? 0 : 1);
        }
        h.release();
        pel::ui::ScopedScript script;
        thead.opened = 0;
        m.w->runCommand("BtnKaikeiKisyu");
        EXPECT_EQ(thead.opened, 1);
        EXPECT_TRUE(script->texts().isEmpty());
    }
}

// Another program holds the lock (a copy of this test program); once it is killed the lock goes.
TEST(MainMenu, CheckExclusiveSeesAnotherProgramUntilItIsKilled) {
    Menu m;
    peltest::PeerProgram holder(QStringLiteral("EditLockHolder.DISABLED_HoldsTheLockUntilKilled"),
                                {{QStringLiteral("PEL_HOLD_EDIT_LOCK"), m.data}});
    ASSERT_TRUE(holder.awaitLine("held")) << holder.said();
    {
        pel::ui::ScopedScript script;
        EXPECT_FALSE(m.w->CheckExclusive());
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral("他のユーザーが編集中なので実行できません。")});
    }
    holder.end();
    pel::ui::ScopedScript script;
    EXPECT_TRUE(m.w->CheckExclusive());
    EXPECT_TRUE(script->texts().isEmpty());
}

// The other program of the test above: takes the lock, says so and waits to be killed. Skipped
// when run on its own.
TEST(EditLockHolder, DISABLED_HoldsTheLockUntilKilled) {
    const QString folder = qEnvironmentVariable("PEL_HOLD_EDIT_LOCK");
    if (folder.isEmpty()) GTEST_SKIP() << "run by CheckExclusiveSeesAnotherProgramUntilItIsKilled";
    EditLock lock;
    ASSERT_TRUE(lock.tryAcquire(folder));
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    QThread::sleep(30);
}

TEST(MainMenu, DepartmentRefusals) {
    Menu m;
    FakeScreen input3("TInput3");
    FakeScreen kikan3C("kikan3C");
    ASSERT_TRUE(m.w->locateBumon(0));  // the corporation total
    {
        pel::ui::ScopedScript script;
        m.w->runCommand("BtnInput3");
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral("ここは入力部門ではないので、選択できません。")});
        EXPECT_EQ(input3.opened, 0);
    }
    ASSERT_TRUE(m.w->locateBumon(1));  // an input department
    {
        pel::ui::ScopedScript script;
        m.w->runCommand("BtnUtiwake");
        EXPECT_EQ(script->texts(),
                  QStringList{QStringLiteral("ここは集計部門ではありませんので内訳表は選択できません。")});
        EXPECT_EQ(kikan3C.opened, 0);
        m.w->runCommand("BtnInput3");
        EXPECT_EQ(input3.opened, 1);
        EXPECT_EQ(m.dm->state().CurBumonNo, 1);
        EXPECT_EQ(m.dm->state().DenpyoFlg, 1);
    }
}

// Another program inserts a department before the one under the cursor: the list is read again
// before 振替仕訳入力 takes the row, so the entry never opens on a department other than the
// one shown. The first try is stopped with a word and the cursor put on the department shown
// (now code 3); the next opens it.
TEST(MainMenu, DepartmentListIsReadAgainBeforeACommandTakesItsRow) {
    Menu m;
    FakeScreen input3("TInput3");
    ASSERT_TRUE(m.w->locateBumon(2));
    pel::db::Database other;  // the other program's connection
    other.open(m.data);
    {
        pel::db::Transaction t(other);
        other.exec("UPDATE BUMON SET code = code + 1 WHERE code >= 2");
        other.exec("INSERT INTO BUMON (code, Bumonmei, F1, F4, F12) VALUES (2, 'Chugaku', 1, 1, 1)");
        t.commit();
    }
    pel::ui::ScopedScript script;
    m.w->runCommand("BtnInput3");
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("部門の一覧が他のユーザーによって変更されていましたので、"
                                                          "読み直しました。部門を確かめてから、もう一度実行してください。")});
    EXPECT_EQ(input3.opened, 0);
    EXPECT_EQ(m.w->bumonRowCount(), 4);
    EXPECT_EQ(m.w->cursorBumonCode(), 3);
    m.w->runCommand("BtnInput3");
    EXPECT_EQ(input3.opened, 1);
    EXPECT_EQ(m.dm->state().CurBumonNo, 3);
    EXPECT_EQ(m.dm->state().CurBumonMei, QStringLiteral("中学校"));
}

TEST(MainMenu, LedgerRunsThePeriodDialogThenTheLedger) {
    Menu m;
    FakeScreen kikan("kikan1B", 0);
    FakeScreen ledger("Tmotocyou");
    ASSERT_TRUE(m.w->locateBumon(2));
    m.w->runCommand("BtnMotocyou");
    EXPECT_EQ(kikan.opened, 1);
    EXPECT_EQ(ledger.opened, 0);  // cancelled
    EXPECT_TRUE(kikan.options.get<PeriodDialogOptions>().naitoriVisible);
    EXPECT_FALSE(kikan.options.get<PeriodDialogOptions>().comparisonVisible);
    kikan.result = 1;
    ledger.onOpen = [&] {
        EXPECT_EQ(m.dm->state().MotocyoFlg, 1);
        m.dm->state().SeiriMode = 2;
        m.dm->state().CurBumonCode = "1";  // the ledger corrected a voucher of department 1
        m.w->locateBumon(0);
    };
    m.w->runCommand("BtnMotocyou");
    EXPECT_EQ(ledger.opened, 1);
    EXPECT_EQ(m.dm->state().SeiriMode, 0);
    EXPECT_EQ(m.dm->state().MotocyoFlg, 0);
    EXPECT_EQ(m.w->cursorBumonCode(), 1);

    // A ledger that fails leaves the flag as it found it.
    ledger.onOpen = [] { throw pel::db::DbError(QStringLiteral("表が使用中です。")); };
    EXPECT_THROW(m.w->runCommand("BtnMotocyou"), pel::db::DbError);
    EXPECT_EQ(m.dm->state().MotocyoFlg, 0);
}

TEST(MainMenu, DataPathCommandReopensAndAsksForDepartments) {
    Menu m;
    const QString other = m.prog.dir + "/2025";
    makeDataFolder(other, {.kisyu = QDate(2025, 4, 1)});
    pel::db::Database d;
    d.open(other);
    d.exec("DELETE FROM BUMON WHERE code > 0");
    pel::ui::ScopedScript script;
    onModal<TDataPath>([](TDataPath* dlg) {
        dlg->EditPath->setText("2025");
        dlg->BtnExec->click();
    });
    m.w->runCommand("BtnDataPath");
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("初期設定メニューの部門登録を行ってください。")});
    EXPECT_EQ(m.w->windowTitle(), QStringLiteral("データパス名【2025/】"));
    EXPECT_EQ(m.dm->WWW().scalar("SELECT \"自期日\" || ' ' || \"至期日\" FROM head").toString(),
              QStringLiteral("2025-04-01 2026-03-31"));
}

TEST(MainMenu, LockCommandLocksAndReopens) {
    Menu m;
    pel::ui::ScopedScript script;
    script->answer(Answer::Yes);
    onModal<TLockFm>([](TLockFm* dlg) {
        dlg->DateEdit1->setDate(QDate(2025, 3, 31));
        dlg->BtnExec->click();
    });
    m.w->runCommand("BtnLock");
    EXPECT_EQ(m.dm->state().LockFlg, 1);
    EXPECT_TRUE(m.w->commandButton("BtnLock")->isHidden());
    EXPECT_EQ(m.w->LabelLock->text(), QStringLiteral("このデータはロックされています。\nロック期日：2025/03/31"));
    EXPECT_THROW(m.dm->AAA().exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)"), pel::db::DbError);
}

// The commands that hold or replace the whole year, beside a clerk in voucher entry of another
// program or beside another program that merely has the year open at its menu: each is refused
// before any question or dialog, saying what stands in the way, and writes nothing; the menu keeps
// its title.
TEST(MainMenu, YearWideCommandsAreRefusedBeforeTheirQuestion) {
    Menu m;
    FakeScreen newYear("TShinnendo");
    FakeScreen repair("TReIndex");
    const QString editing = QStringLiteral("他のユーザーが編集中なので実行できません。");
    const QString endOthers = QStringLiteral("他のユーザーが使用中なので実行できません。\n"
                                             "このデータを開いている他のプログラムを終了してから、もう一度実行してください。");
    auto year = [&] {
        QStringList out;
        for (const char* t : {"LockF", "Mkamoku", "kamoku", "denpyou1"})
            out << QString::fromLatin1(t) + ":" + dataScalar(m.data, QStringLiteral("SELECT count(*) FROM %1").arg(t)).toString();
        return out;
    };
    m.dm->AAA().exec("CREATE TABLE MkamokuAAA AS SELECT * FROM Mkamoku");
    const QStringList before = year();
    const struct {
        const char* name;
        std::function<void()> run;
        QString told;
    } cases[] = {
        {"データロック beside a clerk in voucher entry", [&] { m.w->runCommand("BtnLock"); }, editing},
        {"the hidden repair of the department charts beside a clerk", [&] { m.w->BtnReIndex2->click(); }, editing},
        {"新年度更新処理 beside a program at its menu", [&] { m.w->runCommand("BtnShinnendo"); }, endOthers},
        {"破損ファイルの修復 beside a program at its menu", [&] { m.w->runCommand("BtnReIndex"); }, endOthers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<peltest::ClerkInVoucherEntry> clerk;
        std::optional<peltest::PeerProgram> atMenu;
        if (c.told == editing) {
            clerk.emplace(m.data);
            ASSERT_TRUE(clerk->holding()) << clerk->said();
        } else {
            atMenu.emplace(QStringLiteral("YearOpenPeer.DISABLED_HoldsTheYearOpenUntilKilled"),
                           std::initializer_list<std::pair<QString, QString>>{{QStringLiteral("PEL_HOLD_YEAR_OPEN"), m.data}});
            ASSERT_TRUE(atMenu->awaitLine("held")) << atMenu->said();
        }
        pel::ui::ScopedScript script;
        {
            peltest::NoModalWhile noDialog;
            c.run();
        }
        EXPECT_EQ(script->texts(), QStringList{c.told});
        EXPECT_EQ(newYear.opened + repair.opened, 0);
        EXPECT_EQ(year(), before);
        EXPECT_EQ(m.w->windowTitle(), QStringLiteral("データパス名【2024/】"));
    }
}

// The other program of the test above: has the year open, as a program sitting at its menu, until
// it is killed. Skipped when run on its own.
TEST(YearOpenPeer, DISABLED_HoldsTheYearOpenUntilKilled) {
    const QString folder = qEnvironmentVariable("PEL_HOLD_YEAR_OPEN");
    if (folder.isEmpty()) GTEST_SKIP() << "run by YearWideCommandsAreRefusedBeforeTheirQuestion";
    pel::db::Database year;
    year.open(folder);
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    QThread::sleep(30);
}

// A repair that finds the year in use after its question (the other program opened it meanwhile)
// says so and leaves the menu's title as the path is stored.
TEST(MainMenu, RefusedRepairKeepsTheStoredPathInTheTitle) {
    Menu m;
    registerToolScreens();
    pel::db::Database other;
    pel::ui::ScopedScript script;
    script->answer(Answer::Yes);
    // The other program opens the year between the question and the repair.
    script->whileOpen = [&](const pel::ui::Shown&) {
        if (!other.isOpen()) other.open(m.data);
    };
    m.w->runCommand("BtnReIndex");
    EXPECT_EQ(script->texts().value(1), pel::db::FolderUse::endOthersMessage());
    EXPECT_EQ(m.w->windowTitle(), QStringLiteral("データパス名【2024/】"));
    EXPECT_EQ(m.dm->state().DataPathName, QStringLiteral("2024/"));
    ScreenRegistry::remove(QStringLiteral("TReIndex"));
    ScreenRegistry::remove(QStringLiteral("TdataBackUpB"));
}

TEST(MainMenu, ImportNeedsACurrentDepartment) {
    Menu m;
    FakeScreen linkD("TLinkD");
    pel::ui::ScopedScript script;
    m.w->runCommand("BtnLinkD");
    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("必ずバックアップを取って行ってください。"),
                                            QStringLiteral("部門が選択されていません。")}));
    EXPECT_EQ(linkD.opened, 0);
}

TEST(LoginPrompt, TheDialogIsPrefilledAndItsCloseCountsAsOk) {
    QString got;
    onModal<TPW>([](TPW* pw) {
        EXPECT_EQ(pw->windowTitle(), QStringLiteral("ユーザーパスワード入力"));
        EXPECT_EQ(pw->Edit1->text(), kDefaultPassword);
        EXPECT_EQ(pw->Edit1->echoMode(), QLineEdit::Password);
        pw->Edit1->setText("0012");
        pw->close();
    });
    got = TPW::ask(kDefaultPassword);
    EXPECT_EQ(got, QStringLiteral("0012"));
}

// The data-folder command stays open to a view-only login and stores the path it chose; the
// folder's stamp and the current department are not written.
TEST(MainMenu, ViewOnlyMaySwitchFoldersAndStoresOnlyThePath) {
    Menu m(QStringLiteral("00000"));
    ASSERT_EQ(m.dm->state().MirudakeFlg, 1);
    const QString other = m.prog.dir + "/2025";
    makeDataFolder(other, {.stamp = QString(), .kisyu = QDate(2025, 4, 1)});
    pel::ui::ScopedScript script;
    onModal<TDataPath>([](TDataPath* dlg) {
        dlg->EditPath->setText("2025");
        dlg->BtnExec->click();
    });
    m.w->runCommand("BtnDataPath");
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
    EXPECT_EQ(m.w->windowTitle(), QStringLiteral("データパス名【2025/】"));
    EXPECT_EQ(m.prog.scalar("SELECT PathName1 FROM headM").toString(), QStringLiteral("2025/"));
    EXPECT_EQ(dataScalar(other, "SELECT PassWord FROM head").toString(), QString());
    EXPECT_THROW(m.dm->AAA().exec("INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)"), pel::db::DbError);
    EXPECT_THROW(m.dm->HM().exec("UPDATE headM SET PathName1 = 'x/'"), pel::db::DbError);
    m.w->close();
    EXPECT_EQ(m.prog.scalar("SELECT COALESCE(PM12, -1) FROM headM").toInt(), -1);
}

// What a view-only login is offered works: データロック locks the year and 追加 registers a year;
// every other write is still refused, also right after these.
TEST(MainMenu, ViewOnlyLockAndRegisterPassNothingElse) {
    Menu m(QStringLiteral("00000"));
    ASSERT_EQ(m.dm->state().MirudakeFlg, 1);
    pel::ui::ScopedScript script;
    script->answer(Answer::Yes);
    onModal<TLockFm>([](TLockFm* dlg) {
        dlg->DateEdit1->setDate(QDate(2025, 3, 31));
        dlg->BtnExec->click();
    });
    m.w->runCommand("BtnLock");
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("実行してもよいですか。")});
    EXPECT_EQ(m.dm->state().LockFlg, 1);
    EXPECT_EQ(dataScalar(m.data, "SELECT Fkey FROM LockF").toInt(), 1844);

    script->clear();
    onModal<TPathRec>([](TPathRec* dlg) {
        dlg->BtnAdd->click();
        dlg->BtnCancel->click();
    });
    m.w->runCommand("BtnPathRec");
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
    EXPECT_EQ(m.prog.scalar("SELECT COUNT(*) FROM PathRec").toInt(), 1);

    const struct {
        const char* name;
        pel::db::Database* db;
        const char* sql;
    } refused[] = {
        {"a voucher", &m.dm->AAA(), "INSERT INTO denpyou1 (SNo, Sub_No) VALUES (1, 1)"},
        {"the year's settings", &m.dm->AAA(), "UPDATE head SET PM1 = 0"},
        {"the lock row", &m.dm->AAA(), "DELETE FROM LockF"},
        {"the program settings", &m.dm->HM(), "UPDATE headM SET PM12 = 5"},
        {"the register outside its dialog", &m.dm->HM(), "DELETE FROM PathRec"},
    };
    for (const auto& r : refused) EXPECT_THROW(r.db->exec(r.sql), pel::db::DbError) << r.name;
}

// Another program leaves the lock table as the row says; the menu reopens the year (a new login
// reads it the same way): the label tells the lock, or that its state cannot be read (never a lock
// date left blank), every write is refused with the matching words and the year's file keeps its
// bytes. The year is still reported on: 合計処理 on the corporation total with a member taken out
// runs for this program's runs, and only a new name for the total is refused, in the same words.
TEST(MainMenu, LockedFolderRefusalNamesTheLock) {
    const QString lockedLabel = QStringLiteral("このデータはロックされています。\nロック期日：2025/03/31");
    const QString locked = QStringLiteral("このデータはロックされていますので、変更できません。（伝票）");
    const QString lockedTotal = QStringLiteral("このデータはロックされていますので、変更できません。（部門）");
    const struct {
        const char* name;
        peltest::LockLeft how;
        QString label, refusal, totalRefusal;
    } cases[] = {
        {"the lock row", peltest::LockLeft::Locked, lockedLabel, locked, lockedTotal},
        {"the lock row beside a row of a lower key", peltest::LockLeft::LockedBesideAStrayRow, lockedLabel, locked,
         lockedTotal},
        {"a row of another key alone", peltest::LockLeft::StrayRowAlone, kLockUnreadableLabel,
         pel::db::Database::unreadableLockMessage(), pel::db::Database::unreadableLockMessage()},
        {"a lock table without its key field", peltest::LockLeft::Unreadable, kLockUnreadableLabel,
         pel::db::Database::unreadableLockMessage(), pel::db::Database::unreadableLockMessage()},
    };
    registerDeptselScreens();
    FakeScreen kikan("kikan1B");
    FakeScreen shisan("Tshisanhyou1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m;
        ASSERT_TRUE(peltest::lockInAnotherProgram(m.data, c.how));
        const QByteArray before = peltest::bytesOf(m.data + "/" + pel::db::Database::FileName);
        pel::ui::ScopedScript script;
        onModal<TDataPath>([](TDataPath* dlg) { dlg->BtnExec->click(); });
        m.w->runCommand("BtnDataPath");  // reopens the same folder, which reads the lock again
        EXPECT_EQ(m.dm->state().LockFlg, 1);
        EXPECT_EQ(m.w->LabelLock->text(), c.label);
        EXPECT_FALSE(m.w->LabelLock->isHidden());
        EXPECT_TRUE(m.w->commandButton("BtnLock")->isHidden());
        try {
            m.dm->AAA().exec("DELETE FROM denpyou1");
            ADD_FAILURE() << "write allowed";
        } catch (const pel::db::DbError& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }

        ASSERT_TRUE(m.w->locateBumon(0));
        script->clear();
        shisan.opened = 0;
        onModal<Theigou>([](Theigou* d) {
            for (int i = 0; i < d->model->rowCount(); ++i)
                if (d->model->rows()[size_t(i)].code == 2)
                    d->model->setData(d->model->index(i, HeigouModel::ColF12), QStringLiteral("0"));
            d->BtnJikkou->click();
        });
        m.w->runCommand("BtnShisan");
        EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
        EXPECT_EQ(shisan.opened, 1);
        EXPECT_EQ(pel::core::deptsel::memberCodes(m.dm->AAA()), std::vector<int>{1});
        onModal<Theigou>([](Theigou* d) {
            d->Edit1->setText(QStringLiteral("法人合計"));
            EXPECT_FALSE(d->BtnJikkouClick());
            d->BtnCancel->click();
        });
        m.w->runCommand("BtnShisan");
        EXPECT_EQ(script->texts(), QStringList{c.totalRefusal});
        EXPECT_EQ(shisan.opened, 1);
        EXPECT_EQ(peltest::bytesOf(m.data + "/" + pel::db::Database::FileName), before);
    }
    setBumonChk({});
    ScreenRegistry::remove(QStringLiteral("Thead"));
}

// Every state another program may leave the lock table in is left through the program: the
// menu's 破損ファイルの修復 makes the table readable again, keeping the lock where a lock row can
// be made out (a key stored as text or as a real, a renamed key field, a view), and otherwise asks
// whether the year is locked; a decision put off leaves the year refused for writing, with its
// file's bytes, until データロック takes it.
TEST(MainMenu, RepairLeavesEveryLockStateReadable) {
    const QString lockedLabel = QStringLiteral("このデータはロックされています。\nロック期日：2025/03/31");
    const QString locked = QStringLiteral("このデータはロックされていますので、変更できません。（伝票）");
    enum class Then { Kept, LockedByDecision, OpenedByDecision, PutOffThenOpened };
    const struct {
        const char* name;
        peltest::LockLeft how;
        Then then;
    } cases[] = {
        {"the key stored as text", peltest::LockLeft::KeyAsText, Then::Kept},
        {"the key stored as a real", peltest::LockLeft::KeyAsReal, Then::Kept},
        {"the key field renamed", peltest::LockLeft::KeyRenamed, Then::Kept},
        {"the lock table made a view", peltest::LockLeft::MadeAView, Then::Kept},
        {"a row of another key alone, locked by the decision", peltest::LockLeft::StrayRowAlone,
         Then::LockedByDecision},
        {"a lock table without its key field, opened by the decision", peltest::LockLeft::Unreadable,
         Then::OpenedByDecision},
        {"a row of another key alone, the decision put off to データロック", peltest::LockLeft::StrayRowAlone,
         Then::PutOffThenOpened},
        {"a locked year's lock page damaged, locked by the decision", peltest::LockLeft::PageDamaged,
         Then::LockedByDecision},
    };
    registerToolScreens();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m;
        ASSERT_TRUE(peltest::lockInAnotherProgram(m.data, c.how));
        const QString file = m.data + "/" + pel::db::Database::FileName;
        {
            pel::ui::ScopedScript script;
            onModal<TDataPath>([](TDataPath* dlg) { dlg->BtnExec->click(); });
            m.w->runCommand("BtnDataPath");
        }
        ASSERT_EQ(m.w->LabelLock->text(), kLockUnreadableLabel);
        pel::ui::ScopedScript script;
        script->answer(Answer::Yes);  // the repair's question
        if (c.then == Then::LockedByDecision) script->answer(Answer::Yes);
        if (c.then == Then::OpenedByDecision) script->answer(Answer::No);
        if (c.then == Then::PutOffThenOpened) script->answer(Answer::Cancel);
        m.w->runCommand("BtnReIndex");
        const QStringList told = script->texts();
        EXPECT_TRUE(script->unexpected.isEmpty()) << script->unexpected.join('|').toStdString();
        EXPECT_EQ(told.last(), repairDoneMessage());
        if (c.then == Then::Kept) {
            EXPECT_TRUE(told.contains(lockedKeptNote())) << told.join('|').toStdString();
            EXPECT_FALSE(told.contains(kAskDecideLock));
        } else {
            EXPECT_TRUE(told.contains(undecidedNote())) << told.join('|').toStdString();
            EXPECT_TRUE(told.contains(kAskDecideLock));
        }
        pel::db::Database& aaa = m.dm->AAA();
        if (c.then == Then::PutOffThenOpened) {
            EXPECT_EQ(m.w->LabelLock->text(), kLockUndecidedLabel);
            EXPECT_FALSE(m.w->commandButton("BtnLock")->isHidden());
            const QByteArray before = peltest::bytesOf(file);
            EXPECT_THROW(aaa.exec("DELETE FROM denpyou1"), pel::db::DbError);
            EXPECT_EQ(peltest::bytesOf(file), before);
            script->clear();
            script->answer(Answer::No);
            onModal<TLockFm>([](TLockFm* dlg) { dlg->BtnExec->click(); });
            m.w->runCommand("BtnLock");
            EXPECT_EQ(script->texts(), QStringList{kAskDecideLock});
        }
        const bool open = c.then == Then::OpenedByDecision || c.then == Then::PutOffThenOpened;
        EXPECT_EQ(m.dm->state().LockFlg, open ? -1 : 1);
        if (c.then == Then::Kept) {
            EXPECT_EQ(m.w->LabelLock->text(), lockedLabel);
        }
        if (c.then == Then::LockedByDecision) {
            EXPECT_EQ(m.w->LabelLock->text(), QStringLiteral("このデータはロックされています。\nロック期日：") +
                                                 today().toString(QStringLiteral("yyyy/MM/dd")));
        }
        EXPECT_EQ(m.w->commandButton("BtnLock")->isHidden(), !open);
        if (open) {
            EXPECT_NO_THROW(aaa.exec("DELETE FROM denpyou1"));
        } else {
            const QByteArray before = peltest::bytesOf(file);
            try {
                aaa.exec("DELETE FROM denpyou1");
                ADD_FAILURE() << "write allowed";
            } catch (const pel::db::DbError& e) {
                EXPECT_EQ(e.message(), locked);
            }
            EXPECT_EQ(peltest::bytesOf(file), before);
        }
    }
    ScreenRegistry::remove(QStringLiteral("TReIndex"));
    ScreenRegistry::remove(QStringLiteral("TdataBackUpB"));
}

// The hidden commands that rewrite the whole year stop on a locked year before anything is
// written, in the year or in the program settings, naming the folder.
TEST(MainMenu, YearRewritesRefuseALockedYearFirst) {
    Menu m(kDefaultPassword, {.locked = true});
    ASSERT_EQ(m.dm->state().LockFlg, 1);
    auto files = [&] {
        QStringList out;
        for (const QString& f : {QDir(m.data).filePath(QString::fromLatin1(pel::db::Database::FileName)),
                                 QDir(m.dm->HM().folder()).filePath(QString::fromLatin1(pel::db::Database::FileName))}) {
            QFile file(f);
            out << (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex())
                                                   : QStringLiteral("unreadable"));
        }
        return out;
    };
    const QStringList before = files();
    const QString refusal = QStringLiteral("このデータはロックされていますので、変更できません。（") +
                            QDir::toNativeSeparators(m.dm->AAA().folder()) + QStringLiteral("）");
    for (QPushButton* b : {m.w->BtnRateoRatena, m.w->BtnReIndex2}) {
        SCOPED_TRACE(b->objectName().toStdString());
        pel::ui::ScopedScript script;
        script->answer(Answer::Yes);
        b->click();
        EXPECT_EQ(script->texts(), QStringList{refusal});
        EXPECT_EQ(files(), before);
    }
}

// A locked year is still reported on: the corporation total is chosen with its stored members and
// the report command goes on; the marks of the choice (none stored: the year was locked before any
// total was chosen) stand for this program's run, and the year's file keeps its bytes.
TEST(MainMenu, LockedYearTotalDepartmentReachesTheReport) {
    Menu m(kDefaultPassword, {.locked = true});
    ASSERT_EQ(m.dm->state().LockFlg, 1);
    const QString file = m.data + "/" + pel::db::Database::FileName;
    const QByteArray before = peltest::bytesOf(file);
    registerDeptselScreens();
    FakeScreen kikan("kikan1B");
    FakeScreen shisan("Tshisanhyou1");
    ASSERT_TRUE(m.w->locateBumon(0));
    pel::ui::ScopedScript script;
    onModal<Theigou>([](Theigou* dlg) { dlg->BtnJikkou->click(); });
    m.w->runCommand("BtnShisan");
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join('|').toStdString();
    EXPECT_EQ(kikan.opened, 1);
    EXPECT_EQ(shisan.opened, 1);
    EXPECT_EQ(m.dm->state().CurBumonNo, 0);
    EXPECT_EQ(pel::core::deptsel::memberCodes(m.dm->AAA()), (std::vector<int>{1, 2}));
    EXPECT_EQ(peltest::bytesOf(file), before);
    EXPECT_EQ(dataScalar(m.data, "SELECT COUNT(*) FROM BUMON WHERE F11 IS NOT NULL").toInt(), 0);
    setBumonChk({});
    ScreenRegistry::remove(QStringLiteral("Thead"));
}

TEST(MainMenu, TabChangeSelectsTheDepartmentWithoutTheMemberDialog) {
    Menu m;
    QList<std::tuple<int, bool, int>> calls;  // code, Bchk, heigouShow
    bool refuse = false;
    setBumonChk([&](int code, bool Bchk) {
        calls.append({code, Bchk, m.dm->heigouShow});
        return !refuse;
    });
    ASSERT_TRUE(m.w->locateBumon(2));
    m.w->PageControl1->setCurrentIndex(2);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], std::make_tuple(2, false, 1));
    EXPECT_EQ(m.dm->heigouShow, 0);
    EXPECT_EQ(m.w->PageControl1->currentIndex(), 2);
    refuse = true;
    m.w->PageControl1->setCurrentIndex(0);
    EXPECT_EQ(m.w->PageControl1->currentIndex(), 1);  // refused with several departments
    // Budget: any department, no member dialog; the flag stays set when the selection refuses.
    FakeScreen yosan("Tyosan");
    m.w->runCommand("BtnYosan");
    EXPECT_EQ(std::get<2>(calls.back()), 1);
    EXPECT_EQ(yosan.opened, 0);
    refuse = false;
    m.dm->heigouShow = 0;
    m.w->runCommand("BtnYosan");
    EXPECT_EQ(yosan.opened, 1);
    EXPECT_EQ(m.dm->heigouShow, 0);
    setBumonChk({});
}

TEST(MainMenu, EachCommandOpensItsScreen) {
    Menu m;
    ASSERT_TRUE(m.w->locateBumon(1));  // an input department, so that every selection succeeds
    struct Case {
        const char* id;
        const char* screen;
        QList<Answer> answers;  // questions the command asks first
    } cases[] = {
        {"BtnKaikeiKisyu", "Thead", {}},         {"BtnKurikoshi", "Tkurikoshi", {}},
        {"BtnYosan", "Tyosan", {}},              {"BtnKamoku", "Tkamoku", {}},
        {"BtnAnbun", "Tanbunsette", {}},         {"BtnKatudo", "Tkamoku_Pelm", {}},
        {"BtnZenjitu", "Tzenjitu", {}},          {"BtnInput3", "TInput3", {}},
        {"BtnInput4", "Tinput4", {}},            {"BtnMotocyou2", "kikan1B", {}},
        {"BtnShisan", "kikan1B", {}},            {"BtnTukibetu", "kikanD", {}},
        {"BtnKessan", "kikan", {}},              {"BtnSyohizei", "Tsyohizei", {}},
        {"BtnBackup", "TdataBackUpB", {}},       {"BtnShinnendo", "TShinnendo", {}},
        {"BtnReIndex", "TReIndex", {Answer::Yes}}, {"BtnBumonInOut", "TBumonInOut", {}},
        {"BtnConvert", "TConvert", {}},          {"BtnKingakuCH", "TkingakuCH", {}},
    };
    for (const auto& c : cases) {
        FakeScreen screen(c.screen, 0);
        pel::ui::ScopedScript script;
        for (Answer a : c.answers) script->answer(a);
        QDir::setCurrent(QDir::tempPath());
        ASSERT_TRUE(m.w->locateBumon(1));  // reopening the folder moves the cursor
        m.w->runCommand(c.id);
        EXPECT_EQ(screen.opened, 1) << c.id;
        EXPECT_EQ(script->pending(), 0) << c.id;
        EXPECT_TRUE(script->unexpected.isEmpty()) << c.id;
        const MenuCommand* cmd = findMenuCommand(c.id);
        if (cmd->resetDir) {
            EXPECT_EQ(QDir::cleanPath(QDir::currentPath()), m.dm->state().ProgramDir) << c.id;
        }
    }
    {
        // The repair asks first; No stops it.
        FakeScreen repair("TReIndex");
        pel::ui::ScopedScript script;
        script->answer(Answer::No);
        m.w->runCommand("BtnReIndex");
        EXPECT_EQ(repair.opened, 0);
        EXPECT_TRUE(script->lastText().startsWith(
            QStringLiteral("現在、把握しているデータファイルの破損で修復可能な作業を実行します。\n")));
    }
    {
        // The simplified method has a screen of its own.
        m.dm->state().SyohizeiMode = 1;
        FakeScreen s2("Tsyohizei2");
        pel::ui::ScopedScript script;
        ASSERT_TRUE(m.w->locateBumon(1));
        m.w->runCommand("BtnSyohizei");
        EXPECT_EQ(s2.opened, 1);
    }
    {
        // Departments: new data reopens the folder and goes on to the chart; the first row is
        // made current afterwards.
        FakeScreen bumon("TBumonM", 1);
        FakeScreen kamoku("Tkamoku");
        pel::ui::ScopedScript script;
        m.w->runCommand("BtnBumon");
        EXPECT_EQ(kamoku.opened, 1);
        EXPECT_EQ(m.dm->state().CurBumonNo, 0);
        EXPECT_EQ(m.w->cursorBumonCode(), 0);
    }
}
