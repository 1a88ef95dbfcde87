// An arrangement lays out the merged pack: any track of any pack at any
// level, in any order, under a new name if it has one.

#include "merge/Arrangement.h"

#include "merge/TrackChoice.h"
#include "runtime/IoError.h"
#include "tests/merge/MergeFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trackmint::testing {
namespace {

using Arranging = MergeFixture;

constexpr TrackLevel Easy = TrackLevel::Easy;
constexpr TrackLevel Medium = TrackLevel::Medium;
constexpr TrackLevel Hard = TrackLevel::Hard;

// Data of different lengths per track makes any misplaced block show up in the bytes compared.
const PackContent PackA = {
    {{{"A1", "a1 data"}, {"A2", "a2"}}, {{"A3", "a3 data"}}, {{"A4", "a4"}}}};
const PackContent PackB = {{{{"B1", "b1"}}, {{"B2", "b2 data"}}, {{"B3", "b3 data"}}}};

// Pack and index are 0-based here; with no name, the track keeps the name it has in its pack.
ArrangedTrack Track(uint32_t pack, TrackLevel level, uint32_t index,
                    std::optional<std::string> name = std::nullopt)
{
    return {pack, level, index, std::move(name)};
}

TEST_F(Arranging, WritesTheTracksOfEachLevelInItsOrderUnderTheirNames)
{
    struct Row
    {
        const char* what;
        Arrangement arrangement;
        bool unique;
        PackContent written;
    };
    // Each row gives an arrangement, whether repeats are left out, and the pack expected in the
    // output.
    const std::vector<Row> rows = {
        {"as the list has them", ListArrangement({{2, 1, 1}, {1, 1, 1}}), false,
         Combine({PackA, PackB})},
        {"any level, pack order aside",
         {{{{Track(1, Hard, 0), Track(0, Easy, 0)}, {}, {Track(0, Hard, 0), Track(1, Easy, 0)}}}},
         false,
         {{{{"B3", "b3 data"}, {"A1", "a1 data"}}, {}, {{"A4", "a4"}, {"B1", "b1"}}}}},
        {"backwards, one track twice",
         {{{{Track(0, Easy, 1), Track(0, Easy, 0), Track(0, Easy, 1)},
            {Track(1, Medium, 0), Track(0, Medium, 0)},
            {}}}},
         false,
         {{{{"A2", "a2"}, {"A1", "a1 data"}, {"A2", "a2"}},
           {{"B2", "b2 data"}, {"A3", "a3 data"}},
           {}}}},
        {"new names, an empty one among them",
         {{{{Track(0, Easy, 0, "Canyon"), Track(0, Easy, 0)}, {}, {Track(1, Hard, 0, "")}}}},
         false,
         {{{{"Canyon", "a1 data"}, {"A1", "a1 data"}}, {}, {{"", "b3 data"}}}}},
        {"repeats as written: a new name is no repeat",
         {{{{Track(0, Easy, 0), Track(0, Easy, 0, "X"), Track(0, Easy, 0), Track(1, Easy, 0)},
            {Track(0, Easy, 0)},
            {}}}},
         true,
         {{{{"A1", "a1 data"}, {"X", "a1 data"}, {"B1", "b1"}}, {{"A1", "a1 data"}}, {}}}},
        {"nothing", {}, false, {}},
    };
    const std::vector<std::string> packs = {WritePack("a.lvk", PackA), WritePack("b.lvk", PackB)};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CollectionState state;
        state.OutputPath = OutputPath();
        TrackChoice choice;
        choice.LeaveOutRepeats = row.unique;
        choice.Order = std::make_shared<const Arrangement>(row.arrangement);
        // Both packs go in every time; only the tracks named in the arrangement are copied.
        BuildMergedPack(packs, m_folders, state, {}, {}, choice);
        EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(row.written));
        // Every merge must leave no work files behind.
        EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
    }
}

// Easy track "x" whose block starts past the end of the file, and a sound
// hard track "y" after the 24 bytes of header.
const std::string DamagedEasy = Int32BE(1) + Int32BE(9999) + "x" + '\0' + Int32BE(0) + Int32BE(1) +
                                Int32BE(24) + "y" + '\0' + "hard";

TEST_F(Arranging, OnlyTheTracksArrangedAreChecked)
{
    const std::string damaged = WritePack("damaged.lvk", DamagedEasy);
    const auto merge = [&](Arrangement arrangement) {
        MergePlan plan = PlanMerge({damaged}, OutputPath());
        ChooseTracks(plan,
                     {{}, false, std::make_shared<const Arrangement>(std::move(arrangement))});
        RunMergePlan(plan, m_folders);
    };

    // Only the sound hard track is arranged, so the damaged easy block is never read.
    merge({{{{Track(0, Hard, 0, "z")}, {}, {}}}});
    EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack({{{{"z", "hard"}}, {}, {}}}));

    try {
        merge({{{{Track(0, Hard, 0)}, {}, {Track(0, Easy, 0)}}}});
        FAIL() << "merged a damaged track";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Code(), IoCode::ReadBeyondEnd);
        EXPECT_EQ(error.Path(), damaged);
        // The error names the track by the level and position it has in its pack, easy 1, though
        // it was arranged as hard.
        EXPECT_EQ(error.Text(), "Read beyond end of file (easy track 1)"); // as its pack has it
    }
}

