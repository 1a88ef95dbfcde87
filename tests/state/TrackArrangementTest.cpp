// The arrangement of the listed packs' merge, as edits by hand and changes
// of the list meet.

#include "state/CollectionState.h"
#include "tests/support/PackBuilder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace trackmint {
namespace {

using testing::BuildPack;
using testing::PackContent;
using testing::TempFolder;
using testing::WriteFileBytes;

// Short names for the three levels, so the table rows and the MoveTo calls below stay readable.
constexpr TrackLevel Easy = TrackLevel::Easy;
constexpr TrackLevel Medium = TrackLevel::Medium;
constexpr TrackLevel Hard = TrackLevel::Hard;

// a: easy x, y and medium z; b: the same easy x and a hard w; c: one hard v.
const PackContent PackA = {{{{"x", "xxxx"}, {"y", "yy"}}, {{"z", "zzz"}}, {}}};
// b's easy x has the same name and bytes as a's, so the two can count as one repeat when repeats
// are left out.
const PackContent PackB = {{{{"x", "xxxx"}}, {}, {{"w", "w"}}}};
// c is listed only in the row that adds a pack after a hand edit.
const PackContent PackC = {{{}, {}, {{"v", "vvvvv"}}}};

// Fixture: a temporary folder holding packs a, b and c, and a CollectionState that lists none of
// them until Add is called.
struct Arranging
{
    // temp is declared before state, so state is destroyed first and the pack files outlive it.
    TempFolder temp;
    CollectionState state;

    Arranging()
    {
        WriteFileBytes(Path('a'), BuildPack(PackA));
        WriteFileBytes(Path('b'), BuildPack(PackB));
        WriteFileBytes(Path('c'), BuildPack(PackC));
    }
    // The pack file is the letter plus ".lvk". Shown reads the letter back from the fifth
    // character from the end.
    std::string Path(char letter) const { return temp.File(std::string(1, letter) + ".lvk"); }
    void Add(const std::string& letters)
    {
        // Packs are listed in the order of the letters, so "ab" puts a at list index 0 and b at
        // index 1.
        for (char letter : letters)
            state.Add(Path(letter));
    }
    // An edit of the window, taken with Ok.
    void Edit(const std::function<void(TrackArrangement&)>& edit)
    {
        // Starts from the whole current arrangement and stores the edited copy back, the same path
        // the window takes on Ok.
        TrackArrangement arrangement = state.UnfoldedArrangement();
        edit(arrangement);
        state.SetArrangement(std::move(arrangement));
    }
    void SetKept(size_t pack, TrackLevel level, size_t index, bool kept)
    {
        // Copies the pack's keep flags, flips one and hands them back through SetChoice. The
        // ASSERT ends the current test if the choice is refused.
        TrackKeep keep = state.Pack(pack).Keep;
        keep[LevelIndex(level)][index] = kept;
        ASSERT_TRUE(state.SetChoice(pack, keep));
    }
    void HashAll()
    {
        // Answers each pending hash request with HashBlocks over that pack's file and header,
        // passing the request's pack and stamp back with the result.
        for (const HashRequest& request : state.TakeHashRequests())
            state.TakeHashes(request.Pack, request.Stamp,
                             HashBlocks(request.Path, request.Tracks->Header, request.Stamp));
    }

