// The trial balance's checks over the work tables: the totals check (carry-forward lines and the
// two fund sides), the lines blanked at opening, the tabs' zero filter and the check list.
#include "books/TrialBalance.h"

#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace pel::books;
using pel::db::Currency;
using pel::db::Database;

namespace {

// Each test gets an empty kamoku and kamoku2 in its own temporary folder, so rows never carry over
// between tests; the helpers below fill them.
class WorkTables : public ::testing::Test {
public:
    void SetUp() override
    {
        www.open(tmp.path());
        for (const char* t : {"kamoku", "kamoku2"})
            www.createTable(pel::schema::table(pel::schema::Folder::Work, QString::fromLatin1(t)));
    }
    // The trailing amounts bind in the order 借方, 貸方, 前残高, 予算; an argument left as {} stays empty.
    // 差異 is set to 7 on every row, so a test can tell whether a shown query blanked it.
    void account(const QString& code, const QString& name, int a, int b, int c, QVariant g, QVariant zan,
                 QVariant kari = {}, QVariant kashi = {}, QVariant mae = {}, QVariant yosan = {})
    {
        www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgG, \"残高合計\", "
                                "\"借方\", \"貸方\", \"前残高\", \"予算\", \"差異\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {code, name, a, b, c, g, zan, kari, kashi, mae, yosan, 7});
    }
    // FlgB is fixed at 2 and the name is built from the serial, e.g. sno 3 gives 資金3; a goes to
    // FlgA and c to FlgC.
    void fundLine(int sno, const QString& code, int a, int c, QVariant zan, QVariant kari = {}, QVariant kashi = {})
    {
        www.exec(QStringLiteral("INSERT INTO kamoku2 (SNo, code, \"科目名\", FlgA, FlgB, FlgC, \"残高合計\", \"借方\", "
                                "\"貸方\") VALUES (?,?,?,?,2,?,?,?,?)"),
                 {sno, code, QStringLiteral("資金%1").arg(sno), a, c, zan, kari, kashi});
    }

protected:
    peltest::TempDir tmp;
    Database www;
};

}  // namespace

// Table-driven: each case names its situation and the exact messages CheckTotals must return, with
// an empty list meaning no complaint.
TEST_F(WorkTables, CheckTotals)
{
    struct Case {
        const char* name;
        std::function<void(WorkTables&)> fill;
        QStringList messages;
    };
    const Case cases[] = {
        {"all agree",
         [](WorkTables& w) {
             w.account("01100", "繰越 B/S", 3, 1, 1, 110, 1000);
             w.account("05900", "繰越 P/L", 3, 2, 1, 111, 1000);
             w.fundLine(1, "1000", 0, 0, 300);
             w.fundLine(2, "2000", 0, 1, 300);
         },
         {}},
        {"110 at 1,000 against 111 at 999",
         [](WorkTables& w) {
             w.account("01100", "繰越 B/S", 3, 1, 1, 110, 1000);
             w.account("05900", "繰越 P/L", 3, 2, 1, 111, 999);
         },
         {kMsgBsPlDiffer}},
        {"receipts only: the payment side counts 0",
         [](WorkTables& w) {
             w.fundLine(1, "2000", 0, 1, 500);
             w.fundLine(2, "2100", 0, 1, 0);
         },
         {kMsgFundsDiffer}},
        {"the last 110 row in code order counts; totals above posting lines are left out",
         [](WorkTables& w) {
             w.account("01100", "繰越 B/S", 3, 1, 1, 110, 5);
             w.account("01200", "繰越 B/S 2", 3, 1, 1, 110, 40);
             w.account("05900", "繰越 P/L", 3, 2, 1, 111, 40);
             w.fundLine(1, "1000", 0, 0, 10);
             w.fundLine(2, "2000", 0, 1, 10);
             w.fundLine(3, "2900", 3, 1, 999);
         },
         {}},
        {"both differ", [](WorkTables& w) { w.account("01100", "繰越 B/S", 3, 1, 1, 110, 1); w.fundLine(1, "1000", 0, 0, 1); },
         {kMsgBsPlDiffer, kMsgFundsDiffer}},
    };
    // Both tables are emptied before each fill, so a case sees only its own rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        www.exec(QStringLiteral("DELETE FROM kamoku"));
        www.exec(QStringLiteral("DELETE FROM kamoku2"));
        c.fill(*this);
        EXPECT_EQ(CheckTotals(www).messages(), c.messages);
    }
    // The tables still hold the last case: one FlgC 0 fund line at 1. fundSums therefore gives 1
    // on the left and a default Currency on the right.
    Currency l, r;
    fundSums(www, l, r);
    EXPECT_EQ(l, Currency::fromYen(1));
    EXPECT_EQ(r, Currency());
}

