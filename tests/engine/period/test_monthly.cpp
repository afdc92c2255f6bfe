// The monthly summary's work tables: month columns of the period at their fixed positions, the
// chart rows of the work chart.
#include "PeriodYear.h"

#include "engine/Monthly.h"
#include "platform/db/Database.h"

using namespace enginetest;
using pel::engine::monthColumnName;

namespace {

// Returns the field names in the order db.fields reports them, so positions can be compared.
QStringList columnNames(pel::db::Database& db, const QString& table)
{
    QStringList names;
    for (const pel::db::FieldDef& f : db.fields(table)) names << f.name;
    return names;
}

// Converts month numbers to their column names in the given order.
QStringList names(const QList<int>& months)
{
    QStringList n;
    for (int m : months) n << monthColumnName(m);
    return n;
}

}  // namespace

class tukibetuCreateTB2 : public PeriodYear {};

// Each row runs tukibetuCreateTB2 again on the same work tables, so every run must rebuild the
// columns for its own period.
TEST_F(tukibetuCreateTB2, MonthColumnsOfThePeriodAtTheirPositions)
{
    select(2);
    calc().CreateTable(false);
    const QDate K(2024, 4, 1);
    struct Row {
        const char* name;
        QDate S, E;
        QList<int> months;
    };
    // With the fiscal year starting in April, the full year gives 4..12 and then 1..3. The last
    // row, whose end month comes before its start month, gives no month columns.
    const Row rows[] = {
        {"full fiscal year", K, QDate(2025, 3, 31), {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3}},
        {"June to August", QDate(2024, 6, 1), QDate(2024, 8, 31), {6, 7, 8}},
        {"one day", QDate(2024, 9, 15), QDate(2024, 9, 15), {9}},
        {"January to March of the next year", QDate(2025, 1, 1), QDate(2025, 3, 31), {1, 2, 3}},
        {"end month before start month", QDate(2024, 8, 1), QDate(2024, 6, 30), {}},
    };
    // The chart sizes are read once, and every run must copy all of their rows.
    const int accounts = int(www().rowCount(QStringLiteral("kamoku")));
    const int lines = int(www().rowCount(QStringLiteral("kamoku2")));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(pel::engine::monthColumns(r.S, r.E, K), r.months);
        calc5_->tukibetuCreateTB2(r.S, r.E, K);
        for (const char* t : {"Mtukibetu", "Mtukibetu2"}) {
            const QStringList cols = columnNames(www(), QString::fromLatin1(t));
            // Positions 0 to 17 are fixed, the months follow, and 計 comes last. The full year
            // gives 18+12+1 = 31 columns, June to August gives 18+3+1 = 22, and the reversed
            // period gives 19.
            ASSERT_EQ(cols.size(), 18 + r.months.size() + 1) << t;
            // Only the first column differs between the two tables: code in Mtukibetu, SNo in
            // Mtukibetu2.
            EXPECT_EQ(cols[0], QString::fromLatin1(qstrcmp(t, "Mtukibetu") == 0 ? "code" : "SNo"));
            EXPECT_EQ(cols[1], QStringLiteral("科目名"));
            EXPECT_EQ(cols[17], QStringLiteral("前残高"));
            EXPECT_EQ(cols.mid(18, r.months.size()), names(r.months)) << t;
            EXPECT_EQ(cols.last(), QStringLiteral("計"));
        }
        EXPECT_EQ(www().rowCount(QStringLiteral("Mtukibetu")), accounts);
        EXPECT_EQ(www().rowCount(QStringLiteral("Mtukibetu2")), lines);
    }
    // The April column's name is the full-width space, 4 and 月.
    EXPECT_EQ(monthColumnName(4), QStringLiteral("\u30004月"));
}

TEST_F(tukibetuCreateTB2, RowsAreTheWorkChartsWithAmountsEmpty)
{
    select(2);
    calc().CreateTable(false);
    calc5_->tukibetuCreateTB2(QDate(2024, 4, 1), QDate(2024, 6, 30), QDate(2024, 4, 1));
    // Mtukibetu should match kamoku on its four copied columns, with 前残高, the April column and 計
    // left empty.
    EXPECT_EQ(tableRows(www(), QStringLiteral("Mtukibetu"),
                        {QStringLiteral("code"), QStringLiteral("科目名"), QStringLiteral("FlgA"), QStringLiteral("FlgH"),
                         QStringLiteral("前残高"), monthColumnName(4), QStringLiteral("計")},
                        QStringLiteral("code")),
              [&] {
                  QList<QStringList> rows = tableRows(www(), QStringLiteral("kamoku"),
                                                      {QStringLiteral("code"), QStringLiteral("科目名"), QStringLiteral("FlgA"), QStringLiteral("FlgH")},
                                                      QStringLiteral("code"));
                  // Adds three empty cells for the amount columns that the run does not fill.
                  for (QStringList& r : rows) r << QString() << QString() << QString();
                  return rows;
              }());
    // The column code in kamoku2 becomes Code in Mtukibetu2.
    EXPECT_EQ(tableRows(www(), QStringLiteral("Mtukibetu2"),
                        {QStringLiteral("SNo"), QStringLiteral("科目名"), QStringLiteral("FlgC"), QStringLiteral("Code")},
                        QStringLiteral("SNo")),
              tableRows(www(), QStringLiteral("kamoku2"),
                        {QStringLiteral("SNo"), QStringLiteral("科目名"), QStringLiteral("FlgC"), QStringLiteral("code")},
                        QStringLiteral("SNo")));
}

// Counting from 2024-04: up to April 2025 the count is 13, up to March 2025 it is 12, and an end
// month before the start month gives -1.
TEST(tukibetuMonths, LongerPeriodsCountMoreThanTwelve)
{
    const QDate K(2024, 4, 1);
    // Thirteen months repeat the start month: the monthly dialog refuses them.
    EXPECT_EQ(pel::engine::monthCount(K, QDate(2025, 4, 30), K), 13);
    EXPECT_EQ(pel::engine::monthCount(K, QDate(2025, 3, 31), K), 12);
    EXPECT_EQ(pel::engine::monthCount(QDate(2024, 8, 1), QDate(2024, 6, 30), K), -1);
    // A fiscal year from January: every month of the year in order.
    EXPECT_EQ(pel::engine::monthColumns(QDate(2024, 1, 1), QDate(2024, 12, 31), QDate(2024, 1, 1)),
              (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}
