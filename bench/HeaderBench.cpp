// Reading the header of a large pack, as the main window does for every pack
// added or deleted. The figure to watch is time_per_entry.

#include "format/PackHeader.h"
#include "runtime/ByteFile.h"
#include "tests/support/PackBuilder.h"

#include <benchmark/benchmark.h>
#include <string>

namespace trackmint {
namespace {

constexpr int EntryCount = 15'000;

// 15,000 tracks over the three levels, with names of a usual length and small
// data blocks, written once for the whole run.
const testing::TempFolder& BenchFolder()
{
    static const testing::TempFolder folder;
    return folder;
}

std::string LargePack()
{
    const std::string path = BenchFolder().File("large.lvk");
    testing::PackContent tracks;
    for (int i = 0; i < EntryCount; ++i) {
        const TrackLevel level = TrackLevels[static_cast<size_t>(i) % TrackLevels.size()];
        tracks[LevelIndex(level)].push_back(
            {"Track " + std::to_string(i + 1), std::string(16, 'd')});
    }
    testing::WriteFileBytes(path, testing::BuildPack(tracks));
    return path;
}

// Open, read the whole header, close: ReadPackHeader(path) as the window calls it.
void BM_ReadPackHeader(benchmark::State& state)
{
    const std::string path = LargePack();
    for (auto _ : state) {
        PackHeader header = ReadPackHeader(path);
        benchmark::DoNotOptimize(header);
    }
    // Entries per second, inverted: seconds per entry, shown in ns.
    state.counters["time_per_entry"] = benchmark::Counter(
        EntryCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadPackHeader)->Unit(benchmark::kMicrosecond);

// The same header read again from an open pack, without the open and close.
void BM_ReadPackHeaderOpen(benchmark::State& state)
{
    InputFile file(LargePack());
    for (auto _ : state) {
        file.Seek(0);
        PackHeader header = ReadPackHeader(file);
        benchmark::DoNotOptimize(header);
    }
    state.counters["time_per_entry"] = benchmark::Counter(
        EntryCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadPackHeaderOpen)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace trackmint

BENCHMARK_MAIN();
