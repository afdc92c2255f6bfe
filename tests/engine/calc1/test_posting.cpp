// Posting the period and the prior-year column: the fixture year's figures, the line selection
// and side rules on a tiny chart, the fund-statement routes and the prior-year window.
#include "EngineYear.h"

#include "engine/CodeIndex.h"
#include "engine/FundRules.h"
#include "engine/Posting.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

using namespace enginetest;
using pel::db::Currency;
using pel::db::Database;
using pel::engine::FundAccount;
using pel::engine::FundLine;
using pel::engine::FundLines;

namespace {

// One cell of a work table: the row whose key column holds `key`.
struct Cell {
    // The table name as cellText compares it: kamoku, kamoku2, hojokamoku, or anything else, which
    // is read as WTBL7.
    const char* table;
    const char* key;  // "code", "SNo", sub-account "11100/001", WTBL7 "code/FlgC/tekiyoumei"
    const char* column;
    const char* value;  // "" = empty
};

// Builds a parameterised lookup of one cell in the work folder. The key is split on '/' and each
// part is bound in order, so "11100/001" becomes kamoku_CD='11100' AND hojo_CD='001', and
// "41000/1/会費" fills code, FlgC and tekiyoumei.
QString cellText(Database& www, const Cell& c)
{
    const QString table = QString::fromUtf8(c.table);
    const QStringList key = QString::fromUtf8(c.key).split('/');
    QString where;
    // Any table other than the three named here is taken to be WTBL7 with its three-part key.
    if (table == "kamoku") where = "code=?";
    else if (table == "kamoku2") where = "SNo=?";
    else if (table == "hojokamoku") where = "kamoku_CD=? AND hojo_CD=?";
    else where = "code=? AND FlgC=? AND tekiyoumei=?";
    QVariantList params;
    for (const QString& k : key) params << k;
    pel::db::Query q = www.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                     .arg(Database::quoteIdent(c.column), Database::quoteIdent(table), where),
                                 pel::db::Params(params));
    // A missing row gives "<no row>", a NULL cell gives "", and any other value gives its currency
    // text, so the three outcomes stay distinct in the expectations.
    if (!q.next()) return QStringLiteral("<no row>");
    return q.isNull(0) ? QString() : q.toCurrency(0).toString();
}

// Checks each cell independently, and the failure message names the table, key and column of the
// mismatch.
void expectCells(Database& www, const std::vector<Cell>& cells)
{
    for (const Cell& c : cells)
        EXPECT_EQ(cellText(www, c), QString::fromUtf8(c.value))
            << c.table << " " << c.key << " " << c.column;
}

// ---- golden figures on the fixture year --------------------------------------------------------

class Calc1 : public EngineYear {};

// One department run on the fixture year: the period, the adjusting mode and the unsettled flag,
// with the cells expected afterwards.
struct GoldenCase {
    const char* name;
    int department;
    QDate Sdate, Edate;
    int SeiriMode = 0;
    int MikessaiFlg = 0;
    std::vector<Cell> cells;
};

