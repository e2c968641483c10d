// The rules alone: a deal, and a whole game of 100 presses.

#include "GameCore.h"
#include "GamePresses.h"
#include "NullPorts.h"

#include <benchmark/benchmark.h>

using namespace pelmora;
using namespace pelmora::bench;

static void BM_Deal(benchmark::State& state)
{
    NullView view;
    NullMusic music;
    NullLife life;
    GameCore core(view, music, life, std::make_unique<SeededRandom>(1));
    core.RestoreStoredFields({});
    core.StartGame();
    for (auto _ : state) {
        core.StartGame(); // asks, the null view answers yes, deals again
        // The board itself, through a pointer to it: the benchmark library
        // of Debian 13 no longer takes a large value by reference.
        const auto* board = core.GetBoard().data();
        benchmark::DoNotOptimize(board);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Deal);

static void BM_WholeGame(benchmark::State& state) { CoreWholeGame(state); }
BENCHMARK(BM_WholeGame);

BENCHMARK_MAIN();
