#pragma once

#include <string>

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