TEST_F(WorkTables, OpeningBlanksCarriedLinesAndZeroFilterKeepsCarriedAmounts)
{
    // 現金 carries FlgG 130 and 前残高 50; the shown query must return its 前残高 and 差異 as null. 預金, with
    // no FlgG, keeps 500 and 7.
    account("01000", "現金", 0, 1, 0, 130, 100, {}, {}, 50);
    account("01010", "預金", 0, 1, 0, {}, 0, {}, {}, 500);
    account("01020", "空", 0, 1, 0, {}, 0, {}, {}, 0);
    // ORDER BY code makes rows[0] 01000 and rows[1] 01010.
    const auto rows = www.rows(onShownChart(www, QStringLiteral("SELECT \"前残高\", \"差異\" FROM kamoku ORDER BY code")));
    EXPECT_TRUE(rows[0][0].isNull());
    EXPECT_TRUE(rows[0][1].isNull());
    EXPECT_EQ(rows[1][0].toInt(), 500);
    EXPECT_EQ(rows[1][1].toInt(), 7);
    // Shown so; the work chart keeps the run's amounts for the other screens.
    EXPECT_EQ(www.scalar(QStringLiteral("SELECT \"前残高\" FROM kamoku WHERE code = '01000'")).toInt(), 50);

    // keepsRow keeps a row when either amount is nonzero. For tab 0 the second amount keeps 500,
    // and 0/0 is dropped. Tab 3 keeps a negative -1.
    struct Row { int tab; int zan; int second; bool kept; } filter[] = {
        {0, 0, 500, true}, {0, 0, 0, false}, {0, 10, 0, true}, {1, 0, 3, true}, {2, 0, 0, false}, {3, -1, 0, true}};
    for (const auto& f : filter)
        EXPECT_EQ(keepsRow(f.tab, Currency::fromYen(f.zan), Currency::fromYen(f.second)), f.kept) << f.tab;
    // The second column tested depends on the tab: 前残高 for tab 0, 予算 for tab 2.
    EXPECT_EQ(zeroFilter(0), QStringLiteral("[残高合計]<>0 or [前残高]<>0"));
    EXPECT_EQ(zeroFilter(2), QStringLiteral("[残高合計]<>0 or [予算]<>0"));
}

