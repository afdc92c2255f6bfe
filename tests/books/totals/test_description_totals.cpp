// The breakdown of one account by description over a small work journal: keys before "／", the
// carried amount signed by the account's side, both sides of one line, the adjusting and
// unsettled choices agreeing with the posting run, and an apportioned line of a total department.
#include "books/DescriptionTotals.h"

#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "engine/Posting.h"
#include "engine/WorkChart.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

using namespace pel::books;
using pel::db::Currency;
using pel::db::Database;

namespace {

// The period the fixture's work head holds, as the screen hands it over from the data module.
pel::core::Period fixturePeriod()
{
    pel::core::Period p;
    p.K = QDate(2024, 4, 1);
    p.S = QDate(2024, 5, 1);
    p.E = QDate(2024, 5, 31);
    return p;
}

class Tshisanhyou3Walk : public ::testing::Test {
public:
    void SetUp() override
    {
        www.open(tmp.path());
        for (const char* t : {"kamoku", "kamoku2", "hojokamoku", "head", "denpyou1"})
            www.createTable(pel::schema::table(pel::schema::Folder::Work, QString::fromLatin1(t)));
        pel::engine::recreateWTBL7(www);
        www.exec(QStringLiteral("INSERT INTO head (\"会計期首\", \"自期日\", \"至期日\") VALUES "
                                "('2024-04-01', '2024-05-01', '2024-05-31')"));
        account("01100", "現金", 0, 1, 0);
        account("02100", "未払金", 0, 1, 1);
        account("05100", "会議費", 0, 2, 0);
        // 会議費: carried 1,000; in the period 500 + 700 (adjusting) debit, 200 credit; one line on
        // both sides; a line after the period; an unsettled line.
        line(1, 1, "2024-04-10", "05100", "01100", 1000, "会議費／弁当代");
        line(2, 1, "2024-05-02", "05100", "01100", 500, "会議費");
        line(3, 1, "2024-05-03", "01100", "05100", 200, "会議費／返金");
        line(4, 1, "2024-05-04", "05100", "05100", 300, "振替");
        line(5, 1, "2024-05-05", "05100", "01100", 700, "会議費", 1, 1);
        line(6, 1, "2024-06-01", "05100", "01100", 999, "会議費");
        line(7, 1, "2024-05-06", "05100", "01100", 50, "O'Brien", 1, 0, 1);
        // 未払金, a credit-side account: a debit of 1,000 before the period.
        line(8, 1, "2024-04-20", "02100", "", 1000, "支払");
    }
    void account(const char* code, const char* name, int a, int b, int c)
    {
        www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgC) VALUES (?,?,?,?,?)"),
                 {QString::fromUtf8(code), QString::fromUtf8(name), a, b, c});
    }
    void line(int sno, int sub, const char* date, const char* l, const char* r, int amount, const char* text,
              int flgT = 1, int flgU = 0, int flgV = 0)
    {
        www.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, FlgT, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, "
                                "tekiyou1, FlgU, FlgV) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                 {sno, sub, flgT, QString::fromUtf8(date), QString::fromUtf8(l), QString::fromUtf8(r), amount, amount,
                  QString::fromUtf8(text), flgU, flgV});
    }
    // "key kurikoshi Lkin Rkin zandaka kensu" per Wktbl4 row in key order.
    QStringList totals()
    {
        QStringList out;
        for (const auto& r : www.rows(kDescriptionGridSql)) {
            QStringList f{r.value(0).toString()};
            for (int i = 1; i <= 4; ++i) f << QString::number(r.value(i).toDouble(), 'f', 0);
            f << r.value(5).toString();
            out << f.join(QLatin1Char(' '));
        }
        return out;
    }

protected:
    peltest::TempDir tmp;
    Database www;
};

}  // namespace

