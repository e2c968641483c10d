/*
 * Converts dates to and from text and reads the machine's local date. ParseDay ends with
 * IsCalendarDay, so both hold to the same range of years, while IsoDate formats the fields
 * unchecked.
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

bool IsCalendarDay(const Day& day)
{
    // The month must be checked before it indexes Lengths below.
    if (day.year < 1000 || day.year > 9999 || day.month < 1 || day.month > 12 || day.day < 1)
        return false;
    static constexpr int Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 1900 is no leap year, 2000 is.
    const bool leap = (day.year % 4 == 0 && day.year % 100 != 0) || day.year % 400 == 0;
    return day.day <= Lengths[day.month - 1] + (day.month == 2 && leap ? 1 : 0);
}

std::optional<Day> ParseDay(std::string_view text)
{
    // Three runs of digits, of four, one or two and one or two, apart by
    // one separator of one kind.
    int fields[3] = {0, 0, 0};
    const std::size_t most[3] = {4, 2, 2};
    char separator = 0;
    std::size_t at = 0;
    for (int f = 0; f < 3; ++f) {
        if (f > 0) {
            // The separator is 0 until the first is read, so "2026-12/1" fails at the slash.
            if (at >= text.size() || (text[at] != '-' && text[at] != '/') || (separator && text[at] != separator))
                return std::nullopt;
            separator = text[at++];
        }
        std::size_t digits = 0;
        // The cap keeps the sum within int; in "2026-123-1" the 3 is left over and fails as a
        // separator.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < most[f]) {
            fields[f] = fields[f] * 10 + (text[at++] - '0');
            ++digits;
        }
        if (digits == 0 || (f == 0 && digits != 4))
            return std::nullopt;
    }
    const Day day{fields[0], fields[1], fields[2]};
    if (at != text.size() || !IsCalendarDay(day))
        return std::nullopt;
    return day;
}

Day SystemClock::Today() const
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

} // namespace pelmora
