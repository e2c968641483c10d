/*
 * Writes a date as zero-padded text and reads today's date from the system's local time.
 */
#include "Day.h"

#include <cstdio>
#include <ctime>

namespace pelmora {

std::string IsoDate(const Day& day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

Day SystemClock::Today() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace pelmora
