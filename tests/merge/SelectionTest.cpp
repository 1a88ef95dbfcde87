/*
 * Tests three parts of track selection. ParseExcludeRule reads rules of the form N:LEVEL:RANGES.
 * TrackSelection checks those rules against each pack's per-level track counts and answers
 * IsLeftOut by zero-based pack and index, while the rule text counts from 1. FindRepeats marks
 * each track that is equal in name and data to an earlier one. FindRepeats is fed TrackToCompare
 * entries whose readers copy bytes from tracks held in memory. Every refusal is compared as the
 * whole text "rule: reason", so the message format is part of what these tests fix.
 */
#include "merge/Selection.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trackmint {
namespace {

// Short names so the expected tuples and calls below stay compact.
constexpr TrackLevel Easy = TrackLevel::Easy;
constexpr TrackLevel Medium = TrackLevel::Medium;
constexpr TrackLevel Hard = TrackLevel::Hard;

// The text of the error that a call raises, or "" when it raises none.
template <typename Call> std::string SelectionErrorOf(Call call)
{
    // Only SelectionError is caught; any other exception escapes and fails the test, and a call
    // that returns normally gives "" so that it can be compared like a message.
    try {
        call();
    } catch (const SelectionError& error) {
        return error.what();
    }
    return "";
}

TEST(ExcludeRule, ReadsPackLevelAndRanges)
{
    // Ranges keep the order they were written in, and a single index becomes a range from itself
    // to itself: "5" gives {5,5}, and "4-4" stays after it although it comes earlier numerically.
    const ExcludeRule rule = ParseExcludeRule("2:hard:1-3,5,4-4");
    EXPECT_EQ(rule.Text, "2:hard:1-3,5,4-4");
    EXPECT_EQ(rule.Pack, 2u);
    EXPECT_EQ(rule.Level, Hard);
    EXPECT_EQ(rule.Ranges, (std::vector<IndexRange>{{1, 3}, {5, 5}, {4, 4}}));
    // A pack number of more than one digit is read whole.
    EXPECT_EQ(ParseExcludeRule("10:medium:7").Ranges, (std::vector<IndexRange>{{7, 7}}));
}

TEST(ExcludeRule, RefusesWhatIsNotARule)
{
    // Which reason a bad text gets depends on the first part that fails. A wrong count of
    // colon-separated parts ("2:hard:1:4" has four) gives the form error before pack, level or
    // tracks are looked at. Signs, capitals, spaces, empty items and hex are each refused.
    const std::string form = "Not a rule of the form N:LEVEL:RANGES, such as 2:hard:1-3,5";
    const std::string pack = "The pack must be a number from 1";
    const std::string level = "The level must be easy, medium or hard";
    const std::string tracks = "The tracks must be indexes or ranges from 1, such as 1-3,5";
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"", form},
        {"2", form},
        {"2:hard", form},
        {"2:hard:1:4", form},
        {":hard:1", pack},
        {"x:hard:1", pack},
        {"-1:hard:1", pack},
        {"+1:hard:1", pack},
        {"2::1", level},
        {"2:Hard:1", level},
        {"2:extreme:1", level},
        {"2:hard:", tracks},
        {"2:hard:1-", tracks},
        {"2:hard:-3", tracks},
        {"2:hard:1,,3", tracks},
        {"2:hard:1,", tracks},
        {"2:hard: 1", tracks},
        {"2:hard:1-2-3", tracks},
        {"2:hard:0x1", tracks},
        {"2:hard:2,5-3", "The range 5-3 runs backwards"},
    };
    // Each expected message starts with the rule text itself, so a mismatch also shows which row
    // failed.
    for (const auto& [text, why] : rows) {
        const std::string rule = text;
        EXPECT_EQ(SelectionErrorOf([&] { ParseExcludeRule(rule); }), rule + ": " + why) << rule;
    }
}

TEST(TrackSelection, RefusesPacksAndTracksThatDoNotExist)
{
    // Two packs: 2 easy, no medium and 3 hard tracks; one track of each level.
    const std::vector<PerLevel<size_t>> counts = {{2, 0, 3}, {1, 1, 1}};
    // Checks against the counts happen here, not in parsing. A pack number too large for any
    // integer still reads as too many packs, and 0 has its own message. A range fails when its end
    // passes the count even though its start is inside ("1-3" with 2 easy tracks). A level with no
    // tracks says "has no", and a count of one uses the singular "track".
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"3:easy:1", "There are only 2 packs"},
        {"0:easy:1", "Packs are counted from 1"},
        {"99999999999999999999999:easy:1", "There are only 2 packs"},
        {"1:easy:3", "Pack 1 has only 2 easy tracks"},
        {"1:easy:1-3", "Pack 1 has only 2 easy tracks"},
        {"1:medium:1", "Pack 1 has no medium tracks"},
        {"2:hard:2", "Pack 2 has only 1 hard track"},
        {"1:hard:0", "Tracks are counted from 1"},
        {"1:hard:0-2", "Tracks are counted from 1"},
        {"1:hard:1,99999999999999999999999", "Pack 1 has only 3 hard tracks"},
    };
    for (const auto& [text, why] : rows) {
        const std::string rule = text;
        EXPECT_EQ(SelectionErrorOf([&] { TrackSelection({ParseExcludeRule(rule)}, counts); }),
                  rule + ": " + why)
            << rule;
    }
    // With no packs at all the same message is used, with a count of 0.
    EXPECT_EQ(SelectionErrorOf([&] { TrackSelection({ParseExcludeRule("1:easy:1")}, {}); }),
              "1:easy:1: There are only 0 packs");
}

