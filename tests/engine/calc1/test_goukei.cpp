// Corporation totals of the department copies: the copies taken into the work folder and the
// sums of the aggregated departments written into the total rows.
#include "EngineYear.h"

#include "engine/Calc5.h"
#include "platform/db/Database.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

using namespace enginetest;
using pel::db::Database;

namespace {

// Fixture that runs the department-copy and total steps of TCalc5 over the year's data. It inserts
// into the year folder through aaa() and reads the results from the work folder through www().
class Goukei : public EngineYear {
protected:
    void SetUp() override
    {
        // The base set-up runs first because it prepares dm, which the calculator below is built
        // on.
        EngineYear::SetUp();
        calc5 = std::make_unique<pel::engine::TCalc5>(**dm);
        // The four tables are emptied so that each test sees only the departments and account rows
        // it inserts itself.
        for (const char* t : {"Mkamoku", "Mkamoku2", "Mhojokamoku", "BUMON"})
            aaa().exec(QStringLiteral("DELETE FROM %1").arg(t));
    }
    // Departments: code, F1, F11.
    void departments(const QList<QVariantList>& rows)
    {
        // Each row binds code, F1 and F11 in that order, and every department gets the name 'b'.
        for (const QVariantList& r : rows)
            aaa().exec("INSERT INTO BUMON (code, Bumonmei, F1, F11) VALUES (?, 'b', ?, ?)", pel::db::Params(r));
    }
    // One account row of a department copy: B_ID, code, FlgA, FlgB, 予算, 残高合計, 前年実績, 注記, 比.
    void account(const QVariantList& r)
    {
        // The nine values bind in the column order listed, so each row passed in must follow that
        // order exactly.
        aaa().exec("INSERT INTO Mkamoku (B_ID, code, FlgA, FlgB, \"予算\", \"残高合計\", \"前年実績\", \"注記\", \"比\") "
                   "VALUES (?,?,?,?,?,?,?,?,?)",
                   pel::db::Params(r));
    }
    // Reads one column of the row that `where` selects in the work folder and renders it as text,
    // so it can be compared with the expected strings.
    QString cell(const QString& table, const QString& where, const char* column)
    {
        const QVariant v = www().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                            .arg(Database::quoteIdent(QString::fromUtf8(column)), table, where));
        // A NULL cell becomes an empty string, which the expectations write as "".
        if (v.isNull()) return QString();
        if (v.typeId() == QMetaType::QString) return v.toString();
        // Doubles keep four decimals and integers none, so a ratio of 125.0 reads "125.0000" and a
        // balance of 300 reads "300".
        return QString::number(v.toDouble(), 'f', v.typeId() == QMetaType::Double ? 4 : 0);
    }
    // The copy must run before the totals, because Goukei works on the department rows that
    // WKDataCopy put into the work folder.
    void run()
    {
        calc5->WKDataCopy();
        calc5->Goukei();
    }
    // Built anew in each SetUp over the year's data module.
    std::unique_ptr<pel::engine::TCalc5> calc5;
};

// An empty QVariant, used below for cells left empty.
const QVariant none;

