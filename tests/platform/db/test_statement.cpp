#include "Fixtures.h"
#include "common/TempDir.h"
#include "platform/db/Dataset.h"

#include <gtest/gtest.h>

using namespace pel::db;

namespace {

struct StatementTest : ::testing::Test {
    peltest::TempDir tmp;
    Database db;
    void SetUp() override {
        db.open(tmp.sub("data"));
        db.createTable(peltest::journalDef());
        db.exec("INSERT INTO denpyou1 (SNo, Sub_No, hizuke, Lcode, Lkingaku, FlgT) VALUES "
                "(1, 1, '2024-04-01', '1001', 1200.5, 3), (1, 2, NULL, NULL, NULL, NULL)");
    }
};

// Reading by name gives what reading by position gives, whatever the case of the name and in
// whatever order the fields are asked for; NULL reads as the empty value of each type.
TEST_F(StatementTest, ReadsByNameAndByPositionAgree) {
    Statement st(db, "SELECT SNo, Sub_No, hizuke, Lcode, Lkingaku, FlgT FROM denpyou1 ORDER BY Sub_No");
    struct Row {
        qint64 sno, sub;
        QDate date;
        QString code;
        Currency money;
        qint64 flgT;
        bool flgTNull;
    };
    const Row want[] = {{1, 1, QDate(2024, 4, 1), "1001", Currency::fromString("1200.5"), 3, false},
                        {1, 2, QDate(), "", Currency(), 0, true}};
    for (int pass = 0; pass < 2; ++pass) {  // the statement runs again after its end
        int n = 0;
        while (st.next()) {
            ASSERT_LT(n, 2);
            const Row& w = want[n++];
            // Asked in another order than the columns, and in mixed case.
            EXPECT_EQ(st.toInt("flgt"), w.flgT);
            EXPECT_EQ(st.isNull("FlgT"), w.flgTNull);
            EXPECT_EQ(st.toInt("SNo"), w.sno);
            EXPECT_EQ(st.toInt("SUB_NO"), w.sub);
            EXPECT_EQ(st.toDate("hizuke"), w.date);
            EXPECT_EQ(st.toString("Lcode"), w.code);
            EXPECT_EQ(st.toCurrency("Lkingaku"), w.money);
            for (int i = 0; i < st.columnCount(); ++i)
                EXPECT_EQ(st.value(st.columnName(i).toUpper()), st.value(i)) << st.columnName(i).toStdString();
        }
        EXPECT_EQ(n, 2);
    }
    EXPECT_EQ(st.columnIndex("nothing"), -1);
    try {
        st.next();
        st.toInt("nothing");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::NoSuchField);
        EXPECT_EQ(e.message(), "フィールド nothing が見つかりません。");
    }
}

// One prepared write run many times with new bindings; errors carry the layer's messages and
// leave the statement usable.
TEST_F(StatementTest, RunsAPreparedWriteManyTimes) {
    Statement ins = db.prepare("INSERT INTO denpyou1 (SNo, Sub_No, Lkingaku, tekiyou1) VALUES (:sno, ?2, ?3, ?4)");
    EXPECT_EQ(ins.parameterCount(), 4);
    {
        Transaction tr(db);
        for (int i = 0; i < 50; ++i) {
            ins.bind(":sno", 10 + i).bindInt(2, 1).bindCurrency(3, Currency::fromYen(i)).bindText(4, "x'\"--");
            EXPECT_EQ(ins.exec(), 1);
        }
        tr.commit();
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM denpyou1 WHERE tekiyou1='x''\"--'").toInt(), 50);
    EXPECT_EQ(db.scalar("SELECT sum(Lkingaku) FROM denpyou1 WHERE SNo >= 10").toInt(), 49 * 50 / 2);

    struct Case {
        const char* name;
        std::function<void()> run;
        DbError::Kind kind;
        QString messageStart;
    };
    const Case cases[] = {
        {"duplicate key", [&] { ins.bind("sno", 10).bindInt(2, 1).exec(); }, DbError::Kind::DuplicateKey,
         "キーが重複しています。"},
        {"unknown parameter", [&] { ins.bind("nope", 1); }, DbError::Kind::NoSuchField,
         "パラメータ nope が見つかりません。"},
        {"unknown table", [&] { Statement(db, "SELECT * FROM missing_table"); }, DbError::Kind::NoSuchTable,
         "テーブルがありません。"},
        {"two statements", [&] { Statement(db, "SELECT 1; SELECT 2"); }, DbError::Kind::General,
         "問い合わせには一つの SELECT 文だけを指定してください。"},
    };
    for (const Case& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.name;
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.name;
            EXPECT_TRUE(e.message().startsWith(c.messageStart)) << c.name << ": " << e.message().toStdString();
        }
    }
    ins.bind("sno", 99).bindInt(2, 1).bindNull(3).bindNull(4);
    EXPECT_EQ(ins.exec(), 1);
    EXPECT_TRUE(db.scalar("SELECT Lkingaku FROM denpyou1 WHERE SNo=99").isNull());
}

