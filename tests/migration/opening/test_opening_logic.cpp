// The totals of the opening-balance and prior-year screens over small charts: the level totals,
// the debit and credit totals, the tidying of empty values, the member sums of a total department
// by account code and the print filter.
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "engine/Calc5.h"
#include "migration/opening/OpeningBalances.h"
#include "migration/opening/PriorActuals.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace pel;
using namespace pel::migration;
using db::Currency;

namespace {

// Two throwaway SQLite folders: aaa holds the data-schema tables the screens write, and www holds
// the work-schema copies that the total-department tests fill through the engine before summing
// members.
struct Folder {
    peltest::TempDir tmp;
    db::Database aaa;
    db::Database www;
    Folder() {
        // Full sync is turned off for both folders because each folder is deleted with its temp
        // dir, so durability is of no use here.
        db::OpenOptions fast;
        fast.fullSync = false;
        aaa.open(tmp.sub(QStringLiteral("data"), true), fast);
        for (const char* t : {"BUMON", "Mkamoku", "Mkamoku2", "Mhojokamoku"})
            aaa.createTable(schema::table(schema::Folder::Data, QString::fromLatin1(t)));
        www.open(tmp.sub(QStringLiteral("work"), true), fast);
        for (const char* t : {"BUMON", "Mkamoku", "Mkamoku2", "Mhojokamoku"})
            www.createTable(schema::table(schema::Folder::Work, QString::fromLatin1(t)));
    }
    // code, level (-1: NULL), FlgB, FlgC, FlgE, amount (nullopt: NULL) into `column` of B_ID b.
    void row(int b, const QString& code, int level, int flgB, int flgC, int flgE, std::optional<int> amount,
             const QString& column, int flgD = 0) {
        // The column name is quoted and spliced into the SQL, while every value is bound. FlgD
        // defaults to 0; only the sub-account test passes 1.
        aaa.exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, FlgA, FlgB, FlgC, FlgE, FlgD, %1) VALUES (?,?,?,?,?,?,?,?)")
                     .arg(db::Database::quoteIdent(column)),
                 {b, code, level < 0 ? QVariant() : QVariant(level), flgB, flgC, flgE, flgD,
                  amount ? QVariant(*amount) : QVariant()});
    }
    // Gives "code=amount" for one department. NULL shows as ∅, so a heading left unwritten differs
    // from one written as 0. The order text goes into the SQL as it stands, so callers may pass
    // several columns.
    QStringList amounts(int b, const QString& column, const QString& order) {
        QStringList out;
        for (const QVariantList& r : aaa.rows(QStringLiteral("SELECT code, %1 FROM Mkamoku WHERE B_ID = ? ORDER BY %2")
                                                  .arg(db::Database::quoteIdent(column), order),
                                              {b}))
            out << r.value(0).toString() + QLatin1Char('=') + (r.value(1).isNull() ? QStringLiteral("∅") : QString::number(r.value(1).toLongLong()));
        return out;
    }
};

// Names of the two amount columns. Each is passed as the column argument of row and amounts.
const QString kOpening = QStringLiteral("期首繰越");
const QString kPrior = QStringLiteral("前年実績");

// Balance-sheet rows (FlgB 1) split by FlgC: debit 1000+500=1500, credit 1500 plus the NULL row
// counted as 0 = 1500. The empty posting row is written as 0, the level-9 heading stays NULL, and
// the FlgB 2 row is neither counted nor changed.
TEST(OpeningBalance, DebitAndCreditTotalsOfAnInputDepartment) {
    Folder f;
    f.row(1, QStringLiteral("11010"), 0, 1, 0, 0, 1000, kOpening);
    f.row(1, QStringLiteral("11020"), 0, 1, 0, 0, 500, kOpening);
    f.row(1, QStringLiteral("21010"), 0, 1, 1, 0, 1500, kOpening);
    f.row(1, QStringLiteral("21020"), 0, 1, 1, 0, std::nullopt, kOpening);  // empty posting row: 0
    f.row(1, QStringLiteral("20000"), 9, 1, 1, 0, std::nullopt, kOpening);  // heading stays empty
    f.row(1, QStringLiteral("41010"), 0, 2, 1, 0, 700, kOpening);           // not a balance-sheet row
    const OpeningSums s = RecalcOpeningTotals(f.aaa, 1);
    EXPECT_EQ(s.debit, Currency::fromYen(1500));
    EXPECT_EQ(s.credit, Currency::fromYen(1500));
    EXPECT_EQ(f.amounts(1, kOpening, QStringLiteral("code")),
              (QStringList{"11010=1000", "11020=500", "20000=∅", "21010=1500", "21020=0", "41010=700"}));
}

