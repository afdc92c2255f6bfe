// 仕訳の点検: lines whose codes no longer fit the work chart, and tax categories of accounts
// without a default class cleared.
#include "ListFixture.h"

#include "journal/JournalSearch.h"

using namespace pel;
using namespace pel::journal;
using listtest::ListTest;

// Each case inserts one journal line, voucher 20009, and reads back what the check lists in the
// work folder's WTBL10.
class JournalCheck : public ListTest {
protected:
    // An empty sub-account code is bound as NULL rather than as an empty string. The default lflgS
    // is an invalid QVariant, which binds as NULL, so the line has no category unless one is
    // passed.
    void addLine(const QString& l, const QString& lh, const QString& r, const QString& rh, const QVariant& lflgS = {})
    {
        aaa.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, LHcode, Lkingaku, Rcode, RHcode, Rkingaku, LflgS, FlgT) "
                 "VALUES (20009, 1, '2024-07-01', ?, ?, 100, ?, ?, 100, ?, 2)",
                 {l, lh.isEmpty() ? QVariant() : QVariant(lh), r, rh.isEmpty() ? QVariant() : QVariant(rh), lflgS});
    }
    QStringList listed()
    {
        return rows(www, "SELECT BumonCD, denpyoNo, denpyoSub, LkamokuCD, LHkamokuCD, RkamokuCD, RHkamokuCD, hizuke, Memo "
                         "FROM WTBL10 ORDER BY SNo");
    }
};

TEST_F(JournalCheck, ListsLinesThatDoNotFitTheChart)
{
    struct Case {
        const char* name;
        QString chart;  // run on the work chart first
        QString l, lh, r, rh;
        QStringList expected;
    };
    // The two 41000 cases differ only in FlgH: 30 is listed with 不正な科目コード2 and 60 is not. In "both
    // sides", one line yields two listed rows.
    const std::vector<Case> cases = {
        {"balance-sheet kind with class 30", "INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgH) VALUES ('41000', 'x', 0, 2, 30)",
         "41000", "", "11100", "", {"2|20009|1|41000(?\?)|-|-|-|2024-07-01|不正な科目コード2"}},
        {"balance-sheet kind with class 60", "INSERT INTO kamoku (code, 科目名, FlgA, FlgB, FlgH) VALUES ('41000', 'x', 0, 2, 60)",
         "41000", "", "11100", "", {}},
        {"heading account", "", "10000", "", "11100", "", {"2|20009|1|10000(?\?)|-|-|-|2024-07-01|不正な科目コード2"}},
        {"account not in the chart", "", "11100", "", "99999", "",
         {"2|20009|1|-|-|99999(?\?)|-|2024-07-01|不正な科目コード1"}},
        {"sub-account missing", "", "11200", "", "11100", "", {"2|20009|1|11200|???|-|-|2024-07-01|補助科目がない"}},
        {"sub-account unknown", "", "11100", "", "11200", "009",
         {"2|20009|1|-|-|11200|009|2024-07-01|補助科目が不正です"}},
        {"both sides", "", "99999", "", "11300", "", {"2|20009|1|99999(?\?)|-|-|-|2024-07-01|不正な科目コード1",
                                                      "2|20009|1|-|-|11300|???|2024-07-01|補助科目がない"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both deletes return the folders to the fixture state. Without the second, the 41000
        // account added by the first two cases would still be there for the cases after them.
        aaa.exec("DELETE FROM denpyou1 WHERE SNo = 20009");
        www.exec("DELETE FROM kamoku WHERE code = '41000'");
        if (!k.chart.isEmpty()) www.exec(k.chart);
        addLine(k.l, k.lh, k.r, k.rh);
        // False means the folder is not locked. The locked test shows that true lists the lines
        // but changes nothing.
        const CheckOutcome out = checkJournal(aaa, www, false);
        EXPECT_EQ(listed(), k.expected);
        // The count is of listed rows, not of lines, so "both sides" expects 2 from its one line.
        EXPECT_EQ(out.listed, k.expected.size());
    }
}

TEST_F(JournalCheck, ClearsCategoriesOfAccountsWithoutADefaultClass)
{
    // 51100 has no default class: its category goes; 52200 has one (30002-1 keeps its 1).
    addLine("51100", "", "11100", "", 1);
    // The check lists nothing, because 51100 and 11100 fit the chart, but it clears one category:
    // the LflgS of 51100's line.
    const CheckOutcome out = checkJournal(aaa, www, false);
    EXPECT_EQ(out.listed, 0);
    EXPECT_EQ(out.cleared, 1);
    // The query always includes 20009, so its cleared LflgS appears as a row with no category.
    // 30002 keeps the category 1 it already had.
    EXPECT_EQ(rows(aaa, "SELECT SNo, LflgS FROM denpyou1 WHERE LflgS IS NOT NULL OR SNo = 20009 ORDER BY SNo"),
              QStringList({"20009|-", "30002|1"}));
}

TEST_F(JournalCheck, LockedFolderListsAndChangesNothing)
{
    addLine("51100", "", "99999", "", 1);
    const QStringList before = rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No");
    // With the folder locked, the line is still listed. The snapshot of every column of denpyou1
    // taken beforehand must match afterwards.
    const CheckOutcome out = checkJournal(aaa, www, true);
    EXPECT_EQ(out.cleared, 0);
    EXPECT_EQ(listed(), QStringList{"2|20009|1|-|-|99999(?\?)|-|2024-07-01|不正な科目コード1"});
    EXPECT_EQ(rows(aaa, "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No"), before);
}

TEST_F(JournalCheck, CleanJournalListsNothing)
{
    checkJournal(aaa, www, false);
    addLine("99999", "", "11100", "");
    // This second run lists the 99999 line. After that line is deleted, the third run must leave
    // WTBL10 empty, so a later run replaces what an earlier one listed.
    checkJournal(aaa, www, false);
    aaa.exec("DELETE FROM denpyou1 WHERE SNo = 20009");
    const CheckOutcome out = checkJournal(aaa, www, false);
    EXPECT_EQ(out.listed, 0);
    EXPECT_EQ(listed(), QStringList());
}
