// The funds ledger over a small work folder: where each kind of journal line lands on the fund
// statement's lines (MakeLedgerTable) and how a line's ledger is laid out with its carry-forward,
// month and total rows (AddLedgerTotals).
#include "books/FundsLedger.h"

#include "books/common/LedgerPeriod.h"
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"
#include "platform/text/Progress.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pel::books;
using pel::db::Database;

namespace {

// Each test gets a fresh work folder in a temporary directory, holding the five work tables, one
// head row, nine accounts and eleven fund statement lines.
class FundsLedgerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        www.open(tmp.path());
        for (const char* t : {"kamoku", "kamoku2", "hojokamoku", "denpyou1", "Head"})
            www.createTable(pel::schema::table(pel::schema::Folder::Work, QString::fromLatin1(t)));
        // The head period matches the dates inPeriod hands over, so a voucher dated 2027-04-01
        // falls outside it.
        www.exec(QStringLiteral("INSERT INTO head (\"自期日\", \"至期日\") VALUES ('2026-04-01', '2027-03-31')"));
        // code, name, flgB, flgG, flgH
        account("11110", "現金", 1, 1, 0);
        account("12000", "預金", 1, 1, 0);
        account("15000", "貸付金", 1, 0, 11);
        account("21000", "未払金", 1, 0, 0);
        account("22000", "前受金", 1, 0, 13);
        account("26000", "預り金", 1, 0, 30);
        account("27000", "仮受金", 1, 0, 45);
        account("41000", "授業料", 2, 0, 0);
        account("51000", "消耗品費", 2, 0, 0);
        // SNo, name, FlgA, FlgC, code, FlgH, 前残高
        fundLine(10, "授業料収入", 0, 1, "41000", 0, 1000);
        fundLine(20, "貸付金回収収入", 0, 1, "15000", 0, 0);
        fundLine(30, "貸付金回収収入（特）", 0, 1, "-1011", 0, 0);
        fundLine(40, "預り金受入収入", 0, 1, "26200", 30, 0);
        fundLine(50, "預り金受入収入（先）", 0, 1, "26050", 30, 0);
        fundLine(90, "収入の部合計", 4, 1, "", 0, 0);
        fundLine(110, "消耗品費支出", 0, 0, "51000", 0, 0);
        fundLine(140, "未払金支払支出", 0, 0, "21000", 0, 0);
        fundLine(150, "前受金支出", 0, 0, "22000", 0, 0);
        fundLine(160, "前期末前受金", 0, 0, "-0011", 0, 0);
        fundLine(190, "支出の部合計", 4, 0, "", 0, 0);
    }
    void account(const QString& code, const QString& name, int b, int g, int h)
    {
        www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgB, FlgG, FlgH) VALUES (?,?,0,?,?,?)"),
                 {code, name, b, g, h});
    }
    void fundLine(int sno, const QString& name, int a, int c, const QString& code, int h, int mae)
    {
        www.exec(QStringLiteral("INSERT INTO kamoku2 (SNo, \"科目名\", FlgA, FlgC, code, FlgH, \"前残高\") VALUES (?,?,?,?,?,?,?)"),
                 {sno, name, a, c, code, h, mae});
    }
    // SNo, date, debit, credit, debit amount, credit amount, FlgT, FlgU, FlgV
    void line(int sno, const char* date, const QString& l, const QString& r, int lk, int rk, QVariant flgT = 1,
              int flgU = 0, int flgV = 0, int sub = 1)
    {
        // tekiyou1 embeds the voucher number, so expected ledger rows such as 摘要4 name their
        // voucher, while tekiyou2 is the same for every line.
        www.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, tekiyou1,"
                                " tekiyou2, FlgT, FlgU, FlgV) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {sno, sub, QString::fromLatin1(date), l, r, lk, rk, QStringLiteral("摘要%1").arg(sno),
                  QStringLiteral("補足"), flgT, flgU, flgV});
    }
    // The distributed rows of WTBL2 as "Code|SNo|voucher|debit|credit|FlgC".
    QStringList distributed()
    {
        QStringList out;
        // SNo 0 rows are the carry-forward rows, so SNo > 0 keeps only what the distribution
        // placed.
        for (const auto& r : www.rows(QStringLiteral(
                 "SELECT Code, SNo, Denpyou_No, Lkingaku, Rkingaku, FlgC FROM WTBL2 WHERE SNo > 0 ORDER BY SNo")))
            out << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), num(r[3]), num(r[4]), r[5].toString()}
                       .join(QLatin1Char('|'));
        return out;
    }
    // WTBL2B as "Code|SNo|date|tekiyou1|debit|credit|balance|Flg".
    QStringList ledger(const QString& where = {})
    {
        QStringList out;
        // where is spliced in before ORDER BY, so it must start with a space. mid(5) drops the
        // year and its dash, leaving MM-dd, and a null date gives an empty field.
        for (const auto& r : www.rows(QStringLiteral("SELECT Code, SNo, hizuke, tekiyou1, Lkingaku, Rkingaku, zandaka, Flg"
                                                     " FROM WTBL2B") + where + QStringLiteral(" ORDER BY Code, SNo")))
            out << QStringList{r[0].toString(), r[1].toString(), r[2].toString().mid(5), r[3].toString(), num(r[4]),
                               num(r[5]), num(r[6]), r[7].toString()}
                       .join(QLatin1Char('|'));
        return out;
    }
    // A null amount becomes an empty field, so a debit-only row reads "1000||0" rather than
    // showing a zero credit.
    static QString num(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 0); }

