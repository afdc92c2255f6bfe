/*
 * Exercises a Dataset cursor over a Database: the order it walks in, where the cursor lands after
 * post, append and delete, filters, nearest-key lookups and ranges, field conversions, query mode
 * with calculated fields and events, display settings, paging over many rows, and empty results.
 * The DatasetTest fixture gives each test a new database in its own temporary directory, with the
 * journal and kamoku tables already created. addLine inserts journal rows through positional
 * parameters. snos reads the current walk back as SNo*10+Sub_No, so one list of numbers shows the
 * order. Most tests compare what the cursor yields with the rows that were inserted or with plain
 * SQL.
 */
#include "Fixtures.h"
#include "common/TempDir.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

using namespace pel::db;

namespace {

// Members are destroyed in reverse order of declaration, so db is closed before tmp removes its
// directory.
struct DatasetTest : ::testing::Test {
    peltest::TempDir tmp;
    Database db;
    void SetUp() override {
        db.open(tmp.sub("data"));
        db.createTable(peltest::journalDef());
        db.createTable(peltest::kamokuDef());
    }
    void addLine(int sno, int sub, const QString& date, const QString& tekiyou = {}) {
        db.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, tekiyou1) VALUES (?,?,?,?)", {sno, sub, date, tekiyou});
    }
    // Walks from first() until eof(), so the cursor is left at eof. The encoding is unambiguous
    // only while Sub_No stays below 10, e.g. (3,1) → 31.
    static QList<int> snos(Dataset& ds) {
        QList<int> out;
        for (ds.first(); !ds.eof(); ds.next()) out << ds.field("SNo").asInteger() * 10 + ds.field("Sub_No").asInteger();
        return out;
    }
};

// The rows are inserted out of key order, so the first walk shows that the order comes from the
// key (SNo, Sub_No). Under the hizuke index, rows 21 and 31 share 2024-04-01 and are ordered by
// SNo.
TEST_F(DatasetTest, WalksInKeyOrderOrByANamedIndex) {
    addLine(3, 1, "2024-04-01");
    addLine(1, 2, "2024-05-01");
    addLine(1, 1, "2024-06-01");
    addLine(2, 1, "2024-04-01");
    Dataset ds(db);
    ds.setTableName("Denpyou1");
    ds.open();
    EXPECT_EQ(snos(ds), QList<int>({11, 12, 21, 31}));
    EXPECT_EQ(ds.recordCount(), 4);
    ds.setIndexName("hizuke");
    EXPECT_EQ(snos(ds), QList<int>({21, 31, 12, 11}));
    // After last() the cursor is on the final row (11) and eof() already reads true. prior() then
    // reaches 12, whose date reads both as a QDate and as slash text.
    ds.last();
    EXPECT_TRUE(ds.eof());
    ds.prior();
    EXPECT_EQ(ds.field("SNo").asInteger(), 1);
    EXPECT_EQ(ds.field("hizuke").asDate(), QDate(2024, 5, 1));
    EXPECT_EQ(ds.field("hizuke").asString(), "2024/05/01");
    ds.first();
    ds.prior();
    EXPECT_TRUE(ds.bof());
}

