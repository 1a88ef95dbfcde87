/*
 * Tests merging track packs into one. PlanMerge lays out the packs' tracks level by level.
 * KeepTracks can then drop tracks from the plan, and RunPlan or Merge writes the result. Outputs
 * are checked byte for byte against BuildPack of the expected content, and many tests repeat under
 * each method in MergeMethods through the fixture's m_method. Other tests check progress reports,
 * pending ".tmp" files with their locks and clean-up, work files, permissions, links, and refused
 * outputs.
 */
#include "merge/Merge.h"

#include "format/PackHeader.h"
#include "runtime/FileLock.h"
#include "runtime/Folders.h"
#include "runtime/IoError.h"
#include "tests/merge/MergeFixture.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <tuple>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace trackmint::testing {
namespace {

using Merging = MergeFixture;

// Four tracks, with two in the first level and one in each of the others. Together with PackB's
// three tracks, that gives the seven tracks the progress test counts.
const PackContent PackA = {
    {{{"A1", "a1 data"}, {"A2", "a2"}}, {{"A3", "a3 data"}}, {{"A4", "a4"}}}};
const PackContent PackB = {{{{"B1", "b1"}}, {{"B2", "b2 data"}}, {{"B3", "b3 data"}}}};

// Work files are numbered from 1 within each level in plan order. Across packs, the first pack's
// tracks of a level come before the second pack's, so the first level gets A1, A2, B1 as files 1
// to 3.
TEST_F(Merging, SplitsEveryTrackIntoTheNextWorkFileOfItsLevel)
{
    const MergePlan plan =
        PlanMerge({WritePack("a.lvk", PackA), WritePack("b.lvk", PackB)}, OutputPath());
    {
        // The inner scope ends the WorkFiles object before the final check, which expects that no
        // work file outlives it.
        const OpenWorkFolders open = OpenWorkFoldersOf(m_folders);
        WorkFiles work(open);
        ExtractTracks(plan, work);

        const PerLevel<std::vector<std::string>> names = {
            {{"A1", "A2", "B1"}, {"A3", "B2"}, {"A4", "B3"}}};
        const PerLevel<std::vector<std::string>> data = {
            {{"a1 data", "a2", "b1"}, {"a3 data", "b2 data"}, {"a4", "b3 data"}}};
        for (TrackLevel level : TrackLevels) {
            const size_t i = LevelIndex(level);
            const std::vector<PlannedTrack>& tracks = plan.Tracks[i];
            ASSERT_EQ(tracks.size(), data[i].size());
            EXPECT_EQ(work.Created(level), static_cast<int64_t>(data[i].size()));
            for (size_t n = 1; n <= data[i].size(); ++n) {
                EXPECT_EQ(plan.Name(tracks[n - 1]), names[i][n - 1]);
                EXPECT_EQ(ReadFileBytes(m_folders.WorkFile(level, static_cast<int64_t>(n))),
                          data[i][n - 1])
                    << LevelFolderName(level) << "/" << n;
            }
        }
    }
    // The work files go with the merge that made them.
    EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
}

TEST_F(Merging, PlansEveryTrackWithItsSourceAndItsPlaceInTheMergedPack)
{
    const PackContent a = {{{{"a", "123"}}, {{"b", "45"}}, {{"c", "6789"}}}};
    const PackContent b = {{{{"dd", "X"}}, {{"e", "YYYYY"}}, {}}};
    const MergePlan plan = PlanMerge({WritePack("a.lvk", a), WritePack("b.lvk", b)}, OutputPath());

    // The headers: a's of 12 + 3 * 6 bytes, b's of 12 + 7 + 6, the merged
    // pack's of 12 + 6 + 7 + 6 + 6 + 6.
    struct Planned
    {
        uint32_t pack, index;
        int32_t begin, size, offset;
        std::string name;
    };
    const PerLevel<std::vector<Planned>> expected = {
        {{{0, 0, 30, 3, 43, "a"}, {1, 0, 25, 1, 46, "dd"}},
         {{0, 0, 33, 2, 47, "b"}, {1, 0, 26, 5, 49, "e"}},
         {{0, 0, 35, 4, 54, "c"}}}};
    for (TrackLevel level : TrackLevels) {
        const std::vector<PlannedTrack>& tracks = plan.Tracks[LevelIndex(level)];
        const std::vector<Planned>& want = expected[LevelIndex(level)];
        ASSERT_EQ(tracks.size(), want.size()) << LevelName(level);
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(want[i].name);
            EXPECT_EQ(tracks[i].Level, level);
            EXPECT_EQ(tracks[i].Pack, want[i].pack);
            EXPECT_EQ(tracks[i].Index, want[i].index);
            EXPECT_EQ(tracks[i].SourceBegin, want[i].begin);
            EXPECT_EQ(tracks[i].Size, want[i].size);
            EXPECT_EQ(tracks[i].Offset, want[i].offset);
            EXPECT_EQ(plan.Name(tracks[i]), want[i].name);
        }
    }
    EXPECT_EQ(plan.HeaderLength, 43);
    EXPECT_EQ(plan.Length, 58);
    EXPECT_EQ(plan.TrackCount(), 5);
}

