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

// The edge of the range on every way a floating amount becomes money: the largest amount the
// message names goes in exactly, the next whole yen (and the next double above it, a fraction of
// a yen beyond) is refused with the range message of that way, on both signs. The way in are
// the currency's own conversions, a MONEY column written (typed text, a computed double, a
// dataset field) and a query's sum read as money (a floating sum and a whole-number one).
TEST(Money, TheEdgeOfTheRangeIsTheSameOnEveryWayIn) {
    struct Amount {
        const char* name;
        QString text;  // as typed
        double value;  // as computed
        bool accepted;
    };
    const Amount amounts[] = {
        {"the largest amount", QStringLiteral("922337203685477"), 922337203685477.0, true},
        {"the largest negative amount", QStringLiteral("-922337203685477"), -922337203685477.0, true},
        {"just below, seven less", QStringLiteral("922337203685470"), 922337203685470.0, true},
        {"just below, one less", QStringLiteral("922337203685476"), 922337203685476.0, true},
        {"one yen beyond", QStringLiteral("922337203685478"), 922337203685478.0, false},
        {"one yen beyond, negative", QStringLiteral("-922337203685478"), -922337203685478.0, false},
        {"an eighth of a yen beyond", QStringLiteral("922337203685477.125"), 922337203685477.125, false},
        // The top whole yen with a fraction: the count of ten-thousandths passes 64 bits from
        // .5808 on and must not come back with the other sign.
        {"a fraction beyond, within 64 bits", QStringLiteral("922337203685477.5807"), 922337203685477.5807, false},
        {"a fraction beyond, past 64 bits", QStringLiteral("922337203685477.5808"), 922337203685477.5808, false},
        {"the largest fraction beyond", QStringLiteral("922337203685477.9999"), 922337203685477.9999, false},
        {"the largest fraction beyond, negative", QStringLiteral("-922337203685477.9999"), -922337203685477.9999, false},
    };
    peltest::TempDir tmp;
    Database db;
    db.open(tmp.sub("data", true));
    db.createTable(peltest::kamokuDef());
    const FieldDef money = *db.tableDef("kamoku").field("予算");
    const QString range = QStringLiteral("金額が扱える範囲（±922,337,203,685,477円）を超えます。");
    auto storedRefusal = [](const QString& shown) {
        return QStringLiteral("'%1' は金額として範囲外です（予算）。").arg(shown);
    };
    // Each way: the amount as it comes out (the currency's plain text), or the refusal.
    struct Way {
        const char* name;
        std::function<QString(const Amount&)> convert;
        std::function<QString(const Amount&)> refusal;
    };
    // A query's sum of two rows that add up to the amount.
    auto sumOf = [&](const Amount& a, bool whole) {
        db.exec("DELETE FROM kamoku");
        const double part = a.value < 0 ? -900000000000000.0 : 900000000000000.0;
        db.exec("INSERT INTO kamoku(code, \"予算\") VALUES('1', ?), ('2', ?)", Params{part, a.value - part});
        Query q = db.query(whole ? QStringLiteral("SELECT SUM(CAST(\"予算\" AS INTEGER)) FROM kamoku WHERE \"予算\" = CAST(\"予算\" AS INTEGER)")
                                 : QStringLiteral("SELECT SUM(\"予算\") FROM kamoku"));
        q.next();
        return q.toCurrency(0).toString();
    };
    const Way ways[] = {
        {"the currency from a double", [](const Amount& a) { return Currency::fromDouble(a.value).toString(); },
         [&](const Amount&) { return range; }},
        {"the currency from text",
         [&](const Amount& a) {
             bool ok = false;
             const Currency c = Currency::fromString(a.text, &ok);
             if (!ok) throw MoneyOverflow();
             return c.toString();
         },
         [&](const Amount&) { return range; }},
        {"the currency from text with separators",
         [&](const Amount& a) {
             bool ok = false;
             QString text = a.text;
             const int dot = text.indexOf(QLatin1Char('.'));
             for (int i = (dot < 0 ? text.size() : dot) - 3; i > (text.startsWith(QLatin1Char('-')) ? 1 : 0); i -= 3)
                 text.insert(i, QLatin1Char(','));
             const Currency c = Currency::fromString(text, &ok);
             if (!ok) throw MoneyOverflow();
             return c.toString();
         },
         [&](const Amount&) { return range; }},
        {"a MONEY column written from typed text",
         [&](const Amount& a) { return Currency::fromDouble(Database::toStorage(money, a.text).toDouble()).toString(); },
         [&](const Amount& a) { return storedRefusal(a.text); }},
        {"a MONEY column written from a computed double",
         [&](const Amount& a) { return Currency::fromDouble(Database::toStorage(money, a.value).toDouble()).toString(); },
         [&](const Amount& a) { return storedRefusal(QVariant(a.value).toString()); }},
        {"a dataset field set and posted",
         [&](const Amount& a) {
             db.exec("DELETE FROM kamoku");
             db.exec("INSERT INTO kamoku(code, \"予算\") VALUES('1', 5)");
             Dataset ds(db);
             ds.setTableName("kamoku");
             ds.open();
             ds.edit();
             ds.field("予算").setValue(a.value);
             ds.post();
             return ds.field("予算").asCurrency().toString();
         },
         [&](const Amount& a) { return storedRefusal(QVariant(a.value).toString()); }},
        {"a query's floating sum", [&](const Amount& a) { return sumOf(a, false); }, [&](const Amount&) { return range; }},
    };
    for (const Way& w : ways) {
        for (const Amount& a : amounts) {
            SCOPED_TRACE(std::string(w.name) + ": " + a.name);
            try {
                const QString out = w.convert(a);
                if (a.accepted) EXPECT_EQ(out, a.text);
                else ADD_FAILURE() << "accepted as " << out.toStdString();
            } catch (const DbError& e) {
                EXPECT_FALSE(a.accepted) << e.message().toStdString();
                EXPECT_EQ(e.message(), w.refusal(a));
                EXPECT_EQ(e.kind(), DbError::Kind::Conversion);
            }
        }
    }
    // A whole-number sum (the integers SQLite adds exactly) meets the same edge.
    for (const Amount& a : amounts) {
        if (a.text.contains(QLatin1Char('.'))) continue;
        SCOPED_TRACE(std::string("a query's whole-number sum: ") + a.name);
        try {
            EXPECT_EQ(sumOf(a, true), a.text);
            EXPECT_TRUE(a.accepted);
        } catch (const MoneyOverflow& e) {
            EXPECT_FALSE(a.accepted);
            EXPECT_EQ(e.message(), range);
        }
    }
    // Arithmetic stops at the same edge: one ten-thousandth beyond the largest amount is refused.
    const Currency top = Currency::fromYen(922337203685477);
    EXPECT_THROW(top + Currency::fromRaw(1), MoneyOverflow);
    EXPECT_THROW(-top - Currency::fromRaw(1), MoneyOverflow);
    EXPECT_THROW(Currency::fromYen(922337203685478), MoneyOverflow);
}
