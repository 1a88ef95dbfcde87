#include "state/CollectionState.h"

#include <climits>
#include <gtest/gtest.h>

namespace trackmint {
namespace {

PerLevel<int32_t> Totals(const CollectionState& state)
{
    return {state.EasyTotal(), state.MediumTotal(), state.HardTotal()};
}

TEST(CollectionState, StartsEmpty)
{
    const CollectionState state;
    EXPECT_EQ(Totals(state), (PerLevel<int32_t>{0, 0, 0}));
    EXPECT_EQ(state.TrackTotal(), 0);
    EXPECT_TRUE(state.OutputPath.empty());
}

TEST(CollectionState, AddingAndRemovingKeepTheTotals)
{
    CollectionState state;
    state.AddCounts({1, 2, 3});
    state.AddCounts({10, 0, 30});
    EXPECT_EQ(Totals(state), (PerLevel<int32_t>{11, 2, 33}));
    EXPECT_EQ(state.Total(TrackLevel::Medium), 2);
    EXPECT_EQ(state.TrackTotal(), 46);

    // The same pack added twice counts twice; removing it once leaves one.
    state.AddCounts({1, 2, 3});
    state.RemoveCounts({1, 2, 3});
    state.RemoveCounts({10, 0, 30});
    EXPECT_EQ(Totals(state), (PerLevel<int32_t>{1, 2, 3}));
    state.RemoveCounts({1, 2, 3});
    EXPECT_EQ(Totals(state), (PerLevel<int32_t>{0, 0, 0}));
    EXPECT_EQ(state.TrackTotal(), 0);
}

TEST(CollectionState, NegativeCountsAddNothing)
{
    CollectionState state;
    state.AddCounts({5, -7, INT32_MIN});
    EXPECT_EQ(Totals(state), (PerLevel<int32_t>{5, 0, 0}));
    EXPECT_EQ(state.TrackTotal(), 5);

    // Taken away again as it was added: the other packs' counts stay whole.
    state.AddCounts({1, 2, 3});
    state.RemoveCounts({5, -7, INT32_MIN});
    EXPECT_EQ(Totals(state), (PerLevel<int32_t>{1, 2, 3}));
    EXPECT_EQ(state.TrackTotal(), 6);
}

TEST(CollectionState, TotalsWrapAround)
{
    CollectionState state;
    state.AddCounts({INT32_MAX, 0, INT32_MAX});
    state.AddCounts({5, 0, 1});
    EXPECT_EQ(state.EasyTotal(), INT32_MIN + 4);
    EXPECT_EQ(state.HardTotal(), INT32_MIN);
    EXPECT_EQ(state.TrackTotal(), 4);
    state.RemoveCounts({0, 0, 1});
    EXPECT_EQ(state.HardTotal(), INT32_MAX);

    state.RemoveCounts({INT32_MAX, 0, INT32_MAX});
    state.RemoveCounts({5, 0, 0});
    EXPECT_EQ(Totals(state), (PerLevel<int32_t>{0, 0, 0}));
}

} // namespace
} // namespace trackmint