// Tracks left out of a plan before anything is copied: the pack holds the
// rest, laid out as if the others had never been there.
TEST_F(Merging, WritesOnlyTheTracksThePlanKeeps)
{
    // The packs are written once and planned afresh for each row, so removing tracks from one plan
    // cannot affect the next row.
    const std::vector<std::string> packs = {WritePack("a.lvk", PackA), WritePack("b.lvk", PackB)};
    struct Row
    {
        const char* name;
        std::function<bool(const std::string&)> keep;
        PackContent expected;
    };
    // Each keep filter is applied by track name. The expected content is the pack that BuildPack
    // would make from only the kept tracks, including an empty middle level and, for "None", the
    // empty pack.
    const std::vector<Row> rows = {
        {"AllOfPackB", [](const std::string& name) { return name[0] == 'B'; }, PackB},
        {"OneLevelEmptied",
         [](const std::string& name) { return name != "A3" && name != "B2"; },
         {{{{"A1", "a1 data"}, {"A2", "a2"}, {"B1", "b1"}},
           {},
           {{"A4", "a4"}, {"B3", "b3 data"}}}}},
        {"None", [](const std::string&) { return false; }, {}},
    };
    // Each pairing of a row with a merge method from Cross runs as its own traced case.
    for (const auto& [each, method] : Cross(rows, MergeMethods)) {
        const Row& row = each; // clang before 16 lets no lambda capture a binding
        SCOPED_TRACE(std::string(row.name) + " " + MethodName(method));
        m_method = method;
        MergePlan plan = PlanMerge(packs, OutputPath());
        // KeepTracks runs after planning and before anything is copied. The offsets in the written
        // pack must therefore be recomputed over the kept tracks only.
        KeepTracks(plan, [&](const PlannedTrack& track) {
            return row.keep(std::string(plan.Name(track)));
        });
        std::vector<std::pair<int64_t, int64_t>> calls;
        RunPlan(plan, [&calls](int64_t done, int64_t total) { calls.emplace_back(done, total); });

        EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(row.expected));
        const int64_t kept = plan.TrackCount();
        // The last progress report counts only the kept tracks, not every track the plan first
        // held.
        EXPECT_EQ(calls.back(), std::make_pair(kept, kept));
        EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
    }
}

TEST_F(Merging, WritesTheHeaderThenTheBlocksInOrder)
{
    const PackContent a = {{{{"a", "123"}}, {{"b", "45"}}, {{"c", "6789"}}}};
    const PackContent b = {{{{"dd", "X"}}, {{"e", "YYYYY"}}, {{"f", "ZZ"}}}};
    const std::string output = OutputPath();
    Merge({WritePack("a.lvk", a), WritePack("b.lvk", b)}, output);

    const std::string bytes = ReadFileBytes(output);
    // 66 bytes is the 49-byte header (12 plus entries of 6, 7, 6, 6, 6 and 6 bytes) plus the 17
    // bytes of blocks. So the first block, a, begins at 49, and f begins at 64.
    EXPECT_EQ(bytes.size(), 66u);
    EXPECT_EQ(bytes, BuildPack(Combine({a, b})));
    const PackHeader header = ReadPackHeader(output);
    // Counts are per level, with two tracks of each level coming from the two packs.
    EXPECT_EQ(header.Counts, (LevelCounts{2, 2, 2}));
    const PerLevel<std::vector<TrackEntry>> entries = {
        {{{49, "a"}, {52, "dd"}}, {{53, "b"}, {55, "e"}}, {{60, "c"}, {64, "f"}}}};
    EXPECT_EQ(EntriesOf(header), entries);
}

