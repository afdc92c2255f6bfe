// The general ledger builders over a small work folder: the rows of an account ledger (carry
// forward, details with counter-account or "諸　口", month rows, total, order numbers), the line
// selection of the department and of the period dialog's choices, the sub-account ledger and the
// run over every posting account; the print's batch and the ledgers its options leave out.
#include "books/GeneralLedger.h"
#include "books/GeneralLedgerPrint.h"
#include "books/LedgerJournal.h"
#include "books/LedgerOfEveryAccount.h"

#include "books/common/LedgerPeriod.h"
#include "core/dm/JournalLine.h"
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "core/schema/MakeTable.h"
#include "core/tools/TableCsv.h"
#include "platform/db/Database.h"
#include "platform/report/Document.h"
#include "platform/report/Report.h"
#include "platform/report/ReportFixtures.h"
#include "platform/text/Cp932.h"
#include "platform/text/Progress.h"
#include "platform/ui/ScriptedPrompt.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace pel::books;
using pel::db::Database;

namespace {

using bookstest::inPeriod;

class BuildAccountLedgerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        www.open(tmp.path());
        for (const char* t : {"kamoku", "hojokamoku", "denpyou1", "Head"})
            www.createTable(pel::schema::table(pel::schema::Folder::Work, QString::fromLatin1(t)));
        www.exec(QStringLiteral("INSERT INTO head (\"自期日\", \"至期日\") VALUES ('2026-04-01', '2027-03-31')"));
        account("10000", "資産の部", 1, 0, {});
        account("11110", "現金", 0, 0, 100000);
        account("12000", "預金", 0, 0, 0);
        account("41000", "授業料", 0, 1, 50000);
        account("51000", "消耗品費", 0, 0, {});
        account("52000", "旅費", 0, 0, {});
        account("53000", "未払金", 0, 1, {});
        account("99999", "空科目", 0, 0, 5000);
        www.exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\", \"前残高\") VALUES "
                                "('12000','001','普通預金',30000)"));
        // SNo, Sub_No, date, L, LH, R, RH, Lkin, Rkin, FlgT, FlgU, FlgV, FlgW
        line(1, 1, "2026-04-10", "51000", "", "11110", "", 10000, 10000, 1);
        line(2, 1, "2026-04-30", "11110", "", "41000", "", 20000, 20000, 1);
        line(3, 1, "2026-05-02", "11110", "", "41000", "", 10000, 4000, 1);
        for (int s = 4; s <= 6; ++s) line(s, 1, "2026-05-20", "51000", "", "11110", "", 1000, 1000, 1);
        line(7, 1, "2026-06-01", "51000", "", "11110", "", 500, 500, 1, 1);
        line(8, 1, "2026-06-02", "51000", "", "11110", "", 300, 300, 1, 0, 1);
        // An apportioned line: the combined row (department 0) and the two shares.
        line(9, 1, "2026-06-10", "51000", "", "11110", "", 900, 900, 0);
        line(9, 1, "2026-06-10", "51000", "", "11110", "", 400, 400, 1);
        line(9, 1, "2026-06-10", "51000", "", "11110", "", 500, 500, 2);
        line(10, 1, "2026-04-05", "12000", "001", "41000", "", 100, 100, 1, 1);
        line(11, 1, "2026-04-05", "12000", "001", "41000", "", 100, 100, 1, 1);
        line(12, 1, "2026-04-30", "12000", "001", "41000", "", 20000, 20000, 1);
        // Department 0's voucher under numbering per department, and an internal transaction.
        line(990001, 1, "2026-06-20", "52000", "", "53000", "", 600, 600, 0);
        line(990001, 1, "2026-06-20", "52000", "", "53000", "", 300, 300, 1);
        line(990001, 1, "2026-06-20", "52000", "", "53000", "", 300, 300, 2);
        line(13, 1, "2026-07-01", "52000", "", "53000", "", 700, 700, 1, 0, 0, 1);
    }
    void account(const QString& code, const QString& name, int a, int c, QVariant mae)
    {
        www.exec(QStringLiteral("INSERT INTO kamoku (code, \"科目名\", FlgA, FlgC, \"前残高\") VALUES (?,?,?,?,?)"),
                 {code, name, a, c, mae});
    }
    void line(int sno, int sub, const char* date, const QString& l, const QString& lh, const QString& r,
              const QString& rh, int lk, int rk, int flgT, int flgU = 0, int flgV = 0, int flgW = 0)
    {
        www.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, LHcode, Rcode, RHcode, Lkingaku,"
                                " Rkingaku, tekiyou1, LflgS, FlgT, FlgU, FlgV, FlgW) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {sno, sub, QString::fromLatin1(date), l, lh, r, rh, lk, rk, QStringLiteral("摘要%1").arg(sno), 3, flgT,
                  flgU, flgV, flgW});
    }
    // WTBL2 as "SNo|date|tekiyou1|debit|credit|balance|counter|code|Flg|key" rows.
    QStringList ledger()
    {
        QStringList out;
        auto num = [](const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 0); };
        for (const auto& r : www.rows(QStringLiteral(
                 "SELECT SNo, hizuke, tekiyou1, Lkingaku, Rkingaku, zandaka, aitekamoku, aiteCode, Flg, Bumonmei"
                 " FROM WTBL2 ORDER BY rowid")))
            out << QStringList{r[0].toString(), r[1].toString().mid(5), r[2].toString(), num(r[3]), num(r[4]),
                               num(r[5]), r[6].toString(), r[7].toString(), r[8].toString(), r[9].toString()}
                       .join(QLatin1Char('|'));
        return out;
    }

protected:
    peltest::TempDir tmp;
    Database www;
};

}  // namespace

namespace {

// Row builders in the layout of ledger(): carry forward, detail, month and total rows.
QString cf(const QString& key, int zan, const QString& text = QStringLiteral("繰越"))
{
    return QStringLiteral("0||%1|||%2||||%3").arg(text).arg(zan).arg(key);
}
QString det(int sno, const QString& date, const QString& t1, const QString& l, const QString& r, const QString& zan,
            const QString& aite, const QString& code, const QString& key)
{
    return QStringList{QString::number(sno), date, t1, l, r, zan, aite, code, QString(), key}.join(QLatin1Char('|'));
}
QString mon(int sno, int month, const QString& l, const QString& r, int zan, const QString& key)
{
    return QStringLiteral("%1||%2|%3|%4|%5|||1|%6").arg(sno).arg(ledgerMonthText(month), l, r).arg(zan).arg(key);
}
QString tot(int sno, int l, int r, int zan, const QString& key)
{
    return QStringLiteral("%1||%2|%3|%4|%5||||%6").arg(sno).arg(kLedgerTotalText).arg(l).arg(r).arg(zan).arg(key);
}

}  // namespace

