// The search condition, run against the fixture journal; the in-place correction of simple lines.
#include "ListFixture.h"

#include "journal/JournalSearch.h"
#include "journal/OtherClerks.h"
#include "platform/db/DbError.h"

using namespace pel;
using namespace pel::journal;
using listtest::ListTest;
using pel::db::Currency;

namespace {

// This is the base criteria for every case: the period 2024-04-01 to 2025-03-31, with every other
// field left as the default.
SearchCriteria year()
{
    SearchCriteria c;
    c.from = QDate(2024, 4, 1);
    c.to = QDate(2025, 3, 31);
    return c;
}

struct ConditionCase {
    const char* name;
    std::function<void(SearchCriteria&)> set;
    // The expected lines are in the order found() returns them, which is the order of kAll.
    QStringList expected;  // "SNo-Sub_No"
};

// These are all the fixture lines in the period. Voucher 30002 has two lines, so one voucher
// number appears twice.
const QStringList kAll = {"20001-1", "20002-1", "20003-1", "20004-1", "30001-1", "30002-1", "30002-2", "990001-1"};

}  // namespace

class JournalSearchTest : public ListTest {};

// The cases cover how the fields combine. The same code or sub-account on both sides matches
// either side, while different codes must both match. An upper amount of "0" sets no upper limit.
// Amounts may contain commas. A quote in the description must not break the query, and "%" and "_"
// are matched as literal characters.
TEST_F(JournalSearchTest, ConditionFindsTheExpectedLines)
{
    const std::vector<ConditionCase> cases = {
        {"nothing typed: the whole period", [](SearchCriteria&) {}, kAll},
        {"11100 on both sides: either side",
         [](SearchCriteria& c) { c.debitCode = c.creditCode = "11100"; },
         {"20001-1", "20003-1", "20004-1", "30001-1", "30002-1", "990001-1"}},
        {"different codes: both sides", [](SearchCriteria& c) { c.debitCode = "11100"; c.creditCode = "41100"; },
         {"20001-1"}},
        {"only the credit code", [](SearchCriteria& c) { c.creditCode = "11100"; },
         {"20003-1", "20004-1", "30002-1", "990001-1"}},
        {"same sub-account: either side", [](SearchCriteria& c) { c.debitSub = c.creditSub = "001"; }, {"20002-1"}},
        {"debit sub-account only", [](SearchCriteria& c) { c.debitSub = "002"; }, {"20003-1"}},
        {"only an upper amount of 0: no upper limit", [](SearchCriteria& c) { c.upperAmount = "0"; }, kAll},
        {"lower amount, upper 0", [](SearchCriteria& c) { c.lowerAmount = "10,000"; c.upperAmount = "0"; },
         {"20001-1", "20002-1", "20003-1", "30001-1", "30002-1"}},
        {"range on either side", [](SearchCriteria& c) { c.lowerAmount = "9000"; c.upperAmount = "11000"; },
         {"30002-1"}},
        {"only an upper amount", [](SearchCriteria& c) { c.upperAmount = "5000"; }, {"30002-2", "990001-1"}},
        {"department 3", [](SearchCriteria& c) { c.dept = 3; }, {"30001-1", "30002-1", "30002-2"}},
        {"department 0", [](SearchCriteria& c) { c.dept = 0; }, {"990001-1"}},
        {"closing vouchers", [](SearchCriteria& c) { c.kind = VoucherKind::Seiri; }, {"990001-1"}},
        {"open vouchers", [](SearchCriteria& c) { c.kind = VoucherKind::Mikessai; }, {"20004-1"}},
        {"internal transactions", [](SearchCriteria& c) { c.kind = VoucherKind::Naitori; }, {"20004-1"}},
        {"description with a quote", [](SearchCriteria& c) { c.description = "O'Neil"; }, {"30001-1"}},
        {"per cent sign matched literally", [](SearchCriteria& c) { c.description = "0%"; }, {"20004-1", "30001-1"}},
        {"underscore matched literally", [](SearchCriteria& c) { c.description = "_"; }, {}},
        {"second description", [](SearchCriteria& c) { c.description = "未払"; }, {"20004-1", "30002-2"}},
        {"period of May", [](SearchCriteria& c) { c.from = QDate(2024, 5, 1); c.to = QDate(2024, 5, 31); },
         {"20003-1", "30001-1", "30002-1", "30002-2"}},
        {"account and department and amount",
         [](SearchCriteria& c) { c.creditCode = "11100"; c.dept = 3; c.lowerAmount = "1"; }, {"30002-1"}},
    };
    for (const ConditionCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a fresh year() criteria, so one case's changes never reach the
        // next.
        SearchCriteria c = year();
        k.set(c);
        JournalSearch s(aaa, www);
        const SearchTotals t = s.run(c);
        EXPECT_EQ(found(), k.expected);
        // The count is of lines: department 3 gives 3 for its two vouchers.
        EXPECT_EQ(t.count, k.expected.size());
    }
}