TEST_F(WorkTables, CheckListFindsFundLinesByCodeAndNamesUncheckableCodes)
{
    // Activity accounts; a fund line with the same side and code links to each posting account.
    account("04100", "学生生徒等納付金", 0, 2, 1, {}, 0, 0, 1000);
    account("04200", "手数料", 0, 2, 1, {}, 0, 0, 300);       // its fund line differs
    account("04900", "収入計", 3, 2, 1, {}, 0, 0, 1300);      // a total: amounts not compared
    account("05A00", "英字", 0, 2, 0, {}, 0, 10, 0);          // no number
    account("4100", "重複", 0, 2, 1, {}, 0, 0, 5);            // same number as 04100
    account("01000", "現金", 0, 1, 0, {}, 0, 10, 0);          // balance sheet: not listed
    fundLine(1, "04100", 0, 1, 0, 0, 1000);
    fundLine(2, "04200", 0, 1, 0, 0, 250);
    fundLine(3, "04200", 0, 0, 0, 99, 0);  // other side: not this account's line

    // 05A00 has no numeric code, and 4100 gives the same number as 04100, so both are reported in
    // code order, joined by "、" in the message.
    const CheckListResult r = buildCheckList(www);
    EXPECT_EQ(r.uncheckedCodes, (QStringList{"05A00", "4100"}));
    EXPECT_EQ(r.message(), QStringLiteral("点検できない科目コードがあります：05A00、4100"));

    // kin3 and kin6, the differences, are read without COALESCE, so a null there would read as 0
    // only through toInt.
    const auto rows = www.rows(QStringLiteral(
        "SELECT kamoku_ID, kamokumei, COALESCE(kin1,0), COALESCE(kin2,0), kin3, COALESCE(kin4,0), "
        "COALESCE(kin5,0), kin6 FROM WK05 ORDER BY kamoku_ID"));
    // 04200: credit 300 against its FlgC 1 fund line at 250 gives kin6 50. The FlgC 0 line at 99
    // is ignored. 04900 is listed with all zeros, while 01000, 05A00 and 4100 get no row.
    struct Want { int id; int k1, k2, k3, k4, k5, k6; } want[] = {
        {4100, 0, 0, 0, 1000, 1000, 0}, {4200, 0, 0, 0, 300, 250, 50}, {4900, 0, 0, 0, 0, 0, 0}};
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto& w = want[i];
        EXPECT_EQ(rows[i][0].toInt(), w.id);
        const int got[] = {rows[i][2].toInt(), rows[i][3].toInt(), rows[i][4].toInt(),
                           rows[i][5].toInt(), rows[i][6].toInt(), rows[i][7].toInt()};
        const int exp[] = {w.k1, w.k2, w.k3, w.k4, w.k5, w.k6};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(got[k], exp[k]) << "row " << w.id << " kin" << (k + 1);
    }
    // "差が０円は表示しない" keeps only the row that disagrees.
    EXPECT_EQ(www.scalar(QStringLiteral("SELECT COUNT(*) FROM WK05 WHERE %1").arg(kCheckListFilter)).toInt(), 1);

    // Built afresh each time.
    www.exec(QStringLiteral("UPDATE kamoku SET \"貸方\" = 250 WHERE code = '04200'"));
    // After 04200's credit becomes 250 it agrees with its fund line, and the filter finds no row.
    // WK05 is therefore rebuilt rather than appended to.
    EXPECT_EQ(buildCheckList(www).uncheckedCodes.size(), 2);
    EXPECT_EQ(www.scalar(QStringLiteral("SELECT COUNT(*) FROM WK05 WHERE %1").arg(kCheckListFilter)).toInt(), 0);
}

// The differences on both sides, each way round: kin3 = debit - fund debit, kin6 = credit - fund
// credit.
TEST_F(WorkTables, CheckListDifferencesOnBothSides)
{
    account("05100", "人件費", 0, 2, 0, {}, 0, 800, 0);
    account("05200", "教育研究経費", 0, 2, 0, {}, 0, 200, 0);
    account("04200", "手数料", 0, 2, 1, {}, 0, 0, 300);
    account("04300", "寄付金", 0, 2, 1, {}, 0, 0, 100);
    fundLine(1, "05100", 0, 0, 0, 500, 0);
    fundLine(2, "05200", 0, 0, 0, 450, 0);
    fundLine(3, "04200", 0, 1, 0, 0, 250);
    fundLine(4, "04300", 0, 1, 0, 0, 180);
    // Every code here is numeric and unique, so nothing is left unchecked.
    ASSERT_TRUE(buildCheckList(www).uncheckedCodes.isEmpty());

    // Worked: 5200 has debit 200 against fund 450, so kin3 = -250. 4300 has credit 100 against
    // fund 180, so kin6 = -80.
    struct Want { int id; int k1, k2, k3, k4, k5, k6; } const want[] = {
        {4200, 0, 0, 0, 300, 250, 50},
        {4300, 0, 0, 0, 100, 180, -80},
        {5100, 800, 500, 300, 0, 0, 0},
        {5200, 200, 450, -250, 0, 0, 0},
    };
    const auto rows = www.rows(QStringLiteral(
        "SELECT kamoku_ID, COALESCE(kin1,0), COALESCE(kin2,0), kin3, COALESCE(kin4,0), COALESCE(kin5,0), kin6 "
        "FROM WK05 ORDER BY kamoku_ID"));
    ASSERT_EQ(rows.size(), int(std::size(want)));
    for (size_t i = 0; i < std::size(want); ++i) {
        const auto& w = want[i];
        SCOPED_TRACE(w.id);
        const int exp[] = {w.id, w.k1, w.k2, w.k3, w.k4, w.k5, w.k6};
        // Column 0 is kamoku_ID, so exp starts with the id.
        for (int k = 0; k < 7; ++k) EXPECT_EQ(rows[i][k].toInt(), exp[k]) << "column " << k;
    }
}
