#pragma once

#include "RandomSource.h"

#include <cstddef>
#include <vector>

namespace pelmora::testing {

// Deals a chosen board: colour c of an n-colour game comes out as the middle
// of its slice of [0, 1). Values repeat when the list runs out; every deal
// starts the list again, so every deal is the same board (numbered 0, or
// as asked).
class ScriptedRandom : public RandomSource {
public:
    ScriptedRandom(std::vector<int> colours, int colorCount)
        : colours_(std::move(colours)), colorCount_(colorCount) {}
    DealNumber Begin(std::optional<DealNumber> wanted) override
    {
        next_ = 0;
        return wanted.value_or(0);
    }
    double Next() override
    {
        const int c = colours_[next_++ % colours_.size()];
        return (c + 0.5) / colorCount_;
    }

private:
    std::vector<int> colours_;
    int colorCount_;
    std::size_t next_ = 0;
};

// Hands out fixed raw values, for a generator that misbehaves.
class RawRandom : public RandomSource {
public:
    explicit RawRandom(std::vector<double> values) : values_(std::move(values)) {}
    DealNumber Begin(std::optional<DealNumber> wanted) override
    {
        next_ = 0;
        return wanted.value_or(0);
    }
    double Next() override { return values_[next_++ % values_.size()]; }

private:
    std::vector<double> values_;
    std::size_t next_ = 0;
};

} // namespace pelmora::testing
