// The par's search: CPU per deal (worst and median) over fixed deals in
// both modes, how close it comes to the same search with ten times the
// effort, and a hint's search from a position off the found path.
//
//   bench_par --benchmark_filter=Par/          the par, 200 deals a mode
//   bench_par --benchmark_filter=TenTimes      the gap, 200 deals a mode (minutes)
//   bench_par --benchmark_filter=Hint

#include "ParSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <numeric>
#include <vector>

using namespace pelmora;

namespace {

constexpr int Deals = 200;

// Fixed deals spread over the numbers.
DealNumber NthDeal(int n) { return DealNumber(n) * 49'999'991ULL % DealNumberLimit; }

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

static void BM_Par(benchmark::State& state)
{
    const int colours = int(state.range(0));
    std::vector<double> cpu;
    double scores = 0;
    for (auto _ : state) {
        cpu.clear();
        scores = 0;
        for (int n = 1; n <= Deals; ++n) {
            const double before = ThreadCpuMs();
            const SearchResult par = FindPar(NthDeal(n), colours);
            cpu.push_back(ThreadCpuMs() - before);
            scores += par.score;
        }
    }
    state.counters["worst_ms"] = *std::max_element(cpu.begin(), cpu.end());
    state.counters["median_ms"] = Median(cpu);
    state.counters["mean_par"] = scores / Deals;
}
BENCHMARK(BM_Par)->Arg(6)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond);

// The par beside the same search at ten times its effort, deal by deal.
static void BM_ParTenTimesEffort(benchmark::State& state)
{
    const int colours = int(state.range(0));
    const int deals = int(state.range(1));
    double gapSum = 0, worstGap = 0, par = 0, more = 0;
    for (auto _ : state) {
        for (int n = 1; n <= deals; ++n) {
            const int found = FindPar(NthDeal(n), colours).score;
            const int better = FindPar(NthDeal(n), colours, ParEffort * 10).score;
            const double gap = 100.0 * (better - found) / better;
            gapSum += gap;
            worstGap = std::max(worstGap, gap);
            par += found;
            more += better;
        }
    }
    state.counters["mean_par"] = par / deals;
    state.counters["mean_10x"] = more / deals;
    state.counters["mean_gap_pct"] = gapSum / deals;
    state.counters["worst_gap_pct"] = worstGap;
}
BENCHMARK(BM_ParTenTimesEffort)->Args({6, Deals})->Args({7, Deals})->Iterations(1)->Unit(benchmark::kSecond);

// A hint from a position off the found path: the first press elsewhere,
// then the path's cells where they are still open.
static void BM_HintOffThePath(benchmark::State& state)
{
    const int colours = int(state.range(0));
    std::vector<double> cpu;
    for (auto _ : state) {
        for (int n = 1; n <= 20; ++n) {
            const DealtBoard board = BoardOfDeal(NthDeal(n), colours);
            const SearchResult par = FindPar(NthDeal(n), colours);
            Position off{board, colours, {}};
            off.cleared.push_back(par.path[0] == Cell{1, 1} ? Cell{10, 10} : Cell{1, 1});
            const double before = ThreadCpuMs();
            benchmark::DoNotOptimize(SearchBest(off, HintEffort));
            cpu.push_back(ThreadCpuMs() - before);
        }
    }
    state.counters["worst_ms"] = *std::max_element(cpu.begin(), cpu.end());
    state.counters["median_ms"] = Median(cpu);
}
BENCHMARK(BM_HintOffThePath)->Arg(6)->Arg(7)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
