#pragma once
// Typed or read text that should be an amount.
#include <QString>

namespace pel::db {

// Whether text is a number by its form (a sign, digits with separators, a point, an exponent),
// however large: what Currency::fromString refuses in that form is an amount beyond the range,
// not text that is no amount, and is said so.
bool isNumberText(const QString& text);

}  // namespace pel::db
