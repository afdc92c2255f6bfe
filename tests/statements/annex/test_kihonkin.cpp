// The basic-fund schedule: the rows of the four blocks and the total as built from the work chart,
// sub-accounts and journal, the 2500 block of earlier years' amounts, missing accounts as 0, long
// items, and the blocks the print selects.
#include "WorkTables.h"

#include "common/TempDir.h"
#include "platform/db/Database.h"
#include "statements/annex/Kihonkin.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pel;
using namespace pel::statements;
using annextest::Amounts;

namespace {

QStringList scheduleRows(db::Database& www, const QString& where = QStringLiteral("1"));

// An empty work folder of its own, for a test that fills it case by case.
struct WorkFolder {
    peltest::TempDir tmp;
    db::Database www;
    WorkFolder() { www.open(tmp.sub(QStringLiteral("work"), true)); }
};

class Kihonkin : public ::testing::Test {
protected:
    void SetUp() override
    {
        www.open(tmp.sub(QStringLiteral("work"), true));
        annextest::WorkTables w(www);
        w.account(QStringLiteral("31000"), QStringLiteral("基本金"), 0, Amounts{10000000, 0, 0, 1500000, 11500000});
        // Its sub-accounts together: 4,000,000 incorporated less 500,000 not yet incorporated
        // brought forward, and 1,000,000 incorporated.
        w.account(QStringLiteral("31010"), QStringLiteral("第１号基本金"), 0, Amounts{3500000, 0, 0, 1000000, 4500000});
        w.account(QStringLiteral("31020"), QStringLiteral("第２号基本金"), 0,
                  Amounts{2000000, 0, 300000, 500000, 2200000});
        w.account(QStringLiteral("31030"), QStringLiteral("第３号基本金"), 0, Amounts{1000000, 0, 0, 100000, 1100000});
        w.account(QStringLiteral("31040"), QStringLiteral("第４号基本金"), 0, Amounts{3000000, 0, 0, 200000, 3200000});
        w.account(QStringLiteral("87080"), QStringLiteral("第１号基本金組入額"), 0);
        w.account(QStringLiteral("87130"), QStringLiteral("基本金取崩額"), 0);
        w.sub(QStringLiteral("31010"), QStringLiteral("100"), QStringLiteral("組入済"), Amounts{4000000});
        w.sub(QStringLiteral("31010"), QStringLiteral("200"), QStringLiteral("未組入"),
              Amounts{-500000, 0, 0, 0, -500000});
        w.sub(QStringLiteral("31040"), QStringLiteral("100"), QStringLiteral("組入済"), Amounts{3000000, 0, 0, 200000});
        w.sub(QStringLiteral("31040"), QStringLiteral("200"), QStringLiteral("未組入"));
        w.sub(QStringLiteral("87080"), QStringLiteral("100"), QStringLiteral("組入済"), Amounts{0, 0, 1, 0});
        w.sub(QStringLiteral("87080"), QStringLiteral("101"), QStringLiteral("校舎建築"), Amounts{0, 0, 1000000});
        w.sub(QStringLiteral("87080"), QStringLiteral("102"), QStringLiteral("机椅子"));
        www.exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\") "
                                "VALUES ('87080', '103', '使わない')"));
        w.line(QStringLiteral("2024-05-01"), QStringLiteral("87080"), QStringLiteral("101"), QStringLiteral("31010"),
               QStringLiteral("100"), 1000000, QStringLiteral("本館建築"), QStringLiteral("第1期"));
        // The same line as a total department combines it.
        w.line(QStringLiteral("2024-05-01"), QStringLiteral("87080"), QStringLiteral("101"), QStringLiteral("31010"),
               QStringLiteral("100"), 1000000, QStringLiteral("本館建築"), QStringLiteral("第1期"), 0);
        w.line(QStringLiteral("2024-06-01"), QStringLiteral("87080"), {}, QStringLiteral("31020"), {}, 500000,
               QStringLiteral("土地取得資金"));
        w.line(QStringLiteral("2024-07-01"), QStringLiteral("31020"), {}, QStringLiteral("87130"), {}, 300000,
               QStringLiteral("計画変更"));
        w.line(QStringLiteral("2024-08-01"), QStringLiteral("11100"), {}, QStringLiteral("31030"), {}, 100000,
               QStringLiteral("奨学基金"));
    }
    QStringList rows() { return scheduleRows(www); }

    peltest::TempDir tmp;
    db::Database www;
};

