#include <gtest/gtest.h>

#include "platform/ui/ScriptedPrompt.h"

using namespace pel::ui;

TEST(ScriptedPrompt, AnswersInOrderAndRecordsTexts) {
    ScopedScript script;
    script->answer(Answer::Yes).answer(Answer::No).answer(QStringLiteral("/tmp/x"));
    Prompt::setDefaultCaption(QStringLiteral("ミルテ"));

    Prompt::info(QStringLiteral("終了しました。"));
    EXPECT_TRUE(Prompt::yesNo(QStringLiteral("よろしいですか？")));
    EXPECT_FALSE(Prompt::yesNo(QStringLiteral("もう一度？")));
    EXPECT_EQ(Prompt::chooseFolder(QStringLiteral("フォルダ参照")), QStringLiteral("/tmp/x"));

    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("終了しました。"),
                                            QStringLiteral("よろしいですか？"),
                                            QStringLiteral("もう一度？")}));
    EXPECT_EQ(script->shown.front().caption, QStringLiteral("ミルテ"));
    EXPECT_EQ(script->shown.front().icon, Icon::Information);
    EXPECT_EQ(script->choosers, QStringList{QStringLiteral("フォルダ参照")});
    EXPECT_TRUE(script->unexpected.isEmpty());
    EXPECT_EQ(script->pending(), 0);
}

TEST(ScriptedPrompt, UnscriptedQuestionsAreRecordedAndDeclined) {
    ScopedScript script;
    EXPECT_EQ(Prompt::yesNoCancel(QStringLiteral("保存しますか？")), Answer::Cancel);
    EXPECT_FALSE(Prompt::yesNo(QStringLiteral("削除しますか？")));
    EXPECT_TRUE(Prompt::openFile(QStringLiteral("開く")).isEmpty());
    EXPECT_EQ(script->unexpected.size(), 3);
}

TEST(ScriptedPrompt, CancelledChooserAndInputLine) {
    ScopedScript script;
    script->cancelNextChooser().answer(QStringLiteral("1234"));
    EXPECT_TRUE(Prompt::saveFile(QStringLiteral("保存")).isEmpty());
    QString v = QStringLiteral("old");
    EXPECT_TRUE(Prompt::inputText(QString(), QStringLiteral("パスワード"), v, true));
    EXPECT_EQ(v, QStringLiteral("1234"));
    EXPECT_TRUE(script->unexpected.isEmpty());
}