// A statement prepared while writes were allowed is refused once the guard or the read-only
// state turns against it, with the messages of a direct write; datasets see the writes it ran.
TEST_F(StatementTest, HeldStatementsFollowTheGuardAndTellDatasets) {
    Dataset ds(db);
    ds.setTableName("denpyou1");
    ds.open();
    ASSERT_EQ(ds.recordCount(), 2);

    Statement up(db, "UPDATE denpyou1 SET FlgX = ? WHERE SNo = 1");
    Statement del(db, "DELETE FROM denpyou1 WHERE Sub_No = 2");
    up.bindInt(1, 5);
    EXPECT_EQ(up.exec(), 2);
    ds.first();
    EXPECT_EQ(ds.field("FlgX").asInteger(), 5);

    struct Case {
        const char* name;
        std::function<void()> lock;
        QString message;
    };
    const Case cases[] = {
        {"guard",
         [&] { db.setWriteGuard([](const QString& t) { return t != "denpyou1"; }, QStringLiteral("ロック中です（%1）")); },
         "ロック中です（denpyou1）"},
        {"read-only", [&] { db.setReadOnly(true); }, "読み取り専用のため書き込みできません。(denpyou1)"},
    };
    for (const Case& c : cases) {
        c.lock();
        for (Statement* st : {&up, &del}) {
            try {
                st->exec();
                ADD_FAILURE() << c.name;
            } catch (const DbError& e) {
                EXPECT_EQ(e.kind(), DbError::Kind::ReadOnly) << c.name;
                EXPECT_EQ(e.message(), c.message) << c.name;
            }
        }
        db.setWriteGuard({});
        db.setReadOnly(false);
    }
    EXPECT_EQ(db.rowCount("denpyou1"), 2);
    EXPECT_EQ(del.exec(), 1);
    ds.first();
    EXPECT_EQ(ds.recordCount(), 1);
}

// post() puts the row where its key belongs and reads back only that row: walked over a table
// larger than a page, the dataset matches the table's own order after every kind of post.
TEST_F(StatementTest, PostKeepsTheWalkInTableOrder) {
    db.exec("DELETE FROM denpyou1");
    {
        Statement ins(db, "INSERT INTO denpyou1 (SNo, Sub_No, Lkingaku) VALUES (?, 1, ?)");
        Transaction tr(db);
        // Ids out of key order, so that pages are read by id lists.
        for (int i = 0; i < 1200; ++i) ins.bindInt(1, (i * 7919) % 1200 * 2 + 2).bindInt(2, i).exec();
        tr.commit();
    }
    Dataset ds(db);
    ds.setTableName("denpyou1");
    ds.open();
    auto walk = [&] {
        QList<qint64> out;
        ds.disableControls();
        const Dataset::Bookmark at = ds.bookmark();
        for (ds.first(); !ds.eof(); ds.next()) out << ds.field("SNo").asLargeInt() * 100000 + ds.field("Lkingaku").asLargeInt();
        ds.gotoBookmark(at);
        ds.enableControls();
        return out;
    };
    auto table = [&] {
        QList<qint64> out;
        Query q = db.query("SELECT SNo, Lkingaku FROM denpyou1 ORDER BY SNo, Sub_No");
        while (q.next()) out << q.toInt(0) * 100000 + q.toInt(1);
        return out;
    };
    struct Case {
        const char* name;
        int recNo;        // row to start from
        bool append;
        int newSNo;       // 0: key unchanged
        qint64 amount;
        int expectSNo;    // where the cursor must land
    };
    const Case cases[] = {
        {"amount only, first page", 5, false, 0, 777, 10},
        {"amount only, far page", 900, false, 0, 778, 1800},
        {"key moves backwards", 1000, false, 1, 779, 1},
        {"key moves forwards", 3, false, 5001, 780, 5001},
        {"key moves within the page", 50, false, 61, 781, 61},
        {"append in the middle", 700, true, 1401, 782, 1401},
        {"append at the end", 1, true, 9999, 783, 9999},
    };
    for (const Case& c : cases) {
        ds.setRecNo(c.recNo);
        const int before = ds.field("SNo").asInteger();
        if (c.append) ds.append();
        else ds.edit();
        if (c.append) ds.field("Sub_No").setAsInteger(1);
        if (c.newSNo) ds.field("SNo").setAsInteger(c.newSNo);
        ds.field("Lkingaku").setAsInteger(c.amount);
        ds.post();
        EXPECT_EQ(ds.field("SNo").asInteger(), c.expectSNo ? c.expectSNo : before) << c.name;
        EXPECT_EQ(ds.field("Lkingaku").asLargeInt(), c.amount) << c.name;
        EXPECT_EQ(walk(), table()) << c.name;
        // The cursor's neighbours are the table's.
        ds.prior();
        if (!ds.bof()) {
            const int prior = ds.field("SNo").asInteger();
            ds.next();
            EXPECT_LE(prior, ds.field("SNo").asInteger()) << c.name;
        }
    }
}

}  // namespace