TEST_F(JournalSearchTest, ConditionRefusesWhatIsNotANumberOrADate)
{
    SearchCriteria c = year();
    c.lowerAmount = "1000'; DROP TABLE denpyou1; --";
    // searchCondition checks the text before any query is built. An amount carrying SQL text is
    // refused with kMsgBadAmountRange, and an empty end date with kMsgBadPeriod.
    EXPECT_EQ(searchCondition(c).error, kMsgBadAmountRange);
    c = year();
    c.to = QDate();
    EXPECT_EQ(searchCondition(c).error, kMsgBadPeriod);
    JournalSearch s(aaa, www);
    s.run(year());
    // c still has the empty end date from above, so this run is refused for both the period and
    // the amount. Either way it throws db::DbError, and found() must still show the run before it.
    c.upperAmount = "x";
    EXPECT_THROW(s.run(c), db::DbError);
    EXPECT_EQ(found(), kAll) << "a refused search keeps the previous result";
}

TEST_F(JournalSearchTest, ResultRowsCarryNamesAndSums)
{
    // The name stored with a full-width space before it and spaces after it must come out as 現金,
    // with that padding trimmed.
    aaa.exec("UPDATE kamoku SET 科目名 = '　現金  ' WHERE code = '11100'");
    JournalSearch s(aaa, www);
    SearchCriteria c = year();
    c.dept = 2;
    const SearchTotals t = s.run(c);
    EXPECT_EQ(t.count, 4);
    // Department 2 has four lines, and each side sums to 458,000 yen. chkmdy is 0 on every line no
    // correction has touched.
    EXPECT_EQ(t.debit, Currency::fromYen(458000));
    EXPECT_EQ(t.credit, Currency::fromYen(458000));
    EXPECT_EQ(rows(www, "SELECT Lkamokumei, Rkamokumei, RHkamokumei, tekiyou2, chkmdy FROM wdenpyo WHERE SNo IN (20001, 20002) "
                        "ORDER BY SNo"),
              QStringList({"現金|授業料|-|-|0", "教員給与|普通預金|みずほ銀行|４月分|0"}));
}

TEST_F(JournalSearchTest, CorrectionOfASimpleLine)
{
    JournalSearch s(aaa, www);
    s.run(year());
    // No correction is pending straight after a run. setField makes one pending and sets the row's
    // chkmdy to 1, and a successful confirm clears it again.
    EXPECT_FALSE(s.pending());
    // A line of the compound voucher refuses every change.
    EXPECT_TRUE(s.row(30002, 1).compound());
    EXPECT_FALSE(s.setField(30002, 1, "Lkingaku", "12000"));
    EXPECT_FALSE(s.setField(30002, 2, "tekiyou1", "x"));
    // The credit amount follows the debit.
    ASSERT_TRUE(s.setField(20001, 1, "Lkingaku", "12,000"));
    EXPECT_TRUE(s.pending());
    EXPECT_EQ(rows(www, "SELECT Lkingaku, Rkingaku, chkmdy FROM wdenpyo WHERE SNo = 20001"), QStringList{"12000|12000|1"});
    EXPECT_FALSE(s.setField(20001, 1, "Rkingaku", "1")) << "the credit amount is read-only";
    // The category column LflgS is also refused.
    EXPECT_FALSE(s.setField(20001, 1, "LflgS", "61"));
    EXPECT_TRUE(s.confirm().written());
    EXPECT_FALSE(s.pending());
    EXPECT_EQ(journaltest::storedRows(aaa, 20001), QStringList{"1|11100|-|12000|41100|-|12000|授業料４月|-|2|-|-"});
    // A second correction of the same line is measured against what was written.
    ASSERT_TRUE(s.setField(20001, 1, "tekiyou1", "授業料５月"));
    EXPECT_TRUE(s.confirm().written());
    EXPECT_EQ(journaltest::storedRows(aaa, 20001), QStringList{"1|11100|-|12000|41100|-|12000|授業料５月|-|2|-|-"});
}

TEST_F(JournalSearchTest, UnknownCodeOnEnterCancelsTheRowsChange)
{
    JournalSearch s(aaa, www);
    s.run(year());
    // lookupName is what Enter runs on a code. A known code fills in its name, as 41200 gives 入学金.
    // An unknown one undoes the whole row's change, including the earlier description and Rcode
    // 41200, and chkmdy goes back to 0.
    ASSERT_TRUE(s.setField(20001, 1, "tekiyou1", "変更"));
    ASSERT_TRUE(s.setField(20001, 1, "Rcode", "41200"));
    EXPECT_TRUE(s.lookupName(20001, 1, "Rcode"));
    EXPECT_EQ(s.row(20001, 1).v.value("Rkamokumei").toString(), "入学金");
    ASSERT_TRUE(s.setField(20001, 1, "Lcode", "99999"));
    EXPECT_FALSE(s.lookupName(20001, 1, "Lcode"));
    EXPECT_EQ(rows(www, "SELECT Lcode, Lkamokumei, Rcode, Rkamokumei, tekiyou1, chkmdy FROM wdenpyo WHERE SNo = 20001"),
              QStringList{"11100|現金|41100|授業料|授業料４月|0"});
    // The same holds for a sub-account. 009 restores 001 and みずほ銀行, while 002 is accepted with
    // 地方銀行 and marks the row changed.
    ASSERT_TRUE(s.setField(20002, 1, "RHcode", "009"));
    EXPECT_FALSE(s.lookupName(20002, 1, "RHcode"));
    EXPECT_EQ(rows(www, "SELECT RHcode, RHkamokumei, chkmdy FROM wdenpyo WHERE SNo = 20002"), QStringList{"001|みずほ銀行|0"});
    ASSERT_TRUE(s.setField(20002, 1, "RHcode", "002"));
    EXPECT_TRUE(s.lookupName(20002, 1, "RHcode"));
    EXPECT_EQ(rows(www, "SELECT RHcode, RHkamokumei, chkmdy FROM wdenpyo WHERE SNo = 20002"), QStringList{"002|地方銀行|1"});
}