// The rows start as SNo 10, 20, 30, 40 and 50. Each check below traces where the cursor must land
// in the new key order.
TEST_F(DatasetTest, PostLandsOnThePostedRowAndDeleteOnTheNextOne) {
    for (int i = 1; i <= 5; ++i) addLine(i * 10, 1, "2024-04-01");
    Dataset ds(db);
    ds.setTableName("denpyou1");
    ds.open();
    // Key change: row 20 becomes 45 and the cursor follows it.
    ASSERT_TRUE(ds.findKey({20, 1}));
    ds.edit();
    ds.field("SNo").setAsInteger(45);
    ds.post();
    EXPECT_EQ(ds.field("SNo").asInteger(), 45);
    // After the change the order is 10, 30, 40, 45, 50, so the posted row is fourth; recNo counts
    // from 1.
    EXPECT_EQ(ds.recNo(), 4);
    ds.next();
    EXPECT_EQ(ds.field("SNo").asInteger(), 50);
    // Append lands on the new row wherever its key puts it.
    ds.append();
    ds.field("SNo").setAsInteger(15);
    ds.field("Sub_No").setAsInteger(1);
    ds.post();
    EXPECT_EQ(ds.field("SNo").asInteger(), 15);
    // Key 15 sorts into 10, 15, 30, 40, 45, 50, which makes the new row second.
    EXPECT_EQ(ds.recNo(), 2);
    // Delete moves to the row that followed; deleting the last moves to the new last.
    ds.deleteRecord();
    EXPECT_EQ(ds.field("SNo").asInteger(), 30);
    ds.last();
    ds.deleteRecord();
    EXPECT_EQ(ds.field("SNo").asInteger(), 45);
    EXPECT_EQ(snos(ds), QList<int>({101, 301, 401, 451}));
    // A duplicate key is refused with the engine's message and the row stays in edit.
    ds.first();
    ds.edit();
    ds.field("SNo").setAsInteger(30);
    try {
        // 10 → 30 collides with the stored 30. cancel() then restores the stored value of 10.
        ds.post();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::DuplicateKey);
    }
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    ds.cancel();
    EXPECT_EQ(ds.field("SNo").asInteger(), 10);
}

// The learning-list renumbering: from the last row backwards give 10000, 9999, ...; then from the
// first row forwards 1, 2, 3, ... Each walk must see every row exactly once.
TEST_F(DatasetTest, RenumberingKeysWhileWalkingVisitsEveryRowOnce) {
    TableDef t;
    t.name = "WKTBL0";
    t.fields = {Small("renNo"), VarChar("code1", 5), Small("F")};
    t.key = {"renNo"};
    db.createTable(t);
    const QList<int> start = {3, 7, 20, 21, 40};
    for (int i = 0; i < start.size(); ++i)
        db.exec("INSERT INTO WKTBL0 VALUES (?, ?, 0)", {start[i], QString("c%1").arg(i)});
    Dataset ds(db);
    ds.setTableName("wktbl0");
    ds.open();
    // Every post in both passes runs inside this one transaction, which is committed only after
    // the forward pass.
    Transaction tr(db);
    int n = 10000, visits = 0;
    // Going backwards, 40 → 10000 stays last. Then 21 → 9999 lands just before it, giving 3, 7,
    // 20, 9999, 10000. So prior() always reaches the next unvisited row and never revisits a
    // renumbered one.
    for (ds.last(); !ds.bof(); ds.prior()) {
        ds.edit();
        ds.field("renNo").setAsInteger(n--);
        ds.post();
        ++visits;
    }
    EXPECT_EQ(visits, 5);
    n = 1;
    visits = 0;
    // Going forwards, 9996 → 1 stays first. Each later key stays below the remaining ones, so
    // next() again meets each row exactly once and the original order survives.
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.field("renNo").setAsInteger(n++);
        ds.post();
        ++visits;
    }
    tr.commit();
    EXPECT_EQ(visits, 5);
    QStringList order;
    for (ds.first(); !ds.eof(); ds.next())
        order << QString("%1:%2").arg(ds.field("renNo").asInteger()).arg(ds.field("code1").asString());
    EXPECT_EQ(order, QStringList({"1:c0", "2:c1", "3:c2", "4:c3", "5:c4"}));
}

