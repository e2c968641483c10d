#pragma once

#include "GameRules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelmora {

// Every deal has a number: the same number and colour count give the same
// board on every machine and every build, so a deal can be played again,
// shared and compared. A number has at most ten digits, short enough to
// read out and type.
using DealNumber = std::uint64_t;
inline constexpr DealNumber DealNumberLimit = 10'000'000'000ULL; // numbers are below it

// The generator behind a numbered deal: SplitMix64, written out here because
// the standard library's distributions differ between implementations. Each
// value is a uniform double in [0, 1) from 53 of its bits, exact in any IEEE
// arithmetic, so floor(value * colours) is the same everywhere.
class DealGenerator {
public:
    explicit DealGenerator(DealNumber number) : state_(number) {}
    std::uint64_t NextBits()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double Next() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

// A board as the rules number it: [column][row], both 0..9, colour indices
// 0..colours-1.
using DealtBoard = std::array<std::array<std::int8_t, rules::BoardSize>, rules::BoardSize>;

// The colour a value in [0, 1) gives among colours; anything outside that
// range counts as 0, so a generator gone wrong never leaves the board's
// colours.
int ColourOf(double value, int colours);

// The board of a deal, drawn column by column as the game deals it.
DealtBoard BoardOfDeal(DealNumber number, int colours);

// A deal number from text: digits only, below DealNumberLimit.
std::optional<DealNumber> ParseDealNumber(std::string_view text);

// The daily deal's number for a local date: the date itself as eight
// digits, year first (2026-12-14 is 20261214), dealt with DailyColours.
DealNumber DailyDealNumber(int year, int month, int day);
inline constexpr int DailyColours = 6;

} // namespace pelmora
