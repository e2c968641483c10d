#pragma once

#include "Day.h"

#include <QDate>

namespace pelmora::testing {

// A clock that says what the test sets: a game across midnight, a clock set
// back or years ahead, without touching the machine's.
class FixedClock : public Clock {
public:
    Day Today() const override { return today; }
    Day today{2026, 12, 14};
};

inline Day DayOf(const QDate& date) { return {date.year(), date.month(), date.day()}; }

} // namespace pelmora::testing