TEST_F(DatasetTest, FiltersInTheEngineSyntax) {
    struct Row {
        const char* code;
        QVariant flgA, flgB, flgC, yosan, zan;
        const char* name;
    };
    // QVariant() inserts NULL. A null name pointer becomes a NULL 科目名 through the ternary at the
    // exec.
    const QList<Row> rows = {
        {"1000", 1, 2, 1, 100, 0, "建物貸借料"},
        {"2000", 0, 2, 0, QVariant(), 5, "現金"},
        {"3000", QVariant(), 1, 1, 0, QVariant(), nullptr},
        {"4000", 2, 2, 1, -3, -1.5, "預金"},
    };
    for (const Row& r : rows)
        db.exec("INSERT INTO kamoku (code, FlgA, FlgB, FlgC, 予算, 残高合計, 科目名) VALUES (?,?,?,?,?,?,?)",
                {r.code, r.flgA, r.flgB, r.flgC, r.yosan, r.zan, r.name ? QVariant(QString::fromUtf8(r.name)) : QVariant()});
    struct Case {
        const char* filter;
        QStringList codes;
    };
    // Square brackets and double quotes both quote a column name, and True keeps every row. In the
    // last case the doubled quote keeps "or 1=1 --" inside the string literal, so no row matches.
    const QList<Case> cases = {
        {"科目名 is Null", {"3000"}},
        {"科目名 is not null", {"1000", "2000", "4000"}},
        {"科目名 Like '%貸借%'", {"1000"}},
        {"[残高合計]<>0", {"2000", "4000"}},
        {"\"予算\"<>0", {"1000", "4000"}},
        {"True", {"1000", "2000", "3000", "4000"}},
        {"FlgB=2 and FlgC=1", {"1000", "4000"}},
        {"FlgA=0 and FlgB=2", {"2000"}},
        {"FlgA=0", {"2000", "3000"}},  // NULL counts as 0
        {"(FlgA=1 or FlgA=2) and not FlgC=0", {"1000", "4000"}},
        {"code >= '2000' and code < '4000'", {"2000", "3000"}},
        {"FlgA in (1, 2)", {"1000", "4000"}},
        {"code='1000'' or 1=1 --'", {}},
    };
    Dataset ds(db);
    ds.setTableName("kamoku");
    ds.open();
    for (const Case& c : cases) {
        ds.setFilter(QString::fromUtf8(c.filter));
        ds.setFiltered(true);
        QStringList got;
        for (ds.first(); !ds.eof(); ds.next()) got << ds.field("code").asString();
        EXPECT_EQ(got, c.codes) << c.filter;
    }
    // An unknown column, a missing operand, an unclosed string and a second statement are each
    // refused by setFilter itself. The check after the loop shows the table survived.
    for (const char* badFilter : {"nosuch = 1", "FlgA = ", "code = 'open", "FlgA = 1; DROP TABLE kamoku"}) {
        EXPECT_THROW(ds.setFilter(QString::fromUtf8(badFilter)), DbError) << badFilter;
    }
    EXPECT_TRUE(db.tableExists("kamoku"));
}

TEST_F(DatasetTest, NearestKeyAndKeyRange) {
    for (const char* c : {"10100", "10200", "20100", "20150", "30000"})
        db.exec("INSERT INTO kamoku (code) VALUES (?)", {QString(c)});
    Dataset ds(db);
    ds.setTableName("kamoku");
    ds.open();
    // findNearest lands on the first key not below the given text: '2' → 20100 and '20101' →
    // 20150. '9' sorts past every key and leaves the cursor on the last row, 30000.
    ds.findNearest({"2"});
    EXPECT_EQ(ds.field("code").asString(), "20100");
    ds.findNearest({"20101"});
    EXPECT_EQ(ds.field("code").asString(), "20150");
    ds.findNearest({"9"});
    EXPECT_EQ(ds.field("code").asString(), "30000");
    // A failed findKey leaves the cursor where it was.
    EXPECT_FALSE(ds.findKey({"20"}));
    EXPECT_EQ(ds.field("code").asString(), "30000");
    EXPECT_TRUE(ds.findKey({"10200"}));
    // Both ends of the range are included.
    ds.setRange({"10200"}, {"20150"});
    QStringList got;
    for (ds.first(); !ds.eof(); ds.next()) got << ds.field("code").asString();
    EXPECT_EQ(got, QStringList({"10200", "20100", "20150"}));
    // A row posted outside the range leaves the view; the cursor goes to the row that followed.
    ds.first();
    ds.edit();
    ds.field("code").setValue("40000");
    ds.post();
    // 10200 was the first row. Moved to 40000 it falls outside the range, so two rows remain and
    // the cursor is on 20100.
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.field("code").asString(), "20100");
    ds.cancelRange();
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.field("code").asString(), "20100");
    // With these options a prefix is enough: '300' finds 30000, while '301' finds nothing.
    EXPECT_FALSE(ds.locate("code", {"301"}, LocateOptions{false, true}));
    EXPECT_TRUE(ds.locate("code", {"300"}, LocateOptions{false, true}));
    EXPECT_EQ(ds.field("code").asString(), "30000");
    const auto mark = ds.bookmark();
    ds.first();
    EXPECT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.field("code").asString(), "30000");
}

