// The voucher tools: the department move, the loader, the code mapper and the fraction check.
#include "ToolsFixture.h"

#include "journal/tools/Renumbering.h"
#include "journal/tools/ToolError.h"
#include "journal/tools/VoucherTools.h"

#include <QDir>

using namespace pel;
using namespace pel::journal;
using namespace toolstest;

namespace {

// Named after the department-move screen. It adds nothing to ToolsTest.
class Tdenpyo_Bhenkou : public ToolsTest {};

TEST_F(Tdenpyo_Bhenkou, MovesTheRangeAndRenumbers)
{
    // A source of nullopt moves every voucher in the range, whatever its department. Otherwise
    // only that department's vouchers move.
    struct Case {
        const char* name;
        std::optional<int> source;
        int mode;
        QStringList expected;  // SNo|Sub_No|hizuke|FlgT
    };
    const Case cases[] = {
        {"one series: only the source department's vouchers of the range", 2, 0,
         {"1|1|2024-04-01|3", "2|1|2024-04-02|1", "3|1|2024-04-03|3", "4|1|2024-04-04|1"}},
        {"per department: every voucher of the range", std::nullopt, 1,
         {"10001|1|2024-04-04|1", "30001|1|2024-04-01|3", "30002|1|2024-04-02|3", "30003|1|2024-04-03|3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aaa.exec("DELETE FROM denpyou1");
        add({{1, 1, "2024-04-01", "51100", "11100", "1", "", 2}, {2, 1, "2024-04-02", "51100", "11100", "1", "", 1},
             {3, 1, "2024-04-03", "51100", "11100", "1", "", 2}, {4, 1, "2024-04-04", "51100", "11100", "1", "", 1}});
        if (c.mode == 1) aaa.exec("UPDATE denpyou1 SET FlgT = 2 WHERE SNo = 2");
        // The arguments are the range 1 to 3, the optional source, the target department 3 and the
        // numbering mode.
        moveDepartment(aaa, 1, 3, c.source, 3, c.mode);
        EXPECT_EQ(keys(), c.expected);
        EXPECT_EQ(headNumberingMode(aaa), c.mode);
    }
    EXPECT_TRUE(isInputDepartment(aaa, 2));
    EXPECT_FALSE(isInputDepartment(aaa, 4));
    EXPECT_FALSE(isInputDepartment(aaa, 0));
}

// Opens a second set of databases under "src" to read vouchers from. Only src receives lines.
class Tdenpyo_Load : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        openFolders(tmp.sub("src", true), src, srcW, srcH);
    }
    // Loads May 2024 in the given numbering mode, with at most maxGyou lines per voucher (20
    // unless given).
    LoadResult load(int headPM1, int maxGyou = 20)
    {
        return loadVouchers(aaa, src.folder(), QDate(2024, 5, 1), QDate(2024, 5, 31), headPM1, maxGyou, "Pelmora");
    }
    db::Database src, srcW, srcH;
};

TEST_F(Tdenpyo_Load, AppendsThePeriodWithNewNumbers)
{
    addLines(src, {{7, 1, "2024-05-02", "51100", "11100", "100", "a", 2}, {7, 3, "2024-05-02", "52100", "11100", "200", "b", 2},
                   {7, 4, "2024-05-02", "53100", "11100", "300", "c", 2}, {8, 1, "2024-05-03", "51100", "11100", "400", "d", 0},
                   {9, 1, "2024-04-30", "51100", "11100", "500", "outside", 2}, {10, 1, "2024-05-04", "51100", "11100", "600", "e", 7}});
    add({{12, 1, "2024-04-10", "51100", "11100", "1", "", 2}});

    // One series: after this year's highest number, lines 1, 3, 4 closed up; twice is twice.
    LoadResult r = load(0);
    EXPECT_EQ(r.lines, 5);
    EXPECT_EQ(r.skipped, 0);
    EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, tekiyou1, FlgT FROM denpyou1 WHERE SNo > 12 ORDER BY SNo, Sub_No"),
              (QStringList{"13|1|a|2", "13|2|b|2", "13|3|c|2", "14|1|d|0", "15|1|e|7"}));
    // A second load appends the same five lines again. That gives 1 + 5 + 5 = 11 lines, and the
    // numbers go on to 16, 17 and 18.
    load(0);
    EXPECT_EQ(rows(aaa, "SELECT COUNT(*), MAX(SNo) FROM denpyou1"), QStringList{"11|18"});