// Old amounts on total rows are overwritten. For example, 11100 goes from 99 to 100+200=300, and
// 11000 becomes 100+200+300=600. The credit side starts again: 21000 holds only its own 0, not the
// debit side's 600, and 39500 (level 9) stays NULL.
TEST(OpeningBalance, LevelTotalsWithTheDebitSideReset) {
    Folder f;
    // Debit side: major 11000 over a middle total 11100 (small accounts 11110, 11120) and 11200;
    // block total 19000 (level 4, debit) then the credit side with its block 29000 and grand 39000.
    const struct {
        const char* code;
        int level, flgC, flgE;
        std::optional<int> amount;
        const char* expected;
    } rows[] = {
        {"11000", 3, 0, 0, 5, "11000=600"},   {"11050", 2, 0, 0, std::nullopt, "11050=600"},  // level 2 ends at the block total
        {"11100", 1, 0, 0, 99, "11100=300"},  {"11110", 0, 0, 1, 100, "11110=100"},
        {"11120", 0, 0, 1, 200, "11120=200"}, {"11200", 0, 0, 0, 300, "11200=300"},
        {"19000", 4, 0, 0, 1, "19000=600"},   {"21000", 3, 1, 0, 7, "21000=0"},
        {"21010", 0, 1, 0, 0, "21010=0"},     {"25000", 3, 1, 0, 7, "25000=600"},
        {"25010", 0, 1, 0, 600, "25010=600"}, {"29000", 4, 1, 0, 1, "29000=600"},
        {"39000", 5, 1, 0, 1, "39000=600"},   {"39500", 9, 1, 0, 5, "39500=∅"},
    };
    // The rows are listed in FlgC, code order, so the expected list built in insertion order
    // matches the amounts query below.
    QStringList expected;
    for (const auto& r : rows) {
        f.row(2, QString::fromLatin1(r.code), r.level, 1, r.flgC, r.flgE, r.amount, kOpening);
        expected << QString::fromUtf8(r.expected);
    }
    const OpeningSums s = RecalcOpeningTotals(f.aaa, 2);
    EXPECT_EQ(s.debit, Currency::fromYen(600));
    EXPECT_EQ(s.credit, Currency::fromYen(600));
    EXPECT_EQ(f.amounts(2, kOpening, QStringLiteral("FlgC, code")), expected);
}