TEST_F(DatasetTest, WritesCutTextToCp932BytesAndRoundMoney) {
    Dataset ds(db);
    ds.setTableName("kamoku");
    ds.open();
    struct Case {
        QString in, out;
    };
    // 科目名 is VARCHAR(40): 40 bytes of CP932; a double-byte character is never split.
    const QString twenty = QString(20, QChar(0x6F22));  // 漢 x 20 = 40 bytes
    // Worked cases, in bytes: 40 + 1 drops the x. 1 + 40 keeps 19 characters (39 bytes), because
    // the twentieth would need bytes 40 and 41. 45 one-byte characters are cut to 40. 2 + 40 keeps
    // 38 k.
    const QList<Case> cases = {
        {twenty + "x", twenty},
        {"a" + twenty, "a" + QString(19, QChar(0x6F22))},
        {QString(45, 'z'), QString(40, 'z')},
        {"ｶﾅ" + QString(40, 'k'), "ｶﾅ" + QString(38, 'k')},  // half-width kana are one byte
    };
    int i = 0;
    for (const Case& c : cases) {
        ds.append();
        ds.field("code").setValue(QString::number(++i));
        ds.field("科目名").setAsString(c.in);
        ds.post();
        EXPECT_EQ(ds.field("科目名").asString(), c.out);
    }
    ds.append();
    ds.field("code").setValue("m");
    // MONEY keeps four decimals. 1234.56789 becomes raw 12345679, and "-0.00005" stores raw -1, so
    // the sign survives at the smallest step.
    ds.field("予算").setAsFloat(1234.56789);
    ds.field("残高合計").setAsString("-0.00005");
    ds.field("比").setAsFloat(1.23456789);
    ds.post();
    EXPECT_DOUBLE_EQ(ds.field("予算").asFloat(), 1234.5679);
    EXPECT_EQ(ds.field("予算").asCurrency(), Currency::fromRaw(12345679));
    EXPECT_EQ(ds.field("残高合計").asCurrency(), Currency::fromRaw(-1));
    EXPECT_DOUBLE_EQ(ds.field("比").asFloat(), 1.23456789);  // FLOAT keeps its digits
    EXPECT_EQ(ds.field("予算").asString(), "1234.5679");
    // Bad input for a number field is refused, and "" empties it.
    ds.edit();
    // Text that is no number is refused, and so is 40000 beyond the SMALLINT range. An empty
    // string stores NULL.
    EXPECT_THROW(ds.field("FlgA").setAsString("abc"), DbError);
    EXPECT_THROW(ds.field("FlgA").setAsInteger(40000), DbError);  // SMALLINT
    ds.field("予算").setAsString("");
    ds.post();
    EXPECT_TRUE(ds.field("予算").isNull());
    // An edit of a stored row: a field not set reads as the row was, a set one as the table
    // stores it once posted, and the row keeps its place with its other fields.
    ASSERT_TRUE(ds.findKey({"1"}));
    ds.edit();
    EXPECT_EQ(ds.field("科目名").asString(), twenty);
    ds.field("科目名").setAsString(QString(45, 'y'));
    // 7.00004 falls under half a ten-thousandth, so it stores as raw 70000.
    ds.field("予算").setAsFloat(7.00004);
    EXPECT_EQ(ds.field("code").asString(), "1");
    ds.post();
    EXPECT_EQ(ds.field("code").asString(), "1");
    EXPECT_EQ(ds.field("科目名").asString(), QString(40, 'y'));
    EXPECT_EQ(ds.field("予算").asCurrency(), Currency::fromRaw(70000));
    // The codes are text, so "2" follows "1". The neighbouring row is unchanged.
    ds.next();
    EXPECT_EQ(ds.field("code").asString(), "2");
    EXPECT_EQ(ds.field("科目名").asString(), "a" + QString(19, QChar(0x6F22)));
}

