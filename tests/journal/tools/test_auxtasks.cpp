// The bulk tasks of 補助作業: range delete, the rebuild of the learning lists, the tax-category
// bulk set and change, the removal of sub-account codes, and what a locked year allows.
#include "ToolsFixture.h"

#include "core/startup/DataLock.h"
#include "journal/tools/AuxTasks.h"
#include "journal/tools/Renumbering.h"
#include "journal/tools/VoucherTools.h"

using namespace pel;
using namespace pel::journal;
using namespace toolstest;

namespace {

// The fixture adds nothing: each test gets ToolsTest's fresh data, work and program folders.
class TInput_Work2Tasks : public ToolsTest {};

TEST_F(TInput_Work2Tasks, DeleteRangeOfEveryDepartment)
{
    add({{1, 1, "2024-04-01", "51100", "11100", "1", "", 1}, {2, 1, "2024-04-01", "51100", "11100", "1", "", 2},
         {3, 1, "2024-04-01", "51100", "11100", "1", "", 3}, {3, 2, "2024-04-01", "51100", "11100", "1", "", 3},
         {4, 1, "2024-04-01", "51100", "11100", "1", "", 1}});
    // The range is inclusive at both ends and takes every department, and the result counts lines,
    // not vouchers: voucher 2's one line plus voucher 3's two gives 3, leaving vouchers 1 and 4.
    EXPECT_EQ(deleteVoucherRange(aaa, 2, 3), 3);
    EXPECT_EQ(rows(aaa, "SELECT DISTINCT SNo FROM denpyou1 ORDER BY SNo"), (QStringList{"1", "4"}));
    // wholeNumber trims blanks and gives no value for empty text or for a fraction such as "1.5".
    EXPECT_EQ(wholeNumber(" 12 "), 12);
    EXPECT_FALSE(wholeNumber("").has_value());
    EXPECT_FALSE(wholeNumber("1.5").has_value());
}

TEST_F(TInput_Work2Tasks, RebuildLearningLists)
{
    // Two debit accounts share a credit account and a description; a cut description; an empty
    // description; a line without a credit code; stale rows that must go.
    www.exec("INSERT INTO WKTBL0 (renNo, code1) VALUES (1, '99999')");
    // The 99999 rows in WKTBL0 and TEKIYOU are there only to be gone afterwards: no expected list
    // below holds 99999, so the rebuild replaces the lists rather than adding to them.
    www.exec("INSERT INTO TEKIYOU (code1, code2, RenNo, 摘要名) VALUES ('99999', '11100', 1, 'old')");
    add({{1, 1, "2024-04-01", "51100", "11100", "1", "水道代／６月分", 2},
         {1, 2, "2024-04-01", "52100", "11100", "1", "水道代／７月分", 3},
         {2, 1, "2024-04-02", "51100", "11100", "1", "水道代／８月分", 1},
         {2, 2, "2024-04-02", "51100", "21100", "1", "", 1},
         {3, 1, "2024-04-02", "52100", "", "1", "文具", 1}});
    rebuildLearningLists(aaa, www);
    // Each distinct debit account is numbered from 1: 51100 gets renNo 1 and 52100 renNo 2.
    EXPECT_EQ(rows(www, "SELECT renNo, code1 FROM WKTBL0 ORDER BY renNo"), (QStringList{"1|51100", "2|52100"}));
    // Per debit account, the credit accounts it was used with are numbered from 1; the line
    // without a credit code gives 52100 an entry whose code2 is empty text, shown as nothing
    // rather than as "-".
    EXPECT_EQ(rows(www, "SELECT code1, renNo, code2 FROM WKTBL1 ORDER BY code1, renNo"),
              (QStringList{"51100|1|11100", "51100|2|21100", "52100|1|11100", "52100|2|"}));
    // The description is kept up to the full-width slash, so "水道代／６月分" and "水道代／８月分" both become
    // "水道代／" and merge into one row for 51100 and 11100. BMNFlg holds a line's FlgT, and for that
    // pair it is 2, the first line's, not voucher 2's 1. The line with an empty description still
    // gives a row, with an empty name.
    EXPECT_EQ(rows(www, "SELECT code1, code2, RenNo, 摘要名, BMNFlg FROM TEKIYOU ORDER BY code1, code2, RenNo"),
              (QStringList{"51100|11100|1|水道代／|2", "51100|21100|1||1", "52100||1|文具|1", "52100|11100|1|水道代／|3"}));
}

TEST_F(TInput_Work2Tasks, RebuildKeepsFirstFortyDebitAccountsAndTheLatestNew)
{
    db::Transaction tx(aaa);
    // Forty-three vouchers, each with its own debit account 60001 to 60043 and the same credit
    // account.
    for (int i = 1; i <= 43; ++i)
        aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode) VALUES (?, 1, '2024-04-01', ?, '11100')",
                 {i, QString::number(60000 + i)});
    tx.commit();
    rebuildLearningLists(aaa, www);
    const QStringList list = rows(www, "SELECT code1 FROM WKTBL0 ORDER BY renNo");
    // Forty-one entries: the first forty accounts, 60001 to 60040, then only 60043; 60041 and
    // 60042 are not kept.
    ASSERT_EQ(list.size(), 41);
    EXPECT_EQ(list[39], "60040");
    EXPECT_EQ(list[40], "60043");
}