    // Per department: after the department's last number moved into its block (12 → 20013), and
    // from 990001 for department 0; department 7 does not exist this year.
    aaa.exec("DELETE FROM denpyou1 WHERE SNo > 12");
    // In mode 1, voucher 10 (department 7) is skipped. The existing voucher 12 of department 2
    // moves to 20000 + 12 = 20012, so voucher 7 follows as 20013, and voucher 8 (department 0)
    // starts its block at 990001.
    r = load(1);
    EXPECT_EQ(r.lines, 4);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, tekiyou1 FROM denpyou1 WHERE SNo > 12 ORDER BY SNo, Sub_No"),
              (QStringList{"20013|1|a", "20013|2|b", "20013|3|c", "990001|1|d"}));
    // The message reports the four lines read, and, because one line was skipped, a third line
    // with the skipped count.
    EXPECT_EQ(loadMessage(r), "4件の仕訳の読み込みが完了しました。\n二度読み込みをすると、重複読込になりますのでご注意ください。\n"
                              "部門がないため読み込まなかった仕訳：1件");

    // A voucher longer than MaxGyou continues on the next number.
    aaa.exec("DELETE FROM denpyou1 WHERE SNo > 12");
    // With at most two lines per voucher, voucher 7's third line c moves to 14. That pushes d and
    // e to 15 and 16.
    load(0, 2);
    EXPECT_EQ(rows(aaa, "SELECT SNo, Sub_No, tekiyou1 FROM denpyou1 WHERE SNo > 12 ORDER BY SNo, Sub_No"),
              (QStringList{"13|1|a", "13|2|b", "14|1|c", "15|1|d", "16|1|e"}));
}

TEST_F(Tdenpyo_Load, RefusesAWrongSource)
{
    addLines(src, {{7, 1, "2024-05-02", "51100", "11100", "100", "a", 2}});
    const QString empty = tmp.sub("empty", true);
    const QString other = tmp.sub("other", true);
    {
        db::Database o;
        o.open(other);
        o.exec("CREATE TABLE denpyou1 (SNo INTEGER, Sub_No INTEGER, hizuke DATE)");
    }
    const QString stamped = tmp.sub("stamped", true);
    {
        db::Database s, w, h;
        openFolders(stamped, s, w, h);
        s.exec("UPDATE head SET PassWord = 'Other'");
    }
    const QStringList before = dump(aaa);
    // Each of the five folders must be refused with the same message and leave the journal
    // untouched. The folders are the journal's own, an empty one, one with a bare denpyou1 table,
    // one whose head carries another PassWord value, and the empty path.
    for (const QString& folder : {aaa.folder(), empty, other, stamped + "/data", QString()}) {
        SCOPED_TRACE(folder.toStdString());
        try {
            loadVouchers(aaa, folder, QDate(2024, 5, 1), QDate(2024, 5, 31), 0, 20, "Pelmora");
            ADD_FAILURE() << "not refused";
        } catch (const ToolError& e) {
            EXPECT_EQ(e.message(), kMsgBadSource);
        }
        EXPECT_EQ(dump(aaa), before);
    }
}

