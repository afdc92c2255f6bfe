#pragma once
// The engine's currency: a 64-bit count of ten-thousandths of a yen. Apportionment, eliminations
// and breakdown cells add money in this type so that sums do not drift the way doubles do.
//
// The type holds about ±922 trillion yen. An amount or a sum beyond that is never wrapped around
// to a figure of the other sign: conversion and arithmetic raise MoneyOverflow instead, so that a
// total that cannot be shown stops the work that computes it.
#include "platform/db/DbError.h"

#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>
#include <limits>

namespace pel::db {

// "金額が扱える範囲（±922,337,203,685,477円）を超えます。"
extern const QString kMsgMoneyOutOfRange;

// Money beyond what the currency holds. A DbError of kind Conversion, so that every place that
// shows the database layer's messages shows this one; whoever knows the account or the line
// raises it again with a message naming them.
class MoneyOverflow : public DbError {
public:
    MoneyOverflow() : DbError(kMsgMoneyOutOfRange, Kind::Conversion) {}
    explicit MoneyOverflow(const QString& message) : DbError(message, Kind::Conversion) {}
};

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;
    // The range every amount, sum and conversion keeps to, the one kMsgMoneyOutOfRange names:
    // whole yen up to the largest the 64-bit count of ten-thousandths holds, and no fraction
    // beyond it, so that the message's figure is the last amount accepted.
    static constexpr std::int64_t MaxYen = 922337203685477;
    static constexpr std::int64_t MaxRaw = MaxYen * Scale;

    constexpr Currency() = default;
    // Whole yen; MoneyOverflow beyond the range.
    static constexpr Currency fromYen(std::int64_t yen) { return Currency(checkedMul(yen, Scale)); }
    // Ten-thousandths of a yen as stored.
    static constexpr Currency fromRaw(std::int64_t raw) { return Currency(raw); }
    // From a floating amount (a MONEY column or a FLOAT), rounded to the nearest ten-thousandth,
    // halves away from zero. MoneyOverflow for an infinite amount or one beyond the range (a sum
    // a query computed); not a number reads as 0.
    static Currency fromDouble(double v);
    // True when v is a finite amount within the range (±MaxYen): the one test of every floating
    // amount, whether written to a MONEY column, read from a query's sum or converted here.
    static bool holds(double v);
    // Text like "1234", "-12.5", "1,234.0001"; *ok tells whether it was a number within the
    // range (not for "NaN", "inf", "1e20" or "922337203685478").
    static Currency fromString(const QString& s, bool* ok = nullptr);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / double(Scale); }
    // Whole yen truncated toward zero (the rule for apportioned shares).
    constexpr std::int64_t truncYen() const { return raw_ / Scale; }
    // Whole yen rounded to nearest, halves away from zero.
    std::int64_t roundYen() const;
    // Plain text without thousands separators: "1234", "-0.5", "12.0001".
    QString toString() const;

    // Sums, differences and products raise MoneyOverflow where the result leaves the range.
    constexpr Currency operator-() const { return Currency(checkedSub(0, raw_)); }
    constexpr Currency operator+(Currency o) const { return Currency(checkedAdd(raw_, o.raw_)); }
    constexpr Currency operator-(Currency o) const { return Currency(checkedSub(raw_, o.raw_)); }
    constexpr Currency operator*(std::int64_t n) const { return Currency(checkedMul(raw_, n)); }
    // Division by a whole number truncates toward zero, like the engine's currency division
    // followed by a cut to the unit.
    constexpr Currency operator/(std::int64_t n) const { return Currency(checkedDiv(raw_, n)); }
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    Currency& operator*=(std::int64_t n) { return *this = *this * n; }
    Currency& operator/=(std::int64_t n) { return *this = *this / n; }
    // amount * numerator / denominator with the product kept exact (128-bit), rounded toward
    // zero: the apportioned share of a ratio. MoneyOverflow when the share leaves the range.
    Currency mulDiv(std::int64_t numerator, std::int64_t denominator) const;

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

private:
    constexpr explicit Currency(std::int64_t raw) : raw_(raw) {}
    // Symmetric, so that every amount can be negated.
    static constexpr std::int64_t inRange(std::int64_t r) {
        if (r > MaxRaw || r < -MaxRaw) throw MoneyOverflow();
        return r;
    }
    static constexpr std::int64_t checkedAdd(std::int64_t a, std::int64_t b) {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) throw MoneyOverflow();
        return inRange(r);
    }
    static constexpr std::int64_t checkedSub(std::int64_t a, std::int64_t b) {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) throw MoneyOverflow();
        return inRange(r);
    }
    static constexpr std::int64_t checkedMul(std::int64_t a, std::int64_t b) {
        std::int64_t r = 0;
        if (__builtin_mul_overflow(a, b, &r)) throw MoneyOverflow();
        return inRange(r);
    }
    static constexpr std::int64_t checkedDiv(std::int64_t a, std::int64_t b) {
        if (b == -1) return checkedSub(0, a);
        return a / b;
    }
    std::int64_t raw_ = 0;
};

// Rounds a floating amount to 4 decimals the way a MONEY column stores it.
double roundMoney(double v);
// A stored amount as text: the currency's plain text, or for a figure the currency cannot hold
// (written by a query, or by an older program) the floating text as stored, never a wrapped one.
QString moneyText(double v);

}  // namespace pel::db

Q_DECLARE_METATYPE(pel::db::Currency)