// Departments 2 and 3 have F1 and F11 both 1 and are summed into total 0. Department 4 (F11 0) and
// department 5 (F11 empty) are expected to be absent from the work copy. Department 1000 has
// account rows but no BUMON entry.
TEST_F(Goukei, MembersSumIntoTheTotalsOnTheirOwnCodes)
{
    departments({{0, 0, 0}, {2, 1, 1}, {3, 1, 1}, {4, 1, 0}, {5, 1, none}, {999, 0, 0}});
    for (int b : {0, 2, 3, 4, 5, 999, 1000}) {
        // With m = -1, department 999's 11100 balance is -100, so total 1000 reads 300 − 100 = 200
        // while total 0 reads 300.
        const qint64 m = b == 999 ? -1 : 1;  // the elimination rows carry negative amounts
        // Department 3 holds 200 on 11100, so members 2 and 3 give 100 + 200 = 300 on total 0.
        account({b, "11100", 0, 1, 2, 100 * m * (b == 3 ? 2 : 1), none, none, none});
        // Each member has 予算 100 and 残高合計 125, so total 0 gets 200 and 250, and the ratio 250 /
        // 200 × 100 = 125.
        account({b, "41000", 0, 2, 100, 125, none, none, none});
        // Total 0 gets 予算 2, 残高合計 25 and 前年実績 100. The ratio of 1250 is expected empty, while 実績比
        // is 25 / 100 × 100 = 25.
        account({b, "42000", 0, 2, 1, b == 3 ? 15 : 10, 50, none, none});
        account({b, "49000", 5, 2, 10, 20, none, none, none});
        // A FlgA 9 row is expected to lose both 予算 and 注記 on total 0.
        account({b, "40000", 9, 2, 5, 5, none, "注", 1});
        if (b != 3) account({b, "43000", 0, 2, none, 7, none, none, none});  // department 3 lacks it
        if (b == 3) account({b, "44000", 0, 2, none, 9, none, none, none});  // only department 3
        if (b == 0) account({b, "45000", 0, 1, none, 33, none, none, 12.5});  // no member has it
    }
    // Members 2 and 3 sum to 予算 80 and 残高合計 80, so 比 on total 0 becomes 100. Department 4's row
    // and the 3 already on total 0 play no part.
    aaa().exec("INSERT INTO Mkamoku2 (B_ID, SNo, FlgA, FlgB, \"予算\", \"残高合計\", \"比\") VALUES "
               "(0, 100, 0, 2, 0, 0, 3), (2, 100, 0, 2, 40, 30, 75), (3, 100, 0, 2, 40, 50, 125), (4, 100, 0, 2, 1, 1, 1)");
    // Sub-accounts sum the same way: 6 + 8 = 14 on total 0, without department 4's 100.
    aaa().exec("INSERT INTO Mhojokamoku (B_ID, kamoku_CD, hojo_CD, \"予算\", \"残高合計\") VALUES "
               "(0, '11100', '001', 0, 0), (2, '11100', '001', 5, 6), (3, '11100', '001', 7, 8), (4, '11100', '001', 100, 100)");
    run();

    const std::vector<std::tuple<const char*, const char*, const char*, QString>> cells{
        {"Mkamoku", "B_ID=0 AND code='11100'", "残高合計", "300"},
        {"Mkamoku", "B_ID=1000 AND code='11100'", "残高合計", "200"},  // 300 − 100 of department 999
        {"Mkamoku", "B_ID=0 AND code='11100'", "比", ""},              // balance sheet: none
        {"Mkamoku", "B_ID=0 AND code='41000'", "比", "125.0000"},
        {"Mkamoku", "B_ID=0 AND code='42000'", "比", ""},              // 1250
        {"Mkamoku", "B_ID=0 AND code='42000'", "実績比", "25.0000"},
        {"Mkamoku", "B_ID=0 AND code='49000'", "比", ""},              // grand total: none
        {"Mkamoku", "B_ID=0 AND code='40000'", "予算", ""},
        {"Mkamoku", "B_ID=0 AND code='40000'", "注記", ""},
        {"Mkamoku", "B_ID=0 AND code='43000'", "残高合計", "7"},       // department 2 alone
        {"Mkamoku", "B_ID=0 AND code='44000'", "残高合計", "<none>"},
        {"Mkamoku", "B_ID=0 AND code='45000'", "残高合計", "33"},      // no group: as copied
        {"Mkamoku", "B_ID=4", "code", "<none>"},                       // outside the aggregation
        {"Mkamoku", "B_ID=5", "code", "<none>"},                       // F11 empty counts as not 1
        {"Mkamoku", "B_ID=2 AND code='11100'", "残高合計", "100"},
        {"Mkamoku2", "B_ID=0 AND SNo=100", "予算", "80"},
        {"Mkamoku2", "B_ID=0 AND SNo=100", "比", "100.0000"},
        {"Mhojokamoku", "B_ID=0 AND kamoku_CD='11100'", "残高合計", "14"},
        {"BUMON", "code=5", "F1", "1"},
    };
    for (const auto& [table, where, column, value] : cells) {
        const QString got = www().rows(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table, where)).isEmpty()
            ? QStringLiteral("<none>")
            : cell(table, where, column);
        EXPECT_EQ(got, value) << table << " " << where << " " << column;
    }
    // The 999 rows make exactly the difference between the two totals.
    EXPECT_EQ(www().scalar("SELECT COUNT(*) FROM Mkamoku a JOIN Mkamoku b ON a.code=b.code JOIN Mkamoku e "
                           "ON e.code=a.code WHERE a.B_ID=0 AND b.B_ID=1000 AND e.B_ID=999 "
                           "AND COALESCE(b.\"残高合計\",0) <> COALESCE(a.\"残高合計\",0) + COALESCE(e.\"残高合計\",0) "
                           "AND a.FlgA <> 9 AND a.code <> '45000'").toInt(), 0);

    // The calculator's dataset can still be filtered and reopened after the run, and its first row
    // for total 0 is expected to be 11100.
    auto& ds = calc5->WMkamokuTB();
    ds.setFilter("B_ID=0");
    ds.setFiltered(true);
    ds.open();
    ds.first();
    EXPECT_EQ(ds.field("code").asString(), "11100");
    ds.close();
}

// Only department 2 has F1 1, and it has F11 0, so nothing is aggregated. Total 0 keeps its copied
// 予算 200 and 比 66, and department 2's own 予算 reads empty after the run.
TEST_F(Goukei, EmptyAggregationKeepsTheCopiedTotals)
{
    departments({{0, 0, 0}, {2, 1, 0}});
    account({0, "41000", 0, 2, 200, 250, none, none, 55.5});
    account({0, "11100", 0, 1, 7, 8, none, none, 66});
    account({2, "41000", 0, 2, 1, 1, none, none, none});
    run();
    EXPECT_EQ(cell("Mkamoku", "B_ID=0 AND code='41000'", "予算"), "200");
    EXPECT_EQ(cell("Mkamoku", "B_ID=0 AND code='11100'", "比"), "66.0000");
    EXPECT_EQ(cell("Mkamoku", "B_ID=2 AND code='41000'", "予算"), "");
}

}  // namespace