TEST_F(Arranging, ATrackThePackNoLongerHasMeansThePackChanged)
{
    const std::string a = WritePack("a.lvk", PackA);
    MergePlan plan = PlanMerge({a}, OutputPath());
    try {
        // PackA has one medium track, so the 0-based index 1 is not there; this is reported as the
        // pack having changed.
        ArrangeTracks(plan, {{{{}, {Track(0, Medium, 1)}, {}}}});
        FAIL() << "arranged a track that is not there";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Code(), IoCode::PackChanged);
        EXPECT_EQ(error.Path(), a);
    }
}

TEST(ArrangeRule, KeepsTheOrderAndRepeatsOfItsRanges)
{
    // The pack number stays 1-based in the rule; ranges keep their order and repeats.
    const ArrangeRule some = ParseArrangeRule("2:hard:5,1-3,2");
    EXPECT_FALSE(some.Whole);
    EXPECT_EQ(some.Tracks.Pack, 2u);
    EXPECT_EQ(some.Tracks.Level, Hard);
    EXPECT_EQ(some.Tracks.Ranges, (std::vector<IndexRange>{{5, 5}, {1, 3}, {2, 2}}));
    const ArrangeRule whole = ParseArrangeRule("1:medium");
    EXPECT_TRUE(whole.Whole);
    EXPECT_EQ(whole.Tracks.Text, "1:medium");

    // Pack 1 with 2 easy tracks, pack 2 with none and 5 hard ones.
    const std::vector<PerLevel<size_t>> counts = {{2, 1, 0}, {0, 0, 5}};
    std::vector<ArrangedTrack> tracks;
    // Rule indices become 0-based: 5 gives 4, the range 1-3 gives 0, 1 and 2, and 2 gives 1, all
    // in pack 1 (the second pack).
    AppendRuleTracks(tracks, some, counts);
    AppendRuleTracks(tracks, ParseArrangeRule("1:easy"), counts);
    // A level without tracks adds nothing, and that is no error.
    AppendRuleTracks(tracks, ParseArrangeRule("2:easy"), counts); // no tracks, no error
    EXPECT_EQ(tracks,
              (std::vector<ArrangedTrack>{Track(1, Hard, 4), Track(1, Hard, 0), Track(1, Hard, 1),
                                          Track(1, Hard, 2), Track(1, Hard, 1), Track(0, Easy, 0),
                                          Track(0, Easy, 1)}));
    // Hard index 6 is past the 5 tracks, and pack 3 does not exist among 2.
    EXPECT_THROW(AppendRuleTracks(tracks, ParseArrangeRule("2:hard:6"), counts), SelectionError);
    EXPECT_THROW(AppendRuleTracks(tracks, ParseArrangeRule("3:hard"), counts), SelectionError);

    // Rejected forms: no level, an extra field, a pack that is not a number, an unknown level, an
    // empty index and a descending range.
    for (const char* bad : {"2", "2:hard:1:2", "x:hard", "2:extreme", "2:hard:", "2:hard:3-1"})
        EXPECT_THROW(ParseArrangeRule(bad), SelectionError) << bad;
}

TEST(RenameRule, NamesOneTrackWithEverythingAfterTheFirstEquals)
{
    const RenameRule rule = ParseRenameRule("2:hard:3=a=b:c");
    EXPECT_EQ(rule.Track.Pack, 2u);
    EXPECT_EQ(rule.Track.Level, Hard);
    EXPECT_EQ(rule.Track.Ranges, (std::vector<IndexRange>{{3, 3}}));
    EXPECT_EQ(rule.Name, "a=b:c");
    EXPECT_EQ(ParseRenameRule("1:easy:1=").Name, "");
    // A rename needs exactly one index and an "=", and the level must be known.
    for (const char* bad : {"1:easy:1", "1:easy=X", "1:easy:1-2=X", "1:easy:1,2=X", "1:x:1=X"})
        EXPECT_THROW(ParseRenameRule(bad), SelectionError) << bad;

    const std::vector<PerLevel<size_t>> counts = {{2, 0, 0}};
    Arrangement arrangement = {{{{Track(0, Easy, 1), Track(0, Easy, 1)}, {}, {}}}};
    // Every copy of the renamed track in the arrangement takes the new name.
    RenameTracks(arrangement, {ParseRenameRule("1:easy:2=New")}, counts);
    EXPECT_EQ(arrangement,
              (Arrangement{{{{Track(0, Easy, 1, "New"), Track(0, Easy, 1, "New")}, {}, {}}}}));
    const auto fails = [&](std::vector<std::string> texts, const std::string& why) {
        std::vector<RenameRule> rules;
        for (const std::string& text : texts)
            rules.push_back(ParseRenameRule(text));
        // Each failing case renames a copy, so one case cannot affect the next.
        Arrangement copy = arrangement;
        try {
            RenameTracks(copy, rules, counts);
            ADD_FAILURE() << texts.back();
        } catch (const SelectionError& error) {
            EXPECT_EQ(error.Text(), why);
        }
    };
    // Easy track 1 is never arranged, although the pack holds it.
    fails({"1:easy:1=X"}, "The merged pack does not hold this track");
    fails({"1:easy:2=X", "1:easy:2=Y"}, "The track is renamed twice");
    fails({"1:easy:3=X"}, "Pack 1 has only 2 easy tracks");
}

} // namespace
} // namespace trackmint::testing
