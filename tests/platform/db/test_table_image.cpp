#include "Fixtures.h"
#include "common/TempDir.h"
#include "platform/db/Dataset.h"
#include "platform/db/TableImage.h"

#include <gtest/gtest.h>

using namespace pel::db;

namespace {

struct TableImageTest : ::testing::Test {
    peltest::TempDir tmp;
    Database db;
    void SetUp() override {
        db.open(tmp.sub("work"));
        db.createTable(peltest::kamokuDef());
        db.exec("INSERT INTO kamoku (code, 科目名, FlgA, 予算, 残高合計) VALUES "
                "('1000', '資産', 1, 100, NULL), ('2000', '負債', NULL, NULL, 5), ('3000', '純資産', 0, 7, 7)");
    }
    QVariant cell(const QString& code, const QString& field) {
        return db.scalar("SELECT " + Database::quoteIdent(field) + " FROM kamoku WHERE code=?", {code});
    }
};

// The posting-pass shape: find a key, add to its amounts, again and again; then one write-back
// that touches only the rows and fields that changed.
TEST_F(TableImageTest, AddsByKeyInMemoryAndWritesBackOnlyWhatChanged) {
    TableImage img(db, "kamoku");
    img.load();
    ASSERT_EQ(img.rowCount(), 3);
    const int budget = img.fieldIndex("予算"), total = img.fieldIndex("残高合計"), name = img.fieldIndex("科目名");
    struct Add {
        const char* code;
        const char* amount;
    };
    const Add adds[] = {{"1000", "0.0001"}, {"2000", "12.5"}, {"4000", "3"}, {"1000", "-100.0001"}, {"4000", "4"},
                        {"2000", "0.5"}};
    for (const Add& a : adds) img.addMoney(img.findOrAdd({a.code}), total, Currency::fromString(a.amount));
    EXPECT_EQ(img.findKey(QStringLiteral("4000")), 3);
    EXPECT_EQ(img.findKey(qint64(9999)), -1);
    EXPECT_EQ(img.money(img.find({"2000"}), total), Currency::fromString("18"));  // NULL counted as 0 … plus 5
    img.setValue(img.find({"3000"}), name, QStringLiteral("とても長い科目名がフィールドの幅を越えてしまう場合の名前"));
    EXPECT_THROW(img.setValue(0, img.fieldIndex("code"), "x"), DbError);
    EXPECT_EQ(img.changedRows(), 4);

    // Written by someone else after the load: a field the image did not change stays theirs.
    db.exec("UPDATE kamoku SET 予算 = 555, FlgA = 9 WHERE code IN ('1000', '3000')");
    Dataset ds(db);
    ds.setTableName("kamoku");
    ds.open();
    EXPECT_EQ(img.save(), 4);
    EXPECT_EQ(img.changedRows(), 0);
    EXPECT_EQ(img.save(), 0);

    struct Want {
        const char* code;
        const char* field;
        QVariant value;
    };
    const Want wants[] = {
        {"1000", "残高合計", -100.0}, {"1000", "予算", 555.0},    {"1000", "FlgA", 9},
        {"2000", "残高合計", 18.0},   {"3000", "予算", 555.0},    {"3000", "科目名", "とても長い科目名がフィールドの幅を越えて"},
        {"4000", "残高合計", 7.0},    {"4000", "予算", QVariant()},
    };
    for (const Want& w : wants) EXPECT_EQ(cell(w.code, w.field), w.value) << w.code << " " << w.field;
    EXPECT_EQ(img.money(img.find({"1000"}), budget), Currency::fromYen(100));  // its own load, unchanged
    ds.last();
    EXPECT_EQ(ds.recordCount(), 4);  // the dataset sees the added row
    EXPECT_EQ(ds.field("code").asString(), "4000");
}

// Loading through a filter keeps NULL as 0; a refused write-back leaves the table as it was.
TEST_F(TableImageTest, FilteredLoadAndAllOrNothingWriteBack) {
    TableImage img(db, "kamoku");
    img.load("FlgA <> 1");
    EXPECT_EQ(img.rowCount(), 2);
    EXPECT_EQ(img.find({"1000"}), -1);
    const int total = img.fieldIndex("残高合計");
    img.addMoney(img.find({"2000"}), total, Currency::fromYen(1));
    img.addMoney(img.findOrAdd({"5000"}), total, Currency::fromYen(1));
    db.setWriteGuard([](const QString&) { return false; }, QStringLiteral("ロック中です（%1）"));
    EXPECT_THROW(img.save(), DbError);
    db.setWriteGuard({});
    EXPECT_EQ(db.rowCount("kamoku"), 3);
    EXPECT_EQ(cell("2000", "残高合計").toInt(), 5);
    EXPECT_EQ(img.save(), 2);
    EXPECT_EQ(cell("2000", "残高合計").toInt(), 6);

    TableImage byFlag(db, "kamoku", {"FlgB"});  // a key that is not unique in the table
    EXPECT_THROW(byFlag.load(), DbError);
    EXPECT_THROW(TableImage(db, "kamoku", {"nothing"}), DbError);
}

}  // namespace
