// 振替仕訳入力 from the main menu opens the entry screen on a new voucher of the chosen department.
#include "core/startup/StartupFixture.h"

#include "core/settings/ui/RegisterScreens.h"
#include "core/startup/EditLock.h"
#include "core/startup/ui/ScreenRegistry.h"
#include "core/startup/ui/U_main.h"
#include "journal/Voucher.h"
#include "journal/ui/DenpyoGrid.h"
#include "journal/ui/JournalScreens.h"
#include "journal/ui/TInput3.h"
#include "journal/ui/Tinput4.h"
#include "platform/db/Database.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

using namespace pel;
using namespace startup_test;

TEST(TInput3Menu, OpensFromTheMainMenu)
{
    MenuOnYear menu;
    core::ScopedDM& dm = menu.dm;
    std::unique_ptr<core::Tmain>& w = menu.w;
    journal::registerJournalScreens();
    ui::ScopedScript script;
    ASSERT_TRUE(w->locateBumon(1));
    QString number, mode, caption;
    onModal<journal::TInput3>([&](journal::TInput3* s) {
        number = s->numberField()->text();
        mode = s->modeLabel()->text();
        caption = s->windowTitle();
        s->close();
    });
    w->runCommand(QStringLiteral("BtnInput3"));
    EXPECT_EQ(script->texts(), QStringList{});
    EXPECT_EQ(mode, QStringLiteral("新規登録モード"));
    EXPECT_EQ(number, QString::number(journal::NextDenpyoNo(dm->AAA(), 1, dm->state().HeadPM1)));
    EXPECT_TRUE(caption.startsWith(QStringLiteral("データパス名【")));
    core::ScreenRegistry::remove(QStringLiteral("TInput3"));
}

// A program start makes the work folder's chart anew and empty; the entry screen fills it for the
// department of its new voucher, so that a code typed by keys finds its account, whether the
// screen opens from the menu or from the cash book.
TEST(TInput3Menu, TypedCodeFindsItsAccountAfterAStart)
{
    struct Case {
        const char* name;
        const char* command;
    };
    for (const Case& c : {Case{"振替仕訳入力", "BtnInput3"}, Case{"現金・預金入力, 振替仕訳画面へ", "BtnInput4"}}) {
        SCOPED_TRACE(c.name);
        ProgramFolder prog;
        const QString data = prog.dir + QStringLiteral("/2024");
        makeDataFolder(data);
        {
            // Two accounts in the year's chart and in every department's copy of it.
            db::Database aaa;
            aaa.open(data);
            aaa.exec(QStringLiteral("INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgG) VALUES "
                                    "('11100', '現金', 0, 1, 0, 0, 1), ('12010', '普通預金', 0, 1, 0, 0, 1)"));
            aaa.exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, 科目名, FlgA, FlgB, FlgC, FlgD, FlgG) "
                                    "SELECT b.code, k.code, k.科目名, k.FlgA, k.FlgB, k.FlgC, k.FlgD, k.FlgG "
                                    "FROM BUMON b, kamoku k"));
        }
        prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
        core::ScopedDM dm(prog.dir);
        std::unique_ptr<core::Tmain> w = startMenu(*dm);
        journal::registerJournalScreens();
        ui::ScopedScript script;
        ASSERT_EQ(dm->WWW().scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku")).toInt(), 0);
        ASSERT_TRUE(w->locateBumon(1));
        QString typed;
        auto typeCode = [&](journal::TInput3* s) {
            journal::DenpyoGrid* g = s->grid();
            g->focusField(1, journal::DenpyoGrid::LCode);
            QTest::keyClicks(g->edit(1, journal::DenpyoGrid::LCode), QStringLiteral("12010"));
            QTest::keyClick(g->edit(1, journal::DenpyoGrid::LCode), Qt::Key_Return);
            typed = g->edit(1, journal::DenpyoGrid::LCode)->text() + QLatin1Char('|') +
                    g->edit(1, journal::DenpyoGrid::LKamoku)->text();
            // The code typed is typed work: closing asks, いいえ drops it.
            script->answer(ui::Answer::No);
            s->close();
        };
        if (QString::fromLatin1(c.command) == QStringLiteral("BtnInput4")) {
            onModal<journal::Tinput4>([&](journal::Tinput4* book) {
                onModal<journal::TInput3>(typeCode);
                book->button(QStringLiteral("振替仕訳画面へ"))->click();
                book->close();
            });
        } else {
            onModal<journal::TInput3>(typeCode);
        }
        w->runCommand(QString::fromLatin1(c.command));
        EXPECT_EQ(typed, QStringLiteral("12010|普通預金"));
        EXPECT_EQ(dm->WWW().scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku")).toInt(), 2);
        EXPECT_EQ(script->texts(), QStringList{journal::kMsgAskSave});
        core::ScreenRegistry::remove(QStringLiteral("TInput3"));
        core::ScreenRegistry::remove(QStringLiteral("Tinput4"));
    }
}