// The balance-sheet rows of the school chart (教育・管理分離型, some posting rows left out) with
// the amounts a user types; every total must hold exactly the posting rows it stands over.
TEST(OpeningBalance, LevelTotalsOfTheSchoolChart) {
    // Posting rows are level 0, and FlgE 1 marks the small accounts under a level-1 total (31010
    // and 31020 under 31000).
    const struct {
        const char* code;
        int level, flgC, flgE;
    } chart[] = {
        {"11000", 3, 0, 0}, {"11100", 2, 0, 0}, {"11110", 0, 0, 0}, {"11140", 0, 0, 0}, {"11200", 2, 0, 0},
        {"11210", 0, 0, 0}, {"11300", 2, 0, 0}, {"11310", 0, 0, 0}, {"12000", 3, 0, 0}, {"12010", 0, 0, 0},
        {"12020", 0, 0, 0}, {"19000", 4, 0, 0}, {"21000", 3, 1, 0}, {"21010", 0, 1, 0}, {"22000", 3, 1, 0},
        {"22010", 0, 1, 0}, {"22040", 0, 1, 0}, {"29000", 4, 1, 0}, {"31000", 1, 1, 0}, {"31010", 0, 1, 1},
        {"31020", 0, 1, 1}, {"35000", 0, 1, 0}, {"39000", 4, 1, 0}, {"39900", 5, 1, 0},
    };
    // Only typed codes get an amount; every other row goes in as NULL.
    const struct {
        const char* name;
        QStringList typed;     // code=amount of the posting rows typed
        QStringList expected;  // code=amount of every total row
        qint64 debit, credit;
    } cases[] = {
        {"cash, one equipment account and the carried balance",
         {"12010=3000000", "11140=2000000", "35000=5000000"},
         {"11000=2000000", "11100=2000000", "11200=0", "11300=0", "12000=3000000", "19000=5000000", "21000=0",
          "22000=0", "29000=0", "31000=0", "39000=5000000", "39900=5000000"},
         5000000, 5000000},
        {"every group with an amount",
         {"11140=2000000", "11210=400000", "11310=100000", "12010=3000000", "12020=50000", "21010=1000000",
          "22040=200000", "31010=1500000", "31020=400000", "35000=2450000"},
         {"11000=2500000", "11100=2000000", "11200=400000", "11300=100000", "12000=3050000", "19000=5550000",
          "21000=1000000", "22000=200000", "29000=1200000", "31000=1900000", "39000=4350000", "39900=5550000"},
         5550000, 5550000},
    };
    for (const auto& c : cases) {
        Folder f;
        QHash<QString, int> typed;
        // Splits each "code=amount" at the first '=' into a lookup by code.
        for (const QString& t : c.typed) typed.insert(t.section(QLatin1Char('='), 0, 0), t.section(QLatin1Char('='), 1).toInt());
        for (const auto& r : chart) {
            const QString code = QString::fromLatin1(r.code);
            f.row(1, code, r.level, 1, r.flgC, r.flgE,
                  typed.contains(code) ? std::optional<int>(typed.value(code)) : std::nullopt, kOpening);
        }
        const OpeningSums s = RecalcOpeningTotals(f.aaa, 1);
        QStringList totals;
        // FlgA <> 0 keeps only the total rows, so the posting rows the user typed are not checked
        // again here.
        for (const QVariantList& r : f.aaa.rows(QStringLiteral("SELECT code, 期首繰越 FROM Mkamoku WHERE B_ID = 1 AND FlgA <> 0"
                                                               " ORDER BY FlgC, code")))
            totals << r.value(0).toString() + QLatin1Char('=') + QString::number(r.value(1).toLongLong());
        EXPECT_EQ(totals, c.expected) << c.name;
        EXPECT_EQ(s.debit, Currency::fromYen(c.debit)) << c.name;
        EXPECT_EQ(s.credit, Currency::fromYen(c.credit)) << c.name;
    }
}

