// The borrowings schedule: rows per lender and per 221 account, the period's movements with the
// long-to-short-term transfers apart, typed columns kept, rows of removed sub-accounts dropped,
// and a locked data folder left untouched.
#include "WorkTables.h"

#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"
#include "statements/annex/Kariiremeisai.h"

#include <gtest/gtest.h>

using namespace pel;
using namespace pel::statements;
using annextest::Amounts;

namespace {

// A row as the tests compare it.
struct Row {
    // The fields follow the query's columns; tekiyou1 is read into rate.
    QString code, hojo;
    int kubun, flgH;
    QString name;
    qint64 kisyukin, Lkin, Lkin2, Rkin, Rkin2, zankin;
    QString rate;
    // The defaulted equality compares every field, so EXPECT_EQ on lists of rows checks every
    // column.
    bool operator==(const Row&) const = default;
};

// Lets gtest print rows, and the lists holding them, when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Row& r)
{
    return os << r.code.toStdString() << "/" << r.hojo.toStdString() << " k" << r.kubun << " H" << r.flgH << " "
              << r.name.toStdString() << " " << r.kisyukin << " L" << r.Lkin << " L2 " << r.Lkin2 << " R" << r.Rkin
              << " R2 " << r.Rkin2 << " = " << r.zankin << " [" << r.rate.toStdString() << "]";
}

// The period of the work head WorkTables writes, as the screen hands it over from the data module.
pel::core::Period fixturePeriod()
{
    // Only S and E are set; the other fields keep their defaults.
    pel::core::Period p;
    p.S = QDate(2024, 4, 1);
    p.E = QDate(2025, 3, 31);
    return p;
}

// The data and work databases are separate files in their own subfolders of the temporary
// directory.
class Kariiremeisai : public ::testing::Test {
protected:
    void SetUp() override
    {
        aaa.open(tmp.sub(QStringLiteral("data"), true));
        www.open(tmp.sub(QStringLiteral("work"), true));
        // The data master starts empty and gets exactly the three account/sub-account pairs below.
        aaa.createTable(schema::table(schema::Folder::Data, QStringLiteral("hojokamoku")));
        annextest::WorkTables w(www);
        w.account(QStringLiteral("11100"), QStringLiteral("現金預金"), 0);
        // The expected rows show FlgH 21 for the accounts set to 210, and 22 for those set to 220
        // and 221.
        w.account(QStringLiteral("23100"), QStringLiteral("長期借入金"), 210);
        w.account(QStringLiteral("23200"), QStringLiteral("長期未払金"), 210);
        w.account(QStringLiteral("25100"), QStringLiteral("短期借入金"), 220);
        // The 221 account has no sub-accounts; its schedule row carries sub-account 999.
        w.account(QStringLiteral("25200"), QStringLiteral("１年以内返済予定　長期借入金"), 221,
                  Amounts{0, 200000, 50000, 100000, 250000});
        w.sub(QStringLiteral("23100"), QStringLiteral("101"), QStringLiteral("私学事業団"),
              Amounts{0, 5000000, 100000, 0, 4900000});
        w.sub(QStringLiteral("23100"), QStringLiteral("205"), QStringLiteral("みずほ銀行"),
              Amounts{0, 3000000, 0, 1000000, 4000000});
        w.sub(QStringLiteral("25100"), QStringLiteral("301"), QStringLiteral("理事長"), Amounts{0, 10, 0, 0, 10});
        // Each pair is split into a 5-character account and a 3-character sub-account: "23100101"
        // gives "23100" and "101".
        for (const char* pair : {"23100101", "23100205", "25100301"})
            aaa.exec(QStringLiteral("INSERT INTO hojokamoku (kamoku_CD, hojo_CD) VALUES (?, ?)"),
                     {QString::fromLatin1(pair).left(5), QString::fromLatin1(pair).mid(5)});
        // The long-term part falling due, moved to the 221 account.
        w.line(QStringLiteral("2024-06-01"), QStringLiteral("23100"), QStringLiteral("101"), QStringLiteral("25200"), {},
               100000);
        // A repayment of the 221 account.
        w.line(QStringLiteral("2024-07-01"), QStringLiteral("25200"), {}, QStringLiteral("11100"), {}, 50000);
        // A new borrowing, and the same line as a total department combines it (FlgT 0).
        w.line(QStringLiteral("2024-08-01"), QStringLiteral("11100"), {}, QStringLiteral("23100"), QStringLiteral("205"),
               1000000);
        // The expected 205 row shows Rkin 1,000,000 rather than 2,000,000, so this FlgT 0 copy
        // must not be counted.
        w.line(QStringLiteral("2024-08-01"), QStringLiteral("11100"), {}, QStringLiteral("23100"), QStringLiteral("205"),
               1000000, {}, {}, 0);
        // After the period.
        w.line(QStringLiteral("2025-04-01"), QStringLiteral("23100"), QStringLiteral("101"), QStringLiteral("11100"), {},
               7);
    }
    // Amounts are rounded to whole yen; the query text comes from kariiremeisaiSql, so the test
    // reads the same columns the schedule uses.
    static QList<Row> rows(db::Database& d)
    {
        QList<Row> out;
        auto q = d.query(kariiremeisaiSql());
        while (q.next())
            out << Row{q.toString("kamoku_CD"),
                       q.toString("hojo_CD"),
                       int(q.toInt("kubun")),
                       int(q.toInt("FlgH")),
                       q.toString("kamoku"),
                       q.toCurrency("kisyukin").roundYen(),
                       q.toCurrency("Lkin").roundYen(),
                       q.toCurrency("Lkin2").roundYen(),
                       q.toCurrency("Rkin").roundYen(),
                       q.toCurrency("Rkin2").roundYen(),
                       q.toCurrency("zankin").roundYen(),
                       q.toString("tekiyou1")};
        return out;
    }

