// Seeded years drawn from the fixture's voucher shapes: the totals of the statements must be the
// sums of their departments, and every department's statements must balance.
#include "EngineYear.h"

#include "platform/db/Database.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>

using namespace enginetest;
using pel::db::Currency;
using pel::db::Database;

namespace {

const QStringList kColumns{"予算", "前残高", "借方", "貸方", "残高", "残高合計", "差異"};

// Statement line → the seven figures.
using Figures = std::map<QString, std::vector<Currency>>;

class EngineRandom : public EngineYear {
protected:
    Figures statements(int department)
    {
        const QDate K(2024, 4, 1), end(2025, 3, 31);
        select(department);
        calc().makeDenpyou();
        calc().CreateTable(false);
        calc().Calc1(K, K, end, false);
        calc().Calc2(false);
        calc().CalcC();
        Figures f;
        QStringList cols;
        for (const QString& c : kColumns) cols << Database::quoteIdent(c);
        for (const auto& [table, key] : {std::pair{"kamoku", "code"}, std::pair{"kamoku2", "SNo"}}) {
            pel::db::Query q = www().query(QStringLiteral("SELECT %1, %2 FROM %3").arg(key, cols.join(','), table));
            while (q.next()) {
                std::vector<Currency> v;
                for (int i = 0; i < kColumns.size(); ++i) v.push_back(q.toCurrency(1 + i));
                f[QString::fromUtf8(table) + "/" + q.toString(0)] = v;
            }
        }
        return f;
    }
    static void expectSum(const Figures& total, const std::vector<const Figures*>& members, const char* what)
    {
        for (const auto& [line, figures] : total) {
            for (std::size_t c = 0; c < figures.size(); ++c) {
                Currency sum;
                for (const Figures* m : members) sum += m->at(line)[c];
                EXPECT_EQ(figures[c], sum) << what << " " << line.toStdString() << " " << kColumns[int(c)].toStdString();
            }
        }
    }
    static Currency at(const Figures& f, const char* line, const char* column)
    {
        return f.at(QString::fromUtf8(line))[std::size_t(kColumns.indexOf(QString::fromUtf8(column)))];
    }
};

TEST_F(EngineRandom, TotalsAreTheSumsOfTheirDepartmentsAndEveryStatementBalances)
{
    for (quint32 seed : {7u, 2024u}) {
        SCOPED_TRACE(seed);
        randomYear(seed, 300);
        std::map<int, Figures> byDepartment;
        for (int d : {2, 3, 4, 0, 1}) byDepartment[d] = statements(d);
        expectSum(byDepartment[0], {&byDepartment[2], &byDepartment[3], &byDepartment[4]}, "corporation");
        expectSum(byDepartment[1], {&byDepartment[2], &byDepartment[3]}, "total 1");
        for (const auto& [d, f] : byDepartment) {
            SCOPED_TRACE(d);
            EXPECT_EQ(at(f, "kamoku/19000", "前残高"), at(f, "kamoku/39000", "前残高"));
            EXPECT_EQ(at(f, "kamoku/19000", "残高合計"), at(f, "kamoku/39000", "残高合計"));
            EXPECT_EQ(at(f, "kamoku/59900", "残高合計"), at(f, "kamoku/31000", "残高"));
            EXPECT_EQ(at(f, "kamoku2/90", "残高合計"), at(f, "kamoku2/190", "残高合計"));
        }
    }
}

}  // namespace