struct MergeCase
{
    const char* name;
    std::vector<std::string> packs; // the bytes of each listed pack
    PackContent expected;
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& out, const MergeCase& row)
{
    return out << row.name;
}

const PackContent OneOfEach = {{{{"A", "abc"}}, {{"B", "de"}}, {{"C", "FGHI"}}}};
const PackContent EasyOnly = {{{{"e1", "11"}, {"e2", "222"}}, {}, {}}};
const PackContent HardOnly = {{{}, {}, {{"h1", "hhh"}}}};
const PackContent EasyAndHard = {{{{"e", "easy"}}, {}, {{"h", "hard"}}}};
// Names include an empty one and bytes outside ASCII; the merge must copy them unchanged.
const PackContent RawNames = {
    {{{"", "unnamed"}, {"\x80\xff\xe9t\xe9", "x"}}, {{"\x01\x7f", "y"}}, {{"Z\xc0", "z"}}}};
const PackContent EmptyBlocks = {
    {{{"e1", ""}, {"e2", "x"}}, {{"m1", ""}}, {{"h1", "y"}, {"h2", ""}}}};

// A pack not laid out as Trackmint writes it: a gap after the header, which
// belongs to no track.
std::string PackWithGap()
{
    // Three counts, each followed by that level's entries, with the offset before the name. The
    // header ends at 24, three filler bytes follow, and "abc" starts at offset 27, then "defg" at
    // 30. The filler appears in no block of the expected output.
    return Int32BE(1) + Int32BE(27) + "g" + '\0' + Int32BE(0) + Int32BE(1) + Int32BE(30) + "h" +
           '\0' + "---" + "abc" + "defg";
}

// Each case runs under each merge method; see the instantiation below.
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
    // The file ends after the easy entry: the header, and the empty block
    // that starts where it ends, end with the file.
    {"HeaderCutAfterItsLastEntry",
     {Int32BE(1) + Int32BE(10) + "e" + '\0'},
     {{{{"e", ""}}, {}, {}}}},
};

class MergedPack : public MergeFixture,
                   public ::testing::WithParamInterface<std::tuple<MergeCase, MergeMethod>>
{
};

TEST_P(MergedPack, HoldsEveryTrackAndLeavesNothingBehind)
{
    const auto& [row, method] = GetParam();
    m_method = method;
    std::vector<std::string> packs;
    for (const std::string& bytes : row.packs)
        packs.push_back(WritePack(std::to_string(packs.size()) + ".lvk", bytes));
    const std::string output = OutputPath();

    Merge(packs, output);

    EXPECT_EQ(ReadFileBytes(output), BuildPack(row.expected));
    EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
    // Only the output itself remains in its folder; no pending file is left beside it.
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{"out.lvk"});
}

INSTANTIATE_TEST_SUITE_P(Cases, MergedPack,
                         ::testing::Combine(::testing::ValuesIn(MergeCases),
                                            ::testing::ValuesIn(MergeMethods)),
                         [](const auto& test) {
                             // Test names join the case name and the method name, for example
                             // PacksInListOrder_ plus the method.
                             return std::string(std::get<0>(test.param).name) + "_" +
                                    MethodName(std::get<1>(test.param));
                         });

TEST_F(Merging, EmptyPackIsTwelveZeroBytes)
{
    const std::string output = OutputPath();
    Merge({WritePack("empty.lvk", "")}, output);
    // No tracks means all three counts are zero, so the pack is just the 12 count bytes.
    EXPECT_EQ(ReadFileBytes(output), std::string(12, '\0'));
}

