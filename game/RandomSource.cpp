#include "RandomSource.h"

#include <chrono>

namespace pelmora {

DealNumber SeededRandom::Begin(std::optional<DealNumber> wanted)
{
    const DealNumber number = wanted && *wanted < DealNumberLimit ? *wanted : Choose();
    generator_ = DealGenerator(number);
    return number;
}

DealNumber ClockRandom::Choose()
{
    // Microseconds: two deals a second apart never share a number, and the
    // numbers wander over all ten digits.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<DealNumber>(std::chrono::duration_cast<std::chrono::microseconds>(now).count())
        % DealNumberLimit;
}

std::unique_ptr<RandomSource> MakeClockRandom() { return std::make_unique<ClockRandom>(); }

} // namespace pelmora