// Openings each within the currency whose totals are not: the recalculation stops naming the row
// added last, and nothing of it is written.
TEST(OpeningBalance, TotalsBeyondTheCurrencyStopNamingTheRow) {
    // Each opening fits in the currency, but two of them make 1.2e15 yen, which is more than the
    // 922,337,203,685,477 yen named in the message.
    const qint64 t600 = 600000000000000;
    struct Row {
        const char* code;
        int level, flgC, flgE;
    };
    const struct {
        const char* name;
        std::vector<Row> rows;  // each posting row opens with 600 trillion
        const char* who;
    } cases[] = {
        {"a middle total over its two small accounts", {{"11100", 1, 0, 0}, {"11110", 0, 0, 1}, {"11120", 0, 0, 1}}, "11110"},
        {"the debit side's total over two accounts", {{"11010", 0, 0, 0}, {"11020", 0, 0, 0}}, "11010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder f;
        // Only level-0 rows carry the 600 trillion; total rows start out NULL.
        for (const Row& r : c.rows)
            f.aaa.exec(QStringLiteral("INSERT INTO Mkamoku (B_ID, code, FlgA, FlgB, FlgC, FlgE, 期首繰越) VALUES (1,?,?,1,?,?,?)"),
                       {QString::fromLatin1(r.code), r.level, r.flgC, r.flgE, r.level == 0 ? QVariant(t600) : QVariant()});
        const QStringList before = f.amounts(1, kOpening, QStringLiteral("code"));
        // The recalculation must throw db::MoneyOverflow. Returning normally records a failure.
        try {
            RecalcOpeningTotals(f.aaa, 1);
            ADD_FAILURE() << "not stopped";
        } catch (const db::MoneyOverflow& e) {
            // The message names the code given in the case's who field.
            EXPECT_EQ(e.message(), QStringLiteral("科目【%1】の金額が扱える範囲（±922,337,203,685,477円）を超えますので、"
                                                  "計算を中止しました。")
                                       .arg(QString::fromLatin1(c.who)));
        }
        // After the throw, no transaction may be left open and the table must read exactly as
        // before, so nothing partial is kept.
        EXPECT_FALSE(f.aaa.inTransaction());
        EXPECT_EQ(f.amounts(1, kOpening, QStringLiteral("code")), before);
    }
}

// Sums Mhojokamoku for department 1 and account 11010 (250+750=1000), leaving out department 2's
// 9. It returns that sum and writes it over the account's 5.
TEST(OpeningBalance, SubAccountSumIsWrittenIntoTheAccount) {
    Folder f;
    f.row(1, QStringLiteral("11010"), 0, 1, 0, 0, 5, kOpening, 1);
    f.aaa.exec(QStringLiteral("INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, 期首繰越) VALUES (1, '11010', '001', 250),"
                              " (1, '11010', '002', 750), (2, '11010', '001', 9)"));
    EXPECT_EQ(takeSubAccountSum(f.aaa, 1, QStringLiteral("11010")), Currency::fromYen(1000));
    EXPECT_EQ(f.amounts(1, kOpening, QStringLiteral("code")), QStringList{"11010=1000"});
}

// BUMON rows 1 and 2 have F1 = 1, and department 3 gets their sums by code: 11010 = 100+200 = 300,
// and 11020 = 40 from A alone, since B has no such row. The sub-account gets 10+20 = 30.
TEST(OpeningBalance, MemberSumsOfATotalDepartmentByCode) {
    Folder f;
    f.aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F11) VALUES (0, '合　計', NULL, 1), (1, 'A', 1, 1),"
                              " (2, 'B', 1, 1), (3, '計', NULL, 0)"));
    for (int b : {0, 1, 2, 3}) {
        f.row(b, QStringLiteral("11010"), 0, 1, 0, 0, b == 1 ? 100 : b == 2 ? 200 : 0, kOpening);
        if (b != 2) f.row(b, QStringLiteral("11020"), 0, 1, 0, 0, b == 1 ? 40 : 0, kOpening);  // B lacks 11020
        f.aaa.exec(QStringLiteral("INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, 期首繰越) VALUES (?, '11010', '001', ?)"),
                   {b, b * 10});
    }
    // The department copies are copied into www and summed there before the member balances are
    // taken from it.
    engine::copyDepartmentCopies(f.aaa, f.www);
    engine::sumDepartmentCopies(f.www);
    const QStringList messages = takeMemberOpeningBalances(f.aaa, f.www, 3);
    EXPECT_EQ(f.amounts(3, kOpening, QStringLiteral("code")), (QStringList{"11010=300", "11020=40"}));
    EXPECT_EQ(f.aaa.scalar(QStringLiteral("SELECT 期首繰越 FROM Mhojokamoku WHERE B_ID = 3")).toInt(), 30);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char(' ')).toStdString();
    // A code the members do not have: one message, the other rows still filled.
    f.row(3, QStringLiteral("11030"), 0, 1, 0, 0, 5, kOpening);
    EXPECT_EQ(takeMemberOpeningBalances(f.aaa, f.www, 3), QStringList{accountsDifferMessage()});
    EXPECT_EQ(f.amounts(3, kOpening, QStringLiteral("code")), (QStringList{"11010=300", "11020=40", "11030=5"}));
}

// Arguments are (zero, range, major), and the result is a SQL fragment compared exactly, spaces
// included. zero 1 drops 期首繰越 = 0 rows unless major is 0, in which case FlgA >= 3 rows are kept as
// well. range 1 drops FlgE 1 rows (NULL counts as 0), range 2 keeps FlgA > 1, and range 3 keeps
// FlgA >= 3.
TEST(OpeningBalance, PrintFilterFromTheOptions) {
    const struct {
        int zero, range, major;
        const char* filter;
    } rows[] = {
        {0, 0, 1, " "},
        {1, 0, 1, " and ((期首繰越<>0) ) "},
        {1, 0, 0, " and ((期首繰越<>0)  or (FlgA>=3) ) "},
        {0, 1, 1, "  and (COALESCE(FlgE, 0)<>1) "},
        {0, 2, 1, "  and (FlgA>1) "},
        {0, 3, 1, "  and (FlgA>=3) "},
    };
    for (const auto& r : rows)
        EXPECT_EQ(openingPrintFilter(r.zero, r.range, r.major), QString::fromUtf8(r.filter)) << r.zero << r.range << r.major;
}

