/*
 * Tests CollectionState, the list of packs behind the window. The list is built with Add, Remove
 * and Move, tracks are left out through a keep mask, packs are read again with Refresh, and hash
 * requests are answered so that repeated tracks can be left out. Listing writes three small packs
 * and one with a negative count to a TempFolder and drives the state as a front end would. The
 * parameterised cases compare the final order and the shown totals (easy, medium, hard, tracks,
 * files); the other tests cover late hash answers, choices, problems and change notices.
 */
#include "state/CollectionState.h"

#include "runtime/IoError.h"
#include "tests/support/PackBuilder.h"

#include <climits>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace trackmint::testing {
namespace {

// a: easy x, y and medium z; b: the same easy x and a hard w; c: one hard v.
const PackContent PackA = {{{{"x", "xxxx"}, {"y", "yy"}}, {{"z", "zzz"}}, {}}};
const PackContent PackB = {{{{"x", "xxxx"}}, {}, {{"w", "w"}}}};
const PackContent PackC = {{{}, {}, {{"v", "vvvvv"}}}};

// The packs a, b and c on disk, and a collection to list them in.
struct Listing
{
    TempFolder temp;
    CollectionState state;

    Listing()
    {
        Write("a", PackA);
        Write("b", PackB);
        Write("c", PackC);
        // A header whose easy count is -2. The NegativeCountAddsNothing case shows that such a
        // pack is listed and counted as a file, but adds no tracks.
        WriteFileBytes(Path("n"), Int32BE(-2) + Int32BE(0) + Int32BE(0));
    }