TEST_F(Merging, OverAListedPackStillHoldsItsTracks)
{
    for (MergeMethod method : MergeMethods) {
        SCOPED_TRACE(MethodName(method));
        m_method = method;
        const std::string a = WritePack("a.lvk", PackA);
        // The output is also the first and third pack. The result holds PackA twice, so the packs
        // are read in full before the output is replaced.
        Merge({a, WritePack("b.lvk", PackB), a}, a);
        EXPECT_EQ(ReadFileBytes(a), BuildPack(Combine({PackA, PackB, PackA})));
    }
}

TEST_F(Merging, CountsAreThoseOfTheTracksFoundNotTheRunningTotals)
{
    // Totals gone stale: a pack changed on disk after it was added.
    CollectionState state;
    // The state records a.lvk while it holds PackB; then the same path is overwritten with PackA
    // before the merge.
    state.Add(WritePack("a.lvk", PackB));
    const std::string a = WritePack("a.lvk", PackA);
    state.OutputPath = OutputPath();
    // The merged pack follows PackA, the file as found at merge time, not the totals recorded at
    // Add.
    BuildMergedPack({a}, m_folders, state);
    EXPECT_EQ(ReadFileBytes(state.OutputPath), BuildPack(PackA));
}

TEST_F(Merging, ReportsProgressUpToEveryTrack)
{
    for (MergeMethod method : MergeMethods) {
        SCOPED_TRACE(MethodName(method));
        m_method = method;
        std::vector<std::pair<int64_t, int64_t>> calls;
        Merge({WritePack("a.lvk", PackA), WritePack("b.lvk", PackB)}, OutputPath(),
              [&calls](int64_t done, int64_t total) { calls.emplace_back(done, total); });

        ASSERT_FALSE(calls.empty());
        // PackA's four tracks plus PackB's three give 7. Reports start at 0 done and never go
        // backwards.
        EXPECT_EQ(calls.front(), std::make_pair(int64_t{0}, int64_t{7}));
        EXPECT_EQ(calls.back(), std::make_pair(int64_t{7}, int64_t{7}));
        EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()));
    }
}

// Blocks copied together still count one by one as they land: a long run of
// the same pack moves the bar while it is copied, not only at its end.
TEST_F(Merging, CountsTracksWithinOneCopyAsTheyLand)
{
    // 3 << 20 is 3 MiB per block. The three large blocks of one pack are copied in one run,
    // followed by a short fourth.
    const int64_t block = 3 << 20;
    const std::string big(static_cast<size_t>(block), 'x');
    const PackContent pack = {{{{"1", big}, {"2", big}, {"3", big}, {"4", "end"}}, {}, {}}};
    const int64_t whole = static_cast<int64_t>(BuildPack(pack).size());
    // Per report, how much of the new pack was written by then.
    std::vector<std::pair<int64_t, int64_t>> reports;
    Merge({WritePack("big.lvk", pack)}, OutputPath(), [&](int64_t done, int64_t) {
        int64_t written = -1;
        // The size of the pending ".tmp" file measures how much of the new pack had been written
        // when the report came; -1 means no pending file was found.
        for (const std::string& name : NamesIn(m_temp.File("out")))
            if (name.ends_with(".tmp"))
                written = static_cast<int64_t>(std::filesystem::file_size(OutputPath(name)));
        reports.emplace_back(done, written);
    });

    // One report before any copy, then one per track: 1 + 4 = 5.
    ASSERT_EQ(reports.size(), 5u);
    for (int64_t done = 1; done <= 3; ++done) {
        SCOPED_TRACE(done);
        EXPECT_EQ(reports[static_cast<size_t>(done)].first, done);
        // By report n, at least n large blocks are on disk, but not yet the whole pack, so reports
        // are made during the copy.
        EXPECT_GE(reports[static_cast<size_t>(done)].second, done * block);
        EXPECT_LT(reports[static_cast<size_t>(done)].second, whole); // the copy goes on
    }
    EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(pack));
}

