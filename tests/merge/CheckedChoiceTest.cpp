// A merge checks only what it writes: damaged blocks and the 2 GiB bound
// count once the choice is applied. And what a plan holds of its packs: the
// stamp taken before the header, and one pack open at a time.

#include "merge/Selection.h"
#include "merge/TrackChoice.h"
#include "runtime/Faults.h"
#include "runtime/IoError.h"
#include "tests/merge/MergeFixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace trackmint::testing {
namespace {

namespace fs = std::filesystem;

class CheckedChoice : public MergeFixture
{
protected:
    // Merges packs into the output with the rules left out; the error it
    // raised, if any.
    std::optional<IoError> MergeLeavingOut(const std::vector<std::string>& packs,
                                           const std::vector<std::string>& rules,
                                           bool unique = false)
    {
        std::vector<ExcludeRule> parsed;
        for (const std::string& rule : rules)
            parsed.push_back(ParseExcludeRule(rule));
        CollectionState state;
        state.OutputPath = OutputPath();
        try {
            MergePlan plan = PlanMerge(packs, OutputPath());
            const TrackSelection selection(parsed, TrackCounts(plan));
            ChooseTracks(plan, {KeepUnselected(selection), unique});
            RunMergePlan(plan, m_folders);
        } catch (const IoError& error) {
            return error;
        }
        return std::nullopt;
    }
};

const PackContent Good = {{{{"g1", "good 1"}}, {}, {{"g2", "good 2"}}}};

// Header of one easy track named "x" at offset, then one hard track "y" at
// the end of its data; 12 + 6 + 6 bytes.
std::string TwoTrackPack(int32_t easyOffset, const std::string& easyData, int32_t hardOffset)
{
    return Int32BE(1) + Int32BE(easyOffset) + "x" + '\0' + Int32BE(0) + Int32BE(1) +
           Int32BE(hardOffset) + "y" + '\0' + easyData + "hard";
}

// Leaving out every damaged track of a pack merges the rest byte for byte;
// with one of them kept, the merge fails with its text, naming the pack and
// the track, and writes nothing.
TEST_F(CheckedChoice, LeavingOutTheDamagedTracksRescuesAPack)
{
    struct Row
    {
        const char* name;
        std::string pack;
        std::vector<std::string> rules; // leave out every damaged track
        PackContent kept;               // what the merge then writes of it
        std::string text;               // when the last rule is not given
    };
    const Row rows[] = {
        // The hard block at 100 starts past the end of the 32-byte file, and
        // so the easy block before it, which runs up to it, ends past it.
        {"BlockPastTheEnd",
         TwoTrackPack(24, "easy", 100),
         {"2:easy:1", "2:hard:1"},
         {},
         "Read beyond end of file (hard track 1)"},
        // The hard offset comes before the easy one: the easy block ends
        // before it starts, the hard one is sound.
        {"DescendingOffsets",
         TwoTrackPack(28, "easy", 24),
         {"2:easy:1"},
         {{{}, {}, {{"y", "easyhard"}}}},
         "Read beyond end of file (easy track 1)"},
        // The easy block starts at 4, inside the header: it would copy
        // header bytes as data.
        {"BlockInsideTheHeader",
         TwoTrackPack(4, "easy", 28),
         {"2:easy:1"},
         {{{}, {}, {{"y", "hard"}}}},
         "Track data start inside the header (easy track 1)"},
    };
    const std::string old = BuildPack({{{{"old", "previous merge"}}, {}, {}}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> packs = {WritePack("good.lvk", Good),
                                                WritePack("bad.lvk", row.pack)};
        WriteFileBytes(OutputPath(), old);
        const std::vector<std::string> allButLast(row.rules.begin(), row.rules.end() - 1);
        // --unique reads what it compares: a damaged block kept fails it too.
        for (bool unique : {false, true}) {
            const std::optional<IoError> kept = MergeLeavingOut(packs, allButLast, unique);
            ASSERT_TRUE(kept.has_value());
            EXPECT_EQ(kept->Text(), row.text);
            EXPECT_EQ(kept->Path(), packs[1]);
            EXPECT_EQ(ReadFileBytes(OutputPath()), old);
            EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
        }
        for (bool unique : {false, true}) {
            const std::optional<IoError> left = MergeLeavingOut(packs, row.rules, unique);
            EXPECT_FALSE(left.has_value()) << left->what();
            EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(Combine({Good, row.kept})));
        }
    }
}

// Two packs of 1.2 GiB each (sparse files: a header and one block of holes),
// 2.4 GiB in all: too large merged whole, and merged once their large
// tracks are left out.
TEST_F(CheckedChoice, AListOver2GiBMergesWhenWhatIsKeptIsUnderIt)
{
    constexpr uintmax_t Size = uintmax_t{1200} << 20;
    fs::create_directory(m_temp.File("big"));
    std::vector<std::string> packs;
    for (const char* name : {"big/1.lvk", "big/2.lvk"}) {
        // "small" at 32, 5 bytes; "large" at 37 up to the end of the file.
        const std::string path = m_temp.File(name);
        WriteFileBytes(path, Int32BE(2) + Int32BE(32) + "small" + '\0' + Int32BE(37) + "large" +
                                 '\0' + Int32BE(0) + Int32BE(0) + "12345");
        fs::resize_file(path, Size);
        packs.push_back(path);
    }
    const std::optional<IoError> whole = MergeLeavingOut(packs, {});
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->Code(), IoCode::PackTooLarge);
    EXPECT_EQ(whole->Path(), OutputPath());
    EXPECT_FALSE(fs::exists(OutputPath()));

