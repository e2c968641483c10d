#pragma once

#include <cstdint>
#include <memory>
#include <random>

namespace pelmora {

// Uniform numbers in [0, 1) for the deal. Reseed() is called before every
// deal; the game's own source seeds from the clock, a test's from a fixed
// seed so that a deal plus a list of presses replays exactly.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Reseed() = 0;
    virtual double Next() = 0;
};

class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(std::uint64_t seed) : seed_(seed), engine_(seed) {}
    void Reseed() override { engine_.seed(seed_); }
    double Next() override;

protected:
    void SetSeed(std::uint64_t seed) { seed_ = seed; }

private:
    std::uint64_t seed_;
    std::mt19937_64 engine_;
};

class ClockRandom : public SeededRandom {
public:
    ClockRandom();
    void Reseed() override;
};

std::unique_ptr<RandomSource> MakeClockRandom();

} // namespace pelmora