// Each case builds the journal for the selected department, sets up the work tables and posts from
// the fiscal-year start K over its own period.
TEST_F(Calc1, FixtureYearFigures)
{
    const QDate K(2024, 4, 1), end(2025, 3, 31);
    // In the first case the sub-account closes at 5000000 + 6000000 − 1200402 = 9799598. In the
    // adjusting-only case ordinary lines move to the opening, so 11100 opens at 9799598 + 200000 =
    // 9999598, because the 200000 adjusting credit stays in the period.
    const GoldenCase cases[] = {
        {"department 2, the whole year", 2, K, end, 0, 0,
         {{"kamoku", "11100", "前残高", "5000000"},  {"kamoku", "11100", "借方", "6000000"},
          {"kamoku", "11100", "貸方", "1200402"},    {"kamoku", "21100", "前残高", "1000000"},
          {"kamoku", "21100", "借方", "200000"},     {"kamoku", "21100", "貸方", "300000"},
          {"kamoku", "41000", "貸方", "6000000"},    {"kamoku", "41000", "借方", ""},
          {"kamoku", "51000", "借方", "500001"},     {"kamoku", "52000", "借方", "300401"},
          {"kamoku", "53000", "借方", "500000"},     {"kamoku2", "10", "貸方", "6000000"},
          {"kamoku2", "110", "借方", "500001"},      {"kamoku2", "120", "借方", "401"},
          {"kamoku2", "130", "借方", "500000"},      {"kamoku2", "140", "借方", "200000"},
          {"kamoku2", "180", "前残高", "5000000"},   {"kamoku2", "180", "借方", "6000000"},
          {"kamoku2", "180", "貸方", "1200402"},     {"kamoku2", "80", "前残高", "5000000"},
          {"WTBL7", "41000/1/授業料", "kinR", "6000000"}, {"WTBL7", "41000/1/授業料", "Cnt", "1"},
          {"WTBL7", "11100/0/授業料", "kinL", "6000000"}, {"WTBL7", "11100/0/授業料", "kin1", "6000000"},
          {"hojokamoku", "11100/001", "前残高", "5000000"},
          {"hojokamoku", "11100/001", "借方", "6000000"},
          {"hojokamoku", "11100/001", "貸方", "1200402"},
          {"hojokamoku", "11100/001", "残高合計", "9799598"}}},
        {"department 2, October to March", 2, QDate(2024, 10, 1), end, 0, 0,
         {{"kamoku", "11100", "前残高", "10499999"}, {"kamoku", "11100", "貸方", "700401"},
          {"kamoku", "41000", "前残高", "6000000"},  {"kamoku", "51000", "前残高", "500001"},
          {"WTBL7", "11100/0/授業料", "kin0", "6000000"}}},
        {"department 2, adjusting vouchers only", 2, K, end, 2, 0,
         {{"kamoku", "11100", "前残高", "9999598"}, {"kamoku", "11100", "貸方", "200000"},
          {"WTBL7", "11100/0/授業料", "kinL", "6000000"}, {"WTBL7", "11100/0/授業料", "kin0", "0"}}},
        {"department 3 without unsettled vouchers", 3, K, end, 0, 1,
         {{"kamoku", "52000", "借方", "399"}, {"kamoku", "21100", "貸方", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.department);
        // Both modes are set after select and before makeDenpyou, and every case sets both, so no
        // case inherits the previous case's modes.
        st().SeiriMode = c.SeiriMode;
        st().MikessaiFlg = c.MikessaiFlg;
        calc().makeDenpyou();
        // CreateTable(false) runs between the journal build and Calc1 in every case.
        calc().CreateTable(false);
        const auto r = calc().Calc1(K, c.Sdate, c.Edate, false);
        // No fixture voucher lacks its fund line, so no messages are returned.
        EXPECT_TRUE(r.invalidVouchers.isEmpty());
        expectCells(www(), c.cells);
        // Posting must leave the journal dataset unfiltered.
        EXPECT_FALSE((*dm)->Wden1TB().filtered());
    }
}

// ---- a tiny chart --------------------------------------------------------------------------------

// Work tables of a tiny chart, written straight into the work folder.
class TinyChart : public EngineYear {
public:
    // One voucher line as addLines writes it. Empty sub-account codes become NULL, and the
    // description and the three flags are written as given.
    struct Voucher {
        int SNo;
        QString date;
        QString Lcode, Rcode;
        qint64 amount;
        QString tekiyou;
        // As the selection cases use them, FlgU 1 marks an adjusting line, FlgV 1 an unsettled
        // line and FlgW 3 an internal line.
        QVariant FlgU, FlgV, FlgW;
        QString LHcode = {}, RHcode = {};
    };

protected:
    void SetUp() override
    {
        EngineYear::SetUp();
        // Every test starts from the tiny chart alone.
        resetChart();
    }
    void resetChart()
    {
        // Clearing both journals and the three chart tables, then recreating WTBL7, leaves the
        // work folder empty apart from the chart inserted below.
        for (const char* t : {"kamoku", "kamoku2", "hojokamoku", "denpyou1", "denpyou1B"})
            www().exec(QStringLiteral("DELETE FROM %1").arg(t));
        pel::engine::recreateWTBL7(www());
        // code, name, FlgA, FlgB, FlgC, FlgG, FlgH
        const QList<QVariantList> accounts{
            {"11100", "現金", 0, 1, 0, 1, 10},
            {"12000", "有価証券", 0, 1, 0, QVariant(), 40},
            {"13000", "役割2の資産", 0, 1, 0, 2, QVariant()},
            {"14000", "役割12の資産", 0, 1, 0, 12, QVariant()},
            {"21100", "未払金", 0, 1, 1, QVariant(), QVariant()},
            {"22500", "預り金", 0, 1, 1, QVariant(), 37},
            {"41000", "会費収入", 0, 2, 1, QVariant(), QVariant()},
            {"51000", "事務費", 0, 2, 0, QVariant(), QVariant()},
            {"58000", "有価証券購入支出", 0, 2, 0, QVariant(), 40},
        };
        // FlgH links accounts: 12000 and 58000 share 40, which sends a cash-settled 12000 line to
        // 58000, and 22500 carries 37, which the missing-target test relies on. 13000 and 14000
        // carry the roles 2 and 12 in FlgG.
        for (const auto& a : accounts)
            www().exec("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgG, FlgH) "
                       "VALUES (?,?,?,?,?,?,?)",
                       pel::db::Params(a));
        www().exec("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\") VALUES ('11100','001','小口')");
        // The fund-statement lines: 10, 110 and 140 carry account codes, and 180 carries '#0020',
        // which collects the fund group's figures in the fund-balance case.
        www().exec("INSERT INTO kamoku2 (SNo, \"科目名\", FlgB, FlgC, code) VALUES "
                   "(10, '会費収入', 2, 1, '41000'), (110, '事務費支出', 2, 0, '51000'), "
                   "(140, '未払金支払支出', 2, 0, '21100'), (180, '翌年度繰越', 2, 0, '#0020')");
    }

    void addLines(const QString& table, const std::vector<Voucher>& lines)
    {
        // Every line gets Sub_No 1, FlgT 2 (the department the cases set as CurBumonNo) and the
        // same amount on both sides.
        for (const Voucher& v : lines)
            www().exec(QStringLiteral("INSERT INTO %1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, "
                                      "Lkingaku, Rkingaku, tekiyou1, FlgT, FlgU, FlgV, FlgW) VALUES "
                                      "(?,1,?,?,?,?,?,?,?,?,2,?,?,?)")
                           .arg(table),
                       {v.SNo, v.date, v.Lcode, v.Rcode,
                        v.LHcode.isEmpty() ? QVariant() : QVariant(v.LHcode),
                        v.RHcode.isEmpty() ? QVariant() : QVariant(v.RHcode), double(v.amount),
                        double(v.amount), v.tekiyou, v.FlgU, v.FlgV, v.FlgW});
    }
};

// One tiny-chart case: journal lines, the adjusting and unsettled modes, the flag passed to Calc1
// that drops internal lines, and the expected cells.
struct SelectionCase {
    const char* name;
    std::vector<TinyChart::Voucher> lines;
    int SeiriMode = 0;
    int MikessaiFlg = 0;
    bool naitoriF = false;
    std::vector<Cell> cells;
};

using Calc1Lines = TinyChart;

// The period runs May 1 to June 30 in a year starting April 1. Lines from April 1 to April 30
// open, lines inside the period post, and all others are left out.
TEST_F(Calc1Lines, SelectionSidesAndDescriptions)
{
    // Fiscal year from April 1, period May 1 to June 30.
    const QDate K(2024, 4, 1), S(2024, 5, 1), E(2024, 6, 30);
    // Descriptions group by the text before ／. Lines of 5000 and 7000 give 会費 with kinR 12000 and
    // Cnt 2, an empty description falls under その他, and two long texts alike within the stored
    // length merge into one row of 5 + 6 = 11.
    const QVariant none;
    // Opening balances are signed by the account's side. 11100 (FlgC 0), credited 1000 and 200,
    // opens at −1200; 41000 (FlgC 1), debited 200, opens at −200; and 51000, debited 1000, opens
    // at +1000.
    const SelectionCase cases[] = {
        {"a line in the period goes to the period columns",
         {{1, "2024-05-10", "51000", "11100", 1000, "文具", none, none, none}}, 0, 0, false,
         {{"kamoku", "51000", "借方", "1000"}, {"kamoku", "11100", "貸方", "1000"},
          {"kamoku", "51000", "前残高", ""}, {"kamoku2", "110", "借方", "1000"}}},
        {"a line before the period goes to the opening, signed by the side",
         {{1, "2024-04-20", "51000", "11100", 1000, "文具", none, none, none},
          {2, "2024-04-21", "41000", "11100", 200, "返金", none, none, none}}, 0, 0, false,
         {{"kamoku", "51000", "前残高", "1000"}, {"kamoku", "11100", "前残高", "-1200"},
          {"kamoku", "51000", "借方", ""}, {"kamoku2", "110", "前残高", "1000"},
          {"kamoku", "41000", "前残高", "-200"}, {"kamoku2", "10", "前残高", "-200"},
          {"WTBL7", "11100/0/文具", "kin0", "-1000"}, {"WTBL7", "11100/0/文具", "kin1", "-1000"}}},
        {"the year's first day opens; the period's first and last days post; the day after is left",
         {{1, "2024-04-01", "51000", "11100", 1000, "", none, none, none},
          {2, "2024-05-01", "51000", "11100", 200, "", none, none, none},
          {3, "2024-06-30", "51000", "11100", 30, "", none, none, none},
          {4, "2024-07-01", "51000", "11100", 4, "", none, none, none}}, 0, 0, false,
         {{"kamoku", "51000", "前残高", "1000"}, {"kamoku", "51000", "借方", "230"},
          {"kamoku", "11100", "前残高", "-1000"}, {"kamoku", "11100", "貸方", "230"}}},
        {"a line before the fiscal year is ignored",
         {{1, "2024-03-31", "51000", "11100", 1000, "文具", none, none, none}}, 0, 0, false,
         {{"kamoku", "51000", "前残高", ""}, {"kamoku", "51000", "借方", ""},
          {"WTBL7", "51000/0/文具", "Cnt", "<no row>"}}},
        {"adjusting only: an ordinary line opens, an adjusting line is the period",
         {{1, "2024-05-10", "51000", "11100", 1000, "", none, none, none},
          {2, "2024-05-10", "51000", "11100", 300, "", 1, none, none}}, 2, 0, false,
         {{"kamoku", "51000", "前残高", "1000"}, {"kamoku", "51000", "借方", "300"},
          {"WTBL7", "51000/0/その他", "kinL", "1300"}}},
        {"adjusting left out",
         {{1, "2024-05-10", "51000", "11100", 1000, "", none, none, none},
          {2, "2024-05-10", "51000", "11100", 300, "", 1, none, none}}, 1, 0, false,
         {{"kamoku", "51000", "借方", "1000"}}},
        {"unsettled left out only when asked",
         {{1, "2024-05-10", "51000", "11100", 1000, "", none, 1, none},
          {2, "2024-05-10", "51000", "11100", 300, "", none, 0, none}}, 0, 1, false,
         {{"kamoku", "51000", "借方", "300"}}},
        {"unsettled kept",
         {{1, "2024-05-10", "51000", "11100", 1000, "", none, 1, none}}, 0, 0, false,
         {{"kamoku", "51000", "借方", "1000"}}},
        {"internal transactions left out: FlgW 3 goes, 0 and empty stay",
         {{1, "2024-05-10", "51000", "11100", 1000, "", none, none, 3},
          {2, "2024-05-10", "51000", "11100", 300, "", none, none, 0},
          {3, "2024-05-10", "51000", "11100", 20, "", none, none, none}}, 0, 0, true,
         {{"kamoku", "51000", "借方", "320"}}},
        {"descriptions: the label before ／, an empty one under その他",
         {{1, "2024-05-10", "11100", "41000", 5000, "会費／4月分", none, none, none},
          {2, "2024-05-11", "11100", "41000", 7000, "会費／5月分", none, none, none},
          {3, "2024-05-12", "11100", "41000", 100, "", none, none, none}}, 0, 0, false,
         {{"WTBL7", "41000/1/会費", "kinR", "12000"}, {"WTBL7", "41000/1/会費", "Cnt", "2"},
          {"WTBL7", "41000/1/会費", "kin1", "12000"}, {"WTBL7", "41000/1/会費", "kin2", "12000"},
          {"WTBL7", "41000/1/会費", "kinL", "0"}, {"WTBL7", "41000/1/その他", "kinR", "100"},
          {"WTBL7", "11100/0/会費", "kinL", "12000"}}},
        {"descriptions that the column would store alike count as one",
         {{1, "2024-05-10", "11100", "41000", 5, "ああああああああああああああああああああああい", none, none, none},
          {2, "2024-05-10", "11100", "41000", 6, "ああああああああああああああああああああああう", none, none, none}},
         0, 0, false,
         {{"WTBL7", "41000/1/ああああああああああああああああああああ", "Cnt", "2"},
          {"WTBL7", "41000/1/ああああああああああああああああああああ", "kinR", "11"}}},
        {"a role-2 account against an ordinary one is mirrored on the role-12 row",
         {{1, "2024-05-10", "13000", "21100", 500, "", none, none, none},
          {2, "2024-04-10", "13000", "21100", 40, "", none, none, none}}, 0, 0, false,
         {{"kamoku", "14000", "貸方", "500"}, {"kamoku", "14000", "借方", "0"},
          {"kamoku", "14000", "前残高", "40"}, {"kamoku", "13000", "借方", "500"}}},
        {"a role-2 account against a role-12 account is not mirrored",
         {{1, "2024-05-10", "13000", "14000", 500, "", none, none, none}}, 0, 0, false,
         {{"kamoku", "14000", "貸方", "500"}, {"kamoku", "14000", "借方", "0"}}},
        {"the sub-account takes its account's postings and balance",
         {{1, "2024-04-10", "11100", "41000", 900, "", none, none, none, "001"},
          {2, "2024-05-10", "51000", "11100", 300, "", none, none, none, "", "001"},
          {3, "2024-05-10", "51000", "11100", 50, "", none, none, none, "", "002"}}, 0, 0, false,
         {{"hojokamoku", "11100/001", "前残高", "900"}, {"hojokamoku", "11100/001", "貸方", "300"},
          {"hojokamoku", "11100/001", "借方", ""}, {"hojokamoku", "11100/001", "残高", "-300"},
          {"hojokamoku", "11100/001", "残高合計", "600"}, {"hojokamoku", "11100/001", "差異", "-300"},
          {"kamoku", "11100", "貸方", "350"}}},
        {"a balance-sheet account settled in cash feeds its fund-flow row",
         {{1, "2024-05-10", "12000", "11100", 800, "", none, none, none},
          {2, "2024-04-10", "12000", "11100", 60, "", none, none, none}}, 0, 0, false,
         {{"kamoku", "58000", "借方", "800"}, {"kamoku", "58000", "前残高", "60"}}},
        {"the fund-balance line takes the fund group's figures",
         {{1, "2024-04-10", "11100", "41000", 900, "", none, none, none},
          {2, "2024-05-10", "51000", "11100", 300, "", none, none, none}}, 0, 0, false,
         {{"kamoku2", "180", "前残高", "900"}, {"kamoku2", "180", "貸方", "300"},
          {"kamoku2", "180", "借方", "0"}}},
    };
    // In the sub-account case, 001 opens at 900 and is credited 300, closing at 600. The 50 on
    // sub-account 002 still reaches 11100, whose credit is 350.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the bare chart, so no postings carry over from the previous case.
        resetChart();
        addLines("denpyou1", c.lines);
        st().SeiriMode = c.SeiriMode;
        st().MikessaiFlg = c.MikessaiFlg;
        // Department 2 matches the FlgT 2 that addLines writes.
        st().CurBumonNo = 2;
        // Calc1 posts from denpyou1 into the work tables that expectCells reads.
        calc().Calc1(K, S, E, c.naitoriF);
        expectCells(www(), c.cells);
    }
}

// Lines whose fund target is missing are reported by voucher number, sorted 3 before 7 although 7
// was inserted first, and posting still goes on.
TEST_F(Calc1Lines, MissingFundTargetsAreReturnedInLineOrder)
{
    // 22500 is a liability linked by FlgH 37, and no fund line carries 37.
    addLines("denpyou1", {{7, "2024-05-10", "22500", "11100", 100, "", {}, {}, {}},
                          {3, "2024-05-11", "22500", "11100", 100, "", {}, {}, {}}});
    st().CurBumonNo = 2;
    // The period is the whole year, so both lines post.
    const auto r = calc().Calc1(QDate(2024, 4, 1), QDate(2024, 4, 1), QDate(2025, 3, 31), false);
    EXPECT_EQ(r.invalidVouchers,
              (QStringList{"伝票番号3枝番1には不正な伝票が含まれていますので、資金収支の集計がうまくできません。",
                           "伝票番号7枝番1には不正な伝票が含まれていますので、資金収支の集計がうまくできません。"}));
    // Posting went on: the accounts have the lines.
    EXPECT_EQ(cellText(www(), {"kamoku", "22500", "借方", ""}), "200");

    // Twenty-five messages exceed the number the text shows.
    QStringList many;
    for (int i = 1; i <= 25; ++i) many << pel::engine::invalidVoucherMessage(i, 1);
    const QStringList shown = pel::engine::invalidVouchersText(many).split('\n');
    // The text shows 20 messages and then one line counting the 5 left over.
    ASSERT_EQ(shown.size(), 21);
    EXPECT_EQ(shown[19], pel::engine::invalidVoucherMessage(20, 1));
    EXPECT_EQ(shown[20], "ほか5件");
    // With fewer messages, they are joined by newlines and no count line follows.
    EXPECT_EQ(pel::engine::invalidVouchersText(many.mid(0, 2)), many[0] + "\n" + many[1]);
}

// ---- fund-statement routes -------------------------------------------------------------------------

struct Acc {
    // The chart flags of a test account, as routeFundLine reads them through FundAccount.
    const char* code;
    int FlgB, FlgC, FlgG, FlgH;
};
// Cash and bank share FlgG 1. FlgH 11, 12, 13, 14 and 18 route to special lines when those exist,
// 35 to 37 are looked up by FlgH, and the two linked accounts carry the link numbers 31 and 33.
const Acc kCash{"11100", 1, 0, 1, 10}, kBank{"11200", 1, 0, 1, 10}, kRevenue{"41000", 2, 1, 0, 0},
    kExpense{"51000", 2, 0, 0, 0}, kPayable{"21100", 1, 1, 0, 0}, kH11{"12100", 1, 0, 0, 11},
    kH11b{"12150", 1, 0, 0, 11}, kH14{"12200", 1, 0, 0, 14}, kH13{"22100", 1, 1, 0, 13}, kH18{"22200", 1, 1, 0, 18},
    kH12{"22300", 1, 1, 0, 12}, kAsset35{"12300", 1, 0, 0, 35}, kLiability36{"22400", 1, 1, 0, 36},
    kLiability37{"22500", 1, 1, 0, 37}, kLinkedRevenue{"61110", 2, 1, 0, 31},
    kLinkedExpense{"61200", 2, 0, 0, 33};

// Every test account is marked present, so routing goes by its flags alone.
FundAccount account(const Acc& a)
{
    FundAccount f;
    f.present = true;
    f.code = a.code;
    f.FlgB = a.FlgB;
    f.FlgC = a.FlgC;
    f.FlgG = a.FlgG;
    f.FlgH = a.FlgH;
    return f;
}

// Lines are given as SNo, code, side (1 on revenue-type lines such as 10, 0 on expense-type lines
// such as 110) and link number. The specials, whose codes start with a minus, are added only on
// request, so cases can compare routes with and without them.
FundLines fundLines(bool specials)
{
    std::vector<FundLine> lines{
        {10, "41000", 1, 0},  {17, "12100", 1, 0},  {18, "", 1, 35},    {19, "12200", 1, 0},
        {110, "51000", 0, 0}, {140, "21100", 0, 0}, {156, "22100", 0, 0}, {157, "22200", 0, 0},
        {158, "22300", 0, 0}, {160, "", 0, 36},
        // Link numbers on both sides: the revenue's and the expense's lines are found by side.
        {120, "51210", 0, 31}, {30, "41210", 1, 31}, {31, "41300", 1, 33}, {125, "51300", 0, 33},
    };
    if (specials) {
        lines.push_back({15, "-1011", 1, 0});
        lines.push_back({16, "-1020", 1, 0});
        lines.push_back({150, "-0011", 0, 0});
        lines.push_back({151, "-0012", 0, 0});
        lines.push_back({152, "-0020", 0, 0});
    }
    return FundLines(std::move(lines));
}

// The expected SNo for each side of the route, where 0 means nothing posted, and whether the debit
// target is reported missing.
struct RouteCase {
    const char* name;
    Acc dr, cr;
    bool specials;
    int debitSNo, creditSNo;  // 0: not posted
    bool debitMissing = false;
};

TEST(FundRules, VoucherShapesFindTheirLines)
{
    const RouteCase cases[] = {
        {"revenue against cash", kCash, kRevenue, true, 0, 10},
        {"expense against cash", kExpense, kCash, true, 110, 0},
        {"expense against a payable is left out", kExpense, kPayable, true, 0, 0},
        {"payment of a payable", kPayable, kCash, true, 140, 0},
        {"cash to cash is left out", kBank, kCash, true, 0, 0},
        {"two accounts of one fund group are left out", kH11, kH11b, true, 0, 0},
        {"FlgH 11 debited: its special receipt line", kH11, kCash, true, 15, 0},
        {"FlgH 11 without the special line: the code's line", kH11, kCash, false, 17, 0},
        {"FlgH 14 against a non-fund account: its special line", kH14, kPayable, true, 16, 140},
        {"FlgH 14 against cash: the code's line", kH14, kCash, true, 19, 0},
        {"FlgH 13 credited: its special payment line", kCash, kH13, true, 0, 150},
        {"FlgH 18 credited", kCash, kH18, true, 0, 151},
        {"FlgH 12 credited", kCash, kH12, true, 0, 152},
        {"FlgH 13 without the special line", kCash, kH13, false, 0, 156},
        {"FlgH 12 without the special line", kCash, kH12, false, 0, 158},
        {"a credited asset found by its FlgH", kCash, kAsset35, true, 0, 18},
        {"a debited liability found by its FlgH", kLiability36, kCash, true, 160, 0},
        {"a debited liability with no line of its FlgH", kLiability37, kCash, true, 0, 0, true},
        {"a revenue linked by number: the receipt line of its number", kCash, kLinkedRevenue, true, 0, 30},
        {"an expense linked by number: the payment line of its number", kLinkedExpense, kCash, true, 125, 0},
    };
    // Each case builds its own lines, so routes with and without specials are compared on the same
    // base lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FundLines lines = fundLines(c.specials);
        // Equal amounts of 1000 on both sides leave the route decided by the accounts alone.
        const auto route = pel::engine::routeFundLine(account(c.dr), account(c.cr), Currency::fromYen(1000),
                                                      Currency::fromYen(1000), lines);
        // A posted target holds an index into lines(), which is mapped back to its SNo for
        // comparison.
        auto sno = [&](const pel::engine::FundTarget& t) {
            return t.posted() ? lines.lines()[std::size_t(t.line)].SNo : 0;
        };
        EXPECT_EQ(sno(route.debit), c.debitSNo);
        EXPECT_EQ(sno(route.credit), c.creditSNo);
        EXPECT_EQ(route.debit.missing, c.debitMissing);
        // No case here expects a missing credit target. The only missing one is the debited
        // liability with FlgH 37, a number no line carries.
        EXPECT_FALSE(route.credit.missing);
    }
    // Unequal sides make a fund line even without a fund account.
    const auto route = pel::engine::routeFundLine(account(kExpense), account(kPayable), Currency::fromYen(1000),
                                                  Currency::fromYen(900), fundLines(true));
    // With 1000 debited and 900 credited, an expense against a payable, which is left out when the
    // amounts are equal, posts on both sides.
    EXPECT_TRUE(route.debit.posted());
    EXPECT_TRUE(route.credit.posted());
}

