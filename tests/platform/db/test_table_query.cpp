#include "Fixtures.h"
#include "common/TempDir.h"
#include "platform/db/Collation.h"
#include "platform/db/Dataset.h"
#include "platform/report/DbSource.h"
#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pel::db;

namespace {

struct TableQueryTest : ::testing::Test {
    peltest::TempDir tmp;
    Database db;
    void SetUp() override { db.open(tmp.sub("data")); }
};

QList<qint64> firstColumn(Query q) {
    QList<qint64> out;
    while (q.next()) out << q.toInt(0);
    return out;
}

QList<qint64> firstColumn(pel::report::QuerySource& src, const QString& field) {
    QList<qint64> out;
    for (src.first(); !src.eof(); src.next()) out << src.value(field).toLongLong();
    return out;
}

// A print filter in the dataset syntax keeps the rows whose flag is NULL, as a filtered dataset
// does, through the query form and through the report's source alike.
TEST_F(TableQueryTest, FiltersCountNullAsZeroAsDatasetsDo) {
    TableDef t = peltest::journalDef();
    t.fields << Small("FlgE");
    db.createTable(t);
    db.exec("INSERT INTO denpyou1 (SNo, Sub_No, FlgE, Lkingaku, tekiyou1) VALUES "
            "(1, 1, NULL, NULL, NULL), (2, 1, 0, 100, '建物'), (3, 1, 1, 200, 'x'), (4, 1, 2, NULL, '')");
    struct Case {
        const char* filter;
        const char* order;
        QList<qint64> want;
    };
    const Case cases[] = {
        {"(FlgE<>1)", "SNo", {1, 2, 4}},
        {"FlgE=0", "SNo DESC", {2, 1}},
        {"not (FlgE>=1) and Lkingaku<150", "SNo", {1, 2}},
        {"FlgE is null", "", {1}},
        {"[tekiyou1] like '%建%' or FlgE=2", "Sub_No;SNo", {2, 4}},
        {"", "Lkingaku DESC; SNo", {3, 2, 1, 4}},
    };
    pel::report::QuerySource source(db, QString());
    for (const Case& c : cases) {
        EXPECT_EQ(firstColumn(db.queryTable("denpyou1", c.filter, c.order, {"SNo"})), c.want) << c.filter;
        source.setTable("denpyou1", c.filter, c.order);
        EXPECT_EQ(firstColumn(source, "SNo"), c.want) << c.filter;
        Dataset ds(db);
        ds.setTableName("denpyou1");
        ds.setFilter(c.filter);
        ds.setFiltered(true);
        ds.open();
        EXPECT_EQ(ds.recordCount(), c.want.size()) << c.filter;
    }
    // A filter or an order naming what the table lacks is refused, never passed on as SQL.
    for (const auto& [filter, order, kind] :
         {std::tuple{"FlgE=1; DELETE FROM denpyou1", "", DbError::Kind::BadFilter},
          std::tuple{"nothing=1", "", DbError::Kind::BadFilter},
          std::tuple{"", "SNo; DROP TABLE denpyou1", DbError::Kind::NoSuchField}}) {
        try {
            db.selectFrom("denpyou1", filter, order);
            ADD_FAILURE() << filter << order;
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), kind) << filter << order;
        }
    }
    EXPECT_EQ(db.rowCount("denpyou1"), 4);
}

// Japanese names ordered by the collation follow their CP932 bytes: digits, Latin, full-width
// kana, level-1 kanji, half-width kana, level-2 kanji; a dataset in that order finds them by key.
TEST_F(TableQueryTest, CollationOrdersTextByCp932Bytes) {
    TableDef t;
    t.name = "names";
    t.fields = {VarChar("name", 20), Int("n")};
    t.key = {"name"};
    db.createTable(t);
    const QStringList names = {"弌",  "ｱｲｳ", "亜細亜", "アイウ", "ABC",  "abc", "123",  "１２３", "あいう",
                               "ｶﾞ", "建物", "Ａ",     "ー",     "〜",   "建",  "Z9",   "蓮",     "熙",
                               "",   "A",   "a b",   "～",     "ァ",   "ｧ",   "°",    "亜"};
    for (int i = 0; i < names.size(); ++i) db.exec("INSERT INTO names VALUES (?, ?)", {names[i], i});
    QStringList want = names;
    // Two characters CP932 writes alike (the wave dash and the full-width tilde) follow UTF-8.
    std::sort(want.begin(), want.end(), [](const QString& a, const QString& b) {
        const QByteArray x = pel::text::toCp932(a), y = pel::text::toCp932(b);
        return x != y ? x < y : a.toUtf8() < b.toUtf8();
    });
    ASSERT_EQ(want.first(), "");
    ASSERT_EQ(want[1], "123");

    QStringList bySql, byQueryForm, byDataset;
    for (Query q = db.query("SELECT name FROM names ORDER BY name COLLATE CP932"); q.next();) bySql << q.toString(0);
    for (Query q = db.queryTable("names", {}, "name"); q.next();) byQueryForm << q.toString(0);
    Dataset ds(db);
    ds.setTableName("names");
    ds.open();
    for (ds.first(); !ds.eof(); ds.next()) byDataset << ds.field("name").asString();
    EXPECT_EQ(bySql, want);
    EXPECT_EQ(byQueryForm, want);
    EXPECT_EQ(byDataset, want);
    for (const QString& n : names) {
        ASSERT_TRUE(ds.findKey({n})) << n.toStdString();
        EXPECT_EQ(ds.field("name").asString(), n);
    }
    ds.setRange({"ｱ"}, {"ｶﾞ"});
    EXPECT_EQ(ds.recordCount(), 2);  // ｱｲｳ and ｶﾞ; ｧ comes before ｱ
    for (int i = 1; i < want.size(); ++i)
        EXPECT_LT(compareCp932(want[i - 1], want[i]), 0) << want[i - 1].toStdString() << " " << want[i].toStdString();
}

}  // namespace