protected:
    peltest::TempDir tmp;
    Database www;
};

using MakeLedgerTableTest = FundsLedgerTest;
using AddLedgerTotalsTest = FundsLedgerTest;

using bookstest::inPeriod;

// Department 1 with no adjusting, unsettled or other choices, the selection most cases use.
LedgerSelection input() { return inPeriod(1, false, false, 0, 0, 0); }

}  // namespace

TEST_F(MakeLedgerTableTest, DistributesEachKindOfLine)
{
    // A case's rows are the expected distributed() strings, and unplaced lists the vouchers no
    // fund line could take.
    struct Case {
        const char* name;
        std::function<void()> journal;
        LedgerSelection sel;
        QStringList rows;
        QList<int> unplaced;
    };
    const Case cases[] = {
        {"debit linked to a payment line against an unlinked fund account: one row",
         [&] { line(1, "2026-04-10", "51000", "11110", 1000, 1000); }, input(), {"110|1|1|1000||0"}, {}},
        {"two fund accounts without links: nothing", [&] { line(1, "2026-04-10", "11110", "12000", 500, 500); }, input(),
         {}, {}},
        {"an activity account against a linked balance-sheet account at equal amounts: nothing",
         [&] { line(1, "2026-04-10", "51000", "21000", 800, 800); }, input(), {}, {}},
        {"the same as a compound voucher: a row on each account's payment line",
         [&] { line(1, "2026-04-10", "51000", "21000", 1000, 800); }, input(), {"110|1|1|1000||0", "140|2|1||800|0"}, {}},
        {"flgH 11 against a fund account lands on -1011",
         [&] { line(1, "2026-04-10", "15000", "11110", 600, 600); }, input(), {"30|1|1|600||1"}, {}},
        {"credit flgH 13 against a fund account lands on -0011",
         [&] { line(1, "2026-04-10", "11110", "22000", 300, 300); }, input(), {"160|1|1||300|0"}, {}},
        {"link number 30 lands on the first line carrying it in side-then-code order",
         [&] { line(1, "2026-04-10", "11110", "26000", 700, 700); }, input(), {"50|1|1||700|1"}, {}},
        {"a link number no line carries lands nowhere and is listed once",
         [&] {
             // Both lines of voucher 7 carry link 45, which no fund line has, yet 7 appears once
             // in unplaced. Voucher 8 still distributes, with running number 1.
             line(7, "2026-04-10", "11110", "27000", 200, 200);
             line(7, "2026-04-10", "11110", "27000", 100, 100, 1, 0, 0, 2);
             line(8, "2026-04-11", "51000", "11110", 50, 50);
         },
         input(), {"110|1|8|50||0"}, {7}},
        {"a receipt and a payment in date order, running numbers over the table",
         [&] {
             line(2, "2026-05-01", "51000", "11110", 40, 40);
             line(1, "2026-04-01", "11110", "41000", 900, 900);
         },
         input(), {"10|1|1||900|1", "110|2|2|40||0"}, {}},
        {"a total department counts an apportioned line once, by its combined row",
         [&] {
             // With department 0, voucher 5 yields only its 900 row, not the 400 and 500 rows,
             // while voucher 6's single 70 row is kept.
             line(5, "2026-06-10", "51000", "11110", 900, 900, 0);
             line(5, "2026-06-10", "51000", "11110", 400, 400, 1);
             line(5, "2026-06-10", "51000", "11110", 500, 500, 2);
             line(6, "2026-06-11", "51000", "11110", 70, 70, 2);
         },
         inPeriod(0, false, false, 0, 0, 0), {"110|1|5|900||0", "110|2|6|70||0"}, {}},
        {"only the adjusting vouchers, unsettled lines left out",
         [&] {
             // With SeiriMode 2 and MikessaiFlg 1 only voucher 2 is expected. Voucher 1 has FlgU
             // 0, voucher 3 has FlgV 1, and voucher 4 lies after the period.
             line(1, "2026-04-10", "51000", "11110", 10, 10, 1, 0);
             line(2, "2026-04-11", "51000", "11110", 20, 20, 1, 1);
             line(3, "2026-04-12", "51000", "11110", 30, 30, 1, 1, 1);
             line(4, "2027-04-01", "51000", "11110", 40, 40, 1, 1);
         },
         inPeriod(1, false, false, 0, 2, 1), {"110|1|2|20||0"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the journal is cleared between cases, so the exact row lists also show that each
        // MakeLedgerTable call rebuilds WTBL2.
        www.exec(QStringLiteral("DELETE FROM denpyou1"));
        c.journal();
        const FundDistribution d = MakeLedgerTable(www, c.sel);
        EXPECT_EQ(distributed(), c.rows);
        EXPECT_EQ(d.rows, c.rows.size());
        EXPECT_EQ(d.unplacedVouchers, c.unplaced);
        // A carry-forward row per fund line, with the line's balance before the period.
        EXPECT_EQ(www.scalar(QStringLiteral("SELECT COUNT(*) FROM WTBL2 WHERE SNo = 0")).toInt(), 11);
        EXPECT_EQ(num(www.scalar(QStringLiteral("SELECT zandaka FROM WTBL2 WHERE SNo = 0 AND Code = 10"))),
                  QStringLiteral("1000"));
    }
    // The message joins the voucher numbers with the ideographic comma, and an empty list gives an
    // empty message.
    EXPECT_EQ((FundDistribution{0, {7, 8}}.unplacedMessage()),
              QStringLiteral("資金収支計算書の行が見つからない仕訳がありましたので、集計していません。\n伝票番号：7、8"));
    EXPECT_TRUE((FundDistribution{}.unplacedMessage().isEmpty()));
}

TEST_F(MakeLedgerTableTest, WithoutTheSpecialLineTheAccountsOwnLine)
{
    www.exec(QStringLiteral("DELETE FROM kamoku2 WHERE code = '-1011'"));
    line(1, "2026-04-10", "15000", "11110", 600, 600);
    MakeLedgerTable(www, input());
    EXPECT_EQ(distributed(), QStringList{"20|1|1|600||1"});
}

// Stopped among its lines, the distribution leaves WTBL2 as the last one made it.
TEST_F(MakeLedgerTableTest, AStopLeavesTheTableAsItWas)
{
    line(1, "2026-04-10", "51000", "11110", 1000, 1000);
    MakeLedgerTable(www, input());
    const QStringList before = distributed();
    ASSERT_FALSE(before.isEmpty());
    line(2, "2026-04-11", "51000", "11110", 200, 200);
    line(3, "2026-04-12", "51000", "11110", 300, 300);
    int steps = 0;
    // The callback returns false on its second call, which stops the run. steps == 2 shows it was
    // not called again afterwards.
    pel::FunctionProgress stop([&](qint64, qint64) { return ++steps < 2; });
    EXPECT_TRUE(MakeLedgerTable(www, input(), &stop).stopped);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(distributed(), before);
    EXPECT_FALSE(MakeLedgerTable(www, input()).stopped);
    EXPECT_EQ(distributed().size(), 3);
}

TEST_F(AddLedgerTotalsTest, LaysOutEachLine)
{
    line(1, "2026-04-10", "51000", "11110", 1000, 1000);
    line(2, "2026-04-10", "51000", "11110", 200, 200);
    line(3, "2026-05-01", "11110", "41000", 5000, 5000);
    line(4, "2026-06-05", "51000", "11110", 300, 300);
    line(5, "2026-06-06", "21000", "11110", 50, 50);
    MakeLedgerTable(www, input());
    // The labels come from the library's own constant and function, so the expectations follow
    // whatever text it uses.
    const QString T = kLedgerTotalText;
    auto month = [](int m) { return ledgerMonthText(m); };
    const QStringList supplies{
        "110|0||繰り越し|||0|",
        "110|2|04-10|摘要1|1000|||",
        "110|4||摘要2|200||1200|",
        "110|5||" + month(4) + "|1200|0|1200|1",
        "110|7|06-05|摘要4|300||1500|",
        "110|8||" + month(6) + "|300|0|1500|1",
        "110|10||" + T + "|1500|0|1500|",
    };
    // On the receipt line the credit adds to the carried 1000, giving 1000 + 5000 = 6000.
    const QStringList tuition{
        "10|0||繰り越し|||1000|",
        "10|2|05-01|摘要3||5000|6000|",
        "10|3||" + month(5) + "|0|5000|6000|1",
        "10|5||" + T + "|0|5000|6000|",
    };
    // A line with no distributed rows still gets its carry-forward row and a total row of zeros.
    const QStringList emptyLine{"20|0||繰り越し|||0|", "20|3||" + T + "|0|0|0|"};

    FundLedgerState st;
    st.FundLineSNo = QStringLiteral("110");
    LedgerTotals t = AddLedgerTotals(www, st);
    EXPECT_EQ(ledger(), supplies);
    EXPECT_EQ(t.debit, pel::db::Currency::fromYen(1500));
    EXPECT_EQ(t.credit, pel::db::Currency::fromYen(0));
    EXPECT_EQ(t.balance, pel::db::Currency::fromYen(1500));
    EXPECT_EQ(t.count, 3);
    // The distributed row keeps its voucher, line, description and side.
    const auto row = www.rows(QStringLiteral(
        "SELECT Denpyou_No, denpyou_Sub, kamoku, tekiyou2, FlgC FROM WTBL2B WHERE Code = 110 AND SNo = 7"));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.first().value(0).toInt(), 4);
    EXPECT_EQ(row.first().value(1).toInt(), 1);
    EXPECT_EQ(row.first().value(2).toString(), QStringLiteral("消耗品費支出"));
    EXPECT_EQ(row.first().value(3).toString(), QStringLiteral("補足"));
    EXPECT_EQ(row.first().value(4).toInt(), 0);

    // Every line, in SNo order; FundMode goes back to 0.
    st.FundMode = 1;
    // Every line is laid out, and the call leaves FundMode at 0. The eleven distinct codes include
    // both total lines.
    AddLedgerTotals(www, st);
    EXPECT_EQ(st.FundMode, 0);
    EXPECT_EQ(ledger(QStringLiteral(" WHERE Code IN (10, 20, 110)")), tuition + emptyLine + supplies);
    EXPECT_EQ(www.scalar(QStringLiteral("SELECT COUNT(DISTINCT Code) FROM WTBL2B")).toInt(), 11);

    // A range of lines: 10 … 20.
    st.FundMode = 2;
    st.FundFrom = QStringLiteral("10");
    st.FundTo = QStringLiteral("20");
    t = AddLedgerTotals(www, st);
    EXPECT_EQ(ledger(), tuition + emptyLine);
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.balance, pel::db::Currency());

    // A first line after the last: an empty ledger table.
    st.FundMode = 2;
    st.FundFrom = QStringLiteral("110");
    st.FundTo = QStringLiteral("10");
    // With the first line after the last, no line is laid out and WTBL2B ends up empty.
    AddLedgerTotals(www, st);
    EXPECT_TRUE(ledger().isEmpty());
}