    // Every pack's file is its letter plus ".lvk", which is what lets Order read the letter back.
    std::string Path(const std::string& letter) const { return temp.File(letter + ".lvk"); }
    void Write(const std::string& letter, const PackContent& layout) const
    {
        WriteFileBytes(Path(letter), BuildPack(layout));
    }
    void Add(const std::string& letters)
    {
        for (char letter : letters)
            state.Add(Path(std::string(1, letter)));
    }
    // Hashes what the collection asks for, as a front end does on its threads.
    void HashAll()
    {
        // Each request is answered at once on this thread. The stamp passed back ties the answer
        // to the reading it was made for, so the state can refuse it if the pack has changed
        // since.
        for (const HashRequest& request : state.TakeHashRequests())
            state.TakeHashes(request.Pack, request.Stamp,
                             HashBlocks(request.Path, request.Tracks->Header, request.Stamp));
    }
    // The listed packs by their letters, in list order.
    std::string Order() const
    {
        std::string letters;
        for (const std::string& path : state.Paths())
            letters += path.substr(path.size() - 5, 1);
        return letters;
    }
    // Keeps every track of the listed pack but the one at index of level.
    void LeaveOut(size_t pack, TrackLevel level, size_t index)
    {
        // Copied from the current mask so that earlier leave-outs stay, with only one flag
        // cleared. SetChoice must accept it because its shape is the pack's own.
        TrackKeep keep = state.Pack(pack).Keep;
        keep[LevelIndex(level)][index] = false;
        ASSERT_TRUE(state.SetChoice(pack, keep));
    }
};

struct StateCase
{
    const char* name;
    std::function<void(Listing&)> act;
    std::string order;
    // Worked from the packs above: "ab" gives a's easy 2 and medium 1 plus b's easy 1 and hard 1,
    // so {3, 1, 1}, 5 tracks and 2 files.
    ShownTotals totals; // easy, medium, hard; tracks; files
};

class CollectionStateCases : public ::testing::TestWithParam<StateCase>
{
};

TEST_P(CollectionStateCases, TotalsAreTheSumsOverTheList)
{
    Listing listing;
    GetParam().act(listing);
    EXPECT_EQ(listing.Order(), GetParam().order);
    const ShownTotals totals = listing.state.Totals();
    // The shown totals are compared as a whole first, then with the per-level getters when repeats
    // are not left out, since only then must the two agree.
    EXPECT_EQ(totals, GetParam().totals);
    // Without repeats left out, the shown totals are the 32-bit sums.
    if (!listing.state.LeaveOutRepeats()) {
        for (TrackLevel level : TrackLevels)
            EXPECT_EQ(listing.state.Total(level), totals.Levels[LevelIndex(level)]);
        EXPECT_EQ(listing.state.TrackTotal(), totals.Tracks);
    }
}

// Further worked totals. ChooseLeavesOut keeps a's x and z and b's x, giving {2, 1, 0}.
// RefreshKeepsAllOfAnotherShape rereads a as three easy tracks and resets a's mask to keep all,
// giving 3 + 1 easy and b's hard, so {4, 0, 1}. RepeatsAcrossPacksLeftOut drops b's x, which
// equals a's, giving {2, 1, 2}. RepeatsFollowAMove turns "aba" into "baa" and then "ba", so b now
// comes first and a's x becomes the repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectionStateCases,
    ::testing::Values(
        StateCase{"Empty", [](Listing&) {}, "", {{0, 0, 0}, 0, 0}},
        StateCase{"Add", [](Listing& l) { l.Add("ab"); }, "ab", {{3, 1, 1}, 5, 2}},
        StateCase{
            "SamePackTwiceCountsTwice", [](Listing& l) { l.Add("aa"); }, "aa", {{4, 2, 0}, 6, 2}},
        StateCase{
            "NegativeCountAddsNothing", [](Listing& l) { l.Add("na"); }, "na", {{2, 1, 0}, 3, 2}},
        StateCase{"Remove",
                  [](Listing& l) {
                      l.Add("abc");
                      l.state.Remove(1);
                  },
                  "ac",
                  {{2, 1, 1}, 4, 2}},
        StateCase{"RemoveAll",
                  [](Listing& l) {
                      l.Add("ab");
                      l.state.Remove(1);
                      l.state.Remove(0);
                  },
                  "",
                  {{0, 0, 0}, 0, 0}},
        StateCase{"MoveDown",
                  [](Listing& l) {
                      l.Add("abc");
                      l.state.Move(0, 2);
                  },
                  "bca",
                  {{3, 1, 2}, 6, 3}},
        StateCase{"MoveUp",
                  [](Listing& l) {
                      l.Add("abc");
                      l.state.Move(2, 0);
                  },
                  "cab",
                  {{3, 1, 2}, 6, 3}},
        StateCase{"ChooseLeavesOut",
                  [](Listing& l) {
                      l.Add("ab");
                      l.LeaveOut(0, TrackLevel::Easy, 1);
                      l.LeaveOut(1, TrackLevel::Hard, 0);
                  },
                  "ab",
                  {{2, 1, 0}, 3, 2}},
        StateCase{"ChoiceOfAnotherShapeIsRefused",
                  [](Listing& l) {
                      l.Add("ab");
                      EXPECT_FALSE(l.state.SetChoice(1, KeepAll(ReadPackHeader(l.Path("a")))));
                  },
                  "ab",
                  {{3, 1, 1}, 5, 2}},
        StateCase{"RefreshKeepsAChoiceThatFits",
                  [](Listing& l) {
                      l.Add("ab");
                      l.LeaveOut(0, TrackLevel::Easy, 1);
                      l.Write("a", {{{{"x", "other data"}, {"y", "y"}}, {{"z", "z"}}, {}}});
                      EXPECT_TRUE(l.state.Refresh(0));
                  },
                  "ab",
                  {{2, 1, 1}, 4, 2}},
        StateCase{"RefreshKeepsAllOfAnotherShape",
                  [](Listing& l) {
                      l.Add("ab");
                      l.LeaveOut(0, TrackLevel::Easy, 1);
                      l.Write("a", {{{{"x", "x"}, {"y", "y"}, {"t", "t"}}, {}, {}}});
                      EXPECT_TRUE(l.state.Refresh(0));
                  },
                  "ab",
                  {{4, 0, 1}, 5, 2}},
        StateCase{"RefreshOfAnUnchangedPackChangesNothing",
                  [](Listing& l) {
                      l.Add("a");
                      l.LeaveOut(0, TrackLevel::Medium, 0);
                      EXPECT_FALSE(l.state.Refresh(0));
                  },
                  "a",
                  {{2, 0, 0}, 2, 1}},
        StateCase{"RepeatsAcrossPacksLeftOut",
                  [](Listing& l) {
                      l.Add("abc");
                      l.HashAll();
                      l.state.SetLeaveOutRepeats(true);
                  },
                  "abc",
                  {{2, 1, 2}, 5, 3}},
        StateCase{"RepeatsCountOnceHashed",
                  [](Listing& l) {
                      l.Add("ab");
                      l.state.SetLeaveOutRepeats(true);
                  },
                  "ab",
                  {{3, 1, 1}, 5, 2}},
        StateCase{"RepeatOfATrackLeftOutIsKept",
                  [](Listing& l) {
                      l.Add("ab");
                      l.LeaveOut(0, TrackLevel::Easy, 0);
                      l.HashAll();
                      l.state.SetLeaveOutRepeats(true);
                  },
                  "ab",
                  {{2, 1, 1}, 4, 2}},
        StateCase{"RepeatsFollowAMove",
                  [](Listing& l) {
                      l.Add("aba");
                      l.HashAll();
                      l.state.SetLeaveOutRepeats(true);
                      l.state.Move(0, 2);
                      l.state.Remove(2);
                  },
                  "ba",
                  {{2, 1, 1}, 4, 2}},
        StateCase{"RepeatsOnAndOffAgain",
                  [](Listing& l) {
                      l.Add("aa");
                      l.HashAll();
                      l.state.SetLeaveOutRepeats(true);
                      l.state.SetLeaveOutRepeats(false);
                  },
                  "aa",
                  {{4, 2, 0}, 6, 2}}),
    [](const ::testing::TestParamInfo<StateCase>& row) { return std::string(row.param.name); });