// raw counts ten-thousandths of a yen: 1.99995 → 20000 and 1e10 + 0.12345 → ...1235. truncYen cuts
// toward zero, while roundYen takes halves away from zero (±2.5 → ±3).
TEST(CurrencyTest, RoundsAndTruncatesLikeTheEngine) {
    struct Case {
        double in;
        qint64 raw, trunc, round;
    };
    const QList<Case> cases = {
        {0.00005, 1, 0, 0},   {-0.00005, -1, 0, 0}, {1.99995, 20000, 2, 2},
        {-2.5, -25000, -2, -3}, {2.5, 25000, 2, 3},  {1e10 + 0.12345, 100000000001235LL, 10000000000, 10000000000},
    };
    for (const Case& c : cases) {
        Currency v = Currency::fromDouble(c.in);
        EXPECT_EQ(v.raw(), c.raw) << c.in;
        EXPECT_EQ(v.truncYen(), c.trunc) << c.in;
        EXPECT_EQ(v.roundYen(), c.round) << c.in;
    }
    EXPECT_EQ((Currency::fromYen(10) / 3).raw(), 33333);
    EXPECT_EQ((Currency::fromYen(-10) / 3).truncYen(), -3);
    // Worked values: 10/3 keeps four decimals, 33333. mulDiv of 1000 by 333/1000 gives 333 yen.
    // The thousands separator is accepted by fromString.
    EXPECT_EQ(Currency::fromYen(1000).mulDiv(333, 1000).truncYen(), 333);
    EXPECT_EQ(Currency::fromString("1,234.56789").raw(), 12345679);
    EXPECT_EQ(Currency::fromString("-0.5").toString(), "-0.5");
    bool ok = true;
    Currency::fromString("12x", &ok);
    EXPECT_FALSE(ok);
    EXPECT_DOUBLE_EQ(roundMoney(0.1 + 0.2), 0.3);
}

TEST_F(DatasetTest, QueryModeCalculatedFieldsAndEvents) {
    addLine(1, 1, "2024-04-01", "a");
    addLine(1, 2, "2024-04-02", "b");
    addLine(2, 1, "2024-04-03", "c");
    db.exec("UPDATE denpyou1 SET Lkingaku = SNo * 100.5");
    Dataset q(db);
    q.setSql("SELECT SNo, sum(Lkingaku) AS total, max(hizuke) AS last FROM denpyou1 GROUP BY SNo ORDER BY SNo");
    // onCalcFields sets the calculated field for each row. SNo 1 sums 100.5 + 100.5 = 201 (raw
    // 2010000) and doubles it to 402. SNo 2 has one row of 201, also 402.
    q.addCalculatedField(FieldDef("double", FieldType::Money));
    q.onCalcFields = [](Dataset& d) { d.field("double").setAsFloat(d.field("total").asFloat() * 2); };
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field("total").asCurrency(), Currency::fromRaw(2010000));
    EXPECT_EQ(q.field("double").asFloat(), 402.0);
    q.next();
    EXPECT_EQ(q.field("SNo").asInteger(), 2);
    EXPECT_EQ(q.field("double").asFloat(), 402.0);
    // A dataset opened from SQL is read-only, so edit() throws.
    EXPECT_THROW(q.edit(), DbError);

    Dataset ds(db);
    ds.setTableName("denpyou1");
    int scrolls = 0;
    QObject::connect(&ds, &Dataset::afterScroll, [&] { ++scrolls; });
    ds.beforeInsert = [](Dataset&) { return false; };
    ds.open();
    ds.next();
    ds.next();
    // afterScroll fires once on open and once for each of the two next() calls.
    EXPECT_EQ(scrolls, 3);
    ds.append();  // refused by the handler: nothing happens
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    // A write made beside the dataset is seen on the next move.
    db.exec("DELETE FROM denpyou1 WHERE SNo = 1 AND Sub_No = 1");
    // The direct DELETE is only picked up when the cursor moves. After first(), two rows remain
    // and (1,2) is the first, with tekiyou1 "b".
    ds.first();
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.field("tekiyou1").asString(), "b");
}

}  // namespace

