#include "merge/Merge.h"

#include "format/PackHeader.h"
#include "runtime/FileLock.h"
#include "runtime/IoError.h"
#include "tests/merge/MergeFixture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace trackmint::testing {
namespace {

using Merging = MergeFixture;

const PackSpec PackA = {{{{"A1", "a1 data"}, {"A2", "a2"}}, {{"A3", "a3 data"}}, {{"A4", "a4"}}}};
const PackSpec PackB = {{{{"B1", "b1"}}, {{"B2", "b2 data"}}, {{"B3", "b3 data"}}}};

TEST_F(Merging, SplitsEveryTrackIntoTheNextWorkFileOfItsLevel)
{
    const std::vector<std::string> packs = {WritePack("a.lvk", PackA), WritePack("b.lvk", PackB)};
    PrepareWorkFolders(m_folders);
    CollectionState state;
    state.Names(TrackLevel::Easy) = {"left", "by", "an", "earlier", "merge"};

    const ExtractedTracks tracks = ExtractTracks(packs, m_folders, state);

    const PerLevel<std::vector<std::string>> names = {
        {{"A1", "A2", "B1"}, {"A3", "B2"}, {"A4", "B3"}}};
    const PerLevel<std::vector<std::string>> data = {
        {{"a1 data", "a2", "b1"}, {"a3 data", "b2 data"}, {"a4", "b3 data"}}};
    for (TrackLevel level : TrackLevels) {
        const size_t i = LevelIndex(level);
        EXPECT_EQ(state.Names(level), names[i]) << LevelName(level);
        ASSERT_EQ(tracks.Sizes[i].size(), data[i].size());
        for (size_t n = 1; n <= data[i].size(); ++n) {
            EXPECT_EQ(ReadFileBytes(m_folders.WorkFile(level, static_cast<int64_t>(n))),
                      data[i][n - 1])
                << LevelFolderName(level) << "/" << n;
            EXPECT_EQ(tracks.Sizes[i][n - 1], static_cast<int64_t>(data[i][n - 1].size()));
        }
    }
}

TEST_F(Merging, WritesTheHeaderThenTheBlocksInOrder)
{
    const PackSpec a = {{{{"a", "123"}}, {{"b", "45"}}, {{"c", "6789"}}}};
    const PackSpec b = {{{{"dd", "X"}}, {{"e", "YYYYY"}}, {{"f", "ZZ"}}}};
    const std::string output = OutputPath();
    Merge({WritePack("a.lvk", a), WritePack("b.lvk", b)}, output);

    const std::string bytes = ReadFileBytes(output);
    EXPECT_EQ(bytes.size(), 66u);
    EXPECT_EQ(bytes, BuildPack(Combine({a, b})));
    const PackHeader header = ReadPackHeader(output);
    EXPECT_EQ(header.Counts, (LevelCounts{2, 2, 2}));
    const PerLevel<std::vector<TrackEntry>> entries = {
        {{{49, "a"}, {52, "dd"}}, {{53, "b"}, {55, "e"}}, {{60, "c"}, {64, "f"}}}};
    EXPECT_EQ(header.Entries, entries);
}

struct MergeCase
{
    const char* name;
    std::vector<std::string> packs; // the bytes of each listed pack
    PackSpec expected;
};

std::ostream& operator<<(std::ostream& out, const MergeCase& row)
{
    return out << row.name;
}

const PackSpec OneOfEach = {{{{"A", "abc"}}, {{"B", "de"}}, {{"C", "FGHI"}}}};
const PackSpec EasyOnly = {{{{"e1", "11"}, {"e2", "222"}}, {}, {}}};
const PackSpec HardOnly = {{{}, {}, {{"h1", "hhh"}}}};
const PackSpec EasyAndHard = {{{{"e", "easy"}}, {}, {{"h", "hard"}}}};
const PackSpec RawNames = {
    {{{"", "unnamed"}, {"\x80\xff\xe9t\xe9", "x"}}, {{"\x01\x7f", "y"}}, {{"Z\xc0", "z"}}}};
const PackSpec EmptyBlocks = {{{{"e1", ""}, {"e2", "x"}}, {{"m1", ""}}, {{"h1", "y"}, {"h2", ""}}}};

// A pack not laid out as Trackmint writes it: a gap after the header, which
// belongs to no track.
std::string PackWithGap()
{
    return Int32BE(1) + Int32BE(27) + "g" + '\0' + Int32BE(0) + Int32BE(1) + Int32BE(30) + "h" +
           '\0' + "---" + "abc" + "defg";
}

const MergeCase MergeCases[] = {
    {"OnePackComesBackByteForByte", {BuildPack(OneOfEach)}, OneOfEach},
    {"NamesAreCarriedAsRawBytes", {BuildPack(RawNames)}, RawNames},
    {"EmptyBlocksStayEmpty", {BuildPack(EmptyBlocks)}, EmptyBlocks},
    {"LastTrackOfALevelBeforeEmptyLevels",
     {BuildPack(EasyOnly), BuildPack(HardOnly)},
     Combine({EasyOnly, HardOnly})},
    {"LevelBetweenTwoEmptyOnes",
     {BuildPack(EasyAndHard), BuildPack(OneOfEach)},
     Combine({EasyAndHard, OneOfEach})},
    {"SamePackTwice",
     {BuildPack(OneOfEach), BuildPack(OneOfEach)},
     Combine({OneOfEach, OneOfEach})},
    {"PacksInListOrder", {BuildPack(PackB), BuildPack(PackA)}, Combine({PackB, PackA})},
    {"BlocksFollowTheOffsetsNotTheHeader",
     {PackWithGap()},
     {{{{"g", "abc"}}, {}, {{"h", "defg"}}}}},
    {"PacksWithoutTracksGiveTheEmptyPack", {"", BuildPack({}), Int32BE(0) + Int32BE(-3)}, {}},
};

class MergedPack : public MergeFixture, public ::testing::WithParamInterface<MergeCase>
{
};

TEST_P(MergedPack, HoldsEveryTrackAndLeavesNothingBehind)
{
    std::vector<std::string> packs;
    for (const std::string& bytes : GetParam().packs)
        packs.push_back(WritePack(std::to_string(packs.size()) + ".lvk", bytes));
    const std::string output = OutputPath();

    Merge(packs, output);

    EXPECT_EQ(ReadFileBytes(output), BuildPack(GetParam().expected));
    EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"out.lvk"});
}