// A failed Add raises IoError and leaves the list as it was: still "a" alone, with its 3 tracks.
TEST(CollectionState, AddThatCannotReadListsNothing)
{
    Listing listing;
    listing.Add("a");
    // A header cut inside a name.
    WriteFileBytes(listing.Path("d"), Int32BE(1) + Int32BE(20) + "nam");
    for (const std::string& path : {listing.Path("d"), listing.temp.File("gone.lvk")})
        EXPECT_THROW(listing.state.Add(path), IoError);
    EXPECT_EQ(listing.Order(), "a");
    EXPECT_EQ(listing.state.TrackTotal(), 3);
}

// Add also takes a reading made elsewhere without touching the disk. Two counts of INT32_MAX sum
// to 2^32 - 2, which wraps in 32 bits to -2 in the easy total, the track total and the shown
// totals alike.
TEST(CollectionState, TotalsWrapAround)
{
    TempFolder temp;
    const std::string path = temp.File("big.lvk");
    // A count that claims INT32_MAX tracks holds none it can read, so the
    // pack cannot be listed; a fresh reading handed in can.
    PackTracks tracks;
    tracks.Path = path;
    tracks.Header.Counts = {INT32_MAX, 0, 0};
    CollectionState state;
    state.Add(tracks);
    state.Add(tracks);
    EXPECT_EQ(state.EasyTotal(), -2);
    EXPECT_EQ(state.TrackTotal(), -2);
    EXPECT_EQ(state.Totals().Levels[0], -2);
}