// "ID meisyo 要組入高 組入高 未組入高 P1 [摘要]" per row in build order, "-" for an empty amount.
QStringList scheduleRows(db::Database& www, const QString& where)
{
    QStringList out;
    auto q = www.query(QStringLiteral("SELECT ID, meisyo, youkumi, kumi, mikumi, P1, tekiyou FROM kihonkin WHERE ") + where +
                       QStringLiteral(" ORDER BY RowNo"));
    auto amount = [&q](int i) {
        return q.isNull(i) ? QStringLiteral("-") : QString::number(q.toCurrency(i).roundYen());
    };
    while (q.next()) {
        QString s = QString::number(q.toInt(0)) + QLatin1Char(' ') + q.toString(1).trimmed() + QLatin1Char(' ') +
                    amount(2) + QLatin1Char(' ') + amount(3) + QLatin1Char(' ') + amount(4) + QLatin1Char(' ') +
                    QString::number(q.toInt(5));
        if (!q.isNull(6)) s += QStringLiteral(" [") + q.toString(6) + QLatin1Char(']');
        out << s;
    }
    return out;
}

TEST_F(Kihonkin, FourBlocksAndTheTotal)
{
    BuildBasicFund(www);
    const QStringList expected{
        "1000 第１号基本金 - - - 0", "1001 前期繰越高 4500000 4000000 500000 0", "1100 当期組入高 - - - 0",
        "1110 校舎建築 - - - 0", "1111 本館建築 1000000 1000000 - 0 [第1期]", "1190 小　計 1000000 1000000 0 0",
        "1210 机椅子 - - - 0", "1290 小　計 0 0 0 0", "2800 計 1000000 1000000 0 0",
        "2900 当期末残高 5500000 5000000 500000 0",
        // The second and third basic fund: 組入高 only.
        "3000 第２号基本金 - - - 0", "3001 前期繰越高 - 2000000 - 1", "3100 当期組入高 - - - 1",
        "3105 土地取得資金 - 500000 - 1", "3199 計 - 500000 - 1", "3200 当期取崩高 - - - 1",
        "3205 計画変更 - -300000 - 1", "3299 計 - -300000 - 1", "3900 当期末残高 - 2200000 - 1",
        "4000 第３号基本金 - - - 0", "4001 前期繰越高 - 1000000 - 1", "4100 当期組入高 - - - 1",
        "4105 奨学基金 - 100000 - 1", "4199 計 - 100000 - 1", "4200 当期取崩高 - - - 1", "4299 計 - 0 - 1",
        "4900 当期末残高 - 1100000 - 1",
        "5000 第４号基本金 - - - 0", "5010 前期繰越高 3000000 3000000 0 0", "5020 当期組入高 200000 200000 0 0",
        "5030 当期取崩高 0 0 0 0", "5040 当期末残高 3200000 3200000 0 0",
        // The total's movements are the four blocks': 1,000,000 + 500,000 + 100,000 + 200,000 in,
        // 300,000 out (the second fund's); 10,000,000 + 1,800,000 − 300,000 = 11,500,000.
        "10000 合　　計 - - - 0", "10001 前期繰越高 - 10000000 500000 2", "10002 当期組入高 - 1800000 - 1",
        "10003 当期取崩高 - -300000 - 1", "10004 当期末残高 - 11500000 500000 2"};
    const QStringList got = rows();
    EXPECT_EQ(got, expected) << got.join(QLatin1Char('\n')).toStdString();
    BuildBasicFund(www);
    EXPECT_EQ(rows(), got) << "every opening starts from an empty table";
}