TEST_F(BuildAccountLedgerTest, OneAccount)
{
    EXPECT_EQ(ledgerMonthText(4), QStringLiteral(" ＊＊ 04 月　計　＊＊"));
    const QString G = QStringLiteral("11110"), K = QStringLiteral("41000"), B = QStringLiteral("52000");
    const QString supplies = QStringLiteral("消耗品費"), s5 = QStringLiteral("51000");
    const QString owed = QStringLiteral("未払金"), o5 = QStringLiteral("53000");
    struct Case {
        const char* name;
        QString code;
        LedgerSelection sel;
        QStringList rows;
        LedgerTotals totals;
    };
    const Case cases[] = {
        {"cash of the total department: shares per department, compound line, three lines on one date",
         G,
         {},
         {cf(G, 100000), det(2, "04-10", "摘要1", "", "10000", "90000", supplies, s5, G),
          det(4, "04-30", "摘要2", "20000", "", "110000", "授業料", K, G), mon(5, 4, "20000", "10000", 110000, G),
          det(7, "05-02", "摘要3", "10000", "", "120000", kLedgerCompound, "", G),
          det(9, "05-20", "摘要4", "", "1000", "", supplies, s5, G), det(11, "", "摘要5", "", "1000", "", supplies, s5, G),
          det(13, "", "摘要6", "", "1000", "117000", supplies, s5, G), mon(14, 5, "10000", "3000", 117000, G),
          det(16, "06-01", "摘要7", "", "500", "116500", supplies, s5, G),
          det(18, "06-02", "摘要8", "", "300", "116200", supplies, s5, G),
          det(20, "06-10", "摘要9", "", "400", "", supplies, s5, G),
          det(22, "", "摘要9", "", "500", "115300", supplies, s5, G), mon(23, 6, "0", "1700", 115300, G),
          tot(24, 30000, 14700, 115300, G)},
         {Currency::fromYen(30000), Currency::fromYen(14700), Currency::fromYen(115300), 10}},
        {"adjusting vouchers and unsettled lines left out, the apportioned line combined",
         G,
         inPeriod(0, true, false, 0, 1, 1),
         {cf(G, 100000), det(2, "04-10", "摘要1", "", "10000", "90000", supplies, s5, G),
          det(4, "04-30", "摘要2", "20000", "", "110000", "授業料", K, G), mon(5, 4, "20000", "10000", 110000, G),
          det(7, "05-02", "摘要3", "10000", "", "120000", kLedgerCompound, "", G),
          det(9, "05-20", "摘要4", "", "1000", "", supplies, s5, G), det(11, "", "摘要5", "", "1000", "", supplies, s5, G),
          det(13, "", "摘要6", "", "1000", "117000", supplies, s5, G), mon(16, 5, "10000", "3000", 117000, G),
          det(18, "06-10", "摘要9", "", "900", "116100", supplies, s5, G), mon(19, 6, "0", "900", 116100, G),
          tot(20, 30000, 13900, 116100, G)},
         {Currency::fromYen(30000), Currency::fromYen(13900), Currency::fromYen(116100), 7}},
        {"only the adjusting vouchers",
         G,
         inPeriod(0, false, false, 0, 2, 0),
         {cf(G, 100000), det(8, "06-01", "摘要7", "", "500", "99500", supplies, s5, G), mon(12, 6, "0", "500", 99500, G),
          tot(13, 0, 500, 99500, G)},
         {Currency::fromYen(0), Currency::fromYen(500), Currency::fromYen(99500), 1}},
        {"credit-side account of an input department: two left-out adjusting lines first, 諸　口 on the credit side",
         K,
         inPeriod(1, false, false, 0, 1, 0),
         {cf(K, 50000), det(4, "04-30", "摘要2", "", "20000", "", "現金", G, K),
          det(6, "", "摘要12", "", "20000", "90000", "預金", QStringLiteral("12000"), K), mon(7, 4, "0", "40000", 90000, K),
          det(9, "05-02", "摘要3", "", "4000", "94000", kLedgerCompound, "", K), mon(10, 5, "0", "4000", 94000, K),
          tot(11, 0, 44000, 94000, K)},
         {Currency::fromYen(0), Currency::fromYen(44000), Currency::fromYen(94000), 3}},
        {"an account without lines: carry forward, month 00, total",
         QStringLiteral("99999"),
         {},
         {cf(QStringLiteral("99999"), 5000), QStringLiteral("1||%1|||5000|||1|99999").arg(ledgerMonthText(0)),
          tot(2, 0, 0, 5000, QStringLiteral("99999"))},
         {Currency::fromYen(0), Currency::fromYen(0), Currency::fromYen(5000), 0}},
        {"numbering per department with apportioned lines combined: department 0's voucher once",
         B,
         inPeriod(0, true, false, 1, 0, 0),
         {cf(B, 0), det(2, "06-20", "摘要990001", "600", "", "600", owed, o5, B), mon(3, 6, "600", "0", 600, B),
          det(5, "07-01", "摘要13", "700", "", "1300", owed, o5, B), mon(6, 7, "700", "0", 1300, B),
          tot(7, 1300, 0, 1300, B)},
         {Currency::fromYen(1300), Currency::fromYen(0), Currency::fromYen(1300), 2}},
        {"input department with internal transactions left out",
         B,
         inPeriod(1, false, true, 0, 0, 0),
         {cf(B, 0), det(2, "06-20", "摘要990001", "600", "", "", owed, o5, B),
          det(4, "", "摘要990001", "300", "", "", owed, o5, B), det(6, "", "摘要990001", "300", "", "1200", owed, o5, B),
          mon(7, 6, "1200", "0", 1200, B), tot(8, 1200, 0, 1200, B)},
         {Currency::fromYen(1200), Currency::fromYen(0), Currency::fromYen(1200), 3}},
        {"a code the chart lacks: nothing written, totals zero", QStringLiteral("88888"), {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerState st;
        st.LedgerCode = c.code;
        const LedgerTotals t = BuildAccountLedger(www, st, inPeriod(c.sel));
        EXPECT_EQ(ledger(), c.rows);
        EXPECT_EQ(t.debit, c.totals.debit);
        EXPECT_EQ(t.credit, c.totals.credit);
        EXPECT_EQ(t.balance, c.totals.balance);
        EXPECT_EQ(t.count, c.totals.count);
        EXPECT_EQ(st.LedgerKind, 1);
    }
}

// The period's first and last days belong to the ledger; the days just outside do not.
TEST_F(BuildAccountLedgerTest, FirstAndLastDaysOfThePeriod)
{
    const QString E = QStringLiteral("99999"), G = QStringLiteral("11110"), cash = QStringLiteral("現金");
    line(21, 1, "2026-03-31", "99999", "", "11110", "", 1, 1, 1);
    line(22, 1, "2026-04-01", "99999", "", "11110", "", 200, 200, 1);
    line(23, 1, "2027-03-31", "11110", "", "99999", "", 30, 30, 1);
    line(24, 1, "2027-04-01", "99999", "", "11110", "", 4000, 4000, 1);
    LedgerState st;
    st.LedgerCode = E;
    const LedgerTotals t = BuildAccountLedger(www, st, inPeriod());
    EXPECT_EQ(ledger(), (QStringList{cf(E, 5000), det(2, "04-01", "摘要22", "200", "", "5200", cash, G, E),
                                     mon(3, 4, "200", "0", 5200, E), det(5, "03-31", "摘要23", "", "30", "5170", cash, G, E),
                                     mon(6, 3, "0", "30", 5170, E), tot(7, 200, 30, 5170, E)}));
    EXPECT_EQ(t.debit, Currency::fromYen(200));
    EXPECT_EQ(t.credit, Currency::fromYen(30));
    EXPECT_EQ(t.balance, Currency::fromYen(5170));
    EXPECT_EQ(t.count, 2);
}

TEST_F(BuildAccountLedgerTest, EveryPostingAccountEqualsOneByOne)
{
    const LedgerSelection sel = inPeriod(0, false, false, 0, 0, 0);
    LedgerState st;
    st.LedgerMode = 1;
    BuildAccountLedger(www, st, sel);
    const QStringList all = ledger();
    EXPECT_EQ(st.LedgerCode, QStringLiteral("99999"));
    EXPECT_EQ(st.LedgerMode, 0);

    QStringList oneByOne;
    const auto codes = www.rows(QStringLiteral("SELECT code, \"科目名\" FROM kamoku WHERE FlgA = 0 ORDER BY code"));
    ASSERT_EQ(codes.size(), 7);
    for (const auto& c : codes) {
        LedgerState one;
        one.LedgerCode = c[0].toString();
        BuildAccountLedger(www, one, sel);
        QStringList rows = ledger();
        ASSERT_FALSE(rows.isEmpty());
        // Within a ledger the order numbers rise strictly.
        for (int i = 1; i < rows.size(); ++i)
            EXPECT_LT(rows[i - 1].section(QLatin1Char('|'), 0, 0).toInt(), rows[i].section(QLatin1Char('|'), 0, 0).toInt())
                << rows[i].toStdString();
        // The run over the chart names the account in its carry-forward row.
        rows[0].replace(QStringLiteral("|繰越|"), QStringLiteral("|【%1】    繰越|").arg(c[1].toString()));
        oneByOne << rows;
    }
    EXPECT_EQ(all, oneByOne);

    // The rows put aside in the scratch file as they wait for the chart's order (after every
    // row, after a few): the same rows in the same order.
    const qint64 held = ledgerBytesHeld;
    for (const qint64 bytes : {qint64(1), qint64(600), qint64(2000)}) {
        SCOPED_TRACE(bytes);
        ledgerBytesHeld = bytes;
        const qint64 before = ledgerRowsPutAside;
        LedgerState aside;
        aside.LedgerMode = 1;
        const LedgerTotals t = BuildAccountLedger(www, aside, sel);
        EXPECT_FALSE(t.stopped);
        EXPECT_GT(ledgerRowsPutAside, before);
        EXPECT_EQ(ledger(), all);
        EXPECT_EQ(aside.LedgerCode, QStringLiteral("99999"));
    }
    ledgerBytesHeld = held;

    st.LedgerMode = 2;
    st.LedgerFrom = QStringLiteral("41000");
    st.LedgerTo = QStringLiteral("51000");
    BuildAccountLedger(www, st, sel);
    QStringList keys;
    for (const auto& r : ledger())
        if (r.startsWith(QStringLiteral("0|"))) keys << r.section(QLatin1Char('|'), 2, 2) + r.section(QLatin1Char('|'), 9);
    EXPECT_EQ(keys, (QStringList{QStringLiteral("繰越41000"), QStringLiteral("繰越51000")}));
}

// A range of accounts' ledgers is built a piece of accounts at a time, and an account with more
// lines than a piece holds a range of days at a time. With pieces
// of three lines the cash account (eleven lines on seven days) is read in four ranges: 04-01 to
// 05-19 (three lines), 05-20 to 05-31 (three), 06-01 to 06-09 (two), 06-10 to the year end (three):
// May's and June's sums, the balance and the order numbers carry over the cuts, and the balance
// shows on the last line of each range's last day as it does unsplit.
TEST_F(BuildAccountLedgerTest, BusyAccountInRangesOfDays)
{
    const QString G = QStringLiteral("11110"), supplies = QStringLiteral("消耗品費"), s5 = QStringLiteral("51000");
    // 100000 - 10000 = 90000; + 20000 = 110000 (April 20000 / 10000); + 10000 = 120000 (a compound
    // line); - 3 x 1000 = 117000 (May 10000 / 3000); - 500 = 116500; - 300 = 116200; the
    // apportioned line's shares - 400 - 500 = 115300 (June 0 / 1700); the year 30000 / 14700.
    const QStringList cash{
        cf(G, 100000),
        det(2, "04-10", "摘要1", "", "10000", "90000", supplies, s5, G),
        det(4, "04-30", "摘要2", "20000", "", "110000", "授業料", QStringLiteral("41000"), G),
        mon(5, 4, "20000", "10000", 110000, G),
        det(7, "05-02", "摘要3", "10000", "", "120000", kLedgerCompound, "", G),
        det(9, "05-20", "摘要4", "", "1000", "", supplies, s5, G),
        det(11, "", "摘要5", "", "1000", "", supplies, s5, G),
        det(13, "", "摘要6", "", "1000", "117000", supplies, s5, G),
        mon(14, 5, "10000", "3000", 117000, G),
        det(16, "06-01", "摘要7", "", "500", "116500", supplies, s5, G),
        det(18, "06-02", "摘要8", "", "300", "116200", supplies, s5, G),
        det(20, "06-10", "摘要9", "", "400", "", supplies, s5, G),
        det(22, "", "摘要9", "", "500", "115300", supplies, s5, G),
        mon(23, 6, "0", "1700", 115300, G),
        tot(24, 30000, 14700, 115300, G)};
    struct Case {
        const char* name;
        qint64 piece;
        qint64 reads;  // pieces and ranges read
    };
    const Case cases[] = {
        {"every account in one piece", ledgerPieceLines, 1},
        // cash 4 ranges; 12000 (3 lines) a piece; 41000 2 ranges (04-05 | 04-30, 05-02); 51000 4
        // (04-10 | 05-20 | 06-01, 06-02 | 06-10); 52000 and 53000 2 each (06-20 | 07-01); 99999 a piece.
        {"pieces of three lines", 3, 16},
    };
    const qint64 wholePiece = ledgerPieceLines;
    QStringList unsplit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ledgerPieceLines = c.piece;
        const qint64 before = ledgerRangesRead;
        LedgerState st;
        st.LedgerMode = 2;
        st.LedgerFrom = QStringLiteral("00000");
        st.LedgerTo = QStringLiteral("99999");
        const LedgerTotals t = BuildAccountLedger(www, st, inPeriod());
        EXPECT_FALSE(t.stopped);
        EXPECT_EQ(ledgerRangesRead - before, c.reads);
        const QStringList rows = ledger();
        EXPECT_EQ(rows.filter(QRegularExpression(QStringLiteral("\\|11110$"))), cash);
        if (unsplit.isEmpty()) unsplit = rows;
        else EXPECT_EQ(rows, unsplit);
    }
    ledgerPieceLines = wholePiece;
}

// The ledger of every account, made in one pass over the period's lines, against the one-account
// ledgers as the oracle: seeded years of random lines (dates in and out of the period and several
// on a day, apportioned lines with their shares, compound lines, an account on both sides, codes
// the chart lacks or does not post to, sub-accounts, empty values, adjusting, unsettled and
// internal lines, vouchers numbered per department), under each of the period dialog's choices,
// with the rows held or put aside after every row. Every value of every row compared, NULL told
// from an empty text.
TEST_F(BuildAccountLedgerTest, EveryAccountInOnePassEqualsTheOneAccountLedgers)
{
    auto rows = [&] {
        QStringList out;
        QStringList cols;
        for (const auto& f : ledgerTableDef().fields) cols << QStringLiteral("quote(%1)").arg(f.name);
        for (const auto& r : www.rows(QStringLiteral("SELECT %1 FROM WTBL2 ORDER BY rowid").arg(cols.join(QLatin1Char(',')))))
            out << [&] {
                QStringList v;
                for (const auto& x : r) v << x.toString();
                return v.join(QLatin1Char('|'));
            }();
        return out;
    };
    const QStringList codes{QStringLiteral("11110"), QStringLiteral("12000"), QStringLiteral("41000"),
                            QStringLiteral("51000"), QStringLiteral("52000"), QStringLiteral("53000"),
                            QStringLiteral("10000"), QStringLiteral("77777")};
    struct Case {
        const char* name;
        LedgerSelection sel;
    };
    const Case cases[] = {
        {"department shares of a total", inPeriod()},
        {"apportioned lines combined", inPeriod(0, true)},
        {"combined, numbered per department", inPeriod(0, true, false, 1)},
        {"an input department, internal lines left out", inPeriod(1, false, true)},
        {"adjusting and unsettled lines left out", inPeriod(0, true, false, 0, 1, 1)},
        {"only the adjusting lines", inPeriod(0, false, false, 0, 2, 0)},
    };
    const qint64 held = ledgerBytesHeld;
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 rnd(seed);
        auto pick = [&](int n) { return int(rnd() % unsigned(n)); };
        www.exec(QStringLiteral("DELETE FROM denpyou1"));
        for (int v = 0; v < 120; ++v) {
            const int sno = pick(8) == 0 ? 990000 + v : 100 + v;
            const QDate day = QDate(2026, 3, 25).addDays(pick(380));
            for (int sub = 1; sub <= 1 + pick(2); ++sub) {
                const QString l = codes[pick(codes.size())];
                const QString r = pick(10) == 0 ? l : codes[pick(codes.size())];
                const QVariant lh = l == QStringLiteral("12000") && pick(2) ? QVariant(QStringLiteral("001")) : QVariant();
                const QVariant rh = r == QStringLiteral("12000") && pick(2) ? QVariant(QStringLiteral("001")) : QVariant();
                const int amount = 100 * (1 + pick(50));
                const int other = pick(6) == 0 ? amount + 100 : amount;
                const int shares = pick(4) == 0 ? 2 + pick(3) : 0;
                // The combined line first (department 0), then its shares; a plain line has a
                // department of its own, now and then none.
                for (int k = 0; k <= shares; ++k) {
                    const QVariant flgT = shares ? QVariant(k) : pick(12) == 0 ? QVariant() : QVariant(1 + pick(3));
                    www.exec(QStringLiteral("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, LHcode, Rcode, RHcode,"
                                            " Lkingaku, Rkingaku, tekiyou1, tekiyou2, LflgS, RflgS, FlgT, FlgU, FlgV,"
                                            " FlgW, FlgX) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                             {sno, sub, day.toString(Qt::ISODate), l, lh, r, rh, k ? amount / shares : amount,
                              k ? other / shares : other,
                              pick(9) == 0 ? QVariant() : QVariant(QStringLiteral("摘要%1\"記号\"").arg(pick(30))),
                              pick(3) == 0 ? QVariant(QStringLiteral("二")) : QVariant(),
                              pick(3) == 0 ? QVariant() : QVariant(pick(4)), pick(3) == 0 ? QVariant() : QVariant(pick(4)),
                              flgT, pick(8) == 0 ? 1 : 0, pick(10) == 0 ? QVariant(1) : QVariant(),
                              pick(10) == 0 ? 1 : 0, pick(5) == 0 ? QVariant(pick(3)) : QVariant()});
                }
            }
        }
        const auto chart = www.rows(QStringLiteral("SELECT code, \"科目名\" FROM kamoku WHERE FlgA = 0 ORDER BY code"));
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("seed %1, %2").arg(seed).arg(QString::fromLatin1(c.name)).toStdString());
            const LedgerSelection sel = inPeriod(c.sel);
            QStringList expected;
            LedgerTotals last;
            for (const auto& a : chart) {
                LedgerState one;
                one.LedgerCode = a[0].toString();
                last = BuildAccountLedger(www, one, sel);
                QStringList r = rows();
                ASSERT_FALSE(r.isEmpty());
                // The account's ledger made as its lines are read (a busy account's way): the same.
                const qint64 lines = ledgerLinesHeld;
                ledgerLinesHeld = 0;
                ledgerBytesHeld = 1;
                LedgerState again;
                again.LedgerCode = one.LedgerCode;
                const LedgerTotals t = BuildAccountLedger(www, again, sel);
                ledgerLinesHeld = lines;
                ledgerBytesHeld = held;
                EXPECT_EQ(rows(), r) << a[0].toString().toStdString();
                EXPECT_EQ(t.balance, last.balance);
                EXPECT_EQ(t.count, last.count);
                EXPECT_EQ(again.LedgerKind, 1);
                r[0].replace(QStringLiteral("'繰越'"), QStringLiteral("'【%1】    繰越'").arg(a[1].toString()));
                expected << r;
            }
            for (const qint64 bytes : {held, qint64(1)}) {
                ledgerBytesHeld = bytes;
                LedgerState every;
                every.LedgerMode = 1;
                const LedgerTotals t = BuildAccountLedger(www, every, sel);
                EXPECT_EQ(rows(), expected);
                EXPECT_EQ(t.debit, last.debit);
                EXPECT_EQ(t.credit, last.credit);
                EXPECT_EQ(t.balance, last.balance);
                EXPECT_EQ(t.count, last.count);
            }
            ledgerBytesHeld = held;
        }
    }
}

