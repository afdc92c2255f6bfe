// Money that the currency cannot hold (beyond about ±922 trillion yen, not a number, infinite) is
// refused with the field in the message wherever it is written, never stored wrapped around or
// as zero.
#include "Fixtures.h"

#include "platform/db/Currency.h"
#include "platform/db/Dataset.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pel::db;

TEST(Money, ValuesTheCurrencyCannotHoldAreRefusedWhereverWritten) {
    struct Row {
        const char* name;
        QVariant value;
        QString message;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {"1e15 typed", QStringLiteral("1e15"), QStringLiteral("'1e15' は金額として範囲外です（予算）。")},
        {"1e20 typed", QStringLiteral("1e20"), QStringLiteral("'1e20' は金額として範囲外です（予算）。")},
        {"-1e19 typed", QStringLiteral("-1e19"), QStringLiteral("'-1e19' は金額として範囲外です（予算）。")},
        {"digits beyond the range", QStringLiteral("1000000000000000"),
         QStringLiteral("'1000000000000000' は金額として範囲外です（予算）。")},
        {"NaN typed", QStringLiteral("NaN"), QStringLiteral("'NaN' は数値として無効です（予算）。")},
        {"inf typed", QStringLiteral("inf"), QStringLiteral("'inf' は数値として無効です（予算）。")},
        {"1e20 computed", 1e20, QStringLiteral("'1e+20' は金額として範囲外です（予算）。")},
        {"NaN computed", std::numeric_limits<double>::quiet_NaN(), QStringLiteral("'nan' は数値として無効です（予算）。")},
        {"-inf computed", -inf, QStringLiteral("'-inf' は数値として無効です（予算）。")},
    };
    peltest::TempDir tmp;
    Database db;
    db.open(tmp.sub("data", true));
    db.createTable(peltest::kamokuDef());
    db.exec("INSERT INTO kamoku(code, \"予算\") VALUES('1000', 5)");
    const FieldDef money = *db.tableDef("kamoku").field("予算");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        try {
            Database::toStorage(money, r.value);
            ADD_FAILURE() << "stored";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), r.message);
            EXPECT_EQ(e.kind(), DbError::Kind::Conversion);
        }
        // An edit through a dataset: refused when the value is set, nothing stored.
        Dataset ds(db);
        ds.setTableName("kamoku");
        ds.open();
        ds.edit();
        EXPECT_THROW(ds.field("予算").setValue(r.value), DbError);
        ds.post();
        EXPECT_EQ(db.scalar("SELECT \"予算\" FROM kamoku").toDouble(), 5.0);
    }
    // The edges of the range still go in, exactly.
    for (const char* text : {"922337203685000", "-922337203685000.9999", "0.0001"}) {
        bool ok = false;
        const Currency c = Currency::fromString(QString::fromLatin1(text), &ok);
        EXPECT_TRUE(ok) << text;
        EXPECT_EQ(c.toString(), QString::fromLatin1(text));
        EXPECT_NO_THROW(Database::toStorage(money, QString::fromLatin1(text)));
    }
    bool ok = true;
    Currency::fromString(QStringLiteral("1e20"), &ok);
    EXPECT_FALSE(ok);
}