TEST_F(Kihonkin, EarlierYearsBlockWithdrawalHeadingAndMissingAccounts)
{
    annextest::WorkTables w(www);
    w.line(QStringLiteral("2024-09-01"), QStringLiteral("87080"), QStringLiteral("999"), QStringLiteral("31010"),
           QStringLiteral("100"), 250000, QStringLiteral("前年度分"), QStringLiteral("体育館"));
    www.exec(QStringLiteral("UPDATE kamoku SET \"残高合計\" = 1 WHERE code = '87130'"));
    www.exec(QStringLiteral("DELETE FROM kamoku WHERE code = '31040'"));
    www.exec(QStringLiteral("DELETE FROM hojokamoku WHERE kamoku_CD = '31040'"));
    BuildBasicFund(www);
    const QStringList got = rows();
    // Something withdrawn in the year (87130) leaves the incorporations' heading as it is.
    for (const char* row : {"1100 当期組入高 - - - 0", "2500 過年度未組入の当期組入高 - - - 0",
                            "2501 前年度分 - 250000 -250000 0 [体育館]", "2590 小　計 0 250000 -250000 0",
                            "2800 計 1000000 1250000 -250000 0", "2900 当期末残高 5500000 5250000 250000 0",
                            "5010 前期繰越高 0 0 0 0", "5040 当期末残高 0 0 0 0"})
        EXPECT_TRUE(got.contains(QString::fromUtf8(row))) << row << "\n" << got.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Kihonkin, AnItemWithManyLinesBuildsInOrder)
{
    annextest::WorkTables w(www);
    for (int i = 1; i < 85; ++i)
        w.line(QStringLiteral("2024-10-01"), QStringLiteral("87080"), QStringLiteral("101"), QStringLiteral("31010"),
               QStringLiteral("999"), -i, QStringLiteral("調整"));
    BuildBasicFund(www);
    const QStringList got = rows();
    const int item = int(got.indexOf(QStringLiteral("1110 校舎建築 - - - 0")));
    ASSERT_GE(item, 0);
    EXPECT_EQ(got.at(item + 85), QStringLiteral("1195 調整 -84 - - 0"));
    // 1,000,000 found by the query, less the 84 adjustments (1 + … + 84 = 3570).
    EXPECT_EQ(got.at(item + 86), QStringLiteral("1190 小　計 996430 1000000 0 0"));
    EXPECT_EQ(got.at(item + 87), QStringLiteral("1210 机椅子 - - - 0"));
}