    peltest::TempDir tmp;
    db::Database aaa, www;
};

TEST_F(Kariiremeisai, LendersTransfersAndRepayments)
{
    // With false, the schedule is written to and returned as the data database.
    EXPECT_EQ(&BuildBorrowings(aaa, www, false, fixturePeriod()), &aaa);
    // For 101, 5,000,000 less the 100,000 transfer gives 4,900,000; for 205, 3,000,000 plus
    // 1,000,000 gives 4,000,000; for 999, 200,000 − 50,000 + 100,000 gives 250,000. The line dated
    // after the period (7 yen) changes nothing. Sub-account names are indented with two full-width
    // spaces, and the 221 name loses its inner one.
    const QList<Row> expected{
        {"23100", "101", 1, 21, "　　私学事業団", 5000000, 0, 100000, 0, 0, 4900000, ""},
        {"23100", "205", 2, 21, "　　みずほ銀行", 3000000, 0, 0, 1000000, 0, 4000000, ""},
        {"25100", "301", 3, 22, "　　理事長", 10, 0, 0, 0, 0, 10, ""},
        {"25200", "999", 0, 22, "１年以内返済予定長期借入金", 200000, 50000, 0, 0, 100000, 250000, ""}};
    // 23200 has the long-term flag but no sub-accounts, and it gets no row.
    EXPECT_EQ(rows(aaa), expected) << "no row for a long-term account without sub-accounts";
    EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT FlgD FROM kariiremeisai WHERE hojo_CD = '101'")).toInt(), 1);
}

TEST_F(Kariiremeisai, TypedColumnsStayRemovedSubAccountsGo)
{
    BuildBorrowings(aaa, www, false, fixturePeriod());
    // Typed columns are set on every row, so it can be checked which ones survive the rebuild.
    aaa.exec(QStringLiteral("UPDATE kariiremeisai SET tekiyou1 = '1.5%', tekiyou3 = '担保あり'"));
    // 205 leaves the master (the same code under another account does not keep it); 25100 is no
    // longer a borrowing account.
    aaa.exec(QStringLiteral("UPDATE hojokamoku SET kamoku_CD = '25100' WHERE hojo_CD = '205'"));
    // 205 is moved to 25100 in the data master, deleted from the work sub-accounts, and 25100
    // loses its borrowing flag.
    www.exec(QStringLiteral("DELETE FROM hojokamoku WHERE hojo_CD = '205'"));
    www.exec(QStringLiteral("UPDATE kamoku SET FlgH = 0 WHERE code = '25100'"));
    BuildBorrowings(aaa, www, false, fixturePeriod());
    const QList<Row> got = rows(aaa);
    // Only 101, 301 and 999 remain; QList::value returns a default Row when the list is too short
    // to print.
    ASSERT_EQ(got.size(), 3) << got.value(1);
    EXPECT_EQ(got.at(0), (Row{"23100", "101", 1, 21, "　　私学事業団", 5000000, 0, 100000, 0, 0, 4900000, "1.5%"}));
    // 301 keeps its typed rate, but its amounts are zero.
    EXPECT_EQ(got.at(1), (Row{"25100", "301", 3, 22, "　　理事長", 0, 0, 0, 0, 0, 0, "1.5%"}))
        << "a row the rebuild did not refresh shows no old figures";
    EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT tekiyou3 FROM kariiremeisai WHERE hojo_CD = '999'")).toString(),
              QStringLiteral("担保あり"));
}

TEST_F(Kariiremeisai, LockedFolderRebuildsAWorkCopy)
{
    BuildBorrowings(aaa, www, false, fixturePeriod());
    aaa.exec(QStringLiteral("UPDATE kariiremeisai SET tekiyou1 = '2%', zankin = 1 WHERE hojo_CD = '101'"));
    const QList<QVariantList> stored = aaa.rows(QStringLiteral("SELECT * FROM kariiremeisai ORDER BY 1, 2"));
    // With true, the rebuild returns the work database and the data rows compare equal to the
    // snapshot taken before.
    EXPECT_EQ(&BuildBorrowings(aaa, www, true, fixturePeriod()), &www);
    EXPECT_EQ(aaa.rows(QStringLiteral("SELECT * FROM kariiremeisai ORDER BY 1, 2")), stored);
    // The work copy keeps the typed 2% but recomputes the edited balance to 4,900,000.
    EXPECT_EQ(rows(www).value(0), (Row{"23100", "101", 1, 21, "　　私学事業団", 5000000, 0, 100000, 0, 0, 4900000, "2%"}));
}

}  // namespace