// Each request is handed out once. An answer is accepted only if its pack is still listed and its
// stamp matches the current reading, so answers for a removed pack, for a pack read again, or a
// second answer to the same request all return false and change nothing.
TEST(CollectionState, LateHashesAreDropped)
{
    Listing listing;
    CollectionState& state = listing.state;
    listing.Add("ab");
    std::vector<HashRequest> requests = state.TakeHashRequests();
    ASSERT_EQ(requests.size(), 2U);
    // Asked once only.
    EXPECT_TRUE(state.TakeHashRequests().empty());
    EXPECT_FALSE(state.HashingDone());

    // b is gone by the time its hashes come.
    state.Remove(1);
    EXPECT_FALSE(state.TakeHashes(
        requests[1].Pack, requests[1].Stamp,
        HashBlocks(listing.Path("b"), requests[1].Tracks->Header, requests[1].Stamp)));

    // a has been read again: the hashes of its old reading are stale.
    listing.Write("a", {{{{"x", "new"}}, {}, {}}});
    ASSERT_TRUE(state.Refresh(0));
    EXPECT_FALSE(state.TakeHashes(requests[0].Pack, requests[0].Stamp, BlockHashes{}));
    // The refused answer leaves a's hashes empty, and because the refresh made a new reading, a
    // fresh request for it follows.
    EXPECT_FALSE(state.Pack(0).Hashes);

    requests = state.TakeHashRequests();
    ASSERT_EQ(requests.size(), 1U);
    const std::optional<BlockHashes> hashes =
        HashBlocks(requests[0].Path, requests[0].Tracks->Header, requests[0].Stamp);
    EXPECT_TRUE(state.TakeHashes(requests[0].Pack, requests[0].Stamp, hashes));
    // HashingDone now holds because b is gone and a's only outstanding request has been answered.
    EXPECT_TRUE(state.HashingDone());
    // A second answer to the same request changes nothing.
    EXPECT_FALSE(state.TakeHashes(requests[0].Pack, requests[0].Stamp, BlockHashes{}));
    EXPECT_EQ(state.Pack(0).Hashes, hashes);
}

// An empty answer is still accepted and marks the pack Failed. A pack without hashes matches
// nothing, so the two copies of a keep all 6 tracks even with repeats left out.
TEST(CollectionState, FailedHashingCountsNoRepeats)
{
    Listing listing;
    listing.Add("aa");
    listing.state.SetLeaveOutRepeats(true);
    for (const HashRequest& request : listing.state.TakeHashRequests())
        EXPECT_TRUE(listing.state.TakeHashes(request.Pack, request.Stamp, std::nullopt));
    EXPECT_TRUE(listing.state.HashingDone());
    EXPECT_EQ(listing.state.Pack(1).Hashing, HashState::Failed);
    EXPECT_EQ(listing.state.Totals().Tracks, 6);
}

// RepeatsAcross gives, for each level of a pack, one entry per track: the earlier listed track
// whose hashes equal it, or nullopt. In "aba", the third pack's x and y point at pack 0 and not at
// b's x, so the earliest match is named.
TEST(CollectionState, RepeatsAcrossTheList)
{
    Listing listing;
    listing.Add("aba");
    listing.HashAll();
    const CollectionState& state = listing.state;
    using Repeat = std::optional<ListedTrack>;
    EXPECT_EQ(state.RepeatsAcross(0)[0], (std::vector<Repeat>{std::nullopt, std::nullopt}));
    EXPECT_EQ(state.RepeatsAcross(1)[0], (std::vector<Repeat>{ListedTrack{0, 0}}));
    EXPECT_EQ(state.RepeatsAcross(1)[2], (std::vector<Repeat>{std::nullopt}));
    EXPECT_EQ(state.RepeatsAcross(2)[0],
              (std::vector<Repeat>{ListedTrack{0, 0}, ListedTrack{0, 1}}));
    EXPECT_EQ(state.RepeatsAcross(2)[1], (std::vector<Repeat>{ListedTrack{0, 0}}));
    // Within its own pack, a repeats nothing.
    EXPECT_EQ(state.RepeatsWithin(2)[0],
              (std::vector<std::optional<size_t>>{std::nullopt, std::nullopt}));
}