// Without a work folder or a lock, merges run side by side: one held in the
// middle of its copy does not keep another from going through, into the
// same output or while a merge through work files holds their lock.
TEST_F(Merging, DirectMergesRunAtOnce)
{
    const std::string a = WritePack("a.lvk", PackA);
    const std::string b = WritePack("b.lvk", PackB);
    PrepareWorkFolders(m_folders);
    // The test holds the work-folder lock throughout. A merge that needed it would fail, so the
    // merges below must go through without it.
    const std::optional<FileLock> workFolderLock = FileLock::TryLock(m_folders.LockFile());
    ASSERT_TRUE(workFolderLock);

    std::promise<void> othersDone;
    std::future<void> othersDoneSeen = othersDone.get_future();
    bool othersFinishedFirst = false;
    bool heldMergeFailed = false;
    std::thread held([&] {
        try {
            Merge({a, b}, OutputPath(), [&](int64_t done, int64_t) {
                // The held merge stops in its first report after a copy and waits up to 60 seconds
                // until the two merges on the main thread have finished.
                if (done > 0 && othersDoneSeen.valid())
                    othersFinishedFirst = othersDoneSeen.wait_for(std::chrono::seconds(60)) ==
                                          std::future_status::ready;
            });
        } catch (...) {
            heldMergeFailed = true;
        }
    });
    // This runs into the same output while the held merge's pending file is still open.
    Merge({b}, OutputPath());
    Merge({a}, OutputPath("other.lvk"));
    EXPECT_EQ(ReadFileBytes(OutputPath("other.lvk")), BuildPack(PackA));
    // Releases the held merge, which then finishes and replaces out.lvk last.
    othersDone.set_value();
    held.join();

    EXPECT_FALSE(heldMergeFailed);
    EXPECT_TRUE(othersFinishedFirst);
    // The held merge renamed last.
    EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(Combine({PackA, PackB})));
    // Both outputs remain, and neither merge left a pending file.
    EXPECT_EQ(NamesIn(m_temp.File("out")), (std::vector<std::string>{"other.lvk", "out.lvk"}));
}

// A merge killed while writing leaves its pending file; the next merge into
// the same output deletes it, but not one whose writer still holds its lock,
// nor any other file.
TEST_F(Merging, RemovesOnlyAbandonedPendingFilesOfItsOutput)
{
    // An abandoned pending name is a dot, the output's name, a dot, sixteen hex digits and ".tmp".
    const std::string abandoned = ".out.lvk.0123456789abcdef.tmp";
    const std::string stillWriting = ".out.lvk.fedcba9876543210.tmp";
    // Every other name varies one part of that pattern: another output, a missing leading dot, no
    // digits, fifteen or seventeen digits, a non-hex digit, an extra suffix, or a prefix. The
    // first name matches but stays locked, so none of these may be deleted.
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
    // Only the unlocked abandoned file is gone; the new output joins the survivors.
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
                // While the merge is writing, its own pending file refuses deletion by another
                // caller's unlocked-only delete.
                EXPECT_FALSE(DeleteFileIfUnlocked(OutputPath(name))) << name;
            }
    });
    // Ensures the check above actually ran at least once during a report.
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
    // A new output gets the same mode as a file created normally under the current umask.
    EXPECT_EQ(fs::status(fresh).permissions(), fs::status(usual).permissions());
#endif
}

// Set-user-ID and set-group-ID stay only with the owner and group the new
// file has: a merge over another user's 06777 output makes no set-ID file of
// its own user's.
TEST_F(Merging, ReplacedPackKeepsSetIdBitsOnlyForItsOwnUser)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no set-ID bits";
#else
    // chown to another owner needs uid 0, so the test runs only as root, and files the merge
    // creates belong to uid 0.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const std::string pack = WritePack("a.lvk", PackA);
    struct Row
    {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t after;
    };
    // Each output starts at mode 06777. Owned by another uid and group, both set-ID bits go; owned
    // by uid 0 with another group, only set-user-ID stays; owned by uid 0 and group 0, both stay.
    const Row rows[] = {
        {"AnotherUsers", 65534, 65534, 0777},
        {"OwnUserAnotherGroup", 0, 65534, 04777},
        {"OwnUserAndGroup", 0, 0, 06777},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string output = OutputPath(std::string(row.name) + ".lvk");
        WriteFileBytes(output, "old");
        ASSERT_EQ(::chown(output.c_str(), row.owner, row.group), 0);
        ASSERT_EQ(::chmod(output.c_str(), 06777), 0);

        Merge({pack}, output);

        struct stat info;
        ASSERT_EQ(::stat(output.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 0u);
        EXPECT_EQ(info.st_mode & 07777, row.after);
    }
#endif
}

