// What the arrangement of the merge costs where the lists grow: opening the
// Arrange window's view over two packs of many tracks, and a pack moved in
// the list once a track is moved by hand, when every other track follows
// the list. Each should grow with the tracks, not with their square.

#include "tests/support/PackBuilder.h"
#include "view/ArrangeView.h"
#include "view/PacksView.h"

#include <benchmark/benchmark.h>
#include <string>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::PackContent;
using testing::TempFolder;
using testing::WriteFileBytes;

// Two packs of count tracks between them, all easy, every block empty.
struct TwoPacks
{
    TempFolder temp;
    CollectionState listed;

    explicit TwoPacks(size_t count)
    {
        for (const char* name : {"a.lvk", "b.lvk"}) {
            PackContent tracks;
            for (size_t i = 0; i < count / 2; ++i)
                tracks[0].push_back({"Track " + std::to_string(i), ""});
            WriteFileBytes(temp.File(name), BuildPack(tracks));
            listed.Add(temp.File(name));
        }
    }
};

void OpenArrangeView(benchmark::State& state)
{
    TwoPacks packs(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        ArrangeView view(packs.listed, EnglishTexts());
        benchmark::DoNotOptimize(view.Count(TrackLevel::Easy));
    }
}
BENCHMARK(OpenArrangeView)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void MovePackOfAnArrangement(benchmark::State& state)
{
    TwoPacks packs(static_cast<size_t>(state.range(0)));
    TrackArrangement arrangement = packs.listed.UnfoldedArrangement();
    arrangement.MoveTo(TrackLevel::Easy, {0}, TrackLevel::Hard, 0);
    packs.listed.SetArrangement(std::move(arrangement));
    for (auto _ : state) {
        packs.listed.Move(0, 1); // every track but one takes the list's new order
        benchmark::DoNotOptimize(packs.listed.Totals());
    }
}
BENCHMARK(MovePackOfAnArrangement)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace trackmint

BENCHMARK_MAIN();