// The codes of a chart as integer keys: a code is found exactly as it is written, leading zeros,
// signs, letters and full-width digits included.
TEST(CodeIndex, FindsEveryCodeAsWritten)
{
    // Near neighbours: codes that differ only by leading zeros, sign, letters or full-width
    // digits, plus long codes.
    const QStringList chart{"10000", "010000", "0", "00", "-1011", "-0011", "A100", "１２", "123456789", "1234567890", ""};
    pel::engine::CodeIndex index;
    pel::engine::SubCodeIndex subs;
    for (int i = 0; i < chart.size(); ++i) {
        index.insert(chart[i], i);
        // Sub-codes are grouped by i % 3, so each code is found only in its own group.
        subs.insert(i % 3, chart[i], i);
    }
    for (int i = 0; i < chart.size(); ++i) {
        SCOPED_TRACE(chart[i].toStdString());
        EXPECT_EQ(index.find(chart[i]), i);
        EXPECT_EQ(subs.find(i % 3, chart[i]), i);
        // Looking in the next group misses, even though the text is identical.
        EXPECT_EQ(subs.find(i % 3 + 1, chart[i]), -1);
    }
    // None of these is in the chart, though each resembles a code that is: shorter, longer,
    // zero-padded, unsigned, lower-case, half-width, truncated or space-prefixed.
    for (const char* absent : {"1000", "100000", "0010000", "000", "1011", "a100", "12", "12345678", " 10000"})
        EXPECT_EQ(index.find(QString::fromUtf8(absent)), -1) << absent;
}

