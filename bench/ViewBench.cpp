// What the windows' view costs where the lists grow: adding thousands of
// packs at once with their totals, Find over the names of a pack of a
// million tracks, reading those names and the time to the first rows on the
// worker, and opening the Tracks window of a pack whose every track is
// damaged. Each should grow with the list, not with its square.

#include "tests/support/PackBuilder.h"
#include "view/PacksView.h"
#include "view/TracksView.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <thread>

namespace trackmint::testing {
namespace {

void AddPacks(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    TempFolder temp;
    const std::string folder = temp.File("packs");
    std::filesystem::create_directory(folder);
    const std::string bytes = BuildPack({{{{"a", "1"}}, {{"b", "22"}}, {{"c", "333"}}}});
    for (size_t i = 0; i < count; ++i)
        WriteFileBytes(folder + "/p" + std::to_string(i) + ".lvk", bytes);
    for (auto _ : state) {
        CollectionState listed;
        PacksView view(listed, EnglishTexts());
        view.Add({folder}, AddFrom::Named);
        benchmark::DoNotOptimize(view.Totals());
    }
    state.counters["per_pack"] = benchmark::Counter(static_cast<double>(count),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(AddPacks)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// One pack of count tracks, named "Track 0" and on, every block empty.
std::string ManyTracks(size_t count)
{
    PackContent tracks;
    for (size_t i = 0; i < count; ++i)
        tracks[0].push_back({"Track " + std::to_string(i), ""});
    return BuildPack(tracks);
}

void FindInNames(benchmark::State& state)
{
    TempFolder temp;
    WriteFileBytes(temp.File("many.lvk"), ManyTracks(static_cast<size_t>(state.range(0))));
    CollectionState listed;
    listed.Add(temp.File("many.lvk"));
    TracksView view(listed, 0, EnglishTexts());
    for (auto _ : state) {
        view.SetFind("k 99");
        benchmark::DoNotOptimize(view.ShownCount());
    }
}
BENCHMARK(FindInNames)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Every name decoded and folded for Find, as the worker does for a window.
void ReadNames(benchmark::State& state)
{
    TempFolder temp;
    WriteFileBytes(temp.File("many.lvk"), ManyTracks(static_cast<size_t>(state.range(0))));
    CollectionState listed;
    listed.Add(temp.File("many.lvk"));
    for (auto _ : state) {
        TracksView view(listed, 0, EnglishTexts());
        benchmark::DoNotOptimize(view.ShownCount());
    }
}
BENCHMARK(ReadNames)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// From the window's opening to its first rows, the names read on the worker.
void FirstRowsOnWorker(benchmark::State& state)
{
    TempFolder temp;
    WriteFileBytes(temp.File("many.lvk"), ManyTracks(static_cast<size_t>(state.range(0))));
    CollectionState listed;
    listed.Add(temp.File("many.lvk"));
    for (auto _ : state) {
        TracksView view(listed, 0, EnglishTexts(), NamesRead::OnWorker);
        std::atomic<bool> ready = false;
        view.StartReading([&] { ready = true; });
        while (view.ShownCount() == 0) {
            while (!ready.exchange(false))
                std::this_thread::yield();
            view.TakeResults();
        }
        benchmark::DoNotOptimize(view.ShownCount());
    }
}
BENCHMARK(FirstRowsOnWorker)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void OpenDamaged(benchmark::State& state)
{
    // Every block starts past the end of the file.
    const auto count = static_cast<int32_t>(state.range(0));
    std::string header = Int32BE(count);
    for (int32_t i = 0; i < count; ++i)
        header += Int32BE(0x7fff0000) + "t" + '\0';
    header += Int32BE(0) + Int32BE(0);
    TempFolder temp;
    WriteFileBytes(temp.File("damaged.lvk"), header);
    CollectionState listed;
    listed.Add(temp.File("damaged.lvk"));
    for (auto _ : state) {
        TracksView view(listed, 0, EnglishTexts());
        benchmark::DoNotOptimize(view.DamagedCount());
    }
}
BENCHMARK(OpenDamaged)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace trackmint::testing

BENCHMARK_MAIN();