TEST_F(JournalSearchTest, ConfirmRefusesBadRowsAndLeavesStaleOnes)
{
    struct Case {
        const char* name;
        std::function<void(JournalSearch&)> change;
        QString message;
    };
    const std::vector<Case> cases = {
        {"unknown account", [](JournalSearch& s) { s.setField(20003, 1, "Lcode", "99999"); },
         kMsgBadSearchLine.arg(20003).arg(1)},
        {"heading account", [](JournalSearch& s) { s.setField(20003, 1, "Rcode", "10000"); },
         kMsgBadSearchLine.arg(20003).arg(1)},
        {"sub-account missing", [](JournalSearch& s) { s.setField(20003, 1, "LHcode", ""); },
         kMsgBadSearchLine.arg(20003).arg(1)},
        {"sub-account not under the account", [](JournalSearch& s) { s.setField(20003, 1, "LHcode", "009"); },
         kMsgBadSearchLine.arg(20003).arg(1)},
        {"department 0 without an apportioned side", [](JournalSearch& s) { s.setField(990001, 1, "Lcode", "51100"); },
         kMsgBadSearchLine.arg(990001).arg(1)},
        {"department 0 with two apportioned sides", [](JournalSearch& s) { s.setField(990001, 1, "Rcode", "52200"); },
         kMsgBadSearchLine.arg(990001).arg(1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        JournalSearch s(aaa, www);
        s.run(year());
        // The good 20001 change comes first. A refusal must still write nothing, so denpyou1 keeps
        // 50000, and the changes stay pending.
        ASSERT_TRUE(s.setField(20001, 1, "Lkingaku", "1"));  // a good row before the bad one
        k.change(s);
        const ConfirmResult r = s.confirm();
        EXPECT_EQ(r.outcome, ConfirmResult::Outcome::Refused);
        EXPECT_EQ(r.message, k.message);
        EXPECT_TRUE(s.pending());
        EXPECT_EQ(journaltest::storedRows(aaa, 20001), QStringList{"1|11100|-|50000|41100|-|50000|授業料４月|-|2|-|-"});
    }

    // Lines another connection changed (a column the result does not show, too) or deleted after
    // the search are not written; the other changes are, and the result is searched again.
    JournalSearch s(aaa, www);
    s.run(year());
    ASSERT_TRUE(s.setField(20001, 1, "Lkingaku", "12000"));
    ASSERT_TRUE(s.setField(20002, 1, "Lkingaku", "1"));
    ASSERT_TRUE(s.setField(20003, 1, "tekiyou1", "x"));
    {
        // The second connection lives in its own block, so it is destroyed before confirm runs.
        // Its update touches FlgX, which the result does not show, and its delete removes 20003.
        db::Database other;
        other.open(aaa.folder());
        other.exec("UPDATE denpyou1 SET FlgX = 3 WHERE SNo = 20002");
        other.exec("DELETE FROM denpyou1 WHERE SNo = 20003");
    }
    const ConfirmResult r = s.confirm();
    // otherClerksMessage takes the changed vouchers, then the deleted ones, then a closing text
    // that names both in 【】.
    EXPECT_EQ(r.outcome, ConfirmResult::Outcome::Conflict);
    EXPECT_EQ(r.message, otherClerksMessage({20002}, {20003}, kMsgEditNotWritten.arg("【20002】【20003】")));
    EXPECT_EQ(journaltest::storedRows(aaa, 20001), QStringList{"1|11100|-|12000|41100|-|12000|授業料４月|-|2|-|-"});
    // The 20002 line keeps its stored 300000 and the other connection's FlgX of 3, and 20003 stays
    // deleted, so only one row comes back.
    EXPECT_EQ(rows(aaa, "SELECT Lkingaku, FlgX FROM denpyou1 WHERE SNo IN (20002, 20003)"), QStringList{"300000|3"});
    EXPECT_FALSE(s.pending());
    QStringList now = kAll;
    now.removeAll("20003-1");
    // The search ran again after confirm, so the result is kAll without the deleted 20003 line.
    EXPECT_EQ(found(), now);
}
