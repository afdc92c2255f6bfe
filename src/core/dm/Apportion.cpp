#include "core/dm/Apportion.h"

namespace pel::core {

bool apportions(const RatioRow& ratios)
{
    for (int r : ratios)
        if (r != 0) return true;
    return false;
}

std::vector<Currency> apportion(Currency amount, const RatioRow& ratios)
{
    std::vector<Currency> shares(ratios.size());
    Currency sum;
    int largest = 0;
    std::size_t winner = 0;  // 1-based; 0 none
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        const int r = ratios[k];
        // r x A / 1000, cut to whole yen toward zero.
        const Currency exact = amount.mulDiv(r, 1000);
        shares[k] = Currency::fromYen(exact.truncYen());
        sum += shares[k];
        // Strictly greater: the first department with the largest ratio takes the remainder.
        if (r > largest) {
            largest = r;
            winner = k + 1;
        }
    }
    if (winner > 0) shares[winner - 1] += amount - sum;
    return shares;
}

Currency apportionShare(Currency amount, const RatioRow& ratios, int department)
{
    if (department < 1 || department > static_cast<int>(ratios.size())) return Currency();
    return apportion(amount, ratios)[static_cast<std::size_t>(department - 1)];
}

}  // namespace pel::core
