// The description dictionary: order of a pair's descriptions, departments, cut at "／", search.
#include "AidsFixture.h"

#include <functional>

#include "journal/Dictionary.h"

using namespace pel;
using namespace pel::journal;
using namespace aidstest;
using pel::db::Database;

// Named after the table it works on; seed gives pair 52200/11100 three entries numbered 1 to 3,
// and gives 52100/11100 one entry that each case checks is left alone.
class TEKIYOU : public AidsTest {
protected:
    void seed()
    {
        // The DELETE lets seed run again before every case, because the cases share one work
        // database. BMNFlg holds the department, and the second text ends in the full-width cut
        // mark.
        www.exec(QStringLiteral(
            "DELETE FROM TEKIYOU;"
            "INSERT INTO TEKIYOU (code1, code2, RenNo, 摘要名, BMNFlg) VALUES "
            "('52200', '11100', 1, '電気代', 2), ('52200', '11100', 2, '水道代／', 3), "
            "('52200', '11100', 3, 'ガス代', 2), ('52100', '11100', 1, '文具', 2)"));
    }
    // Only the seeded pair, in RenNo order, as RenNo|text|department.
    QStringList pair() { return rows(www, "SELECT RenNo, 摘要名, BMNFlg FROM TEKIYOU WHERE code1 = '52200' AND "
                                          "code2 = '11100' ORDER BY RenNo"); }
};

TEST_F(TEKIYOU, ListRules)
{
    struct Case {
        const char* name;
        std::function<void(Database&)> act;
        QStringList expected;
    };
    // Traced: choosing RenNo 3 puts ガス代 at 1 and shifts 1 and 2 down to 2 and 3. Choosing RenNo 1
    // keeps BMNFlg 2 although department 3 is passed. A new text on the blank row is stored cut at
    // ／ with its department, and the old rows move to 2 to 4. A write-back of the missing RenNo 7
    // keeps 7 rather than renumbering.
    const Case cases[] = {
        {"choosing the third makes it first; 1 and 2 follow",
         [](Database& w) { chooseDescription(w, "52200", "11100", 3, "ガス代", 2); },
         {"1|ガス代|2", "2|電気代|2", "3|水道代／|3"}},
        {"choosing the first changes nothing",
         [](Database& w) { chooseDescription(w, "52200", "11100", 1, "電気代", 3); },
         {"1|電気代|2", "2|水道代／|3", "3|ガス代|2"}},
        {"a new description on the blank row is first, cut after ／, of the department",
         [](Database& w) { chooseDescription(w, "52200", "11100", std::nullopt, "灯油代／１２月分", 3); },
         {"1|灯油代／|3", "2|電気代|2", "3|水道代／|3", "4|ガス代|2"}},
        {"insert: an empty row at number 1",
         [](Database& w) { insertDescription(w, "52200", "11100", 2); },
         {"1||2", "2|電気代|2", "3|水道代／|3", "4|ガス代|2"}},
        {"delete: numbered 1, 2 again", [](Database& w) { deleteDescription(w, "52200", "11100", 1); },
         {"1|水道代／|3", "2|ガス代|2"}},
        {"write-back of a search row updates it",
         [](Database& w) { writeBackSearchRow(w, {"52200", "11100", 2, "下水道代／", std::nullopt}, 2); },
         {"1|電気代|2", "2|下水道代／|3", "3|ガス代|2"}},
        {"write-back of a row gone meanwhile appends it",
         [](Database& w) { writeBackSearchRow(w, {"52200", "11100", 7, "灯油", std::nullopt}, 3); },
         {"1|電気代|2", "2|水道代／|3", "3|ガス代|2", "7|灯油|3"}},
    };
    // Each case reseeds, so no case sees another's changes, and none of these operations may show
    // a prompt.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        c.act(www);
        EXPECT_EQ(pair(), c.expected);
        EXPECT_EQ(rows(www, "SELECT RenNo, 摘要名 FROM TEKIYOU WHERE code1 = '52100'"), QStringList{"1|文具"});
        EXPECT_TRUE(prompt->shown.isEmpty());
    }
}

