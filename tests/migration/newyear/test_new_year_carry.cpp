// The new-year carry reads the journal once and posts every department from memory; these tests
// hold it to the stage-by-stage path it stands for (WdenpyoMake, CreateTable(false), Calc1,
// Calc2(false), CalcB1, CopyWdataToMdata per department, then CalcB2) on the engine's fixture
// year with a random journal: department-0 lines split and unsplit, a total department, lines
// before the year and after the boundary.
#include "EngineYear.h"

#include "core/schema/Catalogue.h"
#include "engine/NewYearCarry.h"
#include "migration/NewYear.h"
#include "platform/db/Database.h"

#include <QDir>

using pel::db::Database;
using pel::engine::JournalLine;

namespace {

const QDate kStart(2024, 4, 1);
const QDate kBoundary(2025, 3, 31);

QString describe(const JournalLine& l)
{
    return QStringLiteral("%1/%2 T%3 U%4 V%5 %6 %7(%8)/%9(%10) %11/%12 %13")
        .arg(l.SNo).arg(l.Sub_No).arg(l.FlgT).arg(l.FlgU).arg(l.FlgV)
        .arg(l.hizuke.toString(Qt::ISODate), l.Lcode, l.LHcode, l.Rcode, l.RHcode, l.Lkingaku.value().toString(),
             l.Rkingaku.value().toString(), l.tekiyou1);
}

// Every row of a table, each value as SQLite quotes it (its storage class shows), sorted.
QStringList dump(Database& db, const QString& table)
{
    QStringList cols;
    for (const auto& f : db.fields(table)) cols << QStringLiteral("quote(%1)").arg(Database::quoteIdent(f.name));
    QStringList rows;
    pel::db::Query q = db.query(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral("||'|'||")),
                                                                         Database::quoteIdent(table)));
    while (q.next()) rows << q.toString(0);
    rows.sort();
    return rows;
}

class NewYearCarryTest : public enginetest::EngineYear {
protected:
    void SetUp() override
    {
        EngineYear::SetUp();
        Database& hm = (*dm)->HM();
        for (const pel::db::TableDef& def : pel::schema::catalogue(pel::schema::Folder::Program)) hm.createTable(def);
        hm.exec("INSERT INTO headM(PathName1) VALUES('2024/')");
        hm.exec("INSERT INTO PathRec(No, 会計年度, データパス名) VALUES(1, '2024 年度会計', '2024/')");
        www().exec("INSERT INTO head(自期日, 至期日) VALUES('2024-04-01', '2025-03-31')");
        st().HeadPM1 = 1;
        (*dm)->setApportionWarnings(false);
        randomYear(46, 400);
        // Around the random year: department-0 lines that no ratio splits (43000 has a row of
        // zeros; an empty department reads as 0), lines before the year and after the boundary,
        // a line of a department without a chart copy.
        const QVariantList extra[] = {
            {990501, 1, "2024-07-01", "11100", "43000", "001", QVariant(), 12345, 12345, "未按分", 0},
            {990502, 1, "2024-08-01", "51000", "11100", QVariant(), "001", 70001, 70001, "空欄", QVariant()},
            {990503, 1, "2024-09-01", "21100", "11100", QVariant(), "001", 0, 0, "零", 0},
            {30501, 1, "2024-03-31", "11100", "42000", "001", QVariant(), 777, 777, "前年", 3},
            {20501, 1, "2025-04-02", "52000", "11100", QVariant(), "001", 300, 300, "翌年", 2},
            {20502, 2, "2025-04-02", "52000", "21100", QVariant(), QVariant(), 400, 400, "翌年", 2},
            {990504, 1, "2025-04-05", "51000", "11100", QVariant(), "001", 500, 500, "翌年", 0},
            {70501, 1, "2024-10-01", "11100", "41000", "001", QVariant(), 900, 900, "部門7", 7},
        };
        for (const QVariantList& row : extra)
            aaa().exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Rcode, LHcode, RHcode, Lkingaku, "
                       "Rkingaku, tekiyou1, FlgT) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                       pel::db::Params(row));
    }
};

TEST_F(NewYearCarryTest, EveryDepartmentsJournalInMemoryIsTheWorkJournalWdenpyoMakeWrites)
{
    st().NewYearMode = 1;
    pel::engine::NewYearCarry carry(calc(), kStart, kBoundary);
    ASSERT_TRUE(carry.isFast());
    const QDate K = kStart, E = kBoundary;
    for (int g = 1; g <= 4; ++g) {
        SCOPED_TRACE(g);
        st().CurBumonNo = g;
        st().CurBumonCode = QString::number(g);
        const pel::core::WorkJournalResult built = (*dm)->WdenpyoMake();
        QStringList expected;
        pel::core::forEachJournalLine(www(), "denpyou1", {"FlgT>0"}, [&](const JournalLine& l) {
            if (l.hizuke >= K && l.hizuke <= E) expected << describe(l);
        });
        std::vector<pel::core::UnapportionedLine> unapportioned;
        QStringList actual;
        for (const JournalLine& l : carry.workJournal(g, &unapportioned)) actual << describe(l);
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(unapportioned, built.unapportioned);
        EXPECT_FALSE(expected.isEmpty());
    }
    st().NewYearMode = 0;
}

TEST_F(NewYearCarryTest, CarryGivesTheTablesOfTheStageByStagePath)
{
    // The reference: the same year carried stage by stage in a copy of its folder.
    const QString reference = tmp.sub("reference", true);
    aaa().maintenance().copyFileTo(reference + "/" + Database::FileName);

    const pel::migration::NewYearOutcome r =
        pel::migration::runNewYear(**dm, calc(), {"2025", kBoundary, nullptr, {}});
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QStringList tables{"Mkamoku", "Mkamoku2", "Mhojokamoku", "denpyou1", "Head"};
    std::map<QString, QStringList> fast;
    for (const QString& t : tables) fast[t] = dump(aaa(), t);

    st().DataPathName = reference + "/";
    (*dm)->DataPath();
    const int count = int(aaa().rowCount("BUMON"));
    st().NewYearMode = 1;
    for (int g = 1; g < count; ++g) {
        st().CurBumonNo = g;
        st().CurBumonCode = QString::number(g);
        st().SeiriMode = 0;
        if (aaa().scalar("SELECT 1 FROM Mkamoku WHERE B_ID=? LIMIT 1", {g}).isNull()) continue;
        (*dm)->WdenpyoMake();
        calc().CreateTable(false);
        calc().Calc1(kStart, kStart, kBoundary, false);
        calc().Calc2(false);
        calc().CalcB1();
        (*dm)->CopyWdataToMdata();
    }
    calc().CalcB2(kBoundary);
    st().NewYearMode = 0;
    aaa().exec("UPDATE Head SET 会計期首=?", {QDate(2025, 4, 1)});

    for (const QString& t : tables) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(fast[t], dump(aaa(), t));
        EXPECT_FALSE(fast[t].isEmpty());
    }
}

}  // namespace