// A year as a real session left it (tests/fixtures/entry_session: departments 1 over 2 and 3,
// vouchers imported, budget typed, statements and ledgers run): on a new voucher of department 2,
// a debit code typed by keys finds its account, and the work folder's chart is the department's
// whole copy. Department selection is the program's own.
TEST(TInput3Menu, TypedCodeFindsItsAccountInAYearLeftByASession)
{
    ProgramFolder prog;
    ASSERT_TRUE(peltest::copyFixture(QStringLiteral("entry_session"), prog.dir));
    prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2026/'"));
    core::ScopedDM dm(prog.dir);
    core::registerDeptselScreens();
    std::unique_ptr<core::Tmain> w = startMenu(*dm);
    journal::registerJournalScreens();
    ui::ScopedScript script;
    ASSERT_TRUE(w->locateBumon(2));
    const struct {
        const char* code;
        const char* name;
    } cases[] = {{"12010", "現金預金"}, {"42210", "消耗品費"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        QString typed;
        int chartRows = -1;
        onModal<journal::TInput3>([&](journal::TInput3* s) {
            journal::DenpyoGrid* g = s->grid();
            g->focusField(1, journal::DenpyoGrid::LCode);
            QTest::keyClicks(g->edit(1, journal::DenpyoGrid::LCode), QString::fromLatin1(c.code));
            QTest::keyClick(g->edit(1, journal::DenpyoGrid::LCode), Qt::Key_Return);
            typed = g->edit(1, journal::DenpyoGrid::LCode)->text() + QLatin1Char('|') +
                    g->edit(1, journal::DenpyoGrid::LKamoku)->text();
            chartRows = dm->WWW().scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku")).toInt();
            // The code typed is typed work: closing asks, いいえ drops it.
            script->answer(ui::Answer::No);
            s->close();
        });
        w->runCommand(QStringLiteral("BtnInput3"));
        EXPECT_EQ(typed, QString::fromLatin1(c.code) + QLatin1Char('|') + QString::fromUtf8(c.name));
        EXPECT_EQ(chartRows, 144);
        EXPECT_EQ(script->texts(), QStringList{journal::kMsgAskSave});
        script->clear();
    }
    core::ScreenRegistry::remove(QStringLiteral("TInput3"));
}

// On a locked year, and after a view-only login (which reaches the screen as a stored voucher's
// correction does), opening the entry screen and closing it again writes nothing to the data
// folder: its change mark and its file stay as they were.
TEST(TInput3Menu, LockedYearOrViewOnlyLoginWritesNothing)
{
    struct Case {
        const char* name;
        bool locked;
        const char* password;
    };
    for (const Case& c : {Case{"locked year, from the menu", true, "2580"}, Case{"view-only login", false, "00000"}}) {
        SCOPED_TRACE(c.name);
        ProgramFolder prog;
        const QString data = prog.dir + QStringLiteral("/2024");
        DataFolderSetup setup;
        setup.locked = c.locked;
        makeDataFolder(data, setup);
        prog.exec(QStringLiteral("UPDATE headM SET PathName1 = '2024/'"));
        core::ScopedDM dm(prog.dir);
        std::unique_ptr<core::Tmain> w;
        {
            ui::ScopedScript start;
            LoginAs login(QString::fromLatin1(c.password));
            w = std::make_unique<core::Tmain>(*dm);
            w->startSequence();
        }
        ASSERT_EQ(dm->state().LockFlg == 1, c.locked);
        ASSERT_EQ(dm->state().MirudakeFlg == 1, !c.locked);
        journal::registerJournalScreens();
        ui::ScopedScript script;
        ASSERT_TRUE(w->locateBumon(1));
        auto file = [&data] {
            QFile f(data + QStringLiteral("/tables.db"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QString mark = dm->AAA().changeMark();
        const QByteArray before = file();
        ASSERT_FALSE(before.isEmpty());
        bool opened = false;
        onModal<journal::TInput3>([&opened](journal::TInput3* s) {
            opened = true;
            s->close();
        });
        if (c.locked) w->runCommand(QStringLiteral("BtnInput3"));
        else core::ScreenRegistry::open(QStringLiteral("TInput3"), w.get());
        EXPECT_TRUE(opened);
        EXPECT_EQ(script->texts(), QStringList{});
        EXPECT_EQ(dm->AAA().changeMark(), mark);
        EXPECT_TRUE(file() == before) << "the data folder's file was written";
        core::ScreenRegistry::remove(QStringLiteral("TInput3"));
    }
}

namespace {

// Arms the answer to the next `Screen`: runs `meanwhile` while it is open, then closes it.
template <class Screen>
void closeWhenOpen(bool& opened, const std::function<void()>& meanwhile)
{
    onModal<Screen>([&opened, meanwhile](Screen* s) {
        opened = true;
        meanwhile();
        s->close();
    });
}

}  // namespace

// Two clerks enter vouchers at once: the voucher entry and the cash book of another program (a
// hold of its own on the year) let this program open both, for any department; a command of
// another program that changes the year refuses them. While a clerk's screen is open, the
// year-wide commands are refused and a third clerk is not.
TEST(TInput3Menu, TwoClerksEnterVouchersAtOnceWhileYearWideCommandsWait)
{
    MenuOnYear menu;
    core::ScopedDM& dm = menu.dm;
    std::unique_ptr<core::Tmain>& w = menu.w;
    journal::registerJournalScreens();
    const QString folder = dm->AAA().folder();
    const QString refused = QStringLiteral("他のユーザーが編集中なので実行できません。");
    ASSERT_TRUE(w->locateBumon(1));

    const struct {
        const char* name;
        core::EditHold other;
        bool opens;
    } cases[] = {
        {"another clerk enters vouchers", core::EditHold::Shared, true},
        {"another program changes the year", core::EditHold::Exclusive, false},
    };
    for (const auto& c : cases) {
        for (const char* command : {"BtnInput3", "BtnInput4"}) {
            SCOPED_TRACE(std::string(c.name) + " / " + command);
            core::EditLock other;
            ASSERT_TRUE(other.tryAcquire(folder, c.other));
            ui::ScopedScript script;
            bool opened = false, yearWideWhileOpen = true, thirdClerkWhileOpen = false;
            const auto meanwhile = [&] {
                core::EditLock third;
                yearWideWhileOpen = third.tryAcquire(folder, core::EditHold::Exclusive);
                thirdClerkWhileOpen = third.tryAcquire(folder, core::EditHold::Shared);
            };
            if (c.opens) {
                if (QLatin1String(command) == QLatin1String("BtnInput3"))
                    closeWhenOpen<journal::TInput3>(opened, meanwhile);
                else
                    closeWhenOpen<journal::Tinput4>(opened, meanwhile);
            }
            {
                // A screen that opens where it is to be refused is closed after a while and fails.
                std::optional<peltest::NoModalWhile> refusedOnly;
                if (!c.opens) refusedOnly.emplace();
                w->runCommand(QString::fromLatin1(command));
            }
            EXPECT_EQ(opened, c.opens);
            EXPECT_EQ(script->texts(), c.opens ? QStringList{} : QStringList{refused});
            if (c.opens) {
                EXPECT_FALSE(yearWideWhileOpen);
                EXPECT_TRUE(thirdClerkWhileOpen);
            }
        }
    }
    // Another clerk's entry refuses this program's year-wide commands, each with the text.
    core::EditLock clerk;
    ASSERT_TRUE(clerk.tryAcquire(folder, core::EditHold::Shared));
    for (const char* command :
         {"BtnKaikeiKisyu", "BtnKamoku", "BtnYosan", "BtnAnbun", "BtnShinnendo", "BtnBumonInOut", "BtnReIndex",
          "BtnBumon", "BtnKurikoshi", "BtnZenjitu", "BtnLinkD"}) {
        SCOPED_TRACE(command);
        ui::ScopedScript script;
        // A year-wide command that took its hold as a shared one would open its screen and wait
        // for a user: it fails here instead.
        peltest::NoModalWhile refusedOnly;
        w->runCommand(QString::fromLatin1(command));
        EXPECT_EQ(script->texts(), QStringList{refused});
    }
    core::ScreenRegistry::remove(QStringLiteral("TInput3"));
    core::ScreenRegistry::remove(QStringLiteral("Tinput4"));
}
