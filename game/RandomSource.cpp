#include "RandomSource.h"

#include <chrono>

namespace pelmora {

double SeededRandom::Next()
{
    // 53 random bits give every double in [0, 1) on a uniform grid; the
    // result can never reach 1.0, so floor(r * n) stays below n.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

static std::uint64_t ClockSeed()
{
    return static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

ClockRandom::ClockRandom() : SeededRandom(ClockSeed()) {}

void ClockRandom::Reseed()
{
    SetSeed(ClockSeed());
    SeededRandom::Reseed();
}

std::unique_ptr<RandomSource> MakeClockRandom()
{
    return std::make_unique<ClockRandom>();
}

} // namespace pelmora