TEST_F(Tdenpyo_Load, LoadInterrupted)
{
    addLines(src, {{7, 1, "2024-05-02", "51100", "11100", "100", "a", 2}, {7, 2, "2024-05-02", "52100", "11100", "200", "b", 2},
                   {8, 1, "2024-05-03", "51100", "11100", "400", "d", 2}});
    add({{1, 1, "2024-04-10", "51100", "11100", "1", "", 2}});
    // The trigger aborts the insert of line d after the lines of voucher 7 were already written in
    // the same run. The unchanged dump shows the whole load is undone.
    aaa.exec("CREATE TRIGGER fail BEFORE INSERT ON denpyou1 WHEN NEW.tekiyou1 = 'd' BEGIN SELECT RAISE(ABORT, 'x'); END");
    const QStringList before = dump(aaa);
    EXPECT_THROW(load(0), db::DbError);
    EXPECT_EQ(dump(aaa), before);
}

TEST_F(Tdenpyo_Load, OptionsKeptInRegist)
{
    // Nothing is stored before the first write. A second write replaces the first instead of
    // adding to it.
    EXPECT_FALSE(readLoadOptions(hm).has_value());
    writeLoadOptions(hm, {"/media/usb/2024", QDate(2024, 5, 1), QDate(2024, 5, 31)});
    writeLoadOptions(hm, {"/media/usb/2025", QDate(2024, 6, 1), QDate(2024, 6, 30)});
    const auto o = readLoadOptions(hm);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->folder, "/media/usb/2025");
    EXPECT_EQ(o->from, QDate(2024, 6, 1));
    EXPECT_EQ(o->to, QDate(2024, 6, 30));
}

class TdenpyoReNo : public ToolsTest {};

TEST_F(TdenpyoReNo, MapsOnceAndRefusesUnknownCodes)
{
    add({{1, 1, "2024-04-01", "51100", "52100", "1", "", 2}, {2, 1, "2024-04-01", "11100", "51100", "1", "", 2}});
    aaa.exec("UPDATE denpyou1 SET LHcode = '001'");
    prepareCodeMap(www);
    www.exec("INSERT INTO \"Conv$$\" (OldCode, NewCode) VALUES ('51100', '52100'), ('52100', '52200')");
    // Each code is mapped once, from its original value. Voucher 1's 51100 becomes 52100 and does
    // not go on to 52200, while its 52100 becomes 52200. Voucher 2's right code 51100 becomes
    // 52100. Both lines change, the call returns 2, and the LHcode values stay as they were.
    EXPECT_EQ(mapAccountCodes(aaa, www), 2);
    EXPECT_EQ(rows(aaa, "SELECT Lcode, Rcode, LHcode FROM denpyou1 ORDER BY SNo"),
              (QStringList{"52100|52200|001", "11100|52100|001"}));

    // Preparing the map again empties Conv$$.
    prepareCodeMap(www);
    EXPECT_EQ(www.rowCount(kConvTable), 0);
    // 10200 is not an account, so the whole mapping is refused before any line changes.
    www.exec("INSERT INTO \"Conv$$\" (OldCode, NewCode) VALUES ('11100', '10200')");
    const QStringList before = dump(aaa);
    try {
        mapAccountCodes(aaa, www);
        ADD_FAILURE() << "not refused";
    } catch (const ToolError& e) {
        EXPECT_EQ(e.message(), "変更後の科目コード【10200】は勘定科目にありませんので、変換できません。");
    }
    EXPECT_EQ(dump(aaa), before);
}

class TkingakuCH : public ToolsTest {};

TEST_F(TkingakuCH, ListsFractionsDebitFirst)
{
    add({{15, 1, "2024-04-02", "51100", "11100", "1000", "", 2}, {15, 2, "2024-04-02", "51100", "11100", "1000.5", "", 2},
         {3, 1, "2024-04-01", "51100", "11100", "-0.25", "", 2}, {4, 1, "2024-04-03", "51100", "11100", "", "", 2}});
    aaa.exec("UPDATE denpyou1 SET Rkingaku = 7 WHERE SNo = 3");
    EXPECT_EQ(fractionFindings(aaa), (QStringList{"3-1", "15-2", "15-2"}));
}

}  // namespace
