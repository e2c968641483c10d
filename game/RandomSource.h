#pragma once

#include "Deal.h"

#include <memory>
#include <optional>

namespace pelmora {

// Where a deal's blocks come from. Begin starts a deal and says its number:
// the one asked for, or one of the source's own choosing; Next then gives
// uniform numbers in [0, 1), one a block, column by column.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual DealNumber Begin(std::optional<DealNumber> wanted) = 0;
    virtual double Next() = 0;
};

// Numbered deals. Asked for none in particular, it deals its own number
// again (a test's fixed deal).
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(DealNumber number) : number_(number % DealNumberLimit), generator_(number_) {}
    DealNumber Begin(std::optional<DealNumber> wanted) override;
    double Next() override { return generator_.Next(); }

protected:
    virtual DealNumber Choose() { return number_; }

private:
    DealNumber number_;
    DealGenerator generator_;
};

// The game's own: asked for none in particular, it takes a number from the
// clock, as the game always has, so that every deal can be played again.
class ClockRandom : public SeededRandom {
public:
    ClockRandom() : SeededRandom(0) {}

protected:
    DealNumber Choose() override;
};

std::unique_ptr<RandomSource> MakeClockRandom();

} // namespace pelmora
