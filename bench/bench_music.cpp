// The music layer: how long the first Play takes (the synth and SoundFont
// come up then), and rendering one second of the game's own tune.

#include "BgmPlayer.h"
#include "FluidMediaInterface.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <vector>

using namespace pelmora;

static FluidMediaInterface::Options Offline()
{
    FluidMediaInterface::Options o;
    o.realtimeAudio = false;
    return o;
}

// Open, then the first Play on a fresh device: what a player waits for
// between choosing Start and hearing the first note.
static void OpenAndFirstPlay(benchmark::State& state)
{
    for (auto _ : state) {
        FluidMediaInterface media(Offline());
        BgmPlayer player(media, nullptr);
        player.Open(PELMORA_BUILD_DIR);
        player.Play();
        benchmark::DoNotOptimize(media.SynthReady());
        state.PauseTiming();
        player.Close();
        state.ResumeTiming();
    }
}

// Once, first of all: FluidSynth's libraries are loaded then too.
static void BM_FirstPlayOfTheRun(benchmark::State& state) { OpenAndFirstPlay(state); }
BENCHMARK(BM_FirstPlayOfTheRun)->Iterations(1)->Unit(benchmark::kMillisecond);

// Again and again, with the libraries loaded: the synth and SoundFont.
static void BM_OpenAndFirstPlay(benchmark::State& state) { OpenAndFirstPlay(state); }
BENCHMARK(BM_OpenAndFirstPlay)->Unit(benchmark::kMillisecond);

// One second of audio: the synth's share of a core while music plays is
// this time divided by one second.
static void BM_RenderOneSecond(benchmark::State& state)
{
    FluidMediaInterface media(Offline());
    BgmPlayer player(media, nullptr);
    player.Open(PELMORA_BUILD_DIR);
    player.Play();
    std::vector<float> left(2048), right(2048);
    const int blocks = static_cast<int>(media.SampleRate()) / 2048;
    for (auto _ : state)
        for (int i = 0; i < blocks; ++i) {
            media.Render(left.data(), right.data(), 2048);
            QCoreApplication::sendPostedEvents();
        }
}
BENCHMARK(BM_RenderOneSecond)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