// An output that is a link is written through: the file it leads to gets
// the new pack, made in its own folder, and the link stays. Nothing in /dev
// or /proc is ever replaced, whatever the way there.
TEST_F(Merging, WritesThroughALinkAndNeverIntoDevOrProc)
{
#ifdef _WIN32
    GTEST_SKIP() << "links and /dev are POSIX matters";
#else
    namespace fs = std::filesystem;
    const std::string pack = WritePack("a.lvk", PackA);
    const std::string merged = BuildPack(PackA);
    fs::create_directory(m_temp.File("target"));
    const std::string target = m_temp.File("target/real.lvk");
    WriteFileBytes(target, "old");
    struct Through
    {
        const char* name;
        std::string link;
        std::string leadsTo;
        std::string written;
    };
    // The first link is relative, resolved from the link's own folder. The second leads to a name
    // that does not exist yet, and the third is a link to the first link.
    const Through throughs[] = {
        {"ToAFile", OutputPath("link.lvk"), "../target/real.lvk", target},
        {"ToANewName", OutputPath("new.lvk"), m_temp.File("target/new.lvk"),
         m_temp.File("target/new.lvk")},
        {"ToALink", OutputPath("twice.lvk"), "link.lvk", target},
    };
    for (const Through& row : throughs) {
        SCOPED_TRACE(row.name);
        fs::create_symlink(row.leadsTo, row.link);
        // The target is reset before each row so that every row must rewrite it.
        WriteFileBytes(target, "old");
        Merge({pack}, row.link);
        EXPECT_TRUE(fs::is_symlink(row.link));
        EXPECT_EQ(ReadFileBytes(row.written), merged);
    }
    // No pending file is left in the target's folder, where the new pack was made.
    EXPECT_EQ(NamesIn(m_temp.File("target")), (std::vector<std::string>{"new.lvk", "real.lvk"}));

    fs::create_symlink("/dev/null", OutputPath("null.lvk"));
    fs::create_symlink("/proc/self/fd/1", OutputPath("fd.lvk"));
    fs::create_directory_symlink("/dev", OutputPath("dev"));
    struct Refused
    {
        std::string output;
        std::string_view text;
    };
    // Paths into /dev or /proc, whether direct or through a link or a linked folder, are refused
    // as system folders. A link to /dev/null is refused as not a file. The error names the path as
    // given.
    const Refused refused[] = {
        {"/dev/stdout", IoText::OutputInSystemFolder},
        {"/dev/trackmint-new.lvk", IoText::OutputInSystemFolder},
        {"/proc/self/fd/1", IoText::OutputInSystemFolder},
        {OutputPath("fd.lvk"), IoText::OutputInSystemFolder},
        {OutputPath("dev/trackmint-new.lvk"), IoText::OutputInSystemFolder},
        {OutputPath("null.lvk"), IoText::OutputNotAFile},
    };
    for (const Refused& row : refused) {
        SCOPED_TRACE(row.output);
        try {
            Merge({pack}, row.output);
            ADD_FAILURE() << "merged";
        } catch (const IoError& error) {
            EXPECT_EQ(error.Text(), row.text);
            EXPECT_EQ(error.Path(), row.output);
        }
    }
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(fs::exists("/dev/trackmint-new.lvk"));
    // A refused merge must leave no pending file in /dev.
    for (const fs::directory_entry& entry : fs::directory_iterator("/dev"))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
#endif
}

