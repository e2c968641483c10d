// The music layer: how long the first Play takes (the synth and SoundFont
// come up then), and one second of the game's own tune, synthesised and
// decoded from its stream.

#include "BgmPlayer.h"
#include "DenseMidi.h"
#include "FluidMediaInterface.h"
#include "StreamMediaInterface.h"
#include "SubClassModule.h"

#include <QTemporaryDir>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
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

// One second of audio from the music in folder: the synth's share of a core
// while it plays is this time divided by one second.
// Each iteration the next second, the piece looping through a hooked
// window as in the game (without the hook the piece would end after its
// first pass, and the rest would be silence).
static void RenderOneSecond(benchmark::State& state, const std::string& folder)
{
    FluidMediaInterface media(Offline());
    SubClassModule hook(media);
    QObject window;
    hook.HookWindow(&window);
    BgmPlayer player(media, &hook);
    player.Open(folder);
    player.Play();
    std::vector<float> left(2048), right(2048);
    const int blocks = static_cast<int>(media.SampleRate()) / 2048;
    for (auto _ : state)
        for (int i = 0; i < blocks; ++i) {
            media.Render(left.data(), right.data(), 2048);
            QCoreApplication::sendPostedEvents();
        }
}
// The game's own tune, through the synth (as a player's own file plays).
static void BM_RenderOneSecond(benchmark::State& state) { RenderOneSecond(state, PELMORA_BUILD_DIR); }
BENCHMARK(BM_RenderOneSecond)->Unit(benchmark::kMillisecond);

// One second of the game's own tune as the game plays it, from its stream:
// decoding, the volume and the loop, in the output's blocks.
static void BM_DecodeOneSecondOfTheStream(benchmark::State& state)
{
    StreamMediaInterface media(StreamMediaInterface::Options{false});
    SubClassModule hook(media);
    QObject window;
    hook.HookWindow(&window);
    BgmPlayer player(media, &hook);
    player.Open(PELMORA_BUILD_DIR);
    if (!media.IsOpen()) {
        state.SkipWithError("no stream beside the tune");
        return;
    }
    player.Play();
    std::vector<float> left(8192), right(8192);
    const int blocks = static_cast<int>(media.SampleRate()) / 8192;
    for (auto _ : state)
        for (int i = 0; i < blocks; ++i) {
            media.Render(left.data(), right.data(), 8192);
            QCoreApplication::sendPostedEvents();
        }
}
BENCHMARK(BM_DecodeOneSecondOfTheStream)->Unit(benchmark::kMillisecond);

// The heaviest BGM.mid a player may put beside the game: 4 MiB of notes,
// 3072 started a second. Ten seconds, as the audio thread would play them:
// this time divided by ten seconds is its share of a core.
static void BM_RenderDensestFileTenSeconds(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::vector<unsigned char> dense = score::DenseMidi(4u << 20);
    std::ofstream(folder.filePath("BGM.mid").toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(dense.data()), static_cast<std::streamsize>(dense.size()));
    FluidMediaInterface media(Offline());
    BgmPlayer player(media, nullptr);
    player.Open(folder.path().toStdString());
    player.Play();
    std::vector<float> left(2048), right(2048);
    const int blocks = 10 * static_cast<int>(media.SampleRate()) / 2048;
    for (auto _ : state)
        for (int i = 0; i < blocks; ++i)
            media.Render(left.data(), right.data(), 2048);
}
BENCHMARK(BM_RenderDensestFileTenSeconds)->Unit(benchmark::kMillisecond)->Iterations(3);

// Thirty minutes of the game's tune, looping through a hooked window as in
// the game: the resident memory it gains after the first minute (counter
// rss_growth_kb) should be nothing.
static long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

static void BM_ThirtyMinutesOfMusicMemory(benchmark::State& state)
{
    FluidMediaInterface media(Offline());
    SubClassModule hook(media);
    QObject window;
    hook.HookWindow(&window);
    BgmPlayer player(media, &hook);
    player.Open(PELMORA_BUILD_DIR);
    player.Play();
    std::vector<float> left(2048), right(2048);
    const int blocksPerMinute = 60 * static_cast<int>(media.SampleRate()) / 2048;
    auto play = [&](int minutes) {
        for (int i = 0; i < minutes * blocksPerMinute; ++i) {
            media.Render(left.data(), right.data(), 2048);
            QCoreApplication::sendPostedEvents();
        }
    };
    long before = 0, after = 0;
    for (auto _ : state) {
        play(1);
        before = ResidentKb();
        play(29);
        after = ResidentKb();
    }
    state.counters["rss_growth_kb"] = static_cast<double>(after - before);
}
BENCHMARK(BM_ThirtyMinutesOfMusicMemory)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