namespace {

TEST_F(DatasetTest, DisplayFormatsAndLabelsForGrids) {
    db.exec("INSERT INTO kamoku (code, 科目名, 予算, 比, FlgA) VALUES ('1', '現金', 1234567.5, 12.345, 3)");
    addLine(1, 1, "2024-04-01");
    Dataset ds(db);
    ds.setTableName("kamoku");
    ds.open();
    ds.field("予算").setDisplayFormat("###,###,###,##0");
    ds.field("比").setDisplayFormat("0.0");
    ds.field("FlgA").setDisplayFormat("000");
    ds.field("科目名").setDisplayLabel("科目");
    ds.field("code").setVisible(false);
    // 1234567.5 is rounded to 1,234,568 for display only; asString keeps the stored text. The
    // width 40 is the VARCHAR(40) size of 科目名.
    EXPECT_EQ(ds.field("予算").displayText(), "1,234,568");
    EXPECT_EQ(ds.field("比").displayText(), "12.3");
    EXPECT_EQ(ds.field("FlgA").displayText(), "003");
    EXPECT_EQ(ds.field("予算").asString(), "1234567.5");
    EXPECT_EQ(ds.field("科目名").displayWidth(), 40);
    // Display settings stay when the dataset is opened again.
    ds.close();
    ds.open();
    EXPECT_EQ(ds.field("科目名").displayLabel(), "科目");
    EXPECT_FALSE(ds.field("code").visible());
    EXPECT_EQ(ds.field("予算").displayText(), "1,234,568");

    Dataset j(db);
    j.setTableName("denpyou1");
    j.open();
    // Quoted parts of the format are copied as written. This format gives 4 and 1 without zero
    // padding.
    j.field("hizuke").setDisplayFormat("yyyy'年'm'月'd'日'");
    EXPECT_EQ(j.field("hizuke").displayText(), "2024年4月1日");
}

}  // namespace