// With repeats on but no hashes in yet, b's x, equal to a's, is still kept; only the explicitly
// cleared hard track of b is refused.
TEST(CollectionState, ChoiceOfTheMerge)
{
    Listing listing;
    CollectionState& state = listing.state;
    listing.Add("ab");
    // Nothing left out: no filter, as for a merge without rules.
    EXPECT_FALSE(state.Choice().Keep);

    listing.LeaveOut(1, TrackLevel::Hard, 0);
    state.SetLeaveOutRepeats(true);
    const TrackChoice choice = state.Choice();
    ASSERT_TRUE(choice.Keep);
    EXPECT_TRUE(choice.LeaveOutRepeats);
    EXPECT_TRUE(choice.Keep(0, TrackLevel::Easy, 1));
    EXPECT_TRUE(choice.Keep(1, TrackLevel::Easy, 0));
    EXPECT_FALSE(choice.Keep(1, TrackLevel::Hard, 0));
    // The choice is taken as it stands: later changes do not reach it.
    state.Move(1, 0);
    EXPECT_FALSE(choice.Keep(1, TrackLevel::Hard, 0));
    EXPECT_FALSE(state.Choice().Keep(0, TrackLevel::Hard, 0));
}

// UnfitChoice reads the listed files as they are now and returns the index of a pack whose mask no
// longer matches its shape. Here that is pack 1, which is a in the order "cab". It raises IoError
// if a file is missing.
TEST(CollectionState, ChoiceThatNoLongerFits)
{
    Listing listing;
    CollectionState& state = listing.state;
    listing.Add("cab");
    listing.LeaveOut(1, TrackLevel::Easy, 0);
    EXPECT_EQ(state.UnfitChoice(), std::nullopt);

    // Same shape, other data: the choice still holds.
    listing.Write("a", {{{{"p", "pppppp"}, {"q", "q"}}, {{"r", "r"}}, {}}});
    EXPECT_EQ(state.UnfitChoice(), std::nullopt);
    // A pack with nothing left out may change as it likes.
    listing.Write("b", PackC);
    EXPECT_EQ(state.UnfitChoice(), std::nullopt);

    listing.Write("a", PackB);
    EXPECT_EQ(state.UnfitChoice(), 1U);

    std::remove(listing.Path("a").c_str());
    EXPECT_THROW(state.UnfitChoice(), IoError);
}

TEST(CollectionState, ProblemsAreKeptByLevelAndIndex)
{
    Listing listing;
    // Two easy tracks; the second starts past the end of the file, so the
    // first, which runs up to it, ends past the end too.
    std::string bytes = BuildPack({{{{"e", "ee"}, {"f", "ff"}}, {}, {}}});
    // Puts 1000 into the header four bytes wide, giving the start past the end described above.
    bytes.replace(4 + 4 + 2, 4, Int32BE(1000));
    WriteFileBytes(listing.Path("d"), bytes);
    listing.Add("ad");

    EXPECT_TRUE(listing.state.Pack(0).Problems().empty());
    // The pack's problems match a fresh CheckPack of the same file, and ProblemsAt filters them by
    // level and track index.
    EXPECT_EQ(listing.state.Pack(1).Problems(), CheckPack(listing.Path("d")));
    ASSERT_EQ(listing.state.ProblemsAt(1, TrackLevel::Easy, 0).size(), 1U);
    EXPECT_EQ(listing.state.ProblemsAt(1, TrackLevel::Easy, 0)[0].Text, CheckText::EndsPastEnd);
    ASSERT_EQ(listing.state.ProblemsAt(1, TrackLevel::Easy, 1).size(), 1U);
    EXPECT_EQ(listing.state.ProblemsAt(1, TrackLevel::Easy, 1)[0].Text, CheckText::StartsPastEnd);
    EXPECT_TRUE(listing.state.ProblemsAt(1, TrackLevel::Medium, 0).empty());
}

TEST(CollectionState, ChangesAreAnnounced)
{
    Listing listing;
    int changes = 0;
    listing.state.OnChange([&] { ++changes; });
    listing.Add("ab");
    listing.state.Move(0, 1);
    listing.state.SetLeaveOutRepeats(true);
    listing.state.SetLeaveOutRepeats(true);
    listing.HashAll();
    listing.state.Remove(0);
    // One notice per Add, one for the Move, one for the first SetLeaveOutRepeats (the second asks
    // for no change), one per accepted hash answer, and one for the Remove.
    EXPECT_EQ(changes, 2 + 1 + 1 + 2 + 1);
}

} // namespace
} // namespace trackmint::testing