// The first basic fund of a year booked as the standard books it: 20,000,000 brought forward, a
// building extension of 5,000,000 on the first day, equipment of 3,000,000, and on the last day
// equipment of 1,200,000 scrapped and its cost taken out of 第１号基本金 (31010: debit 1,200,000,
// credit 8,000,000, closing 26,800,000). The incorporations total 8,000,000 and the scrapping is a
// withdrawal of its own (計 △1,200,000), never netted into them. Whether the incorporations name an
// item sub-account of 87080 or the chart's own (100 第１号基本金), the schedule ends on the balance
// sheet's figure; a debit it cannot place shows as the difference.
TEST(KihonkinFirstFund, ReconcilesWithTheBalanceSheet)
{
    struct Line {
        const char *date, *Lcode, *LHcode, *Rcode, *RHcode;
        qint64 yen;
        const char* text;
    };
    const struct {
        const char* name;
        bool split;  // the opening kept in sub-account 31010/100
        std::vector<std::pair<const char*, const char*>> items;  // 87080 item sub-accounts
        std::vector<Line> lines;
        qint64 debit, closing;  // 31010
        QStringList expected;
    } cases[] = {
        {"the chart's own sub-accounts",
         false,
         {{"100", "第１号基本金"}, {"200", "第２号基本金"}},
         {{"2024-04-01", "87080", "100", "31010", "", 5000000, "校舎増築"},
          {"2024-10-15", "87080", "100", "31010", "", 3000000, "教育研究用機器備品取得"},
          {"2025-03-31", "31010", "", "87080", "100", 1200000, "機器備品除却"}},
         1200000, 26800000,
         {"1000 第１号基本金 - - - 0", "1001 前期繰越高 20000000 20000000 0 0", "1100 当期組入高 - - - 0",
          "2601 校舎増築 5000000 5000000 - 0", "2602 教育研究用機器備品取得 3000000 3000000 - 0",
          "2800 計 8000000 8000000 0 0", "2810 当期取崩高 - - - 0", "2811 機器備品除却 -1200000 -1200000 - 0",
          "2890 計 -1200000 -1200000 0 0", "2900 当期末残高 26800000 26800000 0 0"}},
        {"item sub-accounts",
         true,
         {{"101", "校舎"}, {"102", "機器備品"}},
         {{"2024-04-01", "87080", "101", "31010", "100", 5000000, "校舎増築"},
          {"2024-10-15", "87080", "102", "31010", "100", 3000000, "教育研究用機器備品取得"},
          {"2025-03-31", "31010", "100", "87080", "102", 1200000, "機器備品除却"}},
         1200000, 26800000,
         {"1000 第１号基本金 - - - 0", "1001 前期繰越高 20000000 20000000 0 0", "1100 当期組入高 - - - 0",
          "1110 校舎 - - - 0", "1111 校舎増築 5000000 5000000 - 0", "1190 小　計 5000000 5000000 0 0",
          "1210 機器備品 - - - 0", "1211 教育研究用機器備品取得 3000000 3000000 - 0",
          "1290 小　計 3000000 3000000 0 0", "2800 計 8000000 8000000 0 0", "2810 当期取崩高 - - - 0",
          "2811 機器備品除却 -1200000 -1200000 - 0", "2890 計 -1200000 -1200000 0 0",
          "2900 当期末残高 26800000 26800000 0 0"}},
        {"a debit the schedule cannot place",
         false,
         {{"100", "第１号基本金"}},
         {{"2024-04-01", "87080", "100", "31010", "", 5000000, "校舎増築"},
          {"2024-10-15", "87080", "100", "31010", "", 3000000, "教育研究用機器備品取得"},
          {"2025-03-31", "31010", "", "87080", "100", 1200000, "機器備品除却"},
          {"2025-03-31", "31010", "999", "87130", "", 500000, "要組入高の修正"}},
         1700000, 26300000,
         {"1000 第１号基本金 - - - 0", "1001 前期繰越高 20000000 20000000 0 0", "1100 当期組入高 - - - 0",
          "2601 校舎増築 5000000 5000000 - 0", "2602 教育研究用機器備品取得 3000000 3000000 - 0",
          "2800 計 8000000 8000000 0 0", "2810 当期取崩高 - - - 0", "2811 機器備品除却 -1200000 -1200000 - 0",
          "2890 計 -1200000 -1200000 0 0", "2900 当期末残高 26800000 26800000 0 0", "2950 貸借対照表との差額 - -500000 - 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFolder folder;
        db::Database& www = folder.www;
        annextest::WorkTables w(www);
        w.account(QStringLiteral("31010"), QStringLiteral("第１号基本金"), 0,
                  Amounts{20000000, 0, c.debit, 8000000, c.closing});
        w.account(QStringLiteral("87080"), QStringLiteral("基本金組入額"), 0);
        w.account(QStringLiteral("87130"), QStringLiteral("基本金取崩額"), 0);
        for (const char* hojo : {"100", "150", "200", "999"})
            w.sub(QStringLiteral("31010"), QString::fromLatin1(hojo), QStringLiteral("内訳"),
                  Amounts{c.split && QLatin1String(hojo) == QLatin1String("100") ? 20000000 : 0});
        for (const auto& [hojo, name] : c.items)
            w.sub(QStringLiteral("87080"), QString::fromLatin1(hojo), QString::fromUtf8(name));
        for (const Line& l : c.lines)
            w.line(QString::fromLatin1(l.date), QString::fromLatin1(l.Lcode), QString::fromLatin1(l.LHcode),
                   QString::fromLatin1(l.Rcode), QString::fromLatin1(l.RHcode), l.yen, QString::fromUtf8(l.text));
        BuildBasicFund(www);
        const QStringList got = scheduleRows(www, QStringLiteral("ID < 3000"));
        EXPECT_EQ(got, c.expected) << got.join(QLatin1Char('\n')).toStdString();
    }
}

// A year with a withdrawal, a difference to the balance sheet and the fourth fund's opening on the
// account itself, worked out by hand. 第１号基本金 (31010): 20,000,000 brought forward, 5,000,000
// and 3,000,000 incorporated, 1,200,000 withdrawn for scrapped equipment, and 500,000 taken off
// against 基本金取崩額 on a sub-account the schedule cannot place: closing 26,300,000 on the
// balance sheet against 26,800,000 in the schedule, a difference of △500,000. 第４号基本金 (31040):
// 3,000,000 brought forward on the account itself (no sub-account holds an opening), 200,000
// incorporated on its sub-account 100: 3,200,000. 基本金 (31000): 23,000,000 brought forward,
// closing 29,500,000 = 23,000,000 + 8,200,000 − 1,200,000 − 500,000, each block adding up and the
// total's difference shown above its closing.
TEST(KihonkinTotal, AddsUpWithAWithdrawalAndADifference)
{
    peltest::TempDir tmp;
    db::Database www;
    www.open(tmp.sub(QStringLiteral("work"), true));
    annextest::WorkTables w(www);
    w.account(QStringLiteral("31000"), QStringLiteral("基本金"), 0, Amounts{23000000, 0, 1700000, 8200000, 29500000});
    w.account(QStringLiteral("31010"), QStringLiteral("第１号基本金"), 0, Amounts{20000000, 0, 1700000, 8000000, 26300000});
    w.account(QStringLiteral("31040"), QStringLiteral("第４号基本金"), 0, Amounts{3000000, 0, 0, 200000, 3200000});
    w.account(QStringLiteral("87080"), QStringLiteral("基本金組入額"), 0);
    w.account(QStringLiteral("87130"), QStringLiteral("基本金取崩額"), 0, Amounts{0, 0, 0, 500000, 500000});
    for (const char* hojo : {"100", "150", "200", "999"})
        w.sub(QStringLiteral("31010"), QString::fromLatin1(hojo), QStringLiteral("内訳"));
    w.sub(QStringLiteral("31040"), QStringLiteral("100"), QStringLiteral("組入済"), Amounts{0, 0, 0, 200000, 200000});
    w.sub(QStringLiteral("31040"), QStringLiteral("200"), QStringLiteral("未組入"));
    w.sub(QStringLiteral("87080"), QStringLiteral("100"), QStringLiteral("第１号基本金"));
    w.sub(QStringLiteral("87080"), QStringLiteral("400"), QStringLiteral("第４号基本金"));
    w.line(QStringLiteral("2024-04-01"), QStringLiteral("87080"), QStringLiteral("100"), QStringLiteral("31010"), {},
           5000000, QStringLiteral("校舎増築"));
    w.line(QStringLiteral("2024-10-15"), QStringLiteral("87080"), QStringLiteral("100"), QStringLiteral("31010"), {},
           3000000, QStringLiteral("機器備品取得"));
    w.line(QStringLiteral("2025-03-31"), QStringLiteral("31010"), {}, QStringLiteral("87080"), QStringLiteral("100"),
           1200000, QStringLiteral("機器備品除却"));
    w.line(QStringLiteral("2025-03-31"), QStringLiteral("31010"), QStringLiteral("999"), QStringLiteral("87130"), {},
           500000, QStringLiteral("要組入高の修正"));
    w.line(QStringLiteral("2025-03-31"), QStringLiteral("87080"), QStringLiteral("400"), QStringLiteral("31040"),
           QStringLiteral("100"), 200000, QStringLiteral("恒常的に保持すべき資金"));
    BuildBasicFund(www);
    const QStringList expected{
        "1000 第１号基本金 - - - 0", "1001 前期繰越高 20000000 20000000 0 0", "1100 当期組入高 - - - 0",
        "2601 校舎増築 5000000 5000000 - 0", "2602 機器備品取得 3000000 3000000 - 0", "2800 計 8000000 8000000 0 0",
        "2810 当期取崩高 - - - 0", "2811 機器備品除却 -1200000 -1200000 - 0", "2890 計 -1200000 -1200000 0 0",
        "2900 当期末残高 26800000 26800000 0 0", "2950 貸借対照表との差額 - -500000 - 0",
        "5000 第４号基本金 - - - 0", "5010 前期繰越高 3000000 3000000 0 0", "5020 当期組入高 200000 200000 0 0",
        "5030 当期取崩高 0 0 0 0", "5040 当期末残高 3200000 3200000 0 0",
        "10000 合　　計 - - - 0", "10001 前期繰越高 - 23000000 0 2", "10002 当期組入高 - 8200000 - 1",
        "10003 当期取崩高 - -1200000 - 1", "10005 貸借対照表との差額 - -500000 - 1", "10004 当期末残高 - 29500000 0 2"};
    const QStringList got = scheduleRows(www, QStringLiteral("ID < 3000 OR ID >= 5000"));
    EXPECT_EQ(got, expected) << got.join(QLatin1Char('\n')).toStdString();
    // Only one heading of the first block reads 当期取崩高.
    EXPECT_EQ(got.filter(QStringLiteral("当期取崩高 - - -")).size(), 1);
}

// The fourth fund's not-yet-incorporated part (31040/200) changing in the year, worked out by hand:
// 未組入高 moves from the opening to the closing of 31040/200 and the change stands on the
// incorporations' row, so that each column adds up (前期繰越高 + 当期組入高 − 当期取崩高 = 当期末残高);
// 要組入高 is 組入高 + 未組入高 on every row. 31040: 3,000,000 brought forward, 300,000 credited,
// 100,000 debited, 3,200,000 closing.
TEST(KihonkinFourthFund, NotYetIncorporatedChangeAddsUp)
{
    const struct {
        const char* name;
        qint64 kisyu200, closing200;
        QStringList expected;
    } cases[] = {
        // 250,000 − 400,000 = △150,000 of the not-yet-incorporated part made good.
        {"shrinking", 400000, 250000,
         {"5010 前期繰越高 3400000 3000000 400000 0", "5020 当期組入高 150000 300000 -150000 0",
          "5030 当期取崩高 100000 100000 0 0", "5040 当期末残高 3450000 3200000 250000 0"}},
        // 600,000 − 100,000 = 500,000 more left not incorporated.
        {"growing", 100000, 600000,
         {"5010 前期繰越高 3100000 3000000 100000 0", "5020 当期組入高 800000 300000 500000 0",
          "5030 当期取崩高 100000 100000 0 0", "5040 当期末残高 3800000 3200000 600000 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFolder folder;
        db::Database& www = folder.www;
        annextest::WorkTables w(www);
        w.account(QStringLiteral("31040"), QStringLiteral("第４号基本金"), 0, Amounts{3000000, 0, 100000, 300000, 3200000});
        w.sub(QStringLiteral("31040"), QStringLiteral("100"), QStringLiteral("組入高"));
        const qint64 change = c.closing200 - c.kisyu200;
        w.sub(QStringLiteral("31040"), QStringLiteral("200"), QStringLiteral("未組入高"),
              Amounts{c.kisyu200, 0, std::max<qint64>(-change, 0), std::max<qint64>(change, 0), c.closing200});
        BuildBasicFund(www);
        const QStringList got = scheduleRows(www, QStringLiteral("ID > 5000 AND ID < 6000"));
        EXPECT_EQ(got, c.expected) << got.join(QLatin1Char('\n')).toStdString();
    }
}

TEST(KihonkinPrintSql, TheTotalAlwaysPrints)
{
    EXPECT_EQ(kihonkinPrintSql({true, false, false, true}),
              QStringLiteral("SELECT * FROM kihonkin WHERE ID >= 10000 OR (ID >= 1000 AND ID < 3000) OR "
                             "(ID >= 5000 AND ID < 6000) ORDER BY RowNo"));
    EXPECT_EQ(kihonkinPrintSql({false, false, false, false}),
              QStringLiteral("SELECT * FROM kihonkin WHERE ID >= 10000 ORDER BY RowNo"));
}

}  // namespace
