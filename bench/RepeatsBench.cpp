// Finding repeated tracks, as merge --unique does for each level. The figure
// to watch is time_per_track, and how far it grows when many names repeat
// and the data must be hashed and compared.

#include "merge/Selection.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

namespace trackmint {
namespace {

constexpr size_t TrackCount = 10'000;
constexpr size_t DataSize = 4096;

// TrackCount tracks of DataSize bytes in memory. Every repeatEvery-th track
// repeats an earlier one in name and data; 0: every name differs, so no data
// are read at all.
void FindRepeatsOf(benchmark::State& state, size_t repeatEvery)
{
    std::vector<std::string> names;
    std::vector<std::string> data;
    for (size_t i = 0; i < TrackCount; ++i) {
        const bool repeat = repeatEvery != 0 && i % repeatEvery == repeatEvery - 1;
        const size_t kind = repeat ? i - 1 : i; // the track before it, never a repeat
        names.push_back("Track " + std::to_string(kind));
        data.push_back(std::string(DataSize - 8, 'd') + std::to_string(10'000'000 + kind));
    }
    std::vector<TrackToCompare> tracks;
    for (size_t i = 0; i < TrackCount; ++i)
        tracks.push_back({names[i], static_cast<int64_t>(data[i].size()),
                          [&block = data[i]](int64_t position, std::span<std::byte> into) {
                              std::memcpy(into.data(), block.data() + position, into.size());
                          }});
    for (auto _ : state) {
        std::vector<std::optional<size_t>> repeats = FindRepeats(tracks);
        benchmark::DoNotOptimize(repeats);
    }
    state.counters["time_per_track"] = benchmark::Counter(
        static_cast<double>(TrackCount),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FindRepeatsNoneAlike(benchmark::State& state)
{
    FindRepeatsOf(state, 0);
}
BENCHMARK(BM_FindRepeatsNoneAlike)->Unit(benchmark::kMillisecond);

// Every second track repeats one before it: half of all data are hashed and
// compared.
void BM_FindRepeatsHalf(benchmark::State& state)
{
    FindRepeatsOf(state, 2);
}
BENCHMARK(BM_FindRepeatsHalf)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace trackmint

BENCHMARK_MAIN();
