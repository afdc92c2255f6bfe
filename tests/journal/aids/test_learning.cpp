// The learning lists of debit accounts and of credit accounts per debit account.
#include "AidsFixture.h"

#include "journal/LearningLists.h"

using namespace pel;
using namespace pel::journal;
using namespace aidstest;

namespace {

// Formats each entry as renNo:code, e.g. "1:52100".
QStringList codes(const std::vector<LearnedAccount>& list)
{
    QStringList out;
    for (const LearnedAccount& a : list) out << QString::number(a.renNo) + ":" + a.code;
    return out;
}

}  // namespace

class WKTBL0 : public AidsTest {
protected:
    // Rebuilds WKTBL0 with n rows numbered 1 to n whose codes are 60001 onward, all in one
    // transaction.
    void fill(int n)
    {
        db::Transaction tx(www);
        www.exec("DELETE FROM WKTBL0");
        for (int i = 1; i <= n; ++i)
            www.exec("INSERT INTO WKTBL0 (renNo, code1) VALUES (?, ?)", {i, QString::number(60000 + i)});
        tx.commit();
    }
};

TEST_F(WKTBL0, Learn)
{
    struct Case {
        const char* name;
        int rows;
        QString learn;
        QStringList head;  // first rows after the learn
        int count;
        QString last;
    };
    // Traced: with 20 rows, a new code takes 1 and pushes 60020 to 21, giving 21 rows. With 21
    // rows, the old 21st (60021) is dropped, so the list stays at 21. The three-digit "111" is not
    // learned.
    const Case cases[] = {
        {"the first again changes nothing", 3, "60001", {"1:60001", "2:60002", "3:60003"}, 3, "3:60003"},
        {"a later one moves to the top", 3, "60003", {"1:60003", "2:60001", "3:60002"}, 3, "3:60002"},
        {"a new one on an empty list", 0, "11100", {"1:11100"}, 1, "1:11100"},
        {"a new one with 20 rows is appended", 20, "11100", {"1:11100", "2:60001"}, 21, "21:60020"},
        {"a new one with 21 rows: the 21st goes", 21, "11100", {"1:11100", "2:60001"}, 21, "21:60020"},
        {"an incomplete code is not learned", 2, "111", {"1:60001", "2:60002"}, 2, "2:60002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.rows);
        // The result is read back only through debitList, so ordering and capping are checked as a
        // reader sees them.
        learnDebit(www, c.learn);
        const QStringList got = codes(debitList(www));
        ASSERT_EQ(got.size(), c.count);
        EXPECT_EQ(got.mid(0, c.head.size()), c.head);
        EXPECT_EQ(got.back(), c.last);
    }
}

TEST_F(WKTBL0, NamesAndRemoval)
{
    // The newest code is learned last, so it ends on top: 52100, then 99999, then 51100.
    learnDebit(www, "51100");
    learnDebit(www, "99999");
    learnDebit(www, "52100");
    const auto list = debitList(www);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (LearnedAccount{1, "52100", "消耗品費"}));
    // 99999 is not in the work chart, so its name is empty rather than the entry being dropped.
    EXPECT_EQ(list[1], (LearnedAccount{2, "99999", ""}));
    // Removing number 2 takes out 99999 and renumbers the rest, bringing 51100 up to 2.
    removeDebit(www, 2);
    EXPECT_EQ(codes(debitList(www)), (QStringList{"1:52100", "2:51100"}));
}

class WKTBL1 : public AidsTest {};

TEST_F(WKTBL1, KeptPerDebitAccount)
{
    // Credits are kept per debit code. Relearning 21100 for 52100 moves it back to the top, and
    // the four-digit "5210" adds nothing.
    learnCredit(www, "52100", "11100");
    learnCredit(www, "52100", "21100");
    learnCredit(www, "51100", "11200");
    learnCredit(www, "52100", "11200");
    learnCredit(www, "52100", "21100");
    learnCredit(www, "5210", "11100");  // incomplete: nothing
    EXPECT_EQ(codes(creditList(www, "52100")), (QStringList{"1:21100", "2:11200", "3:11100"}));
    EXPECT_EQ(codes(creditList(www, "51100")), QStringList{"1:11200"});
    EXPECT_EQ(creditList(www, "51100")[0].name, "普通預金");
    // Removing from the 52100 list leaves the 51100 list as it was.
    removeCredit(www, "52100", 1);
    EXPECT_EQ(codes(creditList(www, "52100")), (QStringList{"1:11200", "2:11100"}));
    EXPECT_EQ(codes(creditList(www, "51100")), QStringList{"1:11200"});
}

// A failure in the renumbering leaves the list as it was.
TEST_F(WKTBL1, FailureLeavesTheListAsItWas)
{
    learnCredit(www, "52100", "11100");
    learnCredit(www, "52100", "21100");
    // Any renumbering that goes below zero aborts, so both relearning an existing code and
    // learning a new one throw.
    www.exec("CREATE TRIGGER fail BEFORE UPDATE OF renNo ON WKTBL1 WHEN NEW.renNo < 0 BEGIN "
             "SELECT RAISE(ABORT, 'x'); END");
    EXPECT_THROW(learnCredit(www, "52100", "11100"), db::DbError);
    EXPECT_THROW(learnCredit(www, "52100", "41100"), db::DbError);
    EXPECT_EQ(codes(creditList(www, "52100")), (QStringList{"1:21100", "2:11100"}));
}