    const std::optional<IoError> left = MergeLeavingOut(packs, {"1:easy:2", "2:easy:2"});
    EXPECT_FALSE(left.has_value()) << left->what();
    EXPECT_EQ(ReadFileBytes(OutputPath()),
              BuildPack({{{{"small", "12345"}, {"small", "12345"}}, {}, {}}}));
}

// A pack whose header changes while it is read (same size, a new time of
// change) never merges as a mix of the two: the stamp is taken before the
// header and compared after it.
TEST_F(CheckedChoice, APackChangedWhileItsHeaderIsReadIsRefused)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows a pack is open without write sharing while it is read";
#endif
    // A header of 10,000 entries, far more than one buffered read.
    PackContent layout;
    for (int i = 0; i < 10000; ++i)
        layout[0].push_back({"track " + std::to_string(100000 + i), "d"});
    const std::string path = WritePack("a.lvk", layout);
    PackContent renamed = layout;
    renamed[0].back().name = "TRACK 109999";

    FaultPlan plan;
    plan.beforeCall = [&](int64_t call) {
        // The open, the stamp, the first read of the header; then, before
        // the next read, the pack is written again.
        if (call == 4) {
            WriteFileBytes(path, BuildPack(renamed));
            fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(10));
        }
    };
    try {
        ScopedFaultPlan scope(plan);
        PlanMerge({path}, OutputPath());
        ADD_FAILURE() << "the changed pack was planned";
    } catch (const IoError& error) {
        EXPECT_EQ(error.Code(), IoCode::PackChanged);
        EXPECT_EQ(error.Path(), path);
    }
}

// A plan holds no pack open: 5,000 packs merge under a limit of 256 open
// files, each opened only for its own turn.
TEST_F(CheckedChoice, ManyPacksMergeWithinAFewOpenFiles)
{
#ifdef _WIN32
    GTEST_SKIP() << "open-file limits are POSIX";
#else
    std::vector<std::string> packs;
    std::vector<PackContent> layouts;
    for (int i = 0; i < 5000; ++i) {
        layouts.push_back({{{{"t" + std::to_string(i), std::to_string(i)}}, {}, {}}});
        packs.push_back(WritePack(std::to_string(i) + ".lvk", layouts.back()));
    }
    rlimit before;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit limit = before;
    limit.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::optional<IoError> failed;
    try {
        Merge(packs, OutputPath());
    } catch (const IoError& error) {
        failed = error;
    }
    ::setrlimit(RLIMIT_NOFILE, &before);
    ASSERT_FALSE(failed.has_value()) << failed->what();
    EXPECT_EQ(ReadFileBytes(OutputPath()), BuildPack(Combine(layouts)));
    EXPECT_EQ(WorkFilesLeft(), std::vector<std::string>{});
#endif
}

} // namespace
} // namespace trackmint::testing
