#pragma once

#include <optional>
#include <string_view>

namespace pelmora {

// A whole number as stored and typed: ASCII digits only (no sign, no
// spaces, no other digits), at most maxDigits of them, at most limit.
// Every number the program reads from a file or the player goes through
// here, so that all of them follow one rule.
constexpr std::optional<long long> ParseDecimal(std::string_view text, long long limit, std::size_t maxDigits = 18)
{
    if (text.empty() || text.size() > maxDigits || text.size() > 18)
        return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > limit)
        return std::nullopt;
    return value;
}

} // namespace pelmora
