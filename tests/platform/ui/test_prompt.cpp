/*
 * Checks Prompt's static calls while a ScopedScript is in place. Scripted answers are consumed in
 * order. The script records message texts, captions, icons, chooser titles and filters, and
 * records a question with no scripted answer as unexpected and declines it. fileDialogFilter's
 * rewrite of filters into the dialog's form is checked both directly and as recorded by the
 * choosers.
 */
#include <gtest/gtest.h>

#include "platform/ui/ScriptedPrompt.h"

using namespace pel::ui;

// Answers of different kinds share one queue: Yes, then No, then a path for the chooser. info
// consumes none of them.
TEST(ScriptedPrompt, AnswersInOrderAndRecordsTexts) {
    ScopedScript script;
    script->answer(Answer::Yes).answer(Answer::No).answer(QStringLiteral("/tmp/x"));
    // The default caption is applied to the messages that follow, as the first recorded message
    // shows.
    Prompt::setDefaultCaption(QStringLiteral("ミルテ"));

    Prompt::info(QStringLiteral("終了しました。"));
    EXPECT_TRUE(Prompt::yesNo(QStringLiteral("よろしいですか？")));
    EXPECT_FALSE(Prompt::yesNo(QStringLiteral("もう一度？")));
    EXPECT_EQ(Prompt::chooseFolder(QStringLiteral("フォルダ参照")), QStringLiteral("/tmp/x"));

    // texts() holds messages and questions only; chooser titles are recorded separately in
    // choosers.
    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("終了しました。"),
                                            QStringLiteral("よろしいですか？"),
                                            QStringLiteral("もう一度？")}));
    EXPECT_EQ(script->shown.front().caption, QStringLiteral("ミルテ"));
    EXPECT_EQ(script->shown.front().icon, Icon::Information);
    EXPECT_EQ(script->choosers, QStringList{QStringLiteral("フォルダ参照")});
    EXPECT_TRUE(script->unexpected.isEmpty());
    // Zero pending means every scripted answer was consumed.
    EXPECT_EQ(script->pending(), 0);
}

// With nothing scripted, each call takes its declining answer: Cancel, false, or an empty path.
TEST(ScriptedPrompt, UnscriptedQuestionsAreRecordedAndDeclined) {
    ScopedScript script;
    EXPECT_EQ(Prompt::yesNoCancel(QStringLiteral("保存しますか？")), Answer::Cancel);
    EXPECT_FALSE(Prompt::yesNo(QStringLiteral("削除しますか？")));
    EXPECT_TRUE(Prompt::openFile(QStringLiteral("開く")).isEmpty());
    EXPECT_EQ(script->unexpected.size(), 3);
}

TEST(ScriptedPrompt, CancelledChooserAndInputLine) {
    ScopedScript script;
    // cancelNextChooser empties the next chooser's result without taking the queued text, which is
    // left for inputText.
    script->cancelNextChooser().answer(QStringLiteral("1234"));
    EXPECT_TRUE(Prompt::saveFile(QStringLiteral("保存")).isEmpty());
    QString v = QStringLiteral("old");
    // inputText reports success and writes the scripted text over the old value.
    EXPECT_TRUE(Prompt::inputText(QString(), QStringLiteral("パスワード"), v, true));
    EXPECT_EQ(v, QStringLiteral("1234"));
    EXPECT_TRUE(script->unexpected.isEmpty());
}

// The file choosers get their filters in the dialog's own form, each pattern in both cases, so a
// user's "DENPYO.CSV" and "denpyo.csv" are both listed.
TEST(FileDialogFilter, DialogFormInAnyCase) {
    // A "name|patterns" pair becomes "name (patterns)", and ';' between patterns becomes a space.
    // Each pattern is listed in lower and upper case plus its own spelling when that is mixed
    // ("*.Csv"). "*.*" and "*" stay as they are, and an empty filter stays empty.
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"ファイル|*.CSV", "ファイル (*.csv *.CSV)"},
        {"CSV|*.CSV", "CSV (*.csv *.CSV)"},
        {"CSVファイル (*.csv)", "CSVファイル (*.csv *.CSV)"},
        {"CSV (*.CSV)", "CSV (*.csv *.CSV)"},
        {"CSVファイル (*.csv);;すべてのファイル (*)", "CSVファイル (*.csv *.CSV);;すべてのファイル (*)"},
        {"テキスト|*.txt;*.Csv|すべて|*.*", "テキスト (*.txt *.TXT *.csv *.CSV *.Csv);;すべて (*.*)"},
        {"*.pdf", "*.pdf *.PDF"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileDialogFilter(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected)) << c.given;

    // The choosers record the converted filters, not the strings they were given.
    ScopedScript script;
    script->answer(QStringLiteral("/tmp/a.csv")).answer(QStringLiteral("/tmp/b.csv"));
    EXPECT_EQ(Prompt::openFile(QStringLiteral("CSV伝票入力"), {}, QStringLiteral("ファイル|*.CSV")), QStringLiteral("/tmp/a.csv"));
    EXPECT_EQ(Prompt::saveFile(QStringLiteral("CSV出力"), {}, QStringLiteral("CSVファイル (*.csv)")), QStringLiteral("/tmp/b.csv"));
    EXPECT_EQ(script->filters, (QStringList{QStringLiteral("ファイル (*.csv *.CSV)"), QStringLiteral("CSVファイル (*.csv *.CSV)")}));
}
