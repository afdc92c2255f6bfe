#pragma once
// Apportionment of a department-0 amount over the departments by the per-mille ratios of the
// account's anbunwari row.
//
// Shares are whole yen truncated toward zero, and what the truncation leaves over goes to the first
// department with the largest ratio, so that the shares always add up to the amount exactly (a
// ratio row that does not total 1000 still hands out the whole amount, its difference landing on
// that department). Only a row with at least one ratio above 0 apportions: the ratio screen gives
// every activity account a row, and a row of zeros means "this account is not apportioned".
#include "platform/db/Currency.h"

#include <QString>

#include <vector>

namespace pel::core {

// What the start screen tells the user when TDM::anbunrituhenkou has turned the ratios of the
// data folder from per cent into per mille.
inline const QString kRatiosPerMilleMessage = QStringLiteral(
    "按分割を100分率から1000分率に変更しましたので、現在の按分率に10をかける処理を行います。");

using pel::db::Currency;

// Ratios of one anbunwari row: ratios[k - 1] is the per-mille share of department k.
using RatioRow = std::vector<int>;

// True when the row hands out anything (some ratio is not 0).
bool apportions(const RatioRow& ratios);

// Every department's share of amount: result[k - 1] is department k's. An empty or all-zero row
// gives all zeros (callers check apportions() first).
std::vector<Currency> apportion(Currency amount, const RatioRow& ratios);

// The share of one department (1-based code); 0 for a department beyond the row.
Currency apportionShare(Currency amount, const RatioRow& ratios, int department);

}  // namespace pel::core