TEST_F(Tshisanhyou3Walk, GroupsBySideAndPeriod)
{
    struct Case {
        const char* name;
        const char* code;
        int seiri;
        int mikessai;
        QStringList rows;
    };
    const Case cases[] = {
        {"everything", "05100", 0, 0,
         {"O'Brien 0 50 0 50 1", "会議費 1000 1200 200 2000 4", "振替 0 300 300 0 2"}},
        {"adjusting left out", "05100", 1, 0, {"O'Brien 0 50 0 50 1", "会議費 1000 500 200 1300 3", "振替 0 300 300 0 2"}},
        // The period's other lines are carried in by description, as the trial balance carries
        // them into 前残高: 会議費 1,000 + 500 − 200, 振替 +300 − 300, O'Brien 50.
        {"adjusting only in the period, the other lines carried in", "05100", 2, 0,
         {"O'Brien 50 0 0 50 1", "会議費 1300 700 0 2000 4", "振替 0 0 0 0 2"}},
        {"unsettled left out", "05100", 0, 1, {"会議費 1000 1200 200 2000 4", "振替 0 300 300 0 2"}},
        {"credit-side account with a debit before the period", "02100", 0, 0, {"支払 -1000 0 0 -1000 1"}},
        {"account without lines", "01999", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildDescriptionTotals(www, {QString::fromUtf8(c.code), false, c.seiri, c.mikessai, fixturePeriod()});
        EXPECT_EQ(totals(), c.rows);
    }
}

TEST_F(Tshisanhyou3Walk, DetailRowsCarryTheCounterAccount)
{
    buildDescriptionTotals(www, {QStringLiteral("05100"), false, 0, 0, fixturePeriod()});
    const auto rows = www.rows(kDescriptionDetailSql, pel::db::Params::named({{QStringLiteral(":key"), QStringLiteral("振替")}}));
    ASSERT_EQ(rows.size(), 2);
    // SNo, ID, SubID, tekimeiID, hizuke, tekimei, aitekamoku, kurikoshi, Lkin, Rkin
    EXPECT_EQ(rows[0].value(1).toInt(), 4);
    EXPECT_EQ(rows[0].value(6).toString(), QStringLiteral("会議費"));
    EXPECT_EQ(rows[0].value(8).toDouble(), 300);
    EXPECT_TRUE(rows[0].value(9).isNull());
    EXPECT_EQ(rows[1].value(9).toDouble(), 300);
    // A key holding an apostrophe is bound, not spliced into the filter.
    EXPECT_EQ(www.rows(kDescriptionDetailSql, pel::db::Params::named({{QStringLiteral(":key"), QStringLiteral("O'Brien")}})).size(), 1);
    const auto carried = www.rows(kDescriptionDetailSql, pel::db::Params::named({{QStringLiteral(":key"), QStringLiteral("会議費")}}));
    ASSERT_FALSE(carried.isEmpty());
    EXPECT_EQ(carried[0].value(5).toString(), QStringLiteral("会議費／弁当代"));
    EXPECT_EQ(carried[0].value(7).toDouble(), 1000);
    // A side whose counter account is not in the chart shows an empty name.
    buildDescriptionTotals(www, {QStringLiteral("02100"), false, 0, 0, fixturePeriod()});
    EXPECT_EQ(www.scalar(QStringLiteral("SELECT aitekamoku FROM WTBL")).toString(), QString());
}

// The descriptions add up to the trial balance's row of the account under every choice: 前残高,
// 借方 and 貸方. With adjusting vouchers only, 会議費's row carries 1,000 + 500 − 200 + 300 − 300 + 50
// = 1,350 in and counts the adjusting 700.
TEST_F(Tshisanhyou3Walk, AgreesWithTheTrialBalanceRowUnderEachChoice)
{
    for (int seiri : {0, 1, 2}) {
        for (int mikessai : {0, 1}) {
            SCOPED_TRACE(seiri * 10 + mikessai);
            pel::engine::PostingOptions o;
            o.Kdate = QDate(2024, 4, 1);
            o.Sdate = QDate(2024, 5, 1);
            o.Edate = QDate(2024, 5, 31);
            o.SeiriMode = seiri;
            o.MikessaiFlg = mikessai;
            www.exec(QStringLiteral("UPDATE kamoku SET \"借方\" = NULL, \"貸方\" = NULL, \"前残高\" = NULL"));
            pel::engine::postPeriod(www, o);
            buildDescriptionTotals(www, {QStringLiteral("05100"), false, seiri, mikessai, fixturePeriod()});
            const auto tb = www.rows(QStringLiteral("SELECT \"前残高\", \"借方\", \"貸方\" FROM kamoku WHERE code = '05100'"));
            const auto sums = www.rows(kDescriptionTotalsSql);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Currency::fromDouble(sums[0].value(i).toDouble()), Currency::fromDouble(tb[0].value(i).toDouble()))
                    << "column " << i;
            if (seiri == 2 && mikessai == 0) {
                EXPECT_EQ(tb[0].value(0).toDouble(), 1350);
                EXPECT_EQ(tb[0].value(1).toDouble(), 700);
            }
        }
    }
}

TEST_F(Tshisanhyou3Walk, TotalDepartmentCountsAnApportionedLineOnce)
{
    // A department-0 voucher in a total department's work journal: the accumulator line (FlgT 0)
    // and the two members' shares.
    line(990001, 1, "2024-05-10", "05100", "01100", 800, "按分", 0);
    line(990001, 1, "2024-05-10", "05100", "01100", 500, "按分", 1);
    line(990001, 1, "2024-05-10", "05100", "01100", 300, "按分", 2);
    buildDescriptionTotals(www, {QStringLiteral("05100"), true, 0, 0, fixturePeriod()});
    EXPECT_TRUE(totals().contains(QStringLiteral("按分 0 800 0 800 1"))) << totals().join(u'|').toStdString();
    // Without the total department's rule every row would count.
    buildDescriptionTotals(www, {QStringLiteral("05100"), false, 0, 0, fixturePeriod()});
    EXPECT_TRUE(totals().contains(QStringLiteral("按分 0 1600 0 1600 3")));
}
