#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora {

// A calendar date, as the player's clock gives it.
struct Day {
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31
    bool operator==(const Day&) const = default;
    bool operator<(const Day& o) const
    {
        return year != o.year ? year < o.year : month != o.month ? month < o.month : day < o.day;
    }
};

// "2026-12-14".
std::string IsoDate(const Day& day);

// A date of the calendar: a year of four digits, a month, a day it has.
bool IsCalendarDay(const Day& day);

// A date written year, month, day ("2026-12-01", "2026/12/1"), ASCII
// digits; nothing when it is not a calendar date.
std::optional<Day> ParseDay(std::string_view text);

// Where the program learns the date: handed in, so that a test, or a game
// across midnight, sees one date for one question.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Day Today() const = 0;
};

// The machine's local date.
class SystemClock : public Clock {
public:
    Day Today() const override;
};

} // namespace pelmora