TEST_F(TInput_Work2Tasks, BulkSetTaxFromAccounts)
{
    // Cash is a fund account; 52100 and 52200 carry category 1, 41100 category 0.
    aaa.exec("UPDATE kamoku SET FlgG = 1 WHERE code = '11100'");
    struct Case {
        const char* name;
        BulkTax how;
        int lo, hi;
        QStringList expected;  // SNo|LflgS|RflgS
    };
    // Each expected row is SNo|LflgS|RflgS with NULL as "-". Every line starts at 9 on both sides,
    // so a 9 left over marks a side the task did not touch.
    const Case cases[] = {
        {"set 1 … 1", BulkTax::Set, 1, 1, {"1|1|-", "2|-|-", "3|1|9", "4|-|9", "5|9|9"}},
        {"set 0 … 0", BulkTax::Set, 0, 0, {"1|9|-", "2|-|-", "3|9|9", "4|-|0", "5|9|9"}},
        {"clear 1 … 1", BulkTax::Clear, 1, 1, {"1|-|-", "2|-|-", "3|-|9", "4|-|9", "5|9|9"}},
        {"clear all", BulkTax::ClearAll, 0, 0, {"1|-|-", "2|-|-", "3|-|-", "4|-|-", "5|9|9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec("DELETE FROM denpyou1");
        add({{1, 1, "2024-04-10", "52100", "11100", "500", "", 2},     // expense paid in cash
             {2, 1, "2024-04-10", "51100", "21100", "500", "", 2},     // neither side faces a fund account
             {3, 1, "2024-04-10", "52200", "21100", "", "", 2},        // unequal: own accounts decide
             {4, 1, "2024-04-10", "11100", "41100", "800", "", 2},     // income into cash
             {5, 1, "2025-04-10", "52100", "11100", "500", "", 2}});   // outside the period
        aaa.exec("UPDATE denpyou1 SET LflgS = 9, RflgS = 9");
        // Voucher 3's empty amount stored NULL on both sides; a credit of 300 now makes its sides
        // unequal.
        aaa.exec("UPDATE denpyou1 SET Rkingaku = 300 WHERE SNo = 3");
        // The period ends on 2025-03-31, so voucher 5, dated 2025-04-10, stays 5|9|9 in every
        // case.
        bulkSetTax(aaa, QDate(2024, 4, 1), QDate(2025, 3, 31), c.lo, c.hi, c.how);
        // Tracing "set 1 … 1": voucher 1's debit 52100 carries category 1 and becomes 1, while its
        // cash side is cleared; voucher 2 faces no fund account and is cleared on both sides;
        // voucher 3 is unequal, so its own accounts decide: 52200 gives 1 and 21100 stays 9;
        // voucher 4's cash side is cleared and 41100, category 0, lies outside 1 … 1, so it stays
        // 9.
        EXPECT_EQ(rows(aaa, "SELECT SNo, LflgS, RflgS FROM denpyou1 ORDER BY SNo"), c.expected);
    }
}

TEST_F(TInput_Work2Tasks, BulkChangeAndSubCodeRemoval)
{
    add({{1, 1, "2024-04-10", "11200", "11300", "500", "", 2}, {2, 1, "2024-04-10", "52100", "11200", "500", "", 2}});
    // Both lines get sub-codes and flags, so the later steps have something to change on each
    // side.
    aaa.exec("UPDATE denpyou1 SET LHcode = '001', RHcode = '002', LflgS = 1, RflgS = 3");
    // A change from 1 to 1 still counts both lines, since the count is the number of lines
    // matched; LflgS 1 matches on each of them.
    EXPECT_EQ(bulkChangeTax(aaa, 1, 1), 2);
    EXPECT_EQ(rows(aaa, "SELECT LflgS, RflgS FROM denpyou1 ORDER BY SNo"), (QStringList{"1|3", "1|3"}));
    // Only the credit flags equal 3, so 3 becomes 5 on both lines, and the debit flags stay 1.
    EXPECT_EQ(bulkChangeTax(aaa, 3, 5), 2);
    EXPECT_EQ(rows(aaa, "SELECT LflgS, RflgS FROM denpyou1 ORDER BY SNo"), (QStringList{"1|5", "1|5"}));

    // Only a side whose code is 11200 loses its sub-code: voucher 1's debit and voucher 2's
    // credit. The other sides keep 002 and 001.
    removeSubCodes(aaa, "11200");
    EXPECT_EQ(rows(aaa, "SELECT LHcode, RHcode FROM denpyou1 ORDER BY SNo"), (QStringList{"-|002", "001|-"}));
    // accountInfo reads the chart in the data folder; a code not in it gives no value.
    const auto info = accountInfo(aaa, "11200");
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->hasSubAccounts);
    EXPECT_EQ(info->name, "普通預金");
    EXPECT_FALSE(accountInfo(aaa, "99999").has_value());
}

TEST_F(TInput_Work2Tasks, LockedYearRefusesEveryDataFolderTask)
{
    add({{5, 1, "2024-04-03", "52100", "11100", "100.5", "a", 2}, {3, 1, "2024-04-05", "11200", "11300", "100", "b", 2}});
    // The data folder is locked by a Regist row, a written lock date and the guard turned on. Each
    // task below must then throw DbError with the lock message.
    hm.exec("INSERT INTO Regist (ID) VALUES (1)");
    core::writeLock(aaa, QDate(2025, 5, 31));
    core::applyLockGuard(aaa, true);
    // The dump taken here is the standard each refused task is checked against.
    const QStringList before = dump(aaa);
    const std::vector<std::pair<const char*, std::function<void()>>> tasks = {
        {"delete", [&] { deleteVoucherRange(aaa, 1, 9); }},
        {"renumber", [&] { renumberVouchers(aaa, 1); }},
        {"bulk set", [&] { bulkSetTax(aaa, QDate(2024, 4, 1), QDate(2025, 3, 31), 0, 9, BulkTax::ClearAll); }},
        {"bulk change", [&] { bulkChangeTax(aaa, 0, 1); }},
        {"sub codes", [&] { removeSubCodes(aaa, "11200"); }},
        {"move", [&] { moveDepartment(aaa, 1, 9, std::nullopt, 3, 1); }},
    };
    // Reaching ADD_FAILURE means the task returned without throwing. The dump check after the
    // catch shows that a refused task changed no line either.
    for (const auto& [name, run] : tasks) {
        SCOPED_TRACE(name);
        try {
            run();
            ADD_FAILURE() << "not refused";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().startsWith("このデータはロックされていますので、変更できません。")) << e.message().toStdString();
        }
        EXPECT_EQ(dump(aaa), before);
    }
    // The rebuild writes only the work folder.
    rebuildLearningLists(aaa, www);
    // 11200 comes before 52100 because its voucher 3 sorts before voucher 5, although it was added
    // second.
    EXPECT_EQ(rows(www, "SELECT code1 FROM WKTBL0 ORDER BY renNo"), (QStringList{"11200", "52100"}));
}

}  // namespace