// ---- the prior-year column -----------------------------------------------------------------------

TEST(Calc1B, WindowEndsLikeThePeriod)
{
    // P is the prior year's start, Edate the period end and M the expected window end.
    struct Case {
        QDate P, Edate, M;
    } cases[] = {
        {QDate(2023, 4, 1), QDate(2025, 3, 31), QDate(2024, 3, 31)},
        {QDate(2023, 4, 1), QDate(2024, 9, 30), QDate(2023, 9, 30)},
        {QDate(2022, 4, 1), QDate(2024, 2, 28), QDate(2023, 2, 28)},
        {QDate(2023, 4, 1), QDate(2024, 4, 30), QDate(2023, 4, 30)},
    };
    // In every case the window ends one year before Edate, on the same month and day, whatever P
    // is. For example, 2025-03-31 gives 2024-03-31 and 2024-09-30 gives 2023-09-30.
    for (const auto& c : cases)
        EXPECT_EQ(pel::engine::priorYearEnd(c.P, c.Edate), c.M) << c.Edate.toString(Qt::ISODate).toStdString();
}

using Calc1BChart = TinyChart;

// Prior-year posting over FlgB 3 rows, which are revenues, subtotals and totals, and FlgB 4 pair
// rows, with some rows already holding a 前年実績.
TEST_F(Calc1BChart, SectionThreeAndPairs)
{
    // code, name, FlgA, FlgB, FlgC, FlgG, 前年実績 left from an earlier run
    const QList<QVariantList> rows{
        {"31000", "繰越(112)", 0, 1, 1, 112, 777},
        {"32000", "古い値", 0, 1, 1, QVariant(), 5},
        {"70000", "収入a", 0, 3, 1, QVariant(), QVariant()},
        {"70100", "収入b", 0, 3, 1, QVariant(), QVariant()},
        {"70200", "小計", 4, 3, 1, QVariant(), QVariant()},
        {"70300", "収入c", 0, 3, 1, QVariant(), QVariant()},
        {"70400", "累計", 7, 3, 1, QVariant(), QVariant()},
        {"70500", "小計2", 4, 3, 1, QVariant(), QVariant()},
        {"80000", "対(31)", 0, 4, 1, 31, QVariant()},
        {"80100", "対(30)", 0, 4, 0, 30, QVariant()},
        {"80200", "対(30)上書き前", 0, 4, 0, QVariant(), QVariant()},
        {"81000", "対(41)", 0, 4, 1, 41, QVariant()},
    };
    // Pair rows: 80000 (FlgG 31) takes 80100's 200 from the FlgG 30 row below it. 81000 (FlgG 41),
    // with no 40 row, gets the value carried from the 30 sweep.
    for (const auto& r : rows)
        www().exec("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC, FlgG, \"前年実績\") "
                   "VALUES (?,?,?,?,?,?,?)",
                   pel::db::Params(r));
    const QVariant none;
    // The lines go into denpyou1B, and only those dated inside the window and not dropped as
    // unsettled count. Cash nets to 100 − 30 + 50 − 200 − 300 = −380.
    addLines("denpyou1B", {
        {1, "2023-05-01", "11100", "70000", 100, "", none, none, none},
        {2, "2023-05-01", "70100", "11100", 30, "", none, none, none},
        {3, "2023-05-01", "11100", "70300", 50, "", none, none, none},
        {4, "2023-05-01", "80100", "11100", 200, "", none, none, none},
        {5, "2023-05-01", "12000", "11100", 300, "", none, none, none},  // fund link 40
        {6, "2024-04-01", "11100", "70000", 9999, "", none, none, none}, // after the window
        {7, "2023-05-02", "11100", "70000", 1, "", none, 1, none},       // unsettled, left out
    });
    st().MikessaiFlg = 1;
    // Posts denpyou1B into the 前年実績 column for the window from 2023-04-01 to 2024-03-31.
    pel::engine::postPriorYear(www(), QDate(2023, 4, 1), QDate(2024, 3, 31),
                               {QDate(), QDate(), QDate(), false, 0, 1, 0, nullptr});
    // The FlgA 4 subtotal r sums the positive rows since the last reset, giving 100, because
    // 70100's −30 is skipped. The FlgA 7 total s sums since the start, 100 + 50 = 150, and resets
    // r, so the next subtotal reads 0.
    expectCells(www(), {
        {"kamoku", "31000", "前年実績", "777"},   // a 112 row keeps its figure
        {"kamoku", "32000", "前年実績", ""},
        {"kamoku", "11100", "前年実績", "-380"},  // 100 − 30 + 50 − 200 − 300
        {"kamoku", "70000", "前年実績", "100"},
        {"kamoku", "70100", "前年実績", "-30"},   // not positive: not in r or s
        {"kamoku", "70200", "前年実績", "100"},   // r
        {"kamoku", "70300", "前年実績", "50"},
        {"kamoku", "70400", "前年実績", "150"},   // s since the start
        {"kamoku", "70500", "前年実績", "0"},     // r was reset by the level-7 row
        {"kamoku", "80100", "前年実績", "200"},
        {"kamoku", "80000", "前年実績", "200"},   // from the 30 row below
        {"kamoku", "81000", "前年実績", "200"},   // no 40 row: the carried value of the 30 sweep
        {"kamoku", "58000", "前年実績", "300"},   // the fund-flow row of 12000
        {"kamoku", "12000", "前年実績", "300"},
    });
}

}  // namespace
