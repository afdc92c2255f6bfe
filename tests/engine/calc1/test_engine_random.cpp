// Seeded years drawn from the fixture's voucher shapes: the totals of the statements must be the
// sums of their departments, and every department's statements must balance.
#include "EngineYear.h"

#include "engine/WorkChart.h"
#include "platform/db/Database.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <map>

using namespace enginetest;
using pel::db::Currency;
using pel::db::Database;

namespace {

// The seven figures compared for every statement line, in this order. Both at and the failure
// messages index this list.
const QStringList kColumns{"予算", "前残高", "借方", "貸方", "残高", "残高合計", "差異"};

// Statement line → the seven figures.
using Figures = std::map<QString, std::vector<Currency>>;

class EngineRandom : public EngineYear {
protected:
    // Runs the full chain for the selected department over the year from 2024-04-01 to 2025-03-31,
    // in the order makeDenpyou, CreateTable, Calc1, Calc2, CalcC. It returns the kamoku rows as
    // "kamoku/<code>" and the kamoku2 rows as "kamoku2/<SNo>", each with its seven figures.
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
    // For every line and column of the total, the figure must equal the sum over the members. If a
    // member lacks the line, map::at throws and the test fails.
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

// Two seeded years of 300 drawn vouchers each. The input departments are run before the totals,
// and the totals are checked against the sums of their members. Every department is then checked
// on four pairs of lines that must agree.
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

// Every value of the tables a statements run writes, as text, in key order.
QStringList workTables(Database& www)
{
    QStringList out;
    for (const char* sql : {"SELECT * FROM kamoku ORDER BY code", "SELECT * FROM kamoku2 ORDER BY SNo",
                            "SELECT * FROM hojokamoku ORDER BY kamoku_CD, hojo_CD", "SELECT * FROM WTBL7 ORDER BY rowid",
                            "SELECT * FROM denpyou1 ORDER BY SNo, Sub_No, FlgT"}) {
        pel::db::Query q = www.query(QString::fromUtf8(sql));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.columnCount(); ++i) row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            // section(' ', 3, 3) takes the fourth word of the query, which is the table name, for
            // example "kamoku".
            out << QString::fromUtf8(sql).section(' ', 3, 3) + ": " + row.join('|');
        }
    }
    return out;
}

// Each case runs the stages one at a time and then makeDenpyouAndPost in one pass, with the same
// department, modes and dates. The findings, the department and every work table must match.
TEST_F(EngineRandom, ATotalPostedAsItsWorkJournalIsBuiltMatchesTheStagesInTurn)
{
    struct Case {
        const char* name;
        int department;
        QDate from;
        int seiri, mikessai;
        bool naitoriF;
    };
    const Case cases[] = {
        {"corporation total, whole year", 0, QDate(2024, 4, 1), 0, 0, false},
        {"total 1 from October, adjusting only, unsettled left out", 1, QDate(2024, 10, 1), 2, 1, false},
        {"corporation total, internal transactions left out", 0, QDate(2024, 7, 1), 1, 0, true},
    };
    const QDate K(2024, 4, 1), end(2025, 3, 31);
    randomYear(11, 300, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // select runs first in prepare, and the two modes are set after it, so both runs start
        // from the same state.
        auto prepare = [&] {
            select(c.department);
            st().SeiriMode = c.seiri;
            st().MikessaiFlg = c.mikessai;
        };
        prepare();
        calc().makeDenpyou();
        calc().CreateTable(false);
        const QStringList inTurnFindings = calc().Calc1(K, c.from, end, c.naitoriF).invalidVouchers;
        calc().Calc2(false);
        calc().CalcC();
        const QStringList inTurn = workTables(www());
        const int inTurnDepartment = st().CurBumonNo;

        // The work tables emptied of the figures, so that nothing of the first run can pass for the second.
        www().exec(QStringLiteral("DELETE FROM denpyou1"));
        www().exec(QStringLiteral("DELETE FROM WTBL7"));
        prepare();
        const QStringList onePassFindings = calc().makeDenpyouAndPost(false, K, c.from, end, c.naitoriF).invalidVouchers;
        calc().Calc2(false);
        calc().CalcC();
        EXPECT_EQ(st().CurBumonNo, inTurnDepartment);
        EXPECT_EQ(onePassFindings, inTurnFindings);
        // The one pass leaves the work journal to the explicit step of its readers; built as
        // that step builds it, it is the journal the stages in turn wrote.
        EXPECT_EQ(www().rowCount(QStringLiteral("denpyou1")), 0);
        (*dm)->WdenpyoMakeTotal(pel::engine::includedMembers(aaa()));
        st().CurBumonNo = inTurnDepartment;
        st().CurBumonCode = QString::number(inTurnDepartment);
        const QStringList onePass = workTables(www());
        EXPECT_EQ(onePass.size(), inTurn.size());
        EXPECT_EQ(onePass, inTurn);
        EXPECT_GT(www().rowCount(QStringLiteral("denpyou1")), 300) << "the work journal stays for the books";
    }
}

}  // namespace