INSTANTIATE_TEST_SUITE_P(Cases, MergedPack, ::testing::ValuesIn(MergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Merging, EmptyPackIsTwelveZeroBytes)
{
    const std::string output = OutputPath();
    Merge({WritePack("empty.lvk", "")}, output);
    EXPECT_EQ(ReadFileBytes(output), std::string(12, '\0'));
}

TEST_F(Merging, OverAListedPackStillHoldsItsTracks)
{
    const std::string a = WritePack("a.lvk", PackA);
    Merge({a, WritePack("b.lvk", PackB), a}, a);
    EXPECT_EQ(ReadFileBytes(a), BuildPack(Combine({PackA, PackB, PackA})));
}

TEST_F(Merging, CountsAreThoseOfTheTracksFoundNotTheRunningTotals)
{
    // Totals gone stale: a pack changed on disk after it was added.
    CollectionState state;
    state.AddCounts({7, -2, 0});
    state.OutputPath = OutputPath();
    BuildMergedPack({WritePack("a.lvk", PackA)}, m_folders, state);
    EXPECT_EQ(ReadFileBytes(state.OutputPath), BuildPack(PackA));
}

TEST_F(Merging, ReportsProgressUpToEveryTrack)
{
    std::vector<std::pair<int64_t, int64_t>> calls;
    Merge({WritePack("a.lvk", PackA), WritePack("b.lvk", PackB)}, OutputPath(),
          [&calls](int64_t done, int64_t total) { calls.emplace_back(done, total); });

    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), std::make_pair(int64_t{0}, int64_t{7}));
    EXPECT_EQ(calls.back(), std::make_pair(int64_t{7}, int64_t{7}));
    EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
}

// A merge killed while writing leaves its pending file; the next merge into
// the same output deletes it, but not one whose writer still holds its lock,
// nor any other file.
TEST_F(Merging, RemovesOnlyAbandonedPendingFilesOfItsOutput)
{
    const std::string abandoned = ".out.lvk.0123456789abcdef.tmp";
    const std::string stillWriting = ".out.lvk.fedcba9876543210.tmp";
    std::vector<std::string> left = {stillWriting,
                                     ".other.lvk.0123456789abcdef.tmp",
                                     "out.lvk.tmp",
                                     ".out.lvk.tmp",
                                     ".out.lvk.0123456789abcde.tmp",
                                     ".out.lvk.0123456789abcdef0.tmp",
                                     ".out.lvk.0123456789abcdeg.tmp",
                                     ".out.lvk.0123456789abcdef.tmp.old",
                                     "x.out.lvk.0123456789abcdef.tmp"};
    WriteFileBytes(OutputPath(abandoned), "cut short");
    for (const std::string& name : left)
        WriteFileBytes(OutputPath(name), "kept");
    // A second open file description: its lock conflicts with the merge's own.
    const std::optional<FileLock> writer = FileLock::TryLock(OutputPath(stillWriting));
    ASSERT_TRUE(writer);

    Merge({WritePack("a.lvk", PackA)}, OutputPath());

    left.push_back("out.lvk");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(NamesIn(m_temp.File("out")), left);
    EXPECT_EQ(ReadFileBytes(OutputPath(stillWriting)), "kept");
    EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(PackA));
}

// What keeps another merge's clean-up off a pack being written.
TEST_F(Merging, PendingFileIsLockedWhileItIsWritten)
{
    int pendingSeen = 0;
    Merge({WritePack("a.lvk", PackA)}, OutputPath(), [&](int64_t, int64_t) {
        for (const std::string& name : NamesIn(m_temp.File("out")))
            if (name.ends_with(".tmp")) {
                ++pendingSeen;
                EXPECT_FALSE(DeleteFileIfUnlocked(OutputPath(name))) << name;
            }
    });
    EXPECT_GT(pendingSeen, 0);
    EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(PackA));
}

TEST_F(Merging, ReplacedPackKeepsItsPermissionsAndANewOneGetsTheUsual)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows files take their folder's protection";
#else
    namespace fs = std::filesystem;
    const std::string pack = WritePack("a.lvk", PackA);
    const std::string existing = OutputPath("existing.lvk");
    WriteFileBytes(existing, "old");
    fs::permissions(existing,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string fresh = OutputPath("fresh.lvk");
    const std::string usual = OutputPath("usual");
    WriteFileBytes(usual, ""); // created the ordinary way, under the same umask

    Merge({pack}, existing);
    Merge({pack}, fresh);

    EXPECT_EQ(fs::status(existing).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(fs::status(fresh).permissions(), fs::status(usual).permissions());
#endif
}

} // namespace
} // namespace trackmint::testing