    // Each level's tracks as "ae1" (pack a, easy, first), "*" after one
    // moved by hand and "=NAME" after a new name; levels apart by " | ".
    std::string Shown() const
    {
        std::string text;
        const TrackArrangement arrangement = state.UnfoldedArrangement();
        for (TrackLevel level : TrackLevels) {
            if (level != Easy)
                text += " |";
            for (const ArrangementEntry& entry : arrangement.Tracks(level)) {
                // Finds the entry's current list index from its pack, then that pack's path. For
                // ".../a.lvk", path[size - 5] is 'a'.
                const std::string& path = state.Pack(*state.IndexOf(entry.Pack)).Tracks->Path;
                text += ' ';
                text += path[path.size() - 5];
                // The level picks 'e', 'm' or 'h', and the index is shown 1-based. For example,
                // pack a, easy, index 0 shows as "ae1".
                text += "emh"[LevelIndex(entry.Level)];
                text += std::to_string(entry.Index + 1);
                if (entry.ByHand)
                    text += '*';
                if (entry.Name)
                    text += "=" + *entry.Name;
            }
        }
        return text;
    }
};

// Each row starts from a fresh fixture with a and b listed, runs its act and compares Shown with
// the expected text.
TEST(TrackArrangement, KeepsHandEditsWholeAsTheListChanges)
{
    struct Row
    {
        const char* what;
        std::function<void(Arranging&)> act;
        std::string shown;
    };
    const std::vector<Row> rows = {
        {"the list's own order", [](Arranging&) {}, " ae1 ae2 be1 | am1 | bh1"},
        {"a hard track to the head of easy, then a pack added at the end of each level",
         [](Arranging& a) {
             // Hard index 0 is b's w; it goes to easy position 0 and is marked as moved. c's hard
             // v then lands at the end of hard.
             a.Edit([](TrackArrangement& t) { t.MoveTo(Hard, {0}, Easy, 0); });
             a.Add("c");
         },
         " bh1* ae1 ae2 be1 | am1 | ch1"},
        {"packs moved: only what was not moved by hand follows the list",
         [](Arranging& a) {
             a.Edit([](TrackArrangement& t) { t.MoveTo(Hard, {0}, Easy, 0); });
             // With b listed first, be1 now comes before ae1 and ae2, but the moved bh1 keeps the
             // head of easy, and hard is left empty.
             a.state.Move(0, 1);
         },
         " bh1* be1 ae1 ae2 | am1 |"},
        {"left out in the Tracks window, then kept again where the list puts it",
         [](Arranging& a) {
             // ae1 is first moved to the end of easy. Leaving it out and keeping it again drops
             // the hand move, so it returns at its list place without '*'.
             a.Edit([](TrackArrangement& t) { t.MoveTo(Easy, {0}, Easy, 3); });
             a.SetKept(0, Easy, 0, false);
             a.SetKept(1, Easy, 0, false);
             a.SetKept(0, Easy, 0, true);
         },
         " ae1 ae2 | am1 | bh1"},
        {"kept again before every track in list order, after a moved one",
         [](Arranging& a) {
             // Easy index 2 is be1, moved to the head. ae1, left out and kept again, goes back
             // before ae2, which follows list order, and after the moved be1.
             a.Edit([](TrackArrangement& t) { t.MoveTo(Easy, {2}, Easy, 0); });
             a.SetKept(0, Easy, 0, false);
             a.SetKept(0, Easy, 0, true);
         },
         " be1* ae1 ae2 | am1 | bh1"},
        {"a pack removed takes its tracks, moved or not",
         [](Arranging& a) {
             a.Edit([](TrackArrangement& t) {
                 // bh1 is moved to medium and easy index 2 (be1) is renamed; removing b below
                 // drops both.
                 t.MoveTo(Hard, {0}, Medium, 0);
                 t.Rename(Easy, 2, "X");
             });
             a.state.Remove(1);
         },
         " ae1 ae2 | am1 |"},
        {"up, down and to another level; a renamed track stays in its place",
         [](Arranging& a) {
             a.Edit([](TrackArrangement& t) {
                 // MoveBy returns the new indexes: {1, 2} up by one becomes {0, 1}, which gives
                 // ae2 be1 ae1. Moving the last one down leaves it at {2}.
                 EXPECT_EQ(t.MoveBy(Easy, {1, 2}, -1), (std::vector<size_t>{0, 1}));
                 EXPECT_EQ(t.MoveBy(Easy, {2}, 1), (std::vector<size_t>{2})); // at the end
                 // am1 goes to hard index 1, after bh1. bh1 is renamed but not moved, so it shows
                 // "=New" without '*'.
                 EXPECT_EQ(t.MoveTo(Medium, {0}, Hard, 1), (std::vector<size_t>{1}));
                 t.Rename(Hard, 0, "New");
             });
         },
         " ae2* be1* ae1 | | bh1=New am1*"},
        {"left out in the window: out of the merge, and not put back",
         [](Arranging& a) {
             a.Edit([&a](TrackArrangement& t) {
                 // Indexes 2 and 0 are given out of order. Each returned entry is then left out of
                 // its own pack, whose list index comes from IndexOf, so only ae2 stays in easy.
                 const std::vector<ArrangementEntry> out = t.LeaveOut(Easy, {2, 0});
                 ASSERT_EQ(out.size(), 2u);
                 for (const ArrangementEntry& entry : out)
                     a.SetKept(*a.state.IndexOf(entry.Pack), entry.Level, entry.Index, false);
             });
         },
         " ae2 | am1 | bh1"},
        {"reset: the list's own order and names again",
         [](Arranging& a) {
             a.Edit([](TrackArrangement& t) {
                 t.MoveTo(Easy, {0, 1}, Hard, 1);
                 t.Rename(Medium, 0, "Z");
             });
             // Reset drops both the moves and the name "Z".
             a.state.ResetArrangement();
         },
         " ae1 ae2 be1 | am1 | bh1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Arranging a;
        a.Add("ab");
        row.act(a);
        EXPECT_EQ(a.Shown(), row.shown);
    }
}

// Hashes must be answered before repeats are left out, since the totals below count be1 as a
// repeat of ae1.
TEST(TrackArrangement, TheTotalsAndTheMergeFollowIt)
{
    Arranging a;
    a.Add("ab");
    a.HashAll();
    a.state.SetLeaveOutRepeats(true);
    // b's easy x repeats a's while both stand at easy.
    EXPECT_EQ(a.state.Totals(), (ShownTotals{{2, 1, 1}, 4, 2}));
    // While the arrangement is the list's own, the choice carries no Order.
    EXPECT_EQ(a.state.Choice().Order, nullptr);

    // be1 moves to the head of medium, so it no longer repeats ae1 at easy: easy 2 (ae1, ae2),
    // medium 2 (be1, am1), total 5.
    a.Edit([](TrackArrangement& t) { t.MoveTo(Easy, {2}, Medium, 0); });
    EXPECT_EQ(a.state.Totals(), (ShownTotals{{2, 2, 1}, 5, 2}));
    // Renamed, a's x repeats nothing at the medium level either.
    a.Edit([](TrackArrangement& t) {
        // ae1 goes to the end of medium, which is [be1, am1, ae1]. Medium index 0 is be1, which
        // becomes "x2". Easy keeps only ae2, and all three medium tracks count.
        t.MoveTo(Easy, {0}, Medium, 2);
        t.Rename(Medium, 0, "x2");
    });
    EXPECT_EQ(a.state.Totals(), (ShownTotals{{1, 3, 1}, 5, 2}));
    ASSERT_NE(a.state.Choice().Order, nullptr);
    // Entries are {list index, level in its pack, index, name}; b is list index 1, so its renamed
    // easy x reads {1, Easy, 0, "x2"}.
    EXPECT_EQ(*a.state.Choice().Order,
              (Arrangement{{{{{0, Easy, 1, {}}},
                             {{1, Easy, 0, "x2"}, {0, Medium, 0, {}}, {0, Easy, 0, {}}},
                             {{1, Hard, 0, {}}}}}}));
}

} // namespace
} // namespace trackmint
