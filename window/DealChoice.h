#pragma once

#include "Day.h"
#include "Deal.h"

#include <QString>

#include <optional>

namespace pelmora {

// What a player types to play a deal by its number: the number alone, or
// with its colours as the deal is shown and shared ("No.42（7色）",
// "42 7色", "42 (7)"), in full-width or half-width characters; a whole
// shared line ("Pelmora No.42（7色） — 8,830（…）") names its deal too.
struct DealChoice {
    DealNumber number = 0;
    std::optional<int> colours; // 6 or 7 when given
};

// Nothing when the text names no deal, or colours the game does not deal.
std::optional<DealChoice> ParseDealChoice(const QString& text);

// What a player types to play a day's deal: its date, year first, as the
// game writes it ("2026-12-01") or as Japanese dates are written
// ("2026/12/1", "2026年12月1日"), in full-width or half-width digits.
// Nothing when it is no calendar date.
std::optional<Day> ParseDayChoice(const QString& text);

} // namespace pelmora