// Activity rows (FlgB 2). In the expected values, 43000 = 500 credit − 150 debit = 350, 44000 =
// 1000 + 20 = 1020, and 49000 = 350 + 1020 = 1370. The level-9 row stays NULL.
TEST(PriorYear, LevelTotalsOfTheActivityRows) {
    Folder f;
    const struct {
        const char* code;
        int level, flgC, flgE;
        std::optional<int> amount;
        const char* expected;
    } rows[] = {
        {"40000", 10, 1, 0, 3, "40000=3"},   // a section heading: not a restart ("10" < "3" as text)
        {"41000", 1, 1, 0, 1, "41000=500"},  {"41010", 0, 1, 1, 300, "41010=300"},
        {"41020", 0, 1, 1, 200, "41020=200"}, {"42000", 1, 0, 0, 1, "42000=150"},
        {"42010", 0, 0, 1, 100, "42010=100"}, {"42020", 0, 0, 1, 50, "42020=50"},
        {"43000", 6, 1, 0, 1, "43000=350"},  {"44000", 3, 1, 0, 9, "44000=1020"},
        {"44500", 9, 1, 0, 8, "44500=∅"},    {"45000", 0, 1, 0, 1000, "45000=1000"},
        {"45010", 0, -1, 0, 20, "45010=20"},  // an empty side counts as the credit side
        {"49000", 4, 1, 0, 1, "49000=1370"}, {"49900", 7, 1, 0, 1, "49900=1370"},
    };
    QStringList expected;
    for (const auto& r : rows) {
        f.row(1, QString::fromLatin1(r.code), r.level, 2, r.flgC, r.flgE, r.amount, kPrior);
        expected << QString::fromUtf8(r.expected);
    }
    // row() cannot insert a NULL side (−1 would be stored as −1), so FlgC is cleared afterwards to
    // show that an empty side counts as credit.
    f.aaa.exec(QStringLiteral("UPDATE Mkamoku SET FlgC = NULL WHERE code = '45010'"));
    SumPriorActualsUp(f.aaa, 1);
    EXPECT_EQ(f.amounts(1, kPrior, QStringLiteral("code")), expected);
}

// Member sums by code. 41010 = 100+200 = 300, and 42010 = 20 from B alone, since A has none. 43010
// exists only in department 3, so it keeps 7 and gives one message.
TEST(PriorYear, MemberSumsByCodeAndTheDateLine) {
    Folder f;
    f.aaa.exec(QStringLiteral("INSERT INTO BUMON (code, Bumonmei, F1, F11) VALUES (0, '合　計', NULL, 1), (1, 'A', 1, 1),"
                              " (2, 'B', 1, 1), (3, '計', NULL, 0)"));
    for (int b : {0, 1, 2, 3}) {
        f.row(b, QStringLiteral("41010"), 0, 2, 1, 0, b * 100, kPrior);
        if (b != 1) f.row(b, QStringLiteral("42010"), 0, 2, 0, 0, b * 10, kPrior);
    }
    f.row(3, QStringLiteral("43010"), 0, 2, 0, 0, 7, kPrior);
    engine::copyDepartmentCopies(f.aaa, f.www);
    engine::sumDepartmentCopies(f.www);
    EXPECT_EQ(takeMemberPriorActuals(f.aaa, f.www, 3), QStringList{accountsDifferMessage()});
    EXPECT_EQ(f.amounts(3, kPrior, QStringLiteral("code")), (QStringList{"41010=300", "42010=20", "43010=7"}));
    EXPECT_EQ(priorYearOpeningText(QDate(2025, 4, 1)), QStringLiteral("会計期首2025年4月1日"));
}

}  // namespace
