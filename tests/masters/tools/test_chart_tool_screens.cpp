// The tool screens driven by keys and clicks: the questions they ask, what they write, and the
// lock message on a locked folder.
#include "masters/chart/ChartFlags.h"
#include "masters/tools/ChartTools.h"
#include "masters/tools/ToolsFixture.h"
#include "common/widgets/Modal.h"
#include "masters/ui/ChartToolScreens.h"
#include "platform/ui/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace pel;
using toolstest::addAccount;
using toolstest::addLine;
using toolstest::dump;

namespace {

// Seeds three accounts and two kamoku2 lines with a gap in SNo (100 and 300). It also adds one
// TEKIYOU row in the work folder pointing at 10100, so the tests can see whether code changes
// reach the work folder.
void fill(toolstest::Folders& f) {
    for (const char* c : {"10100", "10200", "10300"}) addAccount(f.aaa, QString::fromLatin1(c), QStringLiteral("x"), 0, 1);
    addLine(f.aaa, 100, QStringLiteral("10100"), QStringLiteral("a"), 0, 1);
    addLine(f.aaa, 300, QStringLiteral("10200"), QStringLiteral("b"), 0, 0);
    f.www.exec(QStringLiteral("INSERT INTO TEKIYOU (code1, code2, RenNo) VALUES ('10100', '', 1)"));
}

TEST(ChartToolsScreens, CodeChangeByKeys) {
    struct Case {
        const char* what;
        ui::Answer answer;
        QString from, to;
        QStringList texts;
        QStringList codes;
    };
    // A code that is already taken gets the confirmation first and then the failure message, and
    // nothing changes. A non-numeric code gets only the code message, and no confirmation is
    // asked.
    const Case cases[] = {
        {"yes changes", ui::Answer::Yes, "10100", "10150", {QStringLiteral("この処理を実行しますか")},
         {"10150", "10200", "10300"}},
        {"no leaves it", ui::Answer::No, "10100", "10150", {QStringLiteral("この処理を実行しますか")},
         {"10100", "10200", "10300"}},
        {"duplicate", ui::Answer::Yes, "10100", "10200",
         {QStringLiteral("この処理を実行しますか"), chart::codeChangeFailedMessage()}, {"10100", "10200", "10300"}},
        {"bad code asks nothing", ui::Answer::Yes, "10100", "abc", {chart::accountCodeMessage()},
         {"10100", "10200", "10300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toolstest::Folders f;
        fill(f);
        // The last argument false leaves the folder unlocked; the locked test below passes true.
        masters::Tkamoku_codeCNV screen(f.aaa, &f.www, false);
        EXPECT_EQ(screen.windowTitle(), QStringLiteral("科目のコード変更"));
        screen.show();
        // The script answers every prompt with the set answer and records each prompt's text for
        // the checks below.
        ui::ScopedScript script;
        script->answer(c.answer);
        QTest::keyClicks(screen.Edit1, c.from);
        QTest::keyClicks(screen.Edit2, c.to);
        screen.Button1->click();
        EXPECT_EQ(script->texts(), c.texts);
        EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT code FROM kamoku ORDER BY code")), c.codes);
        // TEKIYOU's code1 follows the first expected code. It becomes 10150 only when the change
        // went through and stays 10100 otherwise.
        EXPECT_EQ(dump(f.www, QStringLiteral("SELECT code1 FROM TEKIYOU")), QStringList{c.codes.first()});
    }
}

TEST(ChartToolsScreens, WorkScreenQuestionsAndRenumbering) {
    toolstest::Folders f;
    fill(f);
    masters::Tkamoku_Work screen(f.aaa, &f.www, false);
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("kamoku_Work"));
    screen.show();
    {
        ui::ScopedScript script;
        script->answer(ui::Answer::Cancel);
        screen.Button1->click();
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral(
                                       "この処理を実行すると、連番がかわりますが、予算等が既に入力されている場合は予算が失われます。")});
        EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT SNo FROM kamoku2 ORDER BY SNo")), (QStringList{"100", "300"}));
        script->answer(ui::Answer::Yes);
        screen.Button1->click();
        EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT SNo FROM kamoku2 ORDER BY SNo")), (QStringList{"100", "200"}));
    }
    {
        ui::ScopedScript script;
        script->answer(ui::Answer::Yes);
        // The callback runs when Button5 opens the renumber dialog as a modal, and reject() closes
        // it afterwards. The dialog starts with a step of 10 in Edit4. Moving 10100 to 10300 to a
        // start of 20000 gives 20000, 20010 and 20020, and the TEKIYOU row follows to 20000.
        peltest::onModal<masters::Tkamoku_Renumber>([](masters::Tkamoku_Renumber* r) {
            EXPECT_EQ(r->windowTitle(), QStringLiteral("kamoku_Renumber"));
            EXPECT_EQ(r->Edit4->text(), QStringLiteral("10"));
            EXPECT_EQ(r->Edit1->maxLength(), 5);
            QTest::keyClicks(r->Edit1, QStringLiteral("10100"));
            QTest::keyClicks(r->Edit2, QStringLiteral("10300"));
            QTest::keyClicks(r->Edit3, QStringLiteral("20000"));
            r->Button1->click();
            r->reject();
        });
        screen.Button5->click();
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral("実行してもよいですか。")});
        EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT code FROM kamoku ORDER BY code")),
                  (QStringList{"20000", "20010", "20020"}));
        EXPECT_EQ(dump(f.www, QStringLiteral("SELECT code1 FROM TEKIYOU")), QStringList{"20000"});
    }
}

// On a locked folder, each of the four buttons shows the lock message exactly once. Neither kamoku
// nor kamoku2 changes in code, SNo or name.
TEST(ChartToolsScreens, LockedFolderRefusesEveryCommand) {
    toolstest::Folders f;
    fill(f);
    const QStringList before = dump(f.aaa, QStringLiteral("SELECT code, 科目名 FROM kamoku ORDER BY code")) +
                               dump(f.aaa, QStringLiteral("SELECT SNo, 科目名 FROM kamoku2 ORDER BY SNo"));
    masters::Tkamoku_Work screen(f.aaa, &f.www, true);
    screen.show();
    ui::ScopedScript script;
    for (QPushButton* b : {screen.Button1, screen.Button2, screen.Button3, screen.Button4}) b->click();
    EXPECT_EQ(script->texts(), QStringList(4, QStringLiteral("このデータはロックされていますので、変更できません。（勘定科目）")));
    EXPECT_EQ(dump(f.aaa, QStringLiteral("SELECT code, 科目名 FROM kamoku ORDER BY code")) +
                  dump(f.aaa, QStringLiteral("SELECT SNo, 科目名 FROM kamoku2 ORDER BY SNo")),
              before);
}

}  // namespace