namespace {

// More rows than one page, in an order that is not the order they were written in: walking
// either way, jumping and filtering must give exactly what SQL gives.
TEST_F(DatasetTest, PagesOverLargeTablesMatchSqlOrder) {
    {
        // 7919 shares no factor with 3000, so (i*7919)%3000 gives each SNo from 0 to 2999 exactly
        // once, in scattered order. The dates repeat every 50 rows and FlgT cycles through 0, 1
        // and 2.
        Transaction tr(db);
        for (int i = 0; i < 3000; ++i)
            db.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, FlgT) VALUES (?, 1, ?, ?)",
                    {(i * 7919) % 3000, QDate(2024, 4, 1).addDays(i % 50), i % 3});
        tr.commit();
    }
    auto sqlOrder = [&](const QString& sql) {
        QList<int> out;
        for (const QVariantList& r : db.rows(sql)) out << r[0].toInt();
        return out;
    };
    Dataset ds(db);
    ds.setTableName("denpyou1");
    ds.setIndexName("hizuke");
    ds.open();
    QList<int> fwd, back;
    for (ds.first(); !ds.eof(); ds.next()) fwd << ds.field("SNo").asInteger();
    // The backward walk prepends each row, so it is compared in forward order.
    for (ds.last(); !ds.bof(); ds.prior()) back.prepend(ds.field("SNo").asInteger());
    const QList<int> want = sqlOrder("SELECT SNo FROM denpyou1 ORDER BY hizuke, SNo, Sub_No");
    EXPECT_EQ(fwd, want);
    EXPECT_EQ(back, want);
    // recNo 1700 is want[1699]. moveBy returns how far it moved, so the cursor ends on recNo 700.
    ds.setRecNo(1700);
    EXPECT_EQ(ds.field("SNo").asInteger(), want[1699]);
    EXPECT_EQ(ds.moveBy(-1000), -1000);
    EXPECT_EQ(ds.field("SNo").asInteger(), want[699]);
    ds.setFilter("FlgT=1");
    ds.setFiltered(true);
    QList<int> filtered;
    for (ds.first(); !ds.eof(); ds.next()) filtered << ds.field("SNo").asInteger();
    EXPECT_EQ(filtered, sqlOrder("SELECT SNo FROM denpyou1 WHERE FlgT=1 ORDER BY hizuke, SNo, Sub_No"));
}

}  // namespace

namespace {

TEST_F(DatasetTest, FilterOverAQueryWithNamedParameters) {
    for (int i = 1; i <= 6; ++i) addLine(i, 1, "2024-04-0" + QString::number(i), i % 2 ? "odd" : "even");
    Dataset q(db);
    // The filter applies on top of the query's own WHERE. SNo ≥ 2 leaves 2–6, and even with SNo <
    // 6 then keeps 2 and 4.
    q.setSql("SELECT SNo, tekiyou1 FROM denpyou1 WHERE SNo >= :PM1 ORDER BY SNo", Params::named({{"PM1", 2}}));
    q.setFilter("tekiyou1 = 'even' and SNo < 6");
    q.setFiltered(true);
    q.open();
    QList<int> got;
    for (q.first(); !q.eof(); q.next()) got << q.field("SNo").asInteger();
    EXPECT_EQ(got, QList<int>({2, 4}));

    // A date field compared with text takes the text as a date, in either spelling.
    Dataset t(db);
    t.setTableName("denpyou1");
    // Both the slash and the dash spelling are read as dates. ≥ 04/04 gives 4, 5 and 6, and
    // excluding 04-05 leaves 4 and 6.
    t.setFilter("hizuke >= '2024/04/04' and hizuke <> '2024-04-05'");
    t.setFiltered(true);
    t.open();
    got.clear();
    for (t.first(); !t.eof(); t.next()) got << t.field("SNo").asInteger();
    EXPECT_EQ(got, QList<int>({4, 6}));

    // An empty result reads as empty fields, never as a crash.
    Dataset none(db);
    none.setSql("SELECT SNo, tekiyou1, hizuke FROM denpyou1 WHERE SNo < 0");
    none.open();
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.eof());
    EXPECT_EQ(none.field("SNo").asInteger(), 0);
    EXPECT_EQ(none.field("tekiyou1").asString(), "");
    EXPECT_FALSE(none.field("hizuke").asDate().isValid());
    EXPECT_TRUE(none.field("SNo").isNull());
    Dataset empty(db);
    empty.setTableName("kamoku");
    empty.open();
    // On an empty table recNo is 0 and fields read as zero values. findNearest does not throw, but
    // deleteRecord does.
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_EQ(empty.field("FlgA").asInteger(), 0);
    EXPECT_EQ(empty.field("予算").asCurrency(), Currency());
    EXPECT_FALSE(empty.findKey({"1"}));
    empty.findNearest({"1"});
    EXPECT_THROW(empty.deleteRecord(), DbError);
    empty.edit();  // an empty table edits by appending
    EXPECT_EQ(empty.state(), Dataset::State::Insert);
    empty.cancel();
}

}  // namespace
