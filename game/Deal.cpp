/*
 * Turns a deal number into a board by seeding a generator with it and mapping each value drawn to
 * a colour index. Numbers come from text or from a date.
 */
#include "Deal.h"

#include "Decimal.h"

#include <algorithm>
#include <cmath>

namespace pelmora {

int ColourOf(double value, int colours)
{
    // The negated test also catches NaN, which fails both comparisons.
    if (!(value >= 0.0 && value < 1.0))
        value = 0.0;
    return std::min(static_cast<int>(std::floor(value * colours)), colours - 1);
}

DealtBoard BoardOfDeal(DealNumber number, int colours)
{
    DealGenerator generator(number);
    DealtBoard board{};
    // The order of the draws is part of what a number means: swapping the loops would change the
    // boards that existing numbers give.
    for (auto& column : board)
        for (auto& cell : column)
            cell = static_cast<std::int8_t>(ColourOf(generator.Next(), colours));
    return board;
}

std::optional<DealNumber> ParseDealNumber(std::string_view text)
{
    const auto number = ParseDecimal(text, static_cast<long long>(DealNumberLimit - 1), 10);
    return number ? std::optional(static_cast<DealNumber>(*number)) : std::nullopt;
}

DealNumber DailyDealNumber(int year, int month, int day)
{
    return static_cast<DealNumber>(year) * 10000 + static_cast<DealNumber>(month) * 100 + static_cast<DealNumber>(day);
}

} // namespace pelmora
