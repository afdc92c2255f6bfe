// The breakdown of the fixture year's corporation total against its derived figures, and kei of
// every actuals row against the corporation total's statements run with the elimination, on the
// fixture and on seeded random years.
#include "EngineYear.h"

#include "engine/Calc5.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <map>

using namespace enginetest;
using pel::db::Currency;
using pel::db::Database;

namespace {

class utiwakeYear : public EngineYear {
protected:
    // The breakdown run of the corporation total (RG3 0), as the breakdown dialog performs it.
    void breakdown(const QDate& S, const QDate& E)
    {
        select(0);
        calc().makeDenpyou();
        pel::engine::TCalc5 calc5(**dm);
        calc5.utiwakeCreateTable(0, true);
        const auto result = calc5.utiwakeCalc1(K, S, E, true);
        EXPECT_TRUE(result.invalidVouchers.isEmpty());
        calc5.utiwakeCalc2();
        calc5.utiwakeCalc3();
        calc5.utiwakeZero();
    }
    // "kamoku/<code>" and "kamoku2/<SNo>" → a figure of the work tables.
    std::map<QString, Currency> figures(const QString& accounts, const QString& lines, const QString& column,
                                        const QString& where)
    {
        std::map<QString, Currency> f;
        for (const auto& [table, key, name] : {std::tuple{accounts, QStringLiteral("code"), QStringLiteral("kamoku")},
                                               std::tuple{lines, QStringLiteral("SNo"), QStringLiteral("kamoku2")}}) {
            pel::db::Query q = www().query(QStringLiteral("SELECT %1, %2 FROM %3 %4")
                                               .arg(key, Database::quoteIdent(column), table, where));
            while (q.next()) f[name + "/" + q.toString(0)] = q.toCurrency(1);
        }
        return f;
    }
    // The statements of the corporation total with the internal transactions eliminated (the
    // period dialog's path with 内部取引仕訳 1): 残高合計 of every row.
    std::map<QString, Currency> statements(const QDate& S, const QDate& E)
    {
        select(0);
        calc().makeDenpyou();
        pel::engine::TCalc5 calc5(**dm);
        calc5.naitoriDenpyou();
        calc().CreateTable(true);
        calc().Calc1(K, S, E, false);
        calc().Calc2(true);
        calc().CalcC();
        return figures("kamoku", "kamoku2", "残高合計", "");
    }
    void expectKeiAgrees(const QDate& S, const QDate& E)
    {
        const auto expected = statements(S, E);
        breakdown(S, E);
        const auto kei = figures("utiwake", "utiwake2", "kei", "WHERE kubun=1");
        EXPECT_EQ(kei.size(), expected.size());
        for (const auto& [row, value] : expected) {
            const auto it = kei.find(row);
            ASSERT_NE(it, kei.end()) << row.toStdString();
            EXPECT_EQ(it->second.toString(), value.toString()) << row.toStdString();
        }
    }

    const QDate K{2024, 4, 1}, E{2025, 3, 31};
};

TEST_F(utiwakeYear, CorporationTotalOfTheFixture)
{
    breakdown(K, E);
    QList<QStringList> actualRows;
    QStringList cols;
    for (const QString& c : expectedColumns("expected_utiwake_total0.csv")) cols << Database::quoteIdent(c);
    pel::db::Query q = www().query(QStringLiteral("SELECT %1 FROM utiwake WHERE kubun=1 ORDER BY code").arg(cols.join(',')));
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < q.columnCount(); ++i) r << (i == 0 || i + 1 == q.columnCount() ? q.toString(i) : q.toCurrency(i).toString());
        actualRows << r;
    }
    const QList<QStringList> rows = expected("expected_utiwake_total0.csv");
    ASSERT_EQ(actualRows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(actualRows[i].join(','), rows[i].join(',')) << i;

    // The closing fund line is the cash row in every column.
    const QStringList amounts{"部門1", "部門2", "部門3", "部門4", "部門0", "naitori", "kei"};
    for (const QString& c : amounts) {
        const QString col = Database::quoteIdent(c);
        EXPECT_EQ(www().scalar(QStringLiteral("SELECT %1 FROM utiwake2 WHERE kubun=1 AND code='#0020'").arg(col)),
                  www().scalar(QStringLiteral("SELECT %1 FROM utiwake WHERE kubun=1 AND code='11100'").arg(col)))
            << c.toStdString();
    }

    // A half-year period still carries department 2's cash from the fiscal-year start.
    breakdown(QDate(2024, 10, 1), E);
    EXPECT_EQ(www().scalar("SELECT \"部門2\" FROM utiwake WHERE kubun=1 AND code='11100'").toDouble(), 9799598.0);
}

TEST_F(utiwakeYear, KeiAgreesWithTheStatementsOfTheTotalWithElimination)
{
    for (const QDate& S : {K, QDate(2024, 10, 1)}) {
        SCOPED_TRACE(S.toString(Qt::ISODate).toStdString());
        expectKeiAgrees(S, E);
    }
}

TEST_F(utiwakeYear, KeiAgreesWithTheStatementsOnRandomYears)
{
    for (const auto& [seed, S] : {std::pair{7u, K}, std::pair{2024u, QDate(2024, 10, 1)}}) {
        SCOPED_TRACE(seed);
        randomYear(seed, 300, true);
        expectKeiAgrees(S, E);
    }
}

}  // namespace
