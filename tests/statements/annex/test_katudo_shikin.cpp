// The funds statement by activity section: the lines filled from the fund lines tied to them and
// the subtotals and totals worked out over them.
#include "common/TempDir.h"
#include "core/schema/Catalogue.h"
#include "platform/db/Database.h"
#include "statements/annex/KatudoShikin.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace pel;
using pel::db::Currency;
using pel::statements::katudoShikinPrintSql;
using pel::statements::openKatudoShikin;
using pel::statements::SumSections;

namespace {

// Bound as a parameter, this default QVariant stores SQL NULL, so headings and totals get no side
// in FlgC.
const QVariant N;  // NULL

// One line of the data folder's kamoku3. Level 0 marks a detail line; headings, subtotals and
// totals carry the other levels used below.
struct Line {
    int id;
    const char* name;
    int level;      // FlgA
    QVariant side;  // FlgC
};

// One work-folder kamoku2 row. The link names the kamoku3 ID it fills, and side 1 or 0 sets how
// that line takes its amount.
struct FundLine {
    const char* code;
    int link;  // FlgM
    int side;  // FlgC
    qint64 yen;
};

class KatudoShikin : public ::testing::Test {
protected:
    void SetUp() override
    {
        aaa.open(tmp.sub(QStringLiteral("data"), true));
        www.open(tmp.sub(QStringLiteral("work"), true));
        aaa.createTable(schema::table(schema::Folder::Data, QStringLiteral("kamoku3")));
        www.createTable(schema::table(schema::Folder::Work, QStringLiteral("kamoku3")));
        www.createTable(schema::table(schema::Folder::Work, QStringLiteral("kamoku2")));
    }
    void lines(std::initializer_list<Line> ls)
    {
        for (const Line& l : ls)
            aaa.exec(QStringLiteral("INSERT INTO kamoku3 (ID, \"科目名\", FlgA, FlgC) VALUES (?,?,?,?)"),
                     {l.id, QString::fromUtf8(l.name), l.level, l.side});
    }
    void funds(std::initializer_list<FundLine> fs)
    {
        for (const FundLine& f : fs)
            www.exec(QStringLiteral("INSERT INTO kamoku2 (code, FlgM, FlgC, \"残高合計\") VALUES (?,?,?,?)"),
                     {QString::fromLatin1(f.code), f.link, f.side, QVariant::fromValue(Currency::fromYen(f.yen))});
    }
    // Rounded yen per ID. A NULL amount becomes -1 so an unfilled line differs from 0. The default
    // condition "1" selects every row.
    QMap<int, qint64> amounts(const QString& where = QStringLiteral("1"))
    {
        QMap<int, qint64> out;
        auto q = www.query(QStringLiteral("SELECT ID, \"残高合計\" FROM kamoku3 WHERE %1").arg(where));
        while (q.next()) out[int(q.toInt(0))] = q.isNull(1) ? -1 : q.toCurrency(1).roundYen();
        return out;
    }

    peltest::TempDir tmp;
    db::Database aaa, www;
};

TEST_F(KatudoShikin, NetLineTakesReceiptsLessPaymentsOthersThePlainSum)
{
    lines({{160, "その他", 0, 1}, {170, "差引", 0, 1}, {180, "未連結", 0, 1}});
    funds({{"1", 160, 1, 500}, {"2", 160, 0, 200}, {"3", 170, 1, 500}, {"4", 170, 0, 200}});
    openKatudoShikin(aaa, www);
    EXPECT_EQ(amounts(), (QMap<int, qint64>{{160, 700}, {170, 300}, {180, 0}}));
}

TEST_F(KatudoShikin, SumSectionsKeepsEachLevelsRunningAmount)
{
    // Two sections; the level-8 line holds the balance of both.
    lines({{10, "教育活動", 10, N},
           {20, "学生生徒等納付金", 0, 1},
           {30, "小計", 3, N},
           {40, "人件費", 0, 0},
           {50, "計", 4, N},
           {60, "差引", 6, N},
           {70, "収支差額", 7, N},
           {80, "施設整備等活動", 9, N},
           {90, "施設設備補助金", 0, 1},
           {100, "施設関係支出", 0, N},
           {110, "計", 4, N},
           {120, "収支差額", 7, N},
           {130, "小計", 8, N},
           {140, "合計", 11, N}});
    funds({{"1", 20, 1, 1000}, {"2", 40, 0, 400}, {"3", 90, 1, 300}, {"4", 100, 0, 100}});
    openKatudoShikin(aaa, www);
    // First section: 1000 in and 400 out give 計 1400 and a difference of 600. Second section: 300
    // in and 100 out give 計 400 and 200. The level-8 and level-11 lines hold 600 + 200 = 800.
    const QMap<int, qint64> want{{10, 0},   {20, 1000}, {30, 1000}, {40, 400},  {50, 1400},
                                 {60, 600}, {70, 600},  {80, 0},    {90, 300},  {100, 100},
                                 {110, 400}, {120, 200}, {130, 800}, {140, 800}};
    EXPECT_EQ(amounts(), want);

    // A typed detail amount reaches the totals only when the sums are run again.
    www.exec(QStringLiteral("UPDATE kamoku3 SET \"残高合計\" = 2000 WHERE ID = 20"));
    // Until SumSections runs, the typed 2000 leaves the subtotals at their old figures.
    EXPECT_EQ(amounts(QStringLiteral("ID IN (30, 130)")), (QMap<int, qint64>{{30, 1000}, {130, 800}}));
    SumSections(www);
    EXPECT_EQ(amounts(QStringLiteral("ID IN (30, 130)")), (QMap<int, qint64>{{30, 2000}, {130, 1800}}));

    // Opening again starts from the period's figures; the data folder's lines are never written.
    openKatudoShikin(aaa, www);
    EXPECT_EQ(amounts(), want);
    // Every amount lives in the work folder; the data folder's kamoku3 keeps NULL amounts.
    EXPECT_EQ(aaa.scalar(QStringLiteral("SELECT COUNT(*) FROM kamoku3 WHERE \"残高合計\" IS NOT NULL")).toInt(), 0);
}

TEST_F(KatudoShikin, PrintListsTotalsAndNonZeroDetailLines)
{
    lines({{10, "教育活動", 10, N},
           {20, "寄付金", 0, 1},
           {30, "補助金", 0, 1},
           {40, "小計", 3, N},
           {50, "計", 4, N},
           {60, "収支差額", 7, N}});
    openKatudoShikin(aaa, www);
    auto printed = [&] {
        QList<int> ids;
        for (const QVariantList& r : www.rows(katudoShikinPrintSql())) ids << r.value(0).toInt();
        return ids;
    };
    // A section of zeros: no detail line and no level-3 subtotal, the totals and headings stay.
    EXPECT_EQ(printed(), (QList<int>{10, 50, 60}));
    funds({{"1", 30, 1, 50}});
    openKatudoShikin(aaa, www);
    EXPECT_EQ(printed(), (QList<int>{10, 30, 40, 50, 60}));
}

}  // namespace
