#pragma once

#include "GameCore.h"
#include "NullPorts.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace pelmora::bench {

using testing::NullLife;
using testing::NullMusic;
using testing::NullView;

// Pixel positions that clear a whole game: a spiral-free walk down column 1,
// up column 2, and so on, each press touching the one before.
inline std::vector<std::pair<double, double>> WholeGamePresses()
{
    std::vector<std::pair<double, double>> out;
    for (int column = 1; column <= 10; ++column)
        for (int i = 0; i < 10; ++i) {
            const int row = column % 2 ? i + 1 : 10 - i;
            out.emplace_back((column - 1) * 30 + 15.0, (row - 1) * 30 + 15.0);
        }
    return out;
}

// A whole game of 100 presses through the rules alone.
inline void CoreWholeGame(benchmark::State& state)
{
    NullView view;
    NullMusic music;
    NullLife life;
    GameCore core(view, music, life, std::make_unique<SeededRandom>(1));
    core.RestoreStoredFields({});
    const auto presses = WholeGamePresses();
    for (auto _ : state) {
        core.StartGame();
        for (auto [x, y] : presses)
            core.PressCell(x, y);
        benchmark::DoNotOptimize(core.GetScore());
    }
}

} // namespace pelmora::bench
