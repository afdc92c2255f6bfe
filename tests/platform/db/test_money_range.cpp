// Money that the currency cannot hold (beyond about ±922 trillion yen, not a number, infinite) is
// refused with the field in the message wherever it is written, never stored wrapped around or
// as zero.
#include "Fixtures.h"

#include "platform/db/Currency.h"
#include "platform/db/Dataset.h"

#include "common/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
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

// Sums, differences and products that leave the range, and floating sums a query computed, raise
// MoneyOverflow with the user's message instead of a figure of the other sign; the largest amounts
// that fit still compute exactly.
TEST(Money, ArithmeticBeyondTheRangeRaisesInsteadOfWrapping) {
    const Currency top = Currency::fromYen(922337203685477), line = Currency::fromYen(900000000000000);
    struct Row {
        const char* name;
        std::function<Currency()> op;
        const char* result;  // nullptr: refused
    };
    const Row rows[] = {
        {"two lines of 900 trillion", [&] { return line + line; }, nullptr},
        {"900 trillion less minus 900 trillion", [&] { return line - -line; }, nullptr},
        {"ten lines added in turn",
         [&] {
             Currency s;
             for (int i = 0; i < 10; ++i) s += line;
             return s;
         },
         nullptr},
        {"a product", [&] { return line * 2; }, nullptr},
        {"whole yen beyond the range", [] { return Currency::fromYen(1000000000000000); }, nullptr},
        {"a share of a ratio above one", [&] { return line.mulDiv(3, 2); }, nullptr},
        {"a floating sum of 1.8e15", [] { return Currency::fromDouble(1.8e15); }, nullptr},
        {"a floating sum of -1e19", [] { return Currency::fromDouble(-1e19); }, nullptr},
        {"an infinite floating sum", [] { return Currency::fromDouble(std::numeric_limits<double>::infinity()); }, nullptr},
        {"the top of the range less one yen plus one yen", [&] { return (top - Currency::fromYen(1)) + Currency::fromYen(1); },
         "922337203685477"},
        {"the top of the range negated", [&] { return -top; }, "-922337203685477"},
        {"a line and its reversal", [&] { return line + -line; }, "0"},
        {"a share of a ratio below one", [&] { return line.mulDiv(1, 3); }, "300000000000000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (!r.result) {
            try {
                const Currency c = r.op();
                ADD_FAILURE() << "computed " << c.toString().toStdString();
            } catch (const MoneyOverflow& e) {
                EXPECT_EQ(e.message(), QStringLiteral("金額が扱える範囲（±922,337,203,685,477円）を超えます。"));
                EXPECT_EQ(e.kind(), DbError::Kind::Conversion);
            }
        } else {
            EXPECT_EQ(r.op().toString(), QString::fromLatin1(r.result));
        }
    }
    // A stored figure the currency cannot hold is shown as stored, never wrapped.
    EXPECT_EQ(moneyText(1.8e15), QStringLiteral("1.8E15"));
    EXPECT_EQ(moneyText(1234.5), QStringLiteral("1234.5"));
}