// A killed merge leaves numbered work files; the next merge, under its lock,
// deletes them all, whether or not it uses those numbers itself.
TEST_F(Merging, DeletesTheWorkFilesAKilledMergeLeft)
{
    m_method = MergeMethod::WorkFiles;
    PrepareWorkFolders(m_folders);
    // These numbered names are in the e, m and h level folders, beyond the single work file the
    // merge will use itself.
    for (const char* name : {"e/1", "e/2", "e/40", "m/1", "m/7", "h/100"})
        WriteFileBytes(JoinPath(m_folders.WorkRoot, name), "left by a killed merge");
    const std::string notes = JoinPath(m_folders.WorkRoot, "e/notes");
    WriteFileBytes(notes, "not a work file");

    Merge({WritePack("small.lvk", {{{{"one", "1"}}, {}, {}}})}, OutputPath());

    // Only the unnumbered file survives the clean-up.
    EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{"e/notes"});
    EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack({{{{"one", "1"}}, {}, {}}}));
}

#ifndef _WIN32
// The work base swapped for a link to another folder once the merge has
// checked it: the merge goes on in the folder it checked, and writes nothing
// where the link leads.
TEST_F(Merging, KeepsToTheWorkBaseItCheckedWhenItIsSwapped)
{
    namespace fs = std::filesystem;
    m_method = MergeMethod::WorkFiles;
    const std::vector<std::string> packs = {WritePack("a.lvk", PackA), WritePack("b.lvk", PackB)};
    PrepareWorkFolders(m_folders);
    const std::string decoy = m_temp.File("decoy");
    fs::create_directory(decoy);
    // The decoy begins as a copy of the work base, so it passes the same checks if the merge looks
    // again.
    fs::copy(m_folders.Base, decoy, fs::copy_options::recursive);
    const std::string moved = m_temp.File("checked");
    bool swapped = false;

    Merge(packs, OutputPath(), [&](int64_t done, int64_t) {
        // Swaps only once, at the first report after a copy, while work files are in use.
        if (done != 1 || swapped)
            return;
        fs::rename(m_folders.Base, moved);
        fs::create_directory_symlink(decoy, m_folders.Base);
        swapped = true;
    });

    ASSERT_TRUE(swapped);
    EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(Combine({PackA, PackB})));
    for (TrackLevel level : TrackLevels) {
        const std::string name(LevelFolderName(level));
        // Neither the decoy nor the moved original keeps work files, so the merge both used and
        // cleaned up the folder it checked.
        EXPECT_EQ(NamesIn(decoy + "/Quenlow/Temp/Assemblage/" + name), std::vector<std::string>{});
        EXPECT_EQ(NamesIn(moved + "/Quenlow/Temp/Assemblage/" + name), std::vector<std::string>{});
    }
    EXPECT_EQ(NamesIn(decoy + "/Quenlow/Temp/Assemblage"),
              (std::vector<std::string>{"e", "h", "m"}));
}
#endif

// Output names up to the file system's 255 bytes: the pending file's name is
// cut to fit, and the clean-up still knows it as the output's.
TEST_F(Merging, TakesAnOutputNameOf250Bytes)
{
    // 246 'n' characters plus ".lvk" makes 250 bytes.
    const std::string name = std::string(246, 'n') + ".lvk";
    const std::string output = OutputPath(name);
    Merge({WritePack("a.lvk", PackA)}, output, [&](int64_t, int64_t) {
        for (const std::string& entry : NamesIn(m_temp.File("out")))
            EXPECT_LE(entry.size(), 255u) << entry;
    });
    EXPECT_EQ(ReadFileBytes(output), BuildPack(PackA));

    // What a killed merge into it would have left.
    std::string abandoned = ".";
    // A dot, 233 bytes of the output's name and the 21-byte ".0123456789abcdef.tmp" make exactly
    // 255 bytes. The next merge must recognize this cut name as belonging to the output and delete
    // it.
    abandoned.append(name, 0, 233).append(".0123456789abcdef.tmp");
    WriteFileBytes(OutputPath(abandoned), "cut short");
    Merge({WritePack("b.lvk", PackB)}, output);
    EXPECT_EQ(NamesIn(m_temp.File("out")), std::vector<std::string>{name});
}

} // namespace
} // namespace trackmint::testing