TEST(TrackSelection, LeavesOutEveryTrackItsRulesName)
{
    // Pack 1 has 2 easy, 0 medium and 6 hard tracks; pack 2 has one of each.
    const std::vector<PerLevel<size_t>> counts = {{2, 0, 6}, {1, 1, 1}};
    std::vector<ExcludeRule> rules;
    // The rules overlap and repeat ("1:hard:2" twice, "1:hard:6" twice), yet each track is left
    // out once, so LeftOutCount is 6 and not the sum of the ranges.
    for (const char* text : {"1:hard:1-2,6", "1:hard:2-3", "2:easy:1", "1:easy:2", "1:hard:6"})
        rules.push_back(ParseExcludeRule(text));
    const TrackSelection selection(rules, counts);

    // Walking packs, levels and indexes in order makes leftOut come out sorted; the expected list
    // is zero-based, so "1:hard:1-2,6" shows as hard indexes 0, 1 and 5.
    std::vector<std::tuple<size_t, TrackLevel, size_t>> leftOut;
    for (size_t pack = 0; pack < counts.size(); ++pack)
        for (TrackLevel level : TrackLevels)
            for (size_t i = 0; i < counts[pack][LevelIndex(level)]; ++i)
                if (selection.IsLeftOut(pack, level, i))
                    leftOut.emplace_back(pack, level, i);
    const std::vector<std::tuple<size_t, TrackLevel, size_t>> expected = {
        {0, Easy, 1}, {0, Hard, 0}, {0, Hard, 1}, {0, Hard, 2}, {0, Hard, 5}, {1, Easy, 0}};
    EXPECT_EQ(leftOut, expected);
    EXPECT_EQ(selection.LeftOutCount(), 6u);

    // A default TrackSelection leaves nothing out, even for a pack it was never given counts for.
    const TrackSelection none;
    EXPECT_FALSE(none.IsLeftOut(0, Medium, 0));
    EXPECT_EQ(none.LeftOutCount(), 0u);
}

// A track held in memory, read through the comparers that ToCompare builds.
struct Track
{
    std::string name;
    std::string data;
};

// Each reader captures its track by reference, so the result is only usable while the tracks
// vector lives; the callers pass it straight into FindRepeats. The ASSERT fails the test if
// FindRepeats asks for bytes past the end of the data.
std::vector<TrackToCompare> ToCompare(const std::vector<Track>& tracks)
{
    std::vector<TrackToCompare> compared;
    for (const Track& track : tracks)
        compared.push_back(
            {track.name, static_cast<int64_t>(track.data.size()),
             [&track](int64_t position, std::span<std::byte> into) {
                 ASSERT_LE(static_cast<size_t>(position) + into.size(), track.data.size());
                 std::memcpy(into.data(), track.data.data() + static_cast<size_t>(position),
                             into.size());
             }});
    return compared;
}

using Repeats = std::vector<std::optional<size_t>>;
// First marks a track with no earlier equal. Any other value is the index of the first equal
// track, not the nearest one: in "several of each" the fifth track (A, x) maps to 0, not 2.
constexpr std::nullopt_t First = std::nullopt;

TEST(FindRepeats, FindsTracksEqualInNameAndData)
{
    const std::string big(200000, 'b');
    struct Row
    {
        const char* what;
        std::vector<Track> tracks;
        Repeats repeats;
    };
    // The rows check that names are compared as whole byte strings, including bytes after a 0.
    // Data of different lengths never matches. Long data is compared through to its end, as in the
    // 200000-byte pair whose last byte alone differs.
    const std::vector<Row> rows = {
        {"none", {}, {}},
        {"a repeat", {{"A", "x"}, {"A", "x"}}, {First, 0}},
        {"same data, other name", {{"A", "x"}, {"B", "x"}}, {First, First}},
        {"same name, other data", {{"A", "x"}, {"A", "y"}}, {First, First}},
        {"same name, longer data", {{"A", "x"}, {"A", "xx"}}, {First, First}},
        {"several of each",
         {{"A", "x"}, {"B", "y"}, {"A", "x"}, {"A", "z"}, {"A", "x"}, {"B", "y"}, {"A", "z"}},
         {First, First, 0, First, 0, 1, 3}},
        {"empty names and data", {{"", ""}, {"", ""}, {"", "d"}}, {First, 0, First}},
        {"names differ after a 0 byte",
         {{std::string("A\0b", 3), "x"}, {std::string("A\0c", 3), "x"}},
         {First, First}},
        {"long data", {{"L", big}, {"L", big}}, {First, 0}},
        {"long data, last byte differs", {{"L", big}, {"L", big.substr(1) + "c"}}, {First, First}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FindRepeats(ToCompare(row.tracks)), row.repeats);
    }
}

TEST(FindRepeats, AHashCollisionIsNoRepeat)
{
    const std::vector<Track> tracks = {{"A", "one"}, {"A", "two"}, {"A", "one"}, {"A", "two"}};
    // The hash given here returns 7 for every track, so all four collide. FindRepeats still
    // compares the bytes, and only the truly equal pairs count, giving {First, First, 0, 1}.
    const Repeats repeats =
        FindRepeats(ToCompare(tracks), [](const TrackToCompare&) { return uint64_t{7}; });
    EXPECT_EQ(repeats, (Repeats{First, First, 0, 1}));
}

} // namespace
} // namespace trackmint
