#pragma once
// The engine's currency: a 64-bit count of ten-thousandths of a yen. Apportionment, eliminations
// and breakdown cells add money in this type so that sums do not drift the way doubles do.
#include <QMetaType>
#include <QString>

#include <compare>
#include <cstdint>

namespace pel::db {

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    // Whole yen.
    static constexpr Currency fromYen(std::int64_t yen) { return Currency(yen * Scale); }
    // Ten-thousandths of a yen as stored.
    static constexpr Currency fromRaw(std::int64_t raw) { return Currency(raw); }
    // From a floating amount (a MONEY column or a FLOAT), rounded to the nearest ten-thousandth,
    // halves away from zero.
    static Currency fromDouble(double v);
    // True when v is a finite amount within what the type holds (about ±922 trillion yen).
    static bool holds(double v);
    // Text like "1234", "-12.5", "1,234.0001"; *ok tells whether it was a number the type holds
    // (not for "NaN", "inf" or "1e20").
    static Currency fromString(const QString& s, bool* ok = nullptr);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return double(raw_) / double(Scale); }
    // Whole yen truncated toward zero (the rule for apportioned shares).
    constexpr std::int64_t truncYen() const { return raw_ / Scale; }
    // Whole yen rounded to nearest, halves away from zero.
    std::int64_t roundYen() const;
    // Plain text without thousands separators: "1234", "-0.5", "12.0001".
    QString toString() const;

    constexpr Currency operator-() const { return Currency(-raw_); }
    constexpr Currency operator+(Currency o) const { return Currency(raw_ + o.raw_); }
    constexpr Currency operator-(Currency o) const { return Currency(raw_ - o.raw_); }
    constexpr Currency operator*(std::int64_t n) const { return Currency(raw_ * n); }
    // Division by a whole number truncates toward zero, like the engine's currency division
    // followed by a cut to the unit.
    constexpr Currency operator/(std::int64_t n) const { return Currency(raw_ / n); }
    Currency& operator+=(Currency o) { raw_ += o.raw_; return *this; }
    Currency& operator-=(Currency o) { raw_ -= o.raw_; return *this; }
    Currency& operator*=(std::int64_t n) { raw_ *= n; return *this; }
    Currency& operator/=(std::int64_t n) { raw_ /= n; return *this; }
    // amount * numerator / denominator with the product kept exact (128-bit), rounded toward
    // zero: the apportioned share of a ratio.
    Currency mulDiv(std::int64_t numerator, std::int64_t denominator) const;

    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

private:
    constexpr explicit Currency(std::int64_t raw) : raw_(raw) {}
    std::int64_t raw_ = 0;
};

// Rounds a floating amount to 4 decimals the way a MONEY column stores it.
double roundMoney(double v);

}  // namespace pel::db

Q_DECLARE_METATYPE(pel::db::Currency)