TEST_F(BuildAccountLedgerTest, BuildSubAccountLedger)
{
    const QString S = QStringLiteral("12000001");
    const QStringList expected{cf(S, 30000, QStringLiteral("繰り越し")),
                               det(4, "04-30", "摘要12", "20000", "", "50000", "授業料", QStringLiteral("41000"), S),
                               mon(5, 4, "20000", "0", 50000, S), tot(7, 20000, 0, 50000, S)};
    // The table left in another layout (the funds ledger's) is made anew.
    www.exec(QStringLiteral("CREATE TABLE WTBL2 (Code INTEGER, kamoku VARCHAR(40))"));
    struct Case {
        const char* name;
        int mode;
        QString hojo;
        QStringList rows;
    };
    const Case cases[] = {
        {"one sub-account, two left-out adjusting lines first", 0, QStringLiteral("001"), expected},
        {"the sub-account range", 1, {}, expected},
        {"a sub-account the work sub-accounts lack: no carry forward",
         0,
         QStringLiteral("002"),
         {QStringLiteral("1||%1|||0|||1|12000002").arg(ledgerMonthText(0)), tot(3, 0, 0, 0, QStringLiteral("12000002"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerState st;
        st.LedgerMode = c.mode;
        st.LedgerCode = QStringLiteral("12000");
        st.LedgerHojoCode = c.hojo;
        st.LedgerFlgC = QStringLiteral("0");
        st.LedgerSubFrom = st.LedgerSubTo = QStringLiteral("12000");
        st.LedgerSubFromHojo = QStringLiteral("000");
        st.LedgerSubToHojo = QStringLiteral("999");
        const LedgerTotals t = BuildSubAccountLedger(www, st, inPeriod(0, false, true, 0, 1, 0));
        EXPECT_EQ(ledger(), c.rows);
        EXPECT_EQ(st.LedgerKind, 2);
        EXPECT_EQ(t.count, c.rows.size() > 2 ? 1 : 0);
    }
}

TEST_F(BuildAccountLedgerTest, LedgerCsv)
{
    const QString file = tmp.sub(QStringLiteral("motocyo.csv"));
    auto read = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString header = QStringLiteral(
        "\"伝票番号\",\"枝番号\",\"日付\",\"相手科目\",\"補助科目\",\"借方金額\",\"貸方金額\",\"残高\",\"摘要名１\","
        "\"摘要名２\",\"Bhojokamoku\",\"SNo\",\"Flg\",\"nengatu\",\"aiteCode\",\"Bumonmei\",\"税区分\",\"FlgT\","
        "\"決算整理\",\"FlgX\"\r\n");
    pel::ui::ScopedScript script;
    LedgerState st;
    st.LedgerCode = QStringLiteral("11110");
    BuildAccountLedger(www, st, inPeriod());
    ASSERT_TRUE(LedgerCsv(www, file).written);
    const QStringList lines = pel::text::fromCp932(read()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral(",,,,,,,100000,\"繰越\",,,0,,\"\",,\"11110\",,,,"));
    EXPECT_EQ(lines[2], QStringLiteral("1,1,\"2026/04/10\",\"消耗品費\",\"\",,10000,90000,\"摘要1\",\"\",\"\",2,,"
                                       "\"202604\",\"51000\",\"11110\",\"3\",1,0,"));

    // An existing file is written over only once the screen has asked (はい); until then the
    // result says it exists and the file stays as it was.
    st.LedgerCode = QStringLiteral("99999");
    BuildAccountLedger(www, st, inPeriod());
    ASSERT_TRUE(LedgerCsv(www, file).exists);
    ASSERT_TRUE(LedgerCsv(www, file, true).written);
    const QByteArray bytes = read();
    EXPECT_EQ(pel::text::fromCp932(bytes),
              header + QStringLiteral(",,,,,,,5000,\"繰越\",,,0,,\"\",,\"99999\",,,,\r\n"
                                      ",,,,,,,5000,\" ＊＊ 00 月　計　＊＊\",,,1,1,\"\",,\"99999\",,,,\r\n"
                                      ",,,,,0,0,5000,\"　　　　合　　　計\",,,2,,\"\",,\"99999\",,,,\r\n"));
    st.LedgerCode = QStringLiteral("11110");
    BuildAccountLedger(www, st, inPeriod());
    EXPECT_FALSE(LedgerCsv(www, file).written);
    EXPECT_TRUE(script->texts().isEmpty());  // the question is the screen's (writeCsvAsking)
    EXPECT_EQ(read(), bytes);

    // Told to its progress against the ledger's rows; stopped there, nothing is written over.
    qint64 total = -1;
    pel::FunctionProgress stop([&](qint64, qint64 rows) {
        total = rows;
        return false;
    });
    const auto stopped = LedgerCsv(www, file, true, &stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.written);
    EXPECT_EQ(total, www.rowCount(QStringLiteral("WTBL2")));
    EXPECT_EQ(read(), bytes);
}

TEST_F(BuildAccountLedgerTest, WorkFolderPreparedAgainOverEitherLayout)
{
    struct Case {
        const char* name;
        const char* layout;  // WTBL2 as another screen left it; empty: the ledger's own
    };
    const Case cases[] = {{"the ledger's layout", ""},
                          {"another layout", "CREATE TABLE WTBL2 (Code INTEGER, kamoku VARCHAR(40), FlgC INTEGER)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerState st;
        st.LedgerCode = QStringLiteral("99999");
        BuildAccountLedger(www, st, inPeriod());
        if (*c.layout) {
            www.dropTable(QStringLiteral("WTBL2"));
            www.exec(QString::fromLatin1(c.layout));
        }
        // What opening the data folder does to the work folder.
        EXPECT_NO_THROW(pel::schema::TMakeTable::MakeTableW(www));
        st.LedgerCode = QStringLiteral("99999");
        EXPECT_EQ(BuildAccountLedger(www, st, inPeriod()).balance, Currency::fromYen(5000));
        EXPECT_EQ(ledger().size(), 3);
    }
}

// --- the print's ledgers -------------------------------------------------------------------------

namespace {

// The ledger keys WTBL2 holds, in table order.
QStringList ledgerKeys(Database& www)
{
    QStringList keys;
    for (const auto& r : www.rows(QStringLiteral("SELECT Bumonmei FROM WTBL2 ORDER BY rowid")))
        if (keys.isEmpty() || keys.last() != r.value(0).toString()) keys << r.value(0).toString();
    return keys;
}

}  // namespace

TEST_F(BuildAccountLedgerTest, PruneAccountLedgers)
{
    account("98000", "残高なし", 0, 0, {});
    struct Case {
        const char* name;
        const char* change;  // applied to the work chart before the build
        LedgerPruning pruning;
        QStringList keys;
    };
    const QStringList active{QStringLiteral("11110"), QStringLiteral("12000"), QStringLiteral("41000"),
                             QStringLiteral("51000"), QStringLiteral("52000"), QStringLiteral("53000")};
    const Case cases[] = {
        {"印刷しない: every ledger of three rows goes, a carried balance too", "", {false, true}, active},
        {"印刷する: only those whose balance is zero go", "", {true, true}, active + QStringList{QStringLiteral("99999")}},
        {"a balance-sheet account with FlgG 901 never prints", "UPDATE kamoku SET FlgB = 1, FlgG = 901 WHERE code = '12000'",
         {true, true}, QStringList(active).filter(QRegularExpression(QStringLiteral("^(?!12000)"))) + QStringList{QStringLiteral("99999")}},
        {"FlgG 110 and 100 never print", "UPDATE kamoku SET FlgG = CASE code WHEN '41000' THEN 110 ELSE 100 END"
                                         " WHERE code IN ('41000', '53000')",
         {false, true}, {QStringLiteral("11110"), QStringLiteral("12000"), QStringLiteral("51000"), QStringLiteral("52000")}},
        {"補助科目付き科目 印刷しない: an account with sub-accounts goes, one marked without any stays",
         "UPDATE kamoku SET FlgD = 1 WHERE code IN ('12000', '41000')", {false, false},
         QStringList(active).filter(QRegularExpression(QStringLiteral("^(?!12000)")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        www.exec(QStringLiteral("UPDATE kamoku SET FlgB = 0, FlgG = 0, FlgD = 0"));
        if (*c.change) www.exec(QString::fromUtf8(c.change));
        LedgerState st;
        BuildLedgerRange(www, st, inPeriod(0, false, false, 0, 0, 0), LedgerRange::AllAccounts, {}, c.pruning);
        EXPECT_EQ(ledgerKeys(www), c.keys);
    }
}

TEST_F(BuildAccountLedgerTest, PruneSubAccountLedgers)
{
    www.exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\", \"前残高\") VALUES "
                            "('12000','002','定期預金',700), ('12000','003','別段預金',0)"));
    for (bool printInactive : {false, true}) {
        SCOPED_TRACE(printInactive);
        LedgerState st;
        BuildLedgerRange(www, st, inPeriod(), LedgerRange::AllSubAccounts, {}, {printInactive, true});
        const QStringList expected = printInactive ? QStringList{QStringLiteral("12000001"), QStringLiteral("12000002")}
                                                   : QStringList{QStringLiteral("12000001")};
        EXPECT_EQ(ledgerKeys(www), expected);
    }
}

TEST_F(BuildAccountLedgerTest, BuildBatchLedgersEqualsTheOneLedgerBuilds)
{
    www.exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD, \"補助科目名\", \"前残高\") VALUES "
                            "('12000','002','定期預金',700)"));
    // 12000 has sub-accounts; 41000 is marked so but has none (its postings must stay in the book).
    www.exec(QStringLiteral("UPDATE kamoku SET FlgD = CASE WHEN code IN ('12000', '41000') THEN 1 ELSE 0 END"));
    const LedgerSelection sel = inPeriod(0, true, false, 0, 0, 0);
    QStringList expected;
    for (const auto& r : www.rows(QStringLiteral("SELECT code, FlgC FROM kamoku WHERE FlgA = 0 ORDER BY code"))) {
        LedgerState st;
        st.LedgerCode = r.value(0).toString();
        st.LedgerFlgC = r.value(1).toString();
        if (st.LedgerCode == QLatin1String("12000")) {
            for (const char* h : {"001", "002"}) {
                st.LedgerHojoCode = QString::fromLatin1(h);
                BuildSubAccountLedger(www, st, sel);
                expected += ledger();
            }
        } else {
            BuildAccountLedger(www, st, sel);
            expected += ledger();
        }
    }
    LedgerState st;
    BuildBatchLedgers(www, st, sel);
    EXPECT_EQ(ledger(), expected);
    EXPECT_EQ(www.rowCount(QStringLiteral("WTBL2C")), expected.size());
    EXPECT_EQ(ledgerKeys(www).mid(0, 4), (QStringList{QStringLiteral("11110"), QStringLiteral("12000001"),
                                                      QStringLiteral("12000002"), QStringLiteral("41000")}));

    // The print's batch prunes the account ledgers only: the empty sub-account ledger stays.
    BuildLedgerBatch(www, st, sel, {false, true});
    EXPECT_EQ(ledgerKeys(www), (QStringList{QStringLiteral("11110"), QStringLiteral("12000001"), QStringLiteral("12000002"),
                                            QStringLiteral("41000"), QStringLiteral("51000"), QStringLiteral("52000"),
                                            QStringLiteral("53000")}));
}

TEST_F(BuildAccountLedgerTest, Tmotocyou_PTemplate)
{
    // Three one-page ledgers; the chart is its own data folder here (path names, no tax exceptions).
    www.exec(QStringLiteral("UPDATE kamoku SET \"前残高\" = 1234567890 WHERE code = '99999'"));
    auto prepare = [&](const LedgerPrintSetup& s) {
        LedgerState st;
        BuildLedgerRange(www, st, inPeriod(0, false, false, 0, 0, 0), LedgerRange::AccountRange,
                         {QStringLiteral("52000"), QStringLiteral("99999"), {}, {}}, {true, true});
        LedgerPrintJob job = setupLedgerPrint(www, www, s);
        pel::report::Document doc;
        QString err;
        EXPECT_TRUE(job.report->prepare(doc, false, &err)) << err.toStdString();
        return doc;
    };
    LedgerPrintSetup plain;
    const auto doc = prepare(plain);
    ASSERT_EQ(doc.pageCount(), 3);
    // Read back from the PDF: an account without a sub-account closes its title by its own name,
    // and the dates are written as every print writes them.
    const QString pdf = tmp.path() + QStringLiteral("/ledger.pdf");
    ASSERT_TRUE(doc.exportPdf(pdf));
    const QString printed = reporttest::plain(reporttest::pdfPages(pdf).join(QLatin1Char('\f')));
    EXPECT_TRUE(printed.contains(QStringLiteral("総勘定元帳 【旅費】"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("\\b20\\d\\d/\\d\\d/\\d\\d\\b"))))
        << printed.toStdString();
    EXPECT_FALSE(printed.contains(QRegularExpression(QStringLiteral("\\b\\d\\d-\\d\\d-\\d\\d\\b"))))
        << printed.toStdString();
    EXPECT_TRUE(doc.pageText(0).contains(QStringLiteral("科目コード (52000)")));
    EXPECT_TRUE(doc.pageText(2).contains(QStringLiteral("科目コード (99999)")));
    EXPECT_FALSE(doc.pageText(0).contains(QStringLiteral("部門")));
    // Amounts of ten digits print in a smaller font.
    double big = 0;
    for (const auto& it : doc.pages[2].items)
        if (it.text == QStringLiteral("1,234,567,890")) big = it.font.pointSizeF();
    EXPECT_GT(big, 0.0);
    EXPECT_LT(big, 9.0);

    struct Case {
        const char* name;
        bool duplex, noBreak, columns;
        int pages;
        std::vector<int> emptyPages;  // 1-based: pages without a ledger's rows
    };
    const Case cases[] = {
        // The first ledger ends on page 1 (odd): no break after it; the second on page 2 (even):
        // the band after its footer starts page 3, and the third ledger starts page 4, after
        // which the same happens again.
        {"duplex", true, false, false, 5, {3, 5}},
        {"no page per account", false, true, false, 1, {}},
        {"department columns", false, false, true, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerPrintSetup s;
        s.duplex = c.duplex;
        s.noPageBreak = c.noBreak;
        s.departmentColumns = c.columns;
        const auto d = prepare(s);
        ASSERT_EQ(d.pageCount(), c.pages);
        for (int p = 1; p <= d.pageCount(); ++p) {
            const bool empty = std::find(c.emptyPages.begin(), c.emptyPages.end(), p) != c.emptyPages.end();
            EXPECT_EQ(d.pageText(p - 1).contains(QStringLiteral("繰越")), !empty) << p;
        }
        EXPECT_EQ(d.pageText(0).contains(QStringLiteral("決算整理")), c.columns);
    }

    // A font size that is no whole number stops before anything is prepared.
    LedgerPrintSetup bad;
    bad.fontSize = QStringLiteral("x");
    EXPECT_THROW(setupLedgerPrint(www, www, bad), pel::core::print::NotANumber);
}

TEST_F(BuildAccountLedgerTest, AStoppedBuildChangesNothing)
{
    LedgerState st;
    st.LedgerCode = QStringLiteral("11110");
    st.LedgerFlgC = QStringLiteral("0");
    BuildAccountLedger(www, st, inPeriod());
    const QStringList shown = ledger();
    const LedgerState kept = st;
    struct Case {
        const char* name;
        std::function<void(LedgerState&)> ask;  // what the caller sets before the build
        std::function<bool(LedgerState&, pel::Progress*)> build;
        int stopAt;  // the step that says stop
    };
    auto everyAccount = [](LedgerState& s) { s.LedgerMode = 1; };
    const Case cases[] = {
        {"every account", everyAccount,
         [&](LedgerState& s, pel::Progress* p) { return !BuildAccountLedger(www, s, inPeriod(), p).stopped; }, 1},
        {"the sub-account range",
         [](LedgerState& s) {
             s.LedgerMode = 1;
             s.LedgerSubFrom = QStringLiteral("00000");
             s.LedgerSubTo = QStringLiteral("99999");
         },
         [&](LedgerState& s, pel::Progress* p) { return !BuildSubAccountLedger(www, s, inPeriod(), p).stopped; }, 1},
        {"the batch", [](LedgerState&) {},
         [&](LedgerState& s, pel::Progress* p) { return BuildBatchLedgers(www, s, inPeriod(), p); }, 1},
        // One account's ledger counts its lines: stopped among them.
        {"one account, at its third line", [](LedgerState& s) { s.LedgerCode = QStringLiteral("51000"); },
         [&](LedgerState& s, pel::Progress* p) { return !BuildAccountLedger(www, s, inPeriod(), p).stopped; }, 4},
        {"one sub-account, at its second line",
         [](LedgerState& s) {
             s.LedgerCode = QStringLiteral("12000");
             s.LedgerHojoCode = QStringLiteral("001");
         },
         [&](LedgerState& s, pel::Progress* p) { return !BuildSubAccountLedger(www, s, inPeriod(), p).stopped; }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int steps = 0;
        pel::FunctionProgress stop([&](qint64, qint64) { return ++steps < c.stopAt; });
        LedgerState s = kept;
        c.ask(s);
        const LedgerState asked = s;
        EXPECT_FALSE(c.build(s, &stop));
        EXPECT_EQ(steps, c.stopAt);
        // WTBL2 and the state as they were, in whatever mode the caller had set.
        EXPECT_EQ(ledger(), shown);
        EXPECT_EQ(s.LedgerCode, asked.LedgerCode);
        EXPECT_EQ(s.LedgerHojoCode, asked.LedgerHojoCode);
        EXPECT_EQ(s.LedgerKind, asked.LedgerKind);
    }
}

// A long journal is read under the build's progress: a stop while the lines are read ends the build
// there, before anything is written, with WTBL2 and the state as they were.
TEST_F(BuildAccountLedgerTest, AStopWhileTheLinesAreReadChangesNothing)
{
    const int more = 3 * pel::core::kJournalReadStep;
    www.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                            " INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, Lkingaku, Rkingaku, FlgT)"
                            " SELECT 100000 + i, 1, '2026-05-15', '51000', '11110', 1, 1, 1 FROM n"),
             {more});
    LedgerState st;
    st.LedgerCode = QStringLiteral("11110");
    st.LedgerFlgC = QStringLiteral("0");
    BuildAccountLedger(www, st, inPeriod());
    const QStringList shown = ledger();
    ASSERT_GT(shown.size(), more);
    const LedgerState kept = st;
    struct Case {
        const char* name;
        std::function<void(LedgerState&)> ask;
        std::function<bool(LedgerState&, pel::Progress*)> build;
        qint64 toldWithin = pel::core::kJournalReadStep;  // the lines read at most when first told
    };
    const Case cases[] = {
        {"one account", [](LedgerState& s) { s.LedgerCode = QStringLiteral("51000"); },
         [&](LedgerState& s, pel::Progress* p) { return !BuildAccountLedger(www, s, inPeriod(), p).stopped; }},
        {"every account", [](LedgerState& s) { s.LedgerMode = 1; },
         [&](LedgerState& s, pel::Progress* p) { return !BuildAccountLedger(www, s, inPeriod(), p).stopped; }},
        {"the sub-account range",
         [](LedgerState& s) {
             s.LedgerMode = 1;
             s.LedgerSubFrom = QStringLiteral("00000");
             s.LedgerSubTo = QStringLiteral("99999");
         },
         [&](LedgerState& s, pel::Progress* p) { return !BuildSubAccountLedger(www, s, inPeriod(), p).stopped; }},
        {"the batch", [](LedgerState&) {},
         [&](LedgerState& s, pel::Progress* p) { return BuildBatchLedgers(www, s, inPeriod(), p); }},
        // Told while the rows waiting for the chart's order go to the scratch file (here after
        // every row), before the read's own step comes.
        {"every account, its rows put aside", [](LedgerState& s) { s.LedgerMode = 1; },
         [&](LedgerState& s, pel::Progress* p) {
             const qint64 held = ledgerBytesHeld;
             ledgerBytesHeld = 1;
             const qint64 before = ledgerRowsPutAside;
             const bool built = !BuildAccountLedger(www, s, inPeriod(), p).stopped;
             ledgerBytesHeld = held;
             EXPECT_GT(ledgerRowsPutAside, before);
             return built;
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint64> told;
        pel::FunctionProgress stop([&](qint64 done, qint64) {
            told << done;
            return false;
        });
        LedgerState s = kept;
        c.ask(s);
        const LedgerState asked = s;
        EXPECT_FALSE(c.build(s, &stop));
        // Stopped the first time the read tells how far it got (an account's read also while
        // SQLite gathers its lines' row ids, before the first line comes back): told once.
        ASSERT_EQ(told.size(), 1);
        EXPECT_LE(told.front(), c.toldWithin);
        EXPECT_EQ(ledger(), shown);
        EXPECT_EQ(s.LedgerCode, asked.LedgerCode);
        EXPECT_EQ(s.LedgerMode, asked.LedgerMode);
        EXPECT_EQ(s.LedgerKind, asked.LedgerKind);
    }
}

// One account's lines, as the ledger reads them through both sides' indexes, are the lines of the
// period read (ordered by SQLite) that carry the account on either side, in the same order and
// each once: here with lines written in no date order, vouchers whose dates fall outside the
// period, the account on both sides of a line, and a sub-account.
TEST_F(BuildAccountLedgerTest, OneAccountsLinesAreThePeriodsLinesOfTheAccountInItsOrder)
{
    www.exec(QStringLiteral("DELETE FROM denpyou1"));
    const char* dates[] = {"2026-09-01", "2026-04-01", "2027-03-31", "2026-04-01", "2026-12-24",
                           "2026-03-31", "2027-04-01", "2026-09-01", "2026-06-15", "2026-04-01"};
    for (int i = 0; i < 60; ++i) {
        const int sno = 60 - i;  // falling voucher numbers, so that the row order is no help
        const bool both = i % 7 == 0;
        const QString l = i % 3 == 0 ? QStringLiteral("12000") : QStringLiteral("51000");
        const QString r = both ? l : i % 2 ? QStringLiteral("12000") : QStringLiteral("11110");
        line(sno, 1 + i % 2, dates[i % 10], l, l == QStringLiteral("12000") ? QStringLiteral("001") : QString(), r,
             r == QStringLiteral("12000") && i % 4 ? QStringLiteral("001") : QString(), 100 + i, 100 + i, i % 3);
    }
    const LedgerSelection sel = inPeriod();
    using ledgerjournal::LineSelection;
    const auto period = ledgerjournal::readLines(www, LineSelection{sel.from, sel.to}).lines;
    auto keys = [](const std::vector<pel::core::JournalLine>& lines, auto keep) {
        QStringList out;
        for (const auto& l : lines)
            if (keep(l))
                out << QStringLiteral("%1/%2/%3/%4").arg(l.hizuke.toString(Qt::ISODate)).arg(l.SNo).arg(l.Sub_No).arg(l.FlgT.value());
        return out;
    };
    for (const QString& code : {QStringLiteral("12000"), QStringLiteral("51000"), QStringLiteral("11110")}) {
        const QStringList expected =
            keys(period, [&](const pel::core::JournalLine& l) { return l.Lcode == code || l.Rcode == code; });
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(keys(ledgerjournal::readLines(www, LineSelection{sel.from, sel.to, code}).lines,
                       [](const auto&) { return true; }),
                  expected)
            << code.toStdString();
    }
    const QString hojo = QStringLiteral("001");
    const QStringList expected = keys(period, [&](const pel::core::JournalLine& l) {
        return (l.Lcode == QStringLiteral("12000") && l.LHcode == hojo) || (l.Rcode == QStringLiteral("12000") && l.RHcode == hojo);
    });
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(keys(ledgerjournal::readLines(www, LineSelection{sel.from, sel.to, QStringLiteral("12000"), true, hojo}).lines,
                   [](const auto&) { return true; }),
              expected);
}