TEST_F(TEKIYOU, DepartmentsAndEmptyPairs)
{
    seed();
    // Per department: department 3 sees only its own row; numbering still runs over all.
    const auto dept3 = dictionaryList(www, "52200", "11100", 3);
    // Department 3 sees only the row with BMNFlg 3, which is numbered 2 among all three.
    ASSERT_EQ(dept3.size(), 1u);
    EXPECT_EQ(dept3[0].text, "水道代／");
    // Choosing that RenNo 2 moves it to 1 in the shared numbering; afterwards department 2 still
    // sees its two rows, and no department sees all three.
    chooseDescription(www, "52200", "11100", 2, "水道代／", 3);
    EXPECT_EQ(pair(), (QStringList{"1|水道代／|3", "2|電気代|2", "3|ガス代|2"}));
    EXPECT_EQ(dictionaryList(www, "52200", "11100", 2).size(), 2u);
    EXPECT_EQ(dictionaryList(www, "52200", "11100", std::nullopt).size(), 3u);

    // A pair without entries: Enter starts its first entry.
    EXPECT_TRUE(dictionaryList(www, "51100", "11100", std::nullopt).empty());
    // An empty pair takes its first entry at RenNo 1 through the same call that the blank row
    // uses.
    EXPECT_TRUE(chooseDescription(www, "51100", "11100", std::nullopt, "4月分給与", 1));
    EXPECT_EQ(rows(www, "SELECT RenNo, 摘要名, BMNFlg FROM TEKIYOU WHERE code1 = '51100'"), QStringList{"1|4月分給与|1"});

    // No codes at all: refused, nothing stored.
    const qint64 before = www.scalar("SELECT COUNT(*) FROM TEKIYOU").toLongLong();
    // With both codes empty, the refusal comes back in the Outcome's message rather than through
    // the prompt.
    const pel::ui::Outcome chosen = chooseDescription(www, "", "", std::nullopt, "何か", 1);
    const pel::ui::Outcome inserted = insertDescription(www, "", "", 1);
    EXPECT_FALSE(chosen);
    EXPECT_FALSE(inserted);
    EXPECT_EQ((QStringList{chosen.message.text, inserted.message.text}),
              (QStringList{"エンターキーを押してください。", "エンターキーを押してください。"}));
    EXPECT_TRUE(prompt->texts().isEmpty());  // the screen shows it
    EXPECT_EQ(www.scalar("SELECT COUNT(*) FROM TEKIYOU").toLongLong(), before);

    // PM15 of 1 in HeadM is what turns per-department descriptions on.
    hm.exec("UPDATE HeadM SET PM15 = 1");
    EXPECT_TRUE(descriptionsPerDepartment(hm));
}

TEST_F(TEKIYOU, CutAtSlash)
{
    EXPECT_EQ(dictionaryText("水道代／６月分"), "水道代／");
    EXPECT_EQ(dictionaryText("水道代／"), "水道代／");
    EXPECT_EQ(dictionaryText("電気代"), "電気代");
    // Only the full-width ／ cuts; an ASCII slash is kept as part of the text.
    EXPECT_EQ(dictionaryText("a/b"), "a/b");
}

// A failure between the post and the renumbering leaves the pair as it was (no row left at 0).
TEST_F(TEKIYOU, FailureLeavesThePairAsItWas)
{
    seed();
    // The test expects all three calls to throw, so each of them writes some RenNo below zero
    // while renumbering, and the trigger aborts there.
    www.exec("CREATE TRIGGER fail BEFORE UPDATE OF RenNo ON TEKIYOU WHEN NEW.RenNo < 0 BEGIN "
             "SELECT RAISE(ABORT, 'x'); END");
    const QStringList before = pair();
    EXPECT_THROW(chooseDescription(www, "52200", "11100", 3, "ガス代", 2), db::DbError);
    EXPECT_THROW(insertDescription(www, "52200", "11100", 2), db::DbError);
    EXPECT_THROW(deleteDescription(www, "52200", "11100", 1), db::DbError);
    // After the aborts, the pair is unchanged row for row.
    EXPECT_EQ(pair(), before);
}

TEST_F(TEKIYOU, SearchIsLiteral)
{
    // The texts hold an SQL quote, a %, and a _ with a lookalike AXB, so a search that treated
    // them as LIKE wildcards would return extra rows.
    www.exec(QStringLiteral(
        "INSERT INTO TEKIYOU (code1, code2, RenNo, 摘要名, BMNFlg) VALUES "
        "('51100', '21100', 1, 'O''Neil 講師', 1), ('51100', '21100', 2, '100%支給', 2), "
        "('51100', '21100', 3, '1000円支給', 1), ('51100', '21100', 4, 'A_B', 1), ('51100', '21100', 5, 'AXB', 1)"));
    auto texts = [&](const QString& s, std::optional<int> dept) {
        QStringList out;
        for (const TekiyouRow& r : searchDescriptions(www, "51100", "21100", s, dept)) out << r.text;
        return out;
    };
    EXPECT_EQ(texts("O'Neil", std::nullopt), QStringList{"O'Neil 講師"});
    EXPECT_EQ(texts("100%", std::nullopt), QStringList{"100%支給"});
    EXPECT_EQ(texts("A_B", std::nullopt), QStringList{"A_B"});
    // With department 1, 100%支給 drops out because its BMNFlg is 2.
    EXPECT_EQ(texts("支給", 1), QStringList{"1000円支給"});
    EXPECT_EQ(texts("支給", std::nullopt), (QStringList{"100%支給", "1000円支給"}));
}
